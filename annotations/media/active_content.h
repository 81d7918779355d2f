// The side interfaces of page objects with live content (animated pictures, Flash movies) and of objects
// backed by a file in the document's working folder.
//
// Rules: both share the object's reference count; they are reached by QueryInterface from
// IAnnotation4Base. The redraw observer is kept without a reference.
#pragma once

#include "core/files/path.h"
#include "platform/com/unknown.h"

struct IRedrawAdvise;

struct IAnnotation4ActiveContent : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{AA231E9F-7EFA-030A-1AE7-10309388EFAA}");
  // With an observer the object runs its live content and asks it for repaints; null stops it.
  virtual HRESULT SetActive(IRedrawAdvise* observer) = 0;
};

struct IFileBasedAnnotation : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{F723129F-7EFA-030A-1AE7-10309388EFAA}");
  // The path of a fresh temporary copy of the object's file, which the caller deletes.
  virtual HRESULT GetFilePath(CFilePath* path) = 0;
};
