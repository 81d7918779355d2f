// The Flash object's page element ("flash" for a movie, "video" for a Flash video), its picture
// form for the HTML export, the movie's persistence (state text and resource files) and the two
// resource operations.
//
// The state text is kept in CDATA. A text holding the CDATA end marker is split between two
// sections at the marker, and the reader joins every run of adjacent text and CDATA nodes, so
// any text comes back as it was written.
#include <QFileInfo>
#include <cmath>
#include <memory>

#include "annotations/media/flash_annotation.h"
#include "core/files/file_system.h"
#include "core/files/flash_probes.h"
#include "core/files/temp_files.h"
#include "core/stats/stat_collector.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "core/zd/zd_image.h"
#include "document/interfaces/temp_file_manager.h"
#include "flash/interfaces/flash_container.h"
#include "platform/win/text.h"

namespace {
constexpr const char* kXlinkNamespace = "http://www.w3.org/1999/xlink";

// "]]>" ends a CDATA section: close the section after "]]" and open the next before ">".
std::string CDataSections(const std::string& text) {
  std::string out = "<![CDATA[";
  size_t from = 0;
  for (size_t at = text.find("]]>"); at != std::string::npos; at = text.find("]]>", from)) {
    out.append(text, from, at + 2 - from);
    out += "]]><![CDATA[";
    // The search resumes at the ">" and not after it, so that character opens the next section and
    // the same marker is not found twice.
    from = at + 2;
  }
  out.append(text, from, std::string::npos);
  out += "]]>";
  return out;
}

const TiXmlElement* ChildOfEitherCase(const TiXmlElement* element, const char* lower, const char* upper) {
  const TiXmlElement* child = GetXmlChildElement(element, lower);
  return child ? child : GetXmlChildElement(element, upper);
}

// The letters describe the values one for one: "si" goes with the text and the id, "s" with the
// text alone. withId must agree with them. Without a collector nothing is logged.
void LogCreation(const char* letters, const char* text, int movieId, bool withId) {
  IStatCollector* collector = GetStatCollector();
  if (!collector) return;
  if (withId) {
    const CStatValue values[] = {CStatValue(text), CStatValue(movieId)};
    collector->LogValues(7, letters, values);
  } else {
    const CStatValue values[] = {CStatValue(text)};
    collector->LogValues(7, letters, values);
  }
}

// The resources folder's part of an href, or empty when the href leaves that folder: only a
// file name below "resources" is accepted, whatever separators it was written with.
QString ResourceRelativePath(QString href, const QString& folderName) {
  href.replace(u'\\', u'/');
  const QStringList parts = href.split(u'/', Qt::SkipEmptyParts);
  if (href.startsWith(u'/') || parts.size() < 2 || parts.front().compare(folderName, Qt::CaseInsensitive) != 0) {
    return {};
  }
  for (const QString& part : parts) {
    // The colon test refuses parts such as "c:", which could name a drive or a stream on Windows.
    if (part == QLatin1String("..") || part == QLatin1String(".") || part.contains(u':')) return {};
  }
  return parts.mid(1).join(u'/');
}
}  // namespace

// --- Resources -------------------------------------------------------------------------------

void CFlashResource::Add(const QString& id, const CFilePath& path, const QString& type) {
  for (size_t i = 0; i < m_ids.size(); ++i) {
    if (m_ids[i] == id) {
      m_paths[i] = path;
      m_types[i] = type;
      return;
    }
  }
  m_ids.push_back(id);
  m_paths.push_back(path);
  m_types.push_back(type);
}

void CFlashResource::Clear() {
  m_ids.clear();
  m_paths.clear();
  m_types.clear();
}

// Replaces the whole table. It starts at the given element and walks its siblings, so a null first
// element simply leaves the table empty. Elements with other names and entries with a refused href
// are skipped without an error.
void CFlashResource::Read(const TiXmlElement* first, const CFolderPath& movieFolder) {
  Clear();
  const QString folderName = QStringLiteral("resources");
  for (const TiXmlElement* e = first; e; e = e->NextSiblingElement()) {
    if (QString::fromUtf8(e->Value()).compare(QLatin1String("resource"), Qt::CaseInsensitive) != 0) continue;
    std::string id, type;
    QString href;
    GetXmlAttributeA(e, "id", id);
    GetXmlAttributeA(e, "type", type);
    GetXmlAttributeW(e, "xlink:href", href);
    const QString relative = ResourceRelativePath(href, folderName);
    if (relative.isEmpty()) continue;
    CFolderPath resources = movieFolder;
    resources.Append(folderName);
    const CFilePath path = resources.Combine(relative);
    // A link inside the folder must not lead out of it: the file would be saved with the page.
    const QFileInfo file(path.ToString());
    // A file that is not there yet is accepted by name alone. The link test is needed as well
    // because exists() is false for a link whose target is gone; such a link has no canonical path
    // and is dropped below.
    if (file.exists() || file.isSymLink()) {
      const QString canonical = file.canonicalFilePath();
      const QString folder = QFileInfo(resources.ToString()).canonicalFilePath();
      // The slash added to the folder matters: without it a target in a neighbouring folder called
      // resources2 would pass as lying inside resources.
      if (canonical.isEmpty() || folder.isEmpty() || !canonical.startsWith(folder + u'/')) continue;
    }
    Add(QString::fromStdString(id), path, QString::fromStdString(type));
  }
}

