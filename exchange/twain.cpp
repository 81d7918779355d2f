/*
 * Drives a TWAIN source through the protocol's numbered states, from 1 (no manager) over 3
 * (manager open), 4 (source open) and 5 (source enabled) to 6 (image ready) and 7 (image
 * transferred). Requests go through Call, which stores the return code and moves the state by what
 * was asked and answered; the open, enable and end methods check the state first and then make one
 * such step. Acquire climbs to state 5, pumps messages through ProcessEvent and finally climbs
 * down again with DropToState. The manager's entry and the current source are shared by all CTwain
 * objects, while the state belongs to each object.
 */
#include "exchange/twain.h"

#include <cmath>
#include <cstring>

#include "core/lang/resource_manager.h"
#include "core/ui/message_box.h"
#include "platform/ui/dialog.h"
#include "platform/win/global_memory.h"

namespace {

// The manager's entry once loaded, and whether a manager is there at all (0 not yet asked).
DSMENTRYPROC g_entry = nullptr;
// Becomes 1 or -1 at the first question and stays so; a manager that was missing then is not
// looked for again.
int g_available = 0;

// The identity every program presents to the manager.
TW_IDENTITY AppIdentity() {
  TW_IDENTITY identity;
  identity.Version.MajorNum = 1;
  identity.Version.MinorNum = 0;
  identity.Version.Language = 13;
  identity.Version.Country = 1;
  std::strcpy(identity.Version.Info, "<?>");
  identity.ProtocolMajor = 1;
  identity.ProtocolMinor = 8;
  identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
  std::strcpy(identity.Manufacturer, "<?>");
  std::strcpy(identity.ProductFamily, "<?>");
  std::strcpy(identity.ProductName, "<?>");
  return identity;
}

// The byte sizes of the integer item types 0 to 5; 0 for the others.
size_t IntegerSize(TW_UINT16 type) {
  // In TWAIN's order: signed 8, 16 and 32 bits, then unsigned 8, 16 and 32.
  static constexpr size_t kSizes[] = {1, 2, 4, 1, 2, 4};
  return type < 6 ? kSizes[type] : 0;
}

// Integers match by size alone, so a source that answers UINT16 satisfies a request for INT16. A
// type that is no integer, such as FIX32, matches only itself.
bool SameKind(TW_UINT16 found, TW_UINT16 wanted) {
  return found == wanted || (IntegerSize(found) != 0 && IntegerSize(found) == IntegerSize(wanted));
}

}  // namespace

// The identity is kept as a member because the manager fills in its id on opening and expects the
// same record with every later call.
CTwain::CTwain() : m_app(AppIdentity()) { m_ui.ShowUI = 1; }

CTwain::~CTwain() { DropToState(1); }

// One record for the whole program, so a source picked through one object is the one the next
// object opens.
TW_IDENTITY& CTwain::CurrentSource() {
  static TW_IDENTITY source;
  return source;
}

void CTwain::OnImage(HGLOBAL dib) {
  // The receiver of an image owns its memory; this handler has no use for it and frees it.
  if (dib) GlobalFree(dib);
}

void CTwain::SetState(int state) {
  if (state == m_state) return;
  // The state is stored before the notice goes out, so the handler already sees the new one.
  m_state = state;
  OnStateChange(state);
}

TW_UINT16 CTwain::Call(TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 data, TW_UINT16 message, TW_MEMREF record) {
  if (!g_entry) return m_returnCode = TWRC_FAILURE;
  m_returnCode = g_entry(&m_app, destination, group, data, message, record);
  if (group == DG_CONTROL && data == DAT_EVENT && message == MSG_PROCESSEVENT) {
    // The event moves the state whatever the call answered.
    const TW_UINT16 event = static_cast<const TW_EVENT*>(record)->TWMessage;
    if (event == MSG_XFERREADY) SetState(6);
    if (event == MSG_CLOSEDSREQ) SetState(5);
    return m_returnCode;
  }
  if (group == DG_IMAGE && data == DAT_IMAGENATIVEXFER && message == MSG_GET) {
    // A cancelled transfer also reaches state 7 and must be ended like a finished one; after a
    // failure the image is still pending in state 6.
    SetState(m_returnCode == TWRC_XFERDONE || m_returnCode == TWRC_CANCEL ? 7 : 6);
    return m_returnCode;
  }
  if (m_returnCode != TWRC_SUCCESS) {
    // Asked at once, because the condition describes the latest failure and another call could
    // replace it.
    if (data != DAT_STATUS) m_condition = GetConditionCode();
    return m_returnCode;
  }
  if (group != DG_CONTROL) return m_returnCode;
  struct Move {
    TW_UINT16 data;
    TW_UINT16 message;
    int state;
  };
  // The state each successful control call leads to; calls not listed leave the state alone, apart
  // from MSG_ENDXFER below.
  static constexpr Move kMoves[] = {
      {DAT_PARENT, MSG_OPENDSM, 3},     {DAT_PARENT, MSG_CLOSEDSM, 2},        {DAT_IDENTITY, MSG_OPENDS, 4},
      {DAT_IDENTITY, MSG_CLOSEDS, 3},   {DAT_USERINTERFACE, MSG_ENABLEDS, 5}, {DAT_USERINTERFACE, MSG_DISABLEDS, 4},
      {DAT_PENDINGXFERS, MSG_RESET, 5},
  };
  for (const Move& move : kMoves) {
    if (move.data == data && move.message == message) SetState(move.state);
  }
  // The source reports how many images are left: with any left the state is 6 and the next can be
  // fetched, with none it is 5.
  if (data == DAT_PENDINGXFERS && message == MSG_ENDXFER)
    SetState(static_cast<const TW_PENDINGXFERS*>(record)->Count != 0 ? 6 : 5);
  return m_returnCode;
}

