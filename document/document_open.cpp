// Unpacking a package, listing its pages and reading its page files: the manifest's pages are
// extracted and parsed on worker threads while the rest of the package is unpacked beside them,
// when each names exactly one entry; otherwise the whole package is unpacked first.
#include "document/document_open.h"

#include <malloc.h>
#include <tinyxml.h>
#include <zip.h>

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <new>
#include <thread>

#include "Source/Main Executable/interfaces/document_parent.h"
#include "annotations/annotation_factory.h"
#include "core/files/compressed_files.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/files/zip_package.h"
#include "core/xml/plain_xml.h"
#include "core/xml/xml_reader.h"
#include "dialogs/interfaces/load_save_progress.h"
#include "document/auto_export.h"
#include "document/file_lock.h"
#include "document/manifest.h"
#include "document/ordered_work.h"
#include "document/package_writer.h"
#include "document/pagora_document.h"
#include "document/temp_file_manager.h"
#include "platform/win/threads.h"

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

// LoadXmlFile's document and result; the plain text our writer makes is read the quick way.
HRESULT LoadPageFile(TiXmlDocument& document, const CFilePath& path) {
  std::string text;
  if (FAILED(ReadFileToString(path, text, nullptr))) return E_INVALIDARG;
  return ParsePlainXmlString(document, text);
}

// The parsed trees and page texts, freed on the workers, stay with the workers' heaps (the C
// library keeps a heap per thread and gives little back by itself) and would stay resident with
// the open document. They go back to the system once all pages are read.
void ReturnFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

void ParsePage(const CFilePath& path, const QString& name, ITempFileManager* files, CParsedPage& page) {
  // A compressed page is expanded within the core library's limit first.
  CExpandedFile readable(path);
  page.document = std::make_unique<TiXmlDocument>();
  page.result = LoadPageFile(*page.document, readable.GetPath());
  const TiXmlElement* root = SUCCEEDED(page.result) ? GetXmlRootElement(page.document.get()) : nullptr;
  if (!root || !CanBuildOffTheCallingThread(root)) return;
  BuildRecord(root, name, files, page.record);
  page.document.reset();  // the tree is not needed once the record is built
}

constexpr double kMostEntryLookups = 250000;

// Whether each of the names is the stored name of exactly one entry of the package, and no other
// entry names that file in another case or form: UnzipAll writes every entry in turn (a later
// one of the same file over an earlier), ExtractZipEntryToFile takes the first whose name
// matches in any case; with one entry to a name both write the same bytes.
bool EachNameHasOneEntry(const CFilePath& package, const std::vector<QString>& names) {
  int error = 0;
  zip_t* archive = zip_open(package.FsPath().c_str(), ZIP_RDONLY, &error);
  if (!archive) return false;
  QHash<QString, int> files;  // by the file an entry becomes, in any case
  QSet<QString> stored;       // the names as stored, "\" taken as "/"
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    const QString name = QString::fromUtf8(raw ? raw : "").replace(u'\\', u'/');
    QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    ++files[parts.join(u'/').toCaseFolded()];
    stored.insert(name);
  }
  zip_close(archive);
  // Each page's entry is looked up among all: a package of very many entries is unpacked first.
  if (static_cast<double>(count) * static_cast<double>(names.size()) > kMostEntryLookups) return false;
  return std::all_of(names.begin(), names.end(), [&](const QString& name) {
    return stored.contains(name) && files.value(name.toCaseFolded()) == 1;
  });
}

}  // namespace

HRESULT ExtractDocumentPackage(const CFilePath& package, const CFolderPath& folder) {
  if (!StartsWithZipSignature(package)) return E_INVALIDARG;
  if (UnzipAll(package, folder)) return S_OK;
  // What came out of a damaged package must not pass for the document.
  DeleteFolderContents(folder);
  return E_INVALIDARG;
}

std::vector<QString> ConfinedPages(const CFolderPath& folder, const std::vector<QString>& listed) {
  // The manifest comes from outside: a page is a plain file of the folder, never a path out of it.
  std::vector<QString> pages;
  for (const QString& name : listed) {
    if (!ConfinedFileInFolder(folder, name, false).IsEmpty()) pages.push_back(name);
  }
  return pages;
}

