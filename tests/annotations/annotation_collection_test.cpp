// The group: its child list and flat list, the properties it gathers from and hands to its
// children, writing and reading with its rotation and mirroring, erasing through it, its hit test
// and when it must be written as a picture.
#include "annotations/annotation_collection.h"

#include <gtest/gtest.h>

#include "annotations/annotation_factory.h"
#include "annotations/font_info.h"
#include "annotations/font_info_prop.h"
#include "annotations/test_kind.h"
#include "fakes/platform_services_fake.h"
#include "fakes/recording_graphics_context.h"
#include "platform/win/clock.h"

namespace {

// Turns the four edges into a position and a size. The edges start at 0, so a GetRect that writes
// nothing gives an empty rectangle.
Gdiplus::RectF RectOf(IAnnotation4Base* a) {
  float l = 0, t = 0, r = 0, b = 0;
  a->GetRect(&l, &t, &r, &b);
  return Gdiplus::RectF(l, t, r - l, b - t);
}

// Compares within 0.0001, because frames that have been scaled or turned carry float rounding.
void ExpectRect(IAnnotation4Base* a, Gdiplus::RectF want) {
  const Gdiplus::RectF got = RectOf(a);
  EXPECT_NEAR(got.X, want.X, 1e-4);
  EXPECT_NEAR(got.Y, want.Y, 1e-4);
  EXPECT_NEAR(got.Width, want.Width, 1e-4);
  EXPECT_NEAR(got.Height, want.Height, 1e-4);
}

// The returned owner takes over the parser's reference. A failed parse is reported here but does
// not stop the test, and the owner is then empty, so callers that go on to use the object have to
// check it.
AnyAnnotation Parse(const std::string& text) {
  IAnnotation4Base* made = nullptr;
  EXPECT_EQ(ParseAnnotationFromSvgText(text, nullptr, &made), S_OK) << text;
  return AnyAnnotation(made);
}

std::string Write(IAnnotation4Base* a, int mode = SVGMODE_DOCUMENT) {
  std::string text;
  EXPECT_EQ(WriteAnnotationToSvgString(a, &text, mode), S_OK);
  return text;
}

// Static casts check nothing at run time, so only a group may be passed. The pointer carries no
// reference of its own and is valid only while the owner lives.
CoAnnotationCollection* GroupOf(const AnyAnnotation& a) {
  return static_cast<CoAnnotationCollection*>(static_cast<CCompoundAnnotation*>(a.get()));
}

// Takes a width and a height, whereas SetRect takes the right and bottom edges.
TestObject Rect(float x, float y, float w, float h) {
  TestObject o(new CTestAnnotation(nullptr, ANNKIND_SHAPE));
  o->SetRect(x, y, x + w, y + h);
  return o;
}

// A child that notes where it is asked to erase and reports a 2-by-2 box around it.
class CEraseProbe final : public CAnnotationBase {
 public:
  // As an only child this frame gives its group the centre (20, 10), about which the erasing test
  // turns it.
  CEraseProbe() : CAnnotationBase(nullptr) { SetRect(0, 0, 40, 20); }
  HRESULT WriteSvg(int, IKAVRAXMLWriter*, int) override { return S_OK; }
  HRESULT Draw(ZDGraphicsContext*, float, float, float, float, bool, float) override { return S_OK; }
  LONG GetKind() override { return ANNKIND_PEN; }
  // The point arrives in the child's own coordinates, after the group has undone its rotation. The
  // box handed back is in those coordinates too, and the group has to turn it to page coordinates.
  HRESULT EraseAtPoint(float x, float y, float, RECT* changed) override {
    asked = Gdiplus::PointF(x, y);
    *changed =
        RECT{static_cast<LONG>(x) - 1, static_cast<LONG>(y) - 1, static_cast<LONG>(x) + 1, static_cast<LONG>(y) + 1};
    return S_OK;
  }
  // Stays at -1, -1 until the child is asked to erase.
  Gdiplus::PointF asked{-1, -1};
};

// A child that answers a font (when given one) and notes each decoration it is asked to draw with
// the horizontal scale of the context's transform at that moment (-1 inside a mirrored group).
class CDecorationProbe final : public CAnnotationBase {
 public:
  // The font is copied, so the caller's need not outlive the probe. A null pointer makes a child
  // that has no font at all.
  explicit CDecorationProbe(const CFontInfo* font = nullptr) : CAnnotationBase(nullptr) {
    SetRect(0, 0, 40, 20);
    if (font) m_font = *font;
    m_hasFont = font != nullptr;
  }
  HRESULT WriteSvg(int, IKAVRAXMLWriter*, int) override { return S_OK; }
  HRESULT Draw(ZDGraphicsContext*, float, float, float, float, bool, float) override { return S_OK; }
  LONG GetKind() override { return ANNKIND_TEXT; }
  HRESULT GetProperty(CAnnProp& value) override {
    if (value.GetId() != ANNPROP_FONT_INFO) return CAnnotationBase::GetProperty(value);
    // This answer makes a group leave the child out when it merges fonts, instead of treating it
    // as a font that differs.
    if (!m_hasFont) return E_NOTIMPL;
    // The cast is unchecked and relies on the id tested above: a value with this id has to be a
    // CFontInfoProp.
    static_cast<CFontInfoProp&>(value).SetValue(m_font);
    return S_OK;
  }
  HRESULT DrawLinkIcon(ZDGraphicsContext* context, float) override { return Note("link", context); }
  HRESULT DrawSoundIcon(ZDGraphicsContext* context, float) override { return Note("sound", context); }
  HRESULT DrawDecorations(ZDGraphicsContext* context, float, DWORD) override { return Note("decorations", context); }
  // Filled in call order, so comparing the whole list checks the order and the number of calls as
  // well.
  std::vector<std::string> drawn;

