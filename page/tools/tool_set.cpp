#include "page/tools/tool_set.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>

#include "annotations/annotation_factory.h"
#include "annotations/font_info_prop.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "core/zd/zd_image.h"
#include "page/tools/connector_tool.h"
#include "page/tools/hilighter_tool.h"
#include "page/tools/pen_tool.h"
#include "page/tools/selection_tool.h"
#include "page/tools/shape_tool.h"
#include "page/tools/text_tool.h"
#include "platform/win/files.h"

namespace {

// The groups of the file, in the order they are written, with the kind of tool and of object each
// holds.
struct Group {
  const char* title;
  LONG toolKind;
  LONG objectKind;
};
constexpr Group kGroups[] = {
    {"shapes", TOOLKIND_SHAPE, ANNKIND_SHAPE}, {"connectors", TOOLKIND_CONNECTOR, ANNKIND_LINE},
    {"pens", TOOLKIND_PEN, ANNKIND_PEN},       {"hilighters", TOOLKIND_HIGHLIGHTER, ANNKIND_HIGHLIGHTER},
    {"fonts2", TOOLKIND_TEXT, ANNKIND_TEXT},
};

// A list with fewer tools than its threshold is replaced by the built-in list.
struct Threshold {
  LONG kind;
  size_t minimum;
};
constexpr Threshold kThresholds[] = {
    {TOOLKIND_PEN, 6},       {TOOLKIND_HIGHLIGHTER, 2}, {TOOLKIND_ERASER, 3}, {TOOLKIND_CONNECTOR, 8},
    {TOOLKIND_FANCY_PEN, 4}, {TOOLKIND_SHAPE, 15},      {TOOLKIND_TEXT, 5},
};

// ReadMenu's answer for a group that takes a kind past kMaxToolsOfOneKind.
constexpr HRESULT kTooManyTools = E_OUTOFMEMORY;

// What the tools can use of a value read from outside.
constexpr LONG kMaxWidth = 255;
constexpr float kMaxFontPoints = 400;
constexpr qsizetype kMaxFaceLength = 31;

const Group* FindGroup(const std::string& title) {
  const QString wanted = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
  for (const Group& group : kGroups) {
    if (wanted.compare(QLatin1String(group.title), Qt::CaseInsensitive) == 0) return &group;
  }
  return nullptr;
}

LONG ClampColour(LONG colour) {
  // A colour the item left unset is written as none, and read back so: it is none from the start.
  if (colour == kColorUnset) return kColorNone;
  if (colour == kColorNone) return colour;
  return colour & 0x00FFFFFF;
}

LONG ClampCap(LONG cap) {
  const bool known = cap == LINECAP_FLAT || (cap >= LINECAP_NO_ANCHOR && cap <= LINECAP_ARROW);
  return known ? cap : LINECAP_NO_ANCHOR;
}

// The value of a tool brought into a range, when the tool carries it.
template <class Value, class Clamp>
void ClampValue(CDrawingTool* tool, LONG id, Clamp clamp) {
  Value value(id);
  if (SUCCEEDED(tool->GetProperty(value))) tool->SetProperty(Value(id, clamp(value.Value())));
}

// Brings every value of a tool read from a file into the range the tools draw with.
void ClampToolValues(CDrawingTool* tool) {
  ClampValue<CColorProp>(tool, ANNPROP_COLOR, ClampColour);
  ClampValue<CColorProp>(tool, ANNPROP_FILL_COLOR, ClampColour);
  ClampValue<CLongProp>(tool, ANNPROP_LINE_WIDTH, [](LONG w) { return std::clamp<LONG>(w, 1, kMaxWidth); });
  ClampValue<CLongProp>(tool, ANNPROP_OPACITY, [](LONG o) { return std::clamp<LONG>(o, 0, 255); });
  ClampValue<CDashStyleProp>(tool, ANNPROP_DASH_STYLE,
                             [](LONG d) { return d >= DASH_SOLID && d <= DASH_DASH_DOT_DOT ? d : DASH_SOLID; });
  ClampValue<CLineCapProp>(tool, ANNPROP_START_CAP, ClampCap);
  ClampValue<CLineCapProp>(tool, ANNPROP_END_CAP, ClampCap);
  if (auto* text = dynamic_cast<CTextTool*>(tool)) {
    CFontInfo font = text->Font();
    font.size = font.size == font.size ? std::clamp(font.size, 1.0f, kMaxFontPoints) : 16;  // NaN is no size
    font.faceName.truncate(kMaxFaceLength);
    text->SetProperty(CFontInfoProp(font));
  }
}

// At most limit bytes of the file and whether it held more; false when it cannot be opened.
bool ReadBounded(const CFilePath& path, size_t limit, std::string& bytes, bool& tooLarge) {
  FILE* file = OpenFilePath(path, "rb");
  if (!file) return false;
  bytes.resize(limit + 1);
  const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  tooLarge = read > limit;
  bytes.resize(std::min(read, limit));
  return true;
}

// A text object that names no font (no runs, or none its reader took) would make a tool
// that writes another font than it read: it is no tool.
bool IsWholeTool(LONG toolKind, IAnnotation4Base* object) {
  if (toolKind != TOOLKIND_TEXT) return true;
  CFontInfoProp font;
  return SUCCEEDED(object->GetProperty(font)) && !font.Value().faceName.isEmpty();
}

// Every value of a tool as text, to tell whether customising changed it.
// Its style and font, as text (a shape's own text aside).
std::string DescribeStyleAndFont(CDrawingTool* tool) {
  const CToolStyle& s = tool->Style();
  std::string text;
  for (LONG value : {s.colour, s.fillColour, s.width, s.opacity, s.dashStyle, s.startCap, s.endCap}) {
    text += std::to_string(value) + ',';
  }
  if (auto* text_tool = dynamic_cast<CTextTool*>(tool)) {
    const CFontInfo& f = text_tool->Font();
    text += f.faceName.toStdString() + ',' + std::to_string(f.size) + ',' + std::to_string(f.color) + ',' +
            std::to_string(f.bold) + std::to_string(f.italic) + std::to_string(f.underline);
  }
  return text;
}

std::string DescribeValues(CDrawingTool* tool) {
  auto* shape = dynamic_cast<CShapeTool*>(tool);
  return DescribeStyleAndFont(tool) + (shape ? shape->SvgText() : std::string());
}

size_t CountChildElements(const TiXmlElement* element) {
  size_t count = 0;
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) ++count;
  return count;
}

}  // namespace

