// The whiteboard page with its chain: layout for the zoom modes, "Extend Page", the move
// throttle and the invalidate batches, the lens, pen strokes from pointer to undo step and back
// to pixels, several contacts, object sounds, the page sheet and its menu, paging keys, and the
// page ending while a contact is down.
#include "page/whiteboard_page.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cstring>
#include <functional>

#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/ink/annotation_inkbased.h"
#include "annotations/ink/annotation_pen.h"
#include "annotations/test_kind.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "fakes/recording_graphics_context.h"
#include "page/layers/annotation_creation_layer.h"
#include "page/layers/lens_layer.h"
#include "page_fixture.h"
#include "platform/win/display_facts.h"

namespace {

RECT Visible(IDocumentUIState* state) {
  RECT r{};
  state->GetVisibleRect(&r);
  return r;
}

// RECT has no comparison of its own. As text, in the order left, top, right, bottom, two
// rectangles compare in one step and a failure shows all four edges.
std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Gives 0 for a null pointer and for objects that are not ink, so the result only serves to
// compare the same stroke before and after a move.
size_t PointsOf(IAnnotation4Base* annotation) {
  auto* ink = dynamic_cast<CAnnotationInkbased*>(annotation);
  return ink ? ink->Points().size() : 0;
}

}  // namespace

// Sizes are window pixels, heights and the visible part are page units. The visible part is
// written as Text gives it and may reach beyond the page on either side.
struct LayoutCase {
  const char* name;
  int zoom;
  int width, height;
  LONG startHeight;
  float expectedZoom;
  LONG expectedHeight;
  const char* expectedVisible;
};

