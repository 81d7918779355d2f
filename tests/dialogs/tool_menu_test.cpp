/*
 * Checks the drawing tool menu, the preview pictures of its tools, and two image controls. The
 * menu tests share a tool manager built in SetUp: they ask it for tools, build a menu from it and
 * compare positions, command ids and sizes. Tools handed out by the manager are counted
 * references, so each test releases what it took. The control tests create a control under a
 * parent window that records messages, send it mouse events or a draw request, and look at the
 * messages or pixels that result.
 */
#include "dialogs/tool_menu.h"

#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "annotations/font_info.h"
#include "dialogs/preview_images.h"
#include "dialogs/text_icon_button.h"
#include "dialogs/transparent_background_bitmap_static.h"
#include "fakes/gdi_canvas.h"
#include "page/tools/tool_manager.h"
#include "platform/ui/script.h"
#include "support/environment.h"
#include "support/ui_test.h"

namespace {

using testing_support::CRecordingWnd;
using testing_support::SendMouse;
using testing_support::UiTest;
using testing_support::WidgetOf;

// Gives each test its own tool manager, with blank images where the tests need no particular
// picture.
class ToolMenuTest : public UiTest {
 protected:
  void SetUp() override {
    // The manager takes over these three images through the move below, while the pen and
    // highlighter images stay with the fixture.
    std::vector<std::unique_ptr<ZDImage>> erasers;
    for (int i = 0; i < 3; ++i) erasers.push_back(std::make_unique<ZDBitmap>(48, 48));
    // SetUp puts no ToolsMenu.xml in the temporary folder, so no tools are supplied from here.
    const std::string path = testing_support::MakeTempFolder("tool-menu") + "/ToolsMenu.xml";
    m_manager =
        std::make_unique<CToolManager>(CFilePath(QString::fromStdString(path)), std::map<LONG, QString>{},
                                       u"Customize..."_qs, &m_penImage, &m_highlighterImage, std::move(erasers));
  }

