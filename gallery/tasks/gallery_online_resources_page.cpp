// The online-resources feed reader and page filler; see the header for the rules.
#include "gallery/tasks/gallery_online_resources_page.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/xml/xml_reader.h"
#include "gallery/store/gallery_text.h"

namespace {

// ---- the feed ----

struct CFeedState {
  // The in... flags are true only while the walk is inside that element. The has... flags tell a
  // missing title or link from an empty one.
  bool inRss = false, inChannel = false, inItem = false, hasLink = false, hasTitle = false;
  COnlineResourcesItem item;
  COnlineResourcesFeed* feed = nullptr;
};

std::string TextOf(const TiXmlElement* element) {
  std::string text;
  GetXmlElementTextA(element, text);
  return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
           return std::tolower(static_cast<unsigned char>(t)) == p;
         });
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool IsWebLink(std::string_view link) {
  link = Trimmed(link);
  return StartsWithNoCase(link, "http://") || StartsWithNoCase(link, "https://");
}

// A whole number of minutes as the text starts with one (leading blanks allowed); 0 without one.
int TtlSeconds(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  // Stays 0 when the text has no number, which the clamp below raises to 1 minute.
  long long minutes = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minutes);
  // An overflowing number leaves minutes untouched, so the sign decides which end of the range it
  // gets.
  if (error == std::errc::result_out_of_range) minutes = text.starts_with('-') ? 0 : kOnlineResourcesMaxTtlMinutes;
  (void)end;
  // "30 min" gives 1800 seconds, "5000" is cut to 1440 minutes and gives 86400, and "-5" gives 60.
  // The limits also keep the product within an int.
  minutes = std::clamp<long long>(minutes, kOnlineResourcesMinTtlMinutes, kOnlineResourcesMaxTtlMinutes);
  return static_cast<int>(minutes * 60);
}

// Walks the tree depth first, with the root at depth 1. An element takes effect only at its
// expected depth inside the right parents. Children are visited before the element is closed, so
// an item's title and link are known when it is judged. A failure in a child ends the whole walk.
HRESULT VisitFeedElement(const TiXmlElement* element, int depth, CFeedState& state) {
  const std::string_view name = element->Value() ? element->Value() : "";
  bool opened = false;
  if (name == "rss" && depth == 1) {
    const char* version = element->Attribute("version");
    // Only an "rss" root is checked for its version; a root of another name is no error and simply
    // yields no items.
    if (!version || std::string_view(version) != "2.0") return E_INVALIDARG;
    state.inRss = opened = true;
  } else if (name == "channel" && state.inRss && depth == 2) {
    state.inChannel = opened = true;
  } else if (name == "item" && state.inChannel && depth == 3) {
    state.inItem = opened = true;
  } else if (name == "title" && state.inItem && depth == 4) {
    state.item.title = TextOf(element);
    state.hasTitle = true;
  } else if (name == "link" && state.inItem && depth == 4) {
    state.item.link = TextOf(element);
    state.hasLink = true;
  } else if (name == "ttl" && state.inChannel) {
    state.feed->ttlSeconds = TtlSeconds(TextOf(element));
  }
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
    if (const HRESULT hr = VisitFeedElement(child, depth + 1, state); FAILED(hr)) return hr;
  // Elements that opened no level have nothing to close; this includes an "item" or "channel" at
  // the wrong depth.
  if (!opened) return S_OK;
  if (name == "item") {
    // Decided at the item's end because title and link may come in either order. An item that
    // fails the test is skipped and the feed goes on.
    if (state.hasTitle && state.hasLink && IsWebLink(state.item.link)) {
      state.item.link = std::string(Trimmed(state.item.link));
      state.feed->items.push_back(state.item);
    }
    // Cleared so that the next item cannot inherit a title or link from this one.
    state.inItem = state.hasLink = state.hasTitle = false;
    state.item = {};
  } else if (name == "channel") {
    state.inChannel = false;
  } else {
    state.inRss = false;
  }
  return S_OK;
}

// ---- the page ----

constexpr std::string_view kCommentStart = "<!-- ";
constexpr std::string_view kCommentEnd = " -->";
// A marker needs more than this much text after its name.
constexpr size_t kMarkerTail = 6;
constexpr char kSubtitleMarker[] = "INSERT_SUBTITLE_HERE";
constexpr char kCountMarker[] = "INSERT_MYRESOURCES_COUNT_HERE";
constexpr char kListMarker[] = "INSERT_MYRESOURCES_HERE";
constexpr char kSectionStartMarker[] = "MYRESOURCES_START";
constexpr char kSectionEndMarker[] = "MYRESOURCES_END";
// Put at the page's head: the page's own scripts, plug-ins and frames do not run.
constexpr std::string_view kNoScriptsRule =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'; object-src 'none'; "
    "frame-src 'none'\">\r\n";

