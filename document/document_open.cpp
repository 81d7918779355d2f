// Unpacking a package, listing its pages and reading its page files.
#include "document/document_open.h"

#include <tinyxml.h>

#include <algorithm>
#include <new>

#include "Source/Main Executable/interfaces/document_parent.h"
#include "annotations/annotation_factory.h"
#include "core/files/compressed_files.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/files/zip_package.h"
#include "core/xml/xml_reader.h"
#include "dialogs/interfaces/load_save_progress.h"
#include "document/auto_export.h"
#include "document/file_lock.h"
#include "document/manifest.h"
#include "document/ordered_work.h"
#include "document/package_writer.h"
#include "document/pagora_document.h"
#include "document/working_folder.h"

namespace {

bool StartsWithZipSignature(const CFilePath& package) {
  FILE* file = OpenFilePath(package, "rb");
  if (!file) return false;
  char signature[2] = {};
  const bool zip = fread(signature, 1, 2, file) == 2 && signature[0] == 'P' && signature[1] == 'K';
  fclose(file);
  return zip;
}

// One page file as a worker hands it over: its record when the worker could build it, else its
// parsed tree for the calling thread to build from.
struct CParsedPage {
  HRESULT result = E_FAIL;
  std::unique_ptr<TiXmlDocument> document;
  std::unique_ptr<CPageSvgContent> record;
};

// Ink objects (pens, highlighters, lines, shapes) are made from their element alone: plain values,
// no working-folder files, no timers, no Qt objects with a thread, no program-wide state written.
// Every other kind (pictures, movies, text, metafiles, groups, creative pens) and any background
// pattern is built on the calling thread, as the page model expects.
bool IsInkKind(LONG kind) {
  return kind == ANNKIND_PEN || kind == ANNKIND_HIGHLIGHTER || kind == ANNKIND_LINE || kind == ANNKIND_SHAPE;
}

bool CanBuildOffTheCallingThread(const TiXmlElement* root) {
  for (const TiXmlElement* group = root->FirstChildElement(); group; group = group->NextSiblingElement()) {
    std::string cls;
    GetXmlAttributeA(group, "class", cls);
    if (cls == "protected" && GetXmlChildElement(group, "defs")) return false;
    for (const TiXmlElement* element = group->FirstChildElement(); element; element = element->NextSiblingElement()) {
      LONG kind = 0;
      // Links ("a") are text; elements that are no page object are skipped by the reader.
      if (element->ValueStr() == "a" || FAILED(GetAnnotationKindOfElement(element, &kind))) continue;
      if (!IsInkKind(kind)) return false;
    }
  }
  return true;
}

void BuildRecord(const TiXmlElement* root, const QString& name, ITempFileManager* files,
                 std::unique_ptr<CPageSvgContent>& record) {
  auto page = std::make_unique<CPageSvgContent>(files);
  if (FAILED(page->ReadRoot(root))) return;
  page->pageName = name;
  record = std::move(page);
}

void ParsePage(const CFilePath& path, const QString& name, ITempFileManager* files, CParsedPage& page) {
  // A compressed page is expanded within the core library's limit first.
  CExpandedFile readable(path);
  page.document = std::make_unique<TiXmlDocument>();
  page.result = LoadXmlFile(*page.document, readable.GetPath());
  const TiXmlElement* root = SUCCEEDED(page.result) ? GetXmlRootElement(page.document.get()) : nullptr;
  if (!root || !CanBuildOffTheCallingThread(root)) return;
  BuildRecord(root, name, files, page.record);
  page.document.reset();  // the tree is not needed once the record is built
}

}  // namespace

HRESULT ExtractDocumentPackage(const CFilePath& package, const CFolderPath& folder) {
  if (!StartsWithZipSignature(package)) return E_INVALIDARG;
  if (UnzipAll(package, folder)) return S_OK;
  // What came out of a damaged package must not pass for the document.
  DeleteFolderContents(folder);
  return E_INVALIDARG;
}

