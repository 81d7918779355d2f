// The thumbnail server: its identities, the names it registers, the bounds it keeps to, and the
// entry points a loader finds in the library by name.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

inline constexpr CLSID CLSID_ThumbnailExtractor = platform::MakeGuid("{CA4FFF82-9B16-443A-898D-4480349A828B}");
inline constexpr GUID LIBID_kavrapagorapgrthumbs = platform::MakeGuid("{5A522AF3-83AA-4878-AF0F-C5C002120BA8}");

namespace pgrthumbs {

inline constexpr char16_t kProgId[] = u"pgrthumbs.ThumbnailExtractor.1";
inline constexpr char16_t kVersionIndependentProgId[] = u"pgrthumbs.ThumbnailExtractor";
inline constexpr char16_t kFriendlyName[] = u"CThumbnailExtractor Object";
inline constexpr char16_t kProjectName[] = u"pgrthumbs";

// A package's preview is a small picture (the document model writes at most 200 x 200 pixels):
// an entry longer than this is not extracted, and a picture of more pixels is not decoded.
inline constexpr LONGLONG kMaxPreviewBytes = 16LL * 1024 * 1024;
inline constexpr LONGLONG kMaxPreviewPixels = 4096LL * 4096;

}  // namespace pgrthumbs

// The library's exports, extern "C".
using LPFNGETCLASSOBJECT = HRESULT (*)(REFCLSID clsid, REFIID riid, void** ppv);
using LPFNCANUNLOADNOW = HRESULT (*)();
using LPFNREGISTERSERVER = HRESULT (*)();
