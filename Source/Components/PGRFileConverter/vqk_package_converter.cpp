// The legacy XML to package converter, the streaming parser's handler; see vqk_package_converter.h.
#include "Source/Components/PGRFileConverter/vqk_package_converter.h"

#include <tinyxml.h>

#include <QImageReader>

#include "Source/Components/PGRFileConverter/legacy_text.h"
#include "Source/Components/PGRFileConverter/package_services.h"
#include "Source/Components/PGRFileConverter/page_patterns.h"
#include "Source/Components/PGRFileConverter/work_folder.h"
#include "core/files/file_system.h"
#include "core/files/streams.h"
#include "core/xml/xml_reader.h"
#include "platform/win/numbers.h"

using platform::CFormat;

namespace {

// Turns the parser's events into the files of a package: page SVGs, media, attachments, manifest
// and metadata. StartElement rewrites media attributes to package paths and opens an in-memory
// capture at certain elements; Output picks the innermost open capture, and EndElement closes it
// and converts, parses or saves what it holds. The map m_ids links ids and tokens of the document
// to stored files, so definitions must come before the elements that refer to them.
// WriteManifestAndMetadata belongs after the parse, since it relies on the pages, attachments,
// title and content type gathered on the way.
const char kSvgNamespace[] = "http://www.w3.org/2000/svg";
const char kXlinkNamespace[] = "http://www.w3.org/1999/xlink";
// StartElement writes this as CDATA into the persistence child of a video, so the tags inside it
// are character data to whoever reads the page.
const char kVideoSettings[] =
    "<xmlproperties>\t\t<autoPlay>false</autoPlay>\t\t<autoRewind>false</autoRewind>\t\t<autoSize>false</autoSize>"
    "\t\t<isLive>false</isLive>\t\t<maintainAspectRatio>false</maintainAspectRatio>\t\t<skinAutoHide>false"
    "</skinAutoHide>\t\t<skin>videoplayerskin.swf</skin>\t\t<contentPath>videocopy.flv</contentPath>\t"
    "</xmlproperties>\t";

bool EqualsNoCase(const std::string& a, const char* b) {
  return QString::fromUtf8(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Compares text only, so for a path it holds for the prefix itself and for whatever lies below it.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix.c_str());
}

bool IsPageSvg(const std::string& path, const std::string& name) {
  return name == "svg" && EqualsNoCase(path, "/vqk/Whiteboard");
}

QString Narrow(const std::string& text) { return QString::fromUtf8(text); }

bool Has(const std::vector<std::string>& names, const char* name) {
  for (const std::string& n : names)
    if (n == name) return true;
  return false;
}

int IndexOf(const std::vector<std::string>& names, const char* name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return int(i);
  return -1;
}

HRESULT NewCapture(CComPtr<IKAVRAXMLWriter>& capture) {
  capture = nullptr;
  return CreateXmlStringWriter(&capture);
}

// The id that a Flash or video reference names.
std::string DerivedFlashId(const std::string& v) {
  // "clip.flv" gives "clip". With a '#' after the start, the first character, the last '#' and
  // what follows it, and a four-character extension are cut off: "#clip.flv#x" leaves "clip.flv"
  // and then "clip". A '#' found only at the start gives an empty id.
  const size_t lastHash = v.rfind('#');
  if (lastHash == std::string::npos) return v.substr(0, v.rfind('.'));
  if (lastHash < 1) return std::string();
  const std::string between = v.substr(1, lastHash - 1);
  return between.size() > 4 ? between.substr(0, between.size() - 4) : std::string();
}

}  // namespace

// Reduces a name from the document to its last path component, so that it stays in the folder it
// is combined with: "..\..\a.txt" becomes "a.txt". The checks for an empty name, "." and ".." come
// last because stripping and trimming can produce them, as with ".. ". An empty result means that
// no usable name is left, and callers have to test for it.
QString ConfinedFileName(const QString& name) {
  QString part = name;
  part.replace(u'\\', u'/');
  part = part.mid(part.lastIndexOf(u'/') + 1);
  StripInvalidFileNameChars(part);
  part = part.trimmed();
  if (part.isEmpty() || part == u"." || part == u"..") return QString();
  return part;
}

