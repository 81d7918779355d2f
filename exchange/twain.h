// CTwain: the scanner acquisition protocol's state machine over the source manager
// (platform/twain/twain.h): states 1 (nothing loaded) to 7 (transferring), each manager or source
// call moving the state as the protocol says, and the acquisition's own message loop.
//
// Rules: every state change goes through OnStateChange. A failed call other than a status or event
// call asks for the reason, kept as the condition code. The manager and the current source are
// shared by every CTwain of the process; the destructor closes and unloads the manager. A transfer
// that fails is reset, so the loop never waits on a transfer that cannot end. UI thread only.
#pragma once

#include "platform/twain/twain.h"
#include "platform/ui/winuser.h"

class CTwain {
 public:
  CTwain();
  virtual ~CTwain();
  CTwain(const CTwain&) = delete;
  CTwain& operator=(const CTwain&) = delete;

  // The steps a program tailors; the defaults negotiate nothing, transfer every ready image,
  // close the source when it asks and free every image.
  virtual bool Negotiate() { return true; }
  virtual void OnTransferReady() { TransferImages(); }
  virtual void OnCloseRequest() { DropToState(3); }
  virtual void OnImage(HGLOBAL dib);
  virtual void OnStateChange(int /*state*/) {}
  // 0 the manager, 1 the source, 2 enabling the source failed.
  virtual void OnError(int /*step*/) {}

  bool LoadManager();
  void UnloadManager();
  bool IsTwainAvailable();
  bool OpenManager(HWND window);
  bool CloseManager();
  bool OpenSource();
  bool OpenDefaultSource();
  bool EnableSource(HWND window);
  bool DisableSource();
  bool CloseSource();
  bool EndTransfer();
  bool ResetTransfers();
  // Steps down until the state is at most the target; false at the first step that fails.
  bool DropToState(int target);
  // True when the message was the source's event.
  bool ProcessEvent(MSG* message);
  void TransferImages();
  // Picks the source the user (here: the manager) selects as the current one.
  bool SelectSourceDialog(HWND window);
  bool BeginAcquire(HWND window);
  bool Acquire(HWND window);
  TW_UINT16 GetConditionCode();

  bool SetCapability(TW_UINT16 capability, TW_UINT16 itemType, TW_UINT32 value);
  bool GetCapability(TW_UINT16 capability, TW_UINT16 itemType, TW_UINT32* value);
  bool SetPixelType(TW_UINT16 type) { return SetCapability(ICAP_PIXELTYPE, TWTY_UINT16, type); }
  bool SetTransferCount(TW_INT16 count) {
    return SetCapability(CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(count));
  }
  bool SetResolution(double dpi);
  bool GetInt16(TW_UINT16 capability, TW_INT16* value);
  bool GetInt32(TW_UINT16 capability, TW_INT32* value);
  bool GetUInt16(TW_UINT16 capability, TW_UINT16* value);
  bool GetUInt32(TW_UINT16 capability, TW_UINT32* value);
  bool GetFix32(TW_UINT16 capability, double* value);

  int GetState() const { return m_state; }
  TW_UINT16 GetLastReturnCode() const { return m_returnCode; }
  // The source that OpenSource opens (process-wide).
  static TW_IDENTITY& CurrentSource();
  static TW_FIX32 ToFix32(double value);
  static double FromFix32(TW_FIX32 value);

 protected:
  TW_UINT16 CallManager(TW_UINT32 group, TW_UINT16 data, TW_UINT16 message, TW_MEMREF record);
  TW_UINT16 CallSource(TW_UINT32 group, TW_UINT16 data, TW_UINT16 message, TW_MEMREF record);

  TW_IDENTITY m_app;
  TW_USERINTERFACE m_ui;
  TW_PENDINGXFERS m_pending;
  HWND m_parent = nullptr;

 private:
  TW_UINT16 Call(TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 data, TW_UINT16 message, TW_MEMREF record);
  void SetState(int state);

  int m_state = 1;
  int m_acquireStartState = 1;
  TW_UINT16 m_returnCode = TWRC_SUCCESS;
  TW_UINT16 m_condition = TWCC_SUCCESS;
};
