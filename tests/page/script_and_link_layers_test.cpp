// Click scripts and link marks on a real page at 100 %: when a click reaches the script service
// and when its release goes on down the chain; which objects Show All Links marks, a group as a
// whole, and the page's show, hide and repaint of the marks.
#include <gtest/gtest.h>

#include <algorithm>

#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/test_kind.h"
#include "fakes/recording_graphics_context.h"
#include "fakes/script_service_fake.h"
#include "flash/interfaces/script_service.h"
#include "page/layers/dom_event_layer.h"
#include "page/layers/show_links_layer.h"
#include "page/selection/selected_annotations.h"
#include "page_fixture.h"

namespace {

constexpr UINT kLeft = 1;

// A broker that holds the fake service while it lives.
class CBrokerFake final : public IServiceBroker {
 public:
  explicit CBrokerFake(IGeneric* service) : m_service(service) { flash::InstallServiceBroker(this); }
  ~CBrokerFake() { flash::InstallServiceBroker(nullptr); }
  IGeneric* FindComponent(const QString& guid) override {
    return guid == flash::kScriptServiceGuid ? m_service : nullptr;
  }
  int RegisterComponent(IGeneric*) override { return 0; }

 private:
  IGeneric* m_service;
};

class ScriptLinkTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    Layout(100, 800, 600);
    tools->SetSelectionTool(0);
  }
  LONG Place(float left, float top, float right, float bottom, const QString& script = QString()) {
    TestObject object(new CTestAnnotation(nullptr, ANNKIND_SHAPE));
    object->SetRect(left, top, right, bottom);
    if (!script.isEmpty()) object->SetScript(ANNPROP_ONCLICK, script);
    const LONG id = controller->RegisterAnnotation(object.get());
    controller->AddAnnotation(id, -1);
    return id;
  }
  void SetText(LONG id, LONG property, const QString& text) {
    TakeReference(model->GetAnnotationById(id))->SetProperty(CStringProp(property, text));
  }
  // A press at (x, y), one move to (x + dx, y), and the release there; the release's answer.
  RECT Bounds(LONG id) {
    RECT bounds{};
    TakeReference(model->GetAnnotationById(id))->GetBounds(&bounds, false, 1.0f);
    return bounds;
  }
  // The selection starts empty: a press on a selected object belongs to the selection layer.
  HRESULT Click(LONG x, LONG y, LONG dx = 0) {
    page->Chain().selection->Clear();
    LONG capture = 0;
    page->OnPointerDown(0, nullptr, kLeft, x, y, &capture);
    if (dx) page->OnPointerMove(0, nullptr, kLeft, x + dx, y, 0);
    return page->OnPointerUp(0, nullptr, 0, x + dx, y);
  }

  CScriptServiceFake service;
  CBrokerFake broker{&service};
};

TEST_F(ScriptLinkTest, AClickScriptRunsWhenThePointerStaysWithinTenUnits) {
  Place(100, 100, 300, 300, QStringLiteral("page.next()"));
  struct Case {
    LONG dx;
    bool requested;
  } cases[] = {{0, true}, {10, true}, {-10, true}, {11, false}, {-11, false}};
  for (const Case& c : cases) {
    service.requested.clear();
    const HRESULT answer = Click(150, 150, c.dx);
    EXPECT_EQ(service.requested.size(), c.requested ? 1u : 0u) << c.dx;
    // A release the script layer does not take reaches the end of the chain.
    EXPECT_EQ(answer, c.requested ? S_OK : E_NOTIMPL) << c.dx;
  }
  EXPECT_EQ(Click(150, 150), S_OK);
  EXPECT_EQ(service.requested, (std::vector<QString>{QStringLiteral("page.next()")}));
}

TEST_F(ScriptLinkTest, AfterAScriptClickLaterReleasesGoOnDown) {
  Place(100, 100, 200, 200, QStringLiteral("page.next()"));
  Place(300, 100, 400, 200);
  ASSERT_EQ(Click(150, 150), S_OK);
  // On an object without a script, without moving in between.
  EXPECT_EQ(Click(350, 150), E_NOTIMPL);
  EXPECT_FALSE(page->Chain().domEvents->IsArmed());
  EXPECT_EQ(service.requested.size(), 1u);
}

