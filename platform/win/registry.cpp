#include "platform/win/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/errors.h"
#include "platform/win/file_replacement.h"
#include "platform/win/text.h"

namespace {

QString ToQ(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
std::u16string FromQ(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}
std::u16string Fold(std::u16string_view s) { return FromQ(ToQ(s).toCaseFolded()); }

struct Value {
  std::u16string name;
  std::u16string folded;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct Key {
  std::u16string name;
  std::u16string folded;
  LONGLONG lastWrite = 0;
  std::vector<Value> values;                  // in creation order
  std::vector<std::unique_ptr<Key>> subkeys;  // in folded-name order

  Key* Child(std::u16string_view foldedName) const {
    auto it = LowerBound(foldedName);
    return (it != subkeys.end() && (*it)->folded == foldedName) ? it->get() : nullptr;
  }
  std::vector<std::unique_ptr<Key>>::const_iterator LowerBound(std::u16string_view foldedName) const {
    return std::lower_bound(subkeys.begin(), subkeys.end(), foldedName,
                            [](const std::unique_ptr<Key>& k, std::u16string_view f) { return k->folded < f; });
  }
  Key* AddChild(std::u16string_view childName) {
    auto child = std::make_unique<Key>();
    child->name = childName;
    child->folded = Fold(childName);
    child->lastWrite = platform::Clock().UnixTimeMilliseconds();
    Key* raw = child.get();
    subkeys.insert(LowerBound(child->folded), std::move(child));
    Touch();
    return raw;
  }
  bool RemoveChild(std::u16string_view foldedName) {
    auto it = LowerBound(foldedName);
    if (it == subkeys.end() || (*it)->folded != foldedName) return false;
    subkeys.erase(it);
    Touch();
    return true;
  }
  Value* FindValue(std::u16string_view foldedName) {
    for (Value& v : values)
      if (v.folded == foldedName) return &v;
    return nullptr;
  }
  void Touch() { lastWrite = platform::Clock().UnixTimeMilliseconds(); }
};

using KeyPath = std::vector<std::u16string>;  // folded components

// Splits "A\B\C" into its folded components; empty components are skipped.
KeyPath SplitPath(LPCWSTR subKey, std::vector<std::u16string>* names = nullptr) {
  KeyPath path;
  if (!subKey) return path;
  std::u16string_view s(subKey);
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(u'\\', start);
    if (end == std::u16string_view::npos) end = s.size();
    if (end > start) {
      std::u16string_view part = s.substr(start, end - start);
      path.push_back(Fold(part));
      if (names) names->emplace_back(part);
    }
    start = end + 1;
  }
  return path;
}

// ---- persistence -------------------------------------------------------------------------

QJsonObject ValueToJson(const Value& v) {
  QJsonObject o;
  o["name"] = ToQ(v.name);
  o["type"] = static_cast<qint64>(v.type);
  const size_t n = v.data.size();
  bool asText = (v.type == REG_SZ || v.type == REG_EXPAND_SZ) && n >= 2 && n % 2 == 0 && v.data[n - 1] == 0 &&
                v.data[n - 2] == 0;
  if (asText) {
    std::u16string text(n / 2 - 1, u'\0');
    std::memcpy(text.data(), v.data.data(), n - 2);
    asText = text.find(u'\0') == std::u16string::npos;
    if (asText) o["text"] = ToQ(text);
  }
  if (!asText) {
    if (v.type == REG_DWORD && n == 4) {
      DWORD d;
      std::memcpy(&d, v.data.data(), 4);
      o["dword"] = static_cast<qint64>(d);
    } else {
      o["base64"] = QString::fromLatin1(
          QByteArray(reinterpret_cast<const char*>(v.data.data()), static_cast<qsizetype>(n)).toBase64());
    }
  }
  return o;
}

QJsonObject KeyToJson(const Key& k) {
  QJsonObject o;
  o["name"] = ToQ(k.name);
  o["time"] = static_cast<qint64>(k.lastWrite);
  QJsonArray values, keys;
  for (const Value& v : k.values) values.append(ValueToJson(v));
  for (const auto& sub : k.subkeys) keys.append(KeyToJson(*sub));
  if (!values.isEmpty()) o["values"] = values;
  if (!keys.isEmpty()) o["keys"] = keys;
  return o;
}

// A name as the calls can give it: they take null-ended names, so a name stored with a null (a
// file written by hand or by another program) ends at its first null.
std::u16string NameFromJson(const QJsonObject& o) {
  std::u16string name = FromQ(o["name"].toString());
  return name.substr(0, name.find(u'\0'));
}

bool ValueFromJson(const QJsonObject& o, Value& v) {
  v.name = NameFromJson(o);
  v.folded = Fold(v.name);
  v.type = static_cast<DWORD>(o["type"].toInteger());
  if (o.contains("text")) {
    std::u16string text = FromQ(o["text"].toString());
    v.data.resize((text.size() + 1) * 2);
    std::memcpy(v.data.data(), text.c_str(), v.data.size());
  } else if (o.contains("dword")) {
    DWORD d = static_cast<DWORD>(o["dword"].toInteger());
    v.data.resize(4);
    std::memcpy(v.data.data(), &d, 4);
  } else if (o.contains("base64")) {
    auto decoded = QByteArray::fromBase64Encoding(o["base64"].toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return false;
    v.data.assign(decoded.decoded.begin(), decoded.decoded.end());
  } else {
    return false;
  }
  return true;
}

// Adds a value unless the key holds one of that name already: of two values of one name in a
// file, the first is the one every call sees, so it is the one that stays.
void AddValue(Key& k, Value v) {
  if (!k.FindValue(v.folded)) k.values.push_back(std::move(v));
}

// Puts the subkeys in name order and merges the subkeys of one name that a file may hold (a store
// written by hand or by another program): the first keeps its name, and the values and subkeys
// of the others join it.
void SortAndMergeSubkeys(Key& k) {
  std::stable_sort(k.subkeys.begin(), k.subkeys.end(),
                   [](const std::unique_ptr<Key>& a, const std::unique_ptr<Key>& b) { return a->folded < b->folded; });
  std::vector<std::unique_ptr<Key>> merged;
  std::vector<Key*> grown;  // keys that took subkeys of a duplicate, to be sorted and merged in turn
  for (auto& sub : k.subkeys) {
    if (merged.empty() || merged.back()->folded != sub->folded) {
      merged.push_back(std::move(sub));
      continue;
    }
    Key& first = *merged.back();
    for (Value& v : sub->values) AddValue(first, std::move(v));
    if (!sub->subkeys.empty() && (grown.empty() || grown.back() != &first)) grown.push_back(&first);
    for (auto& child : sub->subkeys) first.subkeys.push_back(std::move(child));
    first.lastWrite = std::max(first.lastWrite, sub->lastWrite);
  }
  k.subkeys = std::move(merged);
  for (Key* key : grown) SortAndMergeSubkeys(*key);
}

bool KeyFromJson(const QJsonObject& o, Key& k, int depth) {
  if (depth > 512) return false;
  k.name = NameFromJson(o);
  k.folded = Fold(k.name);
  k.lastWrite = o["time"].toInteger();
  for (const QJsonValue& jv : o["values"].toArray()) {
    Value v;
    if (!jv.isObject() || !ValueFromJson(jv.toObject(), v)) return false;
    AddValue(k, std::move(v));
  }
  for (const QJsonValue& jk : o["keys"].toArray()) {
    auto sub = std::make_unique<Key>();
    if (!jk.isObject() || !KeyFromJson(jk.toObject(), *sub, depth + 1)) return false;
    k.subkeys.push_back(std::move(sub));
  }
  SortAndMergeSubkeys(k);
  return true;
}

struct FileIdentity {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long long mtimeNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const std::string& file) {
  struct stat st;
  FileIdentity id;
  if (::stat(file.c_str(), &st) == 0) {
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  }
  return id;
}

bool MakeFolders(const std::string& folder, mode_t mode) {
  if (folder.empty()) return false;
  struct stat st;
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash), mode)) return false;
  return ::mkdir(folder.c_str(), mode) == 0 || errno == EEXIST;
}

