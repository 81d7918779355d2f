// The automatic-export settings and their "settings.xml" element.
#include "document/auto_export.h"

#include <tinyxml.h>

#include <array>
#include <cstdlib>
#include <string_view>

#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"

namespace {

// Turns the automatic-export settings into one XML element and back, with a single table
// translating format codes to names in both directions. Writing goes from the file method to the
// element method, and reading takes the same path in reverse. Reading assigns members as it goes,
// so a failure partway leaves the earlier assignments in place, with the interval forced to 0.
struct TypeName {
  int code;
  const char* name;
};

// The order is that of the reader's comparisons; "None" is only ever written.
constexpr std::array<TypeName, 8> kTypeNames{{{kAutoExportHtml, "HTML"},
                                              {kAutoExportPdf, "PDF"},
                                              {kAutoExportJpeg, "JPEG"},
                                              {kAutoExportPng, "PNG"},
                                              {kAutoExportBmp, "BMP"},
                                              {kAutoExportVqk, "VQK"},
                                              {kAutoExportPpt, "PPT"},
                                              {kAutoExportGif, "GIF"}}};

const char* TypeToName(int type) {
  for (const TypeName& entry : kTypeNames) {
    if (entry.code == type) return entry.name;
  }
  return "None";
}

// 0 for a name that is not a format.
int NameToType(const QString& name) {
  // Case is ignored, so "pdf" gives 4 just as "PDF" does; "None" has no table entry and gives 0.
  for (const TypeName& entry : kTypeNames) {
    if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) return entry.code;
  }
  return 0;
}

bool IsImageType(int type) {
  return type == kAutoExportBmp || type == kAutoExportJpeg || type == kAutoExportPng || type == kAutoExportGif;
}

}  // namespace

bool CAutoExportSettings::SetType(int type) {
  const bool changed = type != m_type;
  m_type = type;
  return changed;
}

bool CAutoExportSettings::SetInterval(int interval) {
  const bool changed = interval != m_interval;
  m_interval = interval;
  return changed;
}

// The type is written even when the interval is 0, but the folder only when it is set. An interval
// of 15 gives time="15", and -1 gives "OnPageChange".
HRESULT CAutoExportSettings::WriteElement(IKAVRAXMLWriter* writer) const {
  writer->StartElement("AutoExport");
  if (m_interval == 0) {
    writer->WriteAttribute("time", "Off");
  } else if (m_interval == kAutoExportOnPageChange) {
    writer->WriteAttribute("time", "OnPageChange");
  } else {
    writer->WriteIntAttribute("time", m_interval);
  }
  writer->WriteAttribute("type", TypeToName(m_type));
  if (!m_folder.isEmpty()) writer->WriteAttributeW("path", m_folder);
  if (IsImageType(m_type)) writer->WriteIntAttribute("imagewidth", m_imageWidth);
  writer->EndElement("AutoExport");
  return S_OK;
}

HRESULT CAutoExportSettings::WriteFile(const CFilePath& path) const {
  CComPtr<IKAVRAXMLWriter> writer;
  const HRESULT made = CreateXmlFileWriter(path, &writer);
  if (FAILED(made)) return made;
  writer->WriteDeclaration();
  return WriteElement(writer.Get());
}

HRESULT CAutoExportSettings::ReadElement(const TiXmlElement* element) {
  std::string name;
  // The null test comes first, so a document without a root ends here too, with the settings
  // untouched.
  if (!element || FAILED(GetXmlElementName(element, name)) ||
      QString::fromStdString(name).compare(QLatin1String("AutoExport"), Qt::CaseInsensitive) != 0) {
    return E_INVALIDARG;
  }
  std::string time;
  GetXmlAttributeA(element, "time", time);
  if (time == "Off") {
    // "Off" ends the reading, so folder and image width keep their previous values.
    m_interval = m_type = 0;
    return S_OK;
  }
  if (time == "OnPageChange") {
    m_interval = kAutoExportOnPageChange;
  } else if (time.empty()) {
    m_interval = 0;
    return E_FAIL;
  } else {
    // Text that does not start with a number gives 0, which means off, yet type and folder are
    // still read.
    m_interval = std::atoi(time.c_str());
  }
  QString type;
  GetXmlAttributeW(element, "type", type);
  const int code = NameToType(type);
  // The interval may already hold the new time, so it is cleared; m_type keeps its old value.
  if (code == 0) {
    m_interval = 0;
    return E_FAIL;
  }
  m_type = code;
  QString folder;
  if (SUCCEEDED(GetXmlAttributeW(element, "path", folder))) {
    m_folder = CFilePath(folder).ToString();
  } else {
    // A missing path still returns S_OK, and the old folder stays.
    m_interval = 0;
  }
  // Restoring 800 first keeps an earlier width from surviving when the attribute is absent, as it
  // is for PDF.
  m_imageWidth = kAutoExportDefaultImageWidth;
  GetXmlIntAttribute(element, "imagewidth", m_imageWidth);
  return S_OK;
}

HRESULT CAutoExportSettings::ReadFile(const CFilePath& path) {
  TiXmlDocument document;
  const HRESULT loaded = LoadXmlFile(document, path);
  if (FAILED(loaded)) return loaded;
  // The element belongs to the local document, so it must be read before this method returns.
  return ReadElement(GetXmlRootElement(&document));
}
