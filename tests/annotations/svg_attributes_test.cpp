// The common SVG attributes through the test kind: byte-exact output in modes 0, 2, 4 and 5,
// reading them back, the picture form, and the link elements of the HTML export.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "annotations/annotation_factory.h"
#include "annotations/test_kind.h"
#include "core/files/temp_files.h"
#include "fakes/platform_services_fake.h"

namespace {
using Object = TestObject;
using AnyObject = AnyAnnotation;

// Serialises annotation objects to SVG and compares the bytes, or parses elements and checks the
// resulting properties. Written is the common way out: it runs WriteSvg into a string writer and
// returns the text, and a failed write is reported without ending the test. Parsing makes objects
// through the factory, so the tests that parse keep a CTestKindRegistration alive while they do.
// The picture tests also redirect the temporary root folder, where the scratch file goes.
std::string Written(IAnnotation4Base* object, int mode, int page = 0) {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  EXPECT_EQ(object->WriteSvg(mode, writer, page), S_OK);
  return writer->GetString();
}

// An object with every common attribute set.
Object FullObject(bool mirrored) {
  Object object(new CTestAnnotation(nullptr, ANNKIND_SHAPE));
  // The centre is (100, 50), which appears in the expected rotation, and twice its x gives the 200
  // of the mirroring translation.
  object->SetRect(50, 0, 150, 100);
  object->SetRotation(30);
  object->SetMirrored(mirrored, false);
  object->SetProperty(CStringProp(ANNPROP_SNAP_HINT, QStringLiteral("grid")));
  object->SetProperty(CStringProp(ANNPROP_COMMENT, QStringLiteral("note")));
  object->SetProperty(CStringProp(ANNPROP_METADATA_TOKEN, QStringLiteral("meta.xml")));
  object->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("http://example.org")));
  object->SetProperty(CLongProp(ANNPROP_LINK_AREA, 1));
  // Written with two decimals: 128/255 is 0.502, so "0.50".
  object->SetProperty(CLongProp(ANNPROP_OPACITY, 128));
  object->SetProperty(CLongProp(ANNPROP_LOCK_FLAGS, 30));
  object->SetProperty(CBoolProp(ANNPROP_INFINITE_CLONER, true));
  // Holds angle brackets and quotes so that the output shows their escaping.
  object->SetProperty(CStringProp(ANNPROP_BOARDMERE_DATA, QStringLiteral("<b a='1'/>")));
  object->SetProperty(CStringProp(ANNPROP_SOUND, QStringLiteral("bell.wav")));
  object->SetProperty(CLongProp(ANNPROP_SOUND_LAUNCH, 1));
  object->SetScript(ANNPROP_ONCLICK, QStringLiteral("nextPage();"));
  object->SetScript(ANNPROP_ONMOUSEDOWN, QStringLiteral("alert(document.cookie)"));
  return object;
}

// Attributes at their default value are left out, but the transform is written even for a rotation
// of 0, around the centre of the default 640 by 480 frame.
TEST(SvgAttributes, DefaultObjectWritesOnlyItsTransform) {
  Object object(new CTestAnnotation());
  for (int mode : {0, 2, 4, 5}) {
    EXPECT_EQ(Written(object.get(), mode),
              R"x(<rect x="0.00" y="0.00" width="640.00" height="480.00" transform="rotate(0.00,320.00,240.00)"/>)x")
        << mode;
  }
}

