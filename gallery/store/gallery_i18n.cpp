// Collection translations: reading, writing, collecting and applying.
#include "gallery/store/gallery_i18n.h"

#include <QByteArray>

#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/files/zip_package.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_sax_parser.h"
#include "gallery/store/gallery_text.h"
#include "gallery/store/gallery_xml.h"

namespace {

// Moves one language's titles and keywords between gallery manifests and an XML translation,
// stored plainly or inside a ZIP archive. Load feeds the parser, whose startElement calls fill the
// entry list; Collect fills the same list from a manifest's nodes. Save turns the list into text
// through WriteText, and Apply copies one entry back into the manifest with the same identifier.
// Collect and Apply both work in the current language, so it must be set or loaded before either
// is called.
constexpr char kEntryName[] = "i18n.xml";
// Collect takes a title or keyword only when GalleryLanguageMatch returns exactly this value, so
// looser matches do not enter a translation.
constexpr int kExactMatch = 3;

enum class EI18NForm { kXml, kZip, kOther };

EI18NForm FormOf(const CFilePath& path) {
  // Lower-casing lets "I18N.ZIP" count as an archive.
  const QString extension = path.GetExtension().toLower();
  if (extension == QLatin1String(".xml")) return EI18NForm::kXml;
  if (extension == QLatin1String(".zip")) return EI18NForm::kZip;
  return EI18NForm::kOther;
}

std::u16string Text(const CSaxText& text) {
  // A text that IsEmptyGalleryText regards as empty is stored as a plain empty string, so the
  // entries hold one form of "no text".
  std::u16string value = text.ToString();
  return IsEmptyGalleryText(value.c_str()) ? std::u16string() : value;
}

std::string Utf8(const std::u16string& text) { return WideToUtf8String(text); }

// Every node below the top folders of every organization: a folder, then its items, then its
// subfolders the same way.
template <class Visit>
void WalkFolder(CGalleryFolder* folder, Visit& visit) {
  visit(static_cast<CGalleryObject*>(folder));
  // Items and folders reach the same visitor as CGalleryObject pointers, so a visitor can use only
  // what both share, such as the metadata.
  for (CGalleryItemIterator it = GetGalleryListIterator(folder->items); it.Next();) visit(it.Current());
  for (CGalleryFolderIterator it = GetGalleryListIterator(folder->subfolders); it.Next();)
    WalkFolder(it.Current(), visit);
}

// The visitor has no way to stop the walk; one that is finished or has failed must return early on
// each later call, as the one in Apply does.
template <class Visit>
void WalkManifest(const CGalleryManifest* manifest, Visit visit) {
  for (CGalleryOrganizationIterator o = GetGalleryListIterator(manifest->organizations); o.Next();)
    for (CGalleryFolderIterator f = GetGalleryListIterator(o.Current()->folders); f.Next();)
      WalkFolder(f.Current(), visit);
}

}  // namespace

// Works as a small state machine: each element's text arrives with its start, and m_manifest and
// m_node remember where it belongs. They are indices because a push_back may move the vector's
// elements and leave pointers dangling. Elements out of place are ignored with S_OK, which lets
// the parse go on.
HRESULT CGalleryI18N::startElement(const CSaxText&, const CSaxText&, const CSaxText& name,
                                   const CSaxAttributes& attributes, const CSaxText& text, uint32_t, uint32_t) {
  if (name.Equals("i18n")) {
    m_language = Text(attributes.GetValue("language"));
  } else if (name.Equals("manifest")) {
    m_manifests.push_back({Text(attributes.GetValue("id")), Text(attributes.GetValue("languagestringversion")), {}});
    m_manifest = static_cast<int>(m_manifests.size()) - 1;
    // The new manifest has no nodes yet, so an index left from the previous one would point
    // outside its list; a title before the first item is passed over instead.
    m_node = -1;
  } else if (name.Equals("item")) {
    if (m_manifest < 0) return S_OK;
    auto& nodes = m_manifests[m_manifest].nodes;
    nodes.push_back({Text(attributes.GetValue("id")), {}, {}});
    m_node = static_cast<int>(nodes.size()) - 1;
  } else if (name.Equals("title") || name.Equals("keyword")) {
    if (m_manifest < 0 || m_node < 0) return S_OK;
    CNodeEntry& node = m_manifests[m_manifest].nodes[m_node];
    // A repeated title replaces the earlier one, while each keyword is added in file order.
    if (name.Equals("title"))
      node.title = Text(text);
    else
      node.keywords.push_back(Text(text));
  }
  return S_OK;
}

HRESULT CGalleryI18N::Load(const CFilePath& path) {
  // Only the reading position is reset. Entries already held stay, so a second Load adds to them,
  // while its "i18n" element replaces the language.
  m_manifest = m_node = -1;
  switch (FormOf(path)) {
    case EI18NForm::kXml: return SaxParseFile(path, *this);
    case EI18NForm::kZip: {
      QByteArray bytes;
      // The limit of 64 << 20, or 67,108,864 bytes, also keeps the size well within the 32-bit
      // cast below.
      if (!ReadZipEntry(path, QString::fromLatin1(kEntryName), bytes, kMaxEntryBytes)) return E_FAIL;
      return SaxParseBuffer(bytes.constData(), static_cast<uint32_t>(bytes.size()), *this);
    }
    default: return E_FAIL;
  }
}

