// Path data of stroked objects and converted pictures: one path segment with its text form, the
// point reduction that drops nearly collinear points, and the line-end markers (ids, references
// and definitions).
//
// Rules: a segment is 'M', 'L' or 'Z'; only 'M' and 'L' carry a point. Numbers are written with
// "." whatever the locale. The reduction never changes its input and leaves an empty output on
// failure. Marker ids are numbered by five process-wide counters that start at zero and are never
// reset (ids need only be unique within one written document); UI thread only, no locking.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/zd/geometry_helpers.h"
#include "core/zd/zd_types.h"

struct IKAVRAXMLWriter;

class CPathSegment {
 public:
  CPathSegment() = default;
  CPathSegment(char command, float x, float y) : m_command(command), m_x(x), m_y(y) {}

  char GetCommand() const { return m_command; }
  // 'L', 'M' and 'Z' only; any other byte gives E_INVALIDARG and keeps the command.
  HRESULT SetCommand(char command);
  // E_NOTIMPL unless the command is 'M' or 'L'.
  HRESULT GetPoint(float* x, float* y) const;
  HRESULT SetPoint(float x, float y);
  float X() const { return m_x; }
  float Y() const { return m_y; }

  // Appends "%c%.2f %.2f " for 'M' and 'L', "Z " for 'Z'; E_UNEXPECTED for any other command.
  HRESULT Write(std::string& text) const;
  // Same command and, for 'M' and 'L', both coordinates within 0.0001.
  bool Equals(const CPathSegment& other) const;
  // Reads the first segment of a text in Write's form. The segment becomes 'Z' first; empty or
  // blank text and a missing coordinate give E_INVALIDARG, an unknown command E_UNEXPECTED.
  HRESULT Parse(std::string_view text);

 private:
  char m_command = 'Z';
  float m_x = 0;
  float m_y = 0;
};

using CPathData = std::vector<CPathSegment>;

// The index of the first character at or after the position that is not a blank (32); -1 for a
// negative position, one past the end, or blanks only.
int SkipBlanks(std::string_view text, int position);

// The reduction constants of ink and converted pictures: a bend of at most about 8.44 degrees,
// and a tolerance box of 1/32 of the reference size.
inline constexpr float kSimplifyMaxCosine = -0.98917598f;
inline constexpr float kSimplifyTolerance = 0.03125f;

// Removes points that lie nearly on the line through their neighbours while the run stays within
// the tolerance box around the last kept point. maxCosine in [-1, -0.707107] and the tolerance in
// [0, 1], else E_INVALIDARG; a path not starting with 'M', a 'Z' or an unknown command give
// E_INVALIDARG. A reference size of (0, 0) means the path's own bounding box.
HRESULT SimplifyPath(const CPathData& input, CPathData& output, float maxCosine, float relativeTolerance,
                     float referenceWidth, float referenceHeight);
// The same for a point list (first point 'M', the others 'L'); the output is emptied first and
// stays empty on failure.
HRESULT SimplifyPoints(const PointFList& input, PointFList& output, float maxCosine, float relativeTolerance,
                       float referenceWidth, float referenceHeight);

// The current number of the style's marker counter, then counts it up. Style 20 chooses by the
// attribute ("marker-start" or "marker-end"; any other name answers 0 and counts nothing); styles
// other than 17 to 20 answer 0.
int NextMarkerNumber(std::string_view attributeName, LONG lineEndStyle);
// The number NextMarkerNumber would hand out next, without counting (for comparing ids).
int PeekMarkerNumber(std::string_view attributeName, LONG lineEndStyle);
// Makes a new id ("Square%d", "Circle%d", "Diamond%d", "ArrowStart%d", "ArrowEnd%d") into markerId
// and writes the attribute as "url(#id)".
HRESULT WriteMarkerReference(IKAVRAXMLWriter* writer, const char* attributeName, LONG lineEndStyle,
                             std::string& markerId);
// The "marker" element of a line end filled with the colour; S_FALSE and nothing written for a
// style outside 17 to 20.
HRESULT WriteMarkerDefinition(IKAVRAXMLWriter* writer, const std::string& markerId, LONG lineEndStyle, LONG colour);
