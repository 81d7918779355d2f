// The interfaces through which a file manager asks an in-process server for a file's thumbnail:
// IPersist and IPersistFile hand the server the file, IExtractImage and IExtractImage2 ask for
// the image. Identities and slot order are those of Windows.
#pragma once

#include "platform/com/unknown.h"
#include "platform/win/types.h"

struct IPersist : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{0000010C-0000-0000-C000-000000000046}");
  virtual HRESULT GetClassID(CLSID* classId) = 0;
};

struct IPersistFile : IPersist {
  using Base = IPersist;
  static constexpr IID kIID = platform::MakeGuid("{0000010B-0000-0000-C000-000000000046}");
  virtual HRESULT IsDirty() = 0;
  // mode: STGM_* flags (platform/com/stream.h).
  virtual HRESULT Load(LPCOLESTR fileName, DWORD mode) = 0;
  virtual HRESULT Save(LPCOLESTR fileName, BOOL remember) = 0;
  virtual HRESULT SaveCompleted(LPCOLESTR fileName) = 0;
  // *fileName is task memory that the caller frees.
  virtual HRESULT GetCurFile(LPOLESTR* fileName) = 0;
};

// A flag of IExtractImage::GetLocation (the image keeps its proportions) and the usual priority.
constexpr DWORD IEIFLAG_ASPECT = 0x0004;
constexpr DWORD IEIT_PRIORITY_NORMAL = 0x10000000;

struct IExtractImage : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{BB2E617C-0920-11D1-9A0B-00C04FC2D6C1}");
  // The path of the item (at most bufferSize characters with the terminator), and the server
  // takes note of the image size and colour depth the caller wants.
  virtual HRESULT GetLocation(LPWSTR pathBuffer, DWORD bufferSize, DWORD* priority, const SIZE* size,
                              DWORD colorDepth, DWORD* flags) = 0;
  // A new bitmap of the image; the caller owns it (DeleteObject).
  virtual HRESULT Extract(HBITMAP* bitmap) = 0;
};

struct IExtractImage2 : IExtractImage {
  using Base = IExtractImage;
  static constexpr IID kIID = platform::MakeGuid("{953BB1EE-93B4-11D1-98A3-00C04FB687DA}");
  // When the item last changed, so that a cached thumbnail can be judged.
  virtual HRESULT GetDateStamp(FILETIME* dateStamp) = 0;
};
