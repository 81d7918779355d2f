// The side interfaces of page objects with live content (animated pictures, Flash movies) and of
// objects backed by a working-folder file.
//
// Rules: answered through QueryInterface by the kinds that have them; they share the object's
// reference count. SetActive with an observer starts the content, null stops it.
#pragma once

#include "core/files/path.h"
#include "platform/com/unknown.h"

struct IRedrawAdvise;

struct IAnnotation4ActiveContent : IUnknown {
  static constexpr IID kIID = platform::MakeGuid("{AA231E9F-7EFA-030A-1AE7-10309388EFAA}");
  virtual HRESULT SetActive(IRedrawAdvise* observer) = 0;
};

struct IFileBasedAnnotation : IUnknown {
  static constexpr IID kIID = platform::MakeGuid("{F723129F-7EFA-030A-1AE7-10309388EFAA}");
  virtual HRESULT GetFilePath(CFilePath* path) = 0;
};
