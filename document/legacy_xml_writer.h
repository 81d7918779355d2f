// The legacy single-file XML document (".vqk"): the frame of the file and the order of its parts.
//
// Rules: one UTF-8 line written through the XML writer. The root "vqk" carries the legacy
// namespace, then the SVG and XLink namespaces, in this order; "FileSource" holds the fixed
// file-source text, written as it stands (not the manifest's text, which the application may set);
// "Whiteboard" holds every page's SVG root in the variant's mode (1 or 2) without a declaration;
// "files" holds the attachment list, an empty element when there is none to write. The first
// failure ends the write and is answered unchanged; the file may then be partial, so callers
// write to a scratch file and put it in place only after success.
#pragma once

#include <functional>
#include <string_view>

#include "core/files/path.h"
#include "platform/com/hresult.h"

struct IKAVRAXMLWriter;

inline constexpr std::string_view kLegacyDocumentNamespace = "http://www.kavratech.example/XMLPagora";
inline constexpr std::string_view kLegacyFileSource = "KAVRA Pagora Windows Version BUILD_NUMBER";

// What the document writes inside the frame, each in the mode it is given.
struct CLegacyXmlContent {
  // Every page in page-list order (the page list reports progress itself).
  std::function<HRESULT(IKAVRAXMLWriter* writer, int mode)> writePages;
  // The "files" element with the attachments; null writes an empty one.
  std::function<HRESULT(IKAVRAXMLWriter* writer, int mode)> writeAttachments;
};

// Writes the legacy document to a new plain file at the path (created or emptied).
HRESULT WriteLegacyXmlFile(const CFilePath& path, int mode, const CLegacyXmlContent& content);
// The same into any writer (the declaration included).
HRESULT WriteLegacyXml(IKAVRAXMLWriter* writer, int mode, const CLegacyXmlContent& content);
