// The selection frame, handles and menu button, the hover glow and the link and sound icons,
// checked through a recording context against the geometry of the handles and icons.
#include "annotations/selection_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "annotations/test_kind.h"
#include "fakes/platform_services_fake.h"
#include "fakes/recording_graphics_context.h"
#include "platform/win/clock.h"

namespace {

bool Has(const std::vector<std::string>& calls, const std::string& start) {
  return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(start, 0) == 0; });
}

std::string Joined(const std::vector<std::string>& calls) {
  std::string all;
  for (const std::string& c : calls) all += c + "\n";
  return all;
}

TestObject Object(float x, float y, float w, float h) {
  TestObject object(new CTestAnnotation());
  object->SetRect(x, y, x + w, y + h);
  return object;
}

TEST(SelectionDrawing, FrameHandlesAndMenuWhereTheHitTestsFindThem) {
  CPlatformServicesFake services;
  TestObject object = Object(100, 100, 200, 100);
  for (float zoom : {1.0f, 2.0f}) {
    CRecordingGraphicsContext context(400, 300);
    ASSERT_EQ(object->DrawSelection(&context, zoom, 0x70, true), S_OK);
    const auto& calls = context.Calls();
    const Gdiplus::RectF stroke = object->StrokeFrame(zoom);
    const Gdiplus::RectF handles = object->HandleFrame(zoom);
    // The resize handle is a white circle of 14 screen pixels centred on the point the hit
    // test answers for.
    const float rx = handles.X + handles.Width, ry = handles.Y + handles.Height;
    EXPECT_EQ(object->HitTestHandles(rx, ry, zoom, 0x30), HIT_RESIZE_HANDLE);
    ASSERT_TRUE(Has(calls, "FillEllipseRect(solid(#FFFFFFFF)")) << Joined(calls);
    // The rotate handle is green while active, above the frame's top.
    ASSERT_TRUE(Has(calls, "FillEllipseRect(solid(#FF008000)")) << Joined(calls);
    const float rotateY = handles.Y - 16 / zoom;
    EXPECT_EQ(object->HitTestHandles(stroke.X + stroke.Width / 2, rotateY, zoom, 0x30), HIT_ROTATE_HANDLE);
    // The frame is a dashed blue rectangle of one screen pixel.
    EXPECT_TRUE(Has(calls, "DrawRectangleRect(pen(#FF0000FF")) << Joined(calls);
    // The menu button's triangle sits in the middle of the button at the menu position.
    Gdiplus::PointF menu;
    object->GetMenuHandlePos(&menu, zoom);
    EXPECT_EQ(object->HitTestMenuHandle(menu.X, menu.Y, zoom, HIT_MENU_HANDLE), HIT_MENU_HANDLE);
    EXPECT_TRUE(Has(calls, "FillPolygon(solid(#FF000000)")) << Joined(calls);
    EXPECT_TRUE(services.Calls().empty());
  }
}

TEST(SelectionDrawing, LockedAndClonedObjects) {
  CPlatformServicesFake services;
  TestObject object = Object(10, 10, 100, 100);
  object->SetProperty(CLongProp(ANNPROP_LOCK_FLAGS, LOCK_NO_RESIZE | LOCK_NO_ROTATE));
  CRecordingGraphicsContext context(200, 200);
  object->DrawSelection(&context, 1, 0x70, false);
  EXPECT_TRUE(Has(context.Calls(), "DrawRectangleRect(pen(#40000000")) << Joined(context.Calls());
  EXPECT_FALSE(Has(context.Calls(), "FillEllipseRect")) << Joined(context.Calls());
  EXPECT_EQ(services.Calls(), std::vector<std::string>{"lock icon"});

  TestObject cloner = Object(10, 10, 100, 100);
  cloner->SetProperty(CBoolProp(ANNPROP_INFINITE_CLONER, true));
  CRecordingGraphicsContext other(200, 200);
  cloner->DrawSelection(&other, 1, 0x70, false);
  EXPECT_TRUE(Has(other.Calls(), "DrawRectangleRect(pen(#40000000")) << Joined(other.Calls());
  EXPECT_TRUE(Has(other.Calls(), "FillEllipseRect(solid(#FFD3D3D3)")) << Joined(other.Calls());
  EXPECT_EQ(services.Calls().back(), "cloner icon");
}

TEST(SelectionDrawing, GlowAndIcons) {
  CPlatformServicesFake services;
  TestObject object = Object(10, 10, 100, 100);
  CRecordingGraphicsContext context(200, 200);
  object->DrawHoverGlow(&context, 2);
  // Three frames under each other, then the kept transform is set back.
  ASSERT_EQ(context.Calls().size(), 4u) << Joined(context.Calls());
  EXPECT_EQ(context.Calls()[3].rfind("SetTransform", 0), 0u);
  EXPECT_EQ(context.Calls()[0].rfind("DrawRectangleRect(pen(#1E0000FF w7", 0), 0u) << context.Calls()[0];
  EXPECT_EQ(context.Calls()[2].rfind("DrawRectangleRect(pen(#460000FF w1", 0), 0u) << context.Calls()[2];

  object->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("http://example.invalid/")));
  object->SetProperty(CStringProp(ANNPROP_SOUND, QStringLiteral("a.wav")));
  object->DrawLinkIcon(&context, 1);
  object->DrawSoundIcon(&context, 1);
  EXPECT_EQ(services.Calls(), (std::vector<std::string>{"web icon", "sound icon"}));

  // A link over the whole object shows no icon on the page, but the animation draws it.
  object->SetProperty(CLongProp(ANNPROP_LINK_AREA, 1));
  object->DrawLinkIcon(&context, 1);
  EXPECT_EQ(services.Calls().size(), 2u);
  context.Clear();
  object->DrawDecorations(&context, 1, GetTickCount());
  EXPECT_EQ(services.Calls()[2], "web icon");
  EXPECT_TRUE(Has(context.Calls(), "FillRectangleRect(solid(#19008000)")) << Joined(context.Calls());
}

TEST(SelectionDrawing, ConvergingHighlight) {
  platform::CManualClock clock(100000);
  platform::CClockScope scope(clock);
  struct Case {
    DWORD elapsed;
    std::vector<std::string> calls;
  } cases[] = {
      {250, {"DrawRectangle(pen(#800000FF w0.5) -3.83"}},  // s = 0.1: 13.33 around, less the pen
      {1250, {"FillRectangle(solid(#190000FF) 10,20,30,20)", "DrawRectangle(pen(#FF0000FF w0.5) 9.5,19.5,30.5,20.5)"}},
      {2125, {"FillRectangle(solid(#0C0000FF) 10,20,30,20)", "DrawRectangle(pen(#7F0000FF w0.5) 9.5,19.5,30.5,20.5)"}},
      {2500, {}},
  };
  for (const Case& c : cases) {
    CRecordingGraphicsContext context(64, 64);
    const DWORD now = GetTickCount();
    ASSERT_EQ(DrawConvergingHighlight(&context, 0x800000FF, 2, now - c.elapsed, 10, 20, 30, 20), S_OK);
    ASSERT_EQ(context.Calls().size(), c.calls.size()) << c.elapsed << "\n" << Joined(context.Calls());
    for (size_t i = 0; i < c.calls.size(); ++i)
      EXPECT_EQ(context.Calls()[i].rfind(c.calls[i], 0), 0u) << c.elapsed << ": " << context.Calls()[i];
  }
}

}  // namespace
