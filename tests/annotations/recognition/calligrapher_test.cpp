// The per-language engine's recognizer against the scripted engine: which files are loaded for a
// language, the calls and their order, point thinning, answers and dictionaries.
#include "annotations/recognition/calligrapher.h"

#include <gtest/gtest.h>

#include "recognition_fixture.h"

using namespace recognition_test;

namespace {

// Checks CCalligrapher from two sides: by what its methods return and by the lines the scripted
// engine writes to a log. The fixture builds a board folder and names it in the registry, which is
// where loading looks for libraries and vocabularies. Answers and result codes go to the engine
// through environment variables, set before the call that needs them. Registry, environment and
// log file outlast a single recognizer, so tests clear the log wherever earlier calls would
// disturb a comparison.
struct FilesCase {
  LANGID language;
  bool fallback;
  const char* library;  // relative to the board folder; empty: nothing loads
  const char* vocabulary;
};

// The full language id counts, not just the primary language: 1034 and 3082 are both Spanish, yet
// only 3082 gets the Spanish engine. 1053 (Swedish) uses the German files even without fallback.
// 1041 stands here with both flag values: without fallback nothing loads, with it the English
// engine does.
const FilesCase kFilesCases[] = {
    {1031, false, "Languages/CalligGer.so", "Languages/CgrGer250k.voc"},
    {1053, false, "Languages/CalligGer.so", "Languages/CgrGer250k.voc"},
    {3082, false, "Languages/CalligSpn.so", "Languages/CgrSpn430k.voc"},
    {1110, true, "Languages/CalligSpn.so", "Languages/CgrSpn430k.voc"},
    {1034, false, "Callig.so", "Calligrapher.voc"},  // Spanish, traditional sort: the English engine
    {1036, false, "Languages/CalligFrn.so", "Languages/CgrFrn200k.voc"},
    {1040, false, "Languages/CalligIta.so", "Languages/CgrItl200k.voc"},
    {1043, false, "Languages/CalligDut.so", "Languages/CgrDut170k.voc"},
    {1046, false, "Languages/CalligPt.so", "Languages/CgrPt135k.voc"},
    {4105, false, "Callig.so", "Calligrapher.voc"},
    {1041, false, "", ""},
    {1041, true, "Callig.so", "Calligrapher.voc"},
    {2052, false, "", ""},
    {1025, true, "Callig.so", "Calligrapher.voc"},
};

// Both members are built before the constructor body runs, so the log is already empty and the
// folder exists when files are added. On the way out the keys are removed first, and only then
// does m_board delete the folder they name.
class Calligrapher : public ::testing::Test {
 protected:
  Calligrapher() : m_board(QStringLiteral("board")) {
    // Each of these files is a copy of the same scripted library, so the path in the log is what
    // tells one engine from another.
    for (const char* library :
         {"Callig.so", "Languages/CalligGer.so", "Languages/CalligSpn.so", "Languages/CalligFrn.so",
          "Languages/CalligIta.so", "Languages/CalligDut.so", "Languages/CalligPt.so"})
      m_board.AddLibrary(QString::fromUtf8(library));
    for (const char* vocabulary :
         {"Calligrapher.voc", "Languages/CgrGer250k.voc", "Languages/CgrSpn430k.voc", "Languages/CgrFrn200k.voc",
          "Languages/CgrItl200k.voc", "Languages/CgrDut170k.voc", "Languages/CgrPt135k.voc"})
      m_board.AddVocabulary(QString::fromUtf8(vocabulary));
    SetFolderValue(kBoardKey, m_board.Root());
  }
  ~Calligrapher() override {
    RemoveKey(kBoardKey);
    // Only one test sets this key. RemoveKey ignores the result, so it does no harm when the key
    // is absent.
    RemoveKey(kService7Key);
  }

  // A recognizer with the English engine and its vocabulary, the log emptied after loading.
  std::unique_ptr<CCalligrapher> Loaded() {
    auto recognizer = std::make_unique<CCalligrapher>();
    EXPECT_TRUE(recognizer->LoadEngineForLanguage(4105, false));
    // Loading itself writes create and loaddict lines. Without this, tests that compare the whole
    // log would have to list them too.
    m_log.Clear();
    return recognizer;
  }

