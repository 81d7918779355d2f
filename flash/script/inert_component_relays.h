// CInertComponentRelays: the host-component relays of a container (IFlashInterfaceEnhanced)
// answered without effect, for the container that takes no part in the movie messaging: the
// placeholder (the windowless container's relays are its enhanced host's).
//
// Rules: every relay answers S_OK and sends nothing; the transparency hit test answers false
// unless a container reads its own picture for it.
#pragma once

#include "flash/interfaces/flash_container.h"

class CInertComponentRelays : public IFlashInterface {
 public:
  HRESULT SendPenDown(int, int, const QString&, const QString&, const QString&, const QString&, LONG) override {
    return S_OK;
  }
  HRESULT SendPenUp(int, int, LONG) override { return S_OK; }
  HRESULT SendPenMove(int, int, LONG) override { return S_OK; }
  HRESULT SendPenSelect(const QString&, const QString&, const QString&, const QString&, const QString&, LONG) override {
    return S_OK;
  }
  HRESULT SendEraser() override { return S_OK; }
  HRESULT SendNoTool() override { return S_OK; }
  HRESULT SendDesktopBounds(int, float, float, float, float, float, float, float, float) override { return S_OK; }
  HRESULT SendWriteState() override { return S_OK; }
  void UnregisterComponentInterfaces() override {}
  bool IsTransparentAt(float, float) override { return false; }
  HRESULT SendZoomRatio(int, float) override { return S_OK; }
  HRESULT SendHostMessage(const QString&) override { return S_OK; }
  HRESULT SendEnter() override { return S_OK; }
  HRESULT SendLeave() override { return S_OK; }
  HRESULT SendSelected() override { return S_OK; }
  HRESULT SendUnselected() override { return S_OK; }
};