void CFlashResource::Write(IKAVRAXMLWriter* writer) const {
  for (size_t i = 0; i < m_ids.size(); ++i) {
    writer->StartElement("resource");
    writer->WriteAttributeW("id", m_ids[i]);
    writer->WriteAttributeW("type", m_types[i]);
    // The prefix is the folder name Read demands as the first part of an href; with another one
    // the entries would be refused on loading.
    writer->WriteAttributeW("xlink:href", QStringLiteral("resources\\") + m_paths[i].GetFileNamePart());
    writer->EndElement("resource");
  }
}

// Gives a run of resource elements with no enclosing element. SetResourcesXml fits this form, as
// it hands the first element to Read, which goes on through the siblings.
void CoAnnotationFlash::GetResourcesXml(QString* xml) {
  if (!xml) return;
  xml->clear();
  IKAVRAXMLWriter* writer = nullptr;
  if (FAILED(CreateXmlStringWriter(&writer)) || !writer) return;
  m_resources.Write(writer);
  *xml = QString::fromStdString(writer->GetString());
  writer->Release();
}

// Makes the table and the folder agree: after the new table is read, files found in the resources
// folder that no entry points to are deleted. Text that cannot be parsed leaves the old table in
// force, and the folder is then checked against that one.
void CoAnnotationFlash::SetResourcesXml(const QString& xml) {
  const CFolderPath movieFolder = m_moviePath.GetFolder();
  TiXmlDocument document;
  if (SUCCEEDED(ParseXmlString(document, xml.toStdString()))) {
    m_resources.Read(GetXmlRootElement(&document), movieFolder);
  }
  CFolderPath resources = movieFolder;
  resources.Append(m_resourcesFolderName);
  std::vector<CFilePath> present;
  resources.ListFiles(QStringLiteral("*"), present);
  for (const CFilePath& file : present) {
    bool kept = false;
    // Paths are compared without case, so an entry for Logo.png protects logo.png from deletion.
    for (size_t i = 0; i < m_resources.GetCount() && !kept; ++i) kept = m_resources.Path(i).EqualsNoCase(file);
    if (!kept) DeleteFileForced(file);
  }
  EmptyTemporaryFolder();
}

// --- Reading ---------------------------------------------------------------------------------

HRESULT CoAnnotationFlash::ReadSvg(const TiXmlElement* element) {
  bool noPlayer = false;
  SetContainer(CreateFlashContainer(this, &noPlayer));
  if (noPlayer) PromptPlayerUpdateOnce();
  CAnnotationBase::ReadSvg(element);

  float v[4] = {};
  const char* names[4] = {"x", "y", "width", "height"};
  // All four values are required: the first one that cannot be read ends the load with its error.
  for (int i = 0; i < 4; ++i) {
    const HRESULT hr = GetXmlFloatAttribute(element, names[i], v[i]);
    if (FAILED(hr)) return hr;
  }
  ReadPersistence(GetXmlChildElement(element, "persistence"));
  // Written as "Help" and "About"; older pages have them in lower case.
  if (const TiXmlElement* help = ChildOfEitherCase(element, "help", "Help"))
    GetXmlAttributeA(help, "xlink:href", m_helpLink);
  if (const TiXmlElement* about = ChildOfEitherCase(element, "about", "About")) {
    GetXmlAttributeA(about, "xlink:href", m_aboutLink);
  }
  if (const TiXmlElement* object = GetXmlChildElement(element, "object")) {
    for (const TiXmlElement* param = object->FirstChildElement(); param; param = param->NextSiblingElement()) {
      std::string name, value;
      GetXmlAttributeA(param, "name", name);
      GetXmlAttributeA(param, "value", value);
      m_params.SetParam(name, value);
    }
  }
  // A missing size gets the default 64 from the object's own corner.
  const float right = v[2] < 1 ? v[0] + 64 : v[0] + v[2];
  // The test is "below 1", so zero and negative sizes get the default too. With x 10 and width 0.5
  // the right edge is 74; with y 20 and height 100 the bottom edge is 120. A NaN size fails the
  // comparison, spreads into the edge and is caught by the check below.
  const float bottom = v[3] < 1 ? v[1] + 64 : v[1] + v[3];
  // Edges that are not finite have no place on a page (and no integer bounds).
  if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(right) || !std::isfinite(bottom))
    return E_INVALIDARG;
  SetRect(v[0], v[1], right, bottom);
  UpdateMovieRect();
  ReadMovieSource(element);
  return S_OK;
}

