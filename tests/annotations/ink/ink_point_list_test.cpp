// The ink point list: whatever the sequence of edits, it answers as a plain list of points with
// their connected flags would.
#include "annotations/ink/ink_point_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One edit, applied alike to the list and to a plain vector: 'p' push_back, 'i' insert at
// index, 'e' erase at index, 's' Set, 'c' SetConnected.
struct Edit {
  // For 'e' the point is ignored, and for 'c' only its connected flag is read. A 'p' ignores the
  // index, which the cases leave at 0.
  char op;
  size_t index;
  CInkPoint point;
};

// Both sides get the same call, so the vector acts as the reference answer. An index must be valid
// for the current size: up to size for 'i', below it for 'e', 's' and 'c'.
void Apply(const Edit& edit, CInkPointList& list, std::vector<CInkPoint>& model) {
  // Taken before the switch, so it is valid only until the model changes; each case uses it at
  // most once. With index 0 it is also fine on an empty model.
  const auto at = model.begin() + static_cast<std::ptrdiff_t>(edit.index);
  switch (edit.op) {
    case 'p':
      list.push_back(edit.point);
      model.push_back(edit.point);
      break;
    case 'i':
      list.insert(edit.index, edit.point);
      model.insert(at, edit.point);
      break;
    case 'e':
      list.erase(edit.index);
      model.erase(at);
      break;
    case 's':
      list.Set(edit.index, edit.point);
      model[edit.index] = edit.point;
      break;
    case 'c':
      list.SetConnected(edit.index, edit.point.connected != 0);
      model[edit.index].connected = edit.point.connected;
      break;
  }
}

// A wrong size ends this function at once, since the loop indexes the model by the list's count.
// The caller still goes on to its next edit.
void ExpectSame(const CInkPointList& list, const std::vector<CInkPoint>& model, const std::string& trace) {
  ASSERT_EQ(list.size(), model.size()) << trace;
  size_t i = 0;
  for (const CInkPoint& p : list) {
    EXPECT_EQ(p.x, model[i].x) << trace << " point " << i;
    EXPECT_EQ(p.y, model[i].y) << trace << " point " << i;
    EXPECT_EQ(p.connected, model[i].connected) << trace << " point " << i;
    // The flag is asked for a second way, by index, so that iteration and Connected cannot
    // disagree.
    EXPECT_EQ(list.Connected(i), model[i].connected != 0) << trace << " point " << i;
    ++i;
  }
}

TEST(InkPointList, AnswersAsAPlainListWhateverTheEdits) {
  const CInkPoint a{1, 2, 1}, b{3, 4, 1}, c{5, 6, 1}, brk{7, 8, 0};
  struct Case {
    const char* name;
    std::vector<Edit> edits;
  } cases[] = {
      {"all connected", {{'p', 0, a}, {'p', 0, b}, {'p', 0, c}}},
      {"first point unconnected", {{'p', 0, brk}, {'p', 0, a}, {'p', 0, b}}},
      {"break pushed after connected points", {{'p', 0, a}, {'p', 0, b}, {'p', 0, brk}, {'p', 0, c}}},
      {"break inserted at the front", {{'p', 0, a}, {'p', 0, b}, {'i', 0, brk}}},
      {"break inserted in the middle, then a connected insert after it",
       {{'p', 0, a}, {'p', 0, b}, {'i', 1, brk}, {'i', 2, c}}},
      {"insert at the end", {{'p', 0, a}, {'i', 1, brk}, {'i', 2, c}}},
      {"flag cleared and set again", {{'p', 0, a}, {'p', 0, b}, {'p', 0, c}, {'c', 1, brk}, {'c', 1, a}}},
      {"connected flag set on a list without breaks", {{'p', 0, a}, {'c', 0, a}}},
      {"erase the break, the points after it move down",
       {{'p', 0, a}, {'p', 0, brk}, {'p', 0, b}, {'p', 0, c}, {'e', 1, {}}, {'c', 2, brk}}},
      {"erase before a break", {{'p', 0, a}, {'p', 0, b}, {'p', 0, brk}, {'e', 0, {}}}},
      {"Set moves a point and changes its flag", {{'p', 0, a}, {'p', 0, b}, {'s', 0, brk}, {'s', 1, c}, {'s', 0, a}}},
      {"emptied and filled again", {{'p', 0, brk}, {'e', 0, {}}, {'p', 0, a}, {'p', 0, b}}},
  };
  // Each edit is checked as it is made, so the trace names the first one that goes wrong. In the
  // case that erases the break, a, brk, b, c becomes a, b, c, and clearing the flag at 2 must then
  // hit c.
  for (const Case& testCase : cases) {
    CInkPointList list;
    std::vector<CInkPoint> model;
    for (size_t step = 0; step < testCase.edits.size(); ++step) {
      Apply(testCase.edits[step], list, model);
      ExpectSame(list, model, std::string(testCase.name) + ", after edit " + std::to_string(step));
    }
    // Copies, moves and swaps keep the flags with their points.
    CInkPointList copy = list, other;
    ExpectSame(copy, model, std::string(testCase.name) + ", copied");
    // Swapping with an empty list must leave copy empty as well as fill other.
    other.swap(copy);
    ExpectSame(other, model, std::string(testCase.name) + ", swapped");
    EXPECT_TRUE(copy.empty()) << testCase.name;
  }
}

}  // namespace