// Judges by the leading bytes, not by the file name. The buffer starts zeroed, so a missing, short
// or unknown file falls through to JPEG.
std::pair<QString, QString> PictureTypeOfFile(const CFilePath& file) {
  char head[10] = {};
  if (FILE* f = OpenFilePath(file, "rb")) {
    (void)std::fread(head, 1, sizeof head, f);
    std::fclose(f);
  }
  if (head[1] == 'P' && head[2] == 'N' && head[3] == 'G') return {".png", "image/png"};
  if (head[0] == 'G' && head[1] == 'I' && head[2] == 'F') {
    // Only a GIF with more than one frame is marked as an animation, which takes an image reader
    // to find out.
    QImageReader reader(file.ToString(), "gif");
    return {".gif", reader.imageCount() > 1 ? "image/gif;x-kavratech-pagora-animation=yes" : "image/gif"};
  }
  if (head[0] == 'F' && head[1] == 'L' && head[2] == 'V') return {".flv", "flv-application/octet-stream"};
  return {".jpeg", "image/jpeg"};
}

CVqkPackageConverter::CVqkPackageConverter(const CFolderPath& package, const CFolderPath& images,
                                           const CFolderPath& sounds, const CFolderPath& videos,
                                           const CFolderPath& attachments, const CFolderPath& metadata, int kind)
    : m_package(package),
      m_images(images),
      m_sounds(sounds),
      m_videos(videos),
      m_attachmentsFolder(attachments),
      m_metadata(metadata),
      m_flash(package),
      m_kind(kind) {
  m_flash.Append(QStringLiteral("flash"));
}

QString CVqkPackageConverter::MimeType() const {
  switch (m_kind) {
    case kDocumentPackage: return QStringLiteral("application/x-kavratech-pagora");
    case kGalleryCollection: return QStringLiteral("application/x-kavratech-gallery");
    // m_contentType changes with the media met during the parse, so for a gallery item the result
    // is final only once parsing is over.
    case kGalleryItem: return QStringLiteral("application/x-kavratech-galleryitem;x-original-type=") + m_contentType;
    default:
      return QStringLiteral(
          "application/x-kavratech-galleryitem;x-original-type=image/xml+svg;x-kavratech-pagora-page=template");
  }
}

// Objects of a document page sit one group deeper than those of the gallery kinds. StartElement
// rewrites media, text and patterns only below this path.
std::string CVqkPackageConverter::ContentRoot() const {
  return m_kind == kDocumentPackage ? "/vqk/Whiteboard/svg/g" : "/vqk/Whiteboard/svg";
}

IKAVRAXMLWriter* CVqkPackageConverter::Output() const {
  // The innermost capture wins: text can be open inside a pattern, and a pattern inside a block.
  // With none open the result is null and callers drop the output.
  if (m_text) return m_text;
  if (m_pattern) return m_pattern;
  return m_block;
}

HRESULT CVqkPackageConverter::DecodeInline(const std::string& value, const CFolderPath& folder, const QString& name,
                                           CFilePath& file) {
  CreateFolderTree(folder);
  file = folder.Combine(name);
  // The caller must already have found "base64," in the value; the 7 added below is its length.
  const size_t at = value.find("base64,");
  return Base64DecodeToFile(file, std::string_view(value).substr(at + 7), kSyncScratchFiles);
}

