// The page model: a new page, blankness, thumbnail and content heights, shade snapping, links,
// ids that stay registered, cloners, and comment snap points that are never stored.
#include <gtest/gtest.h>

#include "document/document_fixture.h"

using PageModelTest = DocumentTest;

TEST_F(PageModelTest, NewPage) {
  CNotePageModel* page = Model();
  EXPECT_EQ(page->GetAnnotationCount(), 0);
  EXPECT_EQ(page->GetPageHeight(), 600);
  EXPECT_EQ(page->GetBackgroundColor(), 0xFFFFFF);
  // The four sides start at 1 so that the call has values to overwrite, though only the returned
  // type, 0 for no shade, is checked.
  LONG l = 1, t = 1, r = 1, b = 1;
  EXPECT_EQ(page->GetScreenShade(&l, &t, &r, &b), 0);
  EXPECT_TRUE(page->IsBlank(true));
  EXPECT_TRUE(page->IsBlank(false));
  EXPECT_EQ(page->GetThumbnailWidth(), 80);
  EXPECT_TRUE(page->GetPageTitle().contains(QLatin1Char('-')));
}

TEST_F(PageModelTest, LockedObjectsCountAsContentOnlyWhenAsked) {
  const LONG id = Place(0, 0, 10, 10);
  // The argument of IsBlank says whether locked objects count. With the object fully locked the
  // page is blank for false but not for true; once unlocked, the object counts either way.
  Object(id)->SetProperty(CLongProp(ANNPROP_LOCK_FLAGS, LOCK_ALL));
  EXPECT_TRUE(Model()->IsBlank(false));
  EXPECT_FALSE(Model()->IsBlank(true));
  Object(id)->SetProperty(CLongProp(ANNPROP_LOCK_FLAGS, 0));
  EXPECT_FALSE(Model()->IsBlank(false));
  Controller()->RemoveAnnotation(id);
  // White less one in a single channel is already enough: with no object left, the colour alone
  // keeps the page from being blank.
  Controller()->SetBackgroundColor(0xFFFFFE);
  EXPECT_FALSE(Model()->IsBlank(true));
}

// The width is 80 times 600 divided by the page height, with the fraction dropped: 48000 / 700 is
// 68.57 and gives 68.
TEST(PageModelHeightsTest, ThumbnailWidthFollowsThePageHeight) {
  const struct {
    LONG pageHeight;
    int thumbnailWidth;
  } cases[] = {{600, 80}, {1200, 40}, {700, 68}};
  for (const auto& c : cases) {
    CNotePageModel page(nullptr, QStringLiteral("p.svg"), QString());
    page.SetMinimumHeight(c.pageHeight);
    page.UpdateThumbnail();
    EXPECT_EQ(page.GetThumbnailWidth(), c.thumbnailWidth) << c.pageHeight;
  }
}

// The content height is the lowest bottom plus 30, kept between the page's 600 and an upper limit
// of 2200. So 500 + 30 stays at 600, 900 + 30 gives 930, and 2190 + 30 = 2220 is cut to 2200.
TEST(PageModelHeightsTest, ContentHeightOfAPageOfSixHundred) {
  const struct {
    float lowestBottom;
    LONG contentHeight;
  } cases[] = {{500, 600}, {900, 930}, {2190, 2200}};
  for (const auto& c : cases) {
    CNotePageModel page(nullptr, QStringLiteral("p.svg"), QString());
    TestObject object(new CTestAnnotation);
    object->SetRect(0, c.lowestBottom - 10, 10, c.lowestBottom);
    // Registering yields the id, and inserting at -1 appends it to the drawing order. The height
    // follows objects placed on the page, so both steps are needed.
    page.InsertAnnotationId(page.RegisterAnnotation(object.get()), -1);
    EXPECT_EQ(page.GetContentHeight(), c.contentHeight) << c.lowestBottom;
  }
}

