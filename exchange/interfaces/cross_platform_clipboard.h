// ICrossPlatformClipboard: pasted or dropped content as the content importer reads it, whatever
// its source.
//
// Rules: one object per paste or drop, deleted afterwards. The private payloads are handed out
// as text only when they are this process's own; everything else is pasted as files into a
// folder the caller made. ReleaseDataObject comes last: nothing is asked after it.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/win/types.h"

class CFolderPath;

struct ICrossPlatformClipboard {
  virtual ~ICrossPlatformClipboard() = default;
  // Something importable, or a page from any instance.
  virtual bool HasPrivateContent() = 0;
  // Writes the content into the folder as files and appends their paths in the order made.
  virtual HRESULT Paste(const CFolderPath& folder, std::vector<QString>* paths) = 0;
  virtual bool HasPrivateObjects() = 0;
  virtual HRESULT GetPrivateText(std::string* text) = 0;
  virtual bool HasPrivatePage() = 0;
  virtual HRESULT GetPrivatePageText(std::string* text) = 0;
  virtual bool HasPositionedGalleryItem() = 0;
  virtual HRESULT GetPositionedGalleryItem(std::string* text) = 0;
  virtual void ReleaseDataObject() = 0;
};
