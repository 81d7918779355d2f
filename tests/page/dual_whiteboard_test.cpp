// The multi-page whiteboard over two real pages of a document: the layout of the halves and the
// height rule, scrolling a page, the page a press belongs to, the "Extend Page" link of a page,
// repainting one page or both, and object sounds across pages.
#include "page/dual_whiteboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fakes/recording_graphics_context.h"
#include "page/layers/extend_page_layer.h"
#include "page_fixture.h"

namespace {

// Gives a rectangle as "left,top,right,bottom", so one comparison covers all four edges and a
// failure prints them.
std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

void ExpectRect(const Gdiplus::RectF& r, float x, float y, float width, float height) {
  EXPECT_NEAR(r.X, x, 1e-3);
  EXPECT_NEAR(r.Y, y, 1e-3);
  EXPECT_NEAR(r.Width, width, 1e-3);
  EXPECT_NEAR(r.Height, height, 1e-3);
}

// Counts the calls that begin with the text; rfind from position 0 matches at the start only.
// Leaving off the end of a call lets a test ignore its later arguments.
size_t CountCalls(const CRecordingGraphicsContext& context, const std::string& start) {
  const auto& calls = context.Calls();
  return static_cast<size_t>(
      std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(start, 0) == 0; }));
}

// Returns the first call containing the text, or an empty string when there is none, so a check on
// the result also fails if nothing was drawn.
std::string Find(const CRecordingGraphicsContext& context, const std::string& part) {
  for (const std::string& call : context.Calls())
    if (call.find(part) != std::string::npos) return call;
  return std::string();
}

}  // namespace

// Replaces the single page of the base fixture with two pages side by side. Index 0 is the
// document's current page in the right half, index 1 the added page in the left half; the tests
// use these indices throughout.
class DualTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // Only the pages of the multi-page whiteboard show the document here.
    page->Destroy();
    page = nullptr;
    secondName = document->GetPageListController()->AddPage(1);
    secondModel = document->GetNotePageListModel()->GetNotePageModel(secondName);
    secondController = document->GetNotePageListModel()->GetPageController(secondName);
    dual = static_cast<CDualWhiteboard*>(
        CreateDualWhiteboard(QStringLiteral("Out of memory"), QStringLiteral("Extend Page")));
    // The lists of models, controllers and names run in parallel: the same position must mean the
    // same page in all three.
    ASSERT_EQ(dual->InitializeMultiPage(nullptr, &platform, &parent, tools.get(), uiState(), {model, secondModel},
                                        {controller, secondController}, {documentParent.currentPage, secondName},
                                        document->GetTempFileManager()),
              S_OK);
  }
  void TearDown() override {
    // Goes before the base's teardown because the whiteboard was given the base's tools, parent
    // and document.
    if (dual) dual->Destroy();
    dual = nullptr;
    PageTest::TearDown();
  }
  RECT VisibleRect() {
    RECT r{};
    uiState()->GetVisibleRect(&r);
    return r;
  }
  // The clip is larger than the windows used here, so both halves are painted in full.
  void Paint(CRecordingGraphicsContext* context) { dual->Draw(context, RECT{0, 0, 2000, 1000}); }
  // A mouse drag through window points.
  void Drag(POINT from, POINT to) {
    // The move through the midpoint matters when a drag crosses the halves: from 100 to 700 it
    // passes 400, still on the left, before it enters the right half. Equal points make a plain
    // press and release.
    LONG capture = 0;
    dual->OnPointerDown(0, nullptr, 1, from.x, from.y, &capture);
    dual->OnPointerMove(0, nullptr, 1, (from.x + to.x) / 2, (from.y + to.y) / 2, 0);
    dual->OnPointerMove(0, nullptr, 1, to.x, to.y, 0);
    dual->OnPointerUp(0, nullptr, 1, to.x, to.y);
  }

  QString secondName;
  CNotePageModel* secondModel = nullptr;
  CNotePageController* secondController = nullptr;
  CDualWhiteboard* dual = nullptr;
};

