// The element factory and the SVG string round trips.
#include "annotations/annotation_factory.h"

#include <QString>
#include <array>
#include <cstring>

#include "annotations/annotation_kinds.h"
#include "core/files/file_system.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"

namespace {

using Makers = std::array<AnnotationMaker, kAnnotationKindLimit>;

Makers& KindMakers() {
  // Filled from the built-in table on first use; a kind registered later replaces its entry.
  // The first use is also where the annotation layer starts in every program: from then on the
  // core library's metafile rendering plays Windows metafiles through our reader.
  static Makers makers = [] {
    // The start runs before the table is read. Kinds without an entry keep a null maker, and so
    // does slot 0, since valid kinds begin at 1.
    StartBuiltInKinds();
    Makers table{};
    for (const BuiltInAnnotationKind& entry : BuiltInAnnotationKinds()) {
      if (entry.kind > 0 && entry.kind < kAnnotationKindLimit) table[static_cast<size_t>(entry.kind)] = entry.maker;
    }
    return table;
  }();
  return makers;
}

// Element names that stand for one kind whatever their attributes.
struct ElementKind {
  const char* name;
  LONG kind;
};
constexpr ElementKind kElementKinds[] = {
    {"path", ANNKIND_SHAPE},    {"polygon", ANNKIND_SHAPE}, {"rect", ANNKIND_SHAPE},
    {"ellipse", ANNKIND_SHAPE}, {"line", ANNKIND_LINE},     {"text", ANNKIND_TEXT},
    {"image", ANNKIND_PICTURE}, {"flash", ANNKIND_FLASH},   {"video", ANNKIND_FLASH_VIDEO},
};

// "class" values of "g" elements; every other value is a group.
struct ClassKind {
  const char* value;
  LONG kind;
};
// These values are compared without regard to case, while the element names above must match
// exactly.
constexpr ClassKind kGroupClassKinds[] = {
    {"metafile", ANNKIND_METAFILE},
    {"animatedgif", ANNKIND_PICTURE},
    {"textshape", ANNKIND_TEXT},
    {"fancypen", ANNKIND_FANCY_PEN},
};

HRESULT KindOfGroupElement(const TiXmlElement* element, LONG* kind) {
  QString type;
  const HRESULT hr = GetXmlAttributeW(element, "class", type);
  // A "g" whose class cannot be read is refused with that error and is not taken for a group.
  if (FAILED(hr)) return hr;
  for (const ClassKind& entry : kGroupClassKinds) {
    if (type.compare(QLatin1String(entry.value), Qt::CaseInsensitive) == 0) {
      *kind = entry.kind;
      return S_OK;
    }
  }
  // Only an element that calls itself "group" is refused for having no child elements; one with an
  // unknown class is still accepted as a group when empty.
  if (type.compare(QLatin1String("group"), Qt::CaseInsensitive) == 0 && !element->FirstChildElement()) {
    return E_INVALIDARG;
  }
  *kind = ANNKIND_GROUP;
  return S_OK;
}

}  // namespace

// Returns the maker that was replaced, so that a caller can put it back later; null also stands
// for a kind out of range. KindMakers fills the built-in table before the slot is changed, so a
// later first use cannot overwrite the registration. Registering null makes the kind impossible to
// create.
AnnotationMaker RegisterAnnotationKind(LONG kind, AnnotationMaker maker) {
  if (kind < 1 || kind >= kAnnotationKindLimit) return nullptr;
  AnnotationMaker& slot = KindMakers()[static_cast<size_t>(kind)];
  const AnnotationMaker previous = slot;
  slot = maker;
  return previous;
}

// The kind is written only on success; after a failure the caller's variable still has its old
// value.
HRESULT GetAnnotationKindOfElement(const TiXmlElement* element, LONG* kind) {
  if (!kind) return E_POINTER;
  std::string name;
  const HRESULT hr = GetXmlElementName(element, name);
  if (FAILED(hr)) return hr;
  for (const ElementKind& entry : kElementKinds) {
    if (name == entry.name) {
      *kind = entry.kind;
      return S_OK;
    }
  }
  if (name == "polyline") {
    int highlighter = 0;
    // A missing or unreadable attribute counts as 0 and gives a pen.
    const bool isHighlighter = SUCCEEDED(GetXmlIntAttribute(element, "hilighter", highlighter)) && highlighter != 0;
    *kind = isHighlighter ? ANNKIND_HIGHLIGHTER : ANNKIND_PEN;
    return S_OK;
  }
  if (name == "g") return KindOfGroupElement(element, kind);
  return E_INVALIDARG;
}

// Returns null for a kind out of range or without a maker. Otherwise the caller owns the reference
// on the new object.
IAnnotation4Base* CreateAnnotationOfKind(LONG kind, ITempFileManager* files) {
  if (kind < 1 || kind >= kAnnotationKindLimit) return nullptr;
  const AnnotationMaker maker = KindMakers()[static_cast<size_t>(kind)];
  return maker ? maker(files) : nullptr;
}

IAnnotation4List* CreateEmptyGroup(ITempFileManager* files) {
  IAnnotation4Base* group = CreateAnnotationOfKind(ANNKIND_GROUP, files);
  if (!group) return nullptr;
  void* list = nullptr;
  group->QueryInterface(IID_IAnnotation4List, &list);
  // QueryInterface added a reference for the list, so the creation reference is dropped here and
  // the caller is left with one. If the interface was refused, this release lets the group go and
  // null is returned.
  group->Release();
  return static_cast<IAnnotation4List*>(list);
}

