// A small frame window as the viewer's will be: a menu bar, a toolbar, a pane docked on the left
// and a view that paints with GDI, running in the layer's message loop. The test grabs it into
// a PNG (kept in PAGORA_SCREENSHOT_DIR when that is set) and checks what each part shows.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <cstdlib>

#include "platform/ui/app.h"
#include "platform/ui/pump.h"
#include "support/environment.h"
#include "support/ui_test.h"

namespace {

using testing_support::WidgetOf;

// kPrevious to kPen must stay consecutive, as OnCommandMap gives that range to one handler.
constexpr UINT kPrevious = 200, kNext = 201, kPen = 202, kEraser = 203;
constexpr UINT kGrab = WM_APP + 7;
// The painting code and the pixel checks share these colours, and the checks want exact matches.
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(30, 60, 160);
constexpr COLORREF kPaneColor = RGB(221, 232, 245);

// The toolbar's pictures, drawn in code: back and forward arrows, a pen and an eraser.
QImage ToolImage(int which) {
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 1.5));
  switch (which) {
    case 0:
    case 1: {
      QPainterPath arrow;
      arrow.moveTo(11, 3);
      arrow.lineTo(4, 8);
      arrow.lineTo(11, 13);
      arrow.closeSubpath();
      // Mirrors the arrow with x' = 16 - x: the tip moves from 4 to 12 and the back edge from 11
      // to 5, still inside the 16-pixel picture.
      if (which == 1) arrow = QTransform(-1, 0, 0, 1, 16, 0).map(arrow);
      p.setBrush(QColor(40, 120, 200));
      p.drawPath(arrow);
      break;
    }
    case 2:
      p.setBrush(QColor(230, 180, 40));
      p.drawPolygon(QPolygonF({QPointF(3, 13), QPointF(4, 10), QPointF(11, 3), QPointF(13, 5), QPointF(6, 12)}));
      break;
    default:
      p.setBrush(QColor(230, 120, 150));
      p.drawRoundedRect(QRectF(3, 6, 10, 6), 2, 2);
      break;
  }
  return image;
}

// A pane docked on the left: a title and a list of pages.
class CPagesPane : public CControlBar {
 public:
  CPagesPane() { m_dwStyle = CBRS_ALIGN_LEFT; }
  // The frame's layout asks for this size: 120 becomes the pane's width, while the height is left
  // to the frame, which stretches the pane along its side.
  CSize CalcFixedLayout(BOOL, BOOL) override { return CSize(120, 0); }

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kPaneColor);
    CRect title(4, 4, client.right - 4, 24);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(QStringLiteral("Pages"), &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    for (int i = 0; i < 3; ++i) {
      // Pages are 50 high and 60 apart, so their tops lie at 32, 92 and 152. The test's probe at
      // (50, 50) falls in the first.
      CRect page(16, 32 + i * 60, 104, 32 + i * 60 + 50);
      dc.FillSolidRect(&page, kPaper);
      dc.Draw3dRect(&page, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    }
  }
};

// The view: a page with a drawing on it.
class CBoardView : public CWnd {
 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(128, 128, 128));
    CRect page(20, 20, client.right - 20, client.bottom - 20);
    dc.FillSolidRect(&page, kPaper);
    CPen pen(PS_SOLID, 3, kInk);
    HGDIOBJ oldPen = dc.SelectObject(pen);
    HGDIOBJ oldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.Ellipse(CRect(page.left + 30, page.top + 30, page.left + 150, page.top + 120));
    dc.MoveTo(page.left + 180, page.top + 40);
    dc.LineTo(page.right - 30, page.bottom - 40);
    // The pen must not be selected any more when it is deleted, and as it was declared after dc it
    // is destroyed before dc.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    CRect text(page.left, page.bottom - 40, page.right, page.bottom - 10);
    dc.SetTextColor(kInk);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(QStringLiteral("Welcome to the board"), &text, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  }
};

// Holds the bars and the view as members, so those objects live as long as the frame. The frame
// itself is made with new and is deleted when its window is destroyed.
class CMainFrame : public CFrameWnd {
 public:
  QImage shot;
  CToolBar toolbar;
  CPagesPane pane;
  CBoardView view;
  HIMAGELIST images = nullptr;