CToolSet::CToolSet(const CFilePath& path, ZDImage* penImage, ZDImage* hilighterImage,
                   std::vector<std::unique_ptr<ZDImage>> eraserImages)
    : m_selectionTool(new CSelectionTool), m_path(path), m_eraserImages(std::move(eraserImages)) {
  m_images.pen = penImage;
  m_images.highlighter = hilighterImage;
  for (const auto& image : m_eraserImages) m_images.erasers.push_back(image.get());
  Load();
}

CToolSet::~CToolSet() {
  if (m_changed) WriteFile();
  ReleaseAll(m_lists);
  m_selectionTool->Release();
}

void CToolSet::ReleaseAll(ToolLists& lists) {
  for (auto& list : lists) {
    for (CDrawingTool* tool : list) tool->Release();
    list.clear();
  }
}

HRESULT CToolSet::Load() {
  ToolLists read;
  const bool existed = FileExists(m_path);
  const HRESULT a = ReadFile(read);
  m_loaded = SUCCEEDED(a) || !existed;
  // Tools from a file that did not read are never used, not even in part.
  if (SUCCEEDED(a)) std::swap(m_lists, read);
  ReleaseAll(read);
  for (const Threshold& threshold : kThresholds) {
    std::vector<CDrawingTool*>& list = m_lists[static_cast<size_t>(threshold.kind)];
    if (list.size() >= threshold.minimum) continue;
    for (CDrawingTool* tool : list) tool->Release();
    list.clear();
    AppendBuiltInTools(threshold.kind, m_images, list);
  }
  if (SUCCEEDED(a) || existed) {
    // A file that is there but was not read stays as it is: it may be a newer program's or hold
    // more than this one takes, and only tools the user customises replace it.
    m_pathWritable = ProbePath();
    return S_OK;
  }
  // A fresh set is written at once; one that could not be written now is tried again at the end.
  const HRESULT written = WriteFile();
  m_changed = FAILED(written);
  if (FAILED(written)) m_loaded = false;
  return written;
}

