/*
 * Serves a module's type descriptions through ITypeLib and ITypeInfo, and writes or removes the
 * library's registry entries. CreateTypeLibrary copies the description into shared, read-only
 * storage; the library and the type infos it hands out all read that one copy. Registration works
 * only through the ITypeLib interface: it reads attributes and texts, then builds keys with the
 * same helpers that removal uses, so both agree on the paths. Removal goes from the platform key
 * upwards and deletes a parent only once nothing else is registered below it.
 */
#include "platform/com/type_library.h"

#include <memory>
#include <new>

#include "platform/com/com_ptr.h"
#include "platform/win/errors.h"
#include "platform/win/numbers.h"
#include "platform/win/registry.h"

namespace {

using Description = std::shared_ptr<const platform::TypeLibraryDescription>;

// Hands out the texts that the caller asked for.
HRESULT Document(const std::u16string& name, const std::u16string& docString, BSTR* outName, BSTR* outDoc,
                 DWORD* outHelpContext, BSTR* outHelpFile) {
  // The out pointers are independent, and a null one is skipped. No help file or context is kept,
  // so those answer null and 0.
  if (outName) *outName = SysAllocString(name.c_str());
  if (outDoc) *outDoc = SysAllocString(docString.c_str());
  if (outHelpContext) *outHelpContext = 0;
  if (outHelpFile) *outHelpFile = nullptr;
  // Both texts or neither: if one allocation fails the other is freed too, and the caller's
  // pointers are reset to null so that it cannot free them again.
  if ((outName && !*outName) || (outDoc && !*outDoc)) {
    if (outName) SysFreeString(std::exchange(*outName, nullptr));
    if (outDoc) SysFreeString(std::exchange(*outDoc, nullptr));
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// One entry of the description, found by index. It holds a reference to its library for
// GetContainingTypeLib, while the library keeps none to its type infos, so no reference cycle
// arises.
class CTypeInfo final : public CUnknownImpl<ITypeInfo> {
 public:
  CTypeInfo(ITypeLib* library, Description description, UINT index)
      : m_library(library), m_description(std::move(description)), m_index(index) {}

  HRESULT GetTypeAttr(TYPEATTR** attributes) override {
    if (!attributes) return E_INVALIDARG;
    const platform::TypeDescription& type = Type();
    *attributes = new (std::nothrow) TYPEATTR{type.guid, m_description->lcid, type.kind, 0, 0};
    return *attributes ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT GetDocumentation(MEMBERID member, BSTR* name, BSTR* docString, DWORD* helpContext,
                           BSTR* helpFile) override {
    // A class description holds no members of its own.
    if (member != MEMBERID_NIL) return TYPE_E_ELEMENTNOTFOUND;
    return Document(Type().name, Type().docString, name, docString, helpContext, helpFile);
  }
  HRESULT GetContainingTypeLib(ITypeLib** typeLib, UINT* index) override {
    if (!typeLib) return E_INVALIDARG;
    if (index) *index = m_index;
    return m_library.CopyTo(typeLib);
  }
  void ReleaseTypeAttr(TYPEATTR* attributes) override { delete attributes; }

 private:
  // The index is not checked here; it comes from the loop in GetTypeInfoOfGuid, and the shared
  // description is const, so it stays in range.
  const platform::TypeDescription& Type() const { return m_description->types[m_index]; }

  CComPtr<ITypeLib> m_library;
  Description m_description;
  UINT m_index;
};

class CTypeLibrary final : public CUnknownImpl<ITypeLib> {
 public:
  explicit CTypeLibrary(Description description) : m_description(std::move(description)) {}

  HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** typeInfo) override {
    if (!typeInfo) return E_INVALIDARG;
    *typeInfo = nullptr;
    // A linear search in which the first match wins if an identity occurs twice. Each successful
    // call makes a new object, so two type infos for one class are not the same pointer.
    for (UINT i = 0; i < m_description->types.size(); ++i) {
      if (m_description->types[i].guid != guid) continue;
      *typeInfo = new (std::nothrow) CTypeInfo(this, m_description, i);
      return *typeInfo ? S_OK : E_OUTOFMEMORY;
    }
    return TYPE_E_ELEMENTNOTFOUND;
  }
  HRESULT GetLibAttr(TLIBATTR** attributes) override {
    if (!attributes) return E_INVALIDARG;
    const platform::TypeLibraryDescription& d = *m_description;
    *attributes = new (std::nothrow) TLIBATTR{d.libid, d.lcid, d.syskind, d.majorVersion, d.minorVersion, 0};
    return *attributes ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT GetDocumentation(INT index, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile) override {
    const platform::TypeLibraryDescription& d = *m_description;
    // Has to precede the range check, which rejects negative indexes.
    if (index == -1) return Document(d.name, d.docString, name, docString, helpContext, helpFile);
    if (index < 0 || static_cast<size_t>(index) >= d.types.size()) return TYPE_E_ELEMENTNOTFOUND;
    const platform::TypeDescription& type = d.types[static_cast<size_t>(index)];
    return Document(type.name, type.docString, name, docString, helpContext, helpFile);
  }
  void ReleaseTLibAttr(TLIBATTR* attributes) override { delete attributes; }

 private:
  Description m_description;
};

// "TypeLib\{LIBID}" and the version key below it.
std::u16string LibraryKey(REFGUID libId) { return u"TypeLib\\" + platform::FormatGuidW(libId); }
// Both numbers are written in hexadecimal: version 1.10 gives the key "1.a".
std::u16string VersionKey(REFGUID libId, WORD major, WORD minor) {
  return LibraryKey(libId) + platform::CFormatW("\\%x.%x", major, minor);
}

// The name of the key that holds the file's path, or null for a value outside the enumeration,
// which both callers answer with E_INVALIDARG.
const char16_t* PlatformName(SYSKIND syskind) {
  switch (syskind) {
    case SYS_WIN16: return u"win16";
    case SYS_WIN32: return u"win32";
    case SYS_WIN64: return u"win64";
    case SYS_MAC: return u"mac";
  }
  return nullptr;
}

// Writes the unnamed value of a key, creating the key and its missing parents first.
bool SetDefaultValue(const std::u16string& key, const std::u16string& text) {
  platform::CRegKey handle;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                      &handle, nullptr) != ERROR_SUCCESS)
    return false;
  // REG_SZ data is counted in bytes with the terminator: "abc" takes (3 + 1) * 2 = 8.
  const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
  return RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes) ==
         ERROR_SUCCESS;
}

// The number of subkeys of an existing key; -1 when it cannot be opened.
long SubkeyCount(const std::u16string& key) {
  platform::CRegKey handle;
  DWORD count = 0;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS ||
      RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return -1;
  return static_cast<long>(count);
}

// An existing key without subkeys counts 0, so only -1 means absent or not readable.
bool KeyExists(const std::u16string& key) { return SubkeyCount(key) >= 0; }

}  // namespace