 private:
  HRESULT Note(const char* what, ZDGraphicsContext* context) {
    CZDMatrix matrix;
    context->GetTransform(&matrix);
    Gdiplus::REAL m[6];
    matrix.GetElements(m);
    // The first matrix element is the horizontal scale, and only its sign is used, so a zoom would
    // not change the note. A half turn would make it negative too, so the mark means mirroring
    // only in a group that is not turned.
    drawn.push_back(std::string(what) + (m[0] < 0 ? " mirrored" : ""));
    return S_OK;
  }
  CFontInfo m_font;
  bool m_hasFont = false;
};
using Probe = std::unique_ptr<CDecorationProbe, AnnotationReleaser>;

class Group : public ::testing::Test {
 protected:
  // Declared before the group, so the registration of the test kind lasts until the group has been
  // released.
  CTestKindRegistration m_shapes{ANNKIND_SHAPE};
  AnyAnnotation m_group{CreateAnnotationOfKind(ANNKIND_GROUP, nullptr)};
  // Adds no reference, so callers must not release the result.
  IAnnotation4List* List() { return GroupOf(m_group); }
};

TEST_F(Group, ChildListOrderAndFrame) {
  TestObject a = Rect(0, 0, 10, 10), b = Rect(20, 0, 10, 10), c = Rect(5, 30, 5, 5);
  // The frame expected below is unchanged by this: a 10 by 10 square turned by 90 degrees about
  // its centre covers the same area.
  a->SetRotation(90);
  // An index of -1 appends at the end of the list, which is the top of the stack.
  ASSERT_EQ(List()->InsertAt(a.get(), -1), S_OK);
  ASSERT_EQ(List()->InsertAt(b.get(), -1), S_OK);
  ExpectRect(m_group.get(), Gdiplus::RectF(0, 0, 30, 10));
  ASSERT_EQ(List()->InsertAt(c.get(), 0), S_OK);  // at the bottom
  EXPECT_EQ(List()->IndexOf(c.get()), 0);
  EXPECT_EQ(List()->IndexOf(b.get()), 2);
  // The frame is the union of the children's: c reaches down to 30 + 5 = 35, and b still sets the
  // right edge at 30.
  ExpectRect(m_group.get(), Gdiplus::RectF(0, 0, 30, 35));
  EXPECT_EQ(List()->InsertAt(nullptr, -1), E_INVALIDARG);

  IAnnotation4Base* got = nullptr;
  // With three children the last valid index is 2. An index past it fails and leaves the result
  // null.
  EXPECT_EQ(List()->GetAt(3, &got), E_INVALIDARG);
  EXPECT_EQ(got, nullptr);
  ASSERT_EQ(List()->GetAt(1, &got), S_OK);
  EXPECT_EQ(got, a.get());
  // GetAt hands out a reference of its own, which the caller has to give back.
  got->Release();

  EXPECT_EQ(List()->Remove(c.get()), S_OK);
  // Removing something that is not a child is no error, but S_FALSE tells the caller that nothing
  // changed. SUCCEEDED would not show the difference.
  EXPECT_EQ(List()->Remove(c.get()), S_FALSE);
  EXPECT_EQ(List()->GetCount(), 2);
  EXPECT_EQ(List()->Clear(), S_OK);
  EXPECT_EQ(List()->GetCount(), 0);
  EXPECT_TRUE(GroupOf(m_group)->Flattened().empty());
}

TEST_F(Group, FlattenedChildrenReachIntoChildGroups) {
  AnyAnnotation inner(CreateAnnotationOfKind(ANNKIND_GROUP, nullptr));
  TestObject a = Rect(0, 0, 10, 10), b = Rect(20, 0, 10, 10), c = Rect(40, 0, 10, 10);
  GroupOf(inner)->InsertAt(a.get(), -1);
  GroupOf(inner)->InsertAt(b.get(), -1);
  List()->InsertAt(inner.get(), -1);
  List()->InsertAt(c.get(), -1);
  // The flat list goes depth first: a child group comes just before its own children, and c
  // follows them.
  EXPECT_EQ(GroupOf(m_group)->Flattened(), (CAnnotationArray{inner.get(), a.get(), b.get(), c.get()}));
  EXPECT_EQ(RectOf(m_group.get()), Gdiplus::RectF(0, 0, 50, 10));
  // Only the group's own entry goes. Its children a and b keep their places in the flat list, so
  // taking out a group does not take out what it held.
  List()->Remove(inner.get());
  EXPECT_EQ(GroupOf(m_group)->Flattened(), (CAnnotationArray{a.get(), b.get(), c.get()}));
}

TEST_F(Group, PropertiesComeFromAndGoToTheChildren) {
  TestObject a = Rect(0, 0, 10, 10), b = Rect(20, 0, 10, 10);
  List()->InsertAt(a.get(), -1);
  List()->InsertAt(b.get(), -1);
  a->SetProperty(CColorProp(ANNPROP_COLOR, RGB(255, 0, 0)));
  b->SetProperty(CColorProp(ANNPROP_COLOR, RGB(0, 0, 255)));
  CColorProp colour(ANNPROP_COLOR);
  // The children disagree, so the answer is S_FALSE with the unset colour, not the colour of
  // either child. Callers that test only for failure would take this for a real value.
  EXPECT_EQ(m_group->GetProperty(colour), S_FALSE);
  EXPECT_EQ(colour.Value(), kColorUnset);

  EXPECT_EQ(m_group->SetProperty(CColorProp(ANNPROP_COLOR, RGB(255, 0, 0))), S_OK);
  EXPECT_EQ(a->Color(), RGB(255, 0, 0));
  EXPECT_EQ(b->Color(), RGB(255, 0, 0));
  // Now that both children have the same colour the answer is S_OK and the value can be used.
  EXPECT_EQ(m_group->GetProperty(colour), S_OK);
  EXPECT_EQ(colour.Value(), RGB(255, 0, 0));

  // Its own comment is the group's, not the children's.
  m_group->SetProperty(CStringProp(ANNPROP_COMMENT, QStringLiteral("g")));
  EXPECT_TRUE(a->Comment().isEmpty());
  CStringProp comment(ANNPROP_COMMENT);
  EXPECT_EQ(m_group->GetProperty(comment), S_OK);
  EXPECT_EQ(comment.Value(), QStringLiteral("g"));

  AnyAnnotation empty(CreateAnnotationOfKind(ANNKIND_GROUP, nullptr));
  // With no child to ask there is no colour, which is a different answer from the S_FALSE of
  // children that disagree.
  EXPECT_EQ(empty->GetProperty(colour), E_NOTIMPL);
}

TEST_F(Group, FontsAreMergedNotReset) {
  const QString face = QStringLiteral("Liberation Sans");
  const CFontInfo bold20(face, 0, 20, true, false, false, 0), bold24(face, 0, 24, true, false, false, 0);
  CFontInfo mixedBold = bold20;  // a text whose runs are not all bold
  // A cleared mask bit says that the attribute has no single value, although the bold flag itself
  // is still set.
  mixedBold.mask &= ~CFM_BOLD;
  const struct {
    const char* name;
    std::vector<const CFontInfo*> fonts;  // null: a child with no font
    HRESULT result;
    // The attributes that all the fonts share. Sizes 20 and 24 clear only the size bit, so the
    // common face and the bold flag still count.
    DWORD mask;
  } cases[] = {
      {"one face, two sizes", {&bold20, &bold24}, S_OK, FONTINFO_MASK_ALL & ~CFM_SIZE},
      {"a child whose bold is mixed", {&bold20, &mixedBold}, S_OK, FONTINFO_MASK_ALL & ~CFM_BOLD},
      {"a child without a font is left out", {nullptr, &bold20, &bold20}, S_OK, FONTINFO_MASK_ALL},
      {"no child has a font", {nullptr}, E_NOTIMPL, 0},
  };
  for (const auto& c : cases) {
    AnyAnnotation group(CreateAnnotationOfKind(ANNKIND_GROUP, nullptr));
    for (const CFontInfo* font : c.fonts) {
      // The group takes its own reference on insertion, so the child lives on when this owner
      // releases it at the end of each pass.
      Probe child(new CDecorationProbe(font));
      ASSERT_EQ(GroupOf(group)->InsertAt(child.get(), -1), S_OK) << c.name;
    }
    CFontInfoProp font;
    EXPECT_EQ(group->GetProperty(font), c.result) << c.name;
    EXPECT_EQ(font.Value().mask, c.mask) << c.name;
    if (c.result == S_OK) EXPECT_EQ(font.Value().faceName, face) << c.name;
  }

  // The font value compares by look (sizes within 0.01; character set and mask aside), and
  // resetting it changes nothing.
  CFontInfo near = bold20;
  near.size = 20.005f;
  near.charSet = 2;
  near.mask = CFM_BOLD;
  EXPECT_TRUE(CFontInfoProp(bold20).Equals(CFontInfoProp(near)));
  EXPECT_FALSE(CFontInfoProp(bold20).Equals(CFontInfoProp(bold24)));
  CFontInfoProp reset(bold20);
  reset.Reset();
  EXPECT_EQ(reset.Value(), bold20);
}

TEST_F(Group, ChildrenDrawTheirDecorationsInsideTheGroupsMirroring) {
  // Made before anything is drawn, so that it records the icons the group asks the platform for.
  CPlatformServicesFake services;
  Probe a(new CDecorationProbe), b(new CDecorationProbe);
  List()->InsertAt(a.get(), -1);
  List()->InsertAt(b.get(), -1);
  m_group->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("https://group.example/")));
  m_group->SetProperty(CBoolProp(ANNPROP_MIRROR_H, true));
  CRecordingGraphicsContext context(200, 200);
  EXPECT_EQ(m_group->DrawLinkIcon(&context, 1), S_OK);
  EXPECT_EQ(m_group->DrawSoundIcon(&context, 1), S_OK);
  EXPECT_EQ(m_group->DrawDecorations(&context, 1, GetTickCount()), S_OK);
  // Each child gets each of the three calls exactly once, with the mirroring already in the
  // context.
  const std::vector<std::string> each = {"link mirrored", "sound mirrored", "decorations mirrored"};
  EXPECT_EQ(a->drawn, each);
  EXPECT_EQ(b->drawn, each);
  // The group's own link icon follows, drawn twice (its icon and its decorations), with the
  // context's transform given back.
  EXPECT_EQ(services.Calls(), (std::vector<std::string>{"web icon", "web icon"}));
  CZDMatrix after;
  context.GetTransform(&after);
  Gdiplus::REAL m[6];
  after.GetElements(m);
  // This is the identity matrix: the group must undo its mirroring, or whatever is drawn next on
  // the same context would be mirrored too.
  EXPECT_EQ(std::vector<float>(m, m + 6), (std::vector<float>{1, 0, 0, 1, 0, 0}));
}

