// IFlashDropItemReader: what a Flash object needs from the document to turn a dropped gallery
// item into the data a movie asked for — the item's annotations, its plain and HTML text, its
// single picture, movie or video extracted into a folder, and its package preview.
//
// Rules: the document installs one reader at start-up and removes it at exit; without one every
// conversion answers E_NOTIMPL and the drop ends with the drag-leave notification. Each reader
// answers a failure when the package cannot be read. UI thread only.
#pragma once

#include <string>

#include "annotations/annotation_props.h"
#include "core/files/path.h"
#include "platform/com/hresult.h"

class ZDImage;

enum class FlashDropItemFile { Picture, Movie, Video };

struct IFlashDropItemReader {
  // The annotations of the item's page, one reference each for the caller.
  virtual HRESULT GetItemAnnotations(const CFilePath& item, CAnnotationArray* annotations) = 0;
  virtual HRESULT GetItemText(const CFilePath& item, std::string* text) = 0;
  virtual HRESULT GetItemHtmlText(const CFilePath& item, std::string* text) = 0;
  virtual HRESULT ExtractItemFile(const CFilePath& item, FlashDropItemFile which, const CFolderPath& folder,
                                  CFilePath* file) = 0;
  // The package's preview picture, owned by the caller, or null.
  virtual ZDImage* LoadItemPreview(const CFilePath& item) = 0;

 protected:
  ~IFlashDropItemReader() = default;
};

namespace media::detail {
inline IFlashDropItemReader*& DropItemReaderSlot() {
  static IFlashDropItemReader* reader = nullptr;
  return reader;
}
}  // namespace media::detail

inline IFlashDropItemReader* GetFlashDropItemReader() { return media::detail::DropItemReaderSlot(); }
inline void SetFlashDropItemReader(IFlashDropItemReader* reader) { media::detail::DropItemReaderSlot() = reader; }