HRESULT CVqkPackageConverter::RewriteMedia(const std::string&, std::vector<std::string>& names,
                                           std::vector<std::string>& values) {
  bool soundDecoded = false;
  // Whether the element shows a picture, known once rather than looked up for every sound.
  bool hasHref = Has(names, "xlink:href") || Has(names, "href");
  for (size_t i = 0; i < names.size(); ++i) {
    std::string& name = names[i];
    std::string& value = values[i];
    // Inside a fancypen group an href is neither decoded nor counted, and the loop goes on to the
    // next attribute.
    if ((name == "href" || name == "xlink:href") && m_fancypenPath.empty()) {
      ++m_imageCount;
      const size_t at = value.find("base64,");
      if (at != std::string::npos && at > 0) {
        CFilePath file;
        const HRESULT hr =
            DecodeInline(value, m_images, QString::fromLatin1(CFormat("image%i", m_imageCount).c_str()), file);
        if (FAILED(hr)) return hr;
        const auto [extension, mime] = PictureTypeOfFile(file);
        CFilePath typed = m_images.Combine(file.GetFileNamePart() + extension);
        if (!MoveFilePath(file, typed)) return E_FAIL;
        m_contentType = mime;
        value = "images/" + WideToUtf8(typed.GetFileNamePart());
        // The new path is registered under itself, so a later reference that already uses the
        // package path resolves too.
        m_ids[value] = value;
      }
      return S_OK;  // a picture ends the rewriting of the element
    }
    if (name == "mp3bytes") {
      ++m_soundCount;
      const size_t at = value.find("base64,");
      // A value that is not inline data stays as it is, though its number is used up.
      if (at == std::string::npos || at == 0) continue;
      CFilePath file;
      const HRESULT hr =
          DecodeInline(value, m_sounds, QString::fromLatin1(CFormat("sound%i.mp3", m_soundCount).c_str()), file);
      if (FAILED(hr)) return hr;
      // An element that shows a picture keeps its href for it; the sound gets an href of its own.
      name = hasHref ? "soundhref" : "xlink:href";
      // From here on the element has an href, so a further sound becomes soundhref instead of a
      // second xlink:href.
      hasHref = true;
      value = "sounds/" + WideToUtf8(file.GetFileNamePart());
      m_ids[value] = value;
      m_contentType = QStringLiteral("audio/mp3;x-kavratech-pagora-sound=yes");
      soundDecoded = true;
    } else if (name == "managedfiletoken" || name == "soundtoken") {
      const auto found = m_ids.find(value);
      // A token that no earlier definition or decoded file has registered fails the whole
      // conversion.
      if (found == m_ids.end() || found->second.empty()) return E_INVALIDARG;
      value = found->second;
      name = name == "managedfiletoken" ? "xlink:href" : "soundhref";
      if (name == "xlink:href") hasHref = true;
      m_contentType += QStringLiteral(";x-kavratech-pagora-sound=yes");
    }
  }
  // Added only after the loop, which would otherwise meet the new soundtoken, find its path in
  // m_ids and rename it to soundhref.
  if (soundDecoded && !Has(names, "soundtoken")) {
    names.push_back("soundtoken");
    values.push_back(CFormat("sounds/sound%i.mp3", m_soundCount));
  }
  return S_OK;
}

void CVqkPackageConverter::RewriteFlash(const std::string& element, std::vector<std::string>& names,
                                        std::vector<std::string>& values) {
  std::string id;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] != "href" && names[i] != "xlink:href") continue;
    names[i] = "xlink:href";
    // The id has to be derived before the value is replaced, since it comes from the original
    // reference.
    id = DerivedFlashId(values[i]);
    const auto found = m_ids.find(values[i]);
    // Unlike a token in RewriteMedia, an unknown reference does not fail here; the href becomes
    // empty.
    values[i] = found == m_ids.end() ? std::string() : found->second;
  }
  // The attributes that the movie's own id replaces, taken out in one pass.
  size_t kept = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == "comment" || names[i] == "filename" || names[i] == "restoredata" || names[i] == "id") continue;
    // Skipping the case kept == i avoids moving a string onto itself, which could lose its
    // content.
    if (kept != i) {
      names[kept] = std::move(names[i]);
      values[kept] = std::move(values[i]);
    }
    ++kept;
  }
  names.resize(kept);
  values.resize(kept);
  names.push_back("id");
  values.push_back(id);
  if (element == "video") {
    if (!Has(names, "type")) {
      names.push_back("type");
      values.push_back("video/x-flv");
    }
    m_contentType = QStringLiteral("flv-application/octet-stream");
  } else {
    m_contentType = QStringLiteral("application/x-shockwave-flash");
  }
}