// Write permission judged from the mode bits alone, so that it holds for root too.
bool ModeGrantsWrite(const struct stat& st) {
  if (st.st_uid == ::geteuid()) return st.st_mode & S_IWUSR;
  if (st.st_gid == ::getegid()) return st.st_mode & S_IWGRP;
  return st.st_mode & S_IWOTH;
}

class Hive {
 public:
  Hive(const char* envName, bool user) : m_envName(envName), m_user(user) {}

  std::string Folder() const {
    if (const char* env = std::getenv(m_envName); env && *env) return env;
    if (!m_user) return "/etc/pagora/registry";
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/pagora/registry";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/pagora/registry";
  }
  std::string File() const { return Folder() + "/keys.json"; }

  // Loads the store when it changed on disk since it was last read.
  void Refresh() {
    std::string file = File();
    FileIdentity id = IdentityOf(file);
    if (m_loaded && id == m_identity && file == m_file) return;
    m_file = file;
    m_identity = id;
    m_loaded = true;
    m_corrupt = false;
    m_root = std::make_unique<Key>();
    if (!id.exists) return;
    QFile f(QString::fromStdString(file));
    Key parsed;
    QJsonParseError error{};
    QJsonDocument doc;
    if (f.open(QIODevice::ReadOnly)) doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !KeyFromJson(doc.object()["root"].toObject(), parsed, 0)) {
      // A damaged store is left as it is: nothing is read from it and nothing overwrites it.
      m_corrupt = true;
      return;
    }
    *m_root = std::move(parsed);
  }

  Key& Root() { return *m_root; }
  bool Corrupt() const { return m_corrupt; }

  bool Writable() {
    std::string folder = Folder();
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) {
      if (!MakeFolders(folder, m_user ? 0700 : 0755)) return false;
      if (::stat(folder.c_str(), &st) != 0) return false;
    }
    return S_ISDIR(st.st_mode) && ModeGrantsWrite(st);
  }

  // Runs a change under the store's lock between processes, and saves it; inside a batch the
  // lock is kept from the first change to the batch's end, and the save waits for that end.
  LONG Change(const std::function<LONG(Key&, bool& changed)>& change) {
    if (!Writable()) return ERROR_ACCESS_DENIED;
    const bool batched = m_batchDepth > 0;
    int lockFd = batched ? m_batchLockFd : -1;
    if (lockFd < 0) {
      lockFd = LockStore();
      if (lockFd < 0) return ERROR_ACCESS_DENIED;
      if (batched) m_batchLockFd = lockFd;
    }
    Refresh();
    LONG result;
    if (m_corrupt) {
      result = ERROR_REGISTRY_CORRUPT;
    } else {
      bool changed = false;
      result = change(*m_root, changed);
      if (changed && batched) {
        m_batchUnsaved = true;
      } else if (changed) {
        result = SaveOrDrop(result);
      }
    }
    if (!batched) Unlock(lockFd);
    return result;
  }

  void BeginBatch() { ++m_batchDepth; }
  // Saves what the batch changed when the outermost batch ends; a failed save drops the changes.
  LONG EndBatch() {
    if (m_batchDepth == 0 || --m_batchDepth > 0) return ERROR_SUCCESS;
    LONG result = ERROR_SUCCESS;
    if (m_batchUnsaved) result = SaveOrDrop(ERROR_SUCCESS);
    m_batchUnsaved = false;
    if (m_batchLockFd >= 0) Unlock(m_batchLockFd);
    m_batchLockFd = -1;
    return result;
  }

  // As a new process: nothing loaded and no batch open. The batch's lock is left to the process
  // that holds it (a forked copy shares it, so only this copy's handle is closed).
  void Forget() {
    m_loaded = false;
    m_batchDepth = 0;
    m_batchUnsaved = false;
    if (m_batchLockFd >= 0) ::close(m_batchLockFd);
    m_batchLockFd = -1;
  }

 private:
  int LockStore() {
    std::string lockPath = Folder() + "/keys.lock";
    int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd >= 0) ::flock(lockFd, LOCK_EX);
    return lockFd;
  }
  static void Unlock(int lockFd) {
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
  }
  LONG SaveOrDrop(LONG result) {
    LONG saved = Save();
    if (saved == ERROR_SUCCESS) return result;
    m_loaded = false;  // drop the unsaved change
    return saved;
  }

  LONG Save() {
    QJsonObject doc;
    doc["format"] = "pagora-registry";
    doc["version"] = 1;
    doc["root"] = KeyToJson(*m_root);
    QByteArray bytes = QJsonDocument(doc).toJson(QJsonDocument::Indented);
    std::string file = File();
    // Through a link to the file it names; a read-only store is refused (ERROR_ACCESS_DENIED).
    const std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (DWORD error = platform::ReplaceFileContent(file, text, m_user ? 0600 : 0644)) return static_cast<LONG>(error);
    m_identity = IdentityOf(file);
    return ERROR_SUCCESS;
  }

  const char* m_envName;
  bool m_user;
  bool m_loaded = false;
  bool m_corrupt = false;
  std::string m_file;
  FileIdentity m_identity;
  std::unique_ptr<Key> m_root = std::make_unique<Key>();
  int m_batchDepth = 0;
  int m_batchLockFd = -1;
  bool m_batchUnsaved = false;
};

