// Reading and writing the annotation records of legacy binary documents; see legacy_records.h.
#include "Source/Components/PGRFileConverter/legacy_records.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Source/Components/PGRFileConverter/lzw_codec.h"
#include "core/files/streams.h"
#include "core/win/dib.h"
#include "core/xml/xml_writer.h"
#include "platform/win/gdi.h"
#include "platform/win/metafiles.h"
#include "platform/win/numbers.h"

using platform::CFormat;
using platform::MakeGuid;

namespace {

// CreateRecord matches these identifiers whole against what ReadGuid returns, so a change of one
// digit here turns every record of that kind into an unknown class.
constexpr GUID kGroupId = MakeGuid("{6780BF83-6740-11D1-8FC0-006097C2B190}");
constexpr GUID kRasterId = MakeGuid("{C4112615-6744-11D1-8FC0-006097C2B190}");
constexpr GUID kMetafileId = MakeGuid("{C4112613-6744-11D1-8FC0-006097C2B190}");
constexpr GUID kLineId = MakeGuid("{82AC9263-6680-11D1-8FBE-006097C2B190}");
constexpr GUID kInkId = MakeGuid("{82AC9267-6680-11D1-8FBE-006097C2B190}");
constexpr GUID kRectangleId = MakeGuid("{82AC9265-6680-11D1-8FBE-006097C2B190}");
constexpr GUID kEllipseId = MakeGuid("{D2ABB82B-65B2-11D1-8FBD-006097C2B190}");
constexpr GUID kTextId = MakeGuid("{C4112617-6744-11D1-8FC0-006097C2B190}");

// An identifier the loader recognises but does not read. It changes only the message: the result
// is E_FAIL, the same as for an identifier found nowhere.
struct CRefusedId {
  GUID id;
  const char* message;
};
const CRefusedId kRefusedIds[] = {
    {MakeGuid("{55925073-66BE-11D1-8FBF-006097C2B190}"),
     "AnnotationListLoader encountered CLSID_AnnotationList, unexpected CLSID\n"},
    {MakeGuid("{FBF7C525-4187-11D1-8F95-006097C2B190}"),
     "AnnotationListLoader encountered CLSID_AnnotationAttributes, unexpected CLSID\n"},
    {MakeGuid("{9542BEE3-90EB-11D1-8FEE-006097C2B190}"),
     "AnnotationListLoader encountered CLSID_AnnotationPagoraDataExchange, unexpected CLSID\n"},
};

// Decoded pictures larger than this are refused (a lying size must not allocate gigabytes).
constexpr size_t kMaxPictureBytes = size_t(256) << 20;

// Sixteen bytes: the first three fields are little-endian, the last eight stand in order, so 83 BF
// 80 67 begins {6780BF83-...}. Each byte goes through uint8_t first, because a char of 0x83 may be
// negative and would fill the upper bits with ones when shifted into place.
GUID ReadGuid(CLegacyValueReader& stream) {
  const std::string b = stream.ReadBytes(16);
  const auto u = [&](int i) { return uint32_t(uint8_t(b[size_t(i)])); };
  GUID id;
  id.Data1 = u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
  id.Data2 = uint16_t(u(4) | u(5) << 8);
  id.Data3 = uint16_t(u(6) | u(7) << 8);
  for (int i = 0; i < 8; ++i) id.Data4[i] = uint8_t(b[size_t(8 + i)]);
  return id;
}

HRESULT WriteFloat(IKAVRAXMLWriter* writer, const char* name, float value) {
  return writer->WriteFloatAttribute(name, value);
}

// The xlink image element of a PNG held in memory.
HRESULT WritePngImage(IKAVRAXMLWriter* writer, const CLegacyRecord& record, const QByteArray& png) {
  writer->StartElement("image");
  // The prefix is declared on the element itself, so that xlink:href below is valid whatever the
  // enclosing page declares.
  writer->WriteAttribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
  // The box is the record's, not the picture's pixel size, so a picture of another size is
  // stretched to it by whoever draws the page.
  WriteFloat(writer, "x", record.x);
  WriteFloat(writer, "y", record.y);
  WriteFloat(writer, "width", record.width);
  WriteFloat(writer, "height", record.height);
  writer->WriteBase64Attribute("xlink:href", png.constData(), size_t(png.size()));
  return writer->EndElement("image");
}

// Returns an empty array for a null image as well as for a failed save; both picture records take
// that as their sign to fail the write.
QByteArray EncodePng(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (image.isNull() || !image.save(&buffer, "PNG")) return {};
  return png;
}

// A group owns its children, and the base class reads its own rectangle like that of any other
// record. The rectangle is not written: the children carry their own coordinates.
class CGroupRecord final : public CLegacyRecord {
 public:
  using CLegacyRecord::CLegacyRecord;
  HRESULT Read(CLegacyValueReader& stream, int depth) override {
    ReadBase(stream);
    // Lists at the top have depth 0 and each group reads its children at depth + 1, so groups at
    // depths 0 to 63 are read and one at depth 64 is refused. This bounds the recursion through
    // ReadAnnotationList and AnnotationListLoader.
    if (depth >= kMaxGroupDepth) {
      WriteConsole(QStringLiteral("Groups nested more than %1 deep cannot be converted.\n").arg(kMaxGroupDepth));
      return kGroupsNestedTooDeep;
    }
    // A damaged child list leaves the group with what it read; too deep a nesting fails the whole
    // conversion, so that nothing of it is lost without a word.
    const HRESULT hr = ReadAnnotationList(stream, children, depth + 1);
    return hr == kGroupsNestedTooDeep ? hr : S_OK;
  }
  HRESULT Write(IKAVRAXMLWriter* writer) override {
    writer->StartElement("g");
    writer->WriteAttribute("class", "group");
    // A list that stopped early leaves null entries behind the records it did read, and Read keeps
    // such a list, so null children must be passed over here.
    for (const auto& child : children)
      if (child) {
        const HRESULT hr = child->Write(writer);
        // The first child that fails ends the group with its "g" element still open; the caller
        // has to give up the output.
        if (FAILED(hr)) return hr;
      }
    return writer->EndElement("g");
  }
  CLegacyRecordList children;
};

// Holds a packed DIB, which is a bitmap header, colours and pixels without the file header. An
// empty m_dib means that no picture could be unpacked: Read still succeeds then, and Write returns
// E_FAIL.
class CRasterRecord final : public CLegacyRecord {
 public:
  using CLegacyRecord::CLegacyRecord;
  HRESULT Read(CLegacyValueReader& stream, int) override {
    ReadBase(stream);
    const uint8_t compressed = stream.ReadByte();
    if (!compressed) {
      const int32_t size = stream.ReadLong();
      // A negative size must be refused before the cast, which would turn it into an enormous
      // size_t.
      if (size < 0) return STG_E_READFAULT;
      m_dib = stream.ReadBytes(size_t(size));
    } else {
      const int32_t packed = stream.ReadLong();
      const int32_t size = stream.ReadLong();
      if (packed < 0 || size < 0) return STG_E_READFAULT;
      // The block is read before its sizes are judged, so a refused picture still leaves the
      // stream at the next record. For the test below, 130 packed bytes are 1040 bits or 80 codes,
      // plus 1 makes 81: a size of 8281 passes (8281 / 101 = 81) and 8282 does not.
      const std::string block = stream.ReadBytes(size_t(packed));
      // A size the data cannot reach (LZW gives at most 101 bytes per 13-bit code) is a lie.
      if (size_t(size) > kMaxPictureBytes || size_t(size) / 101 > block.size() * 8 / 13 + 1) return S_OK;
      std::string dib(size_t(size), '\0');
      size_t decoded = 0;
      const int result = SharedLzwCodec().Decompress(&decoded, reinterpret_cast<uint8_t*>(dib.data()), dib.size(),
                                                     reinterpret_cast<const uint8_t*>(block.data()), block.size(), 0);
      // The picture is kept only if decoding ended properly and filled exactly the stated size; a
      // partly filled buffer would show its remaining zero bytes as pixels.
      if (result == CLzwCodec::kDone && decoded == size_t(size)) m_dib = std::move(dib);
    }
    FitBoundsToImage();
    return S_OK;
  }
  HRESULT Write(IKAVRAXMLWriter* writer) override {
    const QByteArray png = EncodePng(DecodeDib());
    if (png.isEmpty()) return E_FAIL;
    return WritePngImage(writer, *this, png);
  }

