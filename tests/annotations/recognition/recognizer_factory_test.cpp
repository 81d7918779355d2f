// The factory's choice for the user-interface and recognition languages, and ink to text.
#include "annotations/recognition/recognizer_factory.h"

#include <gtest/gtest.h>

#include "annotations/annotation_factory.h"
#include "annotations/recognition/calligrapher.h"
#include "annotations/recognition/vista_recognizer.h"
#include "annotations/test_kind.h"
#include "core/lang/language_settings.h"
#include "fake_ink_recognizers.h"
#include "recognition_fixture.h"

using namespace recognition_test;

namespace {

// Checks which recognizer the factory makes for a pair of user-interface and recognition
// languages, and what text ink gives through it. The fixture fills a folder with two engine
// libraries and a vocabulary and sets kBoardKey to it, so that the engine cases load from there.
// The language settings outlive a test: the member initializers save them before a test changes
// them, and the destructor puts them back and removes the key. The tests then read from the engine
// log which library was loaded and which calls it got.
class RecognizerFactory : public ::testing::Test {
 protected:
  RecognizerFactory() : m_board(QStringLiteral("factory-board")) {
    m_board.AddLibrary(QStringLiteral("Callig.so"));
    m_board.AddLibrary(QStringLiteral("Languages/CalligFrn.so"));
    m_board.AddVocabulary(QStringLiteral("Calligrapher.voc"));
    SetFolderValue(kBoardKey, m_board.Root());
  }
  ~RecognizerFactory() override {
    RemoveKey(kBoardKey);
    GetLanguageSettings().SetLanguageId(m_ui, false);
    GetLanguageSettings().SetRecognitionLanguageId(m_recognition, false);
  }
  static void Languages(LANGID ui, LANGID recognition) {
    GetLanguageSettings().SetLanguageId(ui, false);
    GetLanguageSettings().SetRecognitionLanguageId(recognition, false);
  }