HRESULT CToolSet::ReadFile(ToolLists& read) {
  std::string text;
  bool tooLarge = false;
  if (!ReadBounded(m_path, kMaxToolSetFileBytes, text, tooLarge)) return E_INVALIDARG;
  if (tooLarge) return E_INVALIDARG;
  TiXmlDocument document;
  HRESULT hr = ParseXmlString(document, text);
  if (FAILED(hr)) return hr;
  std::vector<TiXmlElement*> menus;
  hr = SelectXmlElements(GetXmlRootElement(&document), menus, "/Menu");
  if (FAILED(hr)) return hr;
  if (menus.size() > kMaxToolSetMenus) return E_INVALIDARG;
  for (const TiXmlElement* menu : menus) {
    hr = ReadMenu(menu, read);
    // A group that breaks a bound refuses the whole file; one that merely fails to read is skipped.
    if (hr == kTooManyTools) return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT CToolSet::ReadMenu(const TiXmlElement* menu, ToolLists& read) {
  std::string title;
  GetXmlElementTextA(GetXmlChildElement(menu, "title"), title);
  const TiXmlElement* items = GetXmlChildElement(menu, "MenuItems");
  if (!items) return S_OK;
  const Group* group = FindGroup(title);
  if (!group) return S_OK;
  std::vector<CDrawingTool*>& list = read[static_cast<size_t>(group->toolKind)];
  if (list.size() + CountChildElements(items) > kMaxToolsOfOneKind) return kTooManyTools;
  for (const TiXmlElement* item = items->FirstChildElement(); item; item = item->NextSiblingElement()) {
    // Elements of other kinds (pictures among the shapes, pens among the connectors) are not even read.
    LONG kind = 0;
    if (FAILED(GetAnnotationKindOfElement(item, &kind)) || kind != group->objectKind) continue;
    IAnnotation4Base* object = nullptr;
    if (FAILED(CreateAnnotationFromSvgElement(item, nullptr, &object)) || !object) continue;
    if (object->GetKind() == group->objectKind && IsWholeTool(group->toolKind, object)) {
      CDrawingTool* tool = MakeToolFromObject(group->toolKind, object);
      ClampToolValues(tool);
      list.push_back(tool);
    }
    object->Release();
  }
  return S_OK;
}

CDrawingTool* CToolSet::MakeToolFromObject(LONG kind, IAnnotation4Base* object) const {
  switch (kind) {
    case TOOLKIND_SHAPE: return new CShapeTool(object);
    case TOOLKIND_CONNECTOR: return new CConnectorTool(object);
    case TOOLKIND_PEN: return new CPenTool(object, m_images.pen);
    case TOOLKIND_HIGHLIGHTER: return new CHilighterTool(object, m_images.highlighter);
    default: return new CTextTool(object);
  }
}

std::string CToolSet::ComposeFile() {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  writer->WriteDeclaration();
  writer->StartElement("xbm");
  for (const Group& group : kGroups) {
    writer->StartElement("Menu");
    writer->WriteElementText("title", group.title);
    writer->StartElement("MenuItems");
    for (CDrawingTool* tool : m_lists[static_cast<size_t>(group.toolKind)]) {
      IAnnotation4Base* object = tool->CreateAnnotation(nullptr);
      if (!object) continue;
      object->WriteSvg(SVGMODE_DOCUMENT, writer, 0);
      object->Release();
    }
    writer->EndElement("MenuItems");
    writer->EndElement("Menu");
  }
  writer->EndElement("xbm");
  return writer->GetString();
}

HRESULT CToolSet::WriteFile() {
  const HRESULT hr = SaveText(ComposeFile());
  if (SUCCEEDED(hr)) m_changed = false;
  return hr;
}

HRESULT CToolSet::SaveText(const std::string& text) {
  CFileReplacement file;
  bool begun = file.Begin(m_path);
  if (!begun && FileExists(m_path)) {
    SetFileAttributesW(reinterpret_cast<LPCWSTR>(m_path.ToString().utf16()), FILE_ATTRIBUTE_NORMAL);
    begun = file.Begin(m_path);
  }
  if (!begun) {
    m_path = MakeUniqueTempPath(QStringLiteral(".xml"), QStringLiteral("ToolsMenu"));
    m_usedFallbackPath = true;
    begun = file.Begin(m_path);
  }
  if (!begun || !file.Write(text.data(), text.size()) || !file.Commit()) return E_FAIL;
  return S_OK;
}

bool CToolSet::ProbePath() const {
  CFileReplacement probe;
  if (probe.Begin(m_path)) {
    probe.Abandon();
    return true;
  }
  // A read-only file is made writable when the set is saved.
  return FileExists(m_path) && !IsFileWritable(m_path) && !IsDirectoryPath(m_path);
}

LONG CToolSet::GetToolCount(LONG kind) const {
  if (kind == TOOLKIND_SELECTION) return 1;
  if (kind < TOOLKIND_PEN || kind >= kToolKindLimit) return 0;
  return static_cast<LONG>(m_lists[static_cast<size_t>(kind)].size());
}

CDrawingTool* CToolSet::Entry(LONG kind, LONG index) const {
  if (kind < TOOLKIND_PEN || kind >= kToolKindLimit) return nullptr;
  if (kind == TOOLKIND_PEN && index >= GetToolCount(TOOLKIND_PEN)) {
    kind = TOOLKIND_HIGHLIGHTER;
    index -= GetToolCount(TOOLKIND_PEN);
  }
  const std::vector<CDrawingTool*>& list = m_lists[static_cast<size_t>(kind)];
  if (list.empty()) return nullptr;
  if (index < 0 || static_cast<size_t>(index) >= list.size()) index = 0;
  return list[static_cast<size_t>(index)];
}

CDrawingTool* CToolSet::CreateTool(LONG kind, LONG index) {
  if (kind == TOOLKIND_SELECTION) {
    m_selectionTool->AddRef();
    return m_selectionTool;
  }
  CDrawingTool* entry = Entry(kind, index);
  return entry ? entry->MakeCopy() : nullptr;
}

std::string CToolSet::DescribeToolValues() const {
  std::string text;
  for (const std::vector<CDrawingTool*>& list : m_lists) {
    for (CDrawingTool* tool : list) {
      text += DescribeStyleAndFont(tool);
      // A shape is described by the object it makes: a built-in shape's text and the same shape
      // read from a file are one shape in two spellings.
      if (dynamic_cast<CShapeTool*>(tool)) {
        std::string svg;
        if (IAnnotation4Base* object = tool->CreateAnnotation(nullptr)) {
          WriteAnnotationToSvgString(object, &svg, SVGMODE_DOCUMENT);
          object->Release();
        }
        text += '|' + svg;
      }
      text += '\n';
    }
    text += "--\n";
  }
  return text;
}

void CToolSet::CustomizeTool(LONG kind, LONG index, IAnnotation4Base* source) {
  CDrawingTool* entry = Entry(kind, index);
  if (!entry) return;
  const std::string before = DescribeValues(entry);
  entry->TakeProperties(source);
  if (DescribeValues(entry) != before) m_changed = true;
}
