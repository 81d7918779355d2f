#include "platform/win/resources.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <variant>

#include "platform/win/errors.h"

struct HRSRC__ {
  QByteArray data;
  std::function<QByteArray()> make;  // set until the data is made
};

namespace {

// A number, or a name kept in upper case (the system compares resource names so).
using ResourceKey = std::variant<WORD, QString>;

ResourceKey KeyOf(LPCWSTR p) {
  if (IS_INTRESOURCE(p)) return static_cast<WORD>(reinterpret_cast<ULONG_PTR>(p));
  QString s = QString::fromUtf16(p);
  // "#123" names the number 123.
  bool ok = false;
  if (s.startsWith('#')) {
    uint n = s.mid(1).toUInt(&ok);
    if (ok && n <= 0xFFFF) return static_cast<WORD>(n);
  }
  return s.toUpper();
}

ResourceKey KeyOfText(const QString& s) {
  bool ok = false;
  uint n = s.toUInt(&ok);
  if (ok && n <= 0xFFFF) return static_cast<WORD>(n);
  static const std::pair<const char*, WORD> kTypeNames[] = {
      {"RT_CURSOR", 1}, {"RT_BITMAP", 2}, {"RT_ICON", 3},   {"RT_MENU", 4},        {"RT_DIALOG", 5},
      {"RT_STRING", 6}, {"RT_ACCELERATOR", 9}, {"RT_RCDATA", 10}, {"RT_GROUP_CURSOR", 12},
      {"RT_GROUP_ICON", 14}, {"RT_VERSION", 16}, {"RT_HTML", 23}};
  for (const auto& [name, id] : kTypeNames)
    if (s.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return id;
  return s.toUpper();
}

struct Registry {
  std::mutex mutex;
  std::map<std::tuple<HMODULE, ResourceKey, ResourceKey>, std::unique_ptr<HRSRC__>> resources;
};
Registry& Resources() {
  static auto* r = new Registry();
  return *r;
}

HMODULE MainModule() {
  static char marker;
  return reinterpret_cast<HMODULE>(&marker);
}

void Register(HMODULE module, const ResourceKey& type, const ResourceKey& name, const QByteArray& data) {
  Registry& r = Resources();
  std::lock_guard lock(r.mutex);
  auto& slot = r.resources[{module ? module : MainModule(), type, name}];
  if (!slot) slot = std::make_unique<HRSRC__>();
  slot->data = data;
  slot->make = nullptr;
}

}  // namespace

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  if (!moduleName) return MainModule();
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Registry& r = Resources();
  std::lock_guard lock(r.mutex);
  auto it = r.resources.find({module ? module : MainModule(), KeyOf(type), KeyOf(name)});
  if (it == r.resources.end()) {
    SetLastError(1814);  // ERROR_RESOURCE_NAME_NOT_FOUND
    return nullptr;
  }
  HRSRC__* resource = it->second.get();
  if (resource->make) {
    resource->data = resource->make();
    resource->make = nullptr;
  }
  return resource;
}

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD) { return FindResourceW(module, name, type); }

HGLOBAL LoadResource(HMODULE, HRSRC resource) { return reinterpret_cast<HGLOBAL>(resource); }

LPVOID LockResource(HGLOBAL resourceData) {
  auto* res = reinterpret_cast<HRSRC__*>(resourceData);
  return res ? static_cast<void*>(res->data.data()) : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) { return resource ? static_cast<DWORD>(resource->data.size()) : 0; }

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size) {
  if (!buffer) return 0;
  HRSRC block = FindResourceW(module, MAKEINTRESOURCEW(static_cast<WORD>(id / 16 + 1)), RT_STRING);
  if (!block) {
    if (size > 0) buffer[0] = 0;
    return 0;
  }
  const auto* p = reinterpret_cast<const char16_t*>(block->data.constData());
  const char16_t* end = p + block->data.size() / 2;
  for (UINT i = 0; i < id % 16 && p < end; ++i) p += 1 + *p;
  if (p >= end || *p == 0 || p + 1 + *p > end) {
    if (size > 0) buffer[0] = 0;
    return 0;
  }
  int length = *p;
  const char16_t* text = p + 1;
  if (size == 0) {
    *reinterpret_cast<const char16_t**>(buffer) = text;
    return length;
  }
  int n = std::min(length, size - 1);
  std::copy(text, text + n, buffer);
  buffer[n] = 0;
  return n;
}

namespace platform {

void RegisterResource(HMODULE module, LPCWSTR type, LPCWSTR name, const QByteArray& data) {
  Register(module, KeyOf(type), KeyOf(name), data);
}

void RegisterResourceMaker(HMODULE module, LPCWSTR type, LPCWSTR name, std::function<QByteArray()> make) {
  Registry& r = Resources();
  std::lock_guard lock(r.mutex);
  auto& slot = r.resources[{module ? module : MainModule(), KeyOf(type), KeyOf(name)}];
  if (!slot) slot = std::make_unique<HRSRC__>();
  slot->data.clear();
  slot->make = std::move(make);
}

void RegisterStringTable(HMODULE module, const std::map<UINT, QString>& strings) {
  std::map<UINT, std::array<QString, 16>> blocks;
  for (const auto& [id, text] : strings) blocks[id / 16 + 1][id % 16] = text;
  for (const auto& [blockId, texts] : blocks) {
    QByteArray data;
    for (const QString& t : texts) {
      char16_t length = static_cast<char16_t>(std::min<qsizetype>(t.size(), 0xFFFF));
      data.append(reinterpret_cast<const char*>(&length), 2);
      data.append(reinterpret_cast<const char*>(t.utf16()), length * 2);
    }
    Register(module, static_cast<WORD>(6), static_cast<WORD>(blockId), data);
  }
}

void RegisterResourceFolder(HMODULE module, const QString& folder) {
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QString path = it.next();
    QFileInfo info(path);
    QString type = info.dir().dirName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) continue;
    Register(module, KeyOfText(type), KeyOfText(info.completeBaseName()), f.readAll());
  }
}

void UnregisterModuleResources(HMODULE module) {
  Registry& r = Resources();
  std::lock_guard lock(r.mutex);
  if (!module) module = MainModule();
  std::erase_if(r.resources, [&](const auto& entry) { return std::get<0>(entry.first) == module; });
}

QByteArray PngResourceData(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace platform