// The page is 800 units wide. Fit width in a 1000 by 700 window gives 1000 / 800 = 1.25 and shows
// 700 / 1.25 = 560 units. Half size shows 1000 / 0.5 = 2000 units, 1200 more than the page, so 600
// lie on each side: -600 to 1400. The tall window shows 2000 / 0.5 = 4000 units, but the page
// itself stops at 2200.
TEST_F(PageTest, RelayoutGivesEachZoomModeItsZoomPageHeightAndVisiblePart) {
  const LayoutCase cases[] = {
      {"fit width keeps a 600 page", -1, 1000, 700, 600, 1.25f, 600, "0,0,800,560"},
      {"fit width grows a short view's page", -1, 800, 900, 600, 1.0f, 900, "0,0,800,900"},
      {"a visible width of 801 is 800", 100, 801, 600, 600, 1.0f, 600, "0,0,800,600"},
      {"half size centres the page", 50, 1000, 400, 600, 0.5f, 800, "-600,0,1400,800"},
      {"fit the page", -2, 400, 300, 600, 0.5f, 600, "0,0,800,600"},
      {"fit the page of a tall window stops at 2200", -2, 400, 2000, 600, 0.5f, 2200, "0,0,800,4000"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A layout can raise the page height, so height and visible part are set back for each case;
    // otherwise the 900 of the second case would be the starting height of the third.
    controller->SetPageHeight(c.startHeight);
    uiState()->SetVisibleRect(RECT{0, 0, 0, 0});
    Layout(c.zoom, c.width, c.height);
    EXPECT_FLOAT_EQ(page->GetZoom(), c.expectedZoom);
    EXPECT_EQ(model->GetPageHeight(), c.expectedHeight);
    EXPECT_EQ(Text(Visible(uiState())), c.expectedVisible);
    EXPECT_FALSE(page->HorizontalScroll());
  }
}

TEST_F(PageTest, OutsideFullScreenTheScrollBarNarrowsTheView) {
  // The width of the bar depends on the system, so it is asked for and added to 800. Taking it off
  // again leaves exactly 800 pixels for 800 units, hence a zoom of 1.
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  Layout(-1, 800 + bar, 600, false);
  EXPECT_FLOAT_EQ(page->GetZoom(), 1.0f);
  EXPECT_EQ(Visible(uiState()).right, 800);
}

TEST_F(PageTest, ThePressOnExtendPageGrowsThePageBy200UpTo2200AndScrollsToTheNewBottom) {
  Layout(100, 800, 600);
  EXPECT_TRUE(page->HasExtendButton());
  const RECT button = page->ExtendButtonRect();
  const LONG x = (button.left + button.right) / 2, y = (button.top + button.bottom) / 2;
  LONG capture = -1;
  EXPECT_EQ(page->OnPointerDown(0, nullptr, 1, x, y, &capture), S_OK);
  EXPECT_EQ(capture, 0);
  EXPECT_EQ(model->GetPageHeight(), 800);
  EXPECT_EQ(Visible(uiState()).bottom, 800);

  // From 2100 the usual 200 would give 2300, so the growth is cut at 2200. The visible part keeps
  // its height of 600 and ends at the new bottom: 1600 to 2200.
  controller->SetPageHeight(2100);
  uiState()->SetVisibleRect(RECT{0, 1500, 800, 2100});
  page->OnPointerDown(0, nullptr, 1, x, y, &capture);
  EXPECT_EQ(model->GetPageHeight(), 2200);
  EXPECT_EQ(Text(Visible(uiState())), "0,1600,800,2200");

  // At the end the button stays, with the no-entry cursor, and the page does not grow.
  platform.Calls();
  page->OnPointerDown(0, nullptr, 1, x, y, &capture);
  EXPECT_EQ(model->GetPageHeight(), 2200);
  page->OnSetCursor(x, y);
  EXPECT_EQ(platform.Calls().back(), "cursor 3");
  // Growing the page records no undo step, however often the button was pressed.
  EXPECT_EQ(UndoCount(), 0);
}

TEST_F(PageTest, NoExtendButtonWhenFittingThePageOrAboveTheBottomOrUnderAFullShade) {
  Layout(-2, 800, 600);
  EXPECT_FALSE(page->HasExtendButton());
  // The page is 600 high and the view shows 300 of it. The button is missing while the view ends
  // at 300 and appears once it ends at 600, the page's bottom. A shade over the whole page then
  // takes it away again.
  Layout(100, 800, 300);
  uiState()->SetVisibleRect(RECT{0, 0, 800, 300});
  EXPECT_FALSE(page->HasExtendButton());
  uiState()->SetVisibleRect(RECT{0, 300, 800, 600});
  EXPECT_TRUE(page->HasExtendButton());
  model->SetScreenShade(0, 0, 800, 600, 1, false);
  EXPECT_FALSE(page->HasExtendButton());
}

// The age is how late the move is handled, in milliseconds, and the distance is how far it lies
// from the press. Passed means that the stroke gained points from it.
struct ThrottleCase {
  DWORD age;
  LONG distance;
  bool passed;
  bool batchOpen;
};

// Up to 12 ms a move needs 3 units to pass; at 20 ms it needs more than 200, so 200 is dropped and
// 201 passes. The batch is open in the cases of 12 and 20 ms, even when the move itself is
// dropped. The exact ages where the rules change lie between the cases.
TEST_F(PageTest, TheMoveThrottleDropsSmallAndLateMovesAndHoldsRepaintsWhileEventsQueue) {
  Layout(100, 800, 600);
  GivePen(1);
  const ThrottleCase cases[] = {
      {0, 1, false, false}, {0, 2, false, false}, {0, 3, true, false},    {7, 2, false, false},   {7, 3, true, false},
      {12, 2, false, true}, {12, 3, true, true},  {20, 150, false, true}, {20, 200, false, true}, {20, 201, true, true},
  };
  for (const ThrottleCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.age) + " ms, " + std::to_string(c.distance) + " units");
    LONG capture = 0;
    // Each case presses anew at 100,100, so its distance is measured from there and not from the
    // move of the case before. The pen up must close the batch, or the held repaints would stay
    // held.
    page->OnPointerDown(1, nullptr, 128, 100, 100, &capture);
    IAnnotation4Base* stroke = page->Chain().creation->GetContactAnnotation(1);
    ASSERT_NE(stroke, nullptr);
    const size_t before = PointsOf(stroke);
    page->OnPointerMove(1, nullptr, 128, 100 + c.distance, 100, c.age);
    EXPECT_EQ(PointsOf(stroke) > before, c.passed);
    EXPECT_EQ(page->MoveBatchOpen(), c.batchOpen);
    page->OnPointerUp(1, nullptr, 128, 100 + c.distance, 100);
    EXPECT_FALSE(page->MoveBatchOpen());
  }
}

// Ending the inner batch sends nothing; only the outer end does. The union of the two areas is
// 10,5 to 110,20. The empty rectangle must be left out, since joining it would pull the left and
// top edge to 0.
TEST_F(PageTest, NestedInvalidateBatchesReachTheViewOnceAsTheUnion) {
  page->BeginInvalidateBatch();
  page->BeginInvalidateBatch();
  page->AddDirtyRect(RECT{10, 10, 20, 20});
  page->EndInvalidateBatch();
  page->AddDirtyRect(RECT{100, 5, 110, 15});
  page->AddDirtyRect(RECT{0, 0, 0, 0});
  EXPECT_TRUE(parent.invalidated.empty());
  page->EndInvalidateBatch();
  ASSERT_EQ(parent.invalidated.size(), 1u);
  EXPECT_EQ(Text(parent.invalidated[0]), "10,5,110,20");
}

TEST_F(PageTest, TheWholePageRepaintReachesThePageBottom) {
  Layout(-1, 800, 2200);
  ASSERT_EQ(model->GetPageHeight(), 2200);
  // The layout has asked for repaints of its own; they are dropped here so that the last entry
  // comes from the call under test.
  parent.invalidated.clear();
  page->InvalidateWholePage();
  ASSERT_FALSE(parent.invalidated.empty());
  EXPECT_EQ(parent.invalidated.back().bottom, 2200);
}

