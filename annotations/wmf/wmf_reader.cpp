// The Windows Metafile reader (see wmf_reader.h for its rules).
#include "annotations/wmf/wmf_reader.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace {

constexpr qsizetype kPlaceableSize = 22;
constexpr qsizetype kStandardHeaderSize = 18;
// Counted in 16-bit words, unlike the two sizes above, which are bytes: two words of record size
// and one of function number.
constexpr qsizetype kRecordHeaderWords = 3;

// Little-endian reads that answer nothing outside the data.
std::optional<uint16_t> Word(const QByteArray& data, qsizetype offset) {
  if (offset < 0 || offset + 2 > data.size()) return std::nullopt;
  // Bytes are read as unsigned so that a value of 0x80 or more does not spread its sign into the
  // upper byte.
  const auto* p = reinterpret_cast<const uint8_t*>(data.constData()) + offset;
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

std::optional<uint32_t> DWord(const QByteArray& data, qsizetype offset) {
  const auto low = Word(data, offset), high = Word(data, offset + 2);
  if (!low || !high) return std::nullopt;
  // The high word is widened before the shift; as a plain int, a set top bit would be shifted into
  // the sign.
  return static_cast<uint32_t>(*low | (static_cast<uint32_t>(*high) << 16));
}

// The parameters of one record: 16-bit words, none read beyond the record.
class CRecord {
 public:
  // The data is held by reference, so it has to outlive the record.
  CRecord(const QByteArray& data, qsizetype start, qsizetype words) : m_data(data), m_start(start), m_words(words) {}
  qsizetype ParamCount() const { return m_words - kRecordHeaderWords; }
  bool Has(qsizetype params) const { return params >= 0 && params <= ParamCount(); }
  // The optional is opened without a test, so Has must have been asked for every parameter up to i
  // before U, S, F or U32 is called.
  uint16_t U(qsizetype i) const { return *Word(m_data, m_start + 2 * (kRecordHeaderWords + i)); }
  int S(qsizetype i) const { return static_cast<int16_t>(U(i)); }
  float F(qsizetype i) const { return static_cast<float>(S(i)); }
  // Takes parameters i and i + 1, low word first, so Has(i + 2) must hold.
  uint32_t U32(qsizetype i) const { return static_cast<uint32_t>(U(i) | (static_cast<uint32_t>(U(i + 1)) << 16)); }

 private:
  const QByteArray& m_data;
  qsizetype m_start;
  qsizetype m_words;
};

// Turns records into the reader's shapes, state and object table, one Play call per record in file
// order. The order matters: a shape takes the pen and brush selected before it, and a line starts
// where the last one ended.
class CRecordPlayer {
 public:
  explicit CRecordPlayer(CWmfReader& reader) : r(reader) {}
  HRESULT Play(uint16_t function, const CRecord& rec);

 private:
  void AddShape(CWmfShape shape) {
    // The shape gets its own copy of the state, so a later Select or RESTOREDC does not change
    // shapes already stored.
    shape.state = r.state;
    r.shapes.push_back(std::move(shape));
  }
  void AddObject(EWmfObjectType type, std::array<int, 4> values) {
    // The first free slot is taken because later records name an object by its slot number. Any
    // other choice would make them select or delete the wrong one.
    for (CWmfObject& slot : r.objects) {
      if (slot.type != EWmfObjectType::Free) continue;
      slot = {type, values};
      return;
    }
    // A full table gives the object no slot.
  }
  HRESULT Poly(const CRecord& rec, bool closed);
  HRESULT PolyPolygon(const CRecord& rec);
  HRESULT Box(const CRecord& rec, EWmfShapeKind kind, bool rounded);
  HRESULT ArcOrPie(const CRecord& rec, bool pie);
  HRESULT Select(const CRecord& rec);
  HRESULT Delete(const CRecord& rec);

  CWmfReader& r;
};

// count, then count points (y before x is only for single coordinates; points are x, y pairs).
HRESULT CRecordPlayer::Poly(const CRecord& rec, bool closed) {
  if (!rec.Has(1)) return E_INVALIDARG;
  const qsizetype count = rec.U(0);
  // The count is checked against the record before anything is reserved or read, so a damaged
  // count allocates nothing. Three points need 1 + 2 * 3 = 7 parameters.
  if (!rec.Has(1 + 2 * count)) return E_INVALIDARG;
  CWmfShape shape;
  shape.kind = EWmfShapeKind::Poly;
  shape.closed = closed;
  shape.points.reserve(static_cast<size_t>(count));
  // The points are stored last to first: with two points, parameters 3 and 4 go in before 1 and 2.
  // The index is signed so that the loop can end at -1, which also covers a count of 0.
  for (qsizetype i = count - 1; i >= 0; --i) shape.points.push_back({rec.F(1 + 2 * i), rec.F(2 + 2 * i)});
  AddShape(std::move(shape));
  return S_OK;
}

HRESULT CRecordPlayer::PolyPolygon(const CRecord& rec) {
  if (!rec.Has(1)) return E_INVALIDARG;
  const qsizetype polygons = rec.U(0);
  // The point counts must lie within the record before they can be added up. Only their sum tells
  // whether the points fit too: polygons of 3 and 4 points need 1 + 2 + 14 = 17 parameters.
  if (!rec.Has(1 + polygons)) return E_INVALIDARG;
  qsizetype total = 0;
  for (qsizetype i = 0; i < polygons; ++i) total += rec.U(1 + i);
  if (!rec.Has(1 + polygons + 2 * total)) return E_INVALIDARG;
  CWmfShape shape;
  shape.kind = EWmfShapeKind::PolyPolygon;
  // Index of the current polygon's first coordinate, just after the counts. With polygons of 3 and
  // 4 points it is 3 and then 3 + 6 = 9.
  qsizetype at = 1 + polygons;
  for (qsizetype i = 0; i < polygons; ++i) {
    const qsizetype count = rec.U(1 + i);
    std::vector<CWmfPoint> points;
    points.reserve(static_cast<size_t>(count));
    for (qsizetype j = count - 1; j >= 0; --j) points.push_back({rec.F(at + 2 * j), rec.F(at + 2 * j + 1)});
    at += 2 * count;
    shape.polygons.push_back(std::move(points));
  }
  // Points were turned round within each polygon; turning the polygons as well makes the whole
  // sequence the exact reverse of the record, as in Poly.
  std::reverse(shape.polygons.begin(), shape.polygons.end());
  AddShape(std::move(shape));
  return S_OK;
}

// [corner height, corner width,] bottom, right, top, left.
HRESULT CRecordPlayer::Box(const CRecord& rec, EWmfShapeKind kind, bool rounded) {
  // The corner sizes come first in a rounded record and push the box two parameters along.
  const qsizetype at = rounded ? 2 : 0;
  if (!rec.Has(at + 4)) return E_INVALIDARG;
  CWmfShape shape;
  shape.kind = kind;
  shape.bottom = rec.F(at);
  shape.right = rec.F(at + 1);
  shape.top = rec.F(at + 2);
  shape.left = rec.F(at + 3);
  if (rounded) {
    shape.rounded = true;
    shape.cornerHeight = rec.F(0);
    shape.cornerWidth = rec.F(1);
  }
  AddShape(std::move(shape));
  return S_OK;
}

// end y, end x, start y, start x, bottom, right, top, left.
HRESULT CRecordPlayer::ArcOrPie(const CRecord& rec, bool pie) {
  if (!rec.Has(8)) return E_INVALIDARG;
  CWmfShape shape;
  shape.kind = pie ? EWmfShapeKind::Pie : EWmfShapeKind::Arc;
  shape.pie = pie;
  // A POINT takes x first while the record stores y first, hence the crossed indexes.
  shape.end = {rec.S(1), rec.S(0)};
  shape.start = {rec.S(3), rec.S(2)};
  shape.boxBottom = rec.S(4);
  shape.boxRight = rec.S(5);
  shape.boxTop = rec.S(6);
  shape.boxLeft = rec.S(7);
  AddShape(std::move(shape));
  return S_OK;
}

HRESULT CRecordPlayer::Select(const CRecord& rec) {
  // The slot number comes from the file and is checked before it is used as an index.
  if (!rec.Has(1) || rec.U(0) >= kWmfObjectSlots) return E_INVALIDARG;
  const CWmfObject& object = r.objects[rec.U(0)];
  // The meaning of each value depends on the type and on the order Play stored it in: style, width
  // x, width y, colour for a pen; style, colour, hatch for a brush.
  const auto& v = object.values;
  switch (object.type) {
    case EWmfObjectType::Pen:
      r.state.penStyle = v[0];
      r.state.penWidth = v[1];
      r.state.penWidthY = v[2];
      r.state.penColor = static_cast<COLORREF>(v[3]);
      return S_OK;
    case EWmfObjectType::Brush:
      r.state.brushStyle = v[0];
      r.state.brushColor = static_cast<COLORREF>(v[1]);
      r.state.brushHatch = v[2];
      return S_OK;
    // A slot that holds neither a pen nor a brush is refused, and ReadWmfData passes that on and
    // stops reading the picture.
    default: return E_NOTIMPL;
  }
}

HRESULT CRecordPlayer::Delete(const CRecord& rec) {
  if (!rec.Has(1) || rec.U(0) >= kWmfObjectSlots) return E_INVALIDARG;
  // The drawing state is not touched: Select copied the values, so a pen deleted while in use
  // keeps drawing.
  r.objects[rec.U(0)] = CWmfObject{};
  return S_OK;
}

// Records that have one parameter to keep.
std::optional<int> FirstParam(const CRecord& rec) {
  if (!rec.Has(1)) return std::nullopt;
  return rec.U(0);
}

// A failure from here ends the reading of the whole picture. Function numbers without a case
// answer S_OK and are stepped over by their size.
HRESULT CRecordPlayer::Play(uint16_t function, const CRecord& rec) {
  switch (function) {
    case 0x001E:  // SAVEDC
      r.savedStates.push_back(r.state);
      return S_OK;
    case 0x0127:  // RESTOREDC; with nothing saved the state stays
      if (!r.savedStates.empty()) {
        r.state = r.savedStates.back();
        r.savedStates.pop_back();
      }
      return S_OK;
    case 0x0102:    // SETBKMODE
    case 0x0104:    // SETROP2
    case 0x0106: {  // SETPOLYFILLMODE
      const auto value = FirstParam(rec);
      if (!value) return E_INVALIDARG;
      // The three records differ only in the field they set, so one reference picks it.
      int& kept = function == 0x0102 ? r.state.backgroundMode : function == 0x0104 ? r.state.rop2 : r.state.fillMode;
      kept = *value;
      return S_OK;
    }
    // Accepted without effect: the player maps by the device context's own mapping mode.
    case 0x0103:  // SETMAPMODE
      return S_OK;
    case 0x0107:  // SETSTRETCHBLTMODE
      return E_INVALIDARG;
    case 0x0201:  // SETBKCOLOR
      if (!rec.Has(2)) return E_INVALIDARG;
      r.state.backgroundColor = rec.U32(0);
      return S_OK;
    case 0x020B:    // SETWINDOWORG
    case 0x020C:    // SETWINDOWEXT
    case 0x0214:    // MOVETO
    case 0x0213: {  // LINETO
      if (!rec.Has(2)) return E_INVALIDARG;
      const int y = rec.S(0), x = rec.S(1);
      // The reader holds one origin and one extent, so the last record of each kind decides for
      // the whole picture, including shapes that came before it.
      if (function == 0x020B) {
        r.windowOriginX = x;
        r.windowOriginY = y;
      } else if (function == 0x020C) {
        r.windowExtentX = x;
        r.windowExtentY = y;
      } else {
        const CWmfPoint to{static_cast<float>(x), static_cast<float>(y)};
        // LINETO stores a two-point shape starting at the current position, and both records then
        // move that position. MOVETO 10,10 followed by LINETO 50,10 and LINETO 50,40 gives two
        // shapes, the second starting at 50,10.
        if (function == 0x0213) {
          CWmfShape line;
          line.points = {r.current, to};
          AddShape(std::move(line));
        }
        r.current = to;
      }
      return S_OK;
    }
    case 0x0324:  // POLYGON
      return Poly(rec, true);
    case 0x0325:  // POLYLINE
      return Poly(rec, false);
    case 0x0538: return PolyPolygon(rec);
    case 0x041B: return Box(rec, EWmfShapeKind::Rectangle, false);
    case 0x061C: return Box(rec, EWmfShapeKind::Rectangle, true);
    case 0x0418: return Box(rec, EWmfShapeKind::Ellipse, false);
    case 0x0416: return Box(rec, EWmfShapeKind::ClipRect, false);
    case 0x0817: return ArcOrPie(rec, false);
    case 0x081A: return ArcOrPie(rec, true);
    case 0x02FA:  // CREATEPENINDIRECT: style, width x, width y, colour
      if (!rec.Has(5)) return E_INVALIDARG;
      // The colour fills parameters 3 and 4, which is why five are required. The order of the
      // values is what Select expects.
      AddObject(EWmfObjectType::Pen, {rec.U(0), rec.S(1), rec.S(2), static_cast<int>(rec.U32(3))});
      return S_OK;
    case 0x02FC:  // CREATEBRUSHINDIRECT: style, colour, hatch
      if (!rec.Has(4)) return E_INVALIDARG;
      // The colour fills parameters 1 and 2, so the hatch is parameter 3. The last value is
      // padding for the four-value slot.
      AddObject(EWmfObjectType::Brush, {rec.U(0), static_cast<int>(rec.U32(1)), rec.U(3), 0});
      return S_OK;
    // These objects are not drawn with, but each still takes a slot. Without that, pens and
    // brushes created later would sit one slot too low for the records that select them.
    case 0x00F7:
    case 0x00F8:
    case 0x0142:
    case 0x01F9:
    case 0x02FB:
    case 0x02FD:
    case 0x06FE:
    case 0x06FF: AddObject(EWmfObjectType::Other, {}); return S_OK;
    case 0x012D: return Select(rec);
    case 0x01F0: return Delete(rec);
    // Refuses the whole picture, since ReadWmfData stops at the first failure.
    case 0x0F43:  // STRETCHDIB
      return E_NOTIMPL;
    default: return S_OK;
  }
}

bool ReadPlaceable(const QByteArray& data, CWmfPlaceableHeader& h) {
  // The size test has to come first: the reads below open their optionals without a test and rely
  // on all 22 bytes being there.
  if (data.size() < kPlaceableSize || *DWord(data, 0) != kWmfPlaceableKey) return false;
  h.key = *DWord(data, 0);
  h.handle = *Word(data, 4);
  h.left = static_cast<int16_t>(*Word(data, 6));
  h.top = static_cast<int16_t>(*Word(data, 8));
  h.right = static_cast<int16_t>(*Word(data, 10));
  h.bottom = static_cast<int16_t>(*Word(data, 12));
  h.unitsPerInch = *Word(data, 14);
  h.reserved = *DWord(data, 16);
  h.checksum = *Word(data, 20);
  // The header is filled in before the checksum is compared, so its fields mean something only
  // when the answer is true.
  return h.checksum == WmfPlaceableChecksum(data);
}

QByteArray ReadFileBytes(const CFilePath& path, qint64 limit = -1) {
  QFile file(path.ToString());
  if (!file.open(QIODevice::ReadOnly)) return {};
  // A negative limit reads the whole file. A file that cannot be opened gives the same empty array
  // as an empty one, and the header checks of the callers turn both away.
  return limit < 0 ? file.readAll() : file.read(limit);
}

}  // namespace