std::recursive_mutex g_mutex;
Hive g_userHive("PAGORA_USER_REGISTRY", true);
Hive g_machineHive("PAGORA_MACHINE_REGISTRY", false);

struct Handle {
  Hive* hive;
  KeyPath path;
  REGSAM access;
};
std::unordered_set<Handle*>& LiveHandles() {
  static auto* handles = new std::unordered_set<Handle*>();
  return *handles;
}

constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;
constexpr REGSAM kFullRights = KEY_ALL_ACCESS;

const KeyPath& ClassesPath() {
  static const KeyPath path{u"software", u"classes"};
  return path;
}

// What a handle stands for: its store, the path of its key and the rights it was opened with.
struct Target {
  Hive* hive = nullptr;
  KeyPath path;
  REGSAM access = 0;
  bool predefined = false;
};

LONG Resolve(HKEY key, Target& t) {
  if (key == HKEY_CURRENT_USER) {
    t = {&g_userHive, {}, kFullRights, true};
  } else if (key == HKEY_LOCAL_MACHINE) {
    t = {&g_machineHive, {}, kFullRights, true};
  } else if (key == HKEY_CLASSES_ROOT) {
    t = {&g_userHive, ClassesPath(), kFullRights, true};
  } else {
    auto* h = reinterpret_cast<Handle*>(key);
    if (!h || !LiveHandles().count(h)) return ERROR_INVALID_HANDLE;
    t = {h->hive, h->path, h->access, false};
  }
  return ERROR_SUCCESS;
}