TEST_F(Group, ChildrenAreHitAtAPagePointOfTheTurnedGroup) {
  TestObject a = Rect(0, 0, 40, 10), b = Rect(0, 30, 40, 10);
  List()->InsertAt(a.get(), -1);
  List()->InsertAt(b.get(), -1);
  // The centre of a is (20, 5), 15 above the turning point, and the turn takes it to (35, 20), 15
  // to the right. The centre of b goes from (20, 35) to (5, 20).
  m_group->SetRotation(90);  // frame 0,0 to 40,40 turned about 20,20: a on the right, b on the left
  const struct {
    LONG x, y;
    // Null for (20, 20), the turning point itself. It lies inside the group's frame but in the gap
    // between the children, so no child may be reported.
    CTestAnnotation* child;
  } cases[] = {{35, 20, a.get()}, {5, 20, b.get()}, {20, 20, nullptr}};
  for (const auto& c : cases) {
    // Starts at a value that is not expected, so the check shows that the call writes a result on
    // a miss too.
    LONG hit = -1;
    IAnnotation4Base* child = nullptr;
    GroupOf(m_group)->HitChildrenAtPagePoint(c.x, c.y, 1, HIT_BODY, &hit, &child);
    EXPECT_EQ(child, static_cast<IAnnotation4Base*>(c.child)) << c.x << "," << c.y;
    EXPECT_EQ(hit, c.child ? HIT_BODY : HIT_NONE) << c.x << "," << c.y;
  }
}

