// The program's artwork: every id the windows load is there, of its kind and at its sizes (the
// PNG pictures also at twice their size, for finer screens).
#include "platform/ui/artwork.h"

#include <gtest/gtest.h>

#include <QImage>
#include <set>
#include <vector>

#include "platform/ui/resources.h"
#include "platform/win/double_size_resources.h"
#include "platform/win/gdi.h"
#include "platform/win/resources.h"
#include "support/ui_test.h"

namespace {

using platform::ui::CArtworkKind;

// What the windows ask for, written down apart from the table so that a missing row shows.
struct CWanted {
  std::vector<WORD> ids;
  CArtworkKind kind;
  int width;
  int height;  // an icon's sizes are all of width (16, 24, 32, 48) listed in sizes
  std::vector<int> sizes = {};
};

const std::vector<CWanted>& Wanted() {
  static const std::vector<CWanted> wanted = {
      // Main toolbar pictures, three looks each, 24 x 24.
      {{1074, 1075, 1076, 1067, 1068, 1069, 1060, 1061, 1062, 1095, 1096, 1097, 1092, 1093, 1094, 1077, 1078, 1079,
        1064, 1065, 1066, 1086, 1087, 1088, 1058, 1059, 1057, 1031, 1032, 1063, 1037, 1038, 1033, 1034, 1035, 1036,
        1048, 1049, 1050, 1051, 1052, 1053, 1039, 1040, 1041, 1042, 1043, 1044, 1070, 1100, 1098, 1099},
       CArtworkKind::Png,
       24,
       24},
      // Full-screen toolbar and the tool manager's pictures.
      {{990, 991, 989, 1027, 1116, 1117, 1118, 1119, 1120, 1115, 1102, 1107, 1108, 1109, 1110, 1111, 1030, 1028, 1029},
       CArtworkKind::Png,
       24,
       24},
      // The link dialog's tabs, 24 x 24.
      {{1174, 1175, 1177, 1026}, CArtworkKind::Png, 24, 24},
      // Link marks, 18 x 18.
      {{1024, 752, 1018, 1178}, CArtworkKind::Png, 18, 18},
      // Close box, pin, side-bar tabs and dock-side marks.
      {{1142, 1213, 1130, 1131, 1132, 1133, 1134, 1113, 1114}, CArtworkKind::Png, 16, 16},
      {{5931}, CArtworkKind::Icon, 24, 24, {24}},
      {{392, 393, 394, 395, 396, 397, 398, 1570, 1571, 1572}, CArtworkKind::Icon, 16, 16, {16}},
      {{1574, 1575, 1576, 1577, 1578, 1579, 1580, 1581}, CArtworkKind::Icon, 48, 48, {48}},
      {{13053}, CArtworkKind::Icon, 32, 32, {16, 32}},
      {{100}, CArtworkKind::Icon, 16, 16, {16, 32}},
      {{772, 773, 783}, CArtworkKind::Icon, 32, 32, {16, 32}},
      {{13041, 13044}, CArtworkKind::Icon, 16, 16, {16, 32}},
      // The print dialog's layouts, loaded at 64 x 64.
      {{5909, 5910, 5911, 739, 5915, 5914, 5913, 5912}, CArtworkKind::Icon, 64, 64, {32, 64}},
      {{153, 154, 156, 158, 159, 160, 161, 774, 775, 776, 155, 1206, 168, 152, 1205, 170, 151, 1207, 169, 1497},
       CArtworkKind::Cursor,
       32,
       32},
      {{441}, CArtworkKind::Bitmap, 11, 11},
      {{800, 963}, CArtworkKind::Bitmap, 160, 120},  // the Flash placeholder and the missing plug-in
      {{1179}, CArtworkKind::Bitmap, 400, 300},
  };
  return wanted;
}

class Artwork : public testing_support::UiTest {
 protected:
  static void SetUpTestSuite() { platform::ui::RegisterArtwork(Module()); }
  static HMODULE Module() { return GetModuleHandleW(nullptr); }
};

QImage PngResource(WORD id, LPCWSTR type = u"PNG") {
  HRSRC r = FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), type);
  if (!r) return {};
  const auto* bytes = static_cast<const uchar*>(LockResource(LoadResource(GetModuleHandleW(nullptr), r)));
  return QImage::fromData(bytes, static_cast<int>(SizeofResource(GetModuleHandleW(nullptr), r)), "PNG");
}