uint16_t WmfPlaceableChecksum(const QByteArray& header) {
  uint16_t sum = 0;
  // Ten words cover bytes 0 to 19, everything before the checksum itself at byte 20. Words beyond
  // the end of short data count as 0.
  for (qsizetype i = 0; i < 10; ++i) sum ^= Word(header, 2 * i).value_or(0);
  return sum;
}

// Shapes and objects are added to what the reader already holds, so it should be a new one. After
// a failure it still holds whatever was read up to that point.
HRESULT ReadWmfData(CWmfReader& reader, const QByteArray& data) {
  qsizetype at = 0;
  // Data too short for a key gives an empty optional, which equals no key, so it falls through to
  // the header test below and is refused there.
  if (DWord(data, 0) == kWmfPlaceableKey) {
    if (!ReadPlaceable(data, reader.placeableHeader)) return E_INVALIDARG;
    reader.placeable = true;
    at = kPlaceableSize;
  }
  const auto largestRecord = DWord(data, at + 12);
  // The largest-record field is used only as a sign of a sound header: 0 is refused, and other
  // values are not compared with the records that follow.
  if (at + kStandardHeaderSize > data.size() || !largestRecord || *largestRecord == 0) return E_INVALIDARG;
  at += kStandardHeaderSize;

  CRecordPlayer player(reader);
  while (true) {
    const auto size = DWord(data, at);
    // The data may end after a whole record without the end record; a piece of a record is damage.
    if (!size) return at == data.size() ? S_OK : E_INVALIDARG;
    const auto function = Word(data, at + 4);
    if (!function) return E_INVALIDARG;
    // The end record is recognized before its size is checked, and whatever follows it is ignored.
    if (*function == 0x0000) return S_OK;
    // A record must hold its own header and lie within the data, or it cannot be read or skipped.
    const qsizetype words = static_cast<qsizetype>(*size);
    // Sizes are in words, so the bytes left are halved: 10 bytes allow at most 5 words. The lower
    // bound also makes each step at least 6 bytes, so the loop cannot stand still on a size of 0.
    if (words < kRecordHeaderWords || words > (data.size() - at) / 2) return E_INVALIDARG;
    const HRESULT hr = player.Play(*function, CRecord(data, at, words));
    if (FAILED(hr)) return hr;
    // The size includes the record's own header, so this lands on the next record whether or not
    // the current one was understood.
    at += 2 * words;
  }
}