HRESULT CVqkPackageConverter::StartElement(CStreamingXmlParser& parser, const std::string& name,
                                           const std::vector<std::string>& givenNames,
                                           const std::vector<std::string>& givenValues) {
  const std::string& p = parser.GetPath();
  std::vector<std::string> names = givenNames, values = givenValues;
  // These elements open a block capture. The path is the parent's, so the page test matches an svg
  // directly below Whiteboard and not one nested deeper.
  const bool block = IsPageSvg(p, name) || (p == "/vqk" && name == "files") || (p == "/vqk/defs" && name == "vqf") ||
                     (p == "/vqk/Properties" && name == "AutoExport");
  const std::string root = ContentRoot();
  const bool inContent = StartsWithNoCase(p, root);
  bool startPattern = false, startText = false;
  // Counts only text elements nested in an open capture; the one that opens it finds m_text still
  // null. EndElement relies on this to tell the outer end tag from inner ones, so the counting has
  // to precede NewCapture.
  if (m_text && name == "text") ++m_textDepth;
  if (m_pattern && !m_text && name == "pattern") ++m_patternDepth;
  if (inContent) {
    // A pattern inside captured text stays part of that text, whereas text inside a pattern gets a
    // capture of its own.
    startPattern = name == "pattern" && !m_pattern && !m_text;
    startText = name == "text" && !m_text;
    if (name == "polygon") {
      const int path = IndexOf(names, "path");
      // Closes the outline of a polygon: "M0 0L5 0L5 5" gets a trailing "z", while an empty path
      // or one already closed is left alone.
      if (path >= 0 && !values[size_t(path)].empty() && values[size_t(path)].back() != 'z' &&
          values[size_t(path)].back() != 'Z')
        values[size_t(path)] += "z";
    }
  }
  // Locks the direct children of the background group. With the stored path
  // "/vqk/Whiteboard/svg/g", a child reports exactly that path, while anything deeper has a
  // further '/' and is passed over.
  if (!m_backgroundPath.empty() && p.compare(0, m_backgroundPath.size(), m_backgroundPath) == 0 &&
      p.find('/', m_backgroundPath.size()) == std::string::npos && !Has(names, "locked")) {
    names.push_back("locked");
    values.push_back("1");
  }
  if (name == "g")
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] != "class") continue;
      // The parent's path is kept, not the group's own, because that is what EndElement sees when
      // the group closes.
      if (values[i] == "fancypen") m_fancypenPath = p;
      if (values[i] == "background") m_backgroundPath = p + "/g";
    }
  // The title comes from a comment attribute directly below the content root; if several elements
  // carry one, the last wins.
  if (EqualsNoCase(p, root.c_str()))
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == "comment") m_title = Narrow(values[i]);
  // A link's href is a target and not media, so the attributes of "a" are left untouched.
  if (inContent && name != "a") {
    if (name == "flash" || name == "video") {
      RewriteFlash(name, names, values);
    } else {
      const HRESULT hr = RewriteMedia(name, names, values);
      if (FAILED(hr)) return hr;
    }
  }
  if (block) {
    HRESULT hr = NewCapture(m_block);
    if (FAILED(hr)) return hr;
    // Only the page capture is saved as a file of its own and needs the declaration; the other
    // blocks are parsed again in memory.
    if (name == "svg") m_block->WriteDeclaration();
  }
  if (startPattern && FAILED(NewCapture(m_pattern))) return E_OUTOFMEMORY;
  if (startText && FAILED(NewCapture(m_text))) return E_OUTOFMEMORY;
  IKAVRAXMLWriter* out = Output();
  // Outside the captures nothing is written, but the counters, title and paths above have been
  // updated all the same.
  if (!out) return S_OK;
  out->StartElement(name);
  for (size_t i = 0; i < names.size(); ++i) out->WriteAttribute(names[i], values[i]);
  // Elements captured for text or pattern conversion get none of the additions below.
  if (out != m_block) return S_OK;
  if (block && name == "svg") {
    // The namespaces are added before any child is written, while the start tag can still take
    // attributes.
    if (!Has(names, "xmlns")) out->WriteAttribute("xmlns", kSvgNamespace);
    if (!Has(names, "xmlns:xlink")) out->WriteAttribute("xmlns:xlink", kXlinkNamespace);
  }
  if (inContent && name == "flash") WriteFlashChildren(out);
  if (inContent && name == "video") {
    out->StartElement("persistence");
    out->WriteCData(kVideoSettings);
    out->EndElement("persistence");
  }
  return S_OK;
}