void CoAnnotationFlash::ReadPersistence(const TiXmlElement* element) {
  if (!element) return;
  std::string text;
  const TiXmlNode* node = element->FirstChild();
  // Collecting ends at the first node that is not text, so the state must stand before the
  // resource elements. This loop also joins the sections that CDataSections split.
  for (; node && node->ToText(); node = node->NextSibling()) text += node->Value();
  SetPersistenceData(QString::fromStdString(text));
  // Uses the movie folder known at this moment; ReadMovieSource reads the entries again once the
  // path is settled.
  m_resources.Read(element->FirstChildElement(), m_moviePath.GetFolder());
}

// Turns the stored token into a movie path and a native size. A missing href keeps the token
// already held, and without a file manager the token itself is used as the path.
void CoAnnotationFlash::ReadMovieSource(const TiXmlElement* element) {
  QString token;
  if (SUCCEEDED(GetXmlAttributeW(element, "xlink:href", token))) m_fileToken = token;
  ITempFileManager* files = GetTempFileManager();
  const CFilePath resolved = files ? files->ResolveFileLink(m_fileToken) : CFilePath(m_fileToken);
  if (m_kind == ANNKIND_FLASH) {
    LogCreation("si", "Flash Annotation created", m_movieId, true);
    m_moviePath = resolved;
    m_nativeSize = GetSwfFrameSize(m_moviePath);
  } else {
    LogCreation("s", "Flash Video Annotation created", m_movieId, false);
    // For a video, the current state goes into ImportVideo and the properties it gives back
    // replace it. The movie path becomes the player's, not the video's.
    QString current;
    GetPersistenceData(&current);
    if (files) {
      CFilePath player;
      QString properties;
      files->ImportVideo(m_fileToken, &player, &properties, current);
      m_moviePath = player;
      SetPersistenceData(properties);
    }
    // Measured on the resolved video file, since m_moviePath now names the player.
    m_nativeSize = GetFlvVideoSize(resolved);
  }
  // Resources read before the movie's folder was known are placed again under it.
  if (m_resources.GetCount() > 0) {
    if (const TiXmlElement* persistence = GetXmlChildElement(element, "persistence")) {
      // Read clears the table first, so this second pass replaces the entries and does not double
      // them.
      m_resources.Read(persistence->FirstChildElement(), m_moviePath.GetFolder());
    }
  }
}

// --- Writing ---------------------------------------------------------------------------------

void CoAnnotationFlash::WritePersistence(IKAVRAXMLWriter* writer) {
  if (m_persistence.empty() && m_resources.GetCount() == 0) return;
  writer->StartElement("persistence");
  // Written raw because the CDATA markup must not be escaped, and ahead of the resources because
  // ReadPersistence stops collecting text at the first element.
  if (!m_persistence.empty()) writer->WriteRawText(CDataSections(m_persistence));
  m_resources.Write(writer);
  writer->EndElement("persistence");
}

// Has two outputs: the legacy and HTML modes get a still picture, the others the full element that
// ReadSvg reads back. Both lie between the link start and the link end.
HRESULT CoAnnotationFlash::WriteSvg(int mode, IKAVRAXMLWriter* writer, int currentPage) {
  if (!writer) return E_INVALIDARG;
  WriteHtmlLinkStart(mode, writer, currentPage);
  if (mode == SVGMODE_LEGACY_2 || mode == SVGMODE_HTML) {
    // The result is held back so that the link is closed even when the picture fails.
    const HRESULT hr = WritePictureForm(mode, writer);
    WriteHtmlLinkEnd(mode, writer, currentPage);
    return hr;
  }
  // Must come before WritePersistence, so that a state delivered during this call is the one that
  // gets written.
  if (m_container) m_container->SendWriteState();
  const char* name = m_kind == ANNKIND_FLASH_VIDEO ? "video" : "flash";
  writer->StartElement(name);
  writer->WriteAttribute("xmlns:xlink", kXlinkNamespace);
  WriteCommonSvgAttributes(mode, writer);
  writer->WriteAttributeW("id", m_moviePath.GetTitle());
  const Gdiplus::RectF& frame = Frame();
  writer->WriteFloatAttribute("x", frame.X);
  writer->WriteFloatAttribute("y", frame.Y);
  writer->WriteFloatAttribute("width", frame.Width);
  writer->WriteFloatAttribute("height", frame.Height);
  // The token is saved, not the resolved path; ReadMovieSource resolves it afresh on loading.
  writer->WriteAttributeW("xlink:href", m_fileToken);
  if (m_kind == ANNKIND_FLASH_VIDEO) writer->WriteAttribute("type", "video/x-flv");
  WritePersistence(writer);
  if (!m_helpLink.empty()) {
    writer->StartElement("Help");
    writer->WriteAttribute("xlink:href", m_helpLink);
    writer->EndElement("Help");
  }
  if (!m_aboutLink.empty()) {
    writer->StartElement("About");
    writer->WriteAttribute("xlink:href", m_aboutLink);
    writer->EndElement("About");
  }
  if (m_params.Count() > 0) {
    writer->StartElement("object");
    for (size_t i = 0; i < m_params.Count(); ++i) {
      writer->StartElement("param");
      writer->WriteAttribute("name", m_params.Name(i));
      writer->WriteAttribute("value", m_params.Value(i));
      writer->EndElement("param");
    }
    writer->EndElement("object");
  }
  writer->EndElement(name);
  WriteHtmlLinkEnd(mode, writer, currentPage);
  // Reached only after the full element. The picture form returns earlier, so an HTML export
  // leaves the changed mark as it was.
  m_changed = false;
  return S_OK;
}