TEST_F(Group, RotatedMirroredGroupSurvivesWritingAndReading) {
  // The group covers 0,0 to 50,30, with its centre at (25, 15). Read from right to left, the
  // translation and scale take x to 50 - x, which maps the frame onto itself, and the turn of 30
  // degrees follows. Each child repeats that angle about its own centre.
  const std::string text =
      R"x(<g class="group" vqk_transform="rotate(30.00,25.00,15.00)scale(-1,1)translate(-50,0)">)x"
      R"x(<rect x="0.00" y="0.00" width="20.00" height="10.00" transform="rotate(30.00,10.00,5.00)"/>)x"
      R"x(<rect x="30.00" y="20.00" width="20.00" height="10.00" transform="rotate(30.00,40.00,25.00)"/></g>)x";
  AnyAnnotation group = Parse(text);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->GetKind(), ANNKIND_GROUP);
  EXPECT_FLOAT_EQ(group->GetRotation(), 30);
  // Inside the group the children stand unturned.
  for (IAnnotation4Base* child : GroupOf(group)->Children()) EXPECT_NEAR(child->GetRotation(), 0, 1e-4);

  const std::string written = Write(group.get());
  EXPECT_NE(written.find(R"(<rect x="0.00" y="0.00" width="20.00" height="10.00")"), std::string::npos) << written;
  EXPECT_NE(written.find(R"(<rect x="30.00" y="20.00" width="20.00" height="10.00")"), std::string::npos) << written;
  EXPECT_NE(written.find("scale(-1,1)"), std::string::npos) << written;

  AnyAnnotation back = Parse(written);
  // Compared with the first written text and not with the input, whose formatting the writer need
  // not keep.
  EXPECT_EQ(Write(back.get()), written);
  EXPECT_EQ(RectOf(back.get()), RectOf(group.get()));
  for (size_t i = 0; i < 2; ++i) {
    const Gdiplus::RectF a = RectOf(GroupOf(group)->Children()[i]), b = RectOf(GroupOf(back)->Children()[i]);
    // The text holds two decimals, so positions may differ by up to the rounding.
    EXPECT_NEAR(a.X, b.X, 0.01);
    EXPECT_NEAR(a.Y, b.Y, 0.01);
  }
}

