// Property values and the property ids through the test kind: every id's get and set, the kinds
// the table leaves out, and the resolved paths through the working-folder service.
#include "annotations/annotation_props.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "annotations/test_kind.h"
#include "fakes/temp_file_manager_fake.h"

namespace {
using Object = TestObject;

// Checks property values first on their own and then through objects of the test kind. A value
// pairs an id with content of one class: SetProperty takes the content out of it and GetProperty
// writes an answer into it, so most checks set with one value and read back with another. Show and
// Parse turn values to and from text, which lets one table hold numbers, flags and strings side by
// side. The path tests build a folder on disk and hand it to a fake service, which is declared
// before the objects that use it and so outlives them.
TEST(AnnotationProps, ResetMarkers) {
  std::vector<std::unique_ptr<CAnnProp>> values;
  // The marker depends on the id as well as the class: two longs that both hold 4 reset to -1
  // under the lock flags and to 0 under the line width.
  values.emplace_back(new CLongProp(ANNPROP_LOCK_FLAGS, 4));
  values.emplace_back(new CLongProp(ANNPROP_LINE_WIDTH, 4));
  values.emplace_back(new CColorProp(ANNPROP_COLOR, 0x123456));
  values.emplace_back(new CFloatProp(ANNPROP_DRAWN_WIDTH, 2.5f));
  values.emplace_back(new CBoolProp(ANNPROP_MIRROR_H, true));
  values.emplace_back(new CStringProp(ANNPROP_COMMENT, QStringLiteral("x")));
  values.emplace_back(new CLineCapProp(ANNPROP_START_CAP, LINECAP_ARROW));
  values.emplace_back(new CDashStyleProp(ANNPROP_DASH_STYLE, DASH_DOT));
  const std::vector<std::string> expected = {"-1", "0", "-2", "0", "0", "?", "255", "5"};
  for (size_t i = 0; i < values.size(); ++i) {
    values[i]->Reset();
    std::string text;
    if (auto* v = dynamic_cast<CLongProp*>(values[i].get())) text = std::to_string(v->Value());
    if (auto* v = dynamic_cast<CColorProp*>(values[i].get())) text = std::to_string(v->Value());
    if (auto* v = dynamic_cast<CFloatProp*>(values[i].get())) text = std::to_string(static_cast<int>(v->Value()));
    if (auto* v = dynamic_cast<CBoolProp*>(values[i].get())) text = std::to_string(v->Value());
    if (auto* v = dynamic_cast<CStringProp*>(values[i].get())) text = v->Value().toStdString();
    if (auto* v = dynamic_cast<CLineCapProp*>(values[i].get())) text = std::to_string(v->Value());
    if (auto* v = dynamic_cast<CDashStyleProp*>(values[i].get())) text = std::to_string(v->Value());
    EXPECT_EQ(text, expected[i]) << "value " << i;
  }
}

// Clone carries over id and content, whereas Assign takes the content, leaves the target's id
// alone, and does nothing when the source is of another class.
TEST(AnnotationProps, CloneEqualsAndAssignStayWithinOneClass) {
  const CLongProp four(ANNPROP_LINE_WIDTH, 4);
  std::unique_ptr<CAnnProp> copy(four.Clone());
  EXPECT_EQ(copy->GetId(), ANNPROP_LINE_WIDTH);
  EXPECT_TRUE(copy->Equals(four));
  // Equal values under other ids are equal; values of other classes never are.
  EXPECT_TRUE(CLongProp(ANNPROP_OPACITY, 4).Equals(four));
  EXPECT_FALSE(CLineCapProp(ANNPROP_LINE_WIDTH, 4).Equals(four));
  CLongProp target(ANNPROP_OPACITY, 9);
  target.Assign(CLineCapProp(ANNPROP_OPACITY, 20));
  EXPECT_EQ(target.Value(), 9);
  target.Assign(four);
  EXPECT_EQ(target.Value(), 4);
  EXPECT_EQ(target.GetId(), ANNPROP_OPACITY);
  EXPECT_FALSE(CStringProp(7, QStringLiteral("A")).Equals(CStringProp(7, QStringLiteral("a"))));
}

// Counts references through the return value of AddRef, with a Release afterwards to undo the
// probe. The new shape starts at 1 and value makes it 2, so the first probe returns 3; copy and
// clone make it 4, so the second returns 5.
TEST(AnnotationProps, TextShapeHoldsOneReferenceAndIsNeverEqual) {
  auto* shape = new CTestAnnotation();
  {
    CTextShape value(ANNPROP_TEXT_SHAPE, shape, 0.1f, 0.2f, 0.8f, 0.7f);
    EXPECT_EQ(shape->AddRef(), 3u);
    shape->Release();
    CTextShape copy(value);
    std::unique_ptr<CAnnProp> clone(value.Clone());
    EXPECT_EQ(shape->AddRef(), 5u);
    shape->Release();
    EXPECT_FALSE(copy.Equals(value));
    copy.Reset();
    EXPECT_EQ(copy.Shape(), nullptr);
    EXPECT_EQ(copy.layoutWidth, 0.8f);
    CTextShape assigned(ANNPROP_TEXT_SHAPE);
    assigned.Assign(value);
    EXPECT_EQ(assigned.Shape(), shape);
    EXPECT_EQ(assigned.layoutY, 0.2f);
  }
  // The creator's own reference is the last one left; a holder that failed to give its own back
  // would keep this above 0.
  EXPECT_EQ(shape->Release(), 0u);
}

// The ids the base answers, a value to set, and what reading gives afterwards ("" = the set value).
struct BaseCase {
  LONG id;
  const char* initial;  // the answer of a new object, or "E_NOTIMPL"
  const char* set;      // the value set, or "" when the id cannot be set
  const char* after;
};

// Gives the text that the table compares. Strings are quoted so that an empty one reads as '' and
// cannot be mistaken for an empty table entry.
std::string Show(CAnnProp& value) {
  if (auto* v = dynamic_cast<CLongProp*>(&value)) return std::to_string(v->Value());
  if (auto* v = dynamic_cast<CColorProp*>(&value)) return std::to_string(v->Value());
  if (auto* v = dynamic_cast<CBoolProp*>(&value)) return v->Value() ? "true" : "false";
  if (auto* v = dynamic_cast<CStringProp*>(&value)) return "'" + v->Value().toStdString() + "'";
  return "?";
}

std::unique_ptr<CAnnProp> Parse(LONG id, const std::string& text) {
  std::unique_ptr<CAnnProp> value(NewPropertyValue(id));
  if (auto* v = dynamic_cast<CLongProp*>(value.get())) v->SetValue(std::stoi(text));
  if (auto* v = dynamic_cast<CColorProp*>(value.get())) v->SetValue(std::stoi(text));
  if (auto* v = dynamic_cast<CBoolProp*>(value.get())) v->SetValue(text == "true");
  // Drops the quotes that Show would add: 'note' has 6 characters, and 4 of them are kept from
  // index 1.
  if (auto* v = dynamic_cast<CStringProp*>(value.get()))
    v->SetValue(QString::fromStdString(text.substr(1, text.size() - 2)));
  return value;
}

// Takes a new object for each row, reads the initial answer, sets the row's value and reads it
// back. The rows also mark their ids as covered, so the second loop can try the rest.
TEST(AnnotationProps, EveryIdThroughTheTestKind) {
  const BaseCase cases[] = {
      {ANNPROP_COLOR, "-2", "255", ""},
      {ANNPROP_OPACITY, "255", "300", "255"},
      {ANNPROP_LOCK_FLAGS, "0", "30", ""},
      {ANNPROP_INFINITE_CLONER, "false", "true", ""},
      {ANNPROP_OBJECT_ID, "-1", "17", ""},
      {ANNPROP_COMMENT, "E_NOTIMPL", "'note'", ""},
      {ANNPROP_LINK, "''", "'nextPage();'", ""},
      {ANNPROP_LINK_RESOLVED, "E_NOTIMPL", "", ""},
      {ANNPROP_LINK_AREA, "0", "2", "0"},
      {ANNPROP_SOUND, "''", "'bell.wav'", ""},
      {ANNPROP_SOUND_LAUNCH, "0", "1", ""},
      {ANNPROP_SOUND_RESOLVED, "E_NOTIMPL", "", ""},
      {ANNPROP_FLAG_14, "false", "", ""},
      {ANNPROP_SNAP_HINT, "E_NOTIMPL", "'grid'", ""},
      {ANNPROP_FLAG_22, "true", "", ""},
      {ANNPROP_BOARDMERE_DATA, "''", "'<x/>'", ""},
      {ANNPROP_MIRROR_H, "false", "true", ""},
      {ANNPROP_MIRROR_V, "false", "true", ""},
      {ANNPROP_ONCLICK, "E_NOTIMPL", "", ""},
      {ANNPROP_ONMOUSEDOWN, "E_NOTIMPL", "", ""},
      {ANNPROP_ONMOUSEMOVE, "E_NOTIMPL", "", ""},
      {ANNPROP_ONMOUSEUP, "E_NOTIMPL", "", ""},
      {ANNPROP_METADATA_TOKEN, "''", "'meta.xml'", ""},
      {ANNPROP_METADATA_RESOLVED, "E_NOTIMPL", "", ""},
  };
  std::vector<bool> covered(kAnnPropLimit, false);
  for (const BaseCase& c : cases) {
    // Ids serve as indexes here, so a row's id has to be below kAnnPropLimit.
    covered[static_cast<size_t>(c.id)] = true;
    Object object(new CTestAnnotation());
    std::unique_ptr<CAnnProp> value(NewPropertyValue(c.id));
    ASSERT_TRUE(value) << c.id;
    const HRESULT got = object->GetProperty(*value);
    EXPECT_EQ(got == E_NOTIMPL ? "E_NOTIMPL" : Show(*value), c.initial) << c.id;
    if (*c.set == 0) {
      EXPECT_EQ(object->SetProperty(*value), E_NOTIMPL) << c.id;
      continue;
    }
    EXPECT_EQ(object->SetProperty(*Parse(c.id, c.set)), S_OK) << c.id;
    // Reading into a new value makes sure that the content compared comes from the object and not
    // from the value that was set.
    std::unique_ptr<CAnnProp> read(NewPropertyValue(c.id));
    EXPECT_EQ(object->GetProperty(*read), S_OK) << c.id;
    // An after text stands where the object stores something other than it was handed: opacity 300
    // reads back as 255, and link area 2 as 0.
    EXPECT_EQ(Show(*read), *c.after ? c.after : c.set) << c.id;
  }
  // Every other id is a kind's own: the test kind answers E_NOTIMPL and leaves the value alone.
  for (LONG id = 0; id < kAnnPropLimit + 2; ++id) {
    // The loop runs two ids past the limit, so the range test has to come before the index into
    // covered.
    if (id < kAnnPropLimit && covered[static_cast<size_t>(id)]) continue;
    Object object(new CTestAnnotation());
    std::unique_ptr<CAnnProp> value(NewPropertyValue(id));
    // Stands in when NewPropertyValue gives null for an id; its 42 then shows whether the object
    // wrote to it.
    CLongProp fallback(id, 42);
    CAnnProp& asked = value ? *value : fallback;
    EXPECT_EQ(object->GetProperty(asked), E_NOTIMPL) << id;
    EXPECT_EQ(object->SetProperty(asked), E_NOTIMPL) << id;
    if (!value) {
      EXPECT_EQ(fallback.Value(), 42);
    }
  }
}

// A kind may change or refuse what another accepts. A link area of 1 is kept by the flash kind but
// stored as 0 by the flash video kind, and a highlighter refuses opacity altogether.
TEST(AnnotationProps, SettingClampsAndFiltersByKind) {
  struct Case {
    LONG kind;
    LONG id;
    LONG set;
    HRESULT result;
    // What a reader preset to 99 holds afterwards, so 99 in the table means that reading wrote
    // nothing.
    LONG after;
  };
  const Case cases[] = {
      {0, ANNPROP_OPACITY, -5, S_OK, 0},
      {0, ANNPROP_OPACITY, 128, S_OK, 128},
      {ANNKIND_FLASH_VIDEO, ANNPROP_LINK_AREA, 1, S_OK, 0},
      {ANNKIND_FLASH, ANNPROP_LINK_AREA, 1, S_OK, 1},
      {ANNKIND_FLASH, ANNPROP_SOUND_LAUNCH, 1, S_OK, 0},
      {ANNKIND_FLASH_VIDEO, ANNPROP_SOUND_LAUNCH, 1, S_OK, 0},
      {ANNKIND_SHAPE, ANNPROP_SOUND_LAUNCH, 2, S_OK, 0},
      {ANNKIND_HIGHLIGHTER, ANNPROP_OPACITY, 10, E_NOTIMPL, 99},
      {ANNKIND_PICTURE, ANNPROP_COLOR, 10, E_NOTIMPL, 99},
      {ANNKIND_FANCY_PEN, ANNPROP_COLOR, 10, E_NOTIMPL, 99},
  };
  for (const Case& c : cases) {
    Object object(new CTestAnnotation(nullptr, c.kind));
    const bool colour = c.id == ANNPROP_COLOR;
    std::unique_ptr<CAnnProp> set(colour ? static_cast<CAnnProp*>(new CColorProp(c.id, c.set))
                                         : new CLongProp(c.id, c.set));
    EXPECT_EQ(object->SetProperty(*set), c.result) << c.kind << "/" << c.id;
    CLongProp read(c.id, 99);
    CColorProp readColour(c.id, 99);
    object->GetProperty(colour ? static_cast<CAnnProp&>(readColour) : read);
    EXPECT_EQ(colour ? readColour.Value() : read.Value(), c.after) << c.kind << "/" << c.id;
  }
}

// Setting a link that is not recognised drops its text: reading gives an empty string, and the
// resolved link then answers E_NOTIMPL.
TEST(AnnotationProps, UnrecognisedLinksAreStoredEmptyAndTheKindIsKept) {
  Object object(new CTestAnnotation());
  object->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("nextPage();")));
  EXPECT_EQ(object->LinkKind(), LINKKIND_NEXT_PAGE);
  object->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("javascript:alert(1)")));
  CStringProp link(ANNPROP_LINK, QStringLiteral("x"));
  EXPECT_EQ(object->GetProperty(link), S_OK);
  EXPECT_EQ(link.Value(), QString());
  CStringProp resolved(ANNPROP_LINK_RESOLVED);
  EXPECT_EQ(object->GetProperty(resolved), E_NOTIMPL);
}