TEST_F(Artwork, EveryIdThePartsLoadIsThereAtItsSize) {
  for (const CWanted& w : Wanted()) {
    for (WORD id : w.ids) {
      switch (w.kind) {
        case CArtworkKind::Png: {
          QImage image = PngResource(id);
          ASSERT_FALSE(image.isNull()) << "PNG " << id;
          EXPECT_EQ(image.size(), QSize(w.width, w.height)) << "PNG " << id;
          EXPECT_TRUE(image.hasAlphaChannel()) << "PNG " << id;
          // For finer screens the same picture drawn at twice the size, not scaled up: some
          // neighbouring pixels differ in every block of four (a scaled-up picture has none).
          const QImage fine = PngResource(id, kDoubleSizePngType);
          ASSERT_EQ(fine.size(), QSize(2 * w.width, 2 * w.height)) << "double-size PNG " << id;
          int mixedBlocks = 0;
          for (int y = 0; y + 1 < fine.height(); y += 2)
            for (int x = 0; x + 1 < fine.width(); x += 2) {
              const QRgb p = fine.pixel(x, y);
              mixedBlocks += fine.pixel(x + 1, y) != p || fine.pixel(x, y + 1) != p || fine.pixel(x + 1, y + 1) != p;
            }
          EXPECT_GT(mixedBlocks, 0) << "double-size PNG " << id << " is the picture scaled up";
          break;
        }
        case CArtworkKind::Icon:
          for (int s : w.sizes) {
            HICON icon = static_cast<HICON>(LoadImageW(Module(), MAKEINTRESOURCEW(id), IMAGE_ICON, s, s, 0));
            ASSERT_NE(icon, nullptr) << "icon " << id << " at " << s;
            EXPECT_EQ(platform::IconImageOfSize(icon, s, s).size(), QSize(s, s)) << "icon " << id;
            DestroyIcon(icon);
          }
          break;
        case CArtworkKind::Cursor: {
          HCURSOR cursor = LoadCursorW(Module(), MAKEINTRESOURCEW(id));
          ASSERT_NE(cursor, nullptr) << "cursor " << id;
          QCursor shown = platform::ui::QtCursorOf(cursor);
          EXPECT_EQ(shown.shape(), Qt::BitmapCursor) << "cursor " << id << " is ours, not the arrow";
          EXPECT_EQ(shown.pixmap().size(), QSize(w.width, w.height)) << "cursor " << id;
          const platform::ui::CArtworkEntry* e = platform::ui::FindArtwork(id, CArtworkKind::Cursor);
          ASSERT_NE(e, nullptr);
          EXPECT_EQ(shown.hotSpot(), e->hotSpot) << "cursor " << id;
          break;
        }
        case CArtworkKind::Bitmap: {
          HBITMAP bitmap = LoadBitmapW(Module(), MAKEINTRESOURCEW(id));
          ASSERT_NE(bitmap, nullptr) << "bitmap " << id;
          BITMAP info{};
          ASSERT_TRUE(GetObjectW(bitmap, sizeof info, &info));
          EXPECT_EQ(info.bmWidth, w.width) << "bitmap " << id;
          EXPECT_EQ(info.bmHeight, w.height) << "bitmap " << id;
          DeleteObject(bitmap);
          break;
        }
      }
    }
  }
}

TEST_F(Artwork, TheTableHoldsNothingTwiceAndEachPictureShowsSomething) {
  std::set<std::pair<WORD, CArtworkKind>> seen;
  size_t wanted = 0;
  for (const CWanted& w : Wanted()) wanted += w.ids.size();
  for (const platform::ui::CArtworkEntry& e : platform::ui::ArtworkTable()) {
    EXPECT_TRUE(seen.insert({e.id, e.kind}).second) << "twice: " << e.id;
    QImage image = platform::ui::DrawArtwork(e, e.size);
    bool ink = false;
    for (int y = 0; y < image.height() && !ink; ++y)
      for (int x = 0; x < image.width() && !ink; ++x) ink = qAlpha(image.pixel(x, y)) > 0;
    EXPECT_TRUE(ink) << "empty picture " << e.id;
  }
  EXPECT_EQ(seen.size(), wanted) << "the table holds what the windows ask for, no more";
}

TEST_F(Artwork, TheThreeLooksOfAButtonDiffer) {
  const QImage normal = PngResource(1067), disabled = PngResource(1068), hot = PngResource(1069);
  EXPECT_NE(normal, disabled);
  EXPECT_NE(normal, hot);
  // The disabled look has no colour.
  for (int y = 0; y < disabled.height(); ++y)
    for (int x = 0; x < disabled.width(); ++x) {
      const QColor c = disabled.pixelColor(x, y);
      EXPECT_EQ(c.red(), c.green()) << x << "," << y;
      if (c.red() != c.green()) return;
    }
}

// The eraser menu's three pictures are erasers (its pink body), growing from small to large.
TEST_F(Artwork, TheThreeErasersAreErasersOfTheirSizes) {
  const auto pinkPixels = [](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.alpha() > 128 && c.red() > 200 && c.green() > 120 && c.green() < 190 && c.blue() > 150) ++count;
      }
    return count;
  };
  const int small = pinkPixels(PngResource(1030)), medium = pinkPixels(PngResource(1028)),
            large = pinkPixels(PngResource(1029));
  EXPECT_GT(small, 10);
  EXPECT_GT(medium, small);
  EXPECT_GT(large, medium);
}

}  // namespace
