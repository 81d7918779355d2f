// Flash object blocks of legacy documents; see flash_blocks.h.
#include "Source/Components/PGRFileConverter/flash_blocks.h"

#include <tinyxml.h>

#include <QStringList>

#include "Source/Components/PGRFileConverter/vqk_package_converter.h"
#include "Source/Components/PGRFileConverter/work_folder.h"
#include "core/files/file_system.h"
#include "core/files/streams.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"

namespace {

// Turns one parsed flash block into files of the package and records the package path its
// references stand for. ProcessFlashBlock chooses the object folder, then ReadFlashBlock hands
// each child to its reader and collects movie, texts and references in the caller's variables.
// Within one defs element the thumbnail set by a default movie is passed on to the resources after
// it, so that movie must come before its preview resource. Element names are compared without
// case.
bool NameIs(const TiXmlElement* element, const char* name) {
  return QString::fromUtf8(element->Value()).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A missing attribute and an empty one look the same to the callers; code that must tell them
// apart reads the element directly.
std::string Attribute(const TiXmlElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value ? value : std::string();
}

// The folder attribute as a folder below the base, one plain name per component; false for a
// component that names ".." or keeps no usable name.
bool ConfinedSubfolder(const CFolderPath& base, const std::string& text, CFolderPath& folder) {
  folder = base;
  QString components = QString::fromUtf8(text);
  // Both separators count and empty parts are skipped, so "media\a//b" gives media/a/b below the
  // base, and an empty text gives the base itself.
  components.replace(u'\\', u'/');
  for (const QString& component : components.split(u'/', Qt::SkipEmptyParts)) {
    if (component == u".") continue;
    const QString name = ConfinedFileName(component);
    // On a refusal the folder already holds the components accepted so far, so callers must not
    // use it after false.
    if (name.isEmpty()) return false;
    folder.Append(name);
  }
  return true;
}

// The folder named by the element's folder attribute, created; the base without one.
bool MakeElementFolder(const TiXmlElement* element, const CFolderPath& base, CFolderPath& folder) {
  // The whole attribute is checked before anything is created, so a refused one leaves no folder
  // behind.
  if (!ConfinedSubfolder(base, Attribute(element, "folder"), folder)) return false;
  CreateFolderTree(folder);
  return true;
}

}  // namespace

HRESULT ReadSwf(const CFolderPath& package, const CFolderPath& objectFolder, const TiXmlElement* swf, CFilePath& file,
                bool& isDefault, CFilePath& thumbnail) {
  CreateFolderTree(objectFolder);
  CFolderPath folder;
  if (!MakeElementFolder(swf, objectFolder, folder)) return E_INVALIDARG;
  const QString name = ConfinedFileName(QString::fromUtf8(Attribute(swf, "id")));
  if (name.isEmpty()) return E_INVALIDARG;
  // Set before the data is read, so it can be true even when the call fails; ReadFlashFiles looks
  // at it only after a success.
  isDefault =
      QString::fromUtf8(Attribute(swf, "default_file")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
  std::string data;
  if (FAILED(GetXmlFlashDataAttribute(swf, "xlink:href", data))) return E_INVALIDARG;
  file = folder.Combine(name);
  const HRESULT hr = Base64DecodeToFile(file, data, kSyncScratchFiles);
  if (FAILED(hr)) return hr;
  const QString preview = ConfinedFileName(QString::fromUtf8(Attribute(swf, "thumbnail")));
  // Only the title of this path matters later: with the thumbnail "cover.png", the resource whose
  // id is "cover" is written as the preview. A movie that is not the default leaves an earlier
  // thumbnail in place.
  if (isDefault && !preview.isEmpty()) thumbnail = package.Combine(preview);
  return S_OK;
}

HRESULT ReadResource(const TiXmlElement* resource, const CFolderPath& package, const CFolderPath& objectFolder,
                     const CFilePath& thumbnail) {
  const std::string id = Attribute(resource, "id");
  std::string type = Attribute(resource, "type");
  // The type serves as the file extension, so the id "data" without a type is written as data.xml.
  if (type.empty()) type = "xml";
  const bool base64 =
      QString::fromUtf8(Attribute(resource, "encoding")).compare(QLatin1String("base64"), Qt::CaseInsensitive) == 0;
  // An element without text gives null here, which becomes an empty content and so an empty file.
  const char* text = resource->GetText();
  const std::string content = text ? text : "";
  CFilePath target;
  // The preview has a fixed name in the package, so the resource's own folder and type are ignored
  // in this case. The id must match the title in case as well.
  if (!thumbnail.IsEmpty() && thumbnail.GetTitle() == QString::fromUtf8(id)) {
    target = package.Combine(QStringLiteral("preview.png"));
  } else {
    const QString name = ConfinedFileName(QString::fromUtf8(id));
    const QString extension = ConfinedFileName(QString::fromUtf8(type));
    CFolderPath folder;
    if (name.isEmpty() || extension.isEmpty() || !MakeElementFolder(resource, objectFolder, folder))
      return E_INVALIDARG;
    target = folder.Combine(name + u'.' + extension);
  }
  if (base64) return Base64DecodeToFile(target, content, kSyncScratchFiles);
  return WriteBufferToFile(target, content.data(), DWORD(content.size()), kSyncScratchFiles);
}

HRESULT ReadResources(const TiXmlElement* resources, const CFolderPath& package, const CFolderPath& objectFolder) {
  const TiXmlElement* child = resources->FirstChildElement();
  if (!child) return E_FAIL;
  for (; child; child = child->NextSiblingElement()) {
    // The empty thumbnail path means that no resource of this group can become the preview. The
    // first failure ends the loop, and the files written before it stay.
    const HRESULT hr = ReadResource(child, package, objectFolder, CFilePath());
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT ReadFlashFiles(const TiXmlElement* defs, const CFolderPath& package, const CFolderPath& objectFolder,
                       CFilePath& movie) {
  CFilePath thumbnail;
  for (const TiXmlElement* child = defs->FirstChildElement(); child; child = child->NextSiblingElement()) {
    HRESULT hr = S_OK;
    if (NameIs(child, "swf")) {
      CFilePath file;
      bool isDefault = false;
      hr = ReadSwf(package, objectFolder, child, file, isDefault, thumbnail);
      // The movie is taken only once its data has been decoded. If several movies are marked as
      // default, the last one wins.
      if (SUCCEEDED(hr) && isDefault) movie = file;
    } else if (NameIs(child, "resource")) {
      hr = ReadResource(child, package, objectFolder, thumbnail);
    } else if (NameIs(child, "resources")) {
      ReadResources(child, package, objectFolder);
    }
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Changes the parsed element itself, so the two attributes are gone for whoever reads the tree
// afterwards.
HRESULT ReadObjectElement(TiXmlElement* object, std::string& text) {
  object->RemoveAttribute("classid");
  object->RemoveAttribute("codebase");
  return XmlElementToString(object, text);
}

HRESULT ReadMovieReference(const TiXmlElement* element, std::string& path) {
  const char* folder = element->Attribute("folder");
  const char* id = element->Attribute("id");
  // Both attributes must be present, though they may be empty, and on failure the path keeps its
  // old value. The folder "media" and the id "help.swf" give media\help.swf.
  if (!folder || !id) return E_INVALIDARG;
  path = std::string(folder) + "\\" + id;
  return S_OK;
}

HRESULT ReadFlashBlock(TiXmlElement* block, const CFolderPath& package, const CFolderPath& objectFolder,
                       CFilePath& movie, std::string& help, std::string& about, std::string& object,
                       std::string& reference, std::string& secondReference) {
  if (!block->Attribute("id")) return E_FAIL;
  // Children may come in any order, since none of the readers needs the result of another.
  for (TiXmlElement* child = block->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (NameIs(child, "defs")) {
      ReadFlashFiles(child, package, objectFolder, movie);
    } else if (NameIs(child, "object")) {
      ReadObjectElement(child, object);
    } else if (NameIs(child, "about")) {
      ReadMovieReference(child, about);
    } else if (NameIs(child, "help")) {
      ReadMovieReference(child, help);
    } else if (NameIs(child, "flash")) {
      reference = Attribute(child, "xlink:href");
      // The last "#" counts, so "a#b#c" gives "c". Without one the second reference is left as the
      // caller passed it.
      const size_t hash = reference.rfind('#');
      if (hash != std::string::npos) secondReference = reference.substr(hash + 1);
    }
  }
  return S_OK;
}

namespace {

// The movie's path inside the package ("flash/flash1/movie.swf", "videos/clip.flv"); the
// object folder's own path, ending in "/", without a movie.
std::string PackagePath(const CFolderPath& package, const CFolderPath& objectFolder, const CFilePath& movie) {
  const QString& base = package.ToString();
  const QString& file = movie.IsEmpty() ? objectFolder.ToString() + u'/' : movie.ToString();
  // The separator is part of the test, so with the base /w/p the file /w/p2/x is not taken to lie
  // inside it. For /w/p/flash/flash1/movie.swf the cut is at size + 1, which also drops the slash.
  // A file outside the base keeps only its name.
  return WideToUtf8(file.startsWith(base + u'/') ? file.mid(base.size() + 1) : CFilePath(file).GetFileNamePart());
}

}  // namespace

HRESULT CVqkPackageConverter::ProcessFlashBlock(TiXmlElement* block) {
  std::string reference;
  // The reference is looked up ahead of the real reading because it decides the object folder,
  // which must be known before any file is written. A first flash child without a reference ends
  // the block with nothing written.
  for (const TiXmlElement* child = block->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (!NameIs(child, "flash")) continue;
    reference = Attribute(child, "xlink:href");
    if (reference.empty()) return E_FAIL;
    break;
  }
  const bool video = reference.find(".flv") != std::string::npos;
  // Videos share one folder. Each other block gets a numbered folder of its own, so two blocks
  // whose files have the same names do not overwrite each other.
  const CFolderPath objectFolder = video ? m_videos : MakeUniqueNumberedFolder(m_flash, QStringLiteral("flash"));
  if (!video) CreateFolderTree(objectFolder);
  CFilePath movie;
  std::string blockReference, secondReference;
  // Errors inside the block leave what was written; the reference is mapped all the same.
  ReadFlashBlock(block, m_package, objectFolder, movie, m_help, m_about, m_object, blockReference, secondReference);
  const std::string path = PackagePath(m_package, objectFolder, movie);
  // Both forms lead to the same path: for "movie.swf#m1" the keys are the full text and "m1", so
  // later lookups may use either.
  m_ids[reference] = path;
  if (!secondReference.empty()) m_ids[secondReference] = path;
  return S_OK;
}