HRESULT CVqkPackageConverter::EndElement(CStreamingXmlParser& parser, const std::string& name) {
  const std::string& p = parser.GetPath();
  if (m_text) {
    // Written before the depth check, so the captured string is complete, outer end tag included,
    // when it is parsed.
    m_text->EndElement(name);
    if (name != "text") return S_OK;
    if (m_textDepth > 0) {
      --m_textDepth;
      return S_OK;
    }
    const std::string captured = m_text->GetString();
    m_text = nullptr;
    TiXmlDocument document;
    // Converted text goes back to where it stood: into the open pattern if there is one, otherwise
    // into the block.
    IKAVRAXMLWriter* target =
        m_pattern ? static_cast<IKAVRAXMLWriter*>(m_pattern) : static_cast<IKAVRAXMLWriter*>(m_block);
    // Text that cannot be parsed is left out of the page without failing the conversion.
    if (target && SUCCEEDED(ParseXmlString(document, captured)) && document.RootElement())
      ConvertLegacyText(document.RootElement(), target);
    return S_OK;
  }
  if (m_pattern) {
    m_pattern->EndElement(name);
    if (name != "pattern") return S_OK;
    if (m_patternDepth > 0) {
      --m_patternDepth;
      return S_OK;
    }
    const std::string captured = m_pattern->GetString();
    // The capture is closed before the converted pattern is written, so output that follows goes
    // to the block again.
    m_pattern = nullptr;
    TiXmlDocument document;
    if (m_block && SUCCEEDED(ParseXmlString(document, captured)) && document.RootElement())
      ConvertPattern(document.RootElement(), m_block);
  } else if (m_block) {
    m_block->EndElement(name);
  }
  HRESULT hr = S_OK;
  // The path and name tests mirror those in StartElement. The end tag is already in the capture by
  // now, so the block can be parsed as a complete document.
  if (p == "/vqk/defs" && name == "vqf" && m_block) {
    TiXmlDocument document;
    hr = ParseXmlString(document, m_block->GetString());
    m_block = nullptr;
    if (SUCCEEDED(hr)) hr = document.RootElement() ? ProcessFlashBlock(document.RootElement()) : E_FAIL;
  } else if (IsPageSvg(p, name) && m_block) {
    hr = WritePage();
  } else if (p == "/vqk" && name == "files" && m_block) {
    hr = ReadAttachments();
  } else if (p == "/vqk/Properties" && name == "AutoExport" && m_block) {
    TiXmlDocument document;
    hr = ParseXmlString(document, m_block->GetString());
    m_block = nullptr;
  }
  if (FAILED(hr)) return hr;
  // Elements inside the group report longer paths, so the first end tag seen with the parent's
  // path is that of the group itself.
  if (!m_fancypenPath.empty() && p == m_fancypenPath) m_fancypenPath.clear();
  // The lock covers one top-level group; without this the children of the next group would be
  // locked as well.
  if (name == "g" && EqualsNoCase(p, "/vqk/Whiteboard/svg")) m_backgroundPath.clear();
  return S_OK;
}

void CVqkPackageConverter::WriteFlashChildren(IKAVRAXMLWriter* out) const {
  // Pairs each element name with a pointer to its stored path, so both take the same steps. An
  // empty path writes no element.
  for (const auto& [element, path] : {std::pair{"help", &m_help}, std::pair{"about", &m_about}}) {
    if (path->empty()) continue;
    out->StartElement(element);
    out->WriteAttribute("xlink:href", *path);
    out->EndElement(element);
  }
  if (!m_object.empty()) out->WriteRawText(m_object);
}

HRESULT CVqkPackageConverter::Characters(CStreamingXmlParser&, const std::string& text) {
  // The parser has already decoded the entities, so this goes through WriteText, while RawText
  // passes CDATA markers and content on as they are.
  if (IKAVRAXMLWriter* out = Output()) out->WriteText(text);
  return S_OK;
}

