// CClipboardContent: copied objects or a page and their private payloads.
#include "exchange/clipboard_content.h"

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "core/files/file_system.h"
#include "core/xml/xml_writer.h"
#include "document/page_model.h"
#include "platform/com/com_ptr.h"

namespace {

bool HasFramingShape(IAnnotation4Base* text) {
  CTextShape shape(ANNPROP_TEXT_SHAPE);
  return SUCCEEDED(text->GetProperty(shape)) && shape.Shape() != nullptr;
}

}  // namespace

CClipboardContent::CClipboardContent(const std::vector<IAnnotation4Base*>& annotations) : m_annotations(annotations) {
  for (IAnnotation4Base* annotation : m_annotations) annotation->AddRef();
  m_bSingleText =
      m_annotations.size() == 1 && m_annotations[0]->GetKind() == ANNKIND_TEXT && !HasFramingShape(m_annotations[0]);
}

CClipboardContent::CClipboardContent(INotePageModel* page) : m_page(page) {}

CClipboardContent::~CClipboardContent() {
  for (IAnnotation4Base* annotation : m_annotations) annotation->Release();
  for (const CFilePath& file : m_temporaryFiles) DeleteFileForced(file);
}

bool CClipboardContent::AllPenStrokes() const {
  if (m_annotations.empty()) return false;
  for (IAnnotation4Base* annotation : m_annotations)
    if (annotation->GetKind() != ANNKIND_PEN) return false;
  return true;
}

const std::string& CClipboardContent::ObjectPayload() {
  if (m_objectPayload.empty() && !m_annotations.empty()) {
    CComPtr<IKAVRAXMLWriter> writer;
    IKAVRAXMLWriter* made = nullptr;
    CreateXmlStringWriter(&made);
    writer.Attach(made);
    writer->StartElement("svg");
    for (IAnnotation4Base* annotation : m_annotations) annotation->WriteSvg(SVGMODE_DOCUMENT, writer, 0);
    writer->EndElement("svg");
    m_objectPayload = writer->GetString();
  }
  return m_objectPayload;
}

const std::string& CClipboardContent::PagePayload() {
  if (m_pagePayload.empty() && m_page) {
    CComPtr<IKAVRAXMLWriter> writer;
    IKAVRAXMLWriter* made = nullptr;
    CreateXmlStringWriter(&made);
    writer.Attach(made);
    if (SUCCEEDED(m_page->WritePage(writer, SVGMODE_DOCUMENT, 0))) m_pagePayload = writer->GetString();
  }
  return m_pagePayload;
}

QString CClipboardContent::PlainText() const {
  if (!m_bSingleText) return QString();
  CStringProp text(ANNPROP_PLAIN_TEXT);
  return SUCCEEDED(m_annotations[0]->GetProperty(text)) ? text.Value() : QString();
}
