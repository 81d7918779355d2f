// Type libraries: the description of a module's classes that COM servers carry, the interfaces
// through which callers read it (ITypeLib, ITypeInfo, IProvideClassInfo), and its registration
// under HKEY_CLASSES_ROOT\TypeLib.
//
// A module's type library is compiled into the module as a TypeLibraryDescription and opened with
// platform::CreateTypeLibrary. The interfaces declare the methods this system calls, in their
// Windows order and with the Windows identities.
#pragma once

#include <string>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

using MEMBERID = LONG;
constexpr MEMBERID MEMBERID_NIL = -1;

enum TYPEKIND : DWORD {
  TKIND_ENUM = 0,
  TKIND_RECORD = 1,
  TKIND_MODULE = 2,
  TKIND_INTERFACE = 3,
  TKIND_DISPATCH = 4,
  TKIND_COCLASS = 5,
  TKIND_ALIAS = 6,
  TKIND_UNION = 7,
};

enum SYSKIND : DWORD { SYS_WIN16 = 0, SYS_WIN32 = 1, SYS_MAC = 2, SYS_WIN64 = 3 };

constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MakeHResult(0x8002802B);
constexpr HRESULT TYPE_E_REGISTRYACCESS = MakeHResult(0x8002801C);

struct TLIBATTR {
  GUID guid{};
  LCID lcid = 0;
  SYSKIND syskind = SYS_WIN32;
  WORD wMajorVerNum = 0;
  WORD wMinorVerNum = 0;
  WORD wLibFlags = 0;
};

struct TYPEATTR {
  GUID guid{};
  LCID lcid = 0;
  TYPEKIND typekind = TKIND_COCLASS;
  WORD wMajorVerNum = 0;
  WORD wMinorVerNum = 0;
};

struct ITypeLib;

struct ITypeInfo : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{00020401-0000-0000-C000-000000000046}");
  // The caller hands the attributes back to ReleaseTypeAttr.
  virtual HRESULT GetTypeAttr(TYPEATTR** attributes) = 0;
  // For MEMBERID_NIL the type's own name and help string; each out pointer may be null, and each
  // text given out is a BSTR that the caller frees.
  virtual HRESULT GetDocumentation(MEMBERID member, BSTR* name, BSTR* docString, DWORD* helpContext,
                                   BSTR* helpFile) = 0;
  virtual HRESULT GetContainingTypeLib(ITypeLib** typeLib, UINT* index) = 0;
  virtual void ReleaseTypeAttr(TYPEATTR* attributes) = 0;
};

struct ITypeLib : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{00020402-0000-0000-C000-000000000046}");
  // TYPE_E_ELEMENTNOTFOUND when the library describes nothing of that identity.
  virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** typeInfo) = 0;
  // The caller hands the attributes back to ReleaseTLibAttr.
  virtual HRESULT GetLibAttr(TLIBATTR** attributes) = 0;
  // Index -1 documents the library itself, 0, 1 ... its types.
  virtual HRESULT GetDocumentation(INT index, BSTR* name, BSTR* docString, DWORD* helpContext,
                                   BSTR* helpFile) = 0;
  virtual void ReleaseTLibAttr(TLIBATTR* attributes) = 0;
};

struct IProvideClassInfo : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{B196B283-BAB4-101A-B69C-00AA00341D07}");
  // The type information of the object's class.
  virtual HRESULT GetClassInfo(ITypeInfo** typeInfo) = 0;
};

namespace platform {

struct TypeDescription {
  GUID guid{};
  TYPEKIND kind = TKIND_COCLASS;
  std::u16string name;
  std::u16string docString;
};

struct TypeLibraryDescription {
  GUID libid{};
  std::u16string name;
  std::u16string docString;
  WORD majorVersion = 1;
  WORD minorVersion = 0;
  LCID lcid = 0;
  // The platform the module is built for.
  SYSKIND syskind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
  std::vector<TypeDescription> types;
};

// A new type library (one reference, the caller's) that describes what the description holds.
HRESULT CreateTypeLibrary(const TypeLibraryDescription& description, ITypeLib** typeLib);

}  // namespace platform

// Registers the library as the file fullPath holds it, under HKEY_CLASSES_ROOT:
//   TypeLib\{LIBID}\<major>.<minor> (hexadecimal) = the help string (the name when it has none)
//     FLAGS = the library flags in decimal
//     <lcid in hexadecimal>\<win16|win32|win64|mac> = fullPath
//     HELPDIR = helpDir (empty for null)
// E_INVALIDARG for a missing library or path, TYPE_E_REGISTRYACCESS when a key cannot be written.
HRESULT RegisterTypeLib(ITypeLib* typeLib, LPCOLESTR fullPath, LPCOLESTR helpDir);
// Removes that platform's file of that language; the version's key goes when no language is
// registered for it any more, the library's key when no version is. TYPE_E_REGISTRYACCESS when
// the version is not registered or a key cannot be removed.
HRESULT UnRegisterTypeLib(REFGUID libId, WORD majorVersion, WORD minorVersion, LCID lcid, SYSKIND syskind);