TEST_F(PageTest, TheLensMapsWindowPixelsToPageUnitsAndSwallowsPressesBesideThePage) {
  Layout(200, 800, 600);
  uiState()->SetVisibleRect(RECT{100, 50, 500, 350});
  // The zoom of 2 halves the pixel distance and the visible part's corner is added: 31 / 2 = 15.5
  // gives 100 + 15, and 9 / 2 = 4.5 gives 50 + 4. The fraction is cut off, not rounded.
  const POINT p = page->Chain().lens->ToPage(31, 9);
  EXPECT_EQ(p.x, 115);
  EXPECT_EQ(p.y, 54);

  Layout(100, 1000, 600);  // the page centred: window x 100 is page x 0
  GivePen(0);
  struct {
    LONG windowX;
    UINT flags;
    bool reaches;
  } const presses[] = {{99, 1, false}, {100, 1, true}, {900, 1, true}, {901, 1, false}, {300, 2, false}};
  // Page x runs from 0 to 800 with both ends included, so window x 100 and 900 reach the pen while
  // 99 and 901 do not. Swallowed presses still answer S_OK, but with capture 0 in place of the
  // pen's 1. The last case lies on the page and is kept from the pen by its flags.
  for (const auto& press : presses) {
    SCOPED_TRACE(press.windowX);
    LONG capture = -1;
    EXPECT_EQ(page->OnPointerDown(0, nullptr, press.flags, press.windowX, 100, &capture), S_OK);
    EXPECT_EQ(page->Chain().creation->GetContactAnnotation(0) != nullptr, press.reaches);
    EXPECT_EQ(capture, press.reaches ? 1 : 0);
    // Contact 0 has to be lifted before the next case, which would otherwise find the stroke of
    // this one still in creation.
    page->OnPointerUp(0, nullptr, press.flags, press.windowX, 100);
  }
}

TEST_F(PageTest, APenStrokeBecomesOneObjectWithOneWritingStepAndItsPixels) {
  controller->SetPageHeight(900);  // no "Extend Page" button over the window's bottom
  Layout(100, 800, 600);
  GivePen(0, 0x0000FF, 6);
  ZDBitmap window(800, 600);
  ZDGraphicsContext live(&window);
  std::vector<POINT> points;
  for (int i = 0; i <= 40; ++i) points.push_back(POINT{100 + i * 10, 200 + (i % 7) * 6});
  Stroke(0, points, &live);

  ASSERT_EQ(model->GetAnnotationCount(), 1);
  EXPECT_EQ(UndoCount(), 1);
  EXPECT_EQ(UndoName(), "Writing");
  EXPECT_EQ(page->Chain().creation->CreatingCount(), 0);
  // The pen drew its segments live; the committed stroke's repaint reaches the shell.
  EXPECT_FALSE(documentParent.redraws.empty());

  // The page repainted is the white sheet with the stroke drawn on it, nothing else.
  ZDBitmap repainted(800, 600), expected(800, 600);
  ZDGraphicsContext ours(&repainted), theirs(&expected);
  page->Draw(&ours, RECT{0, 0, 800, 600});
  // The expected picture needs the page's own smoothing mode and sheet size, two units over each
  // edge. With another smoothing the rim of the stroke would differ in single pixels.
  theirs.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  ZDSolidBrush white(0xFFFFFFFF);
  theirs.FillRectangle(&white, -2, -2, 804, 604);
  CComPtr<IAnnotation4Base> object = TakeReference(model->GetAnnotationAt(0));
  object->Draw(&theirs, 0, 0, 800, 600, false, 1.0f);
  int differing = 0, inked = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      Gdiplus::ARGB ours = 0, theirs = 0;
      repainted.GetPixel(x, y, &ours);
      expected.GetPixel(x, y, &theirs);
      differing += ours != theirs;
      inked += (ours & 0xFFFFFF) != 0xFFFFFF;
    }
  }
  EXPECT_EQ(differing, 0);
  // Two blank sheets would also differ in no pixel, so a minimum of inked pixels shows that the
  // stroke was really drawn. The points run 400 units to the right, which gives more than 400 even
  // for a thin line.
  EXPECT_GT(inked, 400);
}

