// The metadata record as LOM XML: the record the gallery writes (into item packages, and without
// namespace declarations into manifests), the fields it reads back, the in-place update that
// keeps what other programs put in a record, and the package's "metadata.xml" entry.
//
// The elements are matched by their prefixed names, exactly: the prefixes are part of the format.
// Packages come from anywhere, so their entry is read only through the guarded XML reader (size
// and nesting bounded); the entry is replaced in the archive by the archive's own save, which
// leaves the old package whole when it fails.
#include <tinyxml.h>

#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/files/zip_package.h"
#include "core/xml/xml_reader.h"
#include "document/manifest.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_name_value_list.h"
#include "gallery/store/gallery_text.h"
#include "gallery/store/gallery_time.h"
#include "gallery/store/gallery_xml.h"

namespace {

// Converts a node's metadata to and from its XML record and stores it in item packages. There are
// three paths: a full record written through CGalleryXmlWriter, fields read from a parsed tree,
// and a parsed tree changed in place. Saving to a package tries the in-place path first, unless
// told otherwise, and falls back to a full record; the text then goes through a scratch file into
// the archive. Writer and reader share conventions for empty fields, so a change to one side needs
// a look at the other.
constexpr char kEntryName[] = "metadata.xml";
constexpr char kDefaultLanguage[] = "en";
constexpr char kScormMetadataUri[] = "http://www.adlnet.org/metadata/MDO_01";
constexpr char kBrowser[] = "browser";

// Converts the text as it is; where an empty text needs the mark, GalleryXmlText is used instead.
std::string Utf8(const char16_t* text) { return WideToUtf8String(GalleryTextView(text)); }

// The same fixed block in each full record; ReadLomRecord does not look at it and UpdateLomRecord
// leaves it alone.
void WriteMetaMetadata(CGalleryXmlWriter& w) {
  w.Start("lom:metaMetadata");
  w.Start("lom:identifier");
  w.Element("lom:catalog", "URI");
  w.Element("lom:entry", kScormMetadataUri);
  w.End("lom:identifier");
  w.Element("lom:metadataSchema", "LOMv1.0");
  w.Element("lom:metadataSchema", "SCORM_CAM_v1.3");
  w.End("lom:metaMetadata");
}

// One lom:string per pair, or the English empty mark without pairs; keep the empty texts of
// keywords as they are.
void WritePairs(CGalleryXmlWriter& w, const CGalleryMultilingualString* pairs, const char* wrapEach) {
  const int count = pairs ? pairs->GetCount() : 0;
  for (int i = 0; i < count; ++i) {
    // Titles pass null and share one lom:title around all their strings; keywords pass a name and
    // get an element each, so two keywords make two lom:keyword elements with one lom:string
    // apiece.
    if (wrapEach) w.Start(wrapEach);
    const char16_t* text = pairs->GetTextAt(i);
    w.LanguageString(Utf8(pairs->GetLanguageAt(i)), wrapEach ? Utf8(text) : GalleryXmlText(text));
    if (wrapEach) w.End(wrapEach);
  }
  // The element is present even when the list is empty. When keywords are read, texts that come
  // back empty are dropped.
  if (count == 0) {
    if (wrapEach) w.Start(wrapEach);
    w.LanguageString(kDefaultLanguage, kGalleryEmptyMark);
    if (wrapEach) w.End(wrapEach);
  }
}

void WriteOptionalText(CGalleryXmlWriter& w, const char* name, const char16_t* text) {
  // An unset text leaves no element at all, and on reading a missing element keeps the field as it
  // was.
  if (!IsEmptyGalleryText(text)) w.Element(name, Utf8(text));
}

void WriteGeneral(CGalleryXmlWriter& w, const CGalleryMetadata& m) {
  w.Start("lom:general");
  w.Start("lom:identifier");
  w.Element("lom:category", "URI");
  w.TextElement("lom:entry", m.identifier);
  w.End("lom:identifier");
  w.Start("lom:title");
  WritePairs(w, m.title, nullptr);
  w.End("lom:title");
  w.Start("lom:description");
  // The description has no field of its own: it repeats the first title pair and is not read back.
  if (m.title && m.title->GetCount() > 0)
    w.LanguageString(Utf8(m.title->GetLanguageAt(0)), GalleryXmlText(m.title->GetTextAt(0)));
  else
    w.LanguageString(kDefaultLanguage, kGalleryEmptyMark);
  w.End("lom:description");
  WritePairs(w, m.keywords, "lom:keyword");
  if (!IsEmptyGalleryText(m.sortKey)) {
    w.Start("kavragallery:sortoverride");
    // The sort key carries no language, so the fixed default fills the attribute.
    w.LanguageString(kDefaultLanguage, Utf8(m.sortKey));
    w.End("kavragallery:sortoverride");
  }
  WriteOptionalText(w, "kavragallery:originalid", m.originalId);
  WriteOptionalText(w, "kavragallery:showinlanguages", m.showInLanguages);
  WriteOptionalText(w, "kavragallery:hideinlanguages", m.hideInLanguages);
  w.End("lom:general");
}

void WriteTechnical(CGalleryXmlWriter& w, const CGalleryMetadata& m) {
  w.Start("lom:technical");
  w.TextElement("lom:format", m.format);
  std::vector<std::u16string> names;
  // The union of both version lists, so a program with both bounds gets one requirement holding
  // both.
  m.GetRequirementNames(names);
  for (const std::u16string& name : names) {
    w.Start("lom:requirement");
    w.Start("lom:orComposite");
    w.Start("lom:platform");
    w.SourceValue("lom:type", kBrowser);
    w.SourceValue("lom:name", WideToUtf8String(name));
    // Each bound is written only if its list has the name: with 3.0 in the minimum list alone,
    // only lom:minimumVersion appears.
    if (m.minimumVersions && m.minimumVersions->ContainsName(name))
      w.Element("lom:minimumVersion", Utf8(m.minimumVersions->GetValue(name)));
    if (m.maximumVersions && m.maximumVersions->ContainsName(name))
      w.Element("lom:maximumVersion", Utf8(m.maximumVersions->GetValue(name)));
    w.End("lom:platform");
    w.End("lom:orComposite");
    w.End("lom:requirement");
  }
  w.End("lom:technical");
}

void WriteRightsAndLifeCycle(CGalleryXmlWriter& w, const CGalleryMetadata& m) {
  // Rights and status are constants and are not read back; only time and version come from the
  // record.
  w.Start("lom:rights");
  w.SourceValue("lom:cost", "no");
  w.SourceValue("lom:copyrightAndOtherRestrictions", "yes");
  w.Start("lom:description");
  w.LanguageString(kDefaultLanguage, kGalleryEmptyMark);
  w.End("lom:description");
  w.End("lom:rights");
  w.Start("lom:lifeCycle");
  // Zero stands for an unknown time, so no element is written instead of a date in 1970.
  if (m.creationTime != 0)
    w.Element("kavragallery:creationdatetime", WideToUtf8String(FormatGalleryTime(m.creationTime, true)));
  w.Start("lom:version");
  w.LanguageString(kDefaultLanguage, GalleryXmlText(m.version));
  w.End("lom:version");
  w.SourceValue("lom:status", "final");
  w.End("lom:lifeCycle");
}

std::u16string Attribute16(const TiXmlElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value ? Utf8ToWideString(value) : std::u16string();
}

// Sets a text field from an element's text when it has one (a U+FEFF text as "").
template <class Setter>
void ReadTextInto(TiXmlElement* element, Setter set, bool onlyWhenNotEmpty = false) {
  std::u16string text;
  // No text to read means the setter is not called and the field keeps its value.
  if (!ReadGalleryXmlText(element, &text)) return;
  if (onlyWhenNotEmpty && text.empty()) return;
  set(text.c_str());
}

void ReadStrings(TiXmlElement* parent, CGalleryMultilingualString* into, bool dropEmptyTexts) {
  for (TiXmlElement* s = parent->FirstChildElement("lom:string"); s; s = s->NextSiblingElement("lom:string")) {
    const std::u16string language = Attribute16(s, "language");
    // A text is stored under its language, so one without a language is skipped.
    if (IsEmptyGalleryText(language.c_str())) continue;
    std::u16string text;
    // The result is not needed: when nothing is read, the text stays empty. Titles keep such a
    // pair, keywords drop it.
    ReadGalleryXmlText(s, &text);
    if (dropEmptyTexts && text.empty()) continue;
    into->Add(language.c_str(), text.c_str());
  }
}

void ReadRequirements(TiXmlElement* technical, CGalleryMetadata& m) {
  for (TiXmlElement* r = technical->FirstChildElement("lom:requirement"); r;
       r = r->NextSiblingElement("lom:requirement")) {
    TiXmlElement* platform = FindXmlChildPath(r, {"lom:orComposite", "lom:platform"});
    std::u16string type, name;
    // Requirements of another type, and ones without a type, are passed over; the comparison is
    // exact.
    if (!ReadGalleryXmlText(FindXmlChildPath(platform, {"lom:type", "lom:value"}), &type) || type != u"browser")
      continue;
    if (!ReadGalleryXmlText(FindXmlChildPath(platform, {"lom:name", "lom:value"}), &name) || name.empty()) continue;
    std::u16string version;
    if (ReadGalleryXmlText(FindXmlChildPath(platform, {"lom:minimumVersion"}), &version))
      m.minimumVersions->Add(name, version);
    // The variable is reused, and without the reset the minimum could linger into the maximum.
    version.clear();
    if (ReadGalleryXmlText(FindXmlChildPath(platform, {"lom:maximumVersion"}), &version))
      m.maximumVersions->Add(name, version);
  }
}

void AppendLanguageString(TiXmlElement* parent, const char16_t* language, const char16_t* text) {
  TiXmlElement string("lom:string");
  string.SetAttribute("language", GalleryXmlText(language));
  // TinyXML inserts a copy, so the text has to be set on the returned element; setting it on the
  // local one would change nothing in the tree.
  TiXmlElement* added = parent->InsertEndChild(string)->ToElement();
  SetGalleryXmlText(added, text);
}

// Looks up the first match afresh each round, because RemoveChild deletes the node and a pointer
// to it could not be used to step on.
void RemoveChildren(TiXmlElement* parent, const char* name) {
  while (TiXmlElement* child = parent->FirstChildElement(name)) parent->RemoveChild(child);
}

void UpdateRequirements(TiXmlElement* root, const CGalleryMetadata& m) {
  TiXmlElement* technical = EnsureXmlChildPath(root, {"lom:technical"});
  // Old requirements go first, otherwise each update would add another set.
  RemoveChildren(technical, "lom:requirement");
  // Placed after the removal, so that emptying both lists also empties the tree.
  if (m.minimumVersions->GetCount() == 0 && m.maximumVersions->GetCount() == 0) return;
  std::vector<std::u16string> names;
  m.GetRequirementNames(names);
  for (const std::u16string& name : names) {
    TiXmlElement* requirement = technical->InsertEndChild(TiXmlElement("lom:requirement"))->ToElement();
    TiXmlElement* platform = EnsureXmlChildPath(requirement, {"lom:orComposite", "lom:platform"});
    // The next call finds the lom:type element this one made sure of, so source and value end up
    // under one parent.
    SetGalleryXmlText(EnsureXmlChildPath(platform, {"lom:type", "lom:source"}), u"LOMv1.0");
    SetGalleryXmlText(EnsureXmlChildPath(platform, {"lom:type", "lom:value"}), u"browser");
    SetGalleryXmlText(EnsureXmlChildPath(platform, {"lom:name", "lom:source"}), u"LOMv1.0");
    SetGalleryXmlText(EnsureXmlChildPath(platform, {"lom:name", "lom:value"}), name.c_str());
    if (m.minimumVersions->ContainsName(name))
      SetGalleryXmlText(EnsureXmlChildPath(platform, {"lom:minimumVersion"}), m.minimumVersions->GetValue(name));
    if (m.maximumVersions->ContainsName(name))
      SetGalleryXmlText(EnsureXmlChildPath(platform, {"lom:maximumVersion"}), m.maximumVersions->GetValue(name));
  }
}

}  // namespace

