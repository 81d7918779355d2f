// CDropContentImporter: private payloads, pasted files and their conversion, placement on the
// page, and insertion as pages.
#include "exchange/drop_content_importer.h"

#include <algorithm>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/stats/stat_collector.h"
#include "core/xml/xml_reader.h"
#include "document/attachments.h"
#include "document/page_svg_file.h"
#include "exchange/data_object_file_list.h"

namespace {

// Half of the 26-unit margin kept around placed content, in both directions.
constexpr float kPlacementMargin = 13;
constexpr float kPageWidth = 800;

// The conversions by extension: the output and the converter's mask bit (0: always converted).
struct CConversion {
  const char* extension;
  const char* output;
  // Chooses the mask the bit is tested against in ProcessFiles: the video mask when true, the
  // sound mask otherwise.
  bool video;
  DWORD bit;
};
// The extension keys carry their dot and must be lower case, because ConversionOf lowers only the
// extension it is given. Spellings of one format share a bit: .mpeg and .mpg both need 0x4000000,
// .aif and .aiff both need 0x10000.
constexpr CConversion kConversions[] = {
    {".asf", ".flv", true, 0x400000},  {".avi", ".flv", true, 0x800000},   {".mov", ".flv", true, 0x1000000},
    {".mp4", ".flv", true, 0x2000000}, {".mpeg", ".flv", true, 0x4000000}, {".mpg", ".flv", true, 0x4000000},
    {".wmv", ".flv", true, 0x8000000}, {".vqi", ".galleryitem", false, 0}, {".vqt", ".galleryitem", false, 0},
    {".vqc", ".gallery", false, 0},    {".aif", ".mp3", false, 0x10000},   {".aiff", ".mp3", false, 0x10000},
    {".wav", ".mp3", false, 0x20000},  {".wma", ".mp3", false, 0x40000},   {".flp", ".pagora", false, 0},
    {".pgr", ".pagora", false, 0},     {".vqk", ".pagora", false, 0},
};

// The result points into the constant table, so it stays valid and is never freed. Null means the
// file has no conversion and is kept in its own format.
const CConversion* ConversionOf(const QString& extension) {
  const QString lower = extension.toLower();
  for (const CConversion& conversion : kConversions)
    if (lower == QLatin1String(conversion.extension)) return &conversion;
  return nullptr;
}

// Shifts all four edges by the same amounts, so the size of the object is unchanged.
void MoveBy(IAnnotation4Base* annotation, float dx, float dy) {
  float left = 0, top = 0, right = 0, bottom = 0;
  annotation->GetRect(&left, &top, &right, &bottom);
  annotation->SetRect(left + dx, top + dy, right + dx, bottom + dy);
}

// Succeeds only when the text has a root element, so the callers use GetXmlRootElement afterwards
// without a null test. The elements belong to the document, which must outlive their use.
bool ParseRoot(const std::string& text, TiXmlDocument* document) {
  return SUCCEEDED(ParseXmlString(*document, text)) && GetXmlRootElement(document);
}

// The list of positioned gallery items may come from any program on the desktop: its hrefs are
// taken only when they name gallery item packages, so that no other file of the user (a key, a
// document) is copied into the lesson as an attachment.
bool IsGalleryItemFile(const QString& href) {
  return CFilePath(href).GetExtension().compare(QLatin1String(".galleryitem"), Qt::CaseInsensitive) == 0;
}

// The import folders never removed: the temporary folders other programs share.
bool IsSharedTempFolder(const CFolderPath& folder) {
  // Both sides are normalized so that two spellings of one folder compare equal. An empty path
  // counts as shared, which keeps the destructor from deleting anything when no import call has
  // set a folder.
  const QString path = NormalizeFolderPath(folder.ToString());
  return path.isEmpty() || path == NormalizeFolderPath(GetTempRootFolder().ToString()) ||
         path == NormalizeFolderPath(GetCompanyTempFolder().ToString());
}

}  // namespace

CDropContentImporter::CDropContentImporter(bool boardConnected, DWORD soundMask, DWORD videoMask)
    : m_bBoardConnected(boardConnected), m_soundMask(soundMask), m_videoMask(videoMask) {}

// Releases the importer's own reference on each object. Objects handed out by InsertAtPoint
// survive this, since CollectObjects took a second reference for them. Files left in the import
// folder do not survive, so whatever a caller needs from it must be used before the importer ends.
CDropContentImporter::~CDropContentImporter() {
  for (IAnnotation4Base* annotation : m_annotations) annotation->Release();
  m_pages.clear();
  m_files.clear();
  if (!IsSharedTempFolder(m_importFolder)) DeleteFolderTree(m_importFolder);
}