  // The frame's window comes first because the other windows are its children, and the layout
  // comes last, once all of them exist.
  bool Build() {
    if (!Create(nullptr, u"Pagora", WS_OVERLAPPEDWINDOW, RECT{0, 0, 640, 440})) return false;
    CMenu menuBar, fileMenu, viewMenu, helpMenu;
    menuBar.CreateMenu();
    fileMenu.CreatePopupMenu();
    fileMenu.AppendMenu(MF_STRING, kPrevious, u"&Previous page");
    fileMenu.AppendMenu(MF_STRING, kNext, u"&Next page");
    viewMenu.CreatePopupMenu();
    viewMenu.AppendMenu(MF_STRING, kPen, u"&Pen");
    helpMenu.CreatePopupMenu();
    // Detach hands each popup over to the menu bar, and later the bar to the window; otherwise the
    // CMenu locals would destroy menus still in use when Build returns.
    menuBar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(fileMenu.Detach()), u"&File");
    menuBar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(viewMenu.Detach()), u"&View");
    menuBar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(helpMenu.Detach()), u"&Help");
    ::SetMenu(m_hWnd, menuBar.Detach());

    images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 0);
    for (int i = 0; i < 4; ++i) {
      HICON icon = platform::CreateIconFromImage(ToolImage(i));
      ImageList_AddIcon(images, icon);
      // The image list keeps its own copy of the picture, so the icon can be freed at once.
      DestroyIcon(icon);
    }
    if (!toolbar.CreateEx(this)) return false;
    // Five entries share four pictures: the separator has none, and the buttons follow the order
    // in which ToolImage numbers its drawings.
    const UINT ids[] = {kPrevious, kNext, ID_SEPARATOR, kPen, kEraser};
    toolbar.SetButtons(ids, 5);
    toolbar.SetImageList(images);
    if (!pane.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 120, 100}, this, 0xE801)) return false;
    // AFX_IDW_PANE_FIRST marks the view as the window that gets the space the bars leave. Its
    // rectangle here, like the pane's, lasts only until RecalcLayout.
    if (!view.CreateEx(WS_EX_CLIENTEDGE, nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, this, AFX_IDW_PANE_FIRST))
      return false;
    SetActiveView(&view);
    RecalcLayout();
    return true;
  }
  ~CMainFrame() override {
    if (images) ImageList_Destroy(images);
  }

 protected:
  BOOL OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    using Map = CCommandMap<CMainFrame>;
    // The map is built on the first call and kept for later ones; ids outside the range go on to
    // CFrameWnd.
    static const Map map{Map::CommandRange(kPrevious, kPen, &CMainFrame::OnTool)};
    return map.Dispatch(this, id, code, extra, info) || CFrameWnd::OnCommandMap(id, code, extra, info);
  }
  void OnTool(UINT) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kGrab) {
      // Everything waiting was delivered and painted; the screen shows the frame.
      shot = WidgetOf(m_hWnd)->grab().toImage();
      // Ends the message loop, and AfxWinMain returns this 0. The window stays alive, because the
      // test goes on to measure it.
      PostQuitMessage(0);
      return 0;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
};

class CExampleApp : public CWinApp {
 public:
  CMainFrame* frame = nullptr;
  BOOL InitInstance() override {
    frame = new CMainFrame();
    if (!frame->Build()) return FALSE;
    m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    // Posted, not sent, so it waits for the message loop; a sent message would take the picture
    // inside InitInstance.
    frame->PostMessage(kGrab);
    return TRUE;
  }
};

