// The XML form of a manifest ("imsmanifest.xml"): an IMS content package whose organizations
// hold the folder trees as nested items, whose resources name the item files, and whose metadata
// elements hold the nodes' LOM records.
//
// The IMS identifiers are renumbered "id1", "id2" ... on every write (the nodes' own identifiers
// live in their LOM records). The text is made in memory and then replaces the file in one step,
// under the gallery lock: a failure part-way leaves the old file as it was.
#include <vector>

#include "core/files/file_system.h"
#include "document/legacy_xml_writer.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_text.h"
#include "gallery/store/gallery_xml.h"

namespace {

// Turns a manifest object into the text of its XML file. One object holds the output wrapper, a
// running number for identifiers and a list of item files. The walk over the organizations hands
// out the numbers and notes one file entry per item; the resources step then prints that list, so
// it has to come second. Number and list are not reset, so an object serves a single write. The
// member function at the end builds the text before it touches the disk.
class CManifestWriter {
 public:
  explicit CManifestWriter(IKAVRAXMLWriter* writer) : m_w(writer) {}

  HRESULT Write(const CGalleryManifest& manifest) {
    m_w.Declaration();
    m_w.Start("manifest");
    m_w.Attribute("identifier", NextId());
    m_w.Attribute("version", "2006-01");
    m_w.Attribute("kavragallery:filesource", kLegacyFileSource);
    m_w.Attribute("xmlns", kImsContentPackagingUri);
    m_w.Attribute("xmlns:adlcp", kAdlContentPackagingUri);
    m_w.Attribute("xmlns:lom", kLomNamespaceUri);
    // An attribute above already uses this prefix; XML lets a declaration cover its whole element,
    // whatever the attribute order. The nested LOM records rely on the declarations made here.
    m_w.Attribute("xmlns:kavragallery", kGalleryNamespaceUri);
    WriteStringVersions(manifest.stringVersions);
    WriteMetadata(manifest.metadata);
    WriteOrganizations(manifest.organizations);
    WriteResources();
    m_w.End("manifest");
    return m_w.Result();
  }

 private:
  // Counts before use, so the first identifier is id1 and no number repeats within a write.
  std::string NextId() { return "id" + std::to_string(++m_counter); }

  void WriteStringVersions(const CGalleryMultilingualString* versions) {
    if (!versions || versions->GetCount() == 0) return;
    m_w.Start("kavragallery:stringversions");
    for (int i = 0; i < versions->GetCount(); ++i)
      m_w.LanguageString(GalleryXmlText(versions->GetLanguageAt(i)), GalleryXmlText(versions->GetTextAt(i)));
    m_w.End("kavragallery:stringversions");
  }

  void WriteMetadata(const CGalleryMetadata* metadata) {
    m_w.Start("metadata");
    m_w.Element("schema", "ADL SCORM");
    m_w.Element("schemaversion", "CAM 1.3");
    // A node without metadata still gets the two schema elements.
    if (metadata) metadata->WriteLomRecord(m_w, true);
    m_w.End("metadata");
  }

  void WriteTitle(const CGalleryObject* node) { m_w.TextElement("title", CGalleryObject::GetTitleText(node)); }

  void WriteOrganizations(const CGalleryOrganizationList* organizations) {
    m_w.Start("organizations");
    // Taken ahead of the loop because the default attribute must name the first organization
    // before that element is written. With id1 on the manifest this is id2, and the first
    // organization uses it again instead of drawing id3.
    const std::string first = NextId();
    m_w.Attribute("default", first);
    bool firstOne = true;
    for (CGalleryNodeIterator<CGalleryOrganization> it = GetGalleryListIterator(organizations); it.Next();) {
      const CGalleryOrganization* organization = it.Current();
      m_w.Start("organization");
      m_w.Attribute("identifier", firstOne ? first : NextId());
      firstOne = false;
      m_w.Attribute("kavragallery:readonly", organization->IsReadOnly() ? "true" : "false");
      WriteTitle(organization);
      for (CGalleryFolderIterator f = GetGalleryListIterator(organization->folders); f.Next();)
        WriteFolder(f.Current());
      WriteMetadata(organization->metadata);
      m_w.End("organization");
    }
    m_w.End("organizations");
  }

  // Folders and items both become item elements; an identifierref marks an item. For a folder at
  // id3 with one subfolder holding one item, plus one item of its own: subfolder id4, its item id5
  // with reference id6, own item id7 with reference id8.
  void WriteFolder(const CGalleryFolder* folder) {
    m_w.Start("item");
    m_w.Attribute("identifier", NextId());
    WriteTitle(folder);
    for (CGalleryFolderIterator f = GetGalleryListIterator(folder->subfolders); f.Next();) WriteFolder(f.Current());
    for (CGalleryItemIterator i = GetGalleryListIterator(folder->items); i.Next();) {
      const CGalleryItem* item = i.Current();
      m_w.Start("item");
      m_w.Attribute("identifier", NextId());
      std::string reference = NextId();
      m_w.Attribute("identifierref", reference);
      // Has to follow the attribute call, since the move gives the string away.
      m_resources.push_back({std::move(reference), WideToUtf8String(GalleryTextView(item->href))});
      WriteTitle(item);
      WriteMetadata(item->metadata);
      m_w.End("item");
    }
    WriteMetadata(folder->metadata);
    m_w.End("item");
  }

  // In the order the items were written: subfolders before the folder's own items.
  void WriteResources() {
    m_w.Start("resources");
    for (const CResource& resource : m_resources) {
      m_w.Start("resource");
      m_w.Attribute("identifier", resource.identifier);
      m_w.Attribute("type", "webcontent");
      m_w.Attribute("adlcp:scormType", "asset");
      m_w.Attribute("href", resource.href);
      m_w.Start("file");
      m_w.Attribute("href", resource.href);
      m_w.End("file");
      m_w.End("resource");
    }
    m_w.End("resources");
  }

  struct CResource {
    std::string identifier, href;
  };
  CGalleryXmlWriter m_w;
  int m_counter = 0;
  std::vector<CResource> m_resources;
};

}  // namespace

HRESULT WriteGalleryManifestXml(const CGalleryManifest& manifest, IKAVRAXMLWriter* writer) {
  // A fresh CManifestWriter per call restarts the numbering and begins with no resources.
  if (!writer) return E_INVALIDARG;
  return CManifestWriter(writer).Write(manifest);
}

HRESULT CGalleryManifest::WriteXml(const CFilePath& target) const {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  HRESULT hr = WriteGalleryManifestXml(*this, writer);
  // A failed build returns here with its own error, before the folder or the old file is touched.
  if (FAILED(hr)) return hr;
  const std::string text = writer->GetString();
  if (!CreateFolderTree(target.GetFolder())) return E_FAIL;
  // Held until return, so it covers the file write but not the building of the text.
  CGalleryLockScope lock;
  hr = WriteBufferToFile(target, text.data(), static_cast<DWORD>(text.size()));
  return SUCCEEDED(hr) ? S_OK : E_FAIL;
}