  // Declared before the manager, which holds their addresses: members are destroyed in reverse
  // order, so the images outlive it.
  ZDBitmap m_penImage{16, 16}, m_highlighterImage{16, 16};
  std::unique_ptr<CToolManager> m_manager;
};

TEST_F(ToolMenuTest, PenMenuListsPensASeparatorThenHighlighters) {
  std::vector<CDrawingTool*> pens, highlighters;
  m_manager->GetToolsOfKind(TOOLKIND_PEN, pens);
  m_manager->GetToolsOfKind(TOOLKIND_HIGHLIGHTER, highlighters);
  ASSERT_FALSE(pens.empty());
  ASSERT_FALSE(highlighters.empty());
  // Only the counts are needed from here on, so the references go back at once. The vectors keep
  // their sizes, but their pointers must not be used again.
  for (CDrawingTool* t : pens) t->Release();
  for (CDrawingTool* t : highlighters) t->Release();
  // Must come before the menu is made, since the checked index is expected to follow this
  // selection.
  m_manager->SelectToolFromSet(TOOLKIND_PEN, 1);

  std::unique_ptr<CToolMenu> menu(CToolMenu::CreateToolMenu(TOOLKIND_PEN, m_manager.get(), QString()));
  EXPECT_EQ(menu->GetCheckedIndex(), 1);
  const size_t tools = pens.size() + highlighters.size();
  // One item more than there are tools, for the separator between the two kinds.
  ASSERT_EQ(menu->GetMenuItemCount(), static_cast<int>(tools + 1));
  for (int position = 0; position < menu->GetMenuItemCount(); ++position) {
    const UINT state = menu->GetMenuState(position, MF_BYPOSITION);
    // Pens fill positions 0 to size - 1, so the separator sits at the position equal to their
    // number.
    if (position == static_cast<int>(pens.size())) {
      EXPECT_TRUE(state & MF_SEPARATOR) << position;
      continue;
    }
    EXPECT_TRUE(state & MF_OWNERDRAW) << position;
    // Positions after the separator are one ahead of the tool index. With 4 pens, position 4 is
    // the separator and position 5 is tool 4, the first highlighter.
    const int tool = position < static_cast<int>(pens.size()) ? position : position - 1;
    // Command ids follow the tool index and leave no gap for the separator.
    EXPECT_EQ(menu->GetMenuItemID(position), CToolMenu::kFirstCommand + tool) << position;
    EXPECT_EQ(menu->Tools()[tool]->GetKind(),
              position < static_cast<int>(pens.size()) ? TOOLKIND_PEN : TOOLKIND_HIGHLIGHTER);
  }
  MEASUREITEMSTRUCT mis;
  // The id alone tells the menu which item to measure. The 100 by 41 it answers is also the size
  // the previews below are drawn at.
  mis.itemID = CToolMenu::kFirstCommand;
  menu->MeasureItem(&mis);
  EXPECT_EQ(mis.itemWidth, 100u);
  EXPECT_EQ(mis.itemHeight, 41u);
}

TEST_F(ToolMenuTest, ShowToolMenuAnswersTheChosenCommand) {
  CRecordingWnd owner;
  ASSERT_TRUE(owner.CreateTopLevel());
  platform::ui::CUiScript script;
  // Two answers, used in order: the third command first, then 0 for a menu closed without a
  // choice.
  script.PopupMenu(CToolMenu::kFirstCommand + 2).PopupMenu(0u);
  EXPECT_EQ(CToolMenu::ShowToolMenu(QString(), TOOLKIND_SHAPE, &owner, 10, 10, m_manager.get()),
            CToolMenu::kFirstCommand + 2);
  EXPECT_EQ(CToolMenu::ShowToolMenu(QString(), TOOLKIND_SHAPE, &owner, 10, 10, m_manager.get()), 0u);
  ASSERT_EQ(script.Requests().size(), 2u);
  // TPM_RETURNCMD makes the chosen id the return value, and TPM_NONOTIFY keeps the menu from
  // notifying the owner as well.
  EXPECT_EQ(script.Requests()[0].type, TPM_NONOTIFY | TPM_RETURNCMD);
  owner.DestroyWindow();
}

TEST_F(ToolMenuTest, WithoutToolsTheMenuIsEmpty) {
  // With a null manager there is still a menu object, just without items.
  std::unique_ptr<CToolMenu> menu(CToolMenu::CreateToolMenu(TOOLKIND_PEN, nullptr, QString()));
  EXPECT_EQ(menu->GetMenuItemCount(), 0);
}

// The real tools' previews: each picture has the item's size, its check mark and something drawn
// right of the check strip.
TEST_F(ToolMenuTest, PreviewsOfTheBuiltInTools) {
  // Keeps the first tool of a kind and releases the rest. The reference that is returned belongs
  // to the test, which releases it at the end.
  auto sample = [&](LONG kind) {
    std::vector<CDrawingTool*> tools;
    m_manager->GetToolsOfKind(kind, tools);
    EXPECT_FALSE(tools.empty()) << kind;
    for (size_t i = 1; i < tools.size(); ++i) tools[i]->Release();
    return tools.empty() ? nullptr : tools[0];
  };
  CDrawingTool* pen = sample(TOOLKIND_PEN);
  CDrawingTool* highlighter = sample(TOOLKIND_HIGHLIGHTER);
  CDrawingTool* line = sample(TOOLKIND_CONNECTOR);
  CDrawingTool* shape = sample(TOOLKIND_SHAPE);
  ASSERT_TRUE(pen && highlighter && line && shape);
  // Filled with opaque grey, because an untouched bitmap might leave nothing to find on the menu
  // ground.
  ZDBitmap eraser(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) eraser.SetPixel(x, y, 0xFF808080);
  const RECT rect{0, 0, 100, 41};
  const CFontInfo font(u"Liberation Sans"_qs, 0, 12, false, false, false, RGB(0, 0, 0));
  struct Case {
    const char* name;
    std::unique_ptr<ZDBitmap> bitmap;
  };
  // Each render call returns a bitmap the caller owns, so it goes straight into a unique_ptr.
  Case cases[] = {
      {"pen", std::unique_ptr<ZDBitmap>(
                  RenderPenPreview(pen->SampleObject(), nullptr, rect, CHECK_MODE_CHECKED, PREVIEW_BACKGROUND_MENU))},
      {"highlighter", std::unique_ptr<ZDBitmap>(RenderPenPreview(highlighter->SampleObject(), nullptr, rect,
                                                                 CHECK_MODE_CHECKED, PREVIEW_BACKGROUND_MENU))},
      {"line", std::unique_ptr<ZDBitmap>(
                   RenderLinePreview(line->SampleObject(), rect, CHECK_MODE_CHECKED, PREVIEW_BACKGROUND_MENU))},
      {"shape", std::unique_ptr<ZDBitmap>(
                    RenderShapePreview(shape->SampleObject(), rect, CHECK_MODE_CHECKED, PREVIEW_BACKGROUND_MENU))},
      {"text", std::unique_ptr<ZDBitmap>(RenderTextToolPreview(u"Liberation Sans - 12"_qs, font, rect,
                                                               CHECK_MODE_CHECKED, PREVIEW_BACKGROUND_MENU, 255))},
      {"eraser",
       std::unique_ptr<ZDBitmap>(RenderEraserPreview(&eraser, rect, CHECK_MODE_CHECKED, PREVIEW_BACKGROUND_MENU))},
  };
  const COLORREF menu = GetSysColor(COLOR_MENU);
  // A COLORREF keeps red in its lowest byte and ARGB keeps blue there, so the channels are
  // repacked. RGB(1, 2, 3) is 0x00030201 and becomes 0xFF010203.
  const Gdiplus::ARGB ground = 0xFF000000 | GetRValue(menu) << 16 | GetGValue(menu) << 8 | GetBValue(menu);
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.bitmap);
    EXPECT_EQ(c.bitmap->GetWidth(), 100u);
    EXPECT_EQ(c.bitmap->GetHeight(), 41u);
    Gdiplus::ARGB pixel = 0;
    c.bitmap->GetPixel(9, 24, &pixel);  // on the check mark, centred in the strip (5 to 17) at (11, 20)
    EXPECT_NE(pixel, ground);
    bool drawn = false;
    // Looks for one pixel that differs from the ground, in columns 20 to 94 and rows 5 to 35. That
    // starts right of the check strip, so the mark itself can't satisfy it, and stays clear of the
    // outer edges.
    for (int y = 5; y < 36 && !drawn; ++y)
      for (int x = 20; x < 95 && !drawn; ++x) {
        c.bitmap->GetPixel(x, y, &pixel);
        drawn = pixel != ground;
      }
    EXPECT_TRUE(drawn);
  }
  // Gives back the four references that sample kept.
  for (CDrawingTool* tool : {pen, highlighter, line, shape}) tool->Release();
}