HRESULT CVqkPackageConverter::RawText(const std::string& text) {
  if (IKAVRAXMLWriter* out = Output()) out->WriteRawText(text);
  return S_OK;
}

HRESULT CVqkPackageConverter::WritePage() {
  const std::string text = m_block->GetString();
  m_block = nullptr;
  // The number is taken before it is advanced, and m_pages keeps the order in which the pages
  // ended, which the manifest follows.
  const CFilePath file = m_package.Combine(QString::fromLatin1(CFormat("page%i.svg", m_pageCount++).c_str()));
  // A page that cannot be written fails the conversion rather than leave the package without it.
  const HRESULT hr = WriteBufferToFile(file, text.data(), DWORD(text.size()), kSyncScratchFiles);
  if (FAILED(hr)) return hr;
  m_pages.push_back(file);
  return S_OK;
}

// Chooses where the parser decodes an inline attribute while still reading it. The image and sound
// counters are shared with RewriteMedia, so files from definitions and from page content never get
// the same number.
bool CVqkPackageConverter::GetDataFilePath(CStreamingXmlParser& parser, const std::string& element,
                                           const std::string& attribute, CFilePath& path) {
  const std::string& p = parser.GetPath();
  CFolderPath folder;
  QString name;
  if (p == "/vqk/files" && element == "att" && attribute == "data") {
    folder = m_attachmentsFolder;
    name = QString::fromLatin1(CFormat("attachment%i", ++m_attachmentCount).c_str());
  } else if (p == "/vqk/defs" && attribute == "xlink:href" && element == "flv") {
    folder = m_videos;
    name = QString::fromLatin1(CFormat("video%i.flv", ++m_videoCount).c_str());
  } else if (p == "/vqk/defs" && attribute == "xlink:href" && element == "image") {
    folder = m_images;
    // No extension yet: OnDataFile adds it once the bytes are on disk and the type can be read
    // from them.
    name = QString::fromLatin1(CFormat("image%i", ++m_imageCount).c_str());
  } else if (p == "/vqk/defs" && attribute == "xlink:href" && element == "mp3") {
    folder = m_sounds;
    name = QString::fromLatin1(CFormat("sound%i.mp3", ++m_soundCount).c_str());
  } else {
    // Elsewhere the value stays in memory, where RewriteMedia can decode it as part of its
    // element.
    return false;
  }
  CreateFolderTree(folder);
  path = folder.Combine(name);
  return true;
}

HRESULT CVqkPackageConverter::OnDataFile(const CFilePath& file, CStreamingXmlParser& parser, const std::string& element,
                                         const std::string&, const std::vector<std::string>& names,
                                         const std::vector<std::string>& values) {
  const std::string& p = parser.GetPath();
  if (p == "/vqk/files" && element == "att") {
    const int at = IndexOf(names, "Name");
    const QString wanted = at < 0 ? QString() : ConfinedFileName(Narrow(values[size_t(at)]));
    // Without a usable name the decoded file could not be listed, so it is removed and the
    // conversion fails.
    if (wanted.isEmpty()) {
      DeleteFileForced(file);
      return E_INVALIDARG;
    }
    const CFilePath plain(wanted);
    CFilePath target = m_attachmentsFolder.Combine(wanted);
    // Remembers the next free number for each name, so many equal names need no search from 1.
    // With three files "a.txt", the first keeps its name, the second becomes "a(1).txt" and leaves
    // 2 here, and the third goes straight to "a(2).txt".
    int& next = m_nextAttachmentNumber.try_emplace(wanted, 1).first->second;
    for (; FileExists(target); ++next)
      target = m_attachmentsFolder.Combine(plain.GetTitle() + QString::fromLatin1(CFormat("(%i)", next).c_str()) +
                                           plain.GetExtension());
    if (!MoveFilePath(file, target)) return E_FAIL;
    // The list of attachments names the stored file, even when another one had its name first.
    m_storedAttachments[values[size_t(at)]].push_back(target.GetFileNamePart());
    return S_OK;
  }
  // A definition is reachable only through its id, so one without an id is deleted and refused.
  const int at = IndexOf(names, "id");
  if (at < 0) {
    DeleteFileForced(file);
    return E_INVALIDARG;
  }
  CFilePath stored = file;
  // GetDataFilePath gives videos and sounds their extension from the start; only images are still
  // untyped here.
  if (element == "image" && stored.GetExtension().isEmpty()) {
    const auto [extension, mime] = PictureTypeOfFile(stored);
    CFilePath typed = stored.GetFolder().Combine(stored.GetFileNamePart() + extension);
    if (!MoveFilePath(stored, typed)) return E_FAIL;
    stored = typed;
    m_contentType = mime;
  }
  // Stores the last folder name and the file name, such as "images/image3.png", which is the form
  // that hrefs inside the package use.
  m_ids[values[size_t(at)]] =
      WideToUtf8(CFilePath(stored.GetFolder()).GetFileNamePart()) + "/" + WideToUtf8(stored.GetFileNamePart());
  return S_OK;
}

