// The Windows Metafile reader: turns the records of a ".wmf" picture into a list of vector shapes
// (lines, polygons, rectangles, ellipses, arcs and pies drawn with pens and solid brushes).
//
// Rules:
// - Only that subset is understood. A file that selects any other kind of object, sets a
//   stretch-blit mode or holds a stretched device-independent bitmap is refused as a whole.
// - Every size, count and object-slot index comes from the file and is checked against the record
//   and the data before it is used: a record shorter than three words, a record or a parameter
//   beyond the end of the data, a count that does not fit in its record and a slot index outside the
//   table refuse the file with E_INVALIDARG. A refused file leaves no shapes to use.
// - Coordinates stay in the file's logical units; scaling to the page is the caller's business.
// - The points of polygons and polylines, and the polygons of a poly-polygon, are stored in reverse
//   order of the file, which the SVG writer relies on.
#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <vector>

#include "core/files/path.h"
#include "platform/com/hresult.h"
#include "platform/win/gdi.h"

constexpr uint32_t kWmfPlaceableKey = 0x9AC6CDD7;
constexpr int kWmfObjectSlots = 128;

struct CWmfPoint {
  float x = 0;
  float y = 0;
  bool operator==(const CWmfPoint&) const = default;
};

// The 22-byte header some files carry before the standard header.
struct CWmfPlaceableHeader {
  uint32_t key = 0;
  uint16_t handle = 0;
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  uint16_t unitsPerInch = 0;
  uint32_t reserved = 0;
  uint16_t checksum = 0;
};

// The drawing state at the time a shape is recorded.
struct CWmfState {
  int brushStyle = 0;
  COLORREF brushColor = 0;
  int brushHatch = 0;
  int penStyle = 0;
  int penWidth = 0;
  int penWidthY = 0;
  COLORREF penColor = 0;
  // Kept but never drawn.
  int rop2 = 13;
  int fillMode = 1;
  int backgroundMode = 0;
  COLORREF backgroundColor = 0;
};

enum class EWmfShapeKind {
  PolyPolygon = 0,
  Poly = 1,  // polyline, or polygon when closed
  Rectangle = 2,
  Ellipse = 3,
  Arc = 4,
  Pie = 5,
  ClipRect = 6,
};

struct CWmfShape {
  EWmfShapeKind kind = EWmfShapeKind::Poly;
  CWmfState state;
  // Poly
  std::vector<CWmfPoint> points;
  bool closed = false;
  // PolyPolygon
  std::vector<std::vector<CWmfPoint>> polygons;
  // Rectangle, Ellipse, ClipRect
  float left = 0, top = 0, right = 0, bottom = 0;
  bool rounded = false;
  float cornerWidth = 0, cornerHeight = 0;
  // Arc, Pie
  int boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
  POINT start{};
  POINT end{};
  bool pie = false;
};

// One slot of the object table.
enum class EWmfObjectType { Pen = 0, Brush = 1, Other = 2, Free = 3 };
struct CWmfObject {
  EWmfObjectType type = EWmfObjectType::Free;
  std::array<int, 4> values{};  // pen: style, width x, width y, colour; brush: style, colour, hatch
};

class CWmfReader {
 public:
  bool HasShapes() const { return !shapes.empty(); }

  int32_t windowOriginX = 0, windowOriginY = 0;
  int32_t windowExtentX = 0, windowExtentY = 0;
  bool placeable = false;
  CWmfPlaceableHeader placeableHeader;
  std::array<CWmfObject, kWmfObjectSlots> objects{};
  CWmfState state;
  std::vector<CWmfState> savedStates;
  CWmfPoint current;
  std::vector<CWmfShape> shapes;
};

// Fills the reader from the file: S_OK; E_INVALIDARG for a file that cannot be opened, is malformed
// or refused; E_NOTIMPL for a refused record. On failure the reader's shapes are not to be used.
HRESULT ReadWmfFile(CWmfReader& reader, const CFilePath& path);
// The same over bytes in memory (with or without the placeable header).
HRESULT ReadWmfData(CWmfReader& reader, const QByteArray& data);

// The checksum of a placeable header: the XOR of its first ten 16-bit words.
uint16_t WmfPlaceableChecksum(const QByteArray& header22);

// How many units of the picture make an inch, for scaling it to 96 dots per inch: a ".wmf" file's
// placeable header, an enhanced metafile's device resolution, else 1.
int GetMetafileUnitsPerInch(const CFilePath& path);
