// Feeds key-store files (the input as the user store's "keys.json") to the registry calls: every
// key is opened and enumerated with its subkeys, values and facts (their times included), then
// one value is set, which saves the store, and the store is read again from disk.
//
// Checks that the save changes nothing but the value set: the whole tree enumerates the same,
// in the same order, before and after.
#include <QString>
#include <QStringList>
#include <cstdio>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/win/errors.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMostDepth = 600;  // deeper than a store may be, so the walk never stops first

// One line per key and per value, depth first in enumeration order.
void Walk(HKEY key, const QString& path, int depth, QStringList& lines) {
  DWORD subKeys = 0, values = 0, maxName = 0, maxValueName = 0, maxValueBytes = 0;
  FILETIME written{};
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxName, nullptr, &values, &maxValueName,
                       &maxValueBytes, nullptr, &written) != ERROR_SUCCESS)
    return;
  lines.append(path + QStringLiteral(" @") + QString::number(written.dwHighDateTime) + u':' +
               QString::number(written.dwLowDateTime));
  for (DWORD i = 0; i < values; ++i) {
    std::vector<char16_t> name(maxValueName + 1);
    std::vector<BYTE> bytes(maxValueBytes + 1);
    DWORD nameChars = maxValueName + 1, dataBytes = maxValueBytes + 1, type = 0;
    if (RegEnumValueW(key, i, name.data(), &nameChars, nullptr, &type, bytes.data(), &dataBytes) != ERROR_SUCCESS)
      continue;
    lines.append(path + u'|' + QString::fromUtf16(name.data(), nameChars) + u'=' + QString::number(type) + u':' +
                 QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), dataBytes).toHex()));
  }
  if (depth >= kMostDepth) return;
  for (DWORD i = 0; i < subKeys; ++i) {
    std::vector<char16_t> name(maxName + 1);
    DWORD nameChars = maxName + 1;
    FILETIME subWritten{};
    if (RegEnumKeyExW(key, i, name.data(), &nameChars, nullptr, nullptr, nullptr, &subWritten) != ERROR_SUCCESS)
      continue;
    // An empty name opens the key itself, so a subkey of that name is listed, not entered.
    platform::CRegKey sub;
    if (nameChars == 0)
      lines.append(path + QStringLiteral("\\(empty)"));
    else if (RegOpenKeyExW(key, name.data(), 0, KEY_READ, &sub) == ERROR_SUCCESS)
      Walk(sub, path + u'\\' + QString::fromUtf16(name.data(), nameChars), depth + 1, lines);
  }
}

QStringList WalkStore() {
  QStringList lines;
  Walk(HKEY_CURRENT_USER, QStringLiteral("HKCU"), 0, lines);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path folder = fuzz::ScratchSubfolder("registry-user");
  fuzz::WriteFile(folder / "keys.json", data, size);
  platform::ForgetLoadedRegistry();
  const QStringList before = WalkStore();

  // A value in a key of its own, so the tree read before stays as it was.
  platform::CRegKey key;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"FuzzTarget", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) ==
          ERROR_SUCCESS &&
      disposition == REG_CREATED_NEW_KEY) {
    const DWORD one = 1;
    if (RegSetValueExW(key, u"Saved", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one) == ERROR_SUCCESS) {
      RegDeleteTreeW(HKEY_CURRENT_USER, u"FuzzTarget");
      platform::ForgetLoadedRegistry();
      QStringList after = WalkStore();
      // The root's time changes with every change below it.
      if (!after.isEmpty() && !before.isEmpty()) after.front() = before.front();
      if (after != before) {
        qsizetype i = 0;
        while (i < before.size() && i < after.size() && before[i] == after[i]) ++i;
        std::fprintf(stderr, "before: %s\nafter:  %s\n", qUtf8Printable(before.value(i, QStringLiteral("(end)"))),
                     qUtf8Printable(after.value(i, QStringLiteral("(end)"))));
      }
      fuzz::Check(after == before, "saving the key store changed keys or values it did not touch");
    }
  }
  platform::ForgetLoadedRegistry();
  fuzz::ClearFolder(folder);
  return 0;
}