// Looks at the table alone, not at the masks: ".MP4" gives true even where the video mask lacks
// its bit and ProcessFiles would leave the file as it is.
bool CDropContentImporter::IsConvertibleExtension(const QString& extension) { return ConversionOf(extension); }

// Setting the host is what opens the private formats in ImportPrivate and lets files become
// objects or pages later. The pointer is kept, not owned, and is used again by the insert call, so
// the host must live until then.
HRESULT CDropContentImporter::ImportFromClipboard(ITempFileManager* host, const CFolderPath& scratchFolder,
                                                  ICrossPlatformClipboard* reader, IFileConverter* converter) {
  m_host = host;
  m_importFolder = scratchFolder;
  CreateFolderTree(m_importFolder);
  m_soundPicture = nullptr;
  const HRESULT hr = ImportPrivate(reader);
  // The data object is let go before the conversions start, as these may run for a long time; by
  // now all that is needed from it has been read or pasted.
  reader->ReleaseDataObject();
  ProcessFiles(converter);
  return hr;
}

HRESULT CDropContentImporter::ImportFromDataObject(const CFolderPath& folder, ICrossPlatformClipboard* reader,
                                                   IFileConverter* converter, ZDImage* soundPicture) {
  // A null host makes ImportPrivate skip its three private formats and go straight to pasting
  // files. It also keeps CollectObjects and CollectPages from turning those files into objects or
  // pages.
  m_host = nullptr;
  m_importFolder = folder;
  CreateFolderTree(m_importFolder);
  m_soundPicture = soundPicture;
  const HRESULT hr = ImportPrivate(reader);
  reader->ReleaseDataObject();
  ProcessFiles(converter);
  return hr;
}

// Works on copies in the import folder, because ProcessFiles deletes the source of each conversion
// and the caller's own files must stay. The host is not set here, so these files serve callers
// that read Files() or package them.
HRESULT CDropContentImporter::ImportFiles(const std::vector<CFilePath>& paths, const CFolderPath& folder,
                                          IFileConverter* converter, ZDImage* soundPicture) {
  m_importFolder = folder;
  m_soundPicture = soundPicture;
  for (const CFilePath& path : paths) {
    const CFilePath target = folder.MakeUniqueFilePath(path.GetTitle(), path.GetExtension());
    CopyFilePath(path, target, true);
    m_files.push_back(target);
  }
  ProcessFiles(converter);
  return S_OK;
}

// Tries the richest format first and stops at the first one present: private objects, positioned
// gallery items, a private page, then files. The first three need a host.
HRESULT CDropContentImporter::ImportPrivate(ICrossPlatformClipboard* reader) {
  if (m_host && reader->HasPrivateObjects()) {
    std::string text;
    HRESULT hr = reader->GetPrivateText(&text);
    TiXmlDocument document;
    // A failed read returns its own code; text that was read but has no XML root gives E_FAIL.
    if (FAILED(hr) || !ParseRoot(text, &document)) return FAILED(hr) ? hr : E_FAIL;
    hr = m_host->ReadAnnotationElement(GetXmlRootElement(&document), &m_annotations);
    // One block: the union of the objects starts at the origin, their layout kept.
    const RECT bounds = GetAnnotationsBoundsAtUnitZoom(m_annotations);
    for (IAnnotation4Base* annotation : m_annotations)
      MoveBy(annotation, static_cast<float>(-bounds.left), static_cast<float>(-bounds.top));
    // Tells InsertAsPages to keep these objects together on the target page instead of giving each
    // a page of its own.
    m_bPositioned = true;
    return hr;
  }
  if (m_host && reader->HasPositionedGalleryItem()) {
    std::string text;
    const HRESULT hr = reader->GetPositionedGalleryItem(&text);
    TiXmlDocument document;
    if (SUCCEEDED(hr) && ParseRoot(text, &document)) {
      for (const TiXmlElement* item = GetXmlRootElement(&document)->FirstChildElement(); item;
           item = item->NextSiblingElement()) {
        std::vector<IAnnotation4Base*> loaded;
        const char* href = item->Attribute("xlink:href");
        if (href && IsGalleryItemFile(QString::fromUtf8(href)))
          m_host->InsertFileCopies({CFilePath(QString::fromUtf8(href))}, &loaded);
        // A missing coordinate leaves its zero in place, so the item goes to that edge of the
        // page.
        double x = 0, y = 0;
        item->QueryDoubleAttribute("x", &x);
        item->QueryDoubleAttribute("y", &y);
        // Moves by the difference between the wanted and the present corner. With x 120 and y 80
        // and an object loaded at (10, 10), the shift is (110, 70) and its corner lands on (120,
        // 80). An item that loaded nothing is passed over.
        if (!loaded.empty()) {
          float left = 0, top = 0, right = 0, bottom = 0;
          loaded[0]->GetRect(&left, &top, &right, &bottom);
          MoveBy(loaded[0], static_cast<float>(x) - left, static_cast<float>(y) - top);
        }
        // The references pass to the importer here; the destructor releases them.
        m_annotations.insert(m_annotations.end(), loaded.begin(), loaded.end());
      }
    }
    m_bPositioned = true;
    return hr;
  }
  if (m_host && reader->HasPrivatePage()) {
    std::string text;
    HRESULT hr = reader->GetPrivatePageText(&text);
    TiXmlDocument document;
    if (FAILED(hr) || !ParseRoot(text, &document)) return FAILED(hr) ? hr : E_FAIL;
    std::unique_ptr<CPageSvgContent> page;
    hr = m_host->ReadPageElement(GetXmlRootElement(&document), &page);
    if (FAILED(hr) || !page) return FAILED(hr) ? hr : E_FAIL;
    m_pages.push_back(std::move(page));
    return S_OK;
  }
  if (!reader->HasPrivateContent()) return E_INVALIDARG;
  std::vector<QString> pasted;
  reader->Paste(m_importFolder, &pasted);
  for (const QString& path : pasted) m_files.emplace_back(path);
  return S_OK;
}