 private:
  // Puts the 14-byte file header in front of the packed DIB, because Qt's BMP reader expects a
  // whole file. A null image is returned when the layout cannot be read or the loading fails.
  QImage DecodeDib() const {
    CPackedDibLayout layout;
    if (m_dib.empty() || !ReadPackedDibLayout(reinterpret_cast<const BYTE*>(m_dib.data()), m_dib.size(), &layout))
      return {};
    BITMAPFILEHEADER header;
    // Called for its verdict only: the header bytes are written one by one below.
    if (!MakeBmpFileHeader(layout, &header)) return {};
    QByteArray bmp;
    bmp.append("BM", 2);
    const auto put32 = [&](uint32_t v) {
      // Low byte first, as the BMP format demands, whatever the byte order of the machine.
      for (int i = 0; i < 4; ++i) bmp.append(char(v >> 8 * i));
    };
    // "BM", the file size, a reserved zero and the offset of the pixels make 2 + 4 + 4 + 4 = 14
    // bytes. Both numbers count from the start of the file, so a BitsOffset of 40 becomes 54.
    put32(uint32_t(14 + layout.TotalSize()));
    put32(0);
    put32(uint32_t(14 + layout.BitsOffset()));
    bmp.append(m_dib.data(), qsizetype(layout.TotalSize()));
    QImage image;
    image.loadFromData(bmp, "BMP");
    return image;
  }
  // Must run after m_dib is filled. If either extent is missing, the whole rectangle is replaced:
  // the position goes to 0,0 and both extents come from the picture, even if one of them was
  // usable.
  void FitBoundsToImage() {
    if (width > 0 && height > 0) return;
    CPackedDibLayout layout;
    if (m_dib.empty() || !ReadPackedDibLayout(reinterpret_cast<const BYTE*>(m_dib.data()), m_dib.size(), &layout))
      return;
    const QImage image = DecodeDib();
    x = 0;
    y = 0;
    // A null image has width 0, so a picture with a readable layout that fails to decode gets a
    // box of 1 by 1.
    width = float(std::max(1, image.width()));
    height = float(std::max(1, image.height()));
  }
  std::string m_dib;
};

// Keeps the metafile as bytes rather than as a handle, so there is no GDI object to release with
// the record; Write makes a handle again when it draws.
class CMetafileRecord final : public CLegacyRecord {
 public:
  using CLegacyRecord::CLegacyRecord;
  HRESULT Read(CLegacyValueReader& stream, int) override {
    ReadBase(stream);
    const int32_t size = stream.ReadLong();
    // The lower limit also catches negative sizes, so the cast below is given a positive value.
    if (size < int32_t(kMinEnhMetaHeaderSize)) return STG_E_READFAULT;
    m_emf = stream.ReadBytes(size_t(size));
    // Made only to find out whether Windows accepts the bytes, and deleted at once. A bad metafile
    // thus fails while reading, not halfway through writing the page.
    HENHMETAFILE metafile = SetEnhMetaFileBits(UINT(m_emf.size()), reinterpret_cast<const BYTE*>(m_emf.data()));
    if (!metafile) return E_FAIL;  // not an enhanced metafile: an archive error
    DeleteEnhMetaFile(metafile);
    return S_OK;
  }
  HRESULT Write(IKAVRAXMLWriter* writer) override {
    const int w = int(width), h = int(height);
    // The limit is in pixels of 4 bytes: 256 MB allow 67108864, which is 8192 by 8192. The product
    // is taken in 64 bits, since two extents of 65535 would overflow an int.
    if (w <= 0 || h <= 0 || int64_t(w) * h > int64_t(kMaxPictureBytes / 4)) return E_FAIL;
    HENHMETAFILE metafile = SetEnhMetaFileBits(UINT(m_emf.size()), reinterpret_cast<const BYTE*>(m_emf.data()));
    if (!metafile) return E_FAIL;
    QImage image(w, h, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; filling it makes everything the metafile does not paint
    // transparent.
    image.fill(Qt::transparent);
    bool drawn = false;
    {
      // The block ends the painter before the image is encoded, and the device context made from
      // the painter is deleted before the painter goes.
      QPainter painter(&image);
      HDC dc = platform::CreatePainterDC(&painter, image.size());
      if (dc) {
        // The metafile's picture frame is stretched over the whole image, whatever size it was
        // recorded at.
        const RECT frame{0, 0, w, h};
        drawn = PlayEnhMetaFile(dc, metafile, &frame);
        DeleteDC(dc);
      }
    }
    DeleteEnhMetaFile(metafile);
    const QByteArray png = drawn ? EncodePng(image) : QByteArray();
    if (png.isEmpty()) return E_FAIL;
    return WritePngImage(writer, *this, png);
  }

 private:
  std::string m_emf;
};

// The ends of the line are stored on their own as fixed-point values, so the rectangle from the
// base read is not used for writing.
class CLineRecord final : public CLegacyRecord {
 public:
  using CLegacyRecord::CLegacyRecord;
  HRESULT Read(CLegacyValueReader& stream, int) override {
    ReadBase(stream);
    colour = stream.ReadColor();
    m_width = stream.ReadWord();
    // In SVG a stroke of width 0 is not drawn at all; a stored 0 becomes the thinnest visible
    // line.
    if (m_width == 0) m_width = 1;
    stream.ReadFixedPoint(&m_x1, &m_y1);
    stream.ReadFixedPoint(&m_x2, &m_y2);
    alpha = AlphaOfDrawingMode(stream.ReadWord());
    return S_OK;
  }
  HRESULT Write(IKAVRAXMLWriter* writer) override {
    writer->StartElement("line");
    WriteFloat(writer, "x1", m_x1);
    WriteFloat(writer, "y1", m_y1);
    WriteFloat(writer, "x2", m_x2);
    WriteFloat(writer, "y2", m_y2);
    writer->WriteAttribute("stroke-linecap", "round");
    writer->WriteAttribute("stroke-linejoin", "miter");
    WriteFloat(writer, "stroke-miterlimit", 10);
    WriteStrokeAttributes(writer, m_width);
    return writer->EndElement("line");
  }