Key* Walk(Key& root, const KeyPath& path, size_t count) {
  Key* k = &root;
  for (size_t i = 0; i < count && k; ++i) k = k->Child(path[i]);
  return k;
}

// The key a handle stands for, after the store has been brought up to date.
LONG KeyOf(const Target& t, Key*& out) {
  t.hive->Refresh();
  out = Walk(t.hive->Root(), t.path, t.path.size());
  if (out) return ERROR_SUCCESS;
  // The predefined roots always exist; the classes root appears on first use.
  if (t.predefined) {
    static Key empty;
    empty = Key{};
    out = &empty;
    return ERROR_SUCCESS;
  }
  return ERROR_KEY_DELETED;
}

std::u16string BaseName(const std::u16string& folded) {
  if (folded == u"software") return u"Software";
  if (folded == u"classes") return u"Classes";
  return folded;
}

// Creates the key at path (and its parents); tells whether anything was created.
Key* Create(Key& root, const KeyPath& path, const std::vector<std::u16string>& names, size_t namesFrom, bool& created) {
  Key* k = &root;
  for (size_t i = 0; i < path.size(); ++i) {
    Key* child = k->Child(path[i]);
    if (!child) {
      // Below a handle's own key the caller's names are used; the handle's own path exists
      // already, except for the classes root's "Software\Classes" on first use.
      std::u16string name = i >= namesFrom ? names[i - namesFrom] : BaseName(path[i]);
      child = k->AddChild(name);
      created = true;
    }
    k = child;
  }
  return k;
}

