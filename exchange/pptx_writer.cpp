/*
 * Turns an in-memory presentation into a .pptx file, which is a zip of XML parts tied together by
 * relationship files. CPptxWriter::Write numbers the slides and runs WriteSlide for each, where a
 * CSlideWriter streams the shapes as XML while adding media to the shared CPackage and links to
 * that slide's CSlideRelations. The package-wide parts are built after the slides, because the
 * content types depend on the media extensions gathered on the way. Master, layout and theme are
 * fixed strings whose relationship ids must agree with their own relationship strings. The target
 * path is used only in the final zip call, once all parts exist.
 */
#include "exchange/pptx_writer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/files/zip_package.h"
#include "core/xml/xml_writer.h"

using platform::office::ClickAction;
using platform::office::FillFormat;
using platform::office::LineFormat;
using platform::office::Presentation;
using platform::office::Shape;
using platform::office::ShapeKind;
using platform::office::Slide;

namespace {

// StartRoot declares these three under the prefixes a, r and p, which the element names in the
// rest of the code rely on.
constexpr char kNsA[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr char kNsR[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char kNsP[] = "http://schemas.openxmlformats.org/presentationml/2006/main";
// Relationship types are made by appending a short word such as "slide" or "image", so the
// trailing slash has to stay.
constexpr char kRelBase[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Goes in front of each XML part in the package; an XML declaration is only valid at the very
// start of a document.
constexpr char kXmlHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The parts every package holds as they are.
constexpr char kRootRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"ppt/presentation.xml\"/></Relationships>";

// An empty master without placeholders. Its colour map sends bg1 to lt1, which the theme sets to
// FFFFFF, so slides that follow the master background come out white. The layout id 2147483649
// must differ from the master id 2147483648 that PresentationXml writes, since both share one id
// range.
constexpr char kMaster[] =
    "<p:sldMaster xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
    "<p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg><p:spTree>"
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>"
    "</p:spTree></p:cSld>"
    "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
    "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
    "folHlink=\"folHlink\"/>"
    "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst></p:sldMaster>";

// rId1 here is the r:id that the layout list in kMaster names, so the two strings have to change
// together. Targets are relative to the folder of the part that owns the relationships, hence the
// "../".
constexpr char kMasterRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout\" "
    "Target=\"../slideLayouts/slideLayout1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme\" "
    "Target=\"../theme/theme1.xml\"/></Relationships>";

// The one layout that all slides use: CSlideRelations links each slide to it. It is blank, so
// shapes must carry their own position and formatting.
constexpr char kLayout[] =
    "<p:sldLayout xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" type=\"blank\" preserve=\"1\">"
    "<p:cSld name=\"Blank\"><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/>"
    "</p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>"
    "</p:sldLayout>";

// Closes the loop between the two parts: the master lists the layout, and the layout has to point
// back at its master.
constexpr char kLayoutRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideMaster\" "
    "Target=\"../slideMasters/slideMaster1.xml\"/></Relationships>";

// The schema wants a complete theme: twelve colours, two fonts and at least three entries in each
// of the fill, line, effect and background lists, which is why equal entries are repeated. phClr
// stands for the colour given by whatever refers to the style.
constexpr char kTheme[] =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Pagora\"><a:themeElements>"
    "<a:clrScheme name=\"Pagora\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"
    "<a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2>"
    "<a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2>"
    "<a:accent3><a:srgbClr val=\"9BBB59\"/></a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4>"
    "<a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5><a:accent6><a:srgbClr val=\"F79646\"/></a:accent6>"
    "<a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme>"
    "<a:fontScheme name=\"Pagora\"><a:majorFont><a:latin typeface=\"Liberation Sans\"/><a:ea typeface=\"\"/>"
    "<a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Liberation Sans\"/><a:ea typeface=\"\"/>"
    "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
    "<a:fmtScheme name=\"Pagora\"><a:fillStyleLst>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst><a:lnStyleLst>"
    "<a:ln w=\"9525\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
    "<a:ln w=\"25400\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
    "<a:ln w=\"38100\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln></a:lnStyleLst>"
    "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
    "<a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:bgFillStyleLst></a:fmtScheme>"
    "</a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>";

// Lengths in the format are whole EMU, 914400 to the inch; at 72 points to the inch that gives
// 12700.
constexpr double kEmuPerPoint = 12700;

// Rounds to the nearest unit instead of cutting off, so 0.75 points becomes "9525". The 64-bit
// rounding leaves ample room for large slide coordinates.
std::string Emu(double points) { return std::to_string(std::llround(points * kEmuPerPoint)); }

// Takes a Windows colour value, which holds red in the lowest byte, and returns the RRGGBB text
// the format expects. For 0x0000FF the bytes are FF, 00, 00 and the result is "FF0000", pure red.
std::string Rgb(LONG color) {
  static const char kDigits[] = "0123456789ABCDEF";
  // Unsigned, so that the shifts below don't drag a sign bit along; bits above the lower 24 are
  // dropped by the masks.
  const auto value = static_cast<unsigned>(color);
  const unsigned bytes[3] = {value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF};
  std::string text;
  for (unsigned byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

// A transparency 0..1 as an alpha in thousandths of a percent.
std::string Alpha(float transparency) {
  // The format stores opacity, the model transparency, so the value is turned round: 0.25 gives
  // 0.75 and then "75000". The clamp keeps a transparency outside 0..1 from producing an alpha
  // outside 0..100000.
  const double opacity = std::clamp(1.0 - static_cast<double>(transparency), 0.0, 1.0);
  return std::to_string(std::lround(opacity * 100000));
}

// Maps dash styles 1 to 8 to preset names by index; slot 0 only fills the table so that the
// numbers need no shift. For example, 4 gives "dash" and 7 gives "lgDash". Values outside the
// range, negative ones included, give a solid line.
const char* DashName(LONG dash) {
  static const char* const kNames[] = {"solid",   "solid",         "sysDot", "sysDot",   "dash",
                                       "dashDot", "sysDashDotDot", "lgDash", "lgDashDot"};
  return dash >= 1 && dash <= 8 ? kNames[dash] : "solid";
}

// Works like DashName for arrowheads 1 to 6: 2 gives "triangle", 6 gives "oval", and anything out
// of range means no arrowhead.
const char* ArrowName(LONG style) {
  static const char* const kNames[] = {"none", "none", "triangle", "arrow", "stealth", "diamond", "oval"};
  return style >= 1 && style <= 6 ? kNames[style] : "none";
}

// Serves both the length and the width of an arrowhead, as the format uses the same three words
// for each. Out-of-range sizes fall back to medium.
const char* ArrowSize(LONG size) {
  static const char* const kNames[] = {"med", "sm", "med", "lg"};
  return size >= 1 && size <= 3 ? kNames[size] : "med";
}

// Pairs a file extension with the MIME type that ContentTypes declares for it.
struct MediaType {
  const char* extension;
  const char* contentType;
};
// Extensions are in lower case without the dot, because they are compared exactly with what
// AddMedia stored after lowering it. Spellings such as jpg and jpeg need separate rows, since each
// extension in the package gets its own declaration.
constexpr MediaType kMediaTypes[] = {
    {"png", "image/png"},     {"jpg", "image/jpeg"},     {"jpeg", "image/jpeg"}, {"gif", "image/gif"},
    {"bmp", "image/bmp"},     {"tif", "image/tiff"},     {"tiff", "image/tiff"}, {"wav", "audio/wav"},
    {"mp3", "audio/mpeg"},    {"wma", "audio/x-ms-wma"}, {"mid", "audio/midi"},  {"aif", "audio/x-aiff"},
    {"aiff", "audio/x-aiff"},
};
// Used for extensions that the table lacks, so that those media parts still have a declared
// content type.
constexpr char kOtherMedia[] = "application/octet-stream";

// The package being made: its parts and the media they share.
class CPackage {
 public:
  // Doesn't look for an existing part of the same name, so callers must pass names that are unique
  // within the package.
  void Add(const QString& name, QByteArray bytes) { m_parts.emplace_back(name, std::move(bytes)); }
  // The part name of a file's bytes ("media3.png"), added once per file.
  QString AddMedia(const QString& file, const QByteArray& bytes, const char* base) {
    // Files are recognised by their name string, not by content. A picture used on ten slides is
    // stored once, and later calls get the first name back whatever base they pass.
    auto known = m_media.find(file);
    if (known != m_media.end()) return known->second;
    // Takes what follows the last dot. Without a dot the whole string comes back, so a path such
    // as "/tmp/tune" still contains a slash and is treated as having no extension.
    QString extension = file.section(u'.', -1).toLower();
    if (extension.isEmpty() || extension.contains(u'/')) extension = QStringLiteral("bin");
    m_extensions.insert(extension);
    // One counter serves all bases, so a picture and then a sound become image1.png and
    // media2.wav, and no number is used twice.
    const QString name = QStringLiteral("%1%2.%3").arg(QLatin1String(base)).arg(++m_mediaCount).arg(extension);
    // Slides refer to the part by the bare name behind "../media/", while the zip entry needs the
    // full path from the package root.
    Add(QStringLiteral("ppt/media/") + name, bytes);
    m_media[file] = name;
    return name;
  }
  // The picture that stands for a sound on its slide, drawn once.
  QString SoundIcon() {
    // The stored name doubles as the sign that the icon has been drawn; while it is empty the
    // picture and its part don't exist yet.
    if (m_soundIcon.isEmpty()) {
      QImage icon(32, 32, QImage::Format_ARGB32);
      icon.fill(Qt::transparent);
      QPainter painter(&icon);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setBrush(QColor(60, 60, 60));
      painter.setPen(Qt::NoPen);
      // A loudspeaker outline on the 32 by 32 canvas: a small box on the left that widens into the
      // cone on the right.
      painter.drawPolygon(QPolygonF(
          {QPointF(4, 12), QPointF(12, 12), QPointF(20, 4), QPointF(20, 28), QPointF(12, 20), QPointF(4, 20)}));
      // The painter has to finish before the image is saved, so that all drawing is in the pixels.
      painter.end();
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      icon.save(&buffer, "PNG");
      // The icon doesn't pass through AddMedia, so its extension must be registered here;
      // otherwise a deck with sounds but no PNG pictures would lack a content type for it.
      m_extensions.insert(QStringLiteral("png"));
      // Can't clash with names from AddMedia, which always carry a number before the dot.
      m_soundIcon = QStringLiteral("sound.png");
      Add(QStringLiteral("ppt/media/sound.png"), bytes);
    }
    return m_soundIcon;
  }
  // Complete only after all slides have been written, since both media methods add to it.
  const std::set<QString>& Extensions() const { return m_extensions; }
  // Hands out a mutable reference so that Write can move the byte arrays out instead of copying
  // them.
  std::vector<std::pair<QString, QByteArray>>& Parts() { return m_parts; }

 private:
  std::vector<std::pair<QString, QByteArray>> m_parts;
  // Maps the source file name to the bare part name within ppt/media.
  std::map<QString, QString> m_media;
  std::set<QString> m_extensions;
  QString m_soundIcon;
  int m_mediaCount = 0;
};

// The relationships of one slide.
class CSlideRelations {
 public:
  // Each slide must link to its layout. Added first, the layout is always rId1, and what the
  // shapes add starts at rId2.
  CSlideRelations() { Add("slideLayout", "../slideLayouts/slideLayout1.xml", false); }
  std::string Add(const char* type, const QString& target, bool external) {
    // Ids follow the entry count, which works because entries are never removed. The same target
    // added twice gets two ids, which the format permits.
    const std::string id = "rId" + std::to_string(m_entries.size() + 1);
    m_entries.push_back({id, type, target, external});
    return id;
  }
  QByteArray Xml() const {
    CComPtr<IKAVRAXMLWriter> w;
    CreateXmlStringWriter(&w);
    w->StartElement("Relationships");
    w->WriteAttribute("xmlns", "http://schemas.openxmlformats.org/package/2006/relationships");
    for (const Entry& entry : m_entries) {
      w->StartElement("Relationship");
      w->WriteAttribute("Id", entry.id);
      w->WriteAttribute("Type", std::string(kRelBase) + entry.type);
      w->WriteAttributeW("Target", entry.target);
      // Marks a target outside the package, such as a web address. Without it a reader would look
      // for a part of that name.
      if (entry.external) w->WriteAttribute("TargetMode", "External");
      w->EndElement("Relationship");
    }
    w->EndElement("Relationships");
    return QByteArray(kXmlHeader) + QByteArray::fromStdString(w->GetString());
  }

 private:
  struct Entry {
    std::string id;
    // Only the pointer is kept, so the type must outlive this object; the callers here pass string
    // literals.
    const char* type;
    QString target;
    bool external;
  };
  std::vector<Entry> m_entries;
};

// Writes the shapes of one slide.
class CSlideWriter {
 public:
  // Keeps a plain pointer and references without owning them, so the writer, package, relations
  // and slide map must outlive this object. In WriteSlide they do.
  CSlideWriter(IKAVRAXMLWriter* writer, CPackage& package, CSlideRelations& relations,
               const std::map<LONG, int>& slideNumbers)
      : w(writer), m_package(package), m_relations(relations), m_slideNumbers(slideNumbers) {}

  // Picks the element by kind; groups come back here for each child. Kinds without a case of their
  // own are written as ordinary shapes by WriteSp.
  bool WriteShape(const Shape& shape) {
    switch (shape.kind) {
      case ShapeKind::Group: return WriteGroup(shape);
      case ShapeKind::Picture:
      case ShapeKind::Media: return WritePicture(shape);
      default: WriteSp(shape); return true;
    }
  }

  // Public because WriteSlide also needs it for plain slide backgrounds. An invisible fill is
  // written out as noFill, since leaving the element out would let inherited formatting apply.
  void WriteFill(const FillFormat& fill) {
    if (!fill.visible) {
      w->StartElement("a:noFill");
      w->EndElement("a:noFill");
      return;
    }
    w->StartElement("a:solidFill");
    WriteColor(fill.color, fill.transparency);
    w->EndElement("a:solidFill");
  }

 private:
  void WriteColor(LONG color, float transparency) {
    w->StartElement("a:srgbClr");
    w->WriteAttribute("val", Rgb(color));
    // Alpha is a child of the colour element, so it has to come before the closing tag. An opaque
    // colour needs none.
    if (transparency > 0) {
      w->StartElement("a:alpha");
      w->WriteAttribute("val", Alpha(transparency));
      w->EndElement("a:alpha");
    }
    w->EndElement("a:srgbClr");
  }

  // Writes the id, name and click link shared by shapes, pictures and groups. The link is a child
  // element, so all attributes must be written before WriteClick runs.
  void WriteNonVisual(const Shape& shape, const char* description = nullptr) {
    w->StartElement("p:cNvPr");
    // Ids must be unique within a slide. The counter starts at 1, the id of the root shape tree,
    // so the first shape gets 2; group children draw from the same counter.
    w->WriteIntAttribute("id", ++m_lastId);
    w->WriteAttributeW("name", shape.name);
    if (description) w->WriteAttributeW("descr", QString::fromUtf8(description));
    WriteClick(shape.click);
    w->EndElement("p:cNvPr");
  }

  // Writes a link for actions 1 to 4 and for 7 with a hyperlink; all other actions write nothing.
  // The early returns come before any output, so they leave neither a half-open element nor a
  // stray relationship.
  void WriteClick(const ClickAction& click) {
    // Indexed by the action number itself; slot 0 is never read because the range check starts at
    // 1.
    static const char* const kJumps[] = {nullptr, "nextslide", "previousslide", "firstslide", "lastslide"};
    std::string id;
    std::string action;
    if (click.action >= 1 && click.action <= 4) {
      action = std::string("ppaction://hlinkshowjump?jump=") + kJumps[click.action];
    } else if (click.action == 7 && click.hasHyperlink) {
      if (!click.subAddress.isEmpty()) {
        // "id, position, name": the jump goes to the slide of that identifier.
        const auto target = m_slideNumbers.find(click.subAddress.section(u',', 0, 0).trimmed().toLong());
        // With "257,2,Title" the text before the first comma gives 257, which is looked up among
        // the slide ids. Text that isn't a number turns into 0. If no slide has the id, the shape
        // is written without a link.
        if (target == m_slideNumbers.end()) return;
        // The target is relative to ppt/slides, where the linking slide lives too, so the bare
        // part name is enough.
        id = m_relations.Add("slide", QStringLiteral("slide%1.xml").arg(target->second), false);
        action = "ppaction://hlinksldjump";
      } else if (!click.address.isEmpty()) {
        const QString address = click.address.startsWith(u'/')
                                    ? QUrl::fromLocalFile(click.address).toString(QUrl::FullyEncoded)
                                    : click.address;
        id = m_relations.Add("hyperlink", address, true);
      } else {
        return;
      }
    } else {
      return;
    }
    w->StartElement("a:hlinkClick");
    // Stays empty for the four show jumps, which are described by the action alone and need no
    // relationship.
    w->WriteAttribute("r:id", id);
    if (!action.empty()) w->WriteAttribute("action", action);
    w->EndElement("a:hlinkClick");
  }

  void WriteTransform(const Shape& shape, bool flipH, bool flipV, bool group = false) {
    w->StartElement("a:xfrm");
    if (shape.rotation != 0) {
      // fmod keeps the sign of its input, so negative angles are lifted by a full turn: -90
      // becomes 270 and is written as 16200000, in units of 1/60000 degree.
      double degrees = std::fmod(static_cast<double>(shape.rotation), 360.0);
      if (degrees < 0) degrees += 360;
      // The remainder catches angles that round up to a full turn: 359.999999 gives 21600000,
      // which must be written as 0.
      w->WriteAttribute("rot", std::to_string(std::llround(degrees * 60000) % 21600000));
    }
    if (flipH) w->WriteAttribute("flipH", "1");
    if (flipV) w->WriteAttribute("flipV", "1");
    auto pair = [&](const char* name, const char* a, double x, const char* b, double y) {
      w->StartElement(name);
      w->WriteAttribute(a, Emu(x));
      w->WriteAttribute(b, Emu(y));
      w->EndElement(name);
    };
    pair("a:off", "x", shape.left, "y", shape.top);
    // The schema forbids negative extents, so they are cut to zero.
    pair("a:ext", "cx", std::max(0.0f, shape.width), "cy", std::max(0.0f, shape.height));
    if (group) {
      // The child space is given the same origin and size as the group itself. Children can then
      // keep their slide coordinates, with no shift or scaling applied.
      pair("a:chOff", "x", shape.left, "y", shape.top);
      pair("a:chExt", "cx", std::max(0.0f, shape.width), "cy", std::max(0.0f, shape.height));
    }
    w->EndElement("a:xfrm");
  }

  // The empty adjustment list makes the preset use its default proportions.
  void WritePreset(const char* name) {
    w->StartElement("a:prstGeom");
    w->WriteAttribute("prst", name);
    w->StartElement("a:avLst");
    w->EndElement("a:avLst");
    w->EndElement("a:prstGeom");
  }

  // Writes the points as straight segments in an open path. The lists before it stay empty, but
  // their order is fixed by the schema.
  void WritePath(const Shape& shape) {
    w->StartElement("a:custGeom");
    for (const char* empty : {"a:avLst", "a:gdLst", "a:ahLst", "a:cxnLst"}) {
      w->StartElement(empty);
      w->EndElement(empty);
    }
    w->StartElement("a:rect");
    w->WriteAttribute("l", "0");
    w->WriteAttribute("t", "0");
    // "r" and "b" are built-in guide names for the right and bottom edges, so the text area covers
    // the whole shape.
    w->WriteAttribute("r", "r");
    w->WriteAttribute("b", "b");
    w->EndElement("a:rect");
    w->StartElement("a:pathLst");
    w->StartElement("a:path");
    // With the path size equal to the shape's extent, path units are plain EMU and the points
    // aren't scaled.
    w->WriteAttribute("w", Emu(std::max(shape.width, 0.0f)));
    w->WriteAttribute("h", Emu(std::max(shape.height, 0.0f)));
    for (size_t i = 0; i < shape.points.size(); ++i) {
      const char* step = i == 0 ? "a:moveTo" : "a:lnTo";
      w->StartElement(step);
      w->StartElement("a:pt");
      // Points are in slide coordinates, the path counts from the shape's corner. With left at 100
      // points, a point at x 130 is written as 30 * 12700 = 381000.
      w->WriteAttribute("x", Emu(shape.points[i].x() - shape.left));
      w->WriteAttribute("y", Emu(shape.points[i].y() - shape.top));
      w->EndElement("a:pt");
      w->EndElement(step);
    }
    w->EndElement("a:path");
    w->EndElement("a:pathLst");
    w->EndElement("a:custGeom");
  }

  // The child order of fill, dash, join, head end and tail end is set by the schema, and readers
  // may reject a file that breaks it. An invisible line keeps its width and dash but gets noFill.
  void WriteLine(const LineFormat& line) {
    w->StartElement("a:ln");
    w->WriteAttribute("w", Emu(std::max(line.weight, 0.0f)));
    if (!line.visible) {
      w->StartElement("a:noFill");
      w->EndElement("a:noFill");
    } else {
      w->StartElement("a:solidFill");
      WriteColor(line.color, line.transparency);
      w->EndElement("a:solidFill");
    }
    w->StartElement("a:prstDash");
    w->WriteAttribute("val", DashName(line.dashStyle));
    w->EndElement("a:prstDash");
    w->StartElement("a:round");
    w->EndElement("a:round");
    // Takes the length before the width, while the attributes are written the other way round;
    // keep this in mind when changing the calls.
    auto end = [&](const char* name, LONG style, LONG length, LONG width) {
      w->StartElement(name);
      w->WriteAttribute("type", ArrowName(style));
      w->WriteAttribute("w", ArrowSize(width));
      w->WriteAttribute("len", ArrowSize(length));
      w->EndElement(name);
    };
    end("a:headEnd", line.beginArrowStyle, line.beginArrowLength, line.beginArrowWidth);
    end("a:tailEnd", line.endArrowStyle, line.endArrowLength, line.endArrowWidth);
    w->EndElement("a:ln");
  }

  // Writes runs into paragraphs. A paragraph is opened before the loop and closed after it, so
  // even an empty run list yields the one paragraph that the format requires.
  void WriteText(const std::vector<platform::office::TextRun>& runs) {
    w->StartElement("p:txBody");
    w->StartElement("a:bodyPr");
    w->WriteAttribute("wrap", "square");
    // Zero insets replace the format's default margins, so text starts right at the edge of the
    // shape.
    w->WriteAttribute("lIns", "0");
    w->WriteAttribute("tIns", "0");
    w->WriteAttribute("rIns", "0");
    w->WriteAttribute("bIns", "0");
    w->EndElement("a:bodyPr");
    w->StartElement("a:lstStyle");
    w->EndElement("a:lstStyle");
    w->StartElement("a:p");
    for (const auto& run : runs) {
      // Both line feed and carriage return end a paragraph. The copy is needed because replace
      // changes the string in place.
      const QStringList paragraphs = QString(run.text).replace(u'\n', u'\r').split(u'\r');
      for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        // A paragraph ends only between two pieces, never at the end of a run. The runs "One\rTw"
        // and "o" therefore give the paragraphs "One" and "Two", the second made of two runs.
        if (i > 0) {
          w->EndElement("a:p");
          w->StartElement("a:p");
        }
        // An empty piece adds no run, but its paragraph stays and shows as a blank line.
        if (paragraphs[i].isEmpty()) continue;
        w->StartElement("a:r");
        w->StartElement("a:rPr");
        w->WriteAttribute("lang", "en-US");
        // Sizes are in hundredths of a point, so 12 becomes 1200. The clamp holds them to the
        // range the schema allows, 1 to 4000 points.
        w->WriteAttribute("sz", std::to_string(std::clamp(std::lround(run.fontSize * 100), 100L, 400000L)));
        w->EndElement("a:rPr");
        w->StartElement("a:t");
        w->WriteText(paragraphs[i].toStdString());
        w->EndElement("a:t");
        w->EndElement("a:r");
      }
    }
    w->EndElement("a:p");
    w->EndElement("p:txBody");
  }

  void WriteSp(const Shape& shape) {
    const bool line = shape.kind == ShapeKind::Line;
    const bool control = shape.kind == ShapeKind::Control;
    w->StartElement("p:sp");
    w->StartElement("p:nvSpPr");
    // A local variable, because WriteNonVisual receives a pointer into this string.
    const std::string movie = shape.movie.toStdString();
    WriteNonVisual(shape, control ? movie.c_str() : nullptr);
    w->StartElement("p:cNvSpPr");
    if (shape.kind == ShapeKind::TextBox) w->WriteAttribute("txBox", "1");
    w->EndElement("p:cNvSpPr");
    w->StartElement("p:nvPr");
    w->EndElement("p:nvPr");
    w->EndElement("p:nvSpPr");
    w->StartElement("p:spPr");
    bool flipH = shape.flipH;
    bool flipV = shape.flipV;
    // The "line" preset runs from the top left to the bottom right of its box, so the real
    // direction has to be expressed by flips. From (100, 50) to (20, 90) x falls and y grows, so
    // only flipH is toggled; a flip already set on the shape cancels out.
    if (line && shape.points.size() == 2) {
      flipH ^= shape.points[1].x() < shape.points[0].x();
      flipV ^= shape.points[1].y() < shape.points[0].y();
    }
    WriteTransform(shape, flipH, flipV);
    if (shape.kind == ShapeKind::Polyline)
      WritePath(shape);
    else
      WritePreset(line ? "line" : shape.kind == ShapeKind::Oval ? "ellipse" : "rect");
    // A control has no counterpart among the shapes written here, so it becomes a grey box with a
    // caption. The grey has three equal bytes and reads the same in either byte order.
    if (control) {
      FillFormat placeholder;
      placeholder.color = 0xD0D0D0;
      WriteFill(placeholder);
    } else if (!line) {
      WriteFill(shape.fill);
    }
    WriteLine(shape.line);
    w->EndElement("p:spPr");
    if (shape.kind == ShapeKind::TextBox) WriteText(shape.runs);
    if (control) {
      // The caption is the file name behind the last slash, so "/clips/intro.avi" shows
      // "intro.avi". If that is empty, the control's class name is shown instead.
      const QString name = shape.movie.section(u'/', -1);
      WriteText({platform::office::TextRun{name.isEmpty() ? shape.controlClass : name, 12}});
    }
    w->EndElement("p:sp");
  }

  // A sound is written as a picture too: the shared icon is what shows on the slide, and the audio
  // file hangs on it as a property.
  bool WritePicture(const Shape& shape) {
    const bool media = shape.kind == ShapeKind::Media;
    const QString picture = media ? m_package.SoundIcon() : m_package.AddMedia(shape.file, shape.data, "image");
    if (picture.isEmpty()) return false;
    w->StartElement("p:pic");
    w->StartElement("p:nvPicPr");
    WriteNonVisual(shape);
    w->StartElement("p:cNvPicPr");
    w->EndElement("p:cNvPicPr");
    w->StartElement("p:nvPr");
    if (media) {
      const QString sound = m_package.AddMedia(shape.file, shape.data, "media");
      if (sound.isEmpty()) return false;
      w->StartElement("a:audioFile");
      // The link goes through a relationship to a part inside the package, so it isn't marked
      // external.
      w->WriteAttribute("r:link", m_relations.Add("audio", QStringLiteral("../media/") + sound, false));
      w->EndElement("a:audioFile");
    }
    w->EndElement("p:nvPr");
    w->EndElement("p:nvPicPr");
    w->StartElement("p:blipFill");
    w->StartElement("a:blip");
    w->WriteAttribute("r:embed", m_relations.Add("image", QStringLiteral("../media/") + picture, false));
    // Makes one colour of the picture see-through by replacing it with itself at full
    // transparency; the second WriteColor call yields an alpha of 0.
    if (shape.transparentBackground) {
      w->StartElement("a:clrChange");
      w->StartElement("a:clrFrom");
      WriteColor(shape.transparentColor, 0);
      w->EndElement("a:clrFrom");
      w->StartElement("a:clrTo");
      WriteColor(shape.transparentColor, 1);
      w->EndElement("a:clrTo");
      w->EndElement("a:clrChange");
    }
    // Fades the picture as a whole: a transparency of 0.25 gives an amount of 75000.
    if (shape.fill.transparency > 0) {
      w->StartElement("a:alphaModFix");
      w->WriteAttribute("amt", Alpha(shape.fill.transparency));
      w->EndElement("a:alphaModFix");
    }
    w->EndElement("a:blip");
    // Stretching over an empty fill rectangle makes the image cover the shape's whole box.
    w->StartElement("a:stretch");
    w->StartElement("a:fillRect");
    w->EndElement("a:fillRect");
    w->EndElement("a:stretch");
    w->EndElement("p:blipFill");
    w->StartElement("p:spPr");
    WriteTransform(shape, shape.flipH, shape.flipV);
    WritePreset("rect");
    w->EndElement("p:spPr");
    w->EndElement("p:pic");
    return true;
  }

  bool WriteGroup(const Shape& shape) {
    w->StartElement("p:grpSp");
    w->StartElement("p:nvGrpSpPr");
    WriteNonVisual(shape);
    w->StartElement("p:cNvGrpSpPr");
    w->EndElement("p:cNvGrpSpPr");
    w->StartElement("p:nvPr");
    w->EndElement("p:nvPr");
    w->EndElement("p:nvGrpSpPr");
    w->StartElement("p:grpSpPr");
    WriteTransform(shape, shape.flipH, shape.flipV, true);
    w->EndElement("p:grpSpPr");
    // Children are written inside the group's element and may be groups themselves, so nesting can
    // go to any depth.
    for (const auto& child : shape.children) {
      if (!WriteShape(*child)) return false;
    }
    w->EndElement("p:grpSp");
    return true;
  }

  IKAVRAXMLWriter* w;
  CPackage& m_package;
  CSlideRelations& m_relations;
  const std::map<LONG, int>& m_slideNumbers;
  // Starts at the id that the shape tree in WriteSlide has taken.
  int m_lastId = 1;
};

// Leaves the root element open; the caller fills it and must close it before calling Finish.
void StartRoot(IKAVRAXMLWriter* w, const char* name) {
  w->StartElement(name);
  w->WriteAttribute("xmlns:a", kNsA);
  w->WriteAttribute("xmlns:r", kNsR);
  w->WriteAttribute("xmlns:p", kNsP);
}

QByteArray Finish(IKAVRAXMLWriter* w) { return QByteArray(kXmlHeader) + QByteArray::fromStdString(w->GetString()); }

// Builds one slide and its relationships as two parts. The number is the slide's position counted
// from 1, and it has to match the names used in PresentationRels and ContentTypes.
bool WriteSlide(CPackage& package, const Slide& slide, int number, const std::map<LONG, int>& slideNumbers) {
  CComPtr<IKAVRAXMLWriter> w;
  CreateXmlStringWriter(&w);
  // Fills up while the background and shapes are written, so its XML can only be made once the
  // slide is complete.
  CSlideRelations relations;
  CSlideWriter shapes(w, package, relations, slideNumbers);
  StartRoot(w, "p:sld");
  w->StartElement("p:cSld");
  // Without a p:bg element the slide takes its background from the master, so it is left out in
  // that case.
  if (!slide.followMasterBackground) {
    w->StartElement("p:bg");
    w->StartElement("p:bgPr");
    // A background picture takes precedence over the fill colour.
    if (!slide.background.pictureFile.isEmpty()) {
      const QString picture = package.AddMedia(slide.background.pictureFile, slide.background.pictureData, "image");
      if (picture.isEmpty()) return false;
      w->StartElement("a:blipFill");
      w->StartElement("a:blip");
      w->WriteAttribute("r:embed", relations.Add("image", QStringLiteral("../media/") + picture, false));
      w->EndElement("a:blip");
      w->StartElement("a:stretch");
      w->StartElement("a:fillRect");
      w->EndElement("a:fillRect");
      w->EndElement("a:stretch");
      w->EndElement("a:blipFill");
    } else {
      shapes.WriteFill(slide.background);
    }
    w->StartElement("a:effectLst");
    w->EndElement("a:effectLst");
    w->EndElement("p:bgPr");
    w->EndElement("p:bg");
  }
  // Opens the shape tree that the later raw text closes; the two must stay paired around the loop.
  // The tree itself takes id 1, and its zero-sized transform leaves the shapes' coordinates as
  // they are.
  w->WriteRawText(
      "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm>"
      "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"0\" cy=\"0\"/>"
      "</a:xfrm></p:grpSpPr>");
  // The order in the tree is the stacking order: later shapes lie on top of earlier ones.
  for (const auto& shape : slide.shapes) {
    if (!shapes.WriteShape(*shape)) return false;
  }
  w->WriteRawText("</p:spTree>");
  w->EndElement("p:cSld");
  w->WriteRawText("<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>");
  w->EndElement("p:sld");
  package.Add(QStringLiteral("ppt/slides/slide%1.xml").arg(number), Finish(w));
  package.Add(QStringLiteral("ppt/slides/_rels/slide%1.xml.rels").arg(number), relations.Xml());
  return true;
}

QByteArray PresentationXml(const Presentation& presentation) {
  CComPtr<IKAVRAXMLWriter> w;
  CreateXmlStringWriter(&w);
  StartRoot(w, "p:presentation");
  w->WriteRawText("<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>");
  // The slide list is optional in the format, so a presentation without slides simply has none.
  if (!presentation.slides.empty()) {
    w->StartElement("p:sldIdLst");
    for (size_t i = 0; i < presentation.slides.size(); ++i) {
      w->StartElement("p:sldId");
      w->WriteIntAttribute("id", static_cast<int>(presentation.slides[i]->id));
      // rId1 and rId2 belong to the master and the theme, so slides start at rId3.
      // PresentationRels uses the same i + 3, and both must change together.
      w->WriteAttribute("r:id", "rId" + std::to_string(i + 3));
      w->EndElement("p:sldId");
    }
    w->EndElement("p:sldIdLst");
  }
  // The format allows slides of 1 to 56 inches on each side.
  auto side = [](float points) { return Emu(std::clamp(points, 72.0f, 4032.0f)); };
  // The clamp turns 50 points into 72, written as 914400. A slide of 720 by 540 points gives
  // 9144000 by 6858000. Shapes keep their own coordinates when the size is clamped.
  w->StartElement("p:sldSz");
  w->WriteAttribute("cx", side(presentation.slideWidth));
  w->WriteAttribute("cy", side(presentation.slideHeight));
  w->EndElement("p:sldSz");
  w->WriteRawText("<p:notesSz cx=\"6858000\" cy=\"9144000\"/>");
  w->EndElement("p:presentation");
  return Finish(w);
}

QByteArray PresentationRels(const Presentation& presentation) {
  std::string xml =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideMaster\" "
      "Target=\"slideMasters/slideMaster1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme\" "
      "Target=\"theme/theme1.xml\"/>";
  // The slide at index 0 gets rId3 and the target slides/slide1.xml, matching the ids in
  // PresentationXml and the part names from WriteSlide.
  for (size_t i = 0; i < presentation.slides.size(); ++i) {
    xml += "<Relationship Id=\"rId" + std::to_string(i + 3) + "\" Type=\"" + kRelBase +
           "slide\" Target=\"slides/slide" + std::to_string(i + 1) + ".xml\"/>";
  }
  xml += "</Relationships>";
  return QByteArray(kXmlHeader) + QByteArray::fromStdString(xml);
}

QByteArray ContentTypes(const Presentation& presentation, const std::set<QString>& extensions) {
  std::string xml =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
  // The set holds each extension once, which matters because a content type file may declare an
  // extension only one time.
  for (const QString& extension : extensions) {
    const char* type = kOtherMedia;
    for (const MediaType& known : kMediaTypes) {
      if (extension == QLatin1String(known.extension)) type = known.contentType;
    }
    xml += "<Default Extension=\"" + extension.toStdString() + "\" ContentType=\"" + type + "\"/>";
  }
  const std::string ml = "application/vnd.openxmlformats-officedocument.presentationml.";
  // Names a type for a single part. Without it the part would count as plain application/xml by
  // its extension, and a reader couldn't tell a slide from a theme.
  auto override = [&](const std::string& part, const std::string& type) {
    xml += "<Override PartName=\"" + part + "\" ContentType=\"" + type + "\"/>";
  };
  override("/ppt/presentation.xml", ml + "presentation.main+xml");
  override("/ppt/slideMasters/slideMaster1.xml", ml + "slideMaster+xml");
  override("/ppt/slideLayouts/slideLayout1.xml", ml + "slideLayout+xml");
  override("/ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml");
  for (size_t i = 0; i < presentation.slides.size(); ++i)
    override("/ppt/slides/slide" + std::to_string(i + 1) + ".xml", ml + "slide+xml");
  xml += "</Types>";
  return QByteArray(kXmlHeader) + QByteArray::fromStdString(xml);
}

QByteArray Fixed(const char* xml) { return QByteArray(kXmlHeader) + QByteArray(xml); }

}  // namespace

// Returns E_INVALIDARG for an empty path, E_FAIL if a slide or the zip can't be written, and
// otherwise S_OK.
HRESULT CPptxWriter::Write(const Presentation& presentation, const QString& path) {
  if (path.isEmpty()) return E_INVALIDARG;
  CPackage package;
  std::map<LONG, int> slideNumbers;
  // The map has to be complete before the first slide is written, because a link may point to a
  // later slide.
  for (size_t i = 0; i < presentation.slides.size(); ++i)
    slideNumbers[presentation.slides[i]->id] = static_cast<int>(i + 1);
  for (size_t i = 0; i < presentation.slides.size(); ++i) {
    if (!WriteSlide(package, *presentation.slides[i], static_cast<int>(i + 1), slideNumbers)) return E_FAIL;
  }
  std::vector<std::pair<QString, QByteArray>> parts;
  // Package readers expect this fixed name at the root, and by custom it is the first entry. It is
  // built after the slide loop, when the set of extensions is final.
  parts.emplace_back(QStringLiteral("[Content_Types].xml"), ContentTypes(presentation, package.Extensions()));
  parts.emplace_back(QStringLiteral("_rels/.rels"), Fixed(kRootRels));
  parts.emplace_back(QStringLiteral("ppt/presentation.xml"), PresentationXml(presentation));
  parts.emplace_back(QStringLiteral("ppt/_rels/presentation.xml.rels"), PresentationRels(presentation));
  parts.emplace_back(QStringLiteral("ppt/slideMasters/slideMaster1.xml"), Fixed(kMaster));
  parts.emplace_back(QStringLiteral("ppt/slideMasters/_rels/slideMaster1.xml.rels"), Fixed(kMasterRels));
  parts.emplace_back(QStringLiteral("ppt/slideLayouts/slideLayout1.xml"), Fixed(kLayout));
  parts.emplace_back(QStringLiteral("ppt/slideLayouts/_rels/slideLayout1.xml.rels"), Fixed(kLayoutRels));
  parts.emplace_back(QStringLiteral("ppt/theme/theme1.xml"), Fixed(kTheme));
  // Moving avoids a second copy of all media bytes; the package isn't used after this.
  for (auto& part : package.Parts()) parts.push_back(std::move(part));
  return ZipEntriesFromMemory(CFilePath(path), parts) ? S_OK : E_FAIL;
}
