// Path segments, point reduction and line-end markers.
#include "annotations/ink/path_data.h"

#include <cmath>

#include "core/xml/xml_writer.h"
#include "platform/win/numbers.h"

using Gdiplus::PointF;

// --- segment ---

HRESULT CPathSegment::SetCommand(char command) {
  // Only the upper-case letters are accepted, and a refused command leaves the segment as it was.
  if (command != 'L' && command != 'M' && command != 'Z') return E_INVALIDARG;
  m_command = command;
  return S_OK;
}

HRESULT CPathSegment::GetPoint(float* x, float* y) const {
  // 'Z' carries no coordinates, so both accessors refuse it. A segment being changed from 'Z' to
  // 'L' therefore needs SetCommand before SetPoint.
  if (m_command != 'M' && m_command != 'L') return E_NOTIMPL;
  if (x) *x = m_x;
  if (y) *y = m_y;
  return S_OK;
}

HRESULT CPathSegment::SetPoint(float x, float y) {
  if (m_command != 'M' && m_command != 'L') return E_NOTIMPL;
  m_x = x;
  m_y = y;
  return S_OK;
}

HRESULT CPathSegment::Write(std::string& text) const {
  if (m_command == 'M' || m_command == 'L') {
    // Two decimals are kept and the trailing blank separates this segment from the next, so M at
    // (1, 2.5) becomes "M1.00 2.50 ". Anything finer than a hundredth is lost when the text is
    // read back.
    text += platform::CFormat("%c%.2f %.2f ", m_command, m_x, m_y);
    return S_OK;
  }
  if (m_command == 'Z') {
    text += "Z ";
    return S_OK;
  }
  return E_UNEXPECTED;
}

bool CPathSegment::Equals(const CPathSegment& other) const {
  if (m_command != other.m_command) return false;
  // The stored coordinates of a 'Z' mean nothing, so they take no part in the comparison.
  if (m_command == 'Z') return true;
  return FloatsEqual(m_x, other.m_x) && FloatsEqual(m_y, other.m_y);
}

HRESULT CPathSegment::Parse(std::string_view text) {
  // The segment is reset first and filled only once both numbers have been located, so a failed
  // parse leaves a 'Z' at (0, 0) and not the previous contents.
  m_command = 'Z';
  m_x = m_y = 0;
  const int start = SkipBlanks(text, 0);
  if (start < 0) return E_INVALIDARG;
  const char command = text[static_cast<size_t>(start)];
  if (command == 'Z') return S_OK;
  if (command != 'M' && command != 'L') return E_UNEXPECTED;
  const int xAt = SkipBlanks(text, start + 1);
  if (xAt < 0) return E_INVALIDARG;
  // The blank after x is what ends it. In "M1.00 2.00" x starts at 1, the gap is at 5 and y starts
  // at 6; "M1,2" has no blank and is refused.
  const size_t gap = text.find(' ', static_cast<size_t>(xAt));
  if (gap == std::string_view::npos) return E_INVALIDARG;
  const int yAt = SkipBlanks(text, static_cast<int>(gap));
  if (yAt < 0) return E_INVALIDARG;
  m_command = command;
  m_x = static_cast<float>(platform::AtoF(text.substr(static_cast<size_t>(xAt))));
  m_y = static_cast<float>(platform::AtoF(text.substr(static_cast<size_t>(yAt))));
  return S_OK;
}

// Gives the index of the first character at or after the position that is not a blank, or -1 when
// there is none. Tabs and line breaks count as text.
int SkipBlanks(std::string_view text, int position) {
  if (position < 0) return -1;
  for (size_t i = static_cast<size_t>(position); i < text.size(); ++i)
    if (text[i] != ' ') return static_cast<int>(i);
  return -1;
}

// --- point reduction ---

namespace {

bool PointsCoincide(const PointF& a, const PointF& b) { return FloatsEqual(a.X, b.X) && FloatsEqual(a.Y, b.Y); }

// The walk of SimplifyPath: an anchor (the last point kept), a pending point (the newest
// candidate) and the direction of the run's first step.
class CPathReducer {
 public:
  CPathReducer(CPathData& output, float maxCosine, float tx, float ty)
      : m_output(output), m_maxCosine(maxCosine), m_tx(tx), m_ty(ty) {}

