// Repository records, the Repositories setting and gallery commands; see gallery_repository_info.h.
#include "gallery/store/gallery_repository_info.h"

#include <QFileInfo>
#include <algorithm>
#include <array>

#include "core/settings/settings_store.h"
#include "gallery/store/gallery_content_location.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_identifiers.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_manifest_list.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_text.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"

namespace {

// Reads, writes and searches the gallery's records in the settings store and turns command records
// into program starts. ReadGalleryRepositories lists a category's subkeys and lets Load fill one
// record from each. RunRepositoryCommand passes a record to ExpandCommandArguments, which gathers
// the node's placeholder values, splits the template and fills each argument on its own; the
// launcher then gets the finished vector. The table of command categories links node types to
// menus and also decides which records have their values read directly from the machine's key
// store.
QString GalleryKey() { return QString::fromUtf16(kGallerySettingsKey); }
QString RecordKey(const QString& category, const QString& name) {
  return GalleryKey() + u'\\' + category + u'\\' + name;
}

// The order must match the field arrays in Load and Save, which pair names and fields by index.
constexpr const char16_t* kValueNames[] = {u"ImsManifestXml", u"MetadataXml", u"AppPath", u"Args"};
constexpr char16_t kEnabledValue[] = u"Enabled";

// The shortcut menus by node type, then the tools menu: the categories whose records name programs.
struct CCommandCategory {
  int32_t nodeType;
  const char16_t* category;
};
// Type 0 marks the tools menu, which belongs to no kind of node: IsGalleryCommandCategory accepts
// its entry, while GetCommandCategory passes over it.
constexpr CCommandCategory kCommandCategories[] = {
    {kGalleryItemNode, u"FileShortcutMenu"},
    {kGalleryFolderNode, u"ActivityShortcutMenu"},
    {kGalleryOrganizationNode, u"OrganizationShortcutMenu"},
    {kGalleryManifestNode, u"ManifestShortcutMenu"},
    {kGalleryContentLocationNode, u"RepositoryShortcutMenu"},
    {0, kToolsMenuCategory},
};
static_assert(std::size(kCommandCategories) == 6, "five shortcut menus and the tools menu");

// Reads a value of a record: command records from the machine's key store itself, others through
// the settings store (which may keep them in the user's INI file).
QString ReadRecordString(const QString& category, const QString& key, const char16_t* name) {
  if (IsGalleryCommandCategory(category))
    return ReadRegistryString(HKEY_LOCAL_MACHINE, key, QString::fromUtf16(name), QString());
  return GetSettingString(GalleryRepositoryScope(category), key, QString::fromUtf16(name), QString());
}

// Chooses the store as ReadRecordString does, so a record's flag and texts come from the same
// place. The default of 0 leaves a record without the value disabled.
int ReadRecordInt(const QString& category, const QString& key, const char16_t* name) {
  if (IsGalleryCommandCategory(category))
    return ReadRegistryDword(HKEY_LOCAL_MACHINE, key, QString::fromUtf16(name), 0);
  return GetSettingInt(GalleryRepositoryScope(category), key, QString::fromUtf16(name), 0);
}

// A missing path passes, so a caller that needs the path to exist must test that itself. An
// existing one must belong to user id 0 and be writable by neither its group nor others.
bool OwnedByRootAndClosed(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return true;
  return info.ownerId() == 0 && !(info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

}  // namespace

int GalleryRepositoryScope(const QString& category) {
  return category == QString::fromUtf16(kPersonalTeamContentCategory) ? 1 : 0;
}

bool IsGalleryCommandCategory(const QString& category) {
  for (const CCommandCategory& entry : kCommandCategories)
    if (category == QString::fromUtf16(entry.category)) return true;
  return false;
}

// The folder has to exist, but keys.json may be absent. The folder is checked as well as the file
// because whoever can write a folder can replace the files in it, whatever their own permissions
// are.
bool IsMachineKeyStoreTrusted() {
  const QString folder = QString::fromStdString(platform::RegistryFolder(HKEY_LOCAL_MACHINE));
  return QFileInfo(folder).isDir() && OwnedByRootAndClosed(folder) && OwnedByRootAndClosed(folder + "/keys.json");
}

// The enabled flag has no part in this, so a disabled record can still be usable.
bool CGalleryRepositoryInfo::IsUsable() const {
  return !imsManifestXml.isEmpty() || (!metadataXml.isEmpty() && !appPath.isEmpty());
}

// Overwrites every field, even when the result is S_FALSE, so an object can be loaded again
// without keeping old values.
HRESULT CGalleryRepositoryInfo::Load(const QString& newCategory, const QString& newName) {
  category = newCategory;
  name = newName;
  const QString key = RecordKey(category, name);
  std::array<QString*, 4> fields = {&imsManifestXml, &metadataXml, &appPath, &args};
  for (size_t i = 0; i < fields.size(); ++i) *fields[i] = ReadRecordString(category, key, kValueNames[i]);
  enabled = ReadRecordInt(category, key, kEnabledValue) != 0;
  return IsUsable() ? S_OK : S_FALSE;
}

// Stops at the first error; values written before it stay in the store.
HRESULT CGalleryRepositoryInfo::Save() const {
  const int scope = GalleryRepositoryScope(category);
  const QString key = RecordKey(category, name);
  const std::array<const QString*, 4> fields = {&imsManifestXml, &metadataXml, &appPath, &args};
  for (size_t i = 0; i < fields.size(); ++i)
    if (const DWORD error = SetSettingString(scope, key, QString::fromUtf16(kValueNames[i]), *fields[i]))
      return HRESULT_FROM_WIN32(error);
  const DWORD error = SetSettingInt(scope, key, QString::fromUtf16(kEnabledValue), enabled ? 1 : 0);
  return error ? HRESULT_FROM_WIN32(error) : S_OK;
}

// Only the stored key goes; the fields of this object keep their values.
HRESULT CGalleryRepositoryInfo::DeleteSettings() const {
  const DWORD error = DeleteSettingKey(GalleryRepositoryScope(category), RecordKey(category, name));
  return error ? HRESULT_FROM_WIN32(error) : S_OK;
}

HRESULT ReadGalleryRepositories(const QString& category, CGalleryRepositoryArray& records) {
  // Checked before any subkey is listed: a command category whose key store fails the test adds no
  // records, while other categories skip the test.
  if (!IsGalleryCommandCategory(category) || IsMachineKeyStoreTrusted()) {
    QStringList names;
    EnumSettingSubkeys(GalleryRepositoryScope(category), GalleryKey() + u'\\' + category, names);
    for (const QString& name : names) {
      CGalleryRepositoryInfo record;
      // S_FALSE is a success code too, so SUCCEEDED would let unusable records in.
      if (record.Load(category, name) == S_OK) records.push_back(record);
    }
  }
  return records.empty() ? S_FALSE : S_OK;
}

// Both sides go through the same normalization, so different spellings that it maps to one key
// count as the same manifest.
int FindGalleryRepository(const CGalleryRepositoryArray& records, const CFilePath& path) {
  const QString key = NormalizeGalleryFilePath(path);
  for (size_t i = 0; i < records.size(); ++i)
    if (NormalizeGalleryFilePath(CFilePath(records[i].imsManifestXml)) == key) return int(i);
  return -1;
}

int FindGalleryRepositoryByName(const CGalleryRepositoryArray& records, const QString& name) {
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

HRESULT GetIdentifierHost(const QString& identifier, QString* host) {
  static const QString kPrefix = QStringLiteral("http://");
  if (!host || identifier.isEmpty() || !identifier.startsWith(kPrefix)) return E_FAIL;
  const qsizetype slash = identifier.indexOf(u'/', kPrefix.size());
  if (slash < 0) return E_FAIL;
  const QString found = identifier.mid(kPrefix.size(), slash - kPrefix.size());
  const QString ownHost = QString::fromUtf16(kGalleryIdentifierPrefix).mid(kPrefix.size());
  if (ownHost.startsWith(found)) return E_FAIL;
  *host = found;
  return S_OK;
}

QStringList ReadTeamContentSetting() {
  const QString text = GetSettingString(1, GalleryKey(), QString::fromUtf16(kRepositoriesValue), QString());
  return text.split(u'|', Qt::SkipEmptyParts);
}

// The separator is not escaped, so a part must not contain "|" or it is read back as two.
void WriteTeamContentSetting(const QStringList& parts) {
  SetSettingString(1, GalleryKey(), QString::fromUtf16(kRepositoriesValue), parts.join(u'|'));
}

// Appends to the vector without clearing it, and tests each folder on disk at the time of the
// call.
void ReadTeamContentFolders(std::vector<CFolderPath>& folders) {
  for (const QString& part : ReadTeamContentSetting()) {
    const CFolderPath folder(part);
    if (folder.IsExistingAbsolutePath() && QFileInfo(folder.ToString()).isDir())
      folders.push_back(CFolderPath(CleanGalleryPath(folder.ToString())));
  }
}

QString GetCommandCategory(const CGalleryObject* node) {
  const int32_t type = CGalleryObject::GetType(node);
  // The test for 0 keeps a node whose type is 0 from being given the tools menu's category.
  for (const CCommandCategory& entry : kCommandCategories)
    if (entry.nodeType != 0 && entry.nodeType == type) return QString::fromUtf16(entry.category);
  return QString();
}

namespace {

// The placeholders' values for a node: each is set only where the node's kind reaches it.
struct CPlaceholderValues {
  std::vector<std::pair<std::u16string, std::u16string>> values;
  void Set(const char16_t* name, const QString& value) { values.emplace_back(name, value.toStdU16String()); }
  // A null text becomes an empty value, since a string cannot be built from a null pointer.
  void Set(const char16_t* name, const char16_t* value) { values.emplace_back(name, value ? value : u""); }
  // Null means that the name has no value for this node, which differs from an empty value:
  // FillPlaceholders keeps the first in the text and replaces the second with nothing. The pointer
  // is valid only until the next Set.
  const std::u16string* Find(std::u16string_view name) const {
    for (const auto& [key, value] : values)
      if (key == name) return &value;
    return nullptr;
  }
};

// The last link of the chain from item to folder, organization and manifest. Each helper adds its
// own values and calls the next, and a null parent ends the chain, leaving the remaining names
// unset.
void AddManifestValues(CPlaceholderValues& v, const CGalleryManifest* manifest) {
  if (!manifest) return;
  v.Set(u"MANIFESTID", CGalleryObject::GetIdentifier(manifest));
  v.Set(u"IMSMANIFESTXML", GalleryTextToQString(manifest->GetPath()));
  v.Set(u"CONTENTDIR", manifest->GetFolder().ToString());
}

void AddOrganizationValues(CPlaceholderValues& v, const CGalleryOrganization* organization) {
  if (!organization) return;
  v.Set(u"ORGANIZATIONID", CGalleryObject::GetIdentifier(organization));
  AddManifestValues(v, organization->GetManifest());
}

void AddFolderValues(CPlaceholderValues& v, const CGalleryFolder* folder) {
  if (!folder) return;
  v.Set(u"ACTIVITYID", CGalleryObject::GetIdentifier(folder));
  AddOrganizationValues(v, folder->GetOrganization());
}

// An item gets the values of all its parents, while an organization gets only its own and its
// manifest's. With no node the paths come from the record itself. The language, metadata path and
// version are set in every case.
CPlaceholderValues PlaceholderValues(const CGalleryRepositoryInfo& record, const CGalleryObject* node) {
  CPlaceholderValues v;
  switch (node ? CGalleryObject::GetType(node) : 0) {
    case 0:
      v.Set(u"IMSMANIFESTXML", record.imsManifestXml);
      v.Set(u"CONTENTDIR", CFilePath(record.imsManifestXml).GetFolder().ToString());
      break;
    case kGalleryItemNode: {
      const auto* item = static_cast<const CGalleryItem*>(node);
      v.Set(u"FILEID", CGalleryObject::GetIdentifier(item));
      v.Set(u"HREF", item->GetHref());
      v.Set(u"HREFFILEPATH", item->GetFilePath().ToString());
      AddFolderValues(v, item->GetFolder());
      break;
    }
    case kGalleryFolderNode: AddFolderValues(v, static_cast<const CGalleryFolder*>(node)); break;
    case kGalleryOrganizationNode: AddOrganizationValues(v, static_cast<const CGalleryOrganization*>(node)); break;
    case kGalleryManifestNode: AddManifestValues(v, static_cast<const CGalleryManifest*>(node)); break;
    case kGalleryContentLocationNode:
      v.Set(u"CONTENTDIR", GalleryTextToQString(static_cast<const CGalleryContentLocation*>(node)->GetPath()));
      break;
    default: break;
  }
  v.Set(u"LANG", GetGalleryLanguage());
  v.Set(u"METADATAXML", record.metadataXml);
  v.Set(u"VER", kGalleryCommandVersion);
  return v;
}

// One pass over the argument: a "%NAME%" with a value is replaced, and the replacement is never
// read again, so a value cannot bring in another placeholder.
std::u16string FillPlaceholders(std::u16string_view argument, const CPlaceholderValues& values) {
  std::u16string filled;
  size_t at = 0;
  while (at < argument.size()) {
    const size_t open = argument.find(u'%', at);
    const size_t close = open == std::u16string_view::npos ? open : argument.find(u'%', open + 1);
    if (close == std::u16string_view::npos) break;
    filled.append(argument.substr(at, open - at));
    if (const std::u16string* value = values.Find(argument.substr(open + 1, close - open - 1))) {
      filled.append(*value);
      at = close + 1;
    } else {
      filled.push_back(u'%');
      // Moves past the opening sign only, because the closing one may open the next placeholder.
      at = open + 1;
    }
  }
  // Copies what follows the last replacement, including a "%" that has no partner.
  filled.append(argument.substr(std::min(at, argument.size())));
  return filled;
}

}  // namespace

// The flag inArgument is kept apart from the text so that "" yields an empty argument. A quote
// inside a word only switches grouping: a"b c"d is the single argument ab cd. If a quote is never
// closed, the rest of the text belongs to the last argument.
std::vector<std::u16string> SplitGalleryCommandLine(std::u16string_view text) {
  std::vector<std::u16string> arguments;
  std::u16string current;
  bool inArgument = false, quoted = false;
  for (size_t i = 0; i < text.size();) {
    const char16_t c = text[i];
    if (c == u'\\') {
      size_t slashes = 0;
      while (i < text.size() && text[i] == u'\\') ++slashes, ++i;
      if (i < text.size() && text[i] == u'"') {
        // Three backslashes and a quote give one backslash and a literal quote. With two, one
        // backslash is kept and the quote is left unread, so the next turn of the loop treats it
        // as a grouping quote.
        current.append(slashes / 2, u'\\');
        if (slashes % 2) current.push_back(u'"'), ++i;
      } else {
        current.append(slashes, u'\\');
      }
      inArgument = true;
    } else if (c == u'"') {
      quoted = !quoted;
      inArgument = true;
      ++i;
    } else if ((c == u' ' || c == u'\t') && !quoted) {
      if (inArgument) arguments.push_back(current);
      current.clear();
      inArgument = false;
      ++i;
    } else {
      current.push_back(c);
      inArgument = true;
      ++i;
    }
  }
  if (inArgument) arguments.push_back(current);
  return arguments;
}

// Splitting has to come before filling: "-f %HREF%" with the value "a b.png" gives the two
// arguments "-f" and "a b.png", where the other order would give three.
std::vector<std::u16string> ExpandCommandArguments(const CGalleryRepositoryInfo& record, const CGalleryObject* node) {
  const CPlaceholderValues values = PlaceholderValues(record, node);
  std::vector<std::u16string> arguments = SplitGalleryCommandLine(record.args.toStdU16String());
  for (std::u16string& argument : arguments) argument = FillPlaceholders(argument, values);
  return arguments;
}

CGalleryProgramLauncher DefaultGalleryProgramLauncher() {
  return [](const std::vector<std::u16string>& arguments) {
    platform::CProcess process;
    return process.Start(arguments);  // the program keeps running when the object goes
  };
}

HRESULT RunRepositoryCommand(const CGalleryRepositoryInfo& record, const CGalleryObject* node,
                             const CGalleryProgramLauncher& launcher) {
  // An empty std::function throws when it is called, so it is refused here.
  if (record.appPath.isEmpty() || !launcher) return E_FAIL;
  // The program path goes in whole as the first element; it is neither split nor searched for
  // placeholders, so it may contain blanks.
  std::vector<std::u16string> arguments{record.appPath.toStdU16String()};
  for (std::u16string& argument : ExpandCommandArguments(record, node)) arguments.push_back(std::move(argument));
  return launcher(arguments) ? S_OK : E_FAIL;
}
