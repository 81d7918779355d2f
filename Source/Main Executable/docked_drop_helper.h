// CDockedDropHelper: the side bar's drop target. It accepts nothing itself: while something is
// dragged over the tab strip it switches to the tab under the pointer once the drag has lasted
// more than 500 ms, so that the drop can land in that pane (whose own drop target takes it).
//
// Rules:
// - Reference counted (UI thread only, no interlocking); 1 after construction, deleted at 0.
// - Every operation reports DROPEFFECT_NONE; Drop answers E_NOTIMPL.
// - The clock is injectable so that the delay is tested without waiting.
#pragma once

#include <functional>

#include "platform/ui/ole.h"

// What the helper asks of the side bar.
struct IDockedTabs {
  enum Tab : int { kNoTab = 0, kPageSorterTab = 1, kAttachmentsTab = 2, kGalleryTab = 3 };
  virtual ~IDockedTabs() = default;
  virtual HWND GetBarWindow() = 0;
  // The tab at a point in the bar's client coordinates.
  virtual int TabAt(POINT client) = 0;
  virtual void ShowPageSorter() = 0;
  virtual void ShowAttachments() = 0;
  virtual void ShowGallery() {}
};

class CDockedDropHelper final : public IDropTarget {
 public:
  static constexpr DWORD kHoverDelay = 500;

  explicit CDockedDropHelper(IDockedTabs* tabs, std::function<DWORD()> clock = {});

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return static_cast<ULONG>(++m_refs); }
  ULONG Release() override;

  HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT DragLeave() override { return S_OK; }
  HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

 private:
  ~CDockedDropHelper() = default;

  IDockedTabs* m_tabs;
  std::function<DWORD()> m_clock;
  DWORD m_enterTick = 0;
  int m_refs = 1;
};