  void Add(const CPathSegment& segment) {
    const PointF c(segment.X(), segment.Y());
    // The first point of a run is written at once; the second is only held as pending, because
    // whether it stays depends on the point after it.
    if (m_count == 0) {
      m_anchor = c;
      m_output.push_back(segment);
    } else if (m_count == 1) {
      SetPending(segment);
      SetReference(m_anchor, m_pendingPoint);
    } else {
      Step(segment, c);
    }
    ++m_count;
  }

  void Flush() {
    // The end of a run is kept however small its last turn was, unless it falls on the anchor,
    // which is already in the output. Resetting the count makes the next point start a new run.
    if (m_count > 1 && !PointsCoincide(m_pendingPoint, m_anchor)) m_output.push_back(m_pending);
    m_count = 0;
  }

 private:
  void SetPending(const CPathSegment& segment) {
    m_pending = segment;
    m_pendingPoint = PointF(segment.X(), segment.Y());
  }
  // The reference points backwards, from the pending point to the anchor. This is why going
  // straight on gives a cosine of -1, a right angle 0 and doubling back +1.
  void SetReference(const PointF& from, const PointF& to) {
    m_rx = static_cast<double>(from.X) - to.X;
    m_ry = static_cast<double>(from.Y) - to.Y;
    m_rLength = std::sqrt(m_rx * m_rx + m_ry * m_ry);
  }

  double CosineAtPending(const PointF& c) const {
    // A step without length has no direction and would divide by zero. Returning -1 makes it count
    // as straight, so Step drops the repeated point.
    if (PointsCoincide(m_anchor, m_pendingPoint) || PointsCoincide(c, m_pendingPoint)) return -1;
    const double dx = static_cast<double>(c.X) - m_pendingPoint.X;
    const double dy = static_cast<double>(c.Y) - m_pendingPoint.Y;
    return (dx * m_rx + dy * m_ry) / (std::sqrt(dx * dx + dy * dy) * m_rLength);
  }

  void Step(const CPathSegment& segment, const PointF& c) {
    const double cosine = CosineAtPending(c);
    const bool straight = std::fabs(cosine + 1) < 0.0001;
    // The box is measured from the anchor and not from the pending point, so a long run of small
    // bends cannot drift further than the tolerance before a point is kept.
    const bool inBox = std::fabs(c.X - m_anchor.X) <= m_tx && std::fabs(c.Y - m_anchor.Y) <= m_ty;
    // With a limit of -0.8, a tolerance of 2 both ways, anchor (0, 0) and pending (1, 0), the
    // point (2, 0.5) gives about -0.89 inside the box, so (1, 0) is dropped. Next, (3, 0) again
    // gives about -0.89 but lies outside the box, so (2, 0.5) is kept. Exactly straight runs
    // ignore the box.
    if (straight || (cosine <= m_maxCosine && inBox)) {
      // The pending point is dropped; the run keeps the direction of its first step unless that
      // step had no length.
      if (PointsCoincide(m_anchor, m_pendingPoint)) SetReference(m_anchor, c);
      SetPending(segment);
      return;
    }
    m_output.push_back(m_pending);
    // The reference and the anchor both need the old pending point, so SetPending has to come
    // last.
    SetReference(m_pendingPoint, c);
    m_anchor = m_pendingPoint;
    SetPending(segment);
  }

  CPathData& m_output;
  float m_maxCosine;
  float m_tx, m_ty;
  PointF m_anchor;
  CPathSegment m_pending;
  PointF m_pendingPoint;
  double m_rx = 0, m_ry = 0, m_rLength = 0;
  int m_count = 0;
};

void PathExtent(const CPathData& path, float* width, float* height) {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  for (const CPathSegment& s : path) {
    if (s.GetCommand() != 'M' && s.GetCommand() != 'L') continue;
    if (!any) {
      left = right = s.X();
      top = bottom = s.Y();
      // The first point seeds the box; otherwise the origin would be counted into the extent of a
      // path that lies away from it.
      any = true;
    }
    left = std::min(left, s.X());
    right = std::max(right, s.X());
    top = std::min(top, s.Y());
    bottom = std::max(bottom, s.Y());
  }
  *width = right - left;
  *height = bottom - top;
}

}  // namespace