// Walks the list with an iterator that is advanced by hand, since a failed conversion erases its
// entry and erase already gives the next one.
void CDropContentImporter::ProcessFiles(IFileConverter* converter) {
  bool warned = false;
  for (auto file = m_files.begin(); file != m_files.end();) {
    const QString extension = file->GetExtension().toLower();
    if (IStatCollector* stats = GetStatCollector()) stats->Log(11, "su", "fc", extension);
    const CConversion* conversion = ConversionOf(extension);
    if (!conversion) {
      ++file;
      continue;
    }
    // For a .wav file the sound mask must contain 0x20000: a mask of 0x30000 lets it be converted,
    // a mask of 0x10000 leaves it in the list unconverted. Rows with bit 0 skip this test.
    const DWORD mask = conversion->video ? m_videoMask : m_soundMask;
    if (conversion->bit && !(mask & conversion->bit)) {
      // Unsupported here: kept as it is, and said once for the whole operation.
      if (!warned && converter) converter->ShowUnsupportedMediaMessage();
      warned = true;
      ++file;
      continue;
    }
    const CFilePath output = m_importFolder.MakeUniqueFilePath(file->GetTitle(), QLatin1String(conversion->output));
    const bool converted = converter && SUCCEEDED(converter->ConvertFile(*file, output));
    // The source goes whether or not the conversion succeeded. On success its entry now names the
    // output; on failure the entry is dropped, so the list never names a file deleted here.
    DeleteFileForced(*file);
    if (converted) {
      *file = output;
      ++file;
    } else {
      file = m_files.erase(file);
    }
  }
}

// Runs before the files are offered to the host: a collection belongs to the user's content, not
// to the page, so it is added there, deleted and taken off the list.
void CDropContentImporter::AddGalleryCollections(IImportDestination* document) {
  for (auto file = m_files.begin(); file != m_files.end();) {
    if (file->GetExtension().compare(QLatin1String(".gallery"), Qt::CaseInsensitive) != 0) {
      ++file;
      continue;
    }
    document->AddToMyContent(*file);
    DeleteFileForced(*file);
    file = m_files.erase(file);
  }
}

// Gives the caller a list in which each object carries a reference of its own, while the importer
// keeps its first one. A second call does not make the objects again from files that are gone, but
// it does add a new reference to each object.
void CDropContentImporter::CollectObjects(std::vector<IAnnotation4Base*>* objects) {
  if (!m_files.empty() && m_host) {
    std::vector<IAnnotation4Base*> made;
    m_host->InsertFileByExtension(m_files, &made);
    // The host consumed what it made objects of.
    std::erase_if(m_files, [](const CFilePath& file) { return !FileExists(file); });
    m_annotations.insert(m_annotations.end(), made.begin(), made.end());
  }
  for (IAnnotation4Base* annotation : m_annotations) {
    annotation->AddRef();
    objects->push_back(annotation);
  }
}