HKEY NewHandle(Hive* hive, KeyPath path, REGSAM access) {
  auto* h = new Handle{hive, std::move(path), access};
  LiveHandles().insert(h);
  return reinterpret_cast<HKEY>(h);
}

REGSAM Granted(REGSAM asked, Hive* hive, bool& denied) {
  denied = false;
  asked &= ~(KEY_WOW64_32KEY | KEY_WOW64_64KEY);
  bool writable = hive->Writable();
  if (asked & MAXIMUM_ALLOWED) return writable ? kFullRights : KEY_READ;
  if ((asked & kWriteRights) && !writable) denied = true;
  return asked;
}

LONG CopyData(const Value& v, LPDWORD type, LPBYTE data, LPDWORD dataBytes) {
  if (type) *type = v.type;
  if (!dataBytes) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  DWORD size = static_cast<DWORD>(v.data.size());
  if (!data) {
    *dataBytes = size;
    return ERROR_SUCCESS;
  }
  if (*dataBytes < size) {
    *dataBytes = size;
    return ERROR_MORE_DATA;
  }
  if (size) std::memcpy(data, v.data.data(), size);
  *dataBytes = size;
  return ERROR_SUCCESS;
}

LONG CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD chars) {
  if (!chars || !buffer) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > *chars) return ERROR_MORE_DATA;
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = 0;
  *chars = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// The handle's path with the components of the subkey below it (and the subkey's own names).
KeyPath Below(const Target& t, LPCWSTR subKey, std::vector<std::u16string>* names = nullptr) {
  KeyPath path = t.path;
  for (auto& part : SplitPath(subKey, names)) path.push_back(std::move(part));
  return path;
}

// What a call answers for a key below the handle that is not there: the handle's own key may be gone.
LONG MissingBelow(const Target& t) {
  if (!t.predefined && !Walk(t.hive->Root(), t.path, t.path.size())) return ERROR_KEY_DELETED;
  return ERROR_FILE_NOT_FOUND;
}

// Runs a call under the process lock on what the handle stands for, once the handle has been
// resolved and found to hold the rights the call needs (none for 0).
template <typename Call>
LONG OnHandle(HKEY key, REGSAM needed, Call&& call) {
  std::lock_guard lock(g_mutex);
  Target t;
  if (LONG r = Resolve(key, t)) return r;
  if ((t.access & needed) != needed) return ERROR_ACCESS_DENIED;
  return call(t);
}

// The same for calls that read the handle's own key, as the store on disk has it now.
template <typename Call>
LONG OnKey(HKEY key, REGSAM needed, Call&& call) {
  return OnHandle(key, needed, [&](Target& t) -> LONG {
    Key* k;
    if (LONG r = KeyOf(t, k)) return r;
    return call(t, *k);
  });
}