TEST_F(Group, AGroupReadsOnlyWithAChildThatReads) {
  // What is read writes text that reads back the same; a group left with no child is no object.
  struct Case {
    const char* text;
    size_t children;  // 0: not read
  } cases[] = {
      {R"(<g class="group"><circle/></g>)", 0},
      {R"(<g class="animated g"><circle/><set attributeName="xlink:href" to=""/></g>)", 0},
      {R"(<g class="group"><g class="layer"><circle/></g></g>)", 0},
      {R"(<g class="group"><a xlink:href="nextPage();"/></g>)", 0},
      {R"(<g class="group"><circle/><rect x="1" y="2" width="3" height="4"/></g>)", 1},
      {R"(<g class="group"><g class="layer"><circle/></g><rect width="3" height="4"/></g>)", 1},
  };
  for (const Case& c : cases) {
    IAnnotation4Base* made = nullptr;
    const HRESULT hr = ParseAnnotationFromSvgText(c.text, nullptr, &made);
    AnyAnnotation group(made);
    // A refused group must both fail and leave no object. There is then nothing to write, so the
    // loop goes on to the next case.
    if (c.children == 0) {
      EXPECT_EQ(hr, E_FAIL) << c.text;
      EXPECT_FALSE(group) << c.text;
      continue;
    }
    ASSERT_TRUE(group) << c.text;
    EXPECT_EQ(GroupOf(group)->Children().size(), c.children) << c.text;
    const std::string written = Write(group.get());
    // The written text is the reference here, because the input leaves out attributes such as the
    // x and y of the last rectangle.
    EXPECT_EQ(Write(Parse(written).get()), written) << c.text;
  }
}