CUnpackedPackage ListUnpackedPackage(const CFolderPath& folder) {
  CUnpackedPackage package;
  std::vector<QString> listed;
  if (ReadImsManifest(folder.Combine(QStringLiteral("imsmanifest.xml")), &listed, &package.attachmentReferences,
                      &package.attachmentDescriptions)) {
    package.pages = ConfinedPages(folder, listed);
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
  ReturnFreedMemory();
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
  const CFilePath package(path);
  // The first save then packs only what changed since: the unpacked files are these entries. The
  // stored bytes are read from the package while the pages are read (that thread touches nothing
  // else), and kept only when the document opened.
  m_packageCache.clear();
  CPackageCache stored;
  std::thread storedBytes;
  const bool zip = StartsWithZipSignature(package);
  if (zip) storedBytes = platform::StartThread([&stored, package] { ReadPackageCache(package, stored); });
  QByteArray manifest;
  std::vector<QString> listed, attachments, descriptions;
  std::vector<std::unique_ptr<CPageSvgContent>> pages;
  HRESULT hr = S_FALSE;
  if (zip && ReadZipEntry(package, QStringLiteral("imsmanifest.xml"), manifest) &&
      ReadImsManifestText(manifest.toStdString(), &listed, &attachments, &descriptions)) {
    hr = UnpackAndReadPages(package, ConfinedPages(m_workingFolder, listed), progress, pages);
  }
  if (hr == S_FALSE) {
    hr = ExtractDocumentPackage(package, m_workingFolder);
    if (SUCCEEDED(hr)) hr = LoadFromFolder(m_workingFolder, progress);
  } else if (SUCCEEDED(hr)) {
    hr = AddLoadedPages(m_workingFolder, ListUnpackedPackage(m_workingFolder), pages);
  }
  if (storedBytes.joinable()) storedBytes.join();
  if (SUCCEEDED(hr)) m_packageCache = std::move(stored);
  if (FAILED(hr)) {
    // Nothing of a package that did not open whole may be saved later in its place.
    DeleteFolderContents(m_workingFolder);
    ReportCannotOpenFile(package.GetName(), hr);
  }
  return hr;
}

HRESULT CPagoraDocument::UnpackAndReadPages(const CFilePath& package, const std::vector<QString>& names,
                                            ILoadSaveProgressNotify* progress,
                                            std::vector<std::unique_ptr<CPageSvgContent>>& pages) {
  if (names.empty() || !EachNameHasOneEntry(package, names)) return S_FALSE;
  HRESULT hr = CreateSubObjects();
  if (FAILED(hr)) return hr;
  const QSet<QString> pageEntries(names.begin(), names.end());
  bool rest = false;
  std::thread unpack = platform::StartThread([&] {
    rest = UnzipAllExcept(package, m_workingFolder, [&](const QString& name) { return pageEntries.contains(name); });
  });
  // A page other than ink is built here, from its tree, once every file it may refer to is there.
  bool unpacked = false;
  const auto finishUnpacking = [&] {
    if (unpacked) return;
    unpack.join();
    unpacked = true;
    if (rest && m_ownFiles && m_files == m_ownFiles.get()) m_ownFiles->RegisterExistingFiles();
  };
  TiXmlBase::SetCondenseWhiteSpace(false);
  pages.clear();
  pages.resize(names.size());
  std::vector<char> extracted(names.size(), 0);
  {
    COrderedWork<CParsedPage> parser(
        names.size(), 0,
        [&](size_t index, CParsedPage& page) {
          // Within the limit of a file the core expands; bigger is no page.
          const CFilePath file = m_workingFolder.Combine(names[index]);
          extracted[index] = ExtractZipEntryToFile(package, names[index], file, kMaxExpandedFileSize, false);
          if (extracted[index]) ParsePage(file, names[index], m_files, page);
        },
        2 * kMaxWorkers);
    for (size_t i = 0; i < names.size(); ++i) {
      CParsedPage& parsed = parser.Take(i);
      if (!parsed.record && parsed.document && SUCCEEDED(parsed.result)) {
        finishUnpacking();
        const TiXmlElement* root = GetXmlRootElement(parsed.document.get());
        if (rest && root) BuildRecord(root, names[i], m_files, parsed.record);
      }
      parsed.document.reset();
      pages[i] = std::move(parsed.record);
      if (pages[i] && progress) progress->OnPageProgress(static_cast<int>(i + 1));
    }
  }
  finishUnpacking();
  ReturnFreedMemory();
  // As ExtractDocumentPackage: what came out of a damaged package must not pass for the document.
  const bool whole = rest && std::all_of(extracted.begin(), extracted.end(), [](char done) { return done != 0; });
  if (!whole) return E_INVALIDARG;
  // The unpacked folder's own manifest is what the document keeps: when it lists other pages
  // than the one read from the package (two manifests in one package), those pages are what open.
  const std::vector<QString> unpackedPages = ListUnpackedPackage(m_workingFolder).pages;
  if (unpackedPages != names) {
    pages = ReadPageFiles(m_workingFolder, unpackedPages, m_files, [progress](int handled) {
      if (progress) progress->OnPageProgress(handled);
    });
  }
  return S_OK;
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
  return AddLoadedPages(folder, package, pages);
}

HRESULT CPagoraDocument::AddLoadedPages(const CFolderPath& folder, const CUnpackedPackage& package,
                                        std::vector<std::unique_ptr<CPageSvgContent>>& pages) {
  // A package of which no page reads is no document: opening it must not give an empty one that
  // a save would put in the original's place.
  const bool anyPage = std::any_of(pages.begin(), pages.end(), [](const auto& page) { return page != nullptr; });
  if (!anyPage) return E_FAIL;
  m_unreadablePages.clear();
  for (size_t i = 0; i < pages.size(); ++i) {
    const auto& page = pages[i];
    if (!page) {
      // A page that is there but does not read stays as it is: a save must not drop it unasked.
      const QString& name = package.pages[i];
      const bool kept = std::find(m_unreadablePages.begin(), m_unreadablePages.end(), name) != m_unreadablePages.end();
      if (!kept && FileExists(folder.Combine(name))) m_unreadablePages.push_back(name);
      continue;
    }
    QString name = page->pageName;
    // A manifest naming a page twice gives it once.
    if (m_pageListModel->ContainsPage(name)) continue;
    if (FAILED(m_pageListModel->AddPageFromReader(-1, *page, &name)) && m_pageListModel->ContainsPage(name)) {
      m_pageListModel->DiscardPage(name);
    }
  }
  if (m_pageListModel->GetPageCount() == 0) return E_FAIL;
  // Pages of the same name that read are no unreadable page.
  m_unreadablePages.erase(std::remove_if(m_unreadablePages.begin(), m_unreadablePages.end(),
                                         [this](const QString& name) { return m_pageListModel->ContainsPage(name); }),
                          m_unreadablePages.end());
  if (!m_unreadablePages.empty()) ReportReadError();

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