// Hosts the controls under a top-level window whose recorded messages show what a control
// reported.
class ImageControlsTest : public UiTest {
 protected:
  void SetUp() override { ASSERT_TRUE(m_parent.CreateTopLevel()); }
  void TearDown() override {
    // The controls are locals of the tests and are gone by now, so the parent is the last window
    // to close.
    m_parent.DestroyWindow();
    UiTest::TearDown();
  }
  CRecordingWnd m_parent;
};

TEST_F(ImageControlsTest, TextIconButtonReportsOnlyAReleaseInside) {
  CTextIconButton button;
  ASSERT_TRUE(button.Create(u"Web", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 60, 50), &m_parent, 7));
  QWidget* widget = WidgetOf(button);
  // Only watched messages are counted, so this has to come before the first click.
  m_parent.Watch({WM_COMMAND});
  SendMouse(widget, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
  // x = 90 lies outside the 60 pixel wide button, so the press is abandoned.
  SendMouse(widget, QEvent::MouseButtonRelease, QPoint(90, 10), Qt::LeftButton, Qt::NoButton);
  // The command is posted, not sent. Without pumping, the count would be 0 even if the button had
  // reported the click.
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(m_parent.Count(WM_COMMAND), 0u);
  SendMouse(widget, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, QPoint(12, 12), Qt::LeftButton, Qt::NoButton);
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(m_parent.Count(WM_COMMAND), 1u);

  // An inactive button swallows a full click: the count stays at the 1 from before.
  button.SetInactive(true);
  SendMouse(widget, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, QPoint(12, 12), Qt::LeftButton, Qt::NoButton);
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(m_parent.Count(WM_COMMAND), 1u);
}

TEST_F(ImageControlsTest, TextIconButtonDrawsItsImageAboveItsText) {
  ZDBitmap image(24, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) image.SetPixel(x, y, 0xFFFF0000);
  struct Case {
    int height;
    bool textShown;
  };
  for (const Case& c : {Case{60, true}, Case{30, false}}) {  // too low for both: the image alone, centred
    CTextIconButton button;
    // At a height of 60 the 24 pixel image leaves room for the text under it, at 30 it does not.
    ASSERT_TRUE(button.Create(u"Web", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 80, c.height), &m_parent, 7));
    button.SetImage(&image);
    button.SetImageSize(24, 24);
    button.SetShowImageAndText(true, true);
    button.SetLayoutImageAboveText();
    CCanvas canvas(80, c.height);
    // The button is asked to paint straight into the canvas, so the result does not depend on the
    // window being shown.
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.hDC = canvas.dc();
    dis.rcItem = RECT{0, 0, 80, c.height};
    button.DrawItem(&dis);
    // The red square's rows, and whether anything is drawn below it.
    int top = -1, bottom = -1;
    for (int y = 0; y < c.height; ++y) {
      // Follows the middle column, x = 40, which the image covers when it is centred in 80 pixels.
      if (canvas.at(40, y) != RGB(255, 0, 0)) continue;
      if (top < 0) top = y;
      bottom = y;
    }
    ASSERT_GE(top, 0) << c.height;
    // All 24 rows are there, so the image was neither scaled nor cut off.
    EXPECT_EQ(bottom - top + 1, 24);
    EXPECT_EQ(canvas.at(28, top), RGB(255, 0, 0));  // centred across: 40 - 12
    EXPECT_NE(canvas.at(27, top), RGB(255, 0, 0));
    // QRect takes a height, not a bottom edge, so this area reaches past the canvas. Intersecting
    // it with the ink leaves only what was really drawn under the image.
    const QRect below = canvas.Ink() & QRect(0, bottom + 1, 80, c.height);
    EXPECT_EQ(!below.isEmpty(), c.textShown) << c.height;
    // For the low button that is (30 - 24) / 2 = 3.
    if (!c.textShown) EXPECT_EQ(top, (c.height - 24) / 2);
    button.DestroyWindow();
  }
}