TEST_F(Group, ErasingThroughARotatedGroup) {
  CEraseProbe* probe = new CEraseProbe;
  List()->InsertAt(probe, -1);
  // The group's own reference keeps the probe alive, so the plain pointer can still be used below.
  probe->Release();
  m_group->SetRotation(90);  // about the centre (20, 10)
  RECT changed{};
  // Page (20, 15) is 5 below the centre, and turning it back by 90 degrees puts it 5 to the right,
  // at (25, 10).
  ASSERT_EQ(m_group->EraseAtPoint(20, 15, 2, &changed), S_OK);
  // Page (20, 15) is (25, 10) in the group's unturned frame.
  EXPECT_NEAR(probe->asked.X, 25, 1e-3);
  EXPECT_NEAR(probe->asked.Y, 10, 1e-3);
  // The probe reports 24,9 to 26,11 around its point. Turned with the group, that box lies around
  // (20, 15) on the page, so it becomes 19,14 to 21,16.
  EXPECT_EQ(changed.left, 19);
  EXPECT_EQ(changed.top, 14);
  EXPECT_EQ(changed.right, 21);
  EXPECT_EQ(changed.bottom, 16);
}

TEST_F(Group, HitsAndPictureForm) {
  TestObject a = Rect(0, 0, 10, 10), b = Rect(20, 0, 10, 10);
  List()->InsertAt(a.get(), -1);
  List()->InsertAt(b.get(), -1);
  // The children cover x from 0 to 10 and from 20 to 30. At 15 neither is hit, but the group's
  // body covers its whole frame.
  EXPECT_EQ(m_group->HitTestBody(15, 5, 1, HIT_BODY), HIT_BODY);  // between the children
  EXPECT_EQ(m_group->HitTestBody(25, 5, 1, HIT_BODY), HIT_BODY);

  a->SetRotation(10);
  b->SetRotation(20);
  // With children at 10 and 20 degrees there is no common angle, and this mode needs a picture.
  // Once both stand at 10 degrees it does not.
  EXPECT_TRUE(m_group->MustWriteAsPicture(SVGMODE_LEGACY_2));
  b->SetRotation(10);
  EXPECT_FALSE(m_group->MustWriteAsPicture(SVGMODE_LEGACY_2));
  EXPECT_FALSE(m_group->MustWriteAsPicture(SVGMODE_DOCUMENT));
}