 private:
  int m_width = 3;
  float m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
};

// The points are stored in the coordinates of a source rectangle and mapped into the record's own
// rectangle only when written, so a resized ink record keeps its points unchanged.
class CInkRecord final : public CLegacyRecord {
 public:
  using CLegacyRecord::CLegacyRecord;
  HRESULT Read(CLegacyValueReader& stream, int) override {
    ReadBase(stream);
    m_width = stream.ReadWord();
    alpha = AlphaOfDrawingMode(stream.ReadWord());
    colour = stream.ReadLong();
    int rect[4];
    stream.ReadRect(rect);
    m_sourceLeft = float(rect[0]);
    m_sourceTop = float(rect[1]);
    m_sourceWidth = float(rect[2] - rect[0]);
    m_sourceHeight = float(rect[3] - rect[1]);
    // Read only to move past it: the point count follows directly.
    stream.ReadByte();
    const unsigned count = stream.ReadWord();
    // A point takes 9 bytes, 4 for each coordinate and 1 for the flag. The test stands before the
    // resize, so a false count neither allocates points nor starts a loop that runs out of data.
    if (size_t(count) * 9 > stream.Remaining()) return STG_E_READFAULT;
    m_points.resize(count);
    for (CPoint& point : m_points) {
      point.x = stream.ReadFixed();
      point.y = stream.ReadFixed();
      point.flag = stream.ReadByte() != 0;
    }
    return S_OK;
  }
  HRESULT Write(IKAVRAXMLWriter* writer) override {
    // Each point is scaled from the source rectangle and then moved by x and y. With a source left
    // of 100 and width of 200, and a record x of 10 and width of 50, a point at 150 gives 50 / 200
    // * 50 + 10 = 22.5.
    std::string points;
    for (const CPoint& point : m_points)
      points += CFormat("%.1f,%.1f ", Scale(point.x, m_sourceLeft, m_sourceWidth, width) + x,
                        Scale(point.y, m_sourceTop, m_sourceHeight, height) + y);
    writer->StartElement("polyline");
    writer->WriteAttribute("fill", "none");
    writer->WriteAttribute("points", points);
    writer->WriteAttribute("stroke-linecap", "round");
    writer->WriteAttribute("stroke-linejoin", "round");
    WriteStrokeAttributes(writer, m_width);
    return writer->EndElement("polyline");
  }