// A handled id with a value of the wrong class gives E_INVALIDARG in both directions, as opposed
// to the E_NOTIMPL of an id that is not handled.
TEST(AnnotationProps, AValueOfTheWrongClassIsRefused) {
  Object object(new CTestAnnotation());
  CStringProp wrong(ANNPROP_OPACITY, QStringLiteral("1"));
  EXPECT_EQ(object->SetProperty(wrong), E_INVALIDARG);
  EXPECT_EQ(object->GetProperty(wrong), E_INVALIDARG);
  EXPECT_EQ(object->Opacity(), 255);
}

class ResolvedPaths : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // Has to run before Touch, which opens files but creates no folders.
    QDir(m_dir.path()).mkpath(QStringLiteral("attachments/sub"));
    Touch(QStringLiteral("attachments/sub/report.pdf"));
    Touch(QStringLiteral("bell.wav"));
    Touch(QStringLiteral("secret.txt"));
    // This link lies inside attachments but leads back up to the root folder, so a path through it
    // looks contained until the link is followed.
    QFile::link(m_dir.path(), m_dir.path() + QStringLiteral("/attachments/up"));
  }
  void Touch(const QString& name) {
    QFile file(m_dir.path() + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QString Path(const QString& name) const {
    // canonicalFilePath gives an empty string for a file that does not exist, so a name missing
    // from SetUp would turn an expected path into an expected refusal.
    return QFileInfo(m_dir.path() + QLatin1Char('/') + name).canonicalFilePath();
  }

  QTemporaryDir m_dir;
};

// Scheme and folder name match without regard to case, and backslashes count as separators. Paths
// that leave attachments give S_OK with an empty value, so a caller must look at the text and not
// just at the result.
TEST_F(ResolvedPaths, AttachmentLinksResolveOnlyInsideTheAttachmentsFolder) {
  CTempFileManagerFake files(m_dir.path());
  struct Case {
    const char* link;
    QString expected;
  };
  const Case cases[] = {
      {"file://attachments/sub/report.pdf", Path(QStringLiteral("attachments/sub/report.pdf"))},
      {"FILE://Attachments\\sub\\report.pdf", Path(QStringLiteral("attachments/sub/report.pdf"))},
      {"file://attachments/../secret.txt", QString()},
      {"file://attachments/sub/../../secret.txt", QString()},
      {"file://attachments/up/secret.txt", QString()},
      {"http://example.org/a", QStringLiteral("http://example.org/a")},
  };
  // secret.txt does exist, so the empty answers come from where it lies and not from a missing
  // file.
  for (const Case& c : cases) {
    Object object(new CTestAnnotation(&files));
    object->SetProperty(CStringProp(ANNPROP_LINK, QString::fromUtf8(c.link)));
    CStringProp resolved(ANNPROP_LINK_RESOLVED);
    EXPECT_EQ(object->GetProperty(resolved), S_OK) << c.link;
    EXPECT_EQ(resolved.Value(), c.expected) << c.link;
  }
}

// With the service, the sound name is joined to the folder and a metadata path that climbs out
// reads as empty. Without it, the sound name comes back as it was set, metadata gives E_NOTIMPL
// and an attachment link gives E_INVALIDARG.
TEST_F(ResolvedPaths, SoundAndMetadataResolveThroughTheService) {
  CTempFileManagerFake files(m_dir.path());
  Object withFiles(new CTestAnnotation(&files));
  Object without(new CTestAnnotation());
  for (CTestAnnotation* object : {withFiles.get(), without.get()}) {
    object->SetProperty(CStringProp(ANNPROP_SOUND, QStringLiteral("bell.wav")));
    object->SetProperty(CStringProp(ANNPROP_METADATA_TOKEN, QStringLiteral("../secret.txt")));
  }
  CStringProp sound(ANNPROP_SOUND_RESOLVED), metadata(ANNPROP_METADATA_RESOLVED);
  EXPECT_EQ(withFiles->GetProperty(sound), S_OK);
  EXPECT_EQ(sound.Value(), m_dir.path() + QStringLiteral("/bell.wav"));
  EXPECT_EQ(withFiles->GetProperty(metadata), S_OK);
  EXPECT_EQ(metadata.Value(), QString());
  EXPECT_EQ(without->GetProperty(sound), S_OK);
  EXPECT_EQ(sound.Value(), QStringLiteral("bell.wav"));
  EXPECT_EQ(without->GetProperty(metadata), E_NOTIMPL);

  without->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("file://attachments/sub/report.pdf")));
  CStringProp link(ANNPROP_LINK_RESOLVED);
  EXPECT_EQ(without->GetProperty(link), E_INVALIDARG);
}

}  // namespace