CUnpackedPackage ListUnpackedPackage(const CFolderPath& folder) {
  CUnpackedPackage package;
  std::vector<QString> listed;
  if (ReadImsManifest(folder.Combine(QStringLiteral("imsmanifest.xml")), &listed, &package.attachmentReferences,
                      &package.attachmentDescriptions)) {
    // The manifest comes from outside: a page is a plain file of the folder, never a path out of it.
    for (const QString& name : listed) {
      if (!ConfinedFileInFolder(folder, name, false).IsEmpty()) package.pages.push_back(name);
    }
    return package;
  }
  package = CUnpackedPackage();
  std::vector<CFilePath> files;
  folder.ListFiles(QStringLiteral("page*.svg"), files);
  for (const CFilePath& file : files) package.pages.push_back(file.GetName());
  return package;
}

std::vector<std::unique_ptr<CPageSvgContent>> ReadPageFiles(const CFolderPath& folder,
                                                            const std::vector<QString>& names, ITempFileManager* files,
                                                            const std::function<void(int handled)>& onPageRead,
                                                            unsigned threads) {
  // TinyXML reads its white-space flag on every parse: it is settled before the workers start.
  TiXmlBase::SetCondenseWhiteSpace(false);
  std::vector<std::unique_ptr<CPageSvgContent>> pages(names.size());
  // At most this many parsed pages wait for the calling thread, whatever their number.
  constexpr size_t kPagesAhead = 2 * kMaxWorkers;
  COrderedWork<CParsedPage> parser(
      names.size(), threads,
      [&](size_t index, CParsedPage& page) { ParsePage(folder.Combine(names[index]), names[index], files, page); },
      kPagesAhead);
  for (size_t i = 0; i < names.size(); ++i) {
    CParsedPage& parsed = parser.Take(i);
    if (!parsed.record && parsed.document && SUCCEEDED(parsed.result)) {
      if (const TiXmlElement* root = GetXmlRootElement(parsed.document.get())) {
        BuildRecord(root, names[i], files, parsed.record);
      }
    }
    parsed.document.reset();
    pages[i] = std::move(parsed.record);
    if (pages[i] && onPageRead) onPageRead(static_cast<int>(i + 1));
  }
  return pages;
}

// --- the document ---

namespace {

// Whether the name's extension (after the last "." of its last part) is the package's, in any case.
bool HasPackageExtension(const QString& path) {
  const int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  const int dot = path.lastIndexOf(QLatin1Char('.'));
  return dot > cut && path.mid(dot).compare(QLatin1String(".pagora"), Qt::CaseInsensitive) == 0;
}

}  // namespace

HRESULT CPagoraDocument::Open(const QString& path, ILoadSaveProgressNotify* progress, bool probeLock) {
  m_convertedFromLegacy = false;
  if (path.isEmpty()) return InitializeNew();
  const CFilePath file(path);
  if (!FileExists(file)) return STG_E_PATHNOTFOUND;
  if (!HasPackageExtension(path)) return ImportLegacyFile(path, progress);

  const bool writable = IsFileWritable(file);
  // In use: another program has the file, so it opens read-only and is never saved in its place.
  bool inUse = false;
  if (writable) {
    bool lockIt = true;
    if (probeLock) {
      std::unique_ptr<IFileLock> probe(CreateFileLock());
      const bool free = probe->Lock(path, kFileLockWriteShareDenyWrite);
      if (free) probe->Unlock();
      if (!free && m_parent) {
        NotifyFileInUse();
        inUse = true;
        lockIt = false;
      }
    }
    if (lockIt) {
      UnlockFile();
      if (!LockFile(path)) inUse = true;
    }
  }
  // The length is the file's own: a lock that could not take the file knows none, and a held
  // package read as empty would open blank and be saved over with that one page.
  CFileStamp stamp;
  if (m_fileLock && GetFileStamp(file, &stamp) && stamp.size == 0) {
    const HRESULT hr = InitializeNew();
    if (FAILED(hr)) return hr;
  } else {
    const HRESULT hr = OpenPackage(path, progress);
    if (FAILED(hr)) {
      // A file that did not open is not held either.
      UnlockFile();
      return hr;
    }
  }
  SetFilePath(path);
  m_readOnly = !writable || inUse;
  m_modified = IsChangedByLoad();
  return S_OK;
}

HRESULT CPagoraDocument::OpenPackage(const QString& path, ILoadSaveProgressNotify* progress) {
  HRESULT hr = ExtractDocumentPackage(CFilePath(path), m_workingFolder);
  if (SUCCEEDED(hr)) hr = LoadFromFolder(m_workingFolder, progress);
  // The first save then packs only what changed since: the unpacked files are these entries.
  m_packageCache.clear();
  if (SUCCEEDED(hr)) ReadPackageCache(CFilePath(path), m_packageCache);
  if (FAILED(hr)) {
    // Nothing of a package that did not open whole may be saved later in its place.
    DeleteFolderContents(m_workingFolder);
    ReportCannotOpenFile(CFilePath(path).GetName(), hr);
  }
  return hr;
}

