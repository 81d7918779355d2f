// The key store's entries that name the board folder, where the recognizer finds its engine
// libraries: set to a folder of the test's choice and removed again.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include "core/win/registry_values.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace recognition_test {

inline const QString kBoardKey =
    QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Software\\Install Information");
inline const QString kService7Key =
    QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Service\\7.0\\Install Information");

inline void SetFolderValue(const QString& key, const QString& folder) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, platform::WStr(key), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                            nullptr),
            0);
  RegCloseKey(handle);
  ASSERT_EQ(RegSetStringValue(HKEY_LOCAL_MACHINE, key, QStringLiteral("Board Directory"), folder), 0);
}

inline void RemoveKey(const QString& key) { RegDeleteTreeW(HKEY_LOCAL_MACHINE, platform::WStr(key)); }

}  // namespace recognition_test