  CBoardFolder m_board;
  CEngineLog m_log;
};

TEST_F(Calligrapher, ChoosesLibraryAndVocabularyByLanguage) {
  for (const FilesCase& c : kFilesCases) {
    SCOPED_TRACE(testing::Message() << c.language << " fallback " << c.fallback);
    // The checks below expect exactly one create and one loaddict line, so the lines of the
    // previous row must go.
    m_log.Clear();
    {
      CCalligrapher recognizer;
      const bool expected = *c.library != 0;
      ASSERT_EQ(recognizer.LoadEngineForLanguage(c.language, c.fallback), expected);
      if (!expected) {
        // An empty log shows that no engine was created at all, not merely that the load was
        // reported as failed.
        EXPECT_TRUE(m_log.Lines().isEmpty());
        continue;
      }
      EXPECT_EQ(recognizer.GetVocabularyPath(), m_board.Root() + QString::fromUtf8(c.vocabulary));
    }
    const QStringList create = m_log.Lines(QStringLiteral("create"));
    ASSERT_EQ(create.size(), 1);
    // The leading slash makes the whole file name count, so for 4105 the line must end in
    // "/Callig.so".
    EXPECT_TRUE(create[0].endsWith(u'/' + QString::fromUtf8(c.library))) << create[0].toStdString();
    const QStringList dict = m_log.Lines(QStringLiteral("loaddict"));
    ASSERT_EQ(dict.size(), 1);
    // The space before the name matters: a logged path would have a slash there. Each vocabulary
    // holds its own relative path as text, so this match shows that the file's contents reached
    // the engine.
    EXPECT_TRUE(dict[0].endsWith(u' ' + QString::fromUtf8(c.vocabulary)));
  }
}

TEST_F(Calligrapher, FallsBackToTheServiceFolderThenTheDefaultEngine) {
  CBoardFolder service(QStringLiteral("service"));
  // In the service folder the language files lie directly in the root, not under Languages as in
  // the board folder.
  service.AddLibrary(QStringLiteral("CalligGer.so"));
  service.AddVocabulary(QStringLiteral("CgrGer250k.voc"));
  // The path is absolute but does not exist, so the search has to move on to the service key.
  SetFolderValue(kBoardKey, QStringLiteral("/nonexistent/board"));
  SetFolderValue(kService7Key, service.Root());
  {
    CCalligrapher recognizer;
    ASSERT_TRUE(recognizer.LoadEngineForLanguage(1031, false));
    EXPECT_EQ(recognizer.GetVocabularyPath(), service.Root() + QStringLiteral("CgrGer250k.voc"));
  }
  // Without a German engine there, the default engine of the service folder is used, whose
  // vocabulary is missing: the engine still counts. (A folder of its own: a library once loaded
  // may stay loaded under its path.)
  CBoardFolder defaultOnly(QStringLiteral("service-default"));
  defaultOnly.AddLibrary(QStringLiteral("Callig.so"));
  SetFolderValue(kService7Key, defaultOnly.Root());
  CCalligrapher recognizer;
  ASSERT_TRUE(recognizer.LoadEngineForLanguage(1031, false));
  EXPECT_TRUE(recognizer.GetVocabularyPath().isEmpty()) << recognizer.GetVocabularyPath().toStdString();
  // The log still holds the create line of the first recognizer, so only the last one belongs to
  // this load.
  EXPECT_TRUE(m_log.Lines(QStringLiteral("create")).last().endsWith(QStringLiteral("service-default/Callig.so")));
}

TEST_F(Calligrapher, RefusesRelativeFoldersAndIncompleteLibraries) {
  // A relative board folder would make the library depend on the current folder.
  SetFolderValue(kBoardKey, QStringLiteral("board"));
  EXPECT_FALSE(CCalligrapher().LoadEngineForLanguage(1031, false));
  CBoardFolder incomplete(QStringLiteral("incomplete"));
  incomplete.AddLibrary(QStringLiteral("Callig.so"), INCOMPLETE_ENGINE_PATH);
  CCalligrapher recognizer;
  // LoadEngine takes the full path of a library, so the registry plays no part in this half of the
  // test.
  EXPECT_FALSE(recognizer.LoadEngine(incomplete.Root() + QStringLiteral("Callig.so")));
  EXPECT_FALSE(recognizer.HasEngine());
  // Covers both attempts: neither the relative folder nor the incomplete library got as far as
  // creating an engine.
  EXPECT_TRUE(m_log.Lines(QStringLiteral("create")).isEmpty());
}

TEST_F(Calligrapher, CallsTheEngineInOrder) {
  {
    auto recognizer = Loaded();
    m_log.Answer("word");
    ASSERT_TRUE(recognizer->BeginRecognition(false, false));
    ASSERT_TRUE(recognizer->AddStroke({{0, 0}, {10, 10}}));
    ASSERT_TRUE(recognizer->AddStroke({{20, 0}}));
    ASSERT_TRUE(recognizer->EndRecognition());
    EXPECT_FALSE(recognizer->EndRecognition());  // the input is closed already
    std::vector<QString> results{QStringLiteral("old")};
    ASSERT_EQ(recognizer->Recognize(results), S_OK);
    EXPECT_EQ(results, std::vector<QString>{QStringLiteral("word")});
  }
  // The log is read after the block so that it includes the clean-up, with the context closed
  // before the dictionary is freed. The x values are stretched by 1.3 and y is left alone: 10,10
  // arrives as 13,10 and 20,0 as 26,0.
  EXPECT_EQ(m_log.Lines(), (QStringList{"open 12 0 100 0 0 0", "stroke 2 0,0 13,10", "stroke 1 26,0", "close",
                                        "closecontext", "freedict 100"}));
}

TEST_F(Calligrapher, ModeFlagsAndUserDictionary) {
  auto recognizer = Loaded();
  m_board.AddVocabulary(QStringLiteral("user.voc"));
  ASSERT_TRUE(recognizer->LoadDictionary(m_board.Root() + QStringLiteral("user.voc")));
  // Loading the same path again succeeds.
  EXPECT_TRUE(recognizer->LoadDictionary(m_board.Root() + QStringLiteral("user.voc")));  // once only
  EXPECT_FALSE(recognizer->LoadDictionary(m_board.Root() + QStringLiteral("missing.voc")));
  m_log.Clear();
  recognizer->BeginRecognition(true, false);
  recognizer->BeginRecognition(false, true);
  recognizer->BeginRecognition(true, true);
  recognizer->BeginRecognitionWithUserDictionary(m_board.Root() + QStringLiteral("user.voc"), false, false);
  recognizer->BeginRecognitionWithUserDictionary(m_board.Root() + QStringLiteral("other.voc"), false, false);
  // The first number is hexadecimal: the first flag adds 400 to the base of 12, the second adds
  // 800, and both give c12. 100 is the main vocabulary and 101 the user dictionary. other.voc was
  // never loaded, so its place holds 0 and recognition is still opened.
  EXPECT_EQ(m_log.Lines(), (QStringList{"open 412 0 100 0 0 0", "open 812 0 100 0 0 0", "open c12 0 100 0 0 0",
                                        "open 12 0 100 101 0 0", "open 12 0 100 0 0 0"}));
}

TEST_F(Calligrapher, ThinsStrokes) {
  std::vector<Gdiplus::PointF> line;
  for (int i = 0; i < 100; ++i) line.emplace_back(0.f, static_cast<float>(i));
  const std::vector<CGRPOINT> thinned = CCalligrapher::ThinStroke(line);
  // The points lie 1 apart and a point is kept only when it is more than 3 from the last kept one,
  // so y runs 0, 4, 8 up to 96. The final point, 99, is exactly 3 from 96 and is dropped: the end
  // of a stroke gets no special treatment.
  ASSERT_EQ(thinned.size(), 25u);
  for (size_t i = 0; i < thinned.size(); ++i) EXPECT_EQ(thinned[i].y, static_cast<int16_t>(4 * i));
  // x is stretched by 1.3 before the distances are measured, and truncated after.
  // (2, 0) lies 2.6 from the start and is dropped; (2.4, 0) lies 3.12 away and is kept as 3.
  const std::vector<CGRPOINT> across = CCalligrapher::ThinStroke({{0, 0}, {2, 0}, {2.4f, 0}, {4.6f, 0}, {5, 0}});
  // From the kept 3.12 on, 4.6 becomes 5.98, which is 2.86 away and is dropped. 5 becomes 6.5,
  // which is 3.38 away and is kept, truncated to 6.
  ASSERT_EQ(across.size(), 3u);
  EXPECT_EQ(across[1].x, 3);
  EXPECT_EQ(across[2].x, 6);
  // A single point survives thinning: 7.9 times 1.3 is 10.27, truncated to 10.
  EXPECT_EQ(CCalligrapher::ThinStroke({{7.9f, 3.9f}})[0].x, 10);
}

TEST_F(Calligrapher, AssemblesAnswers) {
  struct AnswerCase {
    const char* words;
    HRESULT result;
    std::vector<QString> alternatives;
  };
  // A semicolon parts the words and a bar the alternatives of one word. One word keeps all its
  // alternatives. Two words are combined from at most two alternatives each, with the first word
  // changing fastest. Three words give just the first choices joined. An empty first word makes
  // the whole answer fail.
  const AnswerCase cases[] = {
      {"a1|a2|a3", S_OK, {"a1", "a2", "a3"}},
      {"a1|a2;b1|b2", S_OK, {"a1 b1", "a2 b1", "a1 b2", "a2 b2"}},
      {"a1;b1|b2|b3", S_OK, {"a1 b1", "a1 b2"}},
      {"a1|a2|a3;b1", S_OK, {"a1 b1", "a2 b1"}},
      {";b1", E_FAIL, {}},
      {"a1|a2;b1|b2;c1|c2", S_OK, {"a1 b1 c1"}},
      {"", E_FAIL, {}},
      {"caf\xe9", S_OK, {QString::fromUtf8("caf\xc3\xa9")}},  // Windows-1252 text
  };
  auto recognizer = Loaded();
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.words);
    m_log.Answer(c.words);
    recognizer->BeginRecognition(false, false);
    recognizer->EndRecognition();
    // The old entry must be gone in every case, the failing ones included, where the list is
    // expected to be empty.
    std::vector<QString> results{QStringLiteral("old")};
    EXPECT_EQ(recognizer->Recognize(results), c.result);
    EXPECT_EQ(results, c.alternatives);
  }
  m_log.Answer("a1|a2;b1|b2");
  recognizer->BeginRecognition(false, false);
  recognizer->EndRecognition();
  QString joined;
  recognizer->GetJoinedAnswers(joined);
  // Four combinations are possible here, but the joined text takes only the first alternative of
  // each word.
  EXPECT_EQ(joined, QStringLiteral("a1 b1"));
}

