// The screen shade on a real page: edge and body drags with one undo step each, the close box,
// restoring with a double click, and the shade keeping events from the content below.
#include "page/layers/screen_shade_layer.h"

#include <gtest/gtest.h>

#include "fakes/recording_graphics_context.h"
#include "page_fixture.h"

namespace {

class ShadeTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    Layout(100, 800, 600);
    controller->SetScreenShade(0, 0, 800, 600, 15, true);
  }
  struct Shade {
    RECT rect;
    LONG type;
  };
  Shade Read() {
    Shade s{};
    s.type = model->GetScreenShade(&s.rect.left, &s.rect.top, &s.rect.right, &s.rect.bottom);
    return s;
  }
  void Drag(std::vector<POINT> points) {
    LONG capture = 0;
    page->OnPointerDown(0, nullptr, 1, points.front().x, points.front().y, &capture);
    EXPECT_EQ(capture, 1);
    for (size_t i = 1; i < points.size(); ++i) page->OnPointerMove(0, nullptr, 1, points[i].x, points[i].y, 0);
    page->OnPointerUp(0, nullptr, 1, points.back().x, points.back().y);
  }
};

TEST_F(ShadeTest, TheTopHandleDraggedDownAndBackIsOneUndoStepEach) {
  Drag({{400, 30}, {400, 80}, {400, 150}, {400, 230}});
  Shade s = Read();
  EXPECT_EQ(s.rect.top, 200);
  EXPECT_EQ(s.rect.bottom, 600);
  EXPECT_EQ(s.type, 14) << "no bottom handle while the top edge is off the border";
  EXPECT_EQ(UndoCount(), 1);
  EXPECT_EQ(UndoName(), "Move Screen Shade");

  Drag({{400, 230}, {400, 100}, {400, 0}});
  s = Read();
  EXPECT_EQ(s.rect.top, 0);
  EXPECT_EQ(s.type, 15);
  EXPECT_EQ(UndoCount(), 2);
  document->UndoManager().Undo();
  EXPECT_EQ(Read().rect.top, 200);
}

// A grab of the body decides its direction after 10 units and moves the edge the motion opens.
TEST_F(ShadeTest, TheBodyDecidesItsDirectionAfterTenUnits) {
  struct Case {
    POINT to;
    RECT expected;
  } cases[] = {
      {{300, 309}, {0, 0, 800, 600}},   // 9 units: nothing
      {{300, 310}, {0, 10, 800, 600}},  // down: the top edge follows
      {{300, 290}, {0, 0, 800, 590}},   // up: the bottom edge
      {{320, 300}, {20, 0, 800, 600}},  // right: the left edge
  };
  for (const Case& c : cases) {
    controller->SetScreenShade(0, 0, 800, 600, 15, true);
    Drag({{300, 300}, c.to});
    const Shade s = Read();
    EXPECT_EQ(s.rect.left, c.expected.left) << c.to.x << "," << c.to.y;
    EXPECT_EQ(s.rect.top, c.expected.top) << c.to.x << "," << c.to.y;
    EXPECT_EQ(s.rect.bottom, c.expected.bottom) << c.to.x << "," << c.to.y;
  }
}

TEST_F(ShadeTest, TheCloseBoxHidesAndADoubleClickRestoresTheFullShade) {
  LONG capture = 0;
  EXPECT_EQ(page->OnPointerDown(0, nullptr, 1, 785, 14, &capture), S_OK);
  page->OnPointerUp(0, nullptr, 1, 785, 14);
  EXPECT_EQ(Read().type, 0);
  EXPECT_EQ(UndoName(), "Hide Screen Shade");

  controller->SetScreenShade(0, 300, 800, 600, 14, true);
  EXPECT_EQ(page->OnDoubleClick(100, 400), S_OK);
  const Shade s = Read();
  EXPECT_EQ(s.type, 15);
  EXPECT_EQ(s.rect.top, 0);
  EXPECT_EQ(s.rect.bottom, 600);
  EXPECT_EQ(UndoName(), "Move Screen Shade");
}

TEST_F(ShadeTest, TheShadeKeepsMenusAndDragsFromTheContentBelow) {
  EXPECT_EQ(page->OnContextMenu(2, 300, 300), S_OK);
  EXPECT_TRUE(parent.log.empty()) << "no page menu under the shade";
  EXPECT_FALSE(page->CanDragOut(300, 300));
  CRecordingGraphicsContext context;
  page->Draw(&context, RECT{0, 0, 800, 600});
  bool grey = false;
  for (const std::string& call : context.Calls()) grey |= call.find("#FFA4A4A4") != std::string::npos;
  EXPECT_TRUE(grey);
}

}  // namespace