  LANGID m_ui = GetLanguageSettings().GetLanguageId();
  LANGID m_recognition = GetLanguageSettings().GetRecognitionLanguageId();
  CBoardFolder m_board;
  CEngineLog m_log;
};

enum class Made { Tablet, Engine, None };

// Both languages count. With tablets, 1041/1036 still gives the tablet recognizer because of the
// user-interface language, while 1036/1036 and 4105/1041 go to an engine. Without tablets,
// 1041/1041 gets the default engine only if the fallback is allowed, but 1041/1036 gets the French
// library without it.
TEST_F(RecognizerFactory, ChoosesByLanguages) {
  struct Case {
    LANGID ui, recognition;
    bool tablets, fallback;
    Made made;
    const char* library;  // the engine library loaded, for Made::Engine
  };
  const Case cases[] = {
      {1041, 1041, true, false, Made::Tablet, ""},
      {1041, 1041, false, true, Made::Engine, "/Callig.so"},
      {1041, 1041, false, false, Made::None, ""},
      {1036, 1036, true, false, Made::Engine, "/Languages/CalligFrn.so"},
      {1041, 1036, true, false, Made::Tablet, ""},
      {1041, 1036, false, false, Made::Engine, "/Languages/CalligFrn.so"},
      {1042, 1036, true, false, Made::Engine, "/Languages/CalligFrn.so"},  // no recognizer for Korean
      {4105, 1041, true, true, Made::Engine, "/Callig.so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ui << " " << c.recognition << " tablets " << c.tablets);
    Languages(c.ui, c.recognition);
    // Installed anew for each case and declared before the recognizer, so the recognizer is
    // destroyed while the fake is still in place.
    CFakeInkRecognizersInstalled fake(WithLanguages({{1041}, {2052}}), !c.tablets);
    // Drops the lines of the previous case; otherwise the count of "create" lines below would
    // include them.
    m_log.Clear();
    std::unique_ptr<IKAVRAInkRecognizer> made = CreateInkRecognizer(c.fallback);
    switch (c.made) {
      case Made::Tablet: EXPECT_NE(dynamic_cast<CVistaRecognizer*>(made.get()), nullptr); break;
      case Made::Engine: {
        ASSERT_NE(dynamic_cast<CCalligrapher*>(made.get()), nullptr);
        const QStringList create = m_log.Lines(QStringLiteral("create"));
        // Must stop the test on failure, because the next line reads element 0. One line also
        // shows that no second library was tried and kept a context.
        ASSERT_EQ(create.size(), 1);
        EXPECT_TRUE(create[0].endsWith(QString::fromUtf8(c.library))) << create[0].toStdString();
        break;
      }
      case Made::None: EXPECT_EQ(made, nullptr); break;
    }
  }
  // 1028, 2052 and 3076 share the same primary language (their low ten bits are 4), yet 3076 is
  // refused, so the test goes by the full identifier.
  EXPECT_TRUE(IsEastAsianRecognitionLanguage(1028) && IsEastAsianRecognitionLanguage(2052));
  EXPECT_FALSE(IsEastAsianRecognitionLanguage(1031) || IsEastAsianRecognitionLanguage(3076));
}

// The objects are reference counted, so the pointer gives up its reference with Release instead of
// delete. unique_ptr does not call this for null.
struct Released {
  void operator()(IAnnotation4Base* object) const { object->Release(); }
};
using Object = std::unique_ptr<IAnnotation4Base, Released>;

// A pen stroke along x from 0 to 100 through every tenth unit; with a gap, the eraser has cut it
// between 45 and 55 into two strokes.
Object PenLine(bool gap) {
  Object pen(CreateAnnotationOfKind(ANNKIND_PEN, nullptr));
  std::vector<Gdiplus::PointF> line;
  for (int x = 0; x <= 100; x += 10) line.emplace_back(static_cast<float>(x), 0.0f);
  pen->SetPoints(line);
  RECT changed{};
  if (gap) pen->EraseAtPoint(50, 0, 5, &changed);
  return pen;
}

TEST_F(RecognizerFactory, RecognisesInkStrokeByStroke) {
  Languages(4105, 4105);
  std::unique_ptr<IKAVRAInkRecognizer> recognizer = CreateInkRecognizer(false);
  ASSERT_NE(recognizer, nullptr);
  // Two words, the first with two alternatives. The second result takes "link" and repeats "text",
  // which has no other alternative.
  m_log.Answer("ink|link;text");
  // Creating the recognizer has already logged its own calls, and the whole log is compared below.
  m_log.Clear();
  Object pen = PenLine(true);
  std::vector<QString> results;
  ASSERT_EQ(RecognizeInkAnnotation(pen.get(), recognizer.get(), results), S_OK);
  EXPECT_EQ(results, (std::vector<QString>{"ink text", "link text"}));
  // x is stretched in single precision and truncated: 90 becomes 116.99999, so 116.
  EXPECT_EQ(m_log.Lines().join(u'/').toStdString(),
            QStringList({"open 12 0 100 0 0 0", "stroke 6 0,0 13,0 26,0 39,0 52,0 58,0",
                         "stroke 6 71,0 78,0 91,0 104,0 116,0 130,0", "close"})
                .join(u'/')
                .toStdString());

  // A single point is one stroke of one point.
  m_log.Clear();
  Object dot(CreateAnnotationOfKind(ANNKIND_PEN, nullptr));
  // 5 times 1.3 is 6.5, cut to 6, while y stays 5: only x is stretched.
  dot->SetPoints({{5, 5}});
  RecognizeInkAnnotation(dot.get(), recognizer.get(), results);
  EXPECT_EQ(m_log.Lines(QStringLiteral("stroke")), QStringList{"stroke 1 6,5"});
}

TEST_F(RecognizerFactory, RecognitionErrors) {
  Languages(4105, 4105);
  std::unique_ptr<IKAVRAInkRecognizer> recognizer = CreateInkRecognizer(false);
  ASSERT_NE(recognizer, nullptr);
  std::vector<QString> results;
  // Valid ink, so that the failures below can only come from the recognizer passed with it.
  Object pen = PenLine(false);
  EXPECT_EQ(RecognizeInkAnnotation(nullptr, recognizer.get(), results), E_INVALIDARG);
  EXPECT_EQ(RecognizeInkAnnotation(pen.get(), nullptr, results), E_INVALIDARG);
  // An object without points of its own answers GetPoints with E_NOTIMPL, passed on unchanged.
  Object rect(new CTestAnnotation);
  EXPECT_EQ(RecognizeInkAnnotation(rect.get(), recognizer.get(), results), E_NOTIMPL);
  // Built directly and not by the factory, so it has no engine loaded.
  CCalligrapher empty;
  EXPECT_EQ(RecognizeInkAnnotation(pen.get(), &empty, results), E_FAIL);
}

}  // namespace