HRESULT SimplifyPath(const CPathData& input, CPathData& output, float maxCosine, float relativeTolerance,
                     float referenceWidth, float referenceHeight) {
  // The output is cleared before the input is read, so the two must be different objects.
  output.clear();
  // The conditions are negated as a whole so that NaN is refused too. The cosine range limits a
  // droppable bend to about 45 degrees.
  if (!(maxCosine >= -1.0f && maxCosine <= -0.707107f) || !(relativeTolerance >= 0 && relativeTolerance <= 1))
    return E_INVALIDARG;
  if (input.empty()) return S_OK;
  if (input.front().GetCommand() != 'M') return E_INVALIDARG;
  // Without a reference size the tolerance is relative to the path itself: 0.01 on a path 200 wide
  // allows 2 units across.
  if (referenceWidth == 0 && referenceHeight == 0) PathExtent(input, &referenceWidth, &referenceHeight);
  CPathReducer reducer(output, maxCosine, std::fabs(relativeTolerance * referenceWidth),
                       std::fabs(relativeTolerance * referenceHeight));
  for (const CPathSegment& segment : input) {
    switch (segment.GetCommand()) {
      case 'M':
        // Flushing first writes the end of the previous sub-path and keeps the reduction from
        // running across the gap.
        reducer.Flush();
        reducer.Add(segment);
        break;
      case 'L': reducer.Add(segment); break;
      case 'Z':
        // Closed outlines are not reduced.
        reducer.Flush();
        // By now the output holds the run and its 'Z', so this failure, unlike one from the
        // argument checks, does not leave it empty.
        output.push_back(segment);
        return E_INVALIDARG;
      default: return E_INVALIDARG;
    }
  }
  reducer.Flush();
  return S_OK;
}

HRESULT SimplifyPoints(const PointFList& input, PointFList& output, float maxCosine, float relativeTolerance,
                       float referenceWidth, float referenceHeight) {
  output.clear();
  CPathData path;
  path.reserve(input.size());
  // Making the first point an 'M' meets SimplifyPath's demand on the start of a path, and no 'Z'
  // is ever produced, so only arguments out of range can fail.
  for (size_t i = 0; i < input.size(); ++i) path.emplace_back(i == 0 ? 'M' : 'L', input[i].X, input[i].Y);
  CPathData reduced;
  const HRESULT hr = SimplifyPath(path, reduced, maxCosine, relativeTolerance, referenceWidth, referenceHeight);
  if (FAILED(hr)) return hr;
  output.reserve(reduced.size());
  for (const CPathSegment& s : reduced) output.emplace_back(s.X(), s.Y());
  return S_OK;
}

// --- markers ---

namespace {

// kNoCounter must stay last: it is both the size of the two arrays and the answer for "no
// counter". kMarkerWords follows the same order.
enum MarkerCounter { kSquare, kCircle, kDiamond, kArrowStart, kArrowEnd, kNoCounter };

int g_markerCounters[kNoCounter] = {};

MarkerCounter CounterOf(std::string_view attributeName, LONG style) {
  switch (style) {
    case 17: return kSquare;
    case 18: return kCircle;
    case 19: return kDiamond;
    case 20:
      // Style 20 alone depends on the attribute, since its two ends have different outlines and so
      // separate numbering.
      if (attributeName == "marker-start") return kArrowStart;
      if (attributeName == "marker-end") return kArrowEnd;
      return kNoCounter;
    default: return kNoCounter;
  }
}

const char* const kMarkerWords[kNoCounter] = {"Square", "Circle", "Diamond", "ArrowStart", "ArrowEnd"};

// Relies on the ids built from kMarkerWords: characters 5 to 7 of "ArrowEnd3" are "End", those of
// "ArrowStart0" are "Sta".
bool IsForwardArrow(const std::string& id) {
  if (id.size() < 8) return false;
  return (id[5] == 'E' || id[5] == 'e') && (id[6] == 'N' || id[6] == 'n') && (id[7] == 'D' || id[7] == 'd');
}

const char* MarkerPath(const std::string& id, LONG style) {
  switch (style) {
    case 17: return "M 0 0 L 4 0 L 4 4 L 0 4 z";
    case 19: return "M 2.5 0 L 5.0 2.5 L 2.5 5.0 L 0 2.5 z";
    default: return IsForwardArrow(id) ? "M 0 0 L 4 2 L 0 4 z" : "M 4 0 L 0 2 L 4 4 z";
  }
}

}  // namespace