 private:
  struct CPoint {
    float x, y;
    bool flag;
  };
  // A source extent of 0 cannot be scaled from: the offset is kept as it is.
  static double Scale(float value, float origin, float sourceExtent, float extent) {
    const double offset = double(value) - origin;
    return sourceExtent != 0 ? offset / sourceExtent * extent : offset;
  }
  int m_width = 3;
  float m_sourceLeft = 0, m_sourceTop = 0, m_sourceWidth = 0, m_sourceHeight = 0;
  std::vector<CPoint> m_points;
};

// Rectangles and ellipses have the same stored layout; the flag given by CreateRecord only decides
// which element is written.
class CShapeRecord final : public CLegacyRecord {
 public:
  CShapeRecord(const GUID& id, bool ellipse) : CLegacyRecord(id), m_ellipse(ellipse) {}
  HRESULT Read(CLegacyValueReader& stream, int) override {
    ReadBase(stream);
    const bool filled = stream.ReadByte() != 0;
    m_width = stream.ReadByte();
    if (m_width == 0) m_width = 1;
    // A stroke is centred on its outline, so the box is drawn in by half the pen on each side to
    // keep the stroke within the stored bounds. With x 10, width 100 and a pen of 4 it becomes x
    // 12, width 96, and the stroke covers 10 to 110. The pen width must be final before this.
    x += float(m_width) / 2;
    y += float(m_width) / 2;
    width -= float(m_width);
    height -= float(m_width);
    colour = stream.ReadLong();
    alpha = AlphaOfDrawingMode(stream.ReadWord());
    // -1 takes the place of a colour for an unfilled shape and is handed on to the colour writer
    // as it is.
    m_fill = filled ? colour : -1;
    return S_OK;
  }
  HRESULT Write(IKAVRAXMLWriter* writer) override {
    if (m_ellipse) {
      writer->StartElement("ellipse");
      WriteFloat(writer, "cx", x + width / 2);
      WriteFloat(writer, "cy", y + height / 2);
      WriteFloat(writer, "rx", width / 2);
      WriteFloat(writer, "ry", height / 2);
    } else {
      writer->StartElement("polygon");
      // The four corners run from the top left through top right and bottom right to bottom left;
      // the polygon closes itself, so the first is not repeated.
      writer->WriteAttribute("points", CFormat("%.2f,%.2f %.2f,%.2f %.2f,%.2f %.2f,%.2f ", x, y, x + width, y,
                                               x + width, y + height, x, y + height));
      writer->WriteAttribute("stroke-linecap", "miter");
      writer->WriteAttribute("stroke-linejoin", "miter");
      WriteFloat(writer, "stroke-miterlimit", 10);
    }
    if (m_fill != -2) writer->WriteColorAttribute("fill", m_fill);
    WriteStrokeAttributes(writer, m_width);
    return writer->EndElement(m_ellipse ? "ellipse" : "polygon");
  }