namespace platform {

HRESULT CreateTypeLibrary(const TypeLibraryDescription& description, ITypeLib** typeLib) {
  if (!typeLib) return E_POINTER;
  // Copied, so the caller's description may change or go away afterwards.
  auto shared = std::make_shared<const TypeLibraryDescription>(description);
  *typeLib = new (std::nothrow) CTypeLibrary(std::move(shared));
  return *typeLib ? S_OK : E_OUTOFMEMORY;
}

}  // namespace platform

HRESULT RegisterTypeLib(ITypeLib* typeLib, LPCOLESTR fullPath, LPCOLESTR helpDir) {
  if (!typeLib || !fullPath || !*fullPath) return E_INVALIDARG;
  TLIBATTR* attributes = nullptr;
  HRESULT hr = typeLib->GetLibAttr(&attributes);
  if (FAILED(hr)) return hr;
  // Copied by value so that the library gets its block back at once and the returns below have
  // nothing to release.
  const TLIBATTR a = *attributes;
  typeLib->ReleaseTLibAttr(attributes);
  const char16_t* platformName = PlatformName(a.syskind);
  if (!platformName) return E_INVALIDARG;

  BSTR name = nullptr;
  BSTR docString = nullptr;
  hr = typeLib->GetDocumentation(-1, &name, &docString, nullptr, nullptr);
  if (FAILED(hr)) return hr;
  // SysStringLen is 0 for a null BSTR as well as an empty one, so both fall back to the name. The
  // title is a copy, which lets the BSTRs be freed right after.
  const std::u16string title(SysStringLen(docString) ? docString : (name ? name : u""));
  SysFreeString(name);
  SysFreeString(docString);

  const std::u16string version = VersionKey(a.guid, a.wMajorVerNum, a.wMinorVerNum);
  // The chain stops at the first write that fails. For version 1.0, language 0x409 and SYS_WIN64
  // the path goes to "1.0\409\win64" below the library's key.
  const bool written = SetDefaultValue(version, title) &&
                       SetDefaultValue(version + u"\\FLAGS", platform::CFormatW("%u", a.wLibFlags)) &&
                       SetDefaultValue(version + platform::CFormatW("\\%x\\", a.lcid) + platformName, fullPath) &&
                       SetDefaultValue(version + u"\\HELPDIR", helpDir ? helpDir : u"");
  return written ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT UnRegisterTypeLib(REFGUID libId, WORD majorVersion, WORD minorVersion, LCID lcid, SYSKIND syskind) {
  const char16_t* platformName = PlatformName(syskind);
  if (!platformName) return E_INVALIDARG;
  const std::u16string version = VersionKey(libId, majorVersion, minorVersion);
  const std::u16string language = version + platform::CFormatW("\\%x", lcid);
  if (!KeyExists(version)) return TYPE_E_REGISTRYACCESS;

  LONG result = RegDeleteTreeW(HKEY_CLASSES_ROOT, (language + u"\\" + platformName).c_str());
  // A platform that was not registered is no error, so the clean-up of the parent keys still runs.
  if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) return TYPE_E_REGISTRYACCESS;
  // The language key stays while another platform is below it. If the key is missing the count is
  // -1, not 0, and no deletion is tried.
  if (SubkeyCount(language) == 0 && RegDeleteKeyW(HKEY_CLASSES_ROOT, language.c_str()) != ERROR_SUCCESS)
    return TYPE_E_REGISTRYACCESS;

  // FLAGS and HELPDIR are all that is left of a version without a language.
  long left = SubkeyCount(version);
  // With one language left the count is 3 - 2 = 1 and the version stays; with none it is 2 - 2 =
  // 0. Each key is checked first because a version may lack either of them.
  for (const char16_t* own : {u"\\FLAGS", u"\\HELPDIR"})
    if (KeyExists(version + own)) --left;
  // Deletes the whole tree, because FLAGS and HELPDIR may still be below the version and
  // RegDeleteKeyW refuses a key with subkeys.
  if (left == 0 && RegDeleteTreeW(HKEY_CLASSES_ROOT, version.c_str()) != ERROR_SUCCESS) return TYPE_E_REGISTRYACCESS;

  const std::u16string library = LibraryKey(libId);
  // Counted after the version's removal, so the library key goes only with its last version.
  if (SubkeyCount(library) == 0 && RegDeleteKeyW(HKEY_CLASSES_ROOT, library.c_str()) != ERROR_SUCCESS)
    return TYPE_E_REGISTRYACCESS;
  return S_OK;
}
