// The shipped engines: ink drawn from a single-stroke vector font through the OCR engine, and
// hand-made kanji strokes through zinnia. Each asserts a floor on the accuracy over its set and
// prints what it measured; single characters or words may be missed.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>

#include "annotations/recognition/calligrapher.h"
#include "annotations/recognition/hershey_ink.h"
#include "annotations/recognition/vista_recognizer.h"
#include "recognition_fixture.h"

using namespace recognition_test;

namespace {

// Measures how well the installed engines read ink that is built in code. English words take their
// strokes from font glyphs and go through CCalligrapher; Japanese characters are typed in as
// corner points, filled out to denser strokes and passed to CVistaRecognizer. In both, only the
// first alternative counts as the answer. A test is skipped when its engine or model is not
// installed.
const char* const kWords[] = {"hello", "world", "table", "paper", "school", "water", "house", "green"};

// Recognises each word in the font; answers the share whose first alternative is the word.
double WordAccuracy(CCalligrapher& engine, const QString& fontFile) {
  const auto font = LoadHersheyFont(fontFile);
  // A font that cannot be read gives -1, which no real share can be. If only the script font is
  // missing, even perfect print ends at a mean of 0, and the test fails instead of being skipped.
  if (font.empty()) return -1;
  int right = 0;
  for (const char* word : kWords) {
    QElapsedTimer timer;
    timer.start();
    // Each word is a recognition of its own: begin, the strokes in order, end, and only then the
    // question for results.
    engine.BeginRecognition(false, false);
    for (const Stroke& stroke : HersheyWord(font, QString::fromUtf8(word), 2.0f)) engine.AddStroke(stroke);
    engine.EndRecognition();
    std::vector<QString> results;
    const HRESULT hr = engine.Recognize(results);
    // A failed call or an empty list becomes an empty text, which matches no word and so counts as
    // a miss.
    const QString first = SUCCEEDED(hr) && !results.empty() ? results[0] : QString();
    std::printf("  %-8s -> %-8s (%lld ms)\n", word, qPrintable(first), static_cast<long long>(timer.elapsed()));
    // Case is ignored, so Hello counts as a hit for hello.
    if (first.compare(QString::fromUtf8(word), Qt::CaseInsensitive) == 0) ++right;
  }
  return static_cast<double>(right) / std::size(kWords);
}

TEST(RealEngines, EnglishWordsFromVectorFontInk) {
  const QString board = QStringLiteral(PAGORA_BOARD_FOLDER);
  if (!QFileInfo::exists(board + QStringLiteral("/Callig.so")) ||
      !QFileInfo::exists(QStringLiteral("/usr/share/hershey-fonts/rowmans.jhf")))
    GTEST_SKIP() << "the English engine or the vector fonts are not there";
  // Loading looks up the board folder in the registry, so the key must be set before
  // LoadEngineForLanguage.
  SetFolderValue(kBoardKey, board);
  CCalligrapher engine;
  ASSERT_TRUE(engine.LoadEngineForLanguage(4105, false));
  const double print = WordAccuracy(engine, QStringLiteral("/usr/share/hershey-fonts/rowmans.jhf"));
  const double script = WordAccuracy(engine, QStringLiteral("/usr/share/hershey-fonts/scripts.jhf"));
  std::printf("English word accuracy: print %.0f%%, script %.0f%%\n", print * 100, script * 100);
  RemoveKey(kBoardKey);
  // With eight words a floor of 0.6 means at least five right, since 5 / 8 is 0.625.
  EXPECT_GE(print, 0.6);
  // Script may do much worse than print: with print at 5 of 8, two script words right give a mean
  // of 0.4375 and pass, while one gives 0.375 and fails.
  EXPECT_GE((print + script) / 2, 0.4);
}

struct Kanji {
  const char* character;                                  // UTF-8
  std::vector<std::vector<std::pair<int, int>>> strokes;  // on a 10 x 10 grid, in writing order
};

// A bend within a stroke is a point of the same list. 口 has three strokes: down the left side,
// then along the top and down the right side in one go through {8, 2}, then the bottom.
const Kanji kKanji[] = {
    {"一", {{{1, 5}, {9, 5}}}},
    {"二", {{{2, 3}, {8, 3}}, {{1, 7}, {9, 7}}}},
    {"三", {{{2, 2}, {8, 2}}, {{3, 5}, {7, 5}}, {{1, 8}, {9, 8}}}},
    {"十", {{{1, 5}, {9, 5}}, {{5, 1}, {5, 9}}}},
    {"口", {{{2, 2}, {2, 8}}, {{2, 2}, {8, 2}, {8, 8}}, {{2, 8}, {8, 8}}}},
    {"日", {{{2, 1}, {2, 9}}, {{2, 1}, {8, 1}, {8, 9}}, {{2, 5}, {8, 5}}, {{2, 9}, {8, 9}}}},
    {"田", {{{2, 2}, {2, 8}}, {{2, 2}, {8, 2}, {8, 8}}, {{5, 2}, {5, 8}}, {{2, 5}, {8, 5}}, {{2, 8}, {8, 8}}}},
    {"人", {{{5, 1}, {5, 4}, {1, 9}}, {{5, 4}, {9, 9}}}},
    {"大", {{{1, 4}, {9, 4}}, {{5, 1}, {5, 4}, {1, 9}}, {{5, 4}, {9, 9}}}},
    {"山", {{{5, 1}, {5, 8}}, {{2, 3}, {2, 8}, {8, 8}}, {{8, 3}, {8, 8}}}},
    {"川", {{{2, 1}, {2, 6}, {1, 9}}, {{5, 2}, {5, 8}}, {{8, 1}, {8, 9}}}},
    {"上", {{{5, 1}, {5, 8}}, {{5, 4}, {8, 4}}, {{1, 8}, {9, 8}}}},
    {"下", {{{1, 2}, {9, 2}}, {{5, 2}, {5, 9}}, {{5, 4}, {8, 6}}}},
    {"中", {{{2, 3}, {2, 7}}, {{2, 3}, {8, 3}, {8, 7}}, {{2, 7}, {8, 7}}, {{5, 1}, {5, 9}}}},
    {"土", {{{2, 4}, {8, 4}}, {{5, 1}, {5, 8}}, {{1, 8}, {9, 8}}}},
    {"工", {{{2, 2}, {8, 2}}, {{5, 2}, {5, 8}}, {{1, 8}, {9, 8}}}},
    {"王", {{{2, 2}, {8, 2}}, {{3, 5}, {7, 5}}, {{5, 2}, {5, 8}}, {{1, 8}, {9, 8}}}},
    {"木", {{{1, 4}, {9, 4}}, {{5, 1}, {5, 9}}, {{5, 4}, {1, 8}}, {{5, 4}, {9, 8}}}},
    {"小", {{{5, 1}, {5, 9}}, {{3, 4}, {1, 7}}, {{7, 4}, {9, 7}}}},
    {"目", {{{2, 1}, {2, 9}}, {{2, 1}, {8, 1}, {8, 9}}, {{2, 4}, {8, 4}}, {{2, 6}, {8, 6}}, {{2, 9}, {8, 9}}}},
};

TEST(RealEngines, JapaneseCharactersThroughZinnia) {
  CVistaRecognizer recognizer;
  if (!recognizer.Init(1041)) GTEST_SKIP() << "the Japanese zinnia model is not installed";
  int right = 0;
  for (const Kanji& kanji : kKanji) {
    ASSERT_TRUE(recognizer.BeginRecognition(false, false));
    for (const auto& grid : kanji.strokes) {
      Stroke stroke;
      // Each stroke is drawn through points between its corners, as a pen would sample it.
      for (size_t i = 0; i + 1 < grid.size(); ++i)
        for (int step = 0; step < 8; ++step) {
          // t runs from 0 to 0.875 and leaves out the end of the segment, because the next segment
          // starts there; otherwise corners would appear twice. The last corner is added after the
          // loops, so a stroke with two corners has 9 points and one with three has 17.
          const float t = step / 8.0f;
          // Maps the grid to page units, 20 to a step from an offset of 100: {1, 5} becomes (120,
          // 200).
          stroke.emplace_back(100 + 20 * (grid[i].first + t * (grid[i + 1].first - grid[i].first)),
                              100 + 20 * (grid[i].second + t * (grid[i + 1].second - grid[i].second)));
        }
      stroke.emplace_back(100 + 20 * grid.back().first, 100 + 20 * grid.back().second);
      ASSERT_TRUE(recognizer.AddStroke(stroke));
    }
    std::vector<QString> results;
    // Recognize follows the last stroke directly here, without an EndRecognition in between.
    ASSERT_EQ(recognizer.Recognize(results), S_OK);
    // At most two alternatives may come back for a character.
    ASSERT_LE(results.size(), 2u);
    if (!results.empty() && results[0] == QString::fromUtf8(kanji.character))
      ++right;
    else
      std::printf("  %s -> %s\n", kanji.character, results.empty() ? "" : qPrintable(results[0]));
  }
  std::printf("Japanese character accuracy: %d of %zu\n", right, std::size(kKanji));
  // The table has 20 characters, so up to six may be missed.
  EXPECT_GE(right, 14);
}

}  // namespace