TEST_F(PageModelTest, GrowingFollowsTheLowestObject) {
  CNotePageModel page(nullptr, QStringLiteral("p.svg"), QString());
  TestObject object(new CTestAnnotation);
  object->SetRect(0, 0, 10, 900);
  page.InsertAnnotationId(page.RegisterAnnotation(object.get()), -1);
  EXPECT_TRUE(page.GrowToFitContent());
  EXPECT_EQ(page.GetPageHeight(), 930);
  // The result tells whether the height changed, so a second call with the same content returns
  // false.
  EXPECT_FALSE(page.GrowToFitContent());
  // The object is moved after it was placed, so the page must read its rectangle afresh at each
  // call and not keep the old one.
  object->SetRect(0, 0, 10, 2190);
  EXPECT_TRUE(page.GrowToFitContent());
  EXPECT_EQ(page.GetPageHeight(), 2200);
  page.SetMinimumHeight(1000);  // never below what the content needs
  EXPECT_EQ(page.GetPageHeight(), 2200);
}

// In these cases type 1 goes with the bottom edge, 2 with the top, 4 with the right and 8 with the
// left. An edge 10 units from the page's border snaps when final, which makes the shade cover the
// whole page with type 15. At 580 the bottom is 20 units away and stays put. While not final, the
// values are kept as given, so a top of 10 remains 10.
TEST_F(PageModelTest, ScreenShadeSnapsToTheEdgeOnlyWhenFinal) {
  const struct {
    LONG left, top, right, bottom, type;
    bool final;
    LONG wantTop, wantBottom, wantType;
  } cases[] = {
      {0, 10, 800, 600, 2, true, 0, 600, 15}, {0, 10, 800, 600, 2, false, 10, 600, 2},
      {0, 0, 800, 590, 1, true, 0, 600, 15},  {0, 0, 800, 580, 1, true, 0, 580, 1},
      {10, 0, 800, 600, 8, true, 0, 600, 15}, {0, 0, 790, 600, 4, true, 0, 600, 15},
  };
  for (const auto& c : cases) {
    Model()->SetScreenShade(c.left, c.top, c.right, c.bottom, c.type, c.final);
    LONG l = 0, t = 0, r = 0, b = 0;
    const LONG type = Model()->GetScreenShade(&l, &t, &r, &b);
    EXPECT_EQ(type, c.wantType) << c.type << c.final;
    EXPECT_EQ(t, c.wantTop) << c.type;
    EXPECT_EQ(b, c.wantBottom) << c.type;
    // The table has no wanted left or right, so these sides are checked just for the cases that
    // move them.
    if (c.wantType == 15 && c.type == 8) {
      EXPECT_EQ(l, 0);
    }
    if (c.wantType == 15 && c.type == 4) {
      EXPECT_EQ(r, 800);
    }
  }
}

TEST_F(PageModelTest, LinksToPagesAndAttachments) {
  const LONG id = Place(0, 0, 10, 10);
  Object(id)->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("page://page1.svg#more")));
  EXPECT_TRUE(Model()->HasPageLinkTo(QStringLiteral("page1.svg")));  // a prefix match
  EXPECT_FALSE(Model()->HasPageLinkTo(QStringLiteral("page2.svg")));
  Object(id)->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("file://attachments/Report.DOC")));
  // Names are compared without regard to case, and one match in the list is enough. The next line
  // shows that the compared name may not be longer than the linked one: report.docx does not match
  // Report.DOC.
  EXPECT_TRUE(Model()->HasAttachmentLink({QStringLiteral("other.txt"), QStringLiteral("report.doc")}));
  EXPECT_FALSE(Model()->HasAttachmentLink({QStringLiteral("report.docx")}));
}