HRESULT CreateAnnotationFromSvgElement(const TiXmlElement* element, ITempFileManager* files,
                                       IAnnotation4Base** annotation) {
  // The result is cleared before anything can fail, so on every error after this check the caller
  // finds null and has nothing to release.
  if (!annotation) return E_POINTER;
  *annotation = nullptr;
  LONG kind = 0;
  const HRESULT hr = GetAnnotationKindOfElement(element, &kind);
  if (FAILED(hr)) return hr;
  IAnnotation4Base* object = CreateAnnotationOfKind(kind, files);
  if (!object) return E_NOTIMPL;
  // Any read error is reported as E_FAIL, and the half-read object is released here.
  if (FAILED(object->ReadSvg(element))) {
    object->Release();
    return E_FAIL;
  }
  *annotation = object;
  return S_OK;
}

HRESULT ParseAnnotationFromSvgText(const std::string& text, ITempFileManager* files, IAnnotation4Base** annotation) {
  if (!annotation) return E_POINTER;
  *annotation = nullptr;
  // The parsed document lives only until this function returns, so an annotation must not keep
  // pointers to its elements.
  TiXmlDocument document;
  const HRESULT hr = ParseXmlString(document, text);
  if (FAILED(hr)) return hr;
  return CreateAnnotationFromSvgElement(GetXmlRootElement(&document), files, annotation);
}

// The text is set even when the write failed and then holds what was written up to that point, so
// the result has to be checked before the text is used.
HRESULT WriteAnnotationToSvgString(IAnnotation4Base* annotation, std::string* text, int mode) {
  if (!annotation || !text) return E_INVALIDARG;
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  const HRESULT hr = annotation->WriteSvg(mode, writer, 0);
  *text = writer->GetString();
  return hr;
}

// The copy goes through the SVG text, so it carries only what WriteSvg writes and ReadSvg reads
// back. Null means that the writing or the parsing failed; otherwise the caller owns the clone.
IAnnotation4Base* CloneAnnotation(IAnnotation4Base* annotation, ITempFileManager* files) {
  std::string text;
  if (FAILED(WriteAnnotationToSvgString(annotation, &text, SVGMODE_DOCUMENT))) return nullptr;
  IAnnotation4Base* clone = nullptr;
  ParseAnnotationFromSvgText(text, files, &clone);
  return clone;
}

// Appends to the list and hands over each object's creation reference, which the owner of the list
// must release. An element that cannot be made into an object is skipped without failing the whole
// read.
HRESULT ReadAnnotationElement(CAnnotationArray& annotations, const TiXmlElement* parent, ITempFileManager* files) {
  if (!parent) return E_INVALIDARG;
  for (const TiXmlElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
    IAnnotation4Base* object = nullptr;
    if (SUCCEEDED(CreateAnnotationFromSvgElement(child, files, &object))) {
      annotations.push_back(object);
      continue;
    }
    std::string name;
    const HRESULT hr = GetXmlElementName(child, name);
    if (FAILED(hr)) return hr;
    // An "a" element is no kind of its own, so it ends up here and gives its target to the last
    // object read: a "rect" followed by an "a" becomes a linked shape. One that comes before any
    // object is ignored.
    if (name != "a" || annotations.empty()) continue;
    QString target;
    if (SUCCEEDED(GetXmlAttributeW(child, "xlink:href", target)) && !target.isEmpty()) {
      annotations.back()->SetProperty(CStringProp(ANNPROP_LINK, target));
    }
  }
  return S_OK;
}

namespace {

HRESULT WriteSvgDocumentText(IAnnotation4Base* annotation, int mode, std::string* text) {
  float left = 0, top = 0, right = 0, bottom = 0;
  annotation->GetRect(&left, &top, &right, &bottom);
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  HRESULT hr = writer->WriteDeclaration();
  // Each step runs only if the ones before it succeeded, so hr keeps the first error.
  if (SUCCEEDED(hr)) hr = writer->StartElement("svg");
  if (SUCCEEDED(hr)) hr = writer->WriteFloatAttribute("width", right - left);
  if (SUCCEEDED(hr)) hr = writer->WriteFloatAttribute("height", bottom - top);
  // Stand-alone files carry the namespaces so that other SVG readers draw them.
  if (SUCCEEDED(hr)) hr = writer->WriteAttribute("xmlns", "http://www.w3.org/2000/svg");
  if (SUCCEEDED(hr)) hr = writer->WriteAttribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
  if (SUCCEEDED(hr)) {
    // The object is moved to the origin to fit the width and height written above: one from (100,
    // 50) to (300, 150) is written at 0, 0 with 200 by 100. It is put back afterwards whether or
    // not the write succeeded, as the caller's object is only borrowed.
    annotation->SetRect(0, 0, right - left, bottom - top);
    hr = annotation->WriteSvg(mode, writer, 0);
    annotation->SetRect(left, top, right, bottom);
  }
  if (SUCCEEDED(hr)) hr = writer->EndElement("svg");
  *text = writer->GetString();
  return hr;
}

}  // namespace

HRESULT WriteAnnotationAsSvgDocument(IAnnotation4Base* annotation, const CFilePath& path, int mode) {
  if (!annotation) return E_INVALIDARG;
  std::string text;
  // The whole text is built before the file is begun, so a failed write of the annotation does not
  // touch the path.
  const HRESULT hr = WriteSvgDocumentText(annotation, mode, &text);
  if (FAILED(hr)) return hr;
  CFileReplacement file;
  // The three steps must run in this order, and the first that fails skips the rest, so Commit is
  // reached only after a full write.
  if (!file.Begin(path) || !file.Write(text.data(), text.size()) || !file.Commit()) return E_FAIL;
  return S_OK;
}