void CGalleryMetadata::WriteLomRecord(CGalleryXmlWriter& w, bool omitDeclarations) const {
  w.Start("lom:lom");
  // A record that is a document of its own must declare its prefixes; inside a manifest the root
  // element has done so.
  if (!omitDeclarations) {
    w.Attribute("xmlns:lom", kLomNamespaceUri);
    w.Attribute("xmlns:kavragallery", kGalleryNamespaceUri);
  }
  WriteMetaMetadata(w);
  WriteGeneral(w, *this);
  WriteTechnical(w, *this);
  WriteRightsAndLifeCycle(w, *this);
  w.End("lom:lom");
}

HRESULT CGalleryMetadata::WriteLomRecord(IKAVRAXMLWriter* writer, bool omitDeclarations) const {
  if (!writer) return E_INVALIDARG;
  CGalleryXmlWriter w(writer);
  WriteLomRecord(w, omitDeclarations);
  return w.Result();
}

HRESULT CGalleryMetadata::ReadLomRecord(TiXmlElement* root) {
  if (!root) return E_INVALIDARG;
  TiXmlElement* general = root->FirstChildElement("lom:general");
  ReadTextInto(FindXmlChildPath(general, {"lom:identifier", "lom:entry"}),
               [&](const char16_t* t) { SetIdentifier(t); });
  // Cleared only when the element exists: a record without lom:title keeps the old title instead
  // of losing it.
  if (TiXmlElement* titles = FindXmlChildPath(general, {"lom:title"})) {
    title->Clear();
    ReadStrings(titles, title, false);
  }
  ReadTextInto(FindXmlChildPath(root, {"lom:lifeCycle", "lom:version", "lom:string"}),
               [&](const char16_t* t) { SetVersion(t); });
  // Here the test is on lom:general, so a record with that element and no keywords ends up with an
  // empty keyword list.
  if (general) {
    keywords->Clear();
    for (TiXmlElement* k = general->FirstChildElement("lom:keyword"); k; k = k->NextSiblingElement("lom:keyword"))
      ReadStrings(k, keywords, true);
  }
  if (TiXmlElement* technical = root->FirstChildElement("lom:technical")) {
    std::u16string text;
    ReadGalleryXmlText(technical->FirstChildElement("lom:format"), &text);
    SetFormat(text.c_str());
    ReadRequirements(technical, *this);
  }
  // An existing element clears the key first, and the setter runs only for a non-empty text. So an
  // empty element resets the key, while a missing one leaves it.
  if (TiXmlElement* sort = FindXmlChildPath(general, {"kavragallery:sortoverride"})) {
    ClearGalleryText(&sortKey);
    ReadTextInto(
        sort->FirstChildElement("lom:string"), [&](const char16_t* t) { SetSortKey(t); }, true);
  }
  if (TiXmlElement* created = FindXmlChildPath(root, {"lom:lifeCycle", "kavragallery:creationdatetime"})) {
    std::u16string text;
    ReadGalleryXmlText(created, &text);
    SetCreationTime(ParseGalleryTime(text.c_str()));
  }
  // Unlike the sort key, this field and the two language lists are not cleared: an empty element
  // leaves the present value.
  ReadTextInto(
      FindXmlChildPath(general, {"kavragallery:originalid"}), [&](const char16_t* t) { SetOriginalId(t); }, true);
  ReadTextInto(
      FindXmlChildPath(general, {"kavragallery:showinlanguages"}), [&](const char16_t* t) { SetShowInLanguages(t); },
      true);
  ReadTextInto(
      FindXmlChildPath(general, {"kavragallery:hideinlanguages"}), [&](const char16_t* t) { SetHideInLanguages(t); },
      true);
  return S_OK;
}

