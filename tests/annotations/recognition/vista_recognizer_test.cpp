// The tablet recognizer's choice of recognizer and its recognition, against a fake collection.
#include "annotations/recognition/vista_recognizer.h"

#include <gtest/gtest.h>

#include "fake_ink_recognizers.h"

using namespace recognition_test;

namespace {

// Checks how the tablet recognizer picks a recognizer for a language and turns strokes into
// alternates. Apart from the last test, a fake collection is installed before Init, and its log
// shows what reached it. A recognition runs from Init through BeginRecognition and AddStroke to
// Recognize.
TEST(VistaRecognizer, ChoosesTheRecognizerOfTheLanguage) {
  struct Case {
    LANGID language;
    bool init;
    // Index in the installed list, or -1 when none was picked.
    int recognizer;
  };
  const Case cases[] = {{1041, true, 0}, {1028, true, 2}, {2052, true, 2}, {1042, false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // The middle recognizer reports no languages and has no list in the table.
    CFakeInkRecognizersInstalled fake(WithLanguages({{1041}, {}, {1028, 2052}}));
    CVistaRecognizer recognizer;
    EXPECT_EQ(recognizer.Init(c.language), c.init);
    // Each recognizer's languages end with -1, and one without languages adds nothing, not even a
    // -1. The table is complete even when Init fails, as for 1042.
    EXPECT_EQ(recognizer.GetLanguageTable(), (std::vector<int32_t>{1041, -1, 1028, 2052, -1}));
    EXPECT_EQ(fake.Log().lastRecognizer, c.recognizer);
    if (c.init) {
      EXPECT_EQ(fake.Log().factoid, QStringLiteral("(!IS_DEFAULT)"));
    }
    EXPECT_TRUE(recognizer.HasLanguage(2052));
    // The cast gives 65535, so the -1 separators must not pass for a language.
    EXPECT_FALSE(recognizer.HasLanguage(static_cast<LANGID>(-1)));
    EXPECT_FALSE(recognizer.HasLanguage(1042));
  }
}

TEST(VistaRecognizer, InitFailsWithoutRecognizersNamesOrContext) {
  {
    CFakeInkRecognizersInstalled fake(WithLanguages({}), true);
    EXPECT_FALSE(CVistaRecognizer().Init(1041));
  }
  {
    // The language matches, so only the missing name can make Init fail.
    FakeRecognizerSpec unnamed{{1041}};
    unnamed.named = false;
    CFakeInkRecognizersInstalled fake(std::vector<FakeRecognizerSpec>{unnamed});
    EXPECT_FALSE(CVistaRecognizer().Init(1041));
  }
  {
    FakeRecognizerSpec refusing{{1041}};
    refusing.makesContext = false;
    CFakeInkRecognizersInstalled fake(std::vector<FakeRecognizerSpec>{refusing});
    EXPECT_FALSE(CVistaRecognizer().Init(1041));
  }
}

TEST(VistaRecognizer, RecognisesStrokesIntoAtMostTwoAlternates) {
  CFakeInkRecognizersInstalled fake(WithLanguages({{1041}}));
  CVistaRecognizer recognizer;
  ASSERT_TRUE(recognizer.Init(1041));
  ASSERT_TRUE(recognizer.BeginRecognition(false, false));
  ASSERT_TRUE(recognizer.AddStroke({{1.9f, 2.2f}, {-3.7f, 4}}));
  ASSERT_TRUE(recognizer.AddStroke({{5, 6}}));
  EXPECT_TRUE(recognizer.EndRecognition());
  // Recognize appends, so an entry already there must survive in front.
  std::vector<QString> results{QStringLiteral("kept")};
  ASSERT_EQ(recognizer.Recognize(results), S_OK);
  EXPECT_EQ(results, (std::vector<QString>{"kept", "first", "second"}));
  EXPECT_EQ(fake.Log().lastMaxAlternates, 2);
  // Coordinates are cut towards zero, not rounded down: -3.7 becomes -3. Each stroke is a flat
  // list of x and y in turn.
  EXPECT_EQ(fake.Log().strokes, (std::vector<std::vector<LONG>>{{1, 2, -3, 4}, {5, 6}}));
  // A new recognition starts without the strokes of the last.
  ASSERT_TRUE(recognizer.BeginRecognition(false, false));
  ASSERT_TRUE(recognizer.AddStroke({{7, 8}}));
  results.clear();
  recognizer.Recognize(results);
  EXPECT_EQ(fake.Log().strokes, (std::vector<std::vector<LONG>>{{7, 8}}));
}

TEST(VistaRecognizer, WithoutInitNothingWorks) {
  CVistaRecognizer recognizer;
  std::vector<QString> results;
  EXPECT_FALSE(recognizer.BeginRecognition(false, false));
  EXPECT_FALSE(recognizer.AddStroke({{1, 1}}));
  EXPECT_EQ(recognizer.Recognize(results), E_FAIL);
}

}  // namespace
