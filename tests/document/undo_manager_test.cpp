// The undo manager: plain and nested compound steps, kinds while compounds are open, dropping and
// removing records, and an undo while a compound is still open.
#include "document/undo_manager.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "document/undo_kinds.h"

namespace {

// Logs "uX" and "rX" when run and "~X" when destroyed.
class CLogRecord final : public CUndoRedoRecord {
 public:
  CLogRecord(std::string name, int kind, std::string* log)
      : CUndoRedoRecord(kind), m_name(std::move(name)), m_log(log) {}
  ~CLogRecord() override { *m_log += "~" + m_name + " "; }
  void Undo() override { *m_log += "u" + m_name + " "; }
  void Redo() override { *m_log += "r" + m_name + " "; }

 private:
  std::string m_name;
  std::string* m_log;
};

// Steps: "Bk" begin a compound of kind k, "E" end, "+X" or "+X:k" add record X (of kind k),
// "U" undo, "R" redo, "D" drop the top and destroy it, "C" clear.
void RunSteps(CUndoRedoManager& manager, const std::string& steps, std::string* log) {
  std::istringstream in(steps);
  std::string step;
  while (in >> step) {
    switch (step[0]) {
      case 'B': manager.BeginCompound(std::stoi(step.substr(1))); break;
      case 'E': manager.EndCompound(); break;
      case 'U': manager.Undo(); break;
      case 'R': manager.Redo(); break;
      case 'C': manager.Clear(); break;
      case 'D': delete manager.DropTopUndo(); break;
      case '+': {
        const size_t colon = step.find(':');
        const int kind = colon == std::string::npos ? 0 : std::stoi(step.substr(colon + 1));
        manager.Add(
            new CLogRecord(step.substr(1, colon == std::string::npos ? std::string::npos : colon - 1), kind, log));
        break;
      }
      default: FAIL() << step;
    }
  }
}

struct UndoCase {
  const char* steps;
  int undoCount;
  int redoCount;
  int undoKind;
  int redoKind;
  const char* log;  // what ran and what was destroyed, in order
};

}  // namespace

TEST(UndoManagerTest, StepsAndCompounds) {
  const UndoCase cases[] = {
      // A new edit after an undo destroys the redo history.
      {"+A +B U +C", 2, 0, 0, 0, "uB ~B "},
      // One compound step: undone newest first, redone oldest first.
      {"B30 +X +Y E U", 0, 1, 0, 30, "uY uX "},
      {"B30 +X +Y E U R", 1, 0, 30, 0, "uY uX rX rY "},
      // An empty compound leaves nothing, nested or not.
      {"+A B30 E", 1, 0, 0, 0, ""},
      {"B10 B20 E E", 0, 0, 0, 0, ""},
      // A compound of kind 0 shows its last record's kind.
      {"B0 +A:24 E", 1, 0, 24, 0, ""},
      // The inner compound (holding X) and Y make one outer step.
      {"B10 B20 +X E +Y E U", 0, 1, 0, 10, "uY uX "},
      // While a compound is open the kind is the open compound's.
      {"+A:7 B30 +X:24", 2, 0, 30, 0, ""},
      // Undo while a compound is open closes it first: the step goes to the redo stack whole,
      // and the next edit lands on the undo stack, destroying the redo history safely.
      {"B30 +X U +Y", 1, 0, 0, 0, "uX ~X "},
      {"B30 +X U +Y U R", 1, 0, 0, 0, "uX ~X uY rY "},
      {"B10 B20 +X U E +Y", 1, 0, 0, 0, "uX ~X "},
      // Redo while a compound is open closes it too.
      {"+A U B30 +X R", 1, 0, 30, 0, "uA ~A "},
      // Clear forgets open compounds; the next pair works on a fresh compound.
      {"B30 +X C B40 +Y E", 1, 0, 40, 0, "~X "},
      // Dropping inside an open compound takes its last record.
      {"B30 +X +Y D E", 1, 0, 30, 0, "~Y "},
      {"D U R", 0, 0, 0, 0, ""},
  };
  for (const UndoCase& c : cases) {
    std::string log;
    {
      CUndoRedoManager manager;
      RunSteps(manager, c.steps, &log);
      EXPECT_EQ(manager.GetUndoCount(), c.undoCount) << c.steps;
      EXPECT_EQ(manager.GetRedoCount(), c.redoCount) << c.steps;
      EXPECT_EQ(manager.GetUndoKind(), c.undoKind) << c.steps;
      EXPECT_EQ(manager.GetRedoKind(), c.redoKind) << c.steps;
      EXPECT_EQ(log, c.log) << c.steps;
    }
  }
}

TEST(UndoManagerTest, RemoveAtHandsOverTheOldestAndAnswersNullPastTheEnd) {
  std::string log;
  CUndoRedoManager manager;
  RunSteps(manager, "+A +B", &log);
  EXPECT_EQ(manager.RemoveAt(2), nullptr);
  std::unique_ptr<CUndoRedoRecord> oldest(manager.RemoveAt(0));
  ASSERT_NE(oldest, nullptr);
  oldest->Undo();
  EXPECT_EQ(log, "uA ");
  EXPECT_EQ(manager.GetUndoCount(), 1);
}

TEST(UndoManagerTest, RemovingAnOpenCompoundForgetsItSoLaterRecordsStayOnTheStack) {
  std::string log;
  CUndoRedoManager manager;
  RunSteps(manager, "B30 +X", &log);
  delete manager.RemoveAt(0);
  RunSteps(manager, "+Y E", &log);
  EXPECT_EQ(manager.GetUndoCount(), 1);
  EXPECT_EQ(manager.GetOpenCompoundCount(), 0);
}

TEST(UndoKindsTest, NamesAreOneTableOfFiftyNineKinds) {
  const struct {
    int kind;
    const char* name;
  } cases[] = {
      {0, ""},       {1, "Color"}, {5, "Insert Link"}, {18, "Writing"}, {36, "Drag and Drop"}, {46, "Delete Page"},
      {53, "Sound"}, {58, "Cut"},  {59, ""},           {-1, ""}};
  for (const auto& c : cases) EXPECT_EQ(GetUndoKindName(c.kind), c.name) << c.kind;
  for (int kind = 1; kind < kUndoKindCount; ++kind) EXPECT_FALSE(GetUndoKindName(kind).empty()) << kind;
}