void CGalleryMetadata::UpdateLomRecord(TiXmlElement* root) const {
  if (!root) return;
  SetGalleryXmlText(EnsureXmlChildPath(root, {"lom:general", "lom:identifier", "lom:entry"}), identifier);
  TiXmlElement* titles = EnsureXmlChildPath(root, {"lom:general", "lom:title"});
  // Drops the child strings and, in TinyXML, keeps the element's own attributes.
  titles->Clear();
  for (int i = 0; i < title->GetCount(); ++i)
    AppendLanguageString(titles, title->GetLanguageAt(i), title->GetTextAt(i));
  SetGalleryXmlText(EnsureXmlChildPath(root, {"lom:lifeCycle", "lom:version", "lom:string"}), version);
  TiXmlElement* general = EnsureXmlChildPath(root, {"lom:general"});
  RemoveChildren(general, "lom:keyword");
  for (int i = 0; i < keywords->GetCount(); ++i) {
    TiXmlElement* keyword = general->InsertEndChild(TiXmlElement("lom:keyword"))->ToElement();
    AppendLanguageString(keyword, keywords->GetLanguageAt(i), keywords->GetTextAt(i));
  }
  // Written even when empty, unlike in WriteGeneral: an element left by an earlier save must lose
  // its old value, and reading it back then clears the key.
  SetGalleryXmlText(EnsureXmlChildPath(general, {"kavragallery:sortoverride", "lom:string"}), sortKey);
  SetGalleryXmlText(EnsureXmlChildPath(general, {"kavragallery:originalid"}), originalId);
  SetGalleryXmlText(EnsureXmlChildPath(general, {"kavragallery:showinlanguages"}), showInLanguages);
  SetGalleryXmlText(EnsureXmlChildPath(general, {"kavragallery:hideinlanguages"}), hideInLanguages);
  SetGalleryXmlText(EnsureXmlChildPath(root, {"lom:lifeCycle", "kavragallery:creationdatetime"}),
                    FormatGalleryTime(creationTime, true).c_str());
  SetGalleryXmlText(EnsureXmlChildPath(root, {"lom:technical", "lom:format"}), format);
  UpdateRequirements(root, *this);
}