TEST_F(PageModelTest, RemovedObjectsStayRegistered) {
  const LONG first = Place(0, 0, 10, 10);
  const LONG second = Place(0, 0, 20, 20);
  EXPECT_EQ(first + 1, second);  // ids are the document's serial numbers
  Controller()->RemoveAnnotation(first);
  EXPECT_FALSE(Model()->ContainsAnnotation(first));
  EXPECT_EQ(Model()->IndexOfAnnotation(first), -1);
  // Removal takes the id out of the page's order but not out of its register, so code still
  // holding the id can reach the object.
  EXPECT_NE(Object(first), nullptr);
  EXPECT_EQ(Model()->IndexOfAnnotation(second), 0);
  // Only registered ids can be placed; -1 and 9999 were never given out and are refused without
  // changing the order.
  EXPECT_EQ(Model()->InsertAnnotationId(-1, 0), E_INVALIDARG);
  EXPECT_EQ(Model()->InsertAnnotationId(9999, 0), E_INVALIDARG);
  EXPECT_EQ(parent.leftPage, std::vector<LONG>{first});  // the view learns which object left
}

TEST_F(PageModelTest, PlacingAnInfiniteClonerMakesAPlainObject) {
  const LONG id = Register(0, 0, 10, 10);
  // The flags are set between registering and placing because placing is the step that must clear
  // them. Setting them on an object already placed would not exercise it.
  Object(id)->SetProperty(CBoolProp(ANNPROP_INFINITE_CLONER, true));
  Object(id)->SetProperty(CLongProp(ANNPROP_LOCK_FLAGS, LOCK_ALL));
  Controller()->AddAnnotation(id, -1);
  EXPECT_FALSE(IsInfiniteCloner(Object(id).get()));
  EXPECT_FALSE(HasLockFlags(Object(id).get(), LOCK_ALL));
}

// The squares overlap from 50 to 100, so (75, 75) lies in both and the later one wins. Listing its
// id in the skip vector lets the test reach the one beneath, as a drag does when it ignores the
// dragged object.
TEST_F(PageModelTest, HitTestTakesTheTopMostAndSkipsListedIds) {
  const LONG bottom = Place(0, 0, 100, 100, 0);
  const LONG top = Place(50, 50, 150, 150, 0);
  LONG code = 0;
  AnyAnnotation hit(Model()->HitTestAnnotations(75, 75, 1, HIT_BODY | HIT_INTERIOR, &code, nullptr));
  EXPECT_EQ(GetAnnotationId(hit.get()), top);
  const std::vector<LONG> skip{top};
  hit.reset(Model()->HitTestAnnotations(75, 75, 1, HIT_BODY | HIT_INTERIOR, &code, &skip));
  EXPECT_EQ(GetAnnotationId(hit.get()), bottom);
  EXPECT_EQ(Model()->HitTestAnnotations(500, 500, 1, HIT_BODY | HIT_INTERIOR, &code, nullptr), nullptr);
}

TEST_F(PageModelTest, CommentPointsCatchObjectsButAreNeverStored) {
  const LONG target = Place(100, 100, 120, 120);
  Object(target)->SetProperty(CStringProp(ANNPROP_COMMENT, QStringLiteral("dock")));
  // Drawing repeatedly must not pile up guides: the stored count is still 0 after three rounds.
  for (int paint = 0; paint < 3; ++paint) Model()->DrawObjectComments(nullptr);
  EXPECT_EQ(Model()->SnapGuides().GetCount(), 0u);
  Gdiplus::PointF caught;
  // The search starts 20 units right of and below the object's centre in each direction, and the
  // caught point is that centre: (100 + 120) / 2 = 110.
  EXPECT_TRUE(Model()->FindSnapTarget(130, 130, "dock", &caught));
  EXPECT_FLOAT_EQ(caught.X, 110);
  Object(target)->SetProperty(CStringProp(ANNPROP_COMMENT, QString()));
  // The objects' comments are gone through once more before the search, so the test does not show
  // that clearing the comment alone is enough.
  Model()->DrawObjectComments(nullptr);
  EXPECT_FALSE(Model()->FindSnapTarget(130, 130, "dock", &caught));
}