COLORREF At(const QImage& image, QPoint p) {
  // The two formats order their bytes differently, so the channels are repacked: kInk is
  // 0xFF1E3CA0 as an opaque QRgb but 0x00A03C1E as a COLORREF.
  QRgb c = image.pixel(p);
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

TEST(ExampleFrame, RunsInTheMessageLoopAndShowsMenuToolbarPaneAndView) {
  CExampleApp app;
  ASSERT_EQ(AfxWinMain(&app), 0);
  CMainFrame* frame = app.frame;
  ASSERT_NE(frame, nullptr);
  // A reference into the frame, so it is valid only until DestroyWindow deletes the frame at the
  // end.
  const QImage& shot = frame->shot;
  ASSERT_FALSE(shot.isNull());
  const char* dir = std::getenv("PAGORA_SCREENSHOT_DIR");
  QString folder = dir && *dir ? QString::fromLocal8Bit(dir) : QString::fromStdString(testing_support::TestRoot());
  QDir().mkpath(folder);
  ASSERT_TRUE(shot.save(folder + QStringLiteral("/example_frame.png")));

  // The menu bar along the top, with its three menus.
  auto* menuBar = WidgetOf(*frame)->findChild<QMenuBar*>();
  ASSERT_NE(menuBar, nullptr);
  EXPECT_EQ(menuBar->actions().size(), 3);
  EXPECT_EQ(menuBar->geometry().top(), 0);
  // The toolbar under it, the pane on the left under the toolbar, the view in the rest.
  RECT bar, pane, view;
  auto placeOf = [&](HWND h, RECT* r) {
    GetWindowRect(h, r);
    MapWindowPoints(nullptr, *frame, reinterpret_cast<POINT*>(r), 2);
  };
  placeOf(frame->toolbar, &bar);
  placeOf(frame->pane, &pane);
  placeOf(frame->view, &view);
  EXPECT_EQ(bar.top, 0);
  EXPECT_EQ(pane.top, bar.bottom);
  EXPECT_EQ(pane.left, 0);
  EXPECT_EQ(pane.right - pane.left, 120);
  EXPECT_EQ(view.left, pane.right);
  EXPECT_EQ(view.top, bar.bottom);
  RECT client;
  frame->GetClientRect(&client);
  EXPECT_EQ(view.right, client.right);
  EXPECT_EQ(view.bottom, client.bottom);

  // The pixels: client coordinates start under the menu bar.
  POINT origin{0, 0};
  ClientToScreen(*frame, &origin);
  // The grab covers the whole widget, menu bar included, so client points are shifted. With a menu
  // bar 22 high and no side margin, client (5, 50) is read at (5, 72).
  const QPoint clientInShot = QPoint(origin.x, origin.y) - WidgetOf(*frame)->mapToGlobal(QPoint(0, 0));
  EXPECT_GE(clientInShot.y(), menuBar->height());
  auto pixel = [&](int x, int y) { return At(shot, clientInShot + QPoint(x, y)); };
  EXPECT_EQ(pixel(pane.left + 5, pane.bottom - 5), kPaneColor) << "the pane's background";
  EXPECT_EQ(pixel(pane.left + 50, pane.top + 50), kPaper) << "a page in the pane";
  EXPECT_EQ(pixel(view.left + 10, view.top + 10), RGB(128, 128, 128)) << "the view's margin";
  EXPECT_EQ(pixel(view.left + 30, view.top + 30), kPaper) << "the view's page";
  int inkPixels = 0;
  for (int y = view.top; y < view.bottom; ++y)
    for (int x = view.left; x < view.right; ++x) inkPixels += pixel(x, y) == kInk;
  // The ellipse alone, 120 by 90 with a 3-pixel pen, has an outline about 330 long, so near 1000
  // pixels; the limit leaves room for edge pixels that miss kInk.
  EXPECT_GT(inkPixels, 300) << "the view's drawing";
  // The toolbar's buttons show their pictures on the button face.
  int toolbarColors = 0;
  for (int x = bar.left; x < bar.left + 60; ++x) {
    COLORREF c = pixel(x, (bar.top + bar.bottom) / 2);
    toolbarColors += c != GetSysColor(COLOR_BTNFACE);
  }
  EXPECT_GT(toolbarColors, 5) << "the arrows";
  // The menu bar follows the window's width as it grows, and as it shrinks.
  for (int width : {900, 500}) {
    RECT outer;
    frame->GetWindowRect(&outer);
    // SWP_NOMOVE makes the call ignore the two zeros, and the height is passed back unchanged, so
    // only the width differs.
    frame->SetWindowPos(nullptr, 0, 0, width, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
    platform::ui::PumpWaitingMessages();
    EXPECT_EQ(menuBar->width(), WidgetOf(*frame)->width()) << width;
  }
  frame->DestroyWindow();  // deletes the frame
  platform::ui::PumpWaitingMessages();
}

}  // namespace