HRESULT CGalleryMetadata::ReadMetadataFromPackage(const CFilePath& package) {
  TiXmlDocument document;
  const HRESULT hr =
      LoadXmlDocumentFromPackageEntry(package, QString::fromLatin1(kEntryName), kMaxMetadataEntryBytes, document);
  if (FAILED(hr)) return hr;
  return ReadLomRecord(GetXmlRootElement(&document));
}

HRESULT CGalleryMetadata::WriteMetadataFile(const CFilePath& package, bool fromScratch) const {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  // Starting with failure makes a request for a full record and an unreadable entry take the same
  // fallback below.
  HRESULT hr = E_FAIL;
  if (!fromScratch) {
    TiXmlDocument document;
    if (SUCCEEDED(LoadXmlDocumentFromPackageEntry(package, QString::fromLatin1(kEntryName), kMaxMetadataEntryBytes,
                                                  document))) {
      TiXmlElement* root = GetXmlRootElement(&document);
      // Elements from other programs survive only on this path; the fallback starts a new record.
      UpdateLomRecord(root);
      hr = writer->WriteDeclaration();
      if (SUCCEEDED(hr)) hr = writer->WriteXmlElement(root);
    }
  }
  std::string text = writer->GetString();
  if (FAILED(hr)) {
    CGalleryXmlWriter w(writer);
    w.Declaration();
    WriteLomRecord(w, false);
    if (FAILED(w.Result())) return w.Result();
    text = writer->GetString();
  }
  // Made exclusively, so no other process can hand us its file under this name.
  const CFilePath scratch = MakeUniqueTempPath(QStringLiteral(".xml"), QStringLiteral("metadata"));
  hr = WriteBufferToFile(scratch, text.data(), static_cast<DWORD>(text.size()), false);
  if (SUCCEEDED(hr) && !AddFileToZip(package, QString::fromLatin1(kEntryName), scratch)) hr = E_FAIL;
  // Reached after success and failure alike, so the scratch file is not left behind on purpose in
  // either case.
  DeleteFileForced(scratch);
  return SUCCEEDED(hr) ? S_OK : E_FAIL;
}