// What the view keeps of a page: its content drawn apart is the page from its own top left
// through the zoom, whatever part the window shows, and showing another part changes nothing of
// it (the window is asked to show it again, no page area to redraw).
TEST_F(PageTest, ContentDrawnApartIsThePageFromItsOriginAndScrollingOnlyShowsItAgain) {
  controller->SetPageHeight(900);
  Layout(200, 800, 600);
  GivePen(0, 0x0000FF, 6);
  std::vector<POINT> points;
  // The points are window pixels under a zoom of 2, so the stroke lies on the page from 100,100 to
  // 300,100.
  for (int x = 200; x <= 600; x += 20) points.push_back(POINT{x, 200});
  Stroke(0, points);
  ASSERT_EQ(model->GetAnnotationCount(), 1);

  parent.invalidated.clear();
  uiState()->SetVisibleRect(RECT{0, 100, 400, 400});
  page->OnVisibleRectChanged();
  EXPECT_EQ(parent.shownAgain, 1);
  EXPECT_TRUE(parent.invalidated.empty());

  ASSERT_TRUE(page->DrawsContentApart());
  // The bitmap holds the whole page of 800 by 900 units at zoom 2. The window now shows the page
  // from y 100 on, yet the stroke is still found at y 200 of the bitmap, because the content is
  // counted from the page's own corner.
  ZDBitmap content(1600, 1800);
  ZDGraphicsContext context(&content);
  page->DrawContent(&context, RECT{0, 0, 800, 900});
  Gdiplus::ARGB onStroke = 0, below = 0;
  content.GetPixel(400, 200, &onStroke);  // page 200,100 through the zoom of 2
  content.GetPixel(400, 400, &below);
  // The pen's colour 0x0000FF has red in its low byte, while a pixel read back has red in the high
  // one, so the same red reads as 0xFF0000.
  EXPECT_EQ(onStroke & 0xFFFFFF, 0xFF0000u) << std::hex << onStroke;
  EXPECT_EQ(below & 0xFFFFFF, 0xFFFFFFu) << std::hex << below;
  EXPECT_FALSE(page->DrawsPassingMarks());
}

TEST_F(PageTest, AClickKeepsADotOfInkALineIsALineStepAndOtherToolsPassThrough) {
  Layout(100, 800, 600);
  GivePen(0);
  // A single point makes a press and a release with nothing between them, and that must still
  // leave an object and its undo step.
  Stroke(0, {{300, 300}});
  EXPECT_EQ(model->GetAnnotationCount(), 1);
  EXPECT_EQ(UndoCount(), 1);

  tools->SetConnectorTool(0, 0, 2, 255, 0, 0, 0);
  Stroke(0, {{400, 400}, {450, 420}, {500, 440}});
  EXPECT_EQ(model->GetAnnotationCount(), 2);
  EXPECT_EQ(UndoName(), "Line");

  // The selection tool's press on the empty page belongs to the rubber band.
  tools->SetSelectionTool(0);
  // The capture value tells which part of the page took the press: 2 for the rubber band here,
  // against 1 for the pen and 0 for the button. No object comes of it.
  LONG capture = -1;
  EXPECT_EQ(page->OnPointerDown(0, nullptr, 1, 600, 100, &capture), S_OK);
  EXPECT_EQ(capture, 2);
  EXPECT_EQ(page->OnPointerUp(0, nullptr, 1, 600, 100), S_OK);
  EXPECT_EQ(model->GetAnnotationCount(), 2);
}

TEST_F(PageTest, TwoContactsWriteInParallelAndCommitAtTheirOwnPenUp) {
  Layout(100, 800, 600);
  GivePen(1, 0x0000FF);
  GivePen(2, 0xFF0000);
  LONG capture = 0;
  page->OnPointerDown(1, nullptr, 128, 100, 100, &capture);
  page->OnPointerDown(2, nullptr, 128, 700, 500, &capture);
  for (int i = 1; i <= 10; ++i) {
    // The moves of the two contacts alternate, so points that went to the wrong stroke would show
    // up as a lost or merged object. Steps of 5 units at age 0 are large enough to pass the
    // throttle.
    page->OnPointerMove(1, nullptr, 128, 100 + i * 5, 100, 0);
    page->OnPointerMove(2, nullptr, 128, 700 - i * 5, 500, 0);
  }
  EXPECT_EQ(page->Chain().creation->CreatingCount(), 2);
  // The first pen up commits its own stroke only, and the second contact's object stays in
  // creation. Each commit is an undo step of its own.
  page->OnPointerUp(1, nullptr, 128, 150, 100);
  EXPECT_EQ(model->GetAnnotationCount(), 1);
  EXPECT_NE(page->Chain().creation->GetContactAnnotation(2), nullptr);
  page->OnPointerUp(2, nullptr, 128, 650, 500);
  EXPECT_EQ(model->GetAnnotationCount(), 2);
  EXPECT_EQ(UndoCount(), 2);
  // A pen up of a contact that never pressed here goes on down the chain.
  EXPECT_EQ(page->OnPointerUp(3, nullptr, 128, 10, 10), E_NOTIMPL);
}