TW_UINT16 CTwain::CallManager(TW_UINT32 group, TW_UINT16 data, TW_UINT16 message, TW_MEMREF record) {
  return Call(nullptr, group, data, message, record);
}

TW_UINT16 CTwain::CallSource(TW_UINT32 group, TW_UINT16 data, TW_UINT16 message, TW_MEMREF record) {
  return Call(&CurrentSource(), group, data, message, record);
}

// Calls the entry directly and not through Call, so the return code of the failed request survives
// and a failing status query cannot start another. From state 4 the source is asked, in state 3
// the manager.
TW_UINT16 CTwain::GetConditionCode() {
  if (m_state < 3) return TWCC_SEQERROR;
  TW_STATUS status;
  const TW_UINT16 rc = m_state >= 4 ? g_entry(&m_app, &CurrentSource(), DG_CONTROL, DAT_STATUS, MSG_GET, &status)
                                    : g_entry(&m_app, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  return rc == TWRC_SUCCESS ? status.ConditionCode : TWCC_BUMMER;
}

bool CTwain::LoadManager() {
  if (m_state >= 2) return true;
  if (!g_entry) g_entry = platform::twain::LoadSourceManager();
  if (g_entry) SetState(2);
  return m_state > 1;
}

void CTwain::UnloadManager() {
  // Only this object's state goes back; the loaded entry stays for the other objects and for the
  // next LoadManager.
  if (m_state == 2) SetState(1);
}

bool CTwain::IsTwainAvailable() {
  if (g_available == 0) g_available = platform::twain::LoadSourceManager() ? 1 : -1;
  return g_available == 1;
}

bool CTwain::OpenManager(HWND window) {
  if (m_state >= 3) return true;
  if (!LoadManager()) return false;
  m_parent = window;
  // The manager takes the address of the window handle, not the handle itself, hence the local
  // copy.
  HWND parent = window;
  return CallManager(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) == TWRC_SUCCESS;
}

bool CTwain::CloseManager() {
  if (m_state < 3) return true;
  HWND parent = m_parent;
  return CallManager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent) == TWRC_SUCCESS;
}

bool CTwain::OpenSource() {
  if (m_state >= 4) return true;
  if (m_state != 3) return false;
  // An empty product name means that no source has been chosen yet, so the default is fetched; an
  // earlier choice is kept.
  if (CurrentSource().ProductName[0] == 0 &&
      CallManager(DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &CurrentSource()) != TWRC_SUCCESS)
    return false;
  return CallManager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &CurrentSource()) == TWRC_SUCCESS;
}

bool CTwain::OpenDefaultSource() {
  // Unlike OpenSource this replaces an earlier choice with the default, but an already open source
  // is left as it is and counts as success.
  if (m_state != 3) return m_state >= 4;
  if (CallManager(DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &CurrentSource()) != TWRC_SUCCESS) return false;
  return CallManager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &CurrentSource()) == TWRC_SUCCESS;
}

bool CTwain::EnableSource(HWND window) {
  if (m_state >= 5) return true;
  if (m_state != 4) return false;
  m_ui.hParent = window;
  return CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &m_ui) == TWRC_SUCCESS;
}

bool CTwain::DisableSource() {
  if (m_state < 5) return true;
  return CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &m_ui) == TWRC_SUCCESS;
}

bool CTwain::CloseSource() {
  if (m_state < 4) return true;
  return CallManager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &CurrentSource()) == TWRC_SUCCESS;
}

bool CTwain::EndTransfer() {
  // Below state 7 there is no transfer to end, which counts as success.
  if (m_state != 7) return m_state < 7;
  return CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &m_pending) == TWRC_SUCCESS;
}

bool CTwain::ResetTransfers() {
  if (m_state != 6) return m_state < 6;
  return CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &m_pending) == TWRC_SUCCESS;
}