// A picture of two halves, red left and blue right, written for the control to read.
QString TwoColourPicture(int width, int height) {
  // The halves meet at width / 2: in a picture 40 wide, column 19 is the last red one and column
  // 20 the first blue. PNG is lossless, so the control reads back exactly these colours.
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, x < width / 2 ? 0xFFFF0000 : 0xFF0000FF);
  const QString path =
      QString::fromStdString(testing_support::MakeTempFolder("picture")) + QStringLiteral("/picture.png");
  image.save(path);
  return path;
}

TEST_F(ImageControlsTest, PictureFitsTheControlKeepingItsProportions) {
  struct Case {
    int width, height;
    CRect expected;  // in a 200 x 100 control
  };
  // 400 x 100 is halved to 200 x 50, which leaves 25 above and below. 100 x 400 shrinks to 25 x
  // 100, whose left edge of 87.5 becomes 88. 40 x 20 fits already and is not enlarged: (200 - 40)
  // / 2 = 80 and (100 - 20) / 2 = 40.
  const Case cases[] = {
      {400, 100, CRect(0, 25, 200, 75)},   // wider: scaled down to the width
      {100, 400, CRect(88, 0, 113, 100)},  // taller: to the height
      {40, 20, CRect(80, 40, 120, 60)},    // smaller: its own size, centred
  };
  for (const Case& c : cases) {
    CTransparentBackgroundBitmapStatic control(TwoColourPicture(c.width, c.height));
    ASSERT_TRUE(
        control.Create(u"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY, CRect(0, 0, 200, 100), &m_parent, 9));
    EXPECT_EQ(control.PictureRect(), c.expected) << c.width << " x " << c.height;
    control.DestroyWindow();
  }
  // An empty path gives a control without a picture, so callers of GetWorkingPicture must expect
  // null.
  CTransparentBackgroundBitmapStatic blank(QString{});
  EXPECT_EQ(blank.GetWorkingPicture(), nullptr);
}

TEST_F(ImageControlsTest, AClickMakesItsRegionTransparentAndTheBorderChangesNothing) {
  // At 40 x 20 the picture is shown unscaled at (80, 40) to (120, 60), so control and picture
  // coordinates differ by just that offset.
  CTransparentBackgroundBitmapStatic control(TwoColourPicture(40, 20));
  ASSERT_TRUE(
      control.Create(u"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY, CRect(0, 0, 200, 100), &m_parent, 9));
  QWidget* widget = WidgetOf(control);
  // Takes picture coordinates, not control coordinates, and returns the top byte of the ARGB
  // value.
  auto alpha = [&](int x, int y) {
    Gdiplus::ARGB pixel = 0;
    control.GetWorkingPicture()->GetPixel(x, y, &pixel);
    return pixel >> 24;
  };
  // (10, 10) falls in the empty border around the picture, so row 5 must stay opaque over its
  // whole width.
  SendMouse(widget, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton, Qt::NoButton);
  for (int x = 0; x < 40; ++x) ASSERT_EQ(alpha(x, 5), 255u) << x;
  // (85, 45) is picture pixel (5, 5), in the red half. The whole red region clears, up to column
  // 19, and the blue from column 20 on keeps its alpha.
  SendMouse(widget, QEvent::MouseButtonPress, QPoint(85, 45), Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, QPoint(85, 45), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(alpha(2, 2), 0u);
  EXPECT_EQ(alpha(19, 19), 0u);
  EXPECT_EQ(alpha(20, 2), 255u);
  EXPECT_EQ(alpha(39, 19), 255u);
}

}  // namespace