TEST_F(DualTest, TheCurrentPageFillsTheRightHalfAndBothGrowToTheWindowsHeight) {
  dual->SetClientSize(1000, 700);
  // (1000 / 2 - 18) / 800 = 0.6025 pixels a unit; 700 / 0.6025 = 1161.8 units.
  EXPECT_EQ(model->GetPageHeight(), 1161);
  EXPECT_EQ(secondModel->GetPageHeight(), 1161);
  ASSERT_EQ(dual->PageRects().size(), 2u);
  // The width is 800 * 0.6025 = 482 and the height 1161 * 0.6025 = 699.5025. The right page starts
  // 2 pixels inside its half, at 500 + 2.
  ExpectRect(dual->PageRects()[0], 502, 2, 482, 699.5025f);
  ExpectRect(dual->PageRects()[1], 2, 2, 482, 699.5025f);
  EXPECT_EQ(Text(VisibleRect()), "0,0,1000,700") << "the view maps window pixels one to one";
  // The parent records the bars of every layout, so the last two entries belong to the latest one.
  // The number after the bar's index is the visible part of the page in thousandths, and the one
  // after "at" is the scroll position.
  ASSERT_GE(parent.bars.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(parent.bars.end() - 2, parent.bars.end()),
            (std::vector<std::string>{"bar 0 1000 at 0 986,0,1000,700", "bar 1 1000 at 0 486,0,500,700"}))
      << "each page's bar beside it, the whole page visible";

  CRecordingGraphicsContext context;
  Paint(&context);
  // The zoom stays 1 while the scale that fits a page into its half is kept apart as the drawing
  // zoom. Code that mixes them up would be wrong at any scale but 1.
  EXPECT_FLOAT_EQ(dual->GetZoom(), 1.0f);
  EXPECT_FLOAT_EQ(dual->Page(0)->GetZoom(), 1.0f);
  EXPECT_NEAR(dual->Page(0)->GetDrawingZoom(), 0.6025f, 1e-6);

  // Page units of the active (right) page and window pixels, both ways.
  float x = 0, y = 0, w = 800, h = 100;
  dual->MapRectToView(&x, &y, &w, &h);
  // The comparison is exact because the results are whole numbers: 100 * 0.6025 = 60.25 becomes
  // 60, and on the way back 60 / 0.6025 = 99.6 becomes 100.
  EXPECT_EQ(std::vector<float>({x, y, w, h}), std::vector<float>({502, 2, 482, 60}));
  dual->MapRectToHost(&x, &y, &w, &h);
  EXPECT_EQ(std::vector<float>({x, y, w, h}), std::vector<float>({0, 0, 800, 100}));

  // A window too narrow for its two halves lays nothing out.
  dual->SetClientSize(30, 700);
  // 30 / 2 - 18 is negative, so there is no usable scale and the rectangles of the 1000 pixel
  // window remain.
  ExpectRect(dual->PageRects()[0], 502, 2, 482, 699.5025f);
}

TEST_F(DualTest, AScrolledPageShowsItsLastPartAndAScrollOfTheViewRepaints) {
  controller->SetPageHeight(2200);
  // The parent answers with this fraction when asked for a bar's position; 1 is the bottom.
  parent.scrollFraction = 1;
  dual->SetClientSize(1000, 700);
  const float top = dual->SourceRects()[0].Y;
  EXPECT_NEAR(top + 700 / 0.6025f, 2200, 0.05) << "the last 700 / 0.6025 units show";
  ASSERT_GE(parent.bars.size(), 2u);
  // 1161.8 of 2200 units are visible, which is 528 thousandths.
  EXPECT_EQ(parent.bars[parent.bars.size() - 2], "bar 0 528 at 1000 986,0,1000,700");
  EXPECT_FLOAT_EQ(dual->SourceRects()[1].Y, 0) << "a page no taller than the window does not scroll";

  // The view moves a bar and announces it through a dummy visible rectangle.
  parent.scrollFraction = 0.5f;
  parent.invalidated.clear();
  // The small rectangle is only a signal. The whiteboard has to put the window's own rectangle
  // back, or later repaint areas would be mapped through the dummy one.
  uiState()->SetVisibleRect(RECT{0, 0, 50, 50});
  dual->OnVisibleRectChanged();
  // Half the fraction gives half the offset, about 519 instead of 1038 units.
  EXPECT_NEAR(dual->SourceRects()[0].Y, top / 2, 0.05);
  ASSERT_FALSE(parent.invalidated.empty());
  EXPECT_EQ(Text(parent.invalidated.back()), "0,0,1000,700");
  EXPECT_EQ(Text(VisibleRect()), "0,0,1000,700") << "later repaint areas map one to one again";
}