 private:
  bool m_ellipse;
  int m_width = 3;
  int32_t m_fill = -1;
};

// The text is held as the lines split by SplitTextLines and is grouped into paragraphs only in
// Write. The values must be read in exactly this order, as nothing in the stream marks them.
class CTextRecord final : public CLegacyRecord {
 public:
  using CLegacyRecord::CLegacyRecord;
  HRESULT Read(CLegacyValueReader& stream, int) override {
    ReadBase(stream);
    colour = stream.ReadLong();
    m_bold = stream.ReadByte() != 0;
    m_italic = stream.ReadByte() != 0;
    m_face = stream.ReadString();
    stream.ReadByte();  // character set: the face's own is used here
    stream.ReadWord();
    m_lines = SplitTextLines(stream.ReadString());
    const int s1 = stream.ReadInt16();
    m_s2 = stream.ReadInt16();
    // m_s2 is kept with its sign for measuring in AverageCharWidth, while this combined size is
    // what the page gets.
    m_fontSize = LegacyFontSize(s1, m_s2);
    return S_OK;
  }
  HRESULT Write(IKAVRAXMLWriter* writer) override {
    const float a = float(AverageCharWidth());
    writer->StartElement("text");
    // The text starts one average character width in from the box on both axes. The angle is
    // always 0, but the centre still matters: ConvertLegacyText takes twice the centre as the size
    // when an element states none.
    writer->WriteAttribute("transform", CFormat("translate(%.0f,%.0f) rotate(%.0f,%.0f,%.0f)", x + a, y + a, 0.0,
                                                width / 2.0, height / 2.0));
    writer->WriteAttribute("xml:space", "preserve");
    WriteFloat(writer, "width", width);
    WriteFloat(writer, "height", height);
    const std::vector<QString> paragraphs = GroupTextParagraphs(m_lines);
    for (size_t i = 0; i < paragraphs.size(); ++i) {
      // An empty paragraph writes nothing but keeps its number, so its row stays blank: of three
      // paragraphs with an empty second one, the others stand at y 28 and 84.
      if (paragraphs[i].isEmpty()) continue;
      writer->StartElement("tspan");
      writer->WriteIntAttribute("x", 0);
      writer->WriteIntAttribute("y", int(28 * (i + 1)));
      // ReadRun looks for a class attribute, and BuildParagraph ends a paragraph at each run that
      // has one. The last paragraph needs no break after it.
      if (i + 1 != paragraphs.size()) writer->WriteAttribute("class", "hardbreak");
      writer->WriteAttribute("font-family", WideToUtf8(m_face));
      writer->WriteAttribute("font-size", CFormat("%upt", unsigned(m_fontSize)));
      // Red is in the low byte of the stored colour, so 0x332211 is written as #112233.
      writer->WriteAttribute("fill",
                             CFormat("#%2.2X%2.2X%2.2X", colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF));
      if (m_bold) writer->WriteAttribute("font-weight", "bold");
      if (m_italic) writer->WriteAttribute("font-style", "italic");
      writer->WriteText(WideToUtf8(paragraphs[i]));
      writer->EndElement("tspan");
    }
    return writer->EndElement("text") < 0 ? E_FAIL : S_OK;
  }