TEST_F(Calligrapher, WithoutEngineEverythingFails) {
  CCalligrapher recognizer;
  std::vector<QString> results{QStringLiteral("old")};
  EXPECT_FALSE(recognizer.BeginRecognition(false, false));
  EXPECT_FALSE(recognizer.AddStroke({{1, 1}}));
  EXPECT_FALSE(recognizer.EndRecognition());
  EXPECT_EQ(recognizer.Recognize(results), E_FAIL);
  // Without an engine the outputs are still emptied, so a caller never reads results of an earlier
  // recognition.
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(recognizer.CreateContext(), nullptr);
  EXPECT_FALSE(recognizer.LoadDictionary(m_board.Root() + QStringLiteral("Calligrapher.voc")));
  EXPECT_FALSE(recognizer.FreeDictionary(QStringLiteral("x")));
  EXPECT_FALSE(recognizer.SaveDictionary(QStringLiteral("x")));
  QString joined = QStringLiteral("old");
  recognizer.GetJoinedAnswers(joined);
  EXPECT_TRUE(joined.isEmpty());
  // These two answer true even though no engine is loaded.
  EXPECT_TRUE(recognizer.SupportsOption5() && recognizer.SupportsOption6());
}

TEST_F(Calligrapher, FreesAndSavesDictionaries) {
  auto recognizer = Loaded();
  const QString vocabulary = m_board.Root() + QStringLiteral("Calligrapher.voc");
  // Unchanged: nothing is written.
  EXPECT_TRUE(recognizer->SaveDictionary(vocabulary));
  // The engine is asked for the dictionary's state and nothing more; an unchanged dictionary
  // counts as saved.
  EXPECT_EQ(m_log.Lines(), QStringList{"status 100"});
  ::setenv("PAGORA_SCRIPTED_DICT", "1:5", 1);
  EXPECT_TRUE(recognizer->SaveDictionary(vocabulary));
  QFile saved(vocabulary);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // The five bytes replace the file's former text, which was its own name. The setting lasts until
  // the next CEngineLog is made, whose constructor unsets it.
  EXPECT_EQ(saved.readAll(), QByteArray("abcde"));
  // A path that was never loaded as a dictionary cannot be saved.
  EXPECT_FALSE(recognizer->SaveDictionary(m_board.Root() + QStringLiteral("other.voc")));
  // A refused free keeps the dictionary; an accepted one removes it.
  ::setenv("PAGORA_SCRIPTED_FREE", "3", 1);
  EXPECT_FALSE(recognizer->FreeDictionary(vocabulary));
  ::setenv("PAGORA_SCRIPTED_FREE", "0", 1);
  EXPECT_TRUE(recognizer->FreeDictionary(vocabulary));
  // The entry is gone after the accepted free, so a second one finds nothing. Had the refused free
  // dropped it already, the call before this one would have failed.
  EXPECT_FALSE(recognizer->FreeDictionary(vocabulary));
}

}  // namespace