TEST_F(DualTest, APressOnTheLeftPageMakesItActiveAndTheGestureStaysThere) {
  dual->SetClientSize(1000, 700);
  parent.makeEditors = true;
  tools->SetSelectionTool(0);
  // A text typed on the right page is open in the editor.
  EXPECT_EQ(dual->OnChar(600, 100, 'a'), S_OK);
  ASSERT_TRUE(dual->IsEditingText());
  ASSERT_EQ(model->GetAnnotationCount(), 1);

  // The pen comes after the typing, so the next press draws a stroke instead of selecting.
  GivePen(0);
  Drag(POINT{100, 100}, POINT{700, 150});
  EXPECT_EQ(dual->ActiveIndex(), 1);
  EXPECT_FALSE(dual->IsEditingText()) << "the right page ended its edit";
  EXPECT_EQ(secondModel->GetAnnotationCount(), 1) << "the stroke crossed into the right half but stayed left";
  EXPECT_EQ(model->GetAnnotationCount(), 1);
  // The text lands where it was typed: (600 - 502) * 800 / 482 and (100 - 2) * 1161 / 699.5.
  float l = 0, t = 0, r = 0, b = 0;
  CComPtr<IAnnotation4Base> text = TakeReference(model->GetAnnotationAt(0));
  text->GetRect(&l, &t, &r, &b);
  EXPECT_NEAR(l, 163, 1.5);
  EXPECT_NEAR(t, 163, 1.5);

  // Searched in the whole log, because the order of this entry among the others does not matter.
  EXPECT_NE(std::find(parent.log.begin(), parent.log.end(), "displayed " + secondName.toStdString()), parent.log.end());
  QString current;
  uiState()->GetCurrentPageName(&current);
  EXPECT_EQ(current, secondName);
  CRecordingGraphicsContext context;
  Paint(&context);
  // The frame is the last call, drawn over both pages. Only the beginning is compared, which
  // leaves the height open.
  EXPECT_EQ(context.Calls().back().rfind("DrawRectangleRect(pen(#FFCD5C5C w3) 2,2,482,", 0), 0u)
      << "the red frame is around the left page: " << context.Calls().back();
}

TEST_F(DualTest, TheExtendLinkKeepsItsScreenSizeAtEveryDrawingZoom) {
  // (836 / 2 - 18) / 800 = 0.5: the pages grow to 1400 units.
  dual->SetClientSize(836, 700);
  CRecordingGraphicsContext context;
  Paint(&context);
  ASSERT_EQ(model->GetPageHeight(), 1400);
  EXPECT_FLOAT_EQ(dual->Page(0)->GetDrawingZoom(), 0.5f);
  EXPECT_FLOAT_EQ(dual->Page(0)->GetZoom(), 1.0f);
  // At 0.5 the 200 by 32 units are 100 by 16 pixels on screen. The link is centred, 300 units from
  // either side of the 800, and ends at 1390, 10 units above the bottom.
  EXPECT_EQ(Find(context, "\"Extend Page\""), "DrawStringInRect(\"Extend Page\" 300,1358,200,32 solid(#FF0000FF))");
  EXPECT_FLOAT_EQ(dual->Page(0)->ExtendLayer()->LabelFontSize(), 21) << "10.5 pixels on screen";
}