void CDropContentImporter::PlaceObjects(float x, float y, bool centre, const RECT* bounds,
                                        std::vector<IAnnotation4Base*>* objects) {
  CollectObjects(objects);
  if (objects->empty()) return;
  const RECT united = GetAnnotationsBoundsAtUnitZoom(*objects);
  const float left = static_cast<float>(united.left), top = static_cast<float>(united.top);
  const float width = static_cast<float>(united.right - united.left);
  const float height = static_cast<float>(united.bottom - united.top);
  // These are shifts, not positions. For a block at the origin and 200 wide, x 400 gives dx 400,
  // or 300 when centred. A block that starts elsewhere keeps its own offset on top of the shift.
  float dx = centre ? x - width * 0.5f : x;
  float dy = centre ? y - height * 0.5f : y;
  if (bounds) {
    // Kept inside the visible part of the page.
    const float boundsLeft = static_cast<float>(bounds->left), boundsTop = static_cast<float>(bounds->top);
    const float boundsWidth = static_cast<float>(bounds->right - bounds->left);
    const float boundsHeight = static_cast<float>(bounds->bottom - bounds->top);
    // One shift serves the whole block, so its layout is kept. With bounds from 0 to 800 and a
    // block 200 wide at left 0, dx 700 would end at 900 and becomes 600; dx -50 becomes 0.
    if (left + dx < boundsLeft)
      dx = boundsLeft - left;
    else if (left + dx + width > boundsLeft + boundsWidth)
      dx = boundsLeft + boundsWidth - width - left;
    if (top + dy < boundsTop)
      dy = boundsTop - top;
    else if (top + dy + height > boundsTop + boundsHeight)
      dy = boundsTop + boundsHeight - height - top;
  }
  for (IAnnotation4Base* annotation : *objects) MoveBy(annotation, dx + kPlacementMargin, dy + kPlacementMargin);
}

// Without a host only the private pages are given. Their ownership moves to the caller, and the
// emptied entries are cleared so that they are not handed out twice.
void CDropContentImporter::CollectPages(std::vector<std::unique_ptr<CPageSvgContent>>* pages) {
  if (m_host && !m_files.empty()) m_host->ImportPackageFile(m_files, pages);
  for (auto& page : m_pages) pages->push_back(std::move(page));
  m_pages.clear();
}

void CDropContentImporter::InsertPages(int undoKind, IImportDestination* document, int pageIndex,
                                       std::vector<std::unique_ptr<CPageSvgContent>>* pages) {
  // Recorded once before the first insertion, so one undo step covers all the pages.
  document->RecordPageListUndo(undoKind);
  QString current;
  const size_t count = pages->size();
  for (size_t i = 0; i < count; ++i) {
    // The pages follow the target in order: after index 3, two pages become 4 and 5. The vector
    // keeps its size but its entries are null afterwards.
    document->InsertPage(pageIndex + 1 + static_cast<int>(i), std::move((*pages)[i]), i == 0);
    // The name is taken right after the first insertion, so that ShowPage can return to that page
    // once the others are in.
    if (i == 0) current = document->GetCurrentPageName();
  }
  document->ShowPage(current);
}

HRESULT CDropContentImporter::InsertAtPoint(int undoKind, float x, float y, IImportDestination* document, int pageIndex,
                                            bool centre, bool clamp, std::vector<IAnnotation4Base*>* added) {
  if (!document || !added) return E_POINTER;
  // The caller's list may already hold objects; this mark separates them from those added below.
  const size_t addedBefore = added->size();
  AddGalleryCollections(document);
  const QString page = document->GetPageNameAt(pageIndex);
  if (page.isEmpty()) return E_INVALIDARG;
  // From here to EndRedrawBatch there is no early return; one added between them would leave the
  // batch open.
  document->BeginRedrawBatch(page);
  RECT visible{};
  const bool bounded = clamp && document->GetVisibleRect(&visible);
  std::vector<IAnnotation4Base*> objects;
  PlaceObjects(x, y, centre, bounded ? &visible : nullptr, &objects);
  if (!objects.empty()) {
    document->RecordPageState(page, undoKind);
    for (IAnnotation4Base* annotation : objects) {
      document->AddAnnotation(page, annotation);
      added->push_back(annotation);  // the reference of the collected list goes with it
    }
  }
  std::vector<std::unique_ptr<CPageSvgContent>> pages;
  CollectPages(&pages);
  if (!pages.empty()) {
    // With pages the caller selects none of the objects this call added.
    for (size_t i = addedBefore; i < added->size(); ++i) (*added)[i]->Release();
    // If the list held 2 objects and this call added 3, the 3 are released and the size returns to
    // 2. They stay on the page.
    added->resize(addedBefore);
  }
  if (pages.size() == 1 && pages[0]->backgroundPage) {
    // When objects were added the page state was already recorded, and a second record would split
    // one operation into two undo steps.
    if (objects.empty()) document->RecordPageState(page, undoKind);
    document->SetBackgroundPatternGroups(page, *pages[0]);
  } else if (!pages.empty()) {
    InsertPages(undoKind, document, pageIndex, &pages);
  }
  document->SavePageForRecovery(page);
  document->EndRedrawBatch(page, true);
  return S_OK;
}

