// The import of earlier-version content folders.
#include "gallery/store/gallery_index_import.h"

#include <tinyxml.h>

#include <vector>

#include "core/files/file_system.h"
#include "core/xml/xml_reader.h"
#include "gallery/store/gallery_converter_launch.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_text.h"
#include "gallery/store/gallery_time.h"

namespace {

// Converts a tree of indexed content folders into gallery folders and items.
// ImportGalleryIndexFolder prepares the shared CImport state and starts Walk, which imports the
// records of a folder's index and then its subfolders; ImportSubfolder builds each gallery folder
// and calls Walk again for its contents. A failed record is dropped quietly, but a failed index or
// subfolder ends the whole import. Version, target folder and time counter are shared by the
// entire walk.
constexpr char16_t kItemPackageExtension[] = u".galleryitem";
constexpr char16_t kUntitledFolder[] = u"Untitled";

struct CImport {
  CFolderPath sourceRoot;
  CFolderPath targetFolder;  // where the item packages go
  std::u16string version;
  // Handed out by increment across the whole walk: starting at 1000, two items get 1000 and 1001
  // and the next subfolder 1002. A number is used up even if a later step for that item fails.
  int32_t nextTime;

  HRESULT Walk(CGalleryFolder* folder, const CFolderPath& contentFolder);
  void ImportRecord(CGalleryFolder* folder, const TiXmlElement& record);
  HRESULT ImportSubfolder(CGalleryFolder* parent, const CFolderPath& subfolder);
};

QString Utf8Attribute(const TiXmlElement& element, const char* name) {
  const char* value = element.Attribute(name);
  return value ? QString::fromUtf8(value) : QString();
}

// The record's file below the source root, or empty.
CFilePath ConfinedSource(const CFolderPath& root, const QString& relative) {
  // An empty name is refused first, since there would be no file to look for below the root.
  if (relative.isEmpty()) return {};
  const CFilePath file = OpenableFileBelow(root.Combine(relative), root);
  return !file.IsEmpty() && FileExists(file) ? file : CFilePath();
}

HRESULT SetTitle(CGalleryMetadata* metadata, const QString& title) {
  HRESULT hr = S_OK;
  if (!metadata->title && FAILED(hr = CreateGalleryMultilingualString(&metadata->title))) return hr;
  // Removes the titles of every language, so the "en" title added next is the only one left.
  metadata->title->Clear();
  return metadata->title->Add(u"en", title.toStdU16String().c_str());
}

void CImport::ImportRecord(CGalleryFolder* folder, const TiXmlElement& record) {
  const CFilePath source = ConfinedSource(sourceRoot, Utf8Attribute(record, "file"));
  if (source.IsEmpty()) return;
  const CFilePath package =
      targetFolder.MakeUniqueFilePath(source.GetTitle(), QString::fromUtf16(kItemPackageExtension));
  if (FAILED(RunGalleryConverter(source, package))) return;
  CGalleryItem* item = nullptr;
  if (FAILED(CreateGalleryItem(&item))) return;
  item->SetFolder(folder);
  CGalleryMetadata* metadata = CGalleryObject::GetMetadata(item);
  HRESULT hr = metadata->ReadMetadataFromPackage(package);
  // Copied before the metadata is changed, with null becoming empty text, and set again further
  // down.
  const std::u16string format = metadata->GetFormat() ? metadata->GetFormat() : u"";
  const std::u16string href = package.GetFileNamePart().toStdU16String();
  if (SUCCEEDED(hr)) hr = item->SetHref(href.c_str());
  if (SUCCEEDED(hr)) hr = metadata->SetCreationTime(nextTime++);
  if (SUCCEEDED(hr)) hr = metadata->SetVersion(version.c_str());
  // The item's identifier extends its folder's: folder identifier, a slash, then the package file
  // name in URL form.
  const std::u16string identifier =
      std::u16string(CGalleryObject::GetIdentifier(folder)) + u"/" + PathToFileUrl(href, nullptr, u'%');
  if (SUCCEEDED(hr)) hr = metadata->SetIdentifier(identifier.c_str());
  if (SUCCEEDED(hr)) hr = metadata->SetFormat(format.c_str());
  if (SUCCEEDED(hr)) hr = SetTitle(metadata, Utf8Attribute(record, "name"));
  // The finished metadata goes back into the package before the item joins the folder, so a
  // package that cannot be updated yields no item.
  if (SUCCEEDED(hr)) hr = metadata->WriteMetadataFile(package, false);
  if (SUCCEEDED(hr)) hr = folder->GetItems()->Add(item);
  // Until Add succeeds the item belongs to this method, which must release it; afterwards the
  // folder's list holds it.
  if (FAILED(hr)) ReleaseGalleryItem(&item);
}

HRESULT CImport::ImportSubfolder(CGalleryFolder* parent, const CFolderPath& subfolder) {
  CGalleryFolder* folder = nullptr;
  HRESULT hr = CreateGalleryFolder(&folder);
  if (FAILED(hr)) return hr;
  folder->SetParent(parent);
  folder->SetOrganization(parent->GetOrganization());
  CGalleryMetadata* metadata = CGalleryObject::GetMetadata(folder);
  QString title = CFilePath(subfolder).GetName();
  while (title.startsWith(u' ')) title.remove(0, 1);
  // A folder name made only of spaces is empty by now and gets the fallback title.
  if (title.isEmpty()) title = QString::fromUtf16(kUntitledFolder);
  const std::u16string identifier =
      std::u16string(CGalleryObject::GetIdentifier(parent)) + u"/" + NewGuidString().toStdU16String();
  hr = SetTitle(metadata, title);
  if (SUCCEEDED(hr)) hr = metadata->SetIdentifier(identifier.c_str());
  if (SUCCEEDED(hr)) hr = metadata->SetVersion(version.c_str());
  // Taken before the walk, so a folder's time is lower than that of anything inside it.
  if (SUCCEEDED(hr)) hr = metadata->SetCreationTime(nextTime++);
  // The identifier must be set by now, because items and subfolders build theirs from it. The
  // folder joins its parent only after its whole subtree has succeeded.
  if (SUCCEEDED(hr)) hr = Walk(folder, subfolder);
  if (SUCCEEDED(hr)) hr = parent->GetSubfolders()->Add(folder);
  if (FAILED(hr)) ReleaseGalleryFolder(&folder);
  return hr;
}

HRESULT CImport::Walk(CGalleryFolder* folder, const CFolderPath& contentFolder) {
  const CFilePath index = contentFolder.Combine(QString::fromUtf16(kGalleryIndexFileName));
  // A missing or empty index is no error; the folder simply has no records and its subfolders are
  // still walked.
  if (index.GetSize() > 0) {
    TiXmlDocument document;
    const HRESULT hr = LoadXmlFile(document, index);
    if (FAILED(hr)) return hr;
    const TiXmlElement* root = document.RootElement();
    // Another root element, or no "items" element, likewise means no records rather than a
    // failure.
    const TiXmlElement* items =
        root && std::string_view(root->Value()) == "content" ? root->FirstChildElement("items") : nullptr;
    for (const TiXmlElement* record = items ? items->FirstChildElement("record") : nullptr; record;
         record = record->NextSiblingElement("record"))
      ImportRecord(folder, *record);
  }
  std::vector<CFolderPath> subfolders;
  contentFolder.ListSubfolders(QStringLiteral("*"), subfolders, false);
  for (const CFolderPath& subfolder : subfolders) {
    const HRESULT hr = ImportSubfolder(folder, subfolder);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT ImportGalleryIndexFolder(CGalleryFolder* folder, const CFilePath& indexPath, const CFolderPath& sourceRoot) {
  if (!folder || indexPath.IsEmpty()) return E_INVALIDARG;
  // The manifest is required because its path decides where the packages are written.
  const CGalleryManifest* manifest = folder->GetManifest();
  if (!manifest) return E_INVALIDARG;
  // Record file names are resolved against the source root given here, even for an index deep in
  // the tree, not against that index's own folder.
  CImport import{sourceRoot, CFilePath(QString::fromUtf16(manifest->GetPath())).GetFolder(),
                 FormatCurrentGalleryTime(false), GetGalleryTime()};
  return import.Walk(folder, indexPath.GetFolder());
}