HRESULT CVqkPackageConverter::ReadAttachments() {
  TiXmlDocument document;
  const HRESULT parsed = ParseXmlString(document, m_block->GetString());
  m_block = nullptr;
  if (FAILED(parsed) || !document.RootElement()) return E_INVALIDARG;
  // Counts how many entries of each name have been matched. Two entries "a.txt" stored as "a.txt"
  // and "a(1).txt" take these in turn, because OnDataFile recorded them in document order.
  std::map<std::string, size_t> used;
  for (TiXmlElement* att = document.RootElement()->FirstChildElement("att"); att;
       att = att->NextSiblingElement("att")) {
    const char* attributeName = att->Attribute("Name");
    if (!attributeName) continue;
    const std::string name = attributeName;
    const QString wide = Narrow(name);
    if (wide.startsWith(QLatin1String("SHORTCUT:"))) {
      // Skips the 9 characters of "SHORTCUT:". The link keeps the full path, and the title shows
      // only its last component.
      const QString path = wide.mid(9);
      m_attachments.emplace_back("file://" + WideToUtf8(path), ConfinedFileName(path));
    } else if (wide.startsWith(QLatin1String("URL:"))) {
      const char* description = att->Attribute("Description");
      m_attachments.emplace_back(WideToUtf8(wide.mid(4)), description ? Narrow(description) : QStringLiteral("URL"));
    } else {
      const auto stored = m_storedAttachments.find(name);
      size_t& index = used[name];
      // The fallback for an entry with no stored file left to match. The title below keeps the
      // name as the document gave it.
      QString file = ConfinedFileName(wide);
      if (stored != m_storedAttachments.end() && index < stored->second.size()) file = stored->second[index++];
      m_attachments.emplace_back("attachments/" + WideToUtf8(file), wide);
    }
  }
  return S_OK;
}

HRESULT CVqkPackageConverter::WriteManifestAndMetadata(const CFilePath& manifest, const CFilePath& metadata) {
  CPackageFileLists lists;
  lists.pages = m_pages;
  // Media are listed from the folders and not from the counters, which also advance for values
  // that produced no file.
  m_images.ListFiles(QStringLiteral("*.*"), lists.images);
  m_sounds.ListFiles(QStringLiteral("*.*"), lists.sounds);
  m_metadata.ListFiles(QStringLiteral("*.*"), lists.annotationMetadata);
  m_flash.ListFiles(QStringLiteral("*.*"), lists.flash);
  std::vector<CFolderPath> below;
  // Flash content can have folders of its own, so their files are listed along with those at the
  // top.
  m_flash.ListSubfolders(QStringLiteral("*"), below, true);
  for (const CFolderPath& folder : below) folder.ListFiles(QStringLiteral("*.*"), lists.flash);
  m_videos.ListFiles(QStringLiteral("*.*"), lists.videos);
  for (const auto& [href, title] : m_attachments) {
    lists.attachmentHrefs.push_back(Narrow(href));
    lists.attachmentTitles.push_back(title);
  }
  const HRESULT hr = WriteConvertedManifest(manifest, lists);
  // The metadata is written even if the manifest failed; the manifest's error is the one reported.
  const HRESULT meta = WriteConvertedMetadata(metadata, MimeType(), m_title);
  return FAILED(hr) ? hr : meta;
}
