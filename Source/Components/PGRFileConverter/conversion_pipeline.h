// One legacy file into one current package (file or unpacked folder): every kind is first brought
// into the legacy XML form, which the package converter then turns into the package.
//
// Rules: work files and folders live under the run's own temporary root and are removed when the
// conversion returns, whatever its result; a package file is written only when the whole
// conversion succeeded (it replaces the destination in one step), so a failed run leaves no
// partial destination; an unpacked folder that fails is emptied again. Legacy gallery items and
// templates become gallery item packages; a collection's items are built into item packages and
// gathered into one collection package (".gallery") at the destination.
#pragma once

#include <QString>

#include "core/files/path.h"
#include "platform/com/hresult.h"

HRESULT ConvertLegacyFile(const CFilePath& source, const QString& destination);
bool HasUtf16ByteOrderMark(const CFilePath& path);
void ConvertUtf16FileToUtf8(const CFilePath& source, const CFilePath& target);
bool SwapUtf16ByteOrder(char* bytes, size_t count);
bool IsLegacyBinaryDocument(const CFilePath& path);
HRESULT BuildPackageFolder(const CFilePath& legacyXml, const CFolderPath& folder, int kind);
HRESULT BuildPackageFile(const CFilePath& legacyXml, const CFilePath& destination, int kind);