// A cancelled contact's stroke goes without a trace but for the repaint of what it drew; the
// other contacts write on, and the cancelled one's next press is a stroke of its own.
TEST_F(PageTest, ACancelledContactDropsItsStrokeAndLeavesTheOthersWriting) {
  Layout(100, 800, 600);
  LONG capture = 0;
  for (USHORT contact : {1, 2}) {
    GivePen(contact);
    page->OnPointerDown(contact, nullptr, 128, 100, 100 * contact, &capture);
  }
  for (int i = 1; i <= 10; ++i)
    for (USHORT contact : {1, 2}) page->OnPointerMove(contact, nullptr, 128, 100 + i * 20, 100 * contact, 0);
  page->OnPointerMove(2, nullptr, 128, 500, 200, 20);  // a late move opens the move batch
  ASSERT_TRUE(page->MoveBatchOpen());
  parent.invalidated.clear();
  // Cancelling must also close the open move batch, although contact 2 is still down; the repaint
  // of the dropped stroke, 100 to 300 at height 100, would otherwise be held back.
  page->CancelContact(1);
  EXPECT_EQ(page->Chain().creation->GetContactAnnotation(1), nullptr);
  EXPECT_NE(page->Chain().creation->GetContactAnnotation(2), nullptr);
  EXPECT_FALSE(page->MoveBatchOpen());
  EXPECT_TRUE(std::any_of(parent.invalidated.begin(), parent.invalidated.end(), [](const RECT& r) {
    return r.left <= 100 && r.right >= 300 && r.top <= 100 && r.bottom >= 100;
  })) << "what the stroke drew is repainted";
  // A move and a pen up can still arrive for the cancelled contact. They must not bring the stroke
  // back, so the one object counted below is that of contact 2.
  page->OnPointerMove(1, nullptr, 128, 320, 100, 0);
  page->OnPointerUp(1, nullptr, 128, 320, 100);
  page->OnPointerUp(2, nullptr, 128, 320, 200);
  EXPECT_EQ(model->GetAnnotationCount(), 1) << "only the stroke that was not cancelled";
  EXPECT_EQ(UndoCount(), 1);

  Stroke(1, {{100, 300}, {200, 300}, {300, 300}});
  EXPECT_EQ(model->GetAnnotationCount(), 2);
  page->OnPointerDown(1, nullptr, 128, 100, 400, &capture);
  page->OnPointerDown(2, nullptr, 128, 100, 450, &capture);
  page->CancelContact(kEveryContact);
  EXPECT_EQ(page->Chain().creation->CreatingCount(), 0);
}

TEST_F(PageTest, ThePageEndingWhileAContactIsDownLeavesNothingBehind) {
  Layout(100, 800, 600);
  GivePen(1);
  LONG capture = 0;
  page->OnPointerDown(1, nullptr, 128, 100, 100, &capture);
  page->OnPointerMove(1, nullptr, 128, 400, 100, 20);  // a late move opens the move batch
  ASSERT_TRUE(page->MoveBatchOpen());
  parent.invalidated.clear();
  // The page ends with the batch still open and a stroke half written. The held repaints are
  // dropped, not sent to the view, and the stroke leaves neither an object nor an undo step.
  page->Destroy();
  page = nullptr;
  EXPECT_TRUE(parent.invalidated.empty());
  EXPECT_EQ(model->GetAnnotationCount(), 0);
  EXPECT_EQ(UndoCount(), 0);
}

TEST_F(PageTest, TheSoundIconPausesResumesAndStartsAnotherFile) {
  Layout(100, 800, 600);
  tools->SetSelectionTool(0);
  // Places a 200 unit square with a sound and returns the middle of its sound icon. At 100 percent
  // in an 800 wide window page units and window pixels are the same, so the point can be pressed
  // as it is.
  auto place = [&](float left, const char* sound) {
    TestObject object(new CTestAnnotation(nullptr, ANNKIND_SHAPE));
    object->SetRect(left, 100, left + 200, 300);
    object->SetProperty(CStringProp(ANNPROP_SOUND, sound));
    const LONG id = controller->RegisterAnnotation(object.get());
    controller->AddAnnotation(id, -1);
    Gdiplus::RectF icon;
    EXPECT_EQ(object->GetSoundIconRect(&icon, 1.0f), S_OK);
    return POINT{static_cast<LONG>(icon.X + icon.Width / 2), static_cast<LONG>(icon.Y + icon.Height / 2)};
  };
  const POINT first = place(50, "/sounds/a.wav");
  const POINT second = place(450, "/sounds/b.wav");
  LONG capture = 0;
  // The first press starts a.wav, the second on the same icon pauses it, and the press on the
  // other object starts b.wav. The objects were appended, so index 1 below is the one with b.wav;
  // an unknown id is answered with false.
  for (POINT p : {first, first, second}) {
    EXPECT_EQ(page->OnPointerDown(0, nullptr, 1, p.x, p.y, &capture), S_OK);
    page->OnPointerUp(0, nullptr, 1, p.x, p.y);
  }
  EXPECT_EQ(parent.sounds,
            (std::vector<std::string>{"play /sounds/a.wav", "pause /sounds/a.wav", "play /sounds/b.wav"}));
  EXPECT_TRUE(page->PauseObjectSound(GetAnnotationId(TakeReference(model->GetAnnotationAt(1)))));
  EXPECT_EQ(parent.sounds.back(), "pause /sounds/b.wav");
  EXPECT_FALSE(page->PauseObjectSound(9999));
}

