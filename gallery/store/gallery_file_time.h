// The last-write time of a manifest file as the gallery records it, to see whether the file
// changed on disk since it was read. A time of 0 means that the file was missing.
#pragma once

#include "core/files/path.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct CGalleryFileTime {
  FILETIME* time;  // a gallery buffer

  // Opens nothing: the file's last-write time; a missing file or an empty path sets 0 and gives
  // S_FALSE; other failures give their HRESULT.
  HRESULT Read(const CFilePath& path);
  // CompareFileTime of this and other; -1 for a null other.
  LONG Compare(const CGalleryFileTime* other) const;
  // Adds seconds × 10,000,000 (100-ns units); negative seconds go back.
  void AddSeconds(double seconds);
  // Sets the file's last-write time to this time.
  HRESULT ApplyToFile(const CFilePath& path) const;
  bool IsValid() const { return time != nullptr; }
  HRESULT Clone(CGalleryFileTime** out) const;
};

// A record holding the current system time.
HRESULT CreateGalleryFileTime(CGalleryFileTime** out);
void ReleaseGalleryFileTime(CGalleryFileTime** fileTime);