bool CTwain::DropToState(int target) {
  // Each step moves the state through Call, and the loop looks at it afresh: ending the last image
  // goes from 7 straight to 5. A refused step stops the descent and leaves the state where it is.
  while (m_state > target) {
    bool stepped = false;
    switch (m_state) {
      case 7: stepped = EndTransfer(); break;
      case 6: stepped = ResetTransfers(); break;
      case 5: stepped = DisableSource(); break;
      case 4: stepped = CloseSource(); break;
      case 3: stepped = CloseManager(); break;
      case 2:
        UnloadManager();
        stepped = true;
        break;
      default: return false;
    }
    if (!stepped) return false;
  }
  return true;
}

bool CTwain::ProcessEvent(MSG* message) {
  if (m_state < 5 || !message) return false;
  TW_EVENT event;
  event.pEvent = message;
  CallSource(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
  // Taken before the handlers run, since any call they make overwrites the return code.
  const bool ours = m_returnCode == TWRC_DSEVENT;
  if (event.TWMessage == MSG_XFERREADY) OnTransferReady();
  if (event.TWMessage == MSG_CLOSEDSREQ) OnCloseRequest();
  return ours;
}

void CTwain::TransferImages() {
  // Two waiting images run through the states 6, 7, 6, 7, 5, and the 5 ends the loop.
  while (m_state == 6) {
    TW_HANDLE dib = nullptr;
    CallSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
    // Kept in a local because ending or resetting the transfer replaces the member.
    const TW_UINT16 rc = m_returnCode;
    if (rc != TWRC_XFERDONE) {
      if (dib) GlobalFree(dib);
      // A transfer that did not happen is ended (cancelled) or reset (failed); either way the
      // loop goes on from a state the source can leave.
      if (m_state == 7 ? !EndTransfer() : !ResetTransfers()) return;
      continue;
    }
    // The transfer is ended before the image is handed over, so the handler does not run while the
    // source still waits in state 7. The handler then owns the memory.
    EndTransfer();
    OnImage(dib);
  }
}

bool CTwain::SelectSourceDialog(HWND window) {
  if (!OpenManager(window)) return false;
  // The choice goes into a local record, so a cancelled dialog leaves the current source
  // unchanged.
  TW_IDENTITY chosen;
  const bool picked = CallManager(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen) == TWRC_SUCCESS;
  if (picked) CurrentSource() = chosen;
  return picked;
}

bool CTwain::BeginAcquire(HWND window) {
  // Failures, and the end of Acquire, return to this state, so a manager or source that was open
  // before stays open.
  m_acquireStartState = m_state;
  if (!OpenManager(window)) {
    OnError(0);
    DropToState(m_acquireStartState);
    return false;
  }
  // Settings are negotiated only for a source opened here; one that was already open keeps those
  // it has.
  if (m_state == 3 && (!OpenSource() || !Negotiate())) {
    OnError(1);
    DropToState(m_acquireStartState);
    return false;
  }
  m_ui.ShowUI = 1;
  if (!EnableSource(window)) {
    OnError(2);
    DropToState(m_acquireStartState);
    return false;
  }
  return true;
}

bool CTwain::Acquire(HWND window) {
  if (!BeginAcquire(window)) return false;
  // With its window disabled the program behaves as under a modal dialog while the loop below
  // runs.
  if (window) EnableWindow(window, FALSE);
  MSG message;
  while (m_state > 4 && GetMessageW(&message, nullptr, 0, 0)) {
    // A message the source has taken must not be dispatched a second time.
    if (!ProcessEvent(&message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  if (window) EnableWindow(window, TRUE);
  return DropToState(m_acquireStartState);
}

TW_FIX32 CTwain::ToFix32(double value) {
  // Scaled to 1/65536 and then split: 1.5 becomes 98304, so Whole 1 and Frac 32768. Whole rounds
  // down and Frac is never negative: -0.5 becomes -1 and 32768.
  const auto scaled = static_cast<std::int32_t>(std::lround(value * 65536.0));
  TW_FIX32 fix;
  fix.Whole = static_cast<TW_INT16>(scaled >> 16);
  fix.Frac = static_cast<TW_UINT16>(scaled & 0xFFFF);
  return fix;
}

double CTwain::FromFix32(TW_FIX32 value) { return value.Whole + value.Frac / 65536.0; }

bool CTwain::SetCapability(TW_UINT16 capability, TW_UINT16 itemType, TW_UINT32 value) {
  if (m_state < 4) return false;
  HGLOBAL block = nullptr;
  // Six bytes hold a packed one-value container: two for the item type, four for the value.
  while (!(block = GlobalAlloc(GMEM_MOVEABLE, 6))) {
    // Retry (4) or cancel.
    const int answer = ShowCustomMessageBox(
        nullptr, reinterpret_cast<LPCWSTR>(u"KAVRA Pagora Interactive Viewer"),
        reinterpret_cast<LPCWSTR>(
            GetResourceManager()->Translate("Internal error while preparing for TWAIN acquire.").utf16()),
        kMessageBoxErrorIcon, GetResourceManager()->Translate("Retry"), QString(),
        GetResourceManager()->Translate("Cancel"), QString());
    if (answer != IDYES) return false;
  }
  {
    CGlobalLock lock(block);
    auto* one = lock.Get<BYTE>();
    std::memcpy(one, &itemType, 2);
    std::memcpy(one + 2, &value, 4);
  }
  TW_CAPABILITY record;
  record.Cap = capability;
  record.ConType = TWON_ONEVALUE;
  record.hContainer = block;
  const bool set = CallSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &record) == TWRC_SUCCESS;
  // The container belongs to the caller and is freed whether or not the source accepted the value.
  GlobalFree(block);
  return set;
}

bool CTwain::GetCapability(TW_UINT16 capability, TW_UINT16 itemType, TW_UINT32* value) {
  if (m_state < 4 || !value) return false;
  TW_CAPABILITY record;
  record.Cap = capability;
  if (CallSource(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &record) != TWRC_SUCCESS || !record.hContainer) return false;
  bool found = false;
  {
    CGlobalLock lock(record.hContainer);
    const BYTE* bytes = lock.Get<BYTE>();
    const SIZE_T size = lock.Size();
    TW_UINT16 type = 0;
    const BYTE* item = nullptr;
    if (record.ConType == TWON_ONEVALUE && size >= 6) {
      std::memcpy(&type, bytes, 2);
      item = bytes + 2;
    } else if (record.ConType == TWON_ENUMERATION && size >= 14) {
      // The header takes 14 bytes: type 2, count 4, current index 4, default index 4; the items
      // follow.
      TW_UINT32 count = 0, current = 0;
      std::memcpy(&type, bytes, 2);
      std::memcpy(&count, bytes + 2, 4);
      std::memcpy(&current, bytes + 6, 4);
      const size_t width = type == TWTY_FIX32 ? 4 : IntegerSize(type);
      // The index comes from the source and is checked against both the count and the block:
      // 16-bit item 3 starts at 14 + 3 * 2 = 20 and needs 22 bytes.
      if (width && current < count && 14 + (current + 1) * width <= size) item = bytes + 14 + current * width;
    }
    if (item && SameKind(type, itemType)) {
      const size_t width = itemType == TWTY_FIX32 ? 4 : IntegerSize(itemType);
      *value = 0;
      // Only the item's own bytes are copied into the zeroed result, so a negative INT16 is not
      // sign-extended here; GetInt16 restores the sign.
      std::memcpy(value, item, width);
      found = true;
    }
  }
  GlobalFree(record.hContainer);
  return found;
}

bool CTwain::SetResolution(double dpi) {
  const TW_FIX32 fix = ToFix32(dpi);
  TW_UINT32 value = 0;
  // The four bytes of the fixed-point number travel unchanged inside the integer: 300 dpi gives
  // 0x0000012C, with Whole in the low half.
  std::memcpy(&value, &fix, sizeof fix);
  return SetCapability(ICAP_XRESOLUTION, TWTY_FIX32, value);
}

bool CTwain::GetInt16(TW_UINT16 capability, TW_INT16* value) {
  TW_UINT32 raw = 0;
  // On failure the caller's value is left untouched.
  if (!GetCapability(capability, TWTY_INT16, &raw)) return false;
  *value = static_cast<TW_INT16>(raw & 0xFFFF);
  return true;
}

bool CTwain::GetInt32(TW_UINT16 capability, TW_INT32* value) {
  TW_UINT32 raw = 0;
  if (!GetCapability(capability, TWTY_INT32, &raw)) return false;
  *value = static_cast<TW_INT32>(raw);
  return true;
}

bool CTwain::GetUInt16(TW_UINT16 capability, TW_UINT16* value) {
  TW_UINT32 raw = 0;
  if (!GetCapability(capability, TWTY_UINT16, &raw)) return false;
  *value = static_cast<TW_UINT16>(raw & 0xFFFF);
  return true;
}

bool CTwain::GetUInt32(TW_UINT16 capability, TW_UINT32* value) { return GetCapability(capability, TWTY_UINT32, value); }

bool CTwain::GetFix32(TW_UINT16 capability, double* value) {
  TW_UINT32 raw = 0;
  if (!GetCapability(capability, TWTY_FIX32, &raw)) return false;
  TW_FIX32 fix;
  std::memcpy(&fix, &raw, sizeof fix);
  *value = FromFix32(fix);
  return true;
}
