/*
 * Paints and clicks the owner-drawn toolbar buttons, the icon button, the split button and the two
 * colour buttons. Make creates a button of fixed size under a recording parent, Item describes a
 * draw request for it, and DrawItem paints into an off-screen canvas whose pixels are compared
 * with the system colours or the picture. Clicks go to the button's widget instead, and Commands
 * counts what reached the parent. Tests that loop over cases destroy each button before the next
 * is made, as all use the same id.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "core/zd/resource_pictures.h"
#include "core/zd/zd_native.h"
#include "dialogs/my_color_button.h"
#include "dialogs/text_color_button.h"
#include "dialogs/xp_toolbar_drop_down_button.h"
#include "fakes/gdi_canvas.h"
#include "fakes/memory_dc.h"
#include "platform/ui/artwork.h"
#include "platform/ui/resources.h"
#include "support/ui_test.h"

namespace {

using testing_support::CRecordingWnd;
using testing_support::SendMouse;
using testing_support::UiTest;
using testing_support::WidgetOf;

constexpr int kWidth = 40, kHeight = 30;
constexpr UINT kId = 101;

class XPButtonTest : public UiTest {
 protected:
  void SetUp() override { ASSERT_TRUE(m_parent.CreateTopLevel()); }
  void TearDown() override {
    m_parent.DestroyWindow();
    UiTest::TearDown();
  }
  // The button sits at (10, 10) in its parent, but the mouse points and drawing rectangles in the
  // tests count from its own corner.
  void Make(CButton& button, const char16_t* text = u"") {
    ASSERT_TRUE(button.Create(text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 10 + kWidth, 10 + kHeight),
                              &m_parent, kId));
  }
  // Describes the whole button as the item to paint. The state flags come from the caller, so a
  // pressed or disabled look needs no real press.
  static DRAWITEMSTRUCT Item(HDC dc, UINT state) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = kId;
    dis.itemState = state;
    dis.hDC = dc;
    dis.rcItem = RECT{0, 0, kWidth, kHeight};
    return dis;
  }
  size_t Commands() {
    // Commands are posted, so they must be pumped through before counting. The count runs on from
    // the moment Watch was called.
    platform::ui::PumpWaitingMessages();
    return m_parent.Count(WM_COMMAND);
  }

  CRecordingWnd m_parent;
};

// A small red picture for the image buttons.
ZDBitmap* RedSquare(int size) {
  // The bitmap is handed to SetImages as a raw pointer and is not deleted by the tests.
  auto* bitmap = new ZDBitmap(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) bitmap->SetPixel(x, y, 0xFFFF0000);
  return bitmap;
}

TEST_F(XPButtonTest, UnthemedEdgesOfTheThreeLooks) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                 shadow = GetSysColor(COLOR_BTNSHADOW);
  struct Case {
    const char* name;
    bool hover;
    UINT state;
    COLORREF topLeft, bottomRight;
  };
  // Raised and sunken use the same two colours with their places exchanged; flat has no visible
  // edge.
  const Case cases[] = {
      {"raised while tracking", true, 0, light, shadow},
      {"sunken while pressed", false, ODS_SELECTED, shadow, light},
      {"flat", false, 0, face, face},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CXPToolbarButtonOD button;
    Make(button);
    // A move with no button down is what starts tracking.
    if (c.hover) SendMouse(WidgetOf(button), QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(button.IsTracking(), c.hover);
    CCanvas canvas(kWidth, kHeight);
    DRAWITEMSTRUCT dis = Item(canvas.dc(), c.state);
    button.DrawItem(&dis);
    EXPECT_EQ(canvas.at(0, 0), c.topLeft);
    // The bottom left corner belongs to the left edge and the top right one to the right edge, so
    // each takes the colour of its side.
    EXPECT_EQ(canvas.at(0, kHeight - 1), c.topLeft);
    EXPECT_EQ(canvas.at(kWidth - 1, 0), c.bottomRight);
    EXPECT_EQ(canvas.at(kWidth - 1, kHeight - 1), c.bottomRight);
    EXPECT_EQ(canvas.at(kWidth / 2, kHeight / 2), face);
    EXPECT_FALSE(button.IsTracking() && c.state & ODS_SELECTED);  // a press ends tracking
    button.DestroyWindow();
  }
}

TEST_F(XPButtonTest, ImagePlacesAndTheNormalImageStandsInForTheOthers) {
  struct Case {
    const char16_t* text;
    bool showText;
    UINT state;
    int imageLeft;  // -1: centred
    bool textDrawn;
  };
  // The image moves to the left, at x = 5, only when there is text and it is to be shown. "Pen"
  // with showText off leaves it centred.
  const Case cases[] = {
      {u"", false, 0, -1, false},
      {u"", false, ODS_DISABLED, -1, false},  // only a normal image: shown disabled too
      {u"Pen", false, 0, -1, false},
      {u"Pen", true, 0, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << QString::fromUtf16(c.text).toStdString() << " " << c.showText);
    CXPToolbarButtonOD button(c.showText);
    Make(button, c.text);
    // Only the normal image is given; the null ones must not stop the disabled button from showing
    // a picture.
    button.SetImages(RedSquare(8), nullptr, nullptr);
    CCanvas canvas(kWidth, kHeight);
    DRAWITEMSTRUCT dis = Item(canvas.dc(), c.state);
    button.DrawItem(&dis);
    // Centred, the 8 pixel image starts at (40 - 8) / 2 = 16 across and (30 - 8) / 2 = 11 down.
    const int left = c.imageLeft < 0 ? (kWidth - 8) / 2 : c.imageLeft;
    const int top = (kHeight - 8) / 2;
    EXPECT_EQ(canvas.at(left, top), RGB(255, 0, 0));
    EXPECT_EQ(canvas.at(left + 7, top + 7), RGB(255, 0, 0));
    EXPECT_NE(canvas.at(left - 1, top), RGB(255, 0, 0));
    // The text starts 8 pixels after the image.
    bool ink = false;
    // Starts where text would begin: 5 + 16 = 21 beside a left image, or 16 + 16 = 32 beside a
    // centred one. Both are past the image, so ink found here is text.
    for (int x = left + 8 + 3 + 5; x < kWidth; ++x)
      for (int y = 0; y < kHeight; ++y) ink |= canvas.at(x, y) != GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(ink, c.textDrawn);
    button.DestroyWindow();
  }
}

// A picture drawn for a screen of two device pixels a unit takes its size in units there and
// shows its own pixels, on every kind of toolbar button: one pixel in two lit, as drawn, not
// blocks of four (the picture scaled up to its pixel count in units).
TEST_F(XPButtonTest, APictureForAFinerScreenShowsItsOwnPixelsAtItsSizeInUnits) {
  constexpr double kRatio = 2;
  constexpr int kPixels = 16, kUnits = 8;
  // Alternating single pixels make any scaling visible, since a stretched or smoothed picture
  // could not match pixel for pixel.
  auto checkered = [] {
    auto* bitmap = new ZDBitmap(kPixels, kPixels);
    for (int y = 0; y < kPixels; ++y)
      for (int x = 0; x < kPixels; ++x) bitmap->SetPixel(x, y, (x + y) % 2 ? 0xFFFF0000 : 0xFF0000FF);
    // With a ratio of 2 the 16 pixels count as 8 units.
    bitmap->GetNativeImage()->image.setDevicePixelRatio(kRatio);
    return bitmap;
  };
  CXPToolbarButtonOD plain;
  CXPToolbarPushButton push;
  // A strip width of 0 leaves the whole face to the picture, so it is centred as on the other two
  // buttons.
  CXPToolbarDropDownButton dropDown(0);
  for (CXPToolbarButtonOD* button : std::initializer_list<CXPToolbarButtonOD*>{&plain, &push, &dropDown}) {
    Make(*button);
    button->SetImages(checkered(), nullptr, nullptr);
    // A window's surface on that screen: its pixels marked with the ratio before anything draws.
    CMemoryDC surface(kWidth * 2, kHeight * 2);
    platform::DCSurface(surface.dc)->setDevicePixelRatio(kRatio);
    DRAWITEMSTRUCT dis = Item(surface.dc, 0);
    button->DrawItem(&dis);
    const QImage& pixels = *platform::DCSurface(surface.dc);
    // Centred in units first, then doubled into device pixels: 16 becomes 32 across and 11 becomes
    // 22 down.
    const int left = (kWidth - kUnits) / 2 * 2, top = (kHeight - kUnits) / 2 * 2;
    int wrong = 0;
    // Counts mismatches and reports them once, instead of failing up to 256 times. The mask drops
    // the alpha byte, so only the colour is compared.
    for (int y = 0; y < kPixels; ++y)
      for (int x = 0; x < kPixels; ++x)
        wrong += (pixels.pixel(left + x, top + y) & 0xFFFFFF) != ((x + y) % 2 ? 0xFF0000u : 0x0000FFu);
    EXPECT_EQ(wrong, 0) << "button " << (button == &plain ? "plain" : button == &push ? "push" : "drop-down");
    EXPECT_NE(pixels.pixel(left - 1, top + 1) & 0xFFFFFF, 0xFF0000u) << "nothing beyond its size in units";
    button->DestroyWindow();
  }
}

// The toolbars' pictures come drawn at twice their size for a finer screen, at their own size in
// units; a screen of one pixel a unit gets the pictures as they are.
TEST_F(XPButtonTest, ToolbarPicturesComeForTheScreensRatio) {
  // Comes before the loads, which look the pictures up by resource id.
  platform::ui::RegisterArtwork(GetModuleHandleW(nullptr));
  for (const UINT id : {1067u, 1068u, 1069u, 990u}) {
    std::unique_ptr<ZDBitmap> fine(LoadPngResourceForRatio(id, 2)), plain(LoadPngResourceForRatio(id, 1));
    ASSERT_TRUE(fine && plain) << id;
    EXPECT_EQ(fine->GetWidth(), 2 * plain->GetWidth()) << id;
    // The unit size divides the ratio out again: a picture 16 wide comes 32 pixels wide for ratio
    // 2 and still measures 16 units.
    EXPECT_EQ(ImageUnits(fine.get()).cx, static_cast<LONG>(plain->GetWidth())) << id;
    EXPECT_EQ(ImageUnits(plain.get()).cy, static_cast<LONG>(plain->GetHeight())) << id;
    // A ratio between whole numbers must not change the size in units either.
    std::unique_ptr<ZDBitmap> between(LoadPngResourceForRatio(id, 1.5));
    EXPECT_EQ(ImageUnits(between.get()).cx, static_cast<LONG>(plain->GetWidth())) << id;
  }
  std::unique_ptr<ZDBitmap> none(LoadPngResourceForRatio(4, 2));
  // A failed load measures 0, so a caller can ask for the size without checking first.
  EXPECT_EQ(ImageUnits(none.get()).cx, 0) << "no such picture";
}

TEST_F(XPButtonTest, AClickInsidePostsTheCommandAndAReleaseOutsideNothing) {
  CXPToolbarPushButton button;
  Make(button);
  QWidget* widget = WidgetOf(button);
  m_parent.Watch({WM_COMMAND});

  SendMouse(widget, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(button.GetState() & BST_PUSHED);
  // The press was inside, but x = 70 is beyond the 40 pixel width: no command, and both the pushed
  // state and the mouse capture are given up.
  SendMouse(widget, QEvent::MouseButtonRelease, QPoint(kWidth + 30, 5), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Commands(), 0u);
  EXPECT_FALSE(button.GetState() & BST_PUSHED);
  EXPECT_NE(::GetCapture(), button.GetSafeHwnd());

  SendMouse(widget, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, QPoint(6, 6), Qt::LeftButton, Qt::NoButton);
  // Fatal, because the lines below read the first log entry, which must exist.
  ASSERT_EQ(Commands(), 1u);
  // The low word of wParam carries the control id and the high word the notification, while lParam
  // is the button's window.
  EXPECT_EQ(m_parent.log[0].wParam, MAKEWPARAM(kId, BN_CLICKED));
  EXPECT_EQ(m_parent.log[0].lParam, reinterpret_cast<LPARAM>(button.GetSafeHwnd()));
}

TEST_F(XPButtonTest, APushButtonPaintsItsIconCentredOverItsFace) {
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(0xFFFF0000);
  HICON icon = platform::CreateIconFromImage(red);
  CXPButton button;
  ASSERT_TRUE(
      button.Create(u"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, kWidth, kHeight), &m_parent, kId));
  button.SetIcon(icon, 15);
  EXPECT_EQ(button.GetWindowText(), QString());  // the icon stands in for the text
  // The control holds no image of its own here: the button paints the icon itself, as the grabbed
  // picture shows.
  EXPECT_EQ(button.SendMessage(BM_GETIMAGE, IMAGE_ICON), 0);
  const QImage shot = WidgetOf(button)->grab().toImage();
  EXPECT_EQ(shot.pixel(kWidth / 2, kHeight / 2), 0xFFFF0000u);
  // The 16 pixel icon starts at (40 - 16) / 2 = 12 across and (30 - 16) / 2 = 7 down, so column 11
  // must still be free of it.
  EXPECT_EQ(shot.pixel((kWidth - 16) / 2, (kHeight - 16) / 2), 0xFFFF0000u);
  EXPECT_NE(shot.pixel((kWidth - 16) / 2 - 1, kHeight / 2), 0xFFFF0000u);

  CXPToolbarButtonOD drawn;  // owner drawn: the control gets the icon as its image
  Make(drawn);
  // The qualified call picks CXPButton's own SetIcon, whatever the derived class declares under
  // that name.
  drawn.CXPButton::SetIcon(icon, 15);
  EXPECT_EQ(drawn.SendMessage(BM_GETIMAGE, IMAGE_ICON), reinterpret_cast<LRESULT>(icon));
  // The test created the icon and destroys it, after the last check that uses it.
  DestroyIcon(icon);
}

TEST_F(XPButtonTest, SplitButtonTellsTheArrowStripFromTheButton) {
  struct Case {
    int dropDownWidth;
    int x;
    BOOL inStrip;
  };
  // With a strip of 14 the boundary is x = 26, which still counts as the button; x = 35 is in the
  // strip. A width of 0 means no strip, even at the last column.
  const Case cases[] = {{14, kWidth - 5, TRUE}, {14, 5, FALSE}, {14, kWidth - 14, FALSE}, {0, kWidth - 1, FALSE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dropDownWidth << " at " << c.x);
    CXPToolbarDropDownButton button(c.dropDownWidth);
    Make(button);
    QWidget* widget = WidgetOf(button);
    SendMouse(widget, QEvent::MouseButtonPress, QPoint(c.x, 5), Qt::LeftButton, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseButtonRelease, QPoint(c.x, 5), Qt::LeftButton, Qt::NoButton);
    // Asked after the release, so the answer has to outlast the click.
    EXPECT_EQ(button.PressedInDropDownPart(), c.inStrip);
    button.DestroyWindow();
  }
}

TEST_F(XPButtonTest, SplitButtonArrowAndSunkenStrip) {
  CXPToolbarDropDownButton button(14);
  Make(button);
  // Sinks the strip alone, with no press and no selected state in the draw request.
  button.SetDropDownPushed(TRUE);
  CCanvas canvas(kWidth, kHeight);
  DRAWITEMSTRUCT dis = Item(canvas.dc(), 0);
  button.DrawItem(&dis);
  // The strip covers columns 26 to 39, so its arrow is centred at x = 33, half way down the
  // button.
  const int cx = kWidth - 7, cy = kHeight / 2;
  EXPECT_EQ(canvas.at(cx, cy - 1), RGB(0, 0, 0));                      // inside the triangle
  EXPECT_EQ(canvas.at(kWidth - 14, 0), GetSysColor(COLOR_BTNSHADOW));  // the strip is sunken
  EXPECT_EQ(canvas.at(0, 0), GetSysColor(COLOR_BTNFACE));              // the button part is flat
}

TEST_F(XPButtonTest, ColourSwatchesGreyAndTheirOrder) {
  const COLORREF grey = GetSysColor(COLOR_BTNSHADOW), red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  CRect fill, line;
  // The rectangles are worked out without a button, so the points probed below can be taken from
  // them.
  CMyColorButton::SwatchRects(CRect(0, 0, kWidth, kHeight), &fill, &line);
  EXPECT_EQ(fill, CRect(7, 5, 27, 17));
  EXPECT_EQ(line, CRect(14, 12, 32, 22));
  struct Case {
    COLORREF lineColor, fillColor;
    COLORREF fillCentre, lineStroke, overlap;
  };
  // The two squares overlap from (14, 12) to (27, 17), and which one wins there depends on whether
  // there is a real fill colour.
  const Case cases[] = {
      {CMyColorButton::kNotApplicable, CMyColorButton::kNotApplicable, grey, grey, grey},
      {red, CMyColorButton::kNoFill, grey, red, red},  // the grey fill lies under the line square
      {red, blue, blue, red, blue},                    // a real fill lies over it
  };
  for (const Case& c : cases) {
    CMyColorButton button;
    Make(button);
    button.SetColors(c.lineColor, c.fillColor);
    CCanvas canvas(kWidth, kHeight);
    DRAWITEMSTRUCT dis = Item(canvas.dc(), 0);
    button.DrawItem(&dis);
    // (10, 10) is inside the fill square and left of the line square, so nothing covers it.
    EXPECT_EQ(canvas.at(10, 10), c.fillCentre);
    // The outline takes in the rectangle's right coordinate, so x = 32 is on the stroke. y = 20 is
    // below the fill square.
    EXPECT_EQ(canvas.at(line.right, 20), c.lineStroke);
    // (14, 14) is on the left stroke of the line square and inside the fill square, so it shows
    // which was drawn last.
    EXPECT_EQ(canvas.at(line.left, 14), c.overlap);
    button.DestroyWindow();
  }
}

TEST_F(XPButtonTest, TextColourSwatchHasABlackBorder) {
  CTextColorButton button;
  Make(button);
  button.SetColor(RGB(0, 128, 0));
  CCanvas canvas(kWidth, kHeight);
  DRAWITEMSTRUCT dis = Item(canvas.dc(), 0);
  button.DrawItem(&dis);
  // The border runs from (4, 4) to (35, 25) and the colour fills (5, 5) to (34, 24). The probes on
  // both sides of two opposite corners pin it to one pixel in width.
  EXPECT_EQ(canvas.at(4, 4), RGB(0, 0, 0));
  EXPECT_EQ(canvas.at(5, 5), RGB(0, 128, 0));
  EXPECT_EQ(canvas.at(kWidth - 6, kHeight - 6), RGB(0, 128, 0));
  EXPECT_EQ(canvas.at(kWidth - 5, kHeight - 5), RGB(0, 0, 0));
  EXPECT_EQ(canvas.at(3, 3), GetSysColor(COLOR_BTNFACE));
}

}  // namespace