// The expected texts are joined from pieces that each end in a space, so both the order of the
// attributes and the spacing are fixed. Mode 2 lacks the sound attributes and mode 5 the metadata
// token.
TEST(SvgAttributes, EveryAttributeInModesZeroTwoFourAndFive) {
  const std::string frame = R"x(<rect x="50.00" y="0.00" width="100.00" height="100.00" )x";
  const std::string head = R"x(snaptohint="grid" comment="note" )x";
  const std::string link = R"x(shortcut="http://example.org" shortcutArea="1" )x";
  // The translation applies first: x = 50 becomes -150 and then 150, so the object is mirrored
  // about its own centre at 100 and keeps its frame.
  const std::string turned = R"x(transform="rotate(30.00,100.00,50.00)scale(-1,1)translate(-200,0)" )x";
  const std::string unmirrored = R"x(transform="rotate(30.00,100.00,50.00)" )x";
  const std::string middle = R"x(opacity="0.50" locked="30" cloner="1" BoardmereData="&lt;b a=&apos;1&apos;/&gt;" )x";
  const std::string sound = R"x(soundtoken="bell.wav" soundlaunch="1" )x";
  const std::string scripts = R"x(onclick="nextPage();" onmousedown="alert(document.cookie)"/>)x";
  Object mirrored = FullObject(true);
  // Mode 2 needs an object that is not mirrored, because a mirrored one would be written as a
  // picture there.
  Object plain = FullObject(false);
  EXPECT_EQ(Written(mirrored.get(), 0),
            frame + head + R"x(metadatatoken="meta.xml" )x" + link + turned + middle + sound + scripts);
  EXPECT_EQ(Written(plain.get(), 2),
            frame + head + R"x(metadatatoken="meta.xml" )x" + link + unmirrored + middle + scripts);
  // The export wraps the whole-object link and keeps only the page-navigation script.
  EXPECT_EQ(Written(mirrored.get(), 4), R"x(<a xlink:href="http://example.org">)x" + frame + head +
                                            R"x(metadatatoken="meta.xml" )x" + turned + middle + sound +
                                            R"x(onclick="nextPage();"/></a>)x");
  EXPECT_EQ(Written(mirrored.get(), 5), frame + head + link + turned + middle + sound + scripts);
}

TEST(SvgAttributes, WriteParseWriteGivesTheSameBytes) {
  CTestKindRegistration shapes(ANNKIND_SHAPE);
  Object object = FullObject(true);
  const std::string first = Written(object.get(), 0);
  IAnnotation4Base* parsed = nullptr;
  ASSERT_EQ(ParseAnnotationFromSvgText(first, nullptr, &parsed), S_OK);
  // The parser hands over a reference, which this pointer releases.
  AnyObject copy(parsed);
  EXPECT_EQ(Written(copy.get(), 0), first);
  CLongProp opacity(ANNPROP_OPACITY);
  copy->GetProperty(opacity);
  // Not the original 128: "0.50" times 255 is 127.5, cut to 127. Since 127/255 also prints as
  // "0.50", the second text is still identical.
  EXPECT_EQ(opacity.Value(), 127);
  EXPECT_EQ(copy->GetRotation(), 30);
}