// Empty text creates no file. Otherwise the converted bytes are written without a terminating
// zero, as the length is the string's own size.
void CoAnnotationFlash::WriteStartingFile(LONG, const CFolderPath& folder, const QString& text) {
  if (text.isEmpty()) return;
  const std::string ansi = platform::Utf16ToAnsi(platform::U16(text));
  WriteBufferToFile(folder.Combine(QStringLiteral("startingfile.txt")), ansi.data(), static_cast<DWORD>(ansi.size()));
}

HRESULT CoAnnotationFlash::WriteMovieHref(LONG, IKAVRAXMLWriter* writer) {
  if (!writer) return E_INVALIDARG;
  writer->WriteAttributeW("xlink:href", m_fileToken);
  return S_OK;
}

// Unlike the overload above, this one writes m_secondHref and passes on the writer's own result.
HRESULT CoAnnotationFlash::WriteMovieHref(IKAVRAXMLWriter* writer) {
  return writer ? writer->WriteAttributeW("xlink:href", m_secondHref) : E_INVALIDARG;
}

HRESULT CoAnnotationFlash::ProbeSize(const TiXmlElement* element) {
  float width = 0, height = 0;
  GetXmlFloatAttribute(element, "width", width);
  return GetXmlFloatAttribute(element, "height", height);
}

// Enters "defs" and the root of the legacy XML document on the way to the movie's "swf" element.
void CoAnnotationFlash::ProbeLegacySwfSize(const TiXmlElement* element) {
  const TiXmlElement* e = element ? element->FirstChildElement() : nullptr;
  while (e) {
    const std::string_view name = e->Value();
    if (name == "swf") {
      ProbeSize(e);
      return;
    }
    e = (name == "defs" || name == "vqk") ? e->FirstChildElement() : e->NextSiblingElement();
  }
}

// Having no container, no preview or no saved file counts as nothing to show: the answer is S_OK
// and no element is begun. Only a failure after the image element has been opened is reported.
HRESULT CoAnnotationFlash::WritePictureForm(int mode, IKAVRAXMLWriter* writer) {
  if (!m_container) return S_OK;
  std::unique_ptr<ZDBitmap> preview(m_container->GetPreviewBitmap());
  if (!preview) return S_OK;
  const CFilePath png = MakeUniqueTempPath(QStringLiteral(".png"), QStringLiteral("PGRTemp"));
  if (FAILED(preview->SaveToFile(png.ToString(), Gdiplus::CLSID_PngEncoder))) return S_OK;
  writer->StartElement("image");
  writer->WriteAttribute("xmlns:xlink", kXlinkNamespace);
  WriteCommonSvgAttributes(mode, writer);
  const Gdiplus::RectF& frame = Frame();
  writer->WriteFloatAttribute("x", frame.X);
  writer->WriteFloatAttribute("y", frame.Y);
  writer->WriteFloatAttribute("width", frame.Width);
  writer->WriteFloatAttribute("height", frame.Height);
  std::string href;
  const HRESULT read = ReadFileAsBase64(png, href, "data:;base64,");
  // Deleted before the result is looked at, so the temporary picture disappears on failure as
  // well.
  DeleteFileForced(png);
  if (FAILED(read)) {
    // The element is already open, so it is closed before the error goes back; otherwise what the
    // caller writes next would land inside it.
    writer->EndElement("image");
    return E_FAIL;
  }
  writer->WriteAttribute("xlink:href", href);
  writer->EndElement("image");
  return S_OK;
}