TEST_F(Group, ChildIconsAnswerBeforeTheGroupsOwn) {
  TestObject a = Rect(0, 0, 40, 40), b = Rect(60, 0, 40, 40);
  a->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("https://child.example/")));
  b->SetProperty(CStringProp(ANNPROP_SOUND, QStringLiteral("bell.wav")));
  List()->InsertAt(a.get(), -1);
  List()->InsertAt(b.get(), -1);
  // The group has a link as well, so the cases below can tell by the returned text whose icon
  // answered.
  m_group->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("https://group.example/")));
  // The icon rectangles are asked from the objects, so the test does not depend on where icons are
  // placed.
  Gdiplus::RectF childLink, childSound, ownLink;
  a->GetLinkIconRect(&childLink, 1);
  b->GetSoundIconRect(&childSound, 1);
  m_group->GetLinkIconRect(&ownLink, 1);
  const auto centre = [](const Gdiplus::RectF& r) { return Gdiplus::PointF(r.X + r.Width / 2, r.Y + r.Height / 2); };
  struct Case {
    const char* what;
    LONG code;
    Gdiplus::PointF at;
    LONG expected;
    const char* text;
  } cases[] = {
      {"a child's link icon", HIT_LINK_ICON, centre(childLink), HIT_LINK_ICON, "https://child.example/"},
      {"a child's sound icon", HIT_SOUND_ICON, centre(childSound), HIT_SOUND_ICON, "bell.wav"},
      {"the group's own link icon", HIT_LINK_ICON, centre(ownLink), HIT_LINK_ICON, "https://group.example/"},
      {"no icon", HIT_LINK_ICON, {50, 20}, HIT_NONE, ""},
  };
  for (const Case& c : cases) {
    QString text;
    // The same flags allow every kind of hit in each case, so the method called decides which icon
    // is looked for.
    const DWORD flags = HIT_BODY | HIT_LINK_ICON | HIT_SOUND_ICON;
    const LONG hit = c.code == HIT_LINK_ICON ? m_group->HitTestLinkIcon(flags, c.at.X, c.at.Y, 1, &text)
                                             : m_group->HitTestSoundIcon(flags, c.at.X, c.at.Y, 1, &text);
    EXPECT_EQ(hit, c.expected) << c.what;
    EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.what;
  }
}