HRESULT CDropContentImporter::InsertAsPages(int undoKind, float x, float y, IImportDestination* document,
                                            int pageIndex) {
  if (!document) return E_POINTER;
  std::vector<IAnnotation4Base*> added;
  if (m_bPositioned) {
    const HRESULT hr = InsertAtPoint(undoKind, x, y, document, pageIndex, false, false, &added);
    for (IAnnotation4Base* annotation : added) annotation->Release();
    return hr;
  }
  AddGalleryCollections(document);
  std::vector<IAnnotation4Base*> objects;
  CollectObjects(&objects);
  if (objects.size() == 1 && m_files.empty() && m_pages.empty()) {
    // One object goes onto the target page; the collected reference is the importer's still.
    objects[0]->Release();
    const HRESULT hr = InsertAtPoint(undoKind, x, y, document, pageIndex, false, false, &added);
    for (IAnnotation4Base* annotation : added) annotation->Release();
    return hr;
  }
  std::vector<std::unique_ptr<CPageSvgContent>> pages;
  MakePagesFromAnnotations(m_host, objects, &pages);
  for (IAnnotation4Base* annotation : objects) annotation->Release();
  // The objects now live on their pages only.
  for (IAnnotation4Base* annotation : m_annotations) annotation->Release();
  // Cleared because the references were just released; the destructor would release them a second
  // time.
  m_annotations.clear();
  // Comes after the objects' pages, so the order is objects, then package pages, then private
  // pages.
  CollectPages(&pages);
  const QString target = document->GetPageNameAt(pageIndex);
  if (pages.size() == 1 && pages[0]->backgroundPage && !target.isEmpty()) {
    document->RecordPageState(target, undoKind);
    document->SetBackgroundPatternGroups(target, *pages[0]);
  } else if (!pages.empty()) {
    InsertPages(undoKind, document, pageIndex, &pages);
  }
  return S_OK;
}

void MakePagesFromAnnotations(ITempFileManager* services, const std::vector<IAnnotation4Base*>& annotations,
                              std::vector<std::unique_ptr<CPageSvgContent>>* pages) {
  for (IAnnotation4Base* annotation : annotations) {
    auto page = std::make_unique<CPageSvgContent>(services);
    float left = 0, top = 0, right = 0, bottom = 0;
    annotation->GetRect(&left, &top, &right, &bottom);
    const float width = right - left;
    if (width > kPageWidth) {
      // Scaled to the page width with its proportions kept: the height scales as the width does.
      bottom = (bottom - top) * kPageWidth / width;
      annotation->SetRect(0, 0, kPageWidth, bottom);
    }
    CStringProp comment(ANNPROP_COMMENT);
    page->title = SUCCEEDED(annotation->GetProperty(comment)) ? comment.Value() : QStringLiteral("Untitled");
    page->height = static_cast<LONG>(bottom);
    // The page's list needs its own reference, since InsertAsPages releases both the collected and
    // the importer's.
    annotation->AddRef();
    page->objects.push_back(annotation);
    pages->push_back(std::move(page));
  }
}

// Succeeds without adding anything when there is no attachments controller, as long as the list
// could be read.
HRESULT DispatchFileList(IAttachmentsController* attachments, IDataObject* object) {
  if (!object) return E_INVALIDARG;
  CDataObjectFileList list;
  const HRESULT hr = list.Read(object);
  if (FAILED(hr)) return hr;
  std::vector<CFilePath> files;
  for (int i = 0; i < list.GetCount(); ++i)
    if (!IsDirectoryPath(list.GetAt(i))) files.push_back(list.GetAt(i));
  if (attachments) attachments->AddAttachments(files, false);
  return S_OK;
}