 private:
  int AverageCharWidth() const {
    QFont font(m_face);
    font.setBold(m_bold);
    font.setItalic(m_italic);
    // A positive size is in points and a negative one in pixels, as Qt takes only positive numbers
    // for either. 0 leaves the font at Qt's default size.
    if (m_s2 >= 1)
      font.setPointSize(m_s2);
    else if (m_s2 < 0)
      font.setPixelSize(-m_s2);
    return QFontMetrics(font).averageCharWidth();
  }
  bool m_bold = false, m_italic = false;
  QString m_face = QStringLiteral("Times New Roman");
  std::vector<QString> m_lines;
  int m_s2 = 0;
  int m_fontSize = 24;
};

// Null for an identifier that is not listed; AnnotationListLoader turns that into a message and
// E_FAIL. A new kind of record has to be added here.
std::unique_ptr<CLegacyRecord> CreateRecord(const GUID& id) {
  if (id == kGroupId) return std::make_unique<CGroupRecord>(id);
  if (id == kRasterId) return std::make_unique<CRasterRecord>(id);
  if (id == kMetafileId) return std::make_unique<CMetafileRecord>(id);
  if (id == kLineId) return std::make_unique<CLineRecord>(id);
  if (id == kInkId) return std::make_unique<CInkRecord>(id);
  if (id == kRectangleId) return std::make_unique<CShapeRecord>(id, false);
  if (id == kEllipseId) return std::make_unique<CShapeRecord>(id, true);
  if (id == kTextId) return std::make_unique<CTextRecord>(id);
  return nullptr;
}

// The attribute block: read and dropped.
void ReadAttributeBlock(CLegacyValueReader& stream) {
  // Although the values are dropped, they must be consumed exactly, because the record's own
  // values follow without any marker.
  const unsigned count = stream.ReadWord();
  for (unsigned i = 0; i < count; ++i) {
    const unsigned tag = stream.ReadWord();
    const unsigned length = stream.ReadWord();
    // For the known tags the kind of value decides how much is read and the stated length is not
    // consulted; only unknown tags are passed over by their length.
    switch (tag) {
      case 0: stream.ReadString(); break;
      case 1:
      case 3: stream.ReadWord(); break;
      case 2: stream.ReadDouble(); break;
      case 4: stream.ReadPropertyTable(); break;
      default: stream.Skip(length);
    }
  }
}

}  // namespace

void WriteConsole(const QString& text) {
  const std::string bytes = WideToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  // Flushed at once, so that a message is out even if the conversion stops right after it.
  std::fflush(stdout);
}

HRESULT CLegacyRecord::Read(CLegacyValueReader& stream, int) {
  ReadBase(stream);
  return S_OK;
}

// True means that the field was consumed, false that nothing was read and ReadBase must skip it.
// An override has to keep to this, or the stream loses its place. The corners 10, 20, 110, 70
// become x 10, y 20, width 100, height 50.
bool CLegacyRecord::ReadField(unsigned tag, unsigned length, CLegacyValueReader& stream) {
  if (tag != 0 || length != 8) return false;
  int rect[4];
  stream.ReadRect(rect);
  x = float(rect[0]);
  y = float(rect[1]);
  width = float(rect[2] - rect[0]);
  height = float(rect[3] - rect[1]);
  return true;
}

// Each record's Read starts with this, since the field and attribute blocks stand before the
// kind's own values. If the rectangle field comes twice, the later one counts.
void CLegacyRecord::ReadBase(CLegacyValueReader& stream) {
  const unsigned count = stream.ReadWord();
  for (unsigned i = 0; i < count; ++i) {
    const unsigned tag = stream.ReadWord();
    const unsigned length = stream.ReadWord();
    if (!ReadField(tag, length, stream)) stream.Skip(length);
  }
  ReadAttributeBlock(stream);
}

HRESULT CLegacyRecord::WriteStrokeAttributes(IKAVRAXMLWriter* writer, int strokeWidth) const {
  writer->WriteColorAttribute("stroke", colour);
  writer->WriteIntAttribute("stroke-width", strokeWidth);
  // Opacity is left out for opaque strokes; the other alpha that drawing modes give, 128, is
  // written as about 0.502.
  if (alpha != 255) return writer->WriteFloatAttribute("opacity", float(alpha) / 255.0f);
  return S_OK;
}

// The mean of the two sizes with halves rounded up: 12 and 15 give 13.5 and so 14.
int LegacyFontSize(int s1, int s2) { return s1 == s2 ? s2 : int(double(s1 + s2) / 2 + 0.5); }

// "a\r\nb\r\n" gives "a" and "b". Only one empty part is dropped at the end, so a blank line
// before it survives, and an empty text gives no lines. A lone '\r' stays in its line, where
// GroupTextParagraphs looks for it.
std::vector<QString> SplitTextLines(const QString& text) {
  std::vector<QString> lines;
  for (const QString& part : text.split(QStringLiteral("\r\n"))) lines.push_back(part);
  if (!lines.empty() && lines.back().isEmpty()) lines.pop_back();
  return lines;
}

// An empty line does not start a paragraph but adds a '\n' to the current one: "a", "", "b" gives
// "a\n" and "b". Empty lines before the first text lead its paragraph, so "", "a" gives "\na".
// With no lines the result is one empty paragraph.
std::vector<QString> GroupTextParagraphs(const std::vector<QString>& lines) {
  std::vector<QString> paragraphs;
  QString current;
  bool metText = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].isEmpty()) {
      current += u'\n';
      continue;
    }
    if (metText) {
      paragraphs.push_back(current);
      current.clear();
    }
    metText = true;
    // A line ending in '\r' goes on in the next one, so "ab\r" and "cd" become "ab\rcd" in one
    // paragraph. An empty line joined this way leaves the '\r' last, and the joining continues.
    current += lines[i];
    while (current.endsWith(u'\r') && i + 1 < lines.size()) current += lines[++i];
  }
  paragraphs.push_back(current);
  return paragraphs;
}