TEST_F(ScriptLinkTest, WithoutAServiceTheClickIsStillTaken) {
  Place(100, 100, 200, 200, QStringLiteral("page.next()"));
  flash::InstallServiceBroker(nullptr);
  EXPECT_EQ(Click(150, 150), S_OK);
  EXPECT_TRUE(service.requested.empty());
}

TEST_F(ScriptLinkTest, AGroupWithASoundInsideIsMarkedWhole) {
  std::vector<LONG> ids{Place(100, 100, 150, 150), Place(200, 100, 250, 150), Place(100, 300, 150, 350)};
  SetText(ids[1], ANNPROP_SOUND, QStringLiteral("sounds/bell.wav"));
  const LONG linked = Place(500, 500, 600, 550);
  SetText(linked, ANNPROP_LINK, QStringLiteral("http://example.org/"));
  Place(600, 100, 700, 200);
  page->SelectByIdList(ids);
  ASSERT_EQ(page->GroupSelection(), S_OK);
  CComPtr<IAnnotation4Base> group;
  for (int i = 0; i < model->GetAnnotationCount(); ++i) {
    CComPtr<IAnnotation4Base> object = TakeReference(model->GetAnnotationAt(i));
    if (object->GetKind() == ANNKIND_GROUP) group = object;
  }
  ASSERT_TRUE(group);
  RECT groupBounds{};
  group->GetBounds(&groupBounds, false, 1.0f);

  CShowLinksLayer* links = page->Chain().links;
  EXPECT_TRUE(links->HasLinks());
  const RECT area = links->ShowLinks(1000);
  EXPECT_EQ(links->MarkedCount(), 2);
  EXPECT_EQ(area.left, groupBounds.left - 10);
  EXPECT_EQ(area.top, groupBounds.top - 10);
  const RECT linkedBounds = Bounds(linked);
  EXPECT_EQ(area.right, linkedBounds.right + 10);
  EXPECT_EQ(area.bottom, linkedBounds.bottom + 10);
}

TEST_F(ScriptLinkTest, APageWithoutLinksMarksNothing) {
  Place(100, 100, 200, 200);
  CShowLinksLayer* links = page->Chain().links;
  const RECT area = links->ShowLinks(1000);
  EXPECT_EQ(links->MarkedCount(), 0);
  EXPECT_EQ(area.left, -10);
  EXPECT_EQ(area.top, -10);
  EXPECT_EQ(area.right, 10);
  EXPECT_EQ(area.bottom, 10);
  EXPECT_FALSE(links->HasLinks());
  EXPECT_FALSE(page->PageHasLinks());
}

// The view's link animation: start, step, stop.
TEST_F(ScriptLinkTest, ThePageShowsHidesAndRepaintsTheMarks) {
  const LONG linked = Place(100, 100, 200, 200);
  SetText(linked, ANNPROP_LINK, QStringLiteral("http://example.org/"));
  auto drawn = [&] {
    CRecordingGraphicsContext context;
    page->Draw(&context, RECT{0, 0, 800, 600});
    return context.Calls().size();
  };
  const size_t plain = drawn();
  ASSERT_EQ(page->ShowAllLinks(1000), S_OK);
  EXPECT_TRUE(page->IsShowingLinks());
  EXPECT_TRUE(page->PageHasLinks());
  EXPECT_GT(drawn(), plain);
  const RECT bounds = Bounds(linked);
  const RECT marks{bounds.left - 10, bounds.top - 10, bounds.right + 10, bounds.bottom + 10};
  auto repaintsMarks = [&] {
    parent.invalidated.clear();
    page->InvalidateLinkMarks();
    return parent.invalidated.size() == 1 && parent.invalidated[0].left == marks.left &&
           parent.invalidated[0].top == marks.top && parent.invalidated[0].right == marks.right &&
           parent.invalidated[0].bottom == marks.bottom;
  };
  EXPECT_TRUE(repaintsMarks());
  // Hidden, the marks' rectangle stays, so the next repaint wipes them.
  ASSERT_EQ(page->ShowAllLinks(0), S_OK);
  EXPECT_FALSE(page->IsShowingLinks());
  EXPECT_EQ(drawn(), plain);
  EXPECT_TRUE(repaintsMarks());
}

}  // namespace
