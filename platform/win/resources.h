// Resources by module, type and name or number, in the manner of FindResource and LoadString.
//
// A module's resources are registered with it: the program's own (GetModuleHandleW(nullptr)) from
// its Qt resource files at start-up, a loaded library's by the library itself. Types and names
// are numbers (MAKEINTRESOURCE) or texts compared without case. What the bytes mean (PNG, icon,
// dialog template, menu, string block) is up to the layer that reads them.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <map>

#include "platform/win/types.h"

struct HRSRC__;
using HRSRC = HRSRC__*;

inline LPWSTR MAKEINTRESOURCEW(WORD id) { return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(id)); }
inline bool IS_INTRESOURCE(LPCWSTR p) { return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0; }

inline LPCWSTR const RT_CURSOR = MAKEINTRESOURCEW(1);
inline LPCWSTR const RT_BITMAP = MAKEINTRESOURCEW(2);
inline LPCWSTR const RT_ICON = MAKEINTRESOURCEW(3);
inline LPCWSTR const RT_MENU = MAKEINTRESOURCEW(4);
inline LPCWSTR const RT_DIALOG = MAKEINTRESOURCEW(5);
inline LPCWSTR const RT_STRING = MAKEINTRESOURCEW(6);
inline LPCWSTR const RT_ACCELERATOR = MAKEINTRESOURCEW(9);
inline LPCWSTR const RT_RCDATA = MAKEINTRESOURCEW(10);
inline LPCWSTR const RT_GROUP_CURSOR = MAKEINTRESOURCEW(12);
inline LPCWSTR const RT_GROUP_ICON = MAKEINTRESOURCEW(14);
inline LPCWSTR const RT_VERSION = MAKEINTRESOURCEW(16);
inline LPCWSTR const RT_HTML = MAKEINTRESOURCEW(23);

// The module of the program itself, or null for any other name (libraries are reached through
// the handle LoadLibraryW gave).
HMODULE GetModuleHandleW(LPCWSTR moduleName);

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
// The resource's data stays valid while the module's resources stay registered.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resourceData);
DWORD SizeofResource(HMODULE module, HRSRC resource);

// The string with that number from the module's string blocks (16 strings a block, block
// number id / 16 + 1, each string a length and its UTF-16 units). Copies at most size - 1
// characters and a null, and answers the number copied; with size 0 the buffer receives a pointer
// to the read-only text and the answer is its length. 0 when there is no such string.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size);

namespace platform {

// Registers one resource; a later registration of the same type and name replaces it.
void RegisterResource(HMODULE module, LPCWSTR type, LPCWSTR name, const QByteArray& data);
// Registers a resource whose data is made on its first lookup (FindResourceW), once: artwork that
// is drawn rather than stored costs nothing at start-up until something asks for it. The maker
// runs under the resource table's lock, so it must not look up resources itself.
void RegisterResourceMaker(HMODULE module, LPCWSTR type, LPCWSTR name, std::function<QByteArray()> make);
// The picture encoded as PNG: the data of a drawn "PNG" resource.
QByteArray PngResourceData(const QImage& image);
// Builds and registers the string blocks that hold the given strings.
void RegisterStringTable(HMODULE module, const std::map<UINT, QString>& strings);
// Registers every file below a Qt resource folder laid out as <folder>/<type>/<name>[.ext],
// where type and name are numbers or names ("PNG/301.png", "6/1.bin").
void RegisterResourceFolder(HMODULE module, const QString& folder);
// Forgets every resource of the module.
void UnregisterModuleResources(HMODULE module);

}  // namespace platform