HRESULT ReadWmfFile(CWmfReader& reader, const CFilePath& path) {
  QFile file(path.ToString());
  // A file that cannot be opened gives the same error as damaged data, so the caller cannot tell
  // the two apart.
  if (!file.open(QIODevice::ReadOnly)) return E_INVALIDARG;
  return ReadWmfData(reader, file.readAll());
}

// The answer is at least 1, so it can be used as a divisor. 1 also stands for every file that
// gives no usable resolution.
int GetMetafileUnitsPerInch(const CFilePath& path) {
  const QString suffix = QFileInfo(path.ToString()).suffix();
  // The extension alone chooses between the two formats; any other name is read as an enhanced
  // metafile.
  if (suffix.compare(QLatin1String("wmf"), Qt::CaseInsensitive) == 0) {
    CWmfPlaceableHeader header;
    if (!ReadPlaceable(ReadFileBytes(path, kPlaceableSize), header) || header.unitsPerInch == 0) return 1;
    return header.unitsPerInch;
  }
  const QByteArray head = ReadFileBytes(path, 108);
  // An enhanced metafile begins with its header record, whose type is 1.
  if (DWord(head, 0) != 1u) return 1;
  // The widths of the reference device in pixels and in millimetres. A file that ends before
  // either of them gives 1.
  const auto pixels = DWord(head, 72), millimetres = DWord(head, 80);
  if (!pixels || !millimetres) return 1;
  const double inches = static_cast<int32_t>(*millimetres) * 0.03937008;
  // Also catches a zero or negative width, so the division below has a positive divisor.
  if (inches < 0.1) return 1;
  // The fraction is cut off: 1280 pixels over 320 mm is 12.598 inches, which makes 101.6 and so
  // 101.
  const int perInch = static_cast<int>(static_cast<int32_t>(*pixels) / inches);
  return perInch > 0 ? perInch : 1;
}
