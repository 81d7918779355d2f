// The interpretation of gallery item format texts; see gallery_format_info.h.
#include "gallery/store/gallery_format_info.h"

#include <iterator>
#include <string_view>
#include <vector>

namespace {

using Text = std::u16string_view;

// Splits at every separator; with a limit of one the second part holds the whole rest.
std::vector<Text> Split(Text text, char16_t separator, bool once) {
  // The result has at least one part even for empty text, and empty parts are kept: "a;;b" gives
  // "a", "" and "b". The parts are views into the given text, so they hold only while its buffer
  // lives.
  std::vector<Text> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != Text::npos; at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
    if (once) break;
  }
  parts.push_back(text.substr(start));
  return parts;
}

struct CFormatState {
  CGalleryFormatInfo& info;
  // These start as the format's own type; ApplyOriginalType may replace both, and the rules after
  // it, ApplyType included, then see only the replacement.
  Text type, subtype;

  // A category set by a later rule, unless the item is already a lesson activity.
  void SetCategory(int32_t category) {
    // Among the other categories the last rule applied wins: for an SVG image, a website parameter
    // after a background one gives Websites, and the other order gives Pictures.
    if (info.category != kGalleryCategoryLessonActivities) info.category = category;
  }
  bool IsSvgImage() const { return type == u"image" && subtype == u"xml+svg"; }
};

void ApplyOriginalType(CFormatState& s, Text value) {
  const std::vector<Text> parts = Split(value, u'/', true);
  // A value without a slash leaves the earlier type and subtype in place.
  if (parts.size() != 2) return;
  s.type = parts[0];
  s.subtype = parts[1];
}

void ApplyLink(CFormatState& s, Text value) {
  if (value == u"page") s.info.link = kGalleryLinkPage;
  if (value == u"web") s.info.link = kGalleryLinkWeb;
  if (value == u"shortcut") s.info.link = kGalleryLinkShortcut;
}

void ApplySound(CFormatState& s, Text) {
  // The value is not read. The kind stays unset here, because ApplyType turns this flag into the
  // sound kind, and only for audio.
  s.info.sound = 1;
  s.SetCategory(kGalleryCategoryInteractive);
}

void ApplyLessonActivity(CFormatState& s, Text value) {
  // Writes the category directly, not through SetCategory, so that it also replaces one chosen by
  // an earlier parameter.
  if (value == u"yes") s.info.category = kGalleryCategoryLessonActivities;
}

void ApplyPage(CFormatState& s, Text value) {
  if (!s.IsSvgImage()) return;
  if (value == u"background") {
    // A kind set here makes SetFormat skip ApplyType, so the type cannot change the backdrop
    // afterwards.
    s.info.kind = kGalleryKindBackground;
    s.info.backdrop = kGalleryBackdropPage;
    s.SetCategory(kGalleryCategoryPictures);
  } else if (value == u"template") {
    s.info.kind = kGalleryKindTemplate;
    s.info.backdrop = kGalleryBackdropTemplate;
    s.SetCategory(kGalleryCategoryPagoraFiles);
  }
}

void ApplyAnimation(CFormatState& s, Text value) {
  if (value != u"yes") return;
  s.info.backdrop = kGalleryBackdropMovie;
  s.SetCategory(kGalleryCategoryInteractive);
}

void ApplyWebsite(CFormatState& s, Text value) {
  if (value == u"yes" && s.type == u"image") s.SetCategory(kGalleryCategoryWebsites);
}

// The parameters the gallery reads, as the packagers write them; the text and ink parameters are
// written too but mean nothing here.
struct CParameterRule {
  const char16_t* name;
  void (*apply)(CFormatState&, Text);
};
constexpr CParameterRule kParameterRules[] = {
    {u"x-original-type", ApplyOriginalType},        {u"x-kavratech-pagora-link", ApplyLink},
    {u"x-kavratech-pagora-sound", ApplySound},      {u"x-kavratech-gallery-lessonactivity", ApplyLessonActivity},
    {u"x-kavratech-pagora-page", ApplyPage},        {u"x-kavratech-pagora-animation", ApplyAnimation},
    {u"x-kavratech-gallery-website", ApplyWebsite},
};
static_assert(std::size(kParameterRules) == 7, "one rule per parameter the gallery interprets");

// The kind and category that the (original) type itself gives when no parameter set a kind.
void ApplyType(CFormatState& s) {
  if (s.type == u"audio") {
    s.info.kind = s.info.sound ? kGalleryKindSound : kGalleryKindOrdinary;
    s.SetCategory(kGalleryCategoryInteractive);
  } else if (s.type == u"video" || (s.type == u"flv-application" && s.subtype == u"octet-stream")) {
    s.info.backdrop = kGalleryBackdropMovie;
    s.SetCategory(kGalleryCategoryInteractive);
  } else if (s.type == u"application" && s.subtype == u"x-shockwave-flash") {
    // Undoes the movie backdrop that an animation parameter may already have set.
    s.info.backdrop = kGalleryBackdropNone;
    s.info.flash = 1;
    s.SetCategory(kGalleryCategoryInteractive);
  } else if (s.type == u"application" && s.subtype == u"x-kavratech-pagora") {
    s.info.backdrop = kGalleryBackdropDocument;
    s.SetCategory(kGalleryCategoryPagoraFiles);
  }
}

}  // namespace

void CGalleryFormatInfo::SetFormat(const char16_t* format) {
  *this = CGalleryFormatInfo();
  // A null format counts as empty text, which has no slash and so ends at the size check below.
  const std::vector<Text> parts = Split(format ? Text(format) : Text(), u';', true);
  const std::vector<Text> types = Split(parts[0], u'/', true);
  if (types.size() != 2) return;
  CFormatState state{*this, types[0], types[1]};
  if (parts.size() == 2) {
    // In "a/b;x-original-type=image/xml+svg;x-kavratech-pagora-page=background" the first
    // parameter makes the type an SVG image, so the second passes IsSvgImage and sets kind 2,
    // backdrop 1 and category 2. Nothing is trimmed: a space after a semicolon becomes part of the
    // name and no rule matches.
    for (Text parameter : Split(parts[1], u';', false)) {
      const std::vector<Text> pair = Split(parameter, u'=', true);
      if (pair.size() != 2) continue;
      for (const CParameterRule& rule : kParameterRules)
        if (pair[0] == rule.name) rule.apply(state, pair[1]);
    }
  }
  // Runs after the parameters because it needs the final type and the sound flag.
  if (kind == 0) ApplyType(state);
  if (kind == 0) kind = kGalleryKindOrdinary;
  if (category == 0) category = kGalleryCategoryPictures;
}
