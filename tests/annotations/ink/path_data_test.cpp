// Path segments, point reduction and line-end markers.
#include "annotations/ink/path_data.h"

#include <gtest/gtest.h>

#include "core/xml/xml_writer.h"

namespace {

// Checks path segments, the reduction of paths and point lists, and the line-end markers written
// into SVG. Paths are built from segment lists, run through the reduction and compared as text, so
// a failing case shows the whole path. Marker tests pass a callback to a string writer and compare
// the XML it leaves. Marker ids draw on counters shared by the whole process, so their tests read
// the current numbers first and expect values relative to them.
CPathData PathOf(std::initializer_list<CPathSegment> segments) { return CPathData(segments); }

// Write appends to the string, so the segments join in order. Coordinates carry two decimals,
// which means smaller differences don't show in these comparisons.
std::string TextOf(const CPathData& path) {
  std::string text;
  for (const CPathSegment& s : path) s.Write(text);
  return text;
}

TEST(PathSegment, CommandsAndPoints) {
  CPathSegment s;
  // A default segment is the closing command, which has no point; both point calls therefore
  // answer E_NOTIMPL until a command with a point is set.
  EXPECT_EQ(s.GetCommand(), 'Z');
  float x = 1, y = 1;
  EXPECT_EQ(s.GetPoint(&x, &y), E_NOTIMPL);
  EXPECT_EQ(s.SetPoint(1, 2), E_NOTIMPL);
  // A refused command must leave the old one in place.
  EXPECT_EQ(s.SetCommand('C'), E_INVALIDARG);
  EXPECT_EQ(s.GetCommand(), 'Z');
  ASSERT_EQ(s.SetCommand('L'), S_OK);
  ASSERT_EQ(s.SetPoint(10, 20.5f), S_OK);
  std::string text = "x";
  EXPECT_EQ(s.Write(text), S_OK);
  EXPECT_EQ(text, "xL10.00 20.50 ");
  // Equality allows a small tolerance in the coordinates, here 0.00005, but none in the command.
  EXPECT_TRUE(s.Equals(CPathSegment('L', 10.00005f, 20.5f)));
  EXPECT_FALSE(s.Equals(CPathSegment('M', 10, 20.5f)));
  EXPECT_TRUE(CPathSegment().Equals(CPathSegment()));
}

TEST(PathSegment, ParseTable) {
  struct Case {
    const char* text;
    HRESULT result;
    char command;
    float x, y;
  } cases[] = {
      {"M10.00 20.00 ", S_OK, 'M', 10, 20},
      {"L 1 2", S_OK, 'L', 1, 2},
      {"  Z", S_OK, 'Z', 0, 0},
      {"", E_INVALIDARG, 'Z', 0, 0},
      {"   ", E_INVALIDARG, 'Z', 0, 0},
      {"M10", E_INVALIDARG, 'Z', 0, 0},
      {"M10 ", E_INVALIDARG, 'Z', 0, 0},
      {"C1 2", E_UNEXPECTED, 'Z', 0, 0},
      {"L1 2 L3 4", S_OK, 'L', 1, 2},  // only the first segment
  };
  for (const Case& c : cases) {
    // Starts as a line to (5, 5), so a failed parse is seen to reset the segment to 'Z' and not to
    // keep the old command.
    CPathSegment s('L', 5, 5);
    EXPECT_EQ(s.Parse(c.text), c.result) << c.text;
    EXPECT_EQ(s.GetCommand(), c.command) << c.text;
    // Only segments with a point have coordinates to compare.
    if (c.command != 'Z') {
      EXPECT_FLOAT_EQ(s.X(), c.x) << c.text;
      EXPECT_FLOAT_EQ(s.Y(), c.y) << c.text;
    }
  }
}

// The result is the index of the first non-blank at or after the start, or -1 when only blanks
// follow or the start lies outside the text. With "a  " and start 1, both remaining characters are
// blanks, hence -1.
TEST(PathSegment, SkipBlanks) {
  EXPECT_EQ(SkipBlanks("  a", 0), 2);
  EXPECT_EQ(SkipBlanks("a", 0), 0);
  EXPECT_EQ(SkipBlanks("a  ", 1), -1);
  EXPECT_EQ(SkipBlanks("a", -1), -1);
  EXPECT_EQ(SkipBlanks("a", 1), -1);
  EXPECT_EQ(SkipBlanks("\ta", 0), 0);  // only character 32 is a blank
}

// Covers which points survive. In the zigzag each inner point turns by 90 degrees, so all stay.
// Inside the box, (1, 0) to (2, 0.1) bends by about 5.7 degrees, under the limit, so (1, 0) goes;
// the sharp turn towards (100, 100) keeps (2, 0.1). A second move starts a new run, so reduction
// never joins two sub-paths.
TEST(SimplifyPath, ReductionTable) {
  struct Case {
    const char* name;
    CPathData input;
    const char* expected;
  } cases[] = {
      {"two points unchanged", PathOf({{'M', 0, 0}, {'L', 10, 10}}), "M0.00 0.00 L10.00 10.00 "},
      {"collinear middle dropped", PathOf({{'M', 0, 0}, {'L', 5, 0}, {'L', 10, 0}}), "M0.00 0.00 L10.00 0.00 "},
      {"identical points keep the first", PathOf({{'M', 3, 3}, {'L', 3, 3}, {'L', 3, 3}}), "M3.00 3.00 "},
      {"zigzag keeps all", PathOf({{'M', 0, 0}, {'L', 10, 10}, {'L', 20, 0}, {'L', 30, 10}}),
       "M0.00 0.00 L10.00 10.00 L20.00 0.00 L30.00 10.00 "},
      {"two sub-paths keep both moves", PathOf({{'M', 0, 0}, {'L', 1, 0}, {'M', 5, 5}, {'L', 6, 6}}),
       "M0.00 0.00 L1.00 0.00 M5.00 5.00 L6.00 6.00 "},
      // A gentle bend (under 8.44 degrees) far from the anchor is kept once the run leaves the box.
      {"gentle bend leaves the box", PathOf({{'M', 0, 0}, {'L', 100, 0}, {'L', 200, 5}, {'L', 300, 15}}),
       "M0.00 0.00 L100.00 0.00 L200.00 5.00 L300.00 15.00 "},
      {"gentle bend inside the box", PathOf({{'M', 0, 0}, {'L', 1, 0}, {'L', 2, 0.1f}, {'L', 100, 100}}),
       "M0.00 0.00 L2.00 0.10 L100.00 100.00 "},
  };
  for (const Case& c : cases) {
    CPathData out;
    EXPECT_EQ(SimplifyPath(c.input, out, kSimplifyMaxCosine, kSimplifyTolerance, 0, 0), S_OK) << c.name;
    EXPECT_EQ(TextOf(out), c.expected) << c.name;
  }
}

TEST(SimplifyPath, Refusals) {
  const CPathData line = PathOf({{'M', 0, 0}, {'L', 5, 0}, {'L', 10, 0}});
  // The output starts filled, so the check below proves that a refusal empties it and doesn't
  // leave an old path behind.
  CPathData out = line;
  EXPECT_EQ(SimplifyPath(line, out, -0.5f, kSimplifyTolerance, 0, 0), E_INVALIDARG);
  EXPECT_TRUE(out.empty());
  // Each call from here on breaks one precondition: a tolerance of 1.5, a path that starts without
  // a move, and a path holding a close command. An empty path is no error.
  EXPECT_EQ(SimplifyPath(line, out, kSimplifyMaxCosine, 1.5f, 0, 0), E_INVALIDARG);
  EXPECT_EQ(SimplifyPath(PathOf({{'L', 0, 0}}), out, kSimplifyMaxCosine, 0.1f, 0, 0), E_INVALIDARG);
  EXPECT_EQ(SimplifyPath(PathOf({{'M', 0, 0}, {'L', 1, 1}, {}}), out, kSimplifyMaxCosine, 0.1f, 0, 0), E_INVALIDARG);
  EXPECT_EQ(SimplifyPath(CPathData(), out, kSimplifyMaxCosine, 0.1f, 0, 0), S_OK);

  // The point list form follows the same rule: the old (9, 9) must be gone after a refusal.
  PointFList points{{0, 0}, {1, 1}}, reduced{{9, 9}};
  EXPECT_EQ(SimplifyPoints(points, reduced, -0.2f, 0.1f, 0, 0), E_INVALIDARG);
  EXPECT_TRUE(reduced.empty());
  // The middle point lies on the diagonal between the others, so just the two ends remain.
  ASSERT_EQ(SimplifyPoints({{0, 0}, {5, 5}, {10, 10}}, reduced, kSimplifyMaxCosine, 0.1f, 0, 0), S_OK);
  ASSERT_EQ(reduced.size(), 2u);
  EXPECT_FLOAT_EQ(reduced[1].X, 10);
}

// Runs the callback on a fresh string writer and returns what was written. The writer is released
// on return, so a callback must not keep the pointer.
std::string Written(auto write) {
  CComPtr<IKAVRAXMLWriter> writer;
  EXPECT_EQ(CreateXmlStringWriter(&writer), S_OK);
  write(static_cast<IKAVRAXMLWriter*>(writer));
  return writer->GetString();
}

TEST(Markers, IdsCountPerStyle) {
  // The counters run for the whole process; compare ids relative to the counters' state.
  const int square = PeekMarkerNumber("marker-start", 17);
  // Peeking doesn't advance a counter. All the numbers are taken before the first reference is
  // written, since each reference uses one up.
  const int arrowStart = PeekMarkerNumber("marker-start", 20);
  const int arrowEnd = PeekMarkerNumber("marker-end", 20);
  std::string id;
  const std::string first = Written([&](IKAVRAXMLWriter* w) {
    w->StartElement("line");
    // The reference is an attribute, so an element has to be open for it to show up in the text.
    // The calls further down look only at the id.
    WriteMarkerReference(w, "marker-start", 17, id);
    w->EndElement("line");
  });
  EXPECT_EQ(id, "Square" + std::to_string(square));
  EXPECT_EQ(first, "<line marker-start=\"url(#Square" + std::to_string(square) + ")\"/>");
  Written([&](IKAVRAXMLWriter* w) { WriteMarkerReference(w, "marker-end", 17, id); });
  // Square uses one counter for both ends of a line: the start took the first number, so the end
  // gets the next.
  EXPECT_EQ(id, "Square" + std::to_string(square + 1));
  Written([&](IKAVRAXMLWriter* w) { WriteMarkerReference(w, "marker-end", 20, id); });
  EXPECT_EQ(id, "ArrowEnd" + std::to_string(arrowEnd));
  // The start arrow has its own counter.
  Written([&](IKAVRAXMLWriter* w) { WriteMarkerReference(w, "marker-start", 20, id); });
  // The number peeked before the end arrow was written still holds, which shows that the two arrow
  // counters are independent.
  EXPECT_EQ(id, "ArrowStart" + std::to_string(arrowStart));
  // An attribute that is not a marker, or a style without a marker, gives 0.
  EXPECT_EQ(NextMarkerNumber("stroke", 20), 0);
  EXPECT_EQ(NextMarkerNumber("marker-start", 16), 0);
}

// Colours hold red in the low byte, so 0x0000FF is written as "#ff0000", and -1 becomes "none".
// Both arrows have style 20; the id decides which way the triangle points.
TEST(Markers, DefinitionsByteExact) {
  struct Case {
    const char* id;
    LONG style;
    LONG colour;
    const char* expected;
  } cases[] = {
      {"Square4", 17, 0x0000FF,
       "<marker id=\"Square4\" refX=\"2\" refY=\"2\" markerWidth=\"4\" markerHeight=\"4\" markerUnits=\"strokeWidth\" "
       "orient=\"auto\"><path d=\"M 0 0 L 4 0 L 4 4 L 0 4 z\" fill=\"#ff0000\"/></marker>"},
      {"Circle0", 18, -1,
       "<marker id=\"Circle0\" refX=\"2\" refY=\"2\" markerWidth=\"4\" markerHeight=\"4\" markerUnits=\"strokeWidth\" "
       "orient=\"auto\"><ellipse cx=\"2\" cy=\"2\" rx=\"2\" ry=\"2\" fill=\"none\"/></marker>"},
      {"Diamond1", 19, 0x00FF00,
       "<marker id=\"Diamond1\" refX=\"2.50\" refY=\"2.50\" markerWidth=\"5\" markerHeight=\"5\" "
       "markerUnits=\"strokeWidth\" orient=\"auto\"><path d=\"M 2.5 0 L 5.0 2.5 L 2.5 5.0 L 0 2.5 z\" "
       "fill=\"#00ff00\"/></marker>"},
      {"ArrowEnd3", 20, 0,
       "<marker id=\"ArrowEnd3\" refX=\"2\" refY=\"2\" markerWidth=\"4\" markerHeight=\"4\" "
       "markerUnits=\"strokeWidth\" "
       "orient=\"auto\"><path d=\"M 0 0 L 4 2 L 0 4 z\" fill=\"#000000\"/></marker>"},
      {"ArrowStart3", 20, 0,
       "<marker id=\"ArrowStart3\" refX=\"2\" refY=\"2\" markerWidth=\"4\" markerHeight=\"4\" "
       "markerUnits=\"strokeWidth\" orient=\"auto\"><path d=\"M 4 0 L 0 2 L 4 4 z\" fill=\"#000000\"/></marker>"},
  };
  for (const Case& c : cases) {
    // The inner check covers the result code, the outer one the exact text.
    EXPECT_EQ(Written([&](IKAVRAXMLWriter* w) { EXPECT_EQ(WriteMarkerDefinition(w, c.id, c.style, c.colour), S_OK); }),
              c.expected);
  }
  // A style without a marker is no failure: S_FALSE comes back and nothing is written.
  EXPECT_EQ(Written([&](IKAVRAXMLWriter* w) { EXPECT_EQ(WriteMarkerDefinition(w, "x", 16, 0), S_FALSE); }), "");
}

}  // namespace