HRESULT CPagoraDocument::ImportLegacyFile(const QString& path, ILoadSaveProgressNotify* progress) {
  if (!m_parent) return E_UNEXPECTED;
  const CFilePath source(path);
  const CFilePath converted = MakeUniqueTempPath(QStringLiteral(".pagora"), QStringLiteral("oldfileopentemp"));
  // The parent runs the converter program (RunLegacyConverter) and answers whether it wrote the package.
  if (!m_parent->ConvertFile(source, converted)) {
    DeleteFileForced(converted);
    return E_INVALIDARG;
  }
  const HRESULT extracted = ExtractDocumentPackage(converted, m_workingFolder);
  DeleteFileForced(converted);
  if (FAILED(extracted)) return E_FAIL;
  m_convertedFromLegacy = true;
  m_fileName = source.GetTitle() + QStringLiteral(".pagora");
  const HRESULT hr = LoadFromFolder(m_workingFolder, progress);
  if (FAILED(hr)) {
    DeleteFolderContents(m_workingFolder);
    ReportCannotOpenFile(source.GetName(), hr);
  }
  return hr;
}

HRESULT CPagoraDocument::LoadFromFolder(const CFolderPath& folder, ILoadSaveProgressNotify* progress) {
  const CUnpackedPackage package = ListUnpackedPackage(folder);
  HRESULT hr = CreateSubObjects();
  if (FAILED(hr)) return hr;
  if (m_ownFiles && m_files == m_ownFiles.get()) m_ownFiles->RegisterExistingFiles();

  std::vector<std::unique_ptr<CPageSvgContent>> pages =
      ReadPageFiles(folder, package.pages, m_files, [progress](int handled) {
        if (progress) progress->OnPageProgress(handled);
      });
  // A package of which no page reads is no document: opening it must not give an empty one that
  // a save would put in the original's place.
  const bool anyPage = std::any_of(pages.begin(), pages.end(), [](const auto& page) { return page != nullptr; });
  if (!anyPage) return E_FAIL;
  for (const auto& page : pages) {
    if (!page) continue;
    QString name = page->pageName;
    // A manifest naming a page twice gives it once.
    if (m_pageListModel->ContainsPage(name)) continue;
    if (FAILED(m_pageListModel->AddPageFromReader(-1, *page, &name)) && m_pageListModel->ContainsPage(name)) {
      m_pageListModel->DiscardPage(name);
    }
  }
  if (m_pageListModel->GetPageCount() == 0) return E_FAIL;

  std::vector<AttachmentManifestEntry> attachments;
  for (size_t i = 0; i < package.attachmentReferences.size(); ++i) {
    const QString description =
        i < package.attachmentDescriptions.size() ? package.attachmentDescriptions[i] : QString();
    attachments.emplace_back(package.attachmentReferences[i], description);
  }
  CFolderPath attachmentsFolder = folder;
  attachmentsFolder.Append(QStringLiteral("attachments"));
  m_attachmentsController->LoadFromManifest(attachmentsFolder, attachments);

  const CFilePath settingsFile = folder.Combine(QStringLiteral("settings.xml"));
  if (FileExists(settingsFile)) {
    CAutoExportSettings settings;
    if (SUCCEEDED(settings.ReadFile(settingsFile))) {
      m_autoExport.type = settings.GetType();
      m_autoExport.interval = settings.GetInterval();
      m_autoExport.imageWidth = settings.GetImageWidth();
      m_autoExport.folder = settings.GetFolder();
    }
  }
  return S_OK;
}

IPagoraDocument* CreateDocumentFromFolder(const CFolderPath& folder, const QString& defaultDisplayName,
                                          IDocumentParent* parent, const QString& mediaPath1,
                                          const QString& mediaPath2) {
  auto* document = new (std::nothrow) CPagoraDocument(folder, defaultDisplayName, parent, mediaPath1, mediaPath2);
  if (document) document->LoadFromFolder(folder, nullptr);
  return document;
}
