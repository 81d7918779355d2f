// The legacy XML document: declaration, root with its namespaces, file source, pages, attachments.
#include "document/legacy_xml_writer.h"

#include "core/xml/xml_writer.h"

namespace {

// Leaves "vqk" open for the caller to close. The attributes have to come straight after the start,
// before any child is written.
HRESULT WriteRoot(IKAVRAXMLWriter* writer) {
  HRESULT hr = writer->StartElement("vqk");
  if (SUCCEEDED(hr)) hr = writer->WriteAttribute("xmlns", kLegacyDocumentNamespace);
  if (SUCCEEDED(hr)) hr = writer->WriteAttribute("xmlns:svg", "http://www.w3.org/2000/svg");
  if (SUCCEEDED(hr)) hr = writer->WriteAttribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
  return hr;
}

// The callback writes the whole "files" element, start and end included, so nothing is opened for
// it here; only without a callback is the empty element made.
HRESULT WriteAttachments(IKAVRAXMLWriter* writer, int mode, const CLegacyXmlContent& content) {
  if (content.writeAttachments) return content.writeAttachments(writer, mode);
  const HRESULT hr = writer->StartElement("files");
  return FAILED(hr) ? hr : writer->EndElement("files");
}

}  // namespace

// Each step runs only while hr is a success, so after a failure the remaining steps are skipped,
// closing tags too. Without writePages, "Whiteboard" stays empty.
HRESULT WriteLegacyXml(IKAVRAXMLWriter* writer, int mode, const CLegacyXmlContent& content) {
  if (!writer) return E_POINTER;
  HRESULT hr = writer->WriteDeclaration();
  if (SUCCEEDED(hr)) hr = WriteRoot(writer);
  if (SUCCEEDED(hr)) hr = writer->WriteElementRaw("FileSource", kLegacyFileSource);
  if (SUCCEEDED(hr)) hr = writer->StartElement("Whiteboard");
  if (SUCCEEDED(hr) && content.writePages) hr = content.writePages(writer, mode);
  if (SUCCEEDED(hr)) hr = writer->EndElement("Whiteboard");
  if (SUCCEEDED(hr)) hr = WriteAttachments(writer, mode, content);
  if (SUCCEEDED(hr)) hr = writer->EndElement("vqk");
  return hr;
}

// A failure to create the file is answered before any content callback runs.
HRESULT WriteLegacyXmlFile(const CFilePath& path, int mode, const CLegacyXmlContent& content) {
  CComPtr<IKAVRAXMLWriter> writer;
  const HRESULT hr = CreateXmlFileWriter(path, &writer);
  if (FAILED(hr)) return hr;
  // Releasing the writer completes the file on every path.
  return WriteLegacyXml(writer, mode, content);
}
