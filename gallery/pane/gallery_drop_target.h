// The drop target a gallery window registers for itself: it hands the four calls of a drag to
// the window's object, which owns it, so it counts no references.
//
// Rules: lives as long as its window object; the window revokes it before it goes.
#pragma once

#include "platform/ui/ole.h"

class IGalleryDropClient {
 public:
  virtual ~IGalleryDropClient() = default;
  virtual HRESULT OnDragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) = 0;
  virtual HRESULT OnDragOver(DWORD keys, POINTL point, DWORD* effect) = 0;
  virtual HRESULT OnDragLeave() = 0;
  virtual HRESULT OnDrop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) = 0;
};

class CGalleryDropTarget final : public IDropTarget {
 public:
  explicit CGalleryDropTarget(IGalleryDropClient* client) : m_client(client) {}
  virtual ~CGalleryDropTarget() = default;

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IUnknown::kIID || riid == IDropTarget::kIID) {
      *ppv = static_cast<IDropTarget*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override {
    return m_client->OnDragEnter(data, keys, point, effect);
  }
  HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) override {
    return m_client->OnDragOver(keys, point, effect);
  }
  HRESULT DragLeave() override { return m_client->OnDragLeave(); }
  HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override {
    return m_client->OnDrop(data, keys, point, effect);
  }

 private:
  IGalleryDropClient* m_client;
};
