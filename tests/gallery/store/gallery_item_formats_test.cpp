// Item format texts as the packagers write them, read into the record the displays choose tiles by.
#include <gtest/gtest.h>

#include <QString>

#include "gallery/store/gallery_format_info.h"

namespace {

TEST(GalleryFormatInfo, FormatTextsGiveKindBackdropLinkCategoryAndFlags) {
  const struct {
    const char16_t* format;
    int32_t kind, backdrop, link, category;
    int flash, sound;
  } cases[] = {
      {u"application/x-kavratech-galleryitem;x-original-type=image/png", 1, 0, 0, 2, 0, 0},
      {u"application/x-kavratech-galleryitem;x-original-type=image/xml+svg;x-kavratech-pagora-link=web", 1, 0, 2, 2, 0,
       0},
      {u"application/x-kavratech-galleryitem;x-original-type=audio/mp3;x-kavratech-pagora-sound=yes", 3, 0, 0, 3, 0, 1},
      {u"application/x-kavratech-galleryitem;x-original-type=image/xml+svg;x-kavratech-pagora-page=template", 4, 2, 0,
       4, 0, 0},
      {u"application/x-kavratech-galleryitem;x-original-type=image/xml+svg;x-kavratech-pagora-page=background", 2, 1, 0,
       2, 0, 0},
      {u"application/x-kavratech-galleryitem;x-original-type=application/x-shockwave-flash", 1, 0, 0, 3, 1, 0},
      {u"application/x-kavratech-galleryitem;x-original-type=flv-application/octet-stream", 1, 3, 0, 3, 0, 0},
      {u"application/x-kavratech-pagora", 1, 4, 0, 4, 0, 0},
      {u"video/x-flv", 1, 3, 0, 3, 0, 0},
      {u"application/x-kavratech-galleryitem;x-original-type=image/gif;x-kavratech-pagora-animation=yes", 1, 3, 0, 3, 0,
       0},
      {u"application/x-kavratech-galleryitem;x-original-type=image/png;x-kavratech-gallery-website=yes", 1, 0, 0, 6, 0,
       0},
      // The page parameter is read before the original type says the item is an SVG picture.
      {u"application/x-kavratech-galleryitem;x-kavratech-pagora-page=background;x-original-type=image/xml+svg", 1, 0, 0,
       2, 0, 0},
      // A lesson activity stays one, whatever follows; a sound without "yes" still counts.
      {u"application/x-kavratech-galleryitem;x-original-type=application/x-shockwave-flash;"
       u"x-kavratech-gallery-lessonactivity=yes;x-kavratech-pagora-sound=no",
       1, 0, 0, 5, 1, 1},
      // Exact and case-sensitive: a capitalised parameter means nothing.
      {u"application/x-kavratech-galleryitem;x-original-type=image/png;X-Kavratech-Pagora-Link=web", 1, 0, 0, 2, 0, 0},
      {u"application/x-kavratech-galleryitem;x-original-type=image/png;x-kavratech-pagora-text=yes", 1, 0, 0, 2, 0, 0},
  };
  for (const auto& c : cases) {
    const CGalleryFormatInfo info(c.format);
    const std::string name = QString::fromUtf16(c.format).toStdString();
    EXPECT_EQ(info.kind, c.kind) << name;
    EXPECT_EQ(info.backdrop, c.backdrop) << name;
    EXPECT_EQ(info.link, c.link) << name;
    EXPECT_EQ(info.category, c.category) << name;
    EXPECT_EQ(info.flash, c.flash) << name;
    EXPECT_EQ(info.sound, c.sound) << name;
  }
  // Texts that are no type/subtype leave the record empty.
  for (const char16_t* bad :
       {u"", u"image", u"image;x-original-type=image/png", static_cast<const char16_t*>(nullptr)}) {
    const CGalleryFormatInfo info(bad);
    EXPECT_EQ(info.kind + info.backdrop + info.link + info.category + info.flash + info.sound, 0);
  }
}

}  // namespace