// Where the marker's "<!-- " starts; npos when it is absent.
size_t FindMarker(const std::string& page, std::string_view name) {
  const std::string needle = std::string(kCommentStart) + std::string(name);
  const size_t at = page.find(needle);
  // The text left after the name must be longer than the tail, so a marker cut off at the page's
  // end counts as absent.
  if (at == std::string::npos || page.size() - (at + needle.size()) <= kMarkerTail) return std::string::npos;
  return at;
}

// Replaces the first such marker only, from its opening through its closing sign, so a number
// after the name goes with it. A marker that is absent or never closed leaves the page unchanged.
void ReplaceMarker(std::string& page, std::string_view name, std::string_view replacement) {
  const size_t at = FindMarker(page, name);
  if (at == std::string::npos) return;
  const size_t end = page.find(kCommentEnd, at + kCommentStart.size() + name.size());
  if (end == std::string::npos) return;
  page.replace(at, end + kCommentEnd.size() - at, replacement);
}

// The decimal number right after the marker's name (leading blanks allowed); false without one.
bool MarkerNumber(const std::string& page, std::string_view name, long long& number) {
  const size_t at = FindMarker(page, name);
  if (at == std::string::npos) return false;
  size_t from = at + kCommentStart.size() + name.size();
  while (from < page.size() && (page[from] == ' ' || page[from] == '\t')) ++from;
  // Parsing stops at the first character that is no digit, so the marker's closing sign after the
  // number does no harm.
  const auto [end, error] = std::from_chars(page.data() + from, page.data() + page.size(), number);
  return error == std::errc() && end != page.data() + from;
}

std::string Escaped(const QString& text) {
  return EscapeXmlToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}

std::string EscapedUtf8(const std::string& text) { return EscapeXmlToUtf8(Utf8ToWideString(text)); }

std::string CountText(const COnlineResourcesTexts& texts, long long n) {
  if (n == 0) return Escaped(texts.noItems);
  if (n == 1) return Escaped(texts.oneItem);
  // A copy, because replace changes the string in place and the texts serve later fetches too.
  QString text = texts.manyItems;
  return Escaped(text.replace(QStringLiteral("%d"), QString::number(n)));
}

void InsertNoScriptsRule(std::string& page) {
  // The lowered copy has the same length byte for byte, so a position found in it is valid in the
  // page.
  std::string lower(page.size(), '\0');
  std::transform(page.begin(), page.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  size_t at = lower.find("<head");
  if (at != std::string::npos) at = lower.find('>', at);
  // Goes right behind the opening head tag, because such a rule governs only what follows it; a
  // page without a head gets it at the very start.
  page.insert(at == std::string::npos ? 0 : at + 1, kNoScriptsRule);
}

}  // namespace

HRESULT ReadOnlineResourcesFeed(std::string_view text, COnlineResourcesFeed& feed) {
  feed = {};
  TiXmlDocument document;
  if (const HRESULT hr = ParseXmlString(document, text); FAILED(hr)) return hr;
  const TiXmlElement* root = document.RootElement();
  if (!root) return E_INVALIDARG;
  CFeedState state;
  state.feed = &feed;
  if (const HRESULT hr = VisitFeedElement(root, 1, state); FAILED(hr)) {
    // Items read before the failure are dropped, so the caller gets an empty feed with the default
    // time-to-live.
    feed = {};
    return hr;
  }
  return S_OK;
}

void FillOnlineResourcesPage(std::string& page, const std::vector<COnlineResourcesItem>& items,
                             const COnlineResourcesTexts& texts) {
  const long long count = static_cast<long long>(items.size());
  long long shown = 0;
  // The marker carries the number of entries the page already shows: with 3 there and 2 feed items
  // the subtitle becomes "5 items". Without a number the marker stays as it is.
  if (MarkerNumber(page, kSubtitleMarker, shown)) ReplaceMarker(page, kSubtitleMarker, CountText(texts, shown + count));
  if (count > 0) {
    ReplaceMarker(page, kCountMarker, std::to_string(count));
    std::string list = "<ul>\r\n";
    // Title and link are both escaped, so feed text cannot end the attribute or add elements of
    // its own.
    for (const COnlineResourcesItem& item : items)
      list += "<li><a href=\"" + EscapedUtf8(item.link) + "\" target=\"_blank\">" + EscapedUtf8(item.title) +
              "</a></li>\r\n";
    ReplaceMarker(page, kListMarker, list + "</ul>\r\n");
  } else {
    ReplaceMarker(page, kListMarker, Escaped(texts.noLinks));
    ReplaceMarker(page, kCountMarker, "");
    // The two section markers become a bare comment opening and closing, which hides everything
    // between them. The list and count markers must be replaced before this, because a comment
    // ends at the first closing sign and theirs would end it too early.
    ReplaceMarker(page, kSectionStartMarker, kCommentStart);
    ReplaceMarker(page, kSectionEndMarker, kCommentEnd);
  }
  InsertNoScriptsRule(page);
}
