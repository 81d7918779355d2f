// The key store below a key as sorted lines: "path" for each key, "path: name = value" for each
// string ("@" names the default value) and "path: name = #n" for each number.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/errors.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace shell_test {

// key is the path opened below root; shown is the path printed, which starts empty, so dumps of
// different places can be compared. A key that cannot be opened adds no line, so a missing one
// gives an empty dump.
inline void DumpKey(HKEY root, const std::u16string& key, const std::u16string& shown,
                    std::vector<std::string>& lines) {
  platform::CRegKey handle;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return;
  const std::string path = platform::Utf16ToUtf8(shown);
  lines.push_back(path);
  WCHAR name[512];
  BYTE data[4096];
  for (DWORD i = 0;; ++i) {
    // Both sizes are overwritten by the call, so each round sets them back to the buffers'
    // capacity.
    DWORD nameChars = std::size(name);
    DWORD bytes = sizeof data;
    DWORD type = 0;
    if (RegEnumValueW(handle, i, name, &nameChars, nullptr, &type, data, &bytes) != ERROR_SUCCESS) break;
    const std::string valueName = nameChars ? platform::Utf16ToUtf8(std::u16string(name, nameChars)) : "@";
    std::string value;
    if (type == REG_DWORD) {
      DWORD number = 0;
      std::copy(data, data + sizeof number, reinterpret_cast<BYTE*>(&number));
      // Shown as signed: 0xFFFFFFFF becomes #-1.
      value = "#" + std::to_string(static_cast<int>(number));
    } else {
      // The byte count includes the closing zero character: "ab" is 6 bytes, 6 / 2 - 1 = 2
      // characters. No bytes at all gives an empty string.
      value = platform::Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(data), bytes ? bytes / 2 - 1 : 0));
    }
    lines.push_back(path + ": " + valueName + " = " + value);
  }
  for (DWORD i = 0;; ++i) {
    DWORD nameChars = std::size(name);
    if (RegEnumKeyExW(handle, i, name, &nameChars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::u16string child(name, nameChars);
    DumpKey(root, key + u"\\" + child, shown + u"\\" + child, lines);
  }
}

inline std::vector<std::string> Dump(HKEY root, const std::u16string& key) {
  std::vector<std::string> lines;
  DumpKey(root, key, u"", lines);
  // Enumeration order is not fixed, so sorting makes two dumps of equal content equal.
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace shell_test