TEST_F(Group, ResizeHandleScalesTheChildrenAndAFlatGroupStays) {
  TestObject a = Rect(0, 0, 10, 10), b = Rect(20, 10, 10, 10);
  List()->InsertAt(a.get(), -1);
  List()->InsertAt(b.get(), -1);
  ExpectRect(m_group.get(), Gdiplus::RectF(0, 0, 30, 20));
  ASSERT_EQ(m_group->DragHandle(HIT_RESIZE_HANDLE, 1, 80, 60, false, nullptr), S_OK);
  const Gdiplus::RectF f = RectOf(m_group.get());
  // Guards the rest: if the drag had changed nothing, both scales could be 1 and the children
  // would pass without having moved.
  ASSERT_GT(f.Width, 30);
  // The scales come from the frame that resulted, so the exact size the drag gives does not
  // matter. At twice the width, b would start 40 from the left edge and be 20 wide.
  const float sx = f.Width / 30, sy = f.Height / 20;
  ExpectRect(a.get(), Gdiplus::RectF(f.X, f.Y, 10 * sx, 10 * sy));
  ExpectRect(b.get(), Gdiplus::RectF(f.X + 20 * sx, f.Y + 10 * sy, 10 * sx, 10 * sy));

  AnyAnnotation flat(CreateAnnotationOfKind(ANNKIND_GROUP, nullptr));
  // Both children have no height, so neither has the group, and a vertical scale would mean
  // dividing by 0. The drag still answers S_OK and leaves the frames as they were.
  TestObject c = Rect(0, 5, 10, 0), d = Rect(20, 5, 10, 0);
  GroupOf(flat)->InsertAt(c.get(), -1);
  GroupOf(flat)->InsertAt(d.get(), -1);
  ASSERT_EQ(flat->DragHandle(HIT_RESIZE_HANDLE, 1, 80, 60, false, nullptr), S_OK);
  ExpectRect(flat.get(), Gdiplus::RectF(0, 5, 30, 0));
  ExpectRect(d.get(), Gdiplus::RectF(20, 5, 10, 0));
}

}  // namespace

namespace {

// What is read is written so that it reads again: a group whose children were all unknown (names
// with bytes that are not UTF-8 among them) makes no object, and bytes that are not UTF-8 in a
// child's link are written as U+FFFD.
TEST_F(Group, WhatIsReadWritesSoThatItReadsAgain) {
  struct Case {
    const char* name;
    std::string text;
    // Whether an object is expected. It is compared with the success of the parse, so a refused
    // text is a pass when this is false.
    bool made;
  } cases[] = {
      {"children all unknown", "<g class=\"foreground\"><polyl\xff\xffine x=\"0\"/><circle/></g>", false},
      {"a known child", "<g class=\"foreground\"><rect x=\"1\" y=\"1\" width=\"2\" height=\"2\"/><circle/></g>", true},
      {"a link of other bytes",
       "<g class=\"foreground\"><rect x=\"1\" y=\"1\" width=\"2\" height=\"2\"/>"
       "<a xlink:href=\"https://example.or\xa9g/\"/></g>",
       true},
      // The text's height (25 / 8) is no whole pixel: its centre is written rounded.
      {"a mirrored, scaled text",
       "<g class=\"group\"><text transform=\"translate(300,40) rotate(30,-50,-2) scale(-0.125,-0.125)\" "
       "editwidth=\"800\" editheight=\"25\" forcewidth=\"0\"><tspan><tspan><tspan x=\"0\" y=\"15\" "
       "textLength=\"60\" font-family=\"Arial\" font-size=\"20\" fill=\"#000000\">m</tspan></tspan></tspan>"
       "</text></g>",
       true},
  };
  for (const Case& c : cases) {
    IAnnotation4Base* made = nullptr;
    EXPECT_EQ(SUCCEEDED(ParseAnnotationFromSvgText(c.text, nullptr, &made)), c.made) << c.name;
    AnyAnnotation object(made);
    if (!object) continue;
    const std::string written = Write(object.get());
    // Writing, reading and writing again must give the same text, so rounding or replaced bytes
    // may change it the first time only.
    EXPECT_EQ(Write(Parse(written).get()), written) << c.name;
    // Decoding puts U+FFFD in place of invalid bytes, so the round trip gives back the same bytes
    // only if the text was valid UTF-8 already.
    EXPECT_EQ(QString::fromUtf8(written).toUtf8().toStdString(), written) << c.name << ": not UTF-8";
  }
}

}  // namespace