TEST_F(DualTest, PressingTheExtendLinkGrowsThePageToItsLimitAndShowsItsBottom) {
  // At 1 pixel a unit, scrolled to the bottom: the link is at window y 676 to 692 whatever the height.
  parent.scrollFraction = 1;
  GivePen(0);
  struct Case {
    const char* name;
    LONG start;
    LONG windowY;
    LONG expected;
    int strokes;
  };
  // A link that takes the press leaves no stroke, even at the limit where the page cannot grow.
  // From 2100 a full step would give 2300, so the height is cut to 2200.
  const Case cases[] = {
      {"a press on the link adds 200 units", 700, 682, 900, 0},
      {"2100 units grow to 2200", 2100, 682, 2200, 0},
      {"2200 units stay", 2200, 682, 2200, 0},
      {"a press 5 units below the link reaches the page", 700, 697, 700, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller->SetPageHeight(c.start);
    // Laying out again after the height is set applies it and scrolls to the bottom. (1636 / 2 -
    // 18) / 800 = 1, so the window needs just 700 units and does not stretch the shortest case.
    dual->SetClientSize(1636, 700);
    const int before = model->GetAnnotationCount();
    // With the pen in hand, the 20 pixels sideways would leave a stroke if the press got through
    // to the page.
    Drag(POINT{1220, c.windowY}, POINT{1240, c.windowY});
    EXPECT_EQ(model->GetPageHeight(), c.expected);
    EXPECT_EQ(model->GetAnnotationCount(), before + c.strokes);
    EXPECT_NEAR(dual->SourceRects()[0].Y, static_cast<float>(c.expected - 700), 0.05) << "the bottom shows";
  }
  dual->OnSetCursor(1220, 682);
  EXPECT_EQ(platform.Calls().back(), "cursor 4");
  CRecordingGraphicsContext context;
  controller->SetPageHeight(2200);
  Paint(&context);
  EXPECT_NE(Find(context, "\"Extend Page\"").find("solid(#FFB4B4B4)"), std::string::npos) << "grey at the limit";
}

TEST_F(DualTest, DirtyAreasOfBothPagesBeforeAPaintRepaintBoth) {
  dual->SetClientSize(1000, 700);
  CRecordingGraphicsContext context;
  // A first paint settles what the layout left to repaint, so each case starts from a clean state.
  Paint(&context);
  struct Case {
    const char* name;
    std::vector<int> pages;
    size_t painted;
  };
  // The numbers are page indices in the order they report. Each list ends with the left page, so
  // the last area is the same: 2 - 25 = -23 at the top left, and 2 + 60.25 + 25, cut to 87, at the
  // bottom right.
  const Case cases[] = {
      {"one page's area repaints that page alone", {1}, 1},
      {"both pages' areas repaint both", {0, 1}, 2},
      {"a page reporting again after the other leaves both to repaint", {0, 1, 1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parent.invalidated.clear();
    for (int index : c.pages) dual->Page(index)->AddDirtyRect(RECT{0, 0, 100, 100});
    context.Clear();
    dual->Draw(&context, RECT{0, 0, 1000, 700});
    // Each painted page draws this outline once, so the count is the number of pages painted.
    EXPECT_EQ(CountCalls(context, "DrawRectangle(pen(#FF000000 w4)"), c.painted);
    // The area in window pixels, grown by 25 on each side.
    EXPECT_EQ(Text(parent.invalidated.back()), "-23,-23,87,87");
  }
}

TEST_F(DualTest, AnObjectsSoundIsPausedOnWhicheverPageItPlays) {
  dual->SetClientSize(1000, 700);
  // The sound starts on the left page while the right one is active, so the pause must look beyond
  // the active page.
  dual->Page(1)->ToggleObjectSound(7, CFilePath(QStringLiteral("/tmp/a.wav")));
  ASSERT_EQ(dual->ActiveIndex(), 0);
  EXPECT_TRUE(dual->PauseObjectSound(7));
  EXPECT_EQ(parent.sounds.back(), "pause /tmp/a.wav");
  // No page plays a sound for object 8, and the answer says so.
  EXPECT_FALSE(dual->PauseObjectSound(8));
}

TEST_F(DualTest, APinnedPageCarriesThePinAtItsTopCorners) {
  dual->SetClientSize(1000, 700);
  ZDBitmap pin(16, 16);
  dual->ShowPinImage(true, &pin);
  CRecordingGraphicsContext context;
  Paint(&context);
  // The two pins sit in the left page's top corners: one at 2, the other at 2 + 482 - 16 = 468.
  EXPECT_EQ(CountCalls(context, "DrawImageRect(image(16x16) 2,2,16,16)"), 1u);
  EXPECT_EQ(CountCalls(context, "DrawImageRect(image(16x16) 468,2,16,16)"), 1u);
  dual->ShowPinImage(false, nullptr);
  context.Clear();
  Paint(&context);
  EXPECT_EQ(CountCalls(context, "DrawImageRect(image(16x16)"), 0u);
}

TEST_F(DualTest, ObjectsDraggedOutAreKeptUntilDroppedBackOnTheirPage) {
  dual->SetClientSize(1000, 700);
  GivePen(0);
  Drag(POINT{600, 100}, POINT{700, 150});
  CComPtr<IAnnotation4Base> stroke = TakeReference(model->GetAnnotationAt(0));
  ASSERT_TRUE(stroke);
  struct Case {
    const char* name;
    LONG dropX;
    int dropPage;
    size_t kept;
  };
  const Case cases[] = {
      {"dropped on the other page: the copies stay", 100, 1, 1},
      {"dropped back on its page: the copies go", 600, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drag(POINT{600, 300}, POINT{600, 300});  // the right page is active again
    dual->Page(0)->StartDragOut({stroke.Get()});
    // Still one in the second case, although the first left its copy behind: a new drag replaces
    // the kept copies instead of adding to them.
    EXPECT_EQ(dual->DraggedCopyCount(), 1u);
    dual->OnDragEnter(7, nullptr, 0, 600, 100);
    parent.invalidated.clear();
    dual->OnDragOver(7, 0, c.dropX, 100);
    // The page under the pointer becomes active during the drag, before the drop: 100 lies in the
    // left half, 600 in the right.
    EXPECT_EQ(dual->ActiveIndex(), c.dropPage);
    dual->OnDropMove(c.dropX, 100);
    EXPECT_EQ(dual->DraggedCopyCount(), c.kept);
    ASSERT_FALSE(parent.invalidated.empty());
    // The whole window is repainted whichever page receives the drop.
    EXPECT_EQ(Text(parent.invalidated.back()), "0,0,1000,700");
  }
}
