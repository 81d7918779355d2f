// CClipboardAdapterIn: ICrossPlatformClipboard over an OLE data object, that of the clipboard
// (OleGetClipboard) for a paste or the one a drop target receives.
//
// Rules: it holds one reference on the object until ReleaseDataObject or its end. Paste takes
// the first importable format in the source's own order; the program's own objects and pages go
// through their file list. Names made from the content (a URL's title) lose the characters no
// file name may hold, and every file goes into the given folder under a unique name.
#pragma once

#include "exchange/interfaces/cross_platform_clipboard.h"
#include "platform/com/data_object.h"

class CClipboardAdapterIn final : public ICrossPlatformClipboard {
 public:
  explicit CClipboardAdapterIn(IDataObject* object);
  ~CClipboardAdapterIn() override;
  CClipboardAdapterIn(const CClipboardAdapterIn&) = delete;
  CClipboardAdapterIn& operator=(const CClipboardAdapterIn&) = delete;

  bool HasPrivateContent() override;
  HRESULT Paste(const CFolderPath& folder, std::vector<QString>* paths) override;
  bool HasPrivateObjects() override;
  HRESULT GetPrivateText(std::string* text) override;
  bool HasPrivatePage() override;
  HRESULT GetPrivatePageText(std::string* text) override;
  bool HasPositionedGalleryItem() override;
  HRESULT GetPositionedGalleryItem(std::string* text) override;
  void ReleaseDataObject() override;

 private:
  HRESULT GetText(UINT format, std::string* text);
  IDataObject* m_object;
};