TEST_F(PageTest, ASoundDroppedOnAnObjectBecomesItsSound) {
  Layout(100, 800, 600);
  LONG ids[2];
  for (int i = 0; i < 2; ++i) {
    TestObject object(new CTestAnnotation(nullptr, ANNKIND_SHAPE));
    // The frames run from 50 to 250 and from 450 to 650, so x 150 lies in the first object and x
    // 550 in the second.
    object->SetRect(50.0f + i * 400, 100, 250.0f + i * 400, 300);
    ids[i] = controller->RegisterAnnotation(object.get());
    controller->AddAnnotation(ids[i], -1);
  }
  const std::string folder = testing_support::MakeTempFolder("drop");
  const QString file = QString::fromStdString(folder + "/bell.wav");
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("RIFF....WAVE");
  out.close();

  EXPECT_TRUE(page->CanAcceptDrop(8, 150, 200));
  EXPECT_FALSE(page->CanAcceptDrop(2, 150, 200));
  page->OnDragOver(8, 1, 150, 200);
  parent.invalidated.clear();
  page->OnDragOver(8, 1, 550, 200);  // over the second: both repaint
  // Leaving one object and entering the other comes as one area covering both frames, from 50 or
  // less to 650 or more; with less, the mark on the object left behind would stay on screen.
  ASSERT_EQ(parent.invalidated.size(), 1u);
  EXPECT_LE(parent.invalidated[0].left, 50);
  EXPECT_GE(parent.invalidated[0].right, 650);
  EXPECT_EQ(page->OnDrop(8, 550, 200, {CFilePath(file)}), S_OK);

  CStringProp first(ANNPROP_SOUND), second(ANNPROP_SOUND);
  TakeReference(model->GetAnnotationById(ids[0]))->GetProperty(first);
  TakeReference(model->GetAnnotationById(ids[1]))->GetProperty(second);
  // The first object was only passed over, which must not change it. Only the object under the
  // drop point gets the sound.
  EXPECT_TRUE(first.Value().isEmpty());
  EXPECT_TRUE(second.Value().contains("bell")) << second.Value().toStdString();

  // A fully locked object takes no files.
  TakeReference(model->GetAnnotationById(ids[0]))->SetProperty(CLongProp(ANNPROP_LOCK_FLAGS, 30));
  EXPECT_FALSE(page->CanAcceptDrop(8, 150, 200));
}