// Read errors end here as codes, so callers need not catch them. The out pointer is set only on
// success; after a failure the stream stands wherever the reading stopped.
HRESULT AnnotationListLoader(CLegacyValueReader& stream, std::unique_ptr<CLegacyRecord>& out, int depth) {
  GUID id;
  try {
    id = ReadGuid(stream);
  } catch (const CLegacyReadError& error) {
    return error.code;
  }
  std::unique_ptr<CLegacyRecord> record = CreateRecord(id);
  if (!record) {
    const char* message = "AnnotationListLoader encountered an unknownCLSID\n";
    for (const CRefusedId& refused : kRefusedIds)
      if (refused.id == id) message = refused.message;
    WriteConsole(QString::fromLatin1(message));
    return E_FAIL;
  }
  HRESULT hr;
  try {
    hr = record->Read(stream, depth);
  } catch (const CLegacyReadError& error) {
    hr = error.code;
  }
  if (FAILED(hr)) return hr;
  out = std::move(record);
  return S_OK;
}

// First comes a block of tagged items, in which tag 0 is a table of record sizes, then the number
// of records and the records themselves. On failure the records already read stay in the list,
// which a group relies on when it keeps part of a damaged list.
HRESULT ReadAnnotationList(CLegacyValueReader& stream, CLegacyRecordList& records, int depth) {
  std::vector<int32_t> sizes;
  unsigned count = 0;
  try {
    const unsigned items = stream.ReadWord();
    for (unsigned i = 0; i < items; ++i) {
      const unsigned tag = stream.ReadWord();
      const unsigned length = stream.ReadWord();
      if (tag != 0) {
        stream.Skip(length);
        continue;
      }
      const unsigned k = stream.ReadWord();
      // An entry is a 16-byte identifier and a 4-byte size, so 3 entries need 60 bytes. Checked
      // before the table is allocated.
      if (size_t(k) * 20 > stream.Remaining()) return E_UNEXPECTED;
      sizes.assign(k, 0);
      for (int32_t& size : sizes) {
        // Read only to reach the size after it; records are matched to sizes by position.
        ReadGuid(stream);
        size = stream.ReadLong();
      }
    }
    count = stream.ReadWord();
  } catch (const CLegacyReadError&) {
    return E_UNEXPECTED;
  }
  // Every record takes at least its 16-byte class identifier.
  if (size_t(count) * 16 > stream.Remaining()) return E_UNEXPECTED;
  records.clear();
  records.resize(count);
  for (unsigned i = 0; i < count; ++i) {
    // Taken before the identifier, so that a record can be passed over from its beginning, however
    // far its reading came.
    const size_t start = stream.Position();
    const HRESULT hr = AnnotationListLoader(stream, records[i], depth);
    if (hr == S_OK) continue;
    if (hr == STG_E_MEDIUMFULL) return E_OUTOFMEMORY;
    // Handed up unchanged, because CGroupRecord::Read lets only this code through and treats other
    // failures as a shortened list.
    if (hr == kGroupsNestedTooDeep) return hr;
    if (hr != REGDB_E_CLASSNOTREG || i >= sizes.size() || sizes[i] < 0) return E_UNEXPECTED;
    try {
      stream.SetPosition(start);
      // The stored size does not count the identifier: a size of 40 moves 56 bytes on from the
      // start. The sum is in 64 bits, as 16 more than a large int32 would overflow.
      stream.Skip(16 + int64_t(sizes[i]));
    } catch (const CLegacyReadError&) {
      return E_UNEXPECTED;
    }
  }
  return S_OK;
}