int NextMarkerNumber(std::string_view attributeName, LONG lineEndStyle) {
  const MarkerCounter counter = CounterOf(attributeName, lineEndStyle);
  // The number is handed out before the counter moves on, so numbering starts at 0. Nothing resets
  // the counters, which keeps ids distinct across calls.
  return counter == kNoCounter ? 0 : g_markerCounters[counter]++;
}

int PeekMarkerNumber(std::string_view attributeName, LONG lineEndStyle) {
  const MarkerCounter counter = CounterOf(attributeName, lineEndStyle);
  return counter == kNoCounter ? 0 : g_markerCounters[counter];
}

HRESULT WriteMarkerReference(IKAVRAXMLWriter* writer, const char* attributeName, LONG lineEndStyle,
                             std::string& markerId) {
  if (!writer || !attributeName) return E_INVALIDARG;
  const MarkerCounter counter = CounterOf(attributeName, lineEndStyle);
  const int number = NextMarkerNumber(attributeName, lineEndStyle);
  // Style 20 under another attribute name still gets an id of the end's word, numbered 0.
  const char* word = counter == kNoCounter ? (lineEndStyle == 20 ? "ArrowEnd" : "") : kMarkerWords[counter];
  // The same id has to be passed on to WriteMarkerDefinition, or the reference points at nothing.
  // The first square gives "Square0" and the attribute "url(#Square0)", the next one "Square1".
  markerId = platform::CFormat("%s%d", word, number);
  return writer->WriteAttribute(attributeName, "url(#" + markerId + ")");
}

HRESULT WriteMarkerDefinition(IKAVRAXMLWriter* writer, const std::string& markerId, LONG lineEndStyle, LONG colour) {
  // Tested before the writer, so a style without a marker gives S_FALSE even with a null writer.
  if (lineEndStyle < 17 || lineEndStyle > 20) return S_FALSE;
  if (!writer) return E_INVALIDARG;
  writer->StartElement("marker");
  writer->WriteAttribute("id", markerId);
  // The reference point is the middle of the outline: the diamond spans 0 to 5, the other markers
  // 0 to 4.
  if (lineEndStyle == 19) {
    writer->WriteFloatAttribute("refX", 2.5f);
    writer->WriteFloatAttribute("refY", 2.5f);
    writer->WriteIntAttribute("markerWidth", 5);
    writer->WriteIntAttribute("markerHeight", 5);
  } else {
    writer->WriteIntAttribute("refX", 2);
    writer->WriteIntAttribute("refY", 2);
    writer->WriteIntAttribute("markerWidth", 4);
    writer->WriteIntAttribute("markerHeight", 4);
  }
  writer->WriteAttribute("markerUnits", "strokeWidth");
  // The marker turns with the direction of the line, which is why the start arrow's outline points
  // backwards, to x = 0, and the end arrow's forwards, to x = 4.
  writer->WriteAttribute("orient", "auto");
  const char* child = lineEndStyle == 18 ? "ellipse" : "path";
  writer->StartElement(child);
  if (lineEndStyle == 18) {
    writer->WriteIntAttribute("cx", 2);
    writer->WriteIntAttribute("cy", 2);
    writer->WriteIntAttribute("rx", 2);
    writer->WriteIntAttribute("ry", 2);
  } else {
    writer->WriteAttribute("d", MarkerPath(markerId, lineEndStyle));
  }
  writer->WriteColorAttribute("fill", colour);
  writer->EndElement(child);
  writer->EndElement("marker");
  return S_OK;
}