TEST_F(PageTest, ThePagePaintsTheSheetFirstThenItsObjectsThenTheStrokeInCreation) {
  EXPECT_FLOAT_EQ(page->GetZoom(), 1.0f);  // before the first layout
  Layout(100, 1000, 600);                  // wider than the page: grey margins on both sides
  TestObject object(new CTestAnnotation(nullptr, ANNKIND_SHAPE));
  object->SetRect(100, 100, 200, 200);
  controller->AddAnnotation(controller->RegisterAnnotation(object.get()), -1);
  GivePen(1);
  LONG capture = 0;
  page->OnPointerDown(1, nullptr, 128, 300, 300, &capture);
  page->OnPointerMove(1, nullptr, 128, 350, 320, 0);

  CRecordingGraphicsContext context(1000, 600);
  page->Draw(&context, Visible(uiState()));
  const std::vector<std::string>& calls = context.Calls();
  // Gives the index of the first recorded call with this beginning, or -1 if there is none. The
  // cast keeps both returns of type int, which the lambda needs to have one return type.
  auto first = [&](const std::string& start) {
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].rfind(start, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  // The sheet, the page's object, the stroke being written, the margins with the page edges,
  // then the button in window pixels.
  const std::vector<int> order{first("FillRectangle(solid(#FFFFFFFF) -2,-2,804,604)"),
                               first("FillRectangleRect(solid(#FFFF0000) 100,100,100,100)"),
                               first("DrawLines(pen(#FFFF0000 w3) 200,300"),
                               first("FillRectangle(solid(#FFD3D3D3) -102,-2,102,604)"),
                               first("DrawLine(pen(#FF000000 w1) 800,0,800,600)"),
                               first("DrawStringInRect(\"Extend Page\" 440,573,120,25 solid(#FF0000FF))")};
  for (size_t i = 0; i < order.size(); ++i) {
    // A missing call has index -1, which is smaller than any real one and would pass the
    // comparison of order, so being present is checked on its own. The stroke pressed at window x
    // 300 is recorded at page x 200, for the margin is 100 wide.
    EXPECT_GE(order[i], 0) << i;
    if (i > 0) EXPECT_LT(order[i - 1], order[i]) << i;
  }
  EXPECT_EQ(object->Draws(), 1);
  page->OnPointerUp(1, nullptr, 128, 350, 320);
}

// The frames a paint of the clip filled, in the order it filled them: test objects fill their frame.
std::vector<std::string> FramesPainted(CWhiteboardPage* page, const RECT& clip) {
  CRecordingGraphicsContext context;
  page->Draw(&context, clip);
  std::vector<std::string> frames;
  for (const std::string& call : context.Calls()) {
    // A recorded call ends in its rectangle, so the text after the last space is the frame with
    // the closing bracket, as in "100,100,100,100)". The sheet and the margins are filled through
    // FillRectangle and do not match this beginning.
    if (call.rfind("FillRectangleRect(", 0) == 0) frames.push_back(call.substr(call.rfind(' ') + 1));
  }
  return frames;
}

// A paint visits only the objects near its clip; whatever changed in between must still show.
TEST_F(PageTest, APaintDrawsTheObjectsMeetingItsClipInOrderWhereverTheLastChangePutThem) {
  Layout(100, 800, 600);
  const auto place = [&](float left, float top, float size) {
    TestObject object(new CTestAnnotation(nullptr, ANNKIND_SHAPE));
    object->SetRect(left, top, left + size, top + size);
    const LONG id = controller->RegisterAnnotation(object.get());
    controller->AddAnnotation(id, -1);
    return id;
  };
  // Objects all over the page, and three of different sizes over one spot.
  for (int i = 0; i < 60; ++i) place(static_cast<float>(i % 10) * 80, static_cast<float>(i / 10) * 90 + 5, 20);
  // The 60 small squares leave the spot free: their nearest columns cover 240 to 260 and 320 to
  // 340, and the spot is 315 to 318. With these four the page has 64 objects.
  const LONG a = place(300, 300, 30), b = place(305, 305, 20);
  const LONG far = place(700, 500, 10);
  place(310, 310, 12);
  const RECT spot{315, 315, 318, 318};
  const std::vector<std::string> stacked{"300,300,30,30)", "305,305,20,20)", "310,310,12,12)"};
  EXPECT_EQ(FramesPainted(page, RECT{0, 0, 800, 600}).size(), 64u);
  EXPECT_EQ(FramesPainted(page, spot), stacked);

  // Through the controller: the far object moves onto the spot, keeping its place in the order.
  controller->RecordPageState(UNDO_MOVE, false);
  // The object goes from 700,500 to 310,310. It was added before the 12 unit square, so it is
  // painted just below that one, and the undo step recorded first is what brings it back.
  controller->OffsetAnnotation(far, -390, -190, 1.0f);
  EXPECT_EQ(FramesPainted(page, spot),
            (std::vector<std::string>{"300,300,30,30)", "305,305,20,20)", "310,310,10,10)", "310,310,12,12)"}));
  document->UndoManager().Undo();
  EXPECT_EQ(FramesPainted(page, spot), stacked) << "undo puts it back";
  // The order changes: raised to the top, and an object put into the order behind the controller.
  controller->MoveAnnotationsToFront({a});
  EXPECT_EQ(FramesPainted(page, spot),
            (std::vector<std::string>{"305,305,20,20)", "310,310,12,12)", "300,300,30,30)"}));
  TestObject behind(new CTestAnnotation(nullptr, ANNKIND_SHAPE));
  behind->SetRect(314, 314, 320, 320);
  // Position 0 is the bottom of the order, so this object is painted first. It enters through the
  // model alone, and the paint must still find it.
  ASSERT_EQ(model->InsertAnnotationId(model->RegisterAnnotation(behind.get()), 0), S_OK);
  EXPECT_EQ(FramesPainted(page, spot).front(), "314,314,6,6)");
  // A change made on the object itself counts once it is reported.
  TakeReference(model->GetAnnotationById(b))->Offset(200, 0);
  controller->NoteGeometryChanged();
  EXPECT_EQ(FramesPainted(page, spot).size(), 3u);
  EXPECT_EQ(FramesPainted(page, RECT{505, 305, 506, 306}), (std::vector<std::string>{"505,305,20,20)"}));
  // Another zoom measures again.
  Layout(50, 800, 600);
  EXPECT_EQ(FramesPainted(page, spot).size(), 3u);
}

TEST_F(PageTest, ThePageMenuClearsWithOneStepAndADismissedColourChangesNothing) {
  Layout(100, 800, 600);
  GivePen(0);
  Stroke(0, {{100, 100}, {200, 150}, {300, 100}});
  ASSERT_EQ(UndoCount(), 1);
  parent.pageMenuAnswer = 2;
  // The menu answers with the background colour, but no colour has been chosen yet, so the undo
  // count stays at 1. With a colour the same command makes the second step, and clearing the page
  // makes the third.
  EXPECT_EQ(page->OnContextMenu(2, 700, 500), S_OK);
  EXPECT_EQ(UndoCount(), 1);
  parent.chosenColour = 0x00FF00;
  page->OnContextMenu(2, 700, 500);
  EXPECT_EQ(model->GetBackgroundColor(), 0x00FF00);
  EXPECT_EQ(UndoCount(), 2);
  parent.pageMenuAnswer = 1;
  page->OnContextMenu(2, 700, 500);
  EXPECT_EQ(model->GetAnnotationCount(), 0);
  EXPECT_EQ(UndoCount(), 3);
  EXPECT_EQ(UndoName(), "Clear Page");
  EXPECT_EQ(parent.log.back(), "page menu 700,500");
}

TEST_F(PageTest, KeysAndCharactersNoLayerTakesPageThroughTheDocument) {
  Layout(100, 800, 600);
  EXPECT_EQ(page->OnChar(10, 10, 'a'), S_OK);
  EXPECT_EQ(page->OnChar(10, 10, ' '), E_FAIL);
  EXPECT_EQ(page->OnChar(10, 10, 8), E_FAIL);
  EXPECT_EQ(page->OnKeyUp(39, 1), E_NOTIMPL);
}

TEST_F(PageTest, CursorsBesideThePageOverTheButtonAndWhileABoardPenWrites) {
  Layout(100, 1000, 600);  // page x 0 is window x 100
  GivePen(1);
  tools->SetSelectionTool(0);
  const RECT button = page->ExtendButtonRect();
  struct {
    const char* name;
    LONG x, y;
    bool writing;
    const char* cursor;  // null: left to the view
  } const cases[] = {
      {"beside the page", 50, 100, false, "cursor 0"},
      {"on the empty page: the selection tool's arrow", 300, 100, false, "cursor 0"},
      {"on Extend Page", (button.left + button.right) / 2, (button.top + button.bottom) / 2, false, "cursor 4"},
      {"while a board pen writes", 300, 100, true, "cursor 17"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LONG capture = 0;
    // The pen's contact both presses and becomes the tool manager's current contact. Both are
    // taken back after the check, so that a case added later starts again from contact 0.
    if (c.writing) {
      page->OnPointerDown(1, nullptr, 128, 400, 300, &capture);
      tools->SetCurrentContact(1);
    }
    const size_t before = platform.Calls().size();
    const HRESULT hr = page->OnSetCursor(c.x, c.y);
    if (c.cursor) {
      EXPECT_EQ(hr, S_OK);
      ASSERT_GT(platform.Calls().size(), before);
      EXPECT_EQ(platform.Calls().back(), c.cursor);
    } else {
      EXPECT_LT(hr, 0);
      EXPECT_EQ(platform.Calls().size(), before);
    }
    if (c.writing) {
      page->OnPointerUp(1, nullptr, 128, 400, 300);
      tools->SetCurrentContact(0);
    }
  }
}

TEST_F(PageTest, AContextMenuCharacterDragOrToolChangeEndsTheInkGroup) {
  Layout(100, 800, 600);
  GivePen(0);
  const std::vector<POINT> first{{100, 100}, {150, 110}, {200, 100}}, second{{120, 105}, {170, 115}, {210, 105}};
  Stroke(0, first);
  Stroke(0, second);
  EXPECT_EQ(UndoCount(), 1);  // written close together: one group, one step
  const std::function<void()> breaks[] = {
      [&] { page->OnContextMenu(2, 700, 500); },
      // A control character: a letter would start a text, and the next press would only end its edit.
      [&] { page->OnChar(10, 10, '\r'); },
      [&] { page->OnDragEnter(8, nullptr, 1, 10, 10); },
      [&] { page->OnToolChanged(2, 1); },
  };
  int steps = 1;
  for (const auto& interrupt : breaks) {
    interrupt();
    // Each time the same stroke is written over the one before, close enough to join its group. A
    // new undo step can therefore only come from the interruption, and without it the count would
    // stay.
    Stroke(0, second);
    EXPECT_EQ(UndoCount(), ++steps);
  }
}

TEST_F(PageTest, APressOnALinkFollowsItAndATextLinkWaitsForADoubleClick) {
  Layout(100, 800, 600);
  tools->SetSelectionTool(0);
  struct {
    LONG kind;
    LONG linkArea;  // 1: the whole object is the link
    const char* expected;
  } const cases[] = {
      {ANNKIND_SHAPE, 0, "follow http://example.org/a"},
      {ANNKIND_SHAPE, 1, "follow http://example.org/a"},
      {ANNKIND_TEXT, 1, "defer http://example.org/a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // The object of the case before is removed, since it has the same frame and could otherwise
    // take the press.
    controller->ClearPage();
    TestObject object(new CTestAnnotation(nullptr, c.kind));
    object->SetRect(100, 100, 300, 300);
    object->SetProperty(CStringProp(ANNPROP_LINK, "http://example.org/a"));
    object->SetProperty(CLongProp(ANNPROP_LINK_AREA, c.linkArea));
    controller->AddAnnotation(controller->RegisterAnnotation(object.get()), -1);
    // When the whole object is the link its middle is pressed; when it is not, the middle of the
    // link icon. The text object is pressed in the same way as the second shape, but its link is
    // only deferred.
    POINT press{200, 200};
    Gdiplus::RectF icon;
    if (c.linkArea == 0 && object->GetLinkIconRect(&icon, 1.0f) == S_OK) {
      press = POINT{static_cast<LONG>(icon.X + icon.Width / 2), static_cast<LONG>(icon.Y + icon.Height / 2)};
    }
    LONG capture = 0;
    EXPECT_EQ(page->OnPointerDown(0, nullptr, 1, press.x, press.y, &capture), S_OK);
    ASSERT_FALSE(parent.log.empty());
    EXPECT_EQ(parent.log.back(), c.expected);
    page->OnPointerUp(0, nullptr, 1, press.x, press.y);
  }
}