// Opacity is clamped to 0..255 (1.5 gives 255, -0.2 gives 0), and stroke-opacity is read into the
// same property. A lock value of 1 becomes 30, while 16 is kept as it is. An unknown link area of
// 7 falls back to 0, video ignores the area, and text ignores mirroring.
TEST(SvgAttributes, ReadingTable) {
  CTestKindRegistration shapes(ANNKIND_SHAPE);
  CTestKindRegistration videos(ANNKIND_FLASH_VIDEO);
  CTestKindRegistration texts(ANNKIND_TEXT);
  struct Case {
    const char* element;
    LONG id;
    LONG expected;
  };
  const Case cases[] = {
      {R"x(<rect opacity="0.50"/>)x", ANNPROP_OPACITY, 127},
      {R"x(<rect opacity="1.5"/>)x", ANNPROP_OPACITY, 255},
      {R"x(<rect opacity="-0.2"/>)x", ANNPROP_OPACITY, 0},
      {R"x(<rect stroke-opacity="0.2"/>)x", ANNPROP_OPACITY, 51},
      {R"x(<rect/>)x", ANNPROP_OPACITY, 255},
      {R"x(<rect locked="1"/>)x", ANNPROP_LOCK_FLAGS, 30},
      {R"x(<rect locked="16"/>)x", ANNPROP_LOCK_FLAGS, 16},
      {R"x(<rect shortcut="page://Two" shortcutArea="1"/>)x", ANNPROP_LINK_AREA, 1},
      {R"x(<rect shortcut="page://Two" shortcutArea="7"/>)x", ANNPROP_LINK_AREA, 0},
      {R"x(<video shortcut="page://Two" shortcutArea="1"/>)x", ANNPROP_LINK_AREA, 0},
      {R"x(<rect soundtoken="a.wav" soundlaunch="3"/>)x", ANNPROP_SOUND_LAUNCH, 3},
      {R"x(<rect cloner="2"/>)x", ANNPROP_INFINITE_CLONER, 1},
      {R"x(<rect transform="rotate(10,0,0)scale(-1,1)"/>)x", ANNPROP_MIRROR_H, 1},
      {R"x(<rect transform=""/>)x", ANNPROP_MIRROR_H, 0},
      {R"x(<text transform="rotate(10,0,0)scale(-1,1)"/>)x", ANNPROP_MIRROR_H, 0},
  };
  for (const Case& c : cases) {
    IAnnotation4Base* parsed = nullptr;
    ASSERT_EQ(ParseAnnotationFromSvgText(c.element, nullptr, &parsed), S_OK) << c.element;
    AnyObject object(parsed);
    std::unique_ptr<CAnnProp> value(NewPropertyValue(c.id));
    ASSERT_EQ(object->GetProperty(*value), S_OK) << c.element;
    // No case expects -100, so a property that is neither a long nor a boolean fails the
    // comparison instead of passing by chance.
    LONG got = -100;
    if (auto* v = dynamic_cast<CLongProp*>(value.get())) got = v->Value();
    if (auto* v = dynamic_cast<CBoolProp*>(value.get())) got = v->Value();
    EXPECT_EQ(got, c.expected) << c.element;
  }
  EXPECT_EQ(CTestAnnotation().ReadSvg(nullptr), E_INVALIDARG);
}

// The whole script must be a page call: another statement after it, behind a semicolon or a line
// break, drops the attribute. Mode 0 writes each of these scripts, which shows that the filter
// belongs to the export and not to the object.
TEST(SvgAttributes, HtmlExportKeepsOnlyPageNavigationScripts) {
  struct Case {
    const char* script;
    bool kept;
  };
  const Case cases[] = {
      {"nextPage();", true},
      {"onPageNext(evt)", true},
      {"displayPageWithUpdate(evt, '12')", true},
      {"displayPageWithUpdate(evt, '1'); steal()", false},
      {"onPagePrev(evt)\nsteal()", false},
      {"location='http://example.org'", false},
  };
  for (const Case& c : cases) {
    Object object(new CTestAnnotation());
    object->SetScript(ANNPROP_ONMOUSEUP, QString::fromUtf8(c.script));
    const bool written = Written(object.get(), 4).find("onmouseup=") != std::string::npos;
    EXPECT_EQ(written, c.kept) << c.script;
    EXPECT_NE(Written(object.get(), 0).find("onmouseup="), std::string::npos) << c.script;
  }
}

// Gives each test its own temporary root, so that scratch files can be checked and a missing
// folder simulated. The folder is deleted with the fixture, after TearDown has set the old root
// back.
class PictureForm : public testing::Test {
 protected:
  void SetUp() override {
    // Saved before the assertion, because TearDown runs even when SetUp fails and would otherwise
    // set an empty root.
    m_previousRoot = GetTempRootFolder();
    ASSERT_TRUE(m_dir.isValid());
    SetTempRootFolder(CFolderPath(m_dir.path()));
  }
  void TearDown() override { SetTempRootFolder(m_previousRoot); }

  QTemporaryDir m_dir;
  CFolderPath m_previousRoot;
};

TEST_F(PictureForm, MirroredObjectsBecomePicturesInTheLegacyModes) {
  Object object(new CTestAnnotation());
  // The picture reaches 4 units before the frame and 3 past it: x is 10 - 4 = 6, and the width is
  // 33 - 6 = 27. The height follows in the same way, 23 - 6 = 17.
  object->SetRect(10, 10, 30, 20);
  object->SetMirrored(true, false);
  EXPECT_TRUE(object->MustWriteAsPicture(1));
  EXPECT_TRUE(object->MustWriteAsPicture(2));
  EXPECT_FALSE(object->MustWriteAsPicture(0));
  const std::string text = Written(object.get(), 1);
  EXPECT_EQ(text.rfind(R"x(<image xmlns:xlink="http://www.w3.org/1999/xlink" x="6.00" y="6.00" width="27.00" )x"
                       R"x(height="17.00" xlink:href="data:;base64,iVBOR)x",
                       0),
            0u)
      << text;
  EXPECT_EQ(text.substr(text.size() - 3), "\"/>");
  // The scratch file is gone.
  EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
}

TEST_F(PictureForm, AFailedRenderingAnswersAFailureAndWritesNothing) {
  // This folder is never created, so the scratch file cannot be written. WriteSvg must then fail
  // before anything reaches the writer, or the document would hold half an element.
  SetTempRootFolder(CFolderPath(m_dir.path() + QStringLiteral("/missing")));
  Object object(new CTestAnnotation());
  object->SetMirrored(true, false);
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  EXPECT_EQ(object->WriteSvg(2, writer, 0), E_FAIL);
  EXPECT_EQ(writer->GetString(), "");
}

// With area 1 the link encloses the element; with area 0 the element stands alone and a linked
// icon follows it. A missing target page writes no link around the object, but the icon still gets
// one, to page 1.
TEST(SvgAttributes, HtmlExportLinks) {
  struct Case {
    const char* link;
    LONG area;
    bool services;
    const char* before;
    const char* after;
  };
  // Only the start of the icon is compared. It sits at the left edge, with its bottom at 85 + 14.5
  // = 99.5, just inside the 100 unit frame.
  const std::string icon =
      R"x(<image x="0.00" y="85.00" width="14.50" height="14.50" xlink:href="data:;base64,R0lGOD)x";
  const Case cases[] = {
      {"page://Two", 1, true, R"x(<a onclick="displayPageWithUpdate(evt, &apos;3&apos;)">)x", "</a>"},
      {"page://Missing", 1, true, "", ""},
      {"previousPage();", 1, false, R"x(<a onclick="onPagePrev(evt)">)x", "</a>"},
      {"file://attachments/doc.pdf", 1, false, R"x(<a xlink:href="doc.pdf">)x", "</a>"},
      {"file://c:/doc.pdf", 1, false, R"x(<a xlink:href="c:/doc.pdf">)x", "</a>"},
      {"page://Missing", 0, true, "", R"x(<a onclick="displayPageWithUpdate(evt, &apos;1&apos;)">)x"},
      {"nextPage();", 0, false, "", "<a>"},
      {"http://example.org", 0, false, "", R"x(<a xlink:href="http://example.org">)x"},
  };
  for (const Case& c : cases) {
    // Declared outside the condition so that the fake lives until the object has been written, and
    // goes away before the next case.
    std::unique_ptr<CPlatformServicesFake> services;
    if (c.services) {
      services = std::make_unique<CPlatformServicesFake>();
      services->SetLinkTargetPage(QStringLiteral("page://Two"), 3);
    }
    Object object(new CTestAnnotation());
    object->SetRect(0, 0, 100, 100);
    object->SetProperty(CStringProp(ANNPROP_LINK, QString::fromUtf8(c.link)));
    object->SetProperty(CLongProp(ANNPROP_LINK_AREA, c.area));
    const std::string text = Written(object.get(), 4, 2);
    const std::string element =
        R"x(<rect x="0.00" y="0.00" width="100.00" height="100.00" transform="rotate(0.00,50.00,50.00)"/>)x";
    EXPECT_EQ(text.substr(0, strlen(c.before) + element.size()), c.before + element) << c.link;
    // The minimum keeps substr from throwing when the text is shorter than expected, so the case
    // is reported as a failed comparison.
    const std::string rest = text.substr(std::min(text.size(), strlen(c.before) + element.size()));
    if (c.area == 1) {
      EXPECT_EQ(rest, c.after) << c.link;
    } else {
      EXPECT_EQ(rest.substr(0, strlen(c.after) + icon.size()), c.after + icon) << c.link;
      EXPECT_EQ(rest.substr(rest.size() - 7), "\"/></a>") << c.link;
    }
  }
}

}  // namespace