LONG DeleteKey(HKEY key, LPCWSTR subKey, bool tree) {
  return OnHandle(key, 0, [&](Target& t) -> LONG {
    KeyPath path = Below(t, subKey);
    // A tree deletion of the handle's own key empties it and keeps it.
    const bool keepSelf = tree && path.size() == t.path.size();
    if (path.empty() && !keepSelf) return ERROR_ACCESS_DENIED;  // a root cannot be deleted
    t.hive->Refresh();
    Key* k = Walk(t.hive->Root(), path, path.size());
    if (!k) return MissingBelow(t);
    if (!tree && !k->subkeys.empty()) return ERROR_ACCESS_DENIED;
    if (keepSelf && k->subkeys.empty() && k->values.empty()) return ERROR_SUCCESS;
    return t.hive->Change([&](Key& root, bool& changed) -> LONG {
      if (keepSelf) {
        Key* self = Walk(root, path, path.size());
        if (!self) return ERROR_FILE_NOT_FOUND;
        self->subkeys.clear();
        self->values.clear();
        self->Touch();
        changed = true;
        return ERROR_SUCCESS;
      }
      Key* parent = Walk(root, path, path.size() - 1);
      if (!parent) return ERROR_FILE_NOT_FOUND;
      Key* self = parent->Child(path.back());
      if (!self) return ERROR_FILE_NOT_FOUND;
      if (!tree && !self->subkeys.empty()) return ERROR_ACCESS_DENIED;
      parent->RemoveChild(path.back());
      changed = true;
      return ERROR_SUCCESS;
    });
  });
}

}  // namespace

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return OnHandle(key, 0, [&](Target& t) -> LONG {
    KeyPath path = Below(t, subKey);
    t.hive->Refresh();
    if (!Walk(t.hive->Root(), path, path.size()) && !(path.empty() && t.predefined)) return MissingBelow(t);
    bool denied;
    REGSAM granted = Granted(access, t.hive, denied);
    if (denied) return ERROR_ACCESS_DENIED;
    *result = NewHandle(t.hive, std::move(path), granted);
    return ERROR_SUCCESS;
  });
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, void*, PHKEY result,
                     LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return OnHandle(key, 0, [&](Target& t) -> LONG {
    std::vector<std::u16string> names;
    KeyPath path = Below(t, subKey, &names);
    const size_t namesFrom = t.path.size();
    t.hive->Refresh();
    if (!t.predefined && !Walk(t.hive->Root(), t.path, t.path.size())) return ERROR_KEY_DELETED;
    bool exists = Walk(t.hive->Root(), path, path.size()) != nullptr;
    bool denied;
    REGSAM granted = Granted(access, t.hive, denied);
    if (denied) return ERROR_ACCESS_DENIED;
    if (!exists) {
      if (!(t.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
      bool createdAny = false;
      LONG r = t.hive->Change([&](Key& root, bool& changed) {
        Create(root, path, names, namesFrom, createdAny);
        changed = createdAny;
        return ERROR_SUCCESS;
      });
      if (r) return r;
      exists = !createdAny;  // another process may have made it meanwhile
    }
    if (disposition) *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = NewHandle(t.hive, std::move(path), granted);
    return ERROR_SUCCESS;
  });
}

LONG RegCloseKey(HKEY key) {
  std::lock_guard lock(g_mutex);
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  auto* h = reinterpret_cast<Handle*>(key);
  if (!h || !LiveHandles().erase(h)) return ERROR_INVALID_HANDLE;
  delete h;
  return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataBytes) {
  return OnKey(key, KEY_QUERY_VALUE, [&](Target&, Key& k) -> LONG {
    Value* v = k.FindValue(Fold(valueName ? valueName : u""));
    if (!v) return ERROR_FILE_NOT_FOUND;
    return CopyData(*v, type, data, dataBytes);
  });
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataBytes) {
  if (!data && dataBytes) return ERROR_INVALID_PARAMETER;
  std::u16string name = valueName ? valueName : u"";
  return OnHandle(key, KEY_SET_VALUE, [&](Target& t) {
    return t.hive->Change([&](Key& root, bool& changed) -> LONG {
      Key* k = Walk(root, t.path, t.path.size());
      if (!k && t.predefined) {
        bool created = false;
        k = Create(root, t.path, {}, t.path.size(), created);
      }
      if (!k) return ERROR_KEY_DELETED;
      std::u16string folded = Fold(name);
      Value* v = k->FindValue(folded);
      // Writing a value again as it is changes nothing, and is not saved: the program writes its
      // settings and file types on every start, and each save rewrites the whole store.
      if (v && v->type == type && v->data.size() == dataBytes && std::equal(data, data + dataBytes, v->data.begin()))
        return ERROR_SUCCESS;
      if (!v) {
        k->values.push_back(Value{name, folded, REG_NONE, {}});
        v = &k->values.back();
      }
      v->type = type;
      v->data.assign(data, data + dataBytes);
      k->Touch();
      changed = true;
      return ERROR_SUCCESS;
    });
  });
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  std::u16string folded = Fold(valueName ? valueName : u"");
  return OnKey(key, KEY_SET_VALUE, [&](Target& t, Key& k) -> LONG {
    if (!k.FindValue(folded)) return ERROR_FILE_NOT_FOUND;
    return t.hive->Change([&](Key& root, bool& changed) -> LONG {
      Key* own = Walk(root, t.path, t.path.size());
      if (!own) return ERROR_KEY_DELETED;
      auto it =
          std::find_if(own->values.begin(), own->values.end(), [&](const Value& v) { return v.folded == folded; });
      if (it == own->values.end()) return ERROR_FILE_NOT_FOUND;
      own->values.erase(it);
      own->Touch();
      changed = true;
      return ERROR_SUCCESS;
    });
  });
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  return DeleteKey(key, subKey, false);
}

LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey) { return DeleteKey(key, subKey, true); }

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD, LPWSTR keyClass, LPDWORD classChars,
                   FILETIME* lastWriteTime) {
  return OnKey(key, KEY_ENUMERATE_SUB_KEYS, [&](Target&, Key& k) -> LONG {
    if (index >= k.subkeys.size()) return ERROR_NO_MORE_ITEMS;
    const Key& sub = *k.subkeys[index];
    if (LONG r = CopyName(sub.name, name, nameChars)) return r;
    if (keyClass && classChars && *classChars) keyClass[0] = 0;
    if (classChars) *classChars = 0;
    if (lastWriteTime) *lastWriteTime = platform::FileTimeFromUnixMilliseconds(sub.lastWrite);
    return ERROR_SUCCESS;
  });
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD nameChars, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataBytes) {
  return OnKey(key, KEY_QUERY_VALUE, [&](Target&, Key& k) -> LONG {
    if (index >= k.values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = k.values[index];
    if (LONG r = CopyName(v.name, valueName, nameChars)) return r;
    return CopyData(v, type, data, dataBytes);
  });
}

LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classChars, LPDWORD, LPDWORD subKeys, LPDWORD maxSubKeyChars,
                      LPDWORD maxClassChars, LPDWORD values, LPDWORD maxValueNameChars, LPDWORD maxValueBytes,
                      LPDWORD securityDescriptorBytes, FILETIME* lastWriteTime) {
  return OnKey(key, KEY_QUERY_VALUE, [&](Target&, Key& k) -> LONG {
    if (keyClass && classChars && *classChars) keyClass[0] = 0;
    if (classChars) *classChars = 0;
    if (subKeys) *subKeys = static_cast<DWORD>(k.subkeys.size());
    if (values) *values = static_cast<DWORD>(k.values.size());
    if (maxSubKeyChars) {
      size_t m = 0;
      for (const auto& s : k.subkeys) m = std::max(m, s->name.size());
      *maxSubKeyChars = static_cast<DWORD>(m);
    }
    if (maxClassChars) *maxClassChars = 0;
    if (maxValueNameChars || maxValueBytes) {
      size_t names = 0, bytes = 0;
      for (const Value& v : k.values) {
        names = std::max(names, v.name.size());
        bytes = std::max(bytes, v.data.size());
      }
      if (maxValueNameChars) *maxValueNameChars = static_cast<DWORD>(names);
      if (maxValueBytes) *maxValueBytes = static_cast<DWORD>(bytes);
    }
    if (securityDescriptorBytes) *securityDescriptorBytes = 0;
    if (lastWriteTime) *lastWriteTime = platform::FileTimeFromUnixMilliseconds(k.lastWrite);
    return ERROR_SUCCESS;
  });
}

LONG RegFlushKey(HKEY key) {
  return OnHandle(key, 0, [](Target&) -> LONG { return ERROR_SUCCESS; });
}

namespace platform {

std::string RegistryFolder(HKEY root) {
  std::lock_guard lock(g_mutex);
  return (root == HKEY_LOCAL_MACHINE ? g_machineHive : g_userHive).Folder();
}

void ForgetLoadedRegistry() {
  std::lock_guard lock(g_mutex);
  g_userHive.Forget();
  g_machineHive.Forget();
}

CRegistryBatch::CRegistryBatch() {
  std::lock_guard lock(g_mutex);
  g_userHive.BeginBatch();
  g_machineHive.BeginBatch();
}

CRegistryBatch::~CRegistryBatch() { End(); }

LONG CRegistryBatch::End() {
  if (m_ended) return ERROR_SUCCESS;
  m_ended = true;
  std::lock_guard lock(g_mutex);
  const LONG user = g_userHive.EndBatch();
  const LONG machine = g_machineHive.EndBatch();
  return user != ERROR_SUCCESS ? user : machine;
}

}  // namespace platform