HRESULT CGalleryI18N::WriteText(std::string* text) const {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  CGalleryXmlWriter w(writer);
  w.Declaration();
  w.Start("i18n");
  w.Attribute("xmlns", kGalleryNamespaceUri);
  w.Attribute("language", Utf8(m_language));
  for (const CManifestEntry& manifest : m_manifests) {
    w.Start("manifest");
    w.Attribute("id", Utf8(manifest.identifier));
    w.Attribute("languagestringversion", Utf8(manifest.version));
    for (const CNodeEntry& node : manifest.nodes) {
      w.Start("item");
      w.Attribute("id", Utf8(node.identifier));
      w.TextElement("title", node.title.c_str());
      for (const std::u16string& keyword : node.keywords) w.TextElement("keyword", keyword.c_str());
      w.End("item");
    }
    w.End("manifest");
  }
  w.End("i18n");
  // The calls above are not checked one by one; the writer's result is tested once here, and the
  // caller's text is left untouched on failure.
  if (FAILED(w.Result())) return w.Result();
  *text = writer->GetString();
  return S_OK;
}

HRESULT CGalleryI18N::Save(const CFilePath& path) const {
  const EI18NForm form = FormOf(path);
  // Refuses an unknown extension before any text is built or any file is touched.
  if (form == EI18NForm::kOther) return E_FAIL;
  std::string text;
  HRESULT hr = WriteText(&text);
  if (FAILED(hr)) return hr;
  if (form == EI18NForm::kXml) return WriteBufferToFile(path, text.data(), static_cast<DWORD>(text.size()));
  const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
  // A new archive is made from memory, so that its one entry is named "i18n.xml" whatever
  // scratch name a temporary file would have had.
  if (!FileExists(path)) return ZipEntriesFromMemory(path, {{QString::fromLatin1(kEntryName), bytes}}) ? S_OK : E_FAIL;
  // Adding to an existing archive takes a file on disk, so the text goes through a scratch file,
  // which is deleted whether or not the step succeeds. The entry name is passed separately from
  // the scratch name.
  const CFilePath scratch = MakeUniqueTempPath(QStringLiteral(".xml"), QStringLiteral("i18n"));
  hr = WriteBufferToFile(scratch, text.data(), static_cast<DWORD>(text.size()), false);
  if (SUCCEEDED(hr) && !AddFileToZip(path, QString::fromLatin1(kEntryName), scratch)) hr = E_FAIL;
  DeleteFileForced(scratch);
  return SUCCEEDED(hr) ? S_OK : E_FAIL;
}

HRESULT CGalleryI18N::Collect(const CGalleryManifest* manifest) {
  if (!manifest) return E_INVALIDARG;
  const char16_t* language = m_language.c_str();
  CManifestEntry entry;
  // The version recorded for exactly this language is preferred; without one, the manifest's own
  // metadata version is used.
  const int version = manifest->stringVersions ? manifest->stringVersions->FindLanguage(language, kExactMatch) : -1;
  entry.version =
      GalleryTextView(version >= 0 ? manifest->stringVersions->GetTextAt(version) : manifest->metadata->version);
  WalkManifest(manifest, [&](CGalleryObject* node) {
    const CGalleryMetadata* metadata = node->metadata;
    CNodeEntry found;
    bool any = false;
    for (int i = 0; i < metadata->title->GetCount(); ++i)
      if (GalleryLanguageMatch(metadata->title->GetLanguageAt(i), language) == kExactMatch) {
        found.title = GalleryTextView(metadata->title->GetTextAt(i));
        // A title in the language counts even when its text is empty, whereas empty keywords are
        // skipped below. If several titles match, the last one is kept.
        any = true;
      }
    for (int i = 0; i < metadata->keywords->GetCount(); ++i)
      if (GalleryLanguageMatch(metadata->keywords->GetLanguageAt(i), language) == kExactMatch &&
          !IsEmptyGalleryText(metadata->keywords->GetTextAt(i))) {
        found.keywords.emplace_back(GalleryTextView(metadata->keywords->GetTextAt(i)));
        any = true;
      }
    // Nodes with nothing in this language get no entry, so a later Apply leaves them alone.
    if (!any) return;
    found.identifier = GalleryTextView(metadata->identifier);
    entry.nodes.push_back(std::move(found));
  });
  entry.identifier = GalleryTextView(manifest->metadata->identifier);
  // Added even when no node qualified, and without looking for duplicates: collecting the same
  // manifest twice gives two entries, of which Apply uses the first.
  m_manifests.push_back(std::move(entry));
  return S_OK;
}

HRESULT CGalleryI18N::Apply(CGalleryManifest* manifest) const {
  if (!manifest) return E_INVALIDARG;
  const std::u16string_view identifier = GalleryTextView(manifest->metadata->identifier);
  const CManifestEntry* entry = nullptr;
  for (const CManifestEntry& candidate : m_manifests)
    if (candidate.identifier == identifier) {
      entry = &candidate;
      break;
    }
  if (!entry) return S_FALSE;
  const char16_t* language = m_language.c_str();
  // The version is written before the texts, and nothing is rolled back: if a node fails later,
  // the version and the nodes already done keep their new values.
  HRESULT hr = manifest->stringVersions->SetText(language, entry->version.c_str());
  WalkManifest(manifest, [&](CGalleryObject* node) {
    if (FAILED(hr)) return;
    const std::u16string_view nodeIdentifier = GalleryTextView(node->metadata->identifier);
    for (const CNodeEntry& translated : entry->nodes) {
      if (translated.identifier != nodeIdentifier) continue;
      hr = node->metadata->title->SetText(language, translated.title.c_str());
      if (SUCCEEDED(hr)) hr = node->metadata->keywords->SetTexts(language, translated.keywords);
      // Leaves only the visitor, not the walk: the first entry with this identifier is used, and
      // the next node follows.
      return;
    }
  });
  return FAILED(hr) ? hr : S_OK;
}
