// Drops into Flash movies: the drag notifications in movie coordinates, the copies kept until the
// movie says what it wants, and the "dnddata" XML built from every dropped file.
#include <memory>

#include "annotations/media/flash_annotation.h"
#include "annotations/media/flash_drop_items.h"
#include "core/files/file_system.h"
#include "core/xml/xml_writer.h"
#include "core/zd/zd_image.h"
#include "flash/interfaces/host_components.h"

namespace {
IDragAndDropHostComponent* DragDropComponent() {
  CComponentRef<IDragAndDropHostComponent> ref;
  return ref.Bind(flash::kDragAndDropHostGuid) ? ref.Get() : nullptr;
}

// Compares without regard to case, so a movie that asks for "GalleryItem" reaches the same branch
// as one that asks for "galleryitem".
bool TypeIs(const QString& type, const char* name) {
  return type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A fresh name in the resources folder and its "resources\name" form for the movie.
struct DropTarget {
  CFilePath path;
  std::string relative;
};

// Both forms come from the one path that MakeUniqueFilePath picked, so they cannot disagree. If it
// picks droppedImage.png and the folder name is "resources", relative becomes
// resources\droppedImage.png.
DropTarget UniqueTarget(const CFolderPath& resources, const QString& folderName, const QString& name,
                        const QString& extension) {
  DropTarget target;
  target.path = resources.MakeUniqueFilePath(name, extension);
  target.relative = (folderName + u'\\' + target.path.GetFileNamePart()).toStdString();
  return target;
}
}  // namespace

// Code 7 has no name here and is reported as "other", although AcceptsDataType takes it whatever
// type the movie asked for.
QString GetDropDataTypeName(LONG code) {
  switch (code) {
    case 2: return QStringLiteral("text");
    case 3: return QStringLiteral("path");
    case 4: return QStringLiteral("image");
    case 5: return QStringLiteral("swf");
    case 6: return QStringLiteral("video");
    case 8: return QStringLiteral("sound");
    case 9: return QStringLiteral("file");
    default: return QStringLiteral("other");
  }
}

HRESULT CoAnnotationFlash::OnDragEnter(LONG typeCode, LONG) {
  IDragAndDropHostComponent* component = DragDropComponent();
  if (!component) return E_PENDING;
  component->DragDropEnter(m_movieId, QString(), GetDropDataTypeName(typeCode));
  return S_OK;
}

// The point arrives in page coordinates. If the object's rectangle cannot be read, the
// notification is skipped and the answer is still S_OK; E_PENDING means only that there is no host
// component.
HRESULT CoAnnotationFlash::OnDragOver(const Gdiplus::PointF& point) {
  IDragAndDropHostComponent* component = DragDropComponent();
  if (!component) return E_PENDING;
  float left, top, right, bottom;
  if (SUCCEEDED(GetRect(&left, &top, &right, &bottom))) {
    Gdiplus::PointF movie;
    PageToMovie(&movie, point.X, point.Y);
    // The casts drop the fraction, so a movie position of 12.9 is sent as 12.
    component->DragDropOver(m_movieId, static_cast<int>(movie.X), static_cast<int>(movie.Y));
  }
  return S_OK;
}

HRESULT CoAnnotationFlash::OnDragLeave() {
  IDragAndDropHostComponent* component = DragDropComponent();
  if (!component) return E_PENDING;
  component->DragDropLeave(m_movieId);
  return S_OK;
}

// A set m_dropTarget overrides the code. Otherwise this is a case-sensitive substring test on the
// requested type, so "htmltext" accepts code 2 because it contains "text".
bool CoAnnotationFlash::AcceptsDataType(LONG code) {
  if (m_dropTarget) return true;
  switch (code) {
    case 2: return m_dropType.contains(QLatin1String("text"));
    case 3: return m_dropType.contains(QLatin1String("path"));
    case 8: return m_dropType.contains(QLatin1String("sound"));
    case 9: return m_dropType.contains(QLatin1String("file"));
    case 7: return true;
    default: return false;
  }
}

HRESULT CoAnnotationFlash::GetDropTargetName(CFilePath* path) {
  if (!path) return E_POINTER;
  *path = CFilePath(m_moviePath.GetFolder());
  return S_OK;
}

// A drop has two endings. If the movie has already named a type other than "none" or "init", the
// data is built from the files where they lie. Otherwise copies are kept, the answer is E_PENDING,
// and SetDropDataType finishes the work once the type is known.
HRESULT CoAnnotationFlash::OnDrop(LONG, const std::vector<CFilePath>& files, const Gdiplus::PointF& point) {
  // Reports the final position before any drop data goes out.
  OnDragOver(point);
  if (m_dropTypeKnown && !TypeIs(m_dropType, "none") && !TypeIs(m_dropType, "init")) return SendDropData(files);
  // Set even when the file list is empty, so the next SetDropDataType call still counts as the
  // answer to this drop.
  m_dropPending = true;
  // The folder is emptied before the new copies are made, and the next call makes sure it exists
  // to receive them.
  EmptyTemporaryFolder();
  CreateFolderTree(m_tempFolder);
  if (files.empty()) return E_PENDING;
  for (const CFilePath& file : files) {
    const CFilePath copy = m_tempFolder.Combine(file.GetFileNamePart());
    CopyFilePath(file, copy, true);
    m_droppedFiles.push_back(copy);
  }
  return E_PENDING;
}

// Second half of a drop that OnDrop left waiting. It returns true if the type is "init" or "none"
// or if sending fails, and false if no drop was waiting or the data went out.
bool CoAnnotationFlash::SetDropDataType(const QString& typeName, std::vector<CFilePath>* files) {
  m_dropType = typeName;
  m_dropTypeKnown = true;
  if (!m_dropPending) return false;
  // Cleared before sending, so a further call only records its type and does not send the same
  // drop again.
  m_dropPending = false;
  // The copies are appended; whatever the caller's list already held stays in front.
  if (files) files->insert(files->end(), m_droppedFiles.begin(), m_droppedFiles.end());
  if (TypeIs(typeName, "init") || TypeIs(typeName, "none")) return true;
  return FAILED(SendDropData(m_droppedFiles));
}

// Sends one drop notification per file and stops at the first failure. With three files and a
// failure on the second, the movie has received the first, then gets a drag-leave, and the third
// is not tried.
HRESULT CoAnnotationFlash::SendDropData(const std::vector<CFilePath>& files) {
  IDragAndDropHostComponent* component = DragDropComponent();
  if (!component) return E_PENDING;
  for (const CFilePath& file : files) {
    // Declared inside the loop because BuildDropData sets the type name only in the branch that
    // matches, and a value from the previous file must not carry over.
    std::string dndData;
    QString typeName;
    const HRESULT hr = BuildDropData(file, &dndData, &typeName);
    if (FAILED(hr)) {
      component->DragDropLeave(m_movieId);
      return hr;
    }
    component->DragDropDrop(m_movieId, QString::fromStdString(dndData), typeName);
  }
  return S_OK;
}

// The branches test m_dropType, not the file. "galleryitem" passes through two of them, the
// picture branch for its thumbnail and the last one for the package itself. dndData is assigned
// only at the end, so a failure leaves it untouched.
HRESULT CoAnnotationFlash::BuildDropData(const CFilePath& source, std::string* dndData, QString* typeName) {
  CFolderPath resources = m_moviePath.GetFolder();
  resources.Append(m_resourcesFolderName);
  if (!IsDirectoryPath(CFilePath(resources))) CreateFolderTree(resources);
  IKAVRAXMLWriter* raw = nullptr;
  if (FAILED(CreateXmlStringWriter(&raw)) || !raw) return E_FAIL;
  // The deleter releases the writer on each of the early returns below.
  std::unique_ptr<IKAVRAXMLWriter, void (*)(IKAVRAXMLWriter*)> writer(raw, [](IKAVRAXMLWriter* w) { w->Release(); });
  IFlashDropItemReader* reader = GetFlashDropItemReader();
  writer->StartElement("dnddata");
  const QString& type = m_dropType;
  const bool galleryItem = TypeIs(type, "galleryitem");

  if (TypeIs(type, "image") || galleryItem) {
    if (!reader) return E_NOTIMPL;
    const DropTarget target = UniqueTarget(resources, m_resourcesFolderName,
                                           galleryItem ? QStringLiteral("thumbnail") : QStringLiteral("droppedImage"),
                                           QStringLiteral(".png"));
    CFilePath picture;
    // The item's own picture is preferred; the package preview is the fallback, and the conversion
    // fails only when that is missing or cannot be saved.
    if (SUCCEEDED(reader->ExtractItemFile(source, FlashDropItemFile::Picture, m_tempFolder, &picture))) {
      CopyFilePath(picture, target.path, false);
    } else {
      std::unique_ptr<ZDImage> preview(reader->LoadItemPreview(source));
      if (!preview) return E_FAIL;
      const HRESULT saved = preview->SaveToFile(target.path.ToString(), Gdiplus::CLSID_PngEncoder);
      if (FAILED(saved)) return saved;
    }
    // The file on disk decides whether a reference is written, so a copy that did not arrive
    // leaves no dangling name in the XML.
    if (FileExists(target.path)) {
      // A gallery item gets its picture in a child element, which keeps it apart from the package
      // name written as plain text further down.
      if (galleryItem) {
        writer->WriteElementRaw("thumbnail", target.relative);
      } else {
        *typeName = QStringLiteral("image");
        writer->WriteRawText(target.relative);
      }
    }
  }
  if (TypeIs(type, "path")) {
    if (!reader) return E_NOTIMPL;
    *typeName = QStringLiteral("path");
    CAnnotationArray annotations;
    HRESULT hr = reader->GetItemAnnotations(source, &annotations);
    // The loop runs to the end even after a failure, because the reader hands over one reference
    // per annotation and each must be released. Only the writing stops, and the first error is
    // returned below.
    for (IAnnotation4Base* annotation : annotations) {
      if (SUCCEEDED(hr)) hr = annotation->WriteSvg(SVGMODE_DOCUMENT, writer.get(), 0);
      annotation->Release();
    }
    if (FAILED(hr)) return hr;
  }
  if (TypeIs(type, "text") || TypeIs(type, "htmltext")) {
    if (!reader) return E_NOTIMPL;
    *typeName = QStringLiteral("text");
    std::string text;
    const HRESULT hr =
        TypeIs(type, "text") ? reader->GetItemText(source, &text) : reader->GetItemHtmlText(source, &text);
    if (FAILED(hr)) return hr;
    writer->WriteRawText(text);
  }
  if (TypeIs(type, "swf") || TypeIs(type, "video")) {
    if (!reader) return E_NOTIMPL;
    const bool movie = TypeIs(type, "swf");
    CFilePath extracted;
    // Extraction goes to the temporary folder first; the copy in the resources folder then gets a
    // unique name, and that name is what the movie receives.
    const HRESULT hr = reader->ExtractItemFile(source, movie ? FlashDropItemFile::Movie : FlashDropItemFile::Video,
                                               m_tempFolder, &extracted);
    if (FAILED(hr)) return hr;
    const DropTarget target = UniqueTarget(resources, m_resourcesFolderName,
                                           movie ? QStringLiteral("droppedFlash") : QStringLiteral("droppedVideo"),
                                           movie ? QStringLiteral(".swf") : QStringLiteral(".flv"));
    CopyFilePath(extracted, target.path, false);
    *typeName = movie ? QStringLiteral("swf") : QStringLiteral("video");
    writer->WriteRawText(target.relative);
  }
  if (galleryItem) {
    *typeName = QStringLiteral("galleryitem");
    // The copy is named after the dropped file. Dropping Cell.galleryitem can thus give a
    // thumbnail element with resources\thumbnail.png, followed by the text
    // resources\Cell.galleryitem.
    const DropTarget target =
        UniqueTarget(resources, m_resourcesFolderName, source.GetTitle(), QStringLiteral(".galleryitem"));
    if (CopyFilePath(source, target.path, false)) writer->WriteRawText(target.relative);
  }
  writer->EndElement("dnddata");
  *dndData = writer->GetString();
  return S_OK;
}
