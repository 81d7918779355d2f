// The source manager over SANE: every SANE device is a data source, named by its device name
// (ProductName), maker (Manufacturer) and model (ProductFamily). A source has no user interface of
// its own: enabling it makes one transfer ready at once, and ending that transfer asks the
// program to close the source, as a source whose user pressed "scan" and closed its window would.
// Frames are read whole into memory, bounded, and handed over as a packed 24-bit DIB.
#include <sane/sane.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/twain/sane_frames.h"
#include "platform/twain/twain.h"
#include "platform/ui/winuser.h"
#include "platform/win/global_memory.h"

namespace platform::twain {

namespace {

// Bounds the raw bytes of one scan, since a device can go on sending without ever having announced
// its number of lines.
constexpr size_t kMaxFrameBytes = 512u * 1024u * 1024u;

// The one state behind every call: whether the manager is open, the sources last listed, and the
// single source that can be open at a time. A null handle means no source is open, and the calls
// test it to keep their order.
struct Manager {
  bool open = false;
  std::vector<TW_IDENTITY> sources;
  // Index into sources of the entry the next MSG_GETNEXT hands out.
  size_t next = 0;
  SANE_Handle handle = nullptr;
  TW_IDENTITY current;
  // Why the last call failed; the program fetches it with DAT_STATUS, which also resets it.
  TW_UINT16 condition = TWCC_SUCCESS;
  // The registered window message that carries source events; 0 until the first one is posted.
  UINT eventMessage = 0;
};

Manager& State() {
  static Manager manager;
  return manager;
}

// SANE starts once and runs until the process ends: its backends stay loaded, so what they keep
// is theirs to the end (and a leak report names them) rather than lost in an unloaded module.
bool StartSane() {
  // The result is kept, a failure included: sane_init is not tried a second time.
  static const bool started = sane_init(nullptr, nullptr) == SANE_STATUS_GOOD;
  return started;
}

// TWAIN reports failure in two steps: the return code says only that a call failed, and the
// condition stored here waits for the program's DAT_STATUS query.
TW_UINT16 Fail(TW_UINT16 condition) {
  State().condition = condition;
  return TWRC_FAILURE;
}

// Fills a fixed text field of 34 bytes: at most 33 characters and a terminator. Longer text is cut
// and a null pointer becomes empty text.
void CopyText(char (&target)[34], const char* text) {
  std::strncpy(target, text ? text : "", sizeof target - 1);
  target[sizeof target - 1] = 0;
}

void ListSources() {
  Manager& m = State();
  // Cleared before asking SANE, so a failed query leaves an empty list and not a stale one.
  m.sources.clear();
  const SANE_Device** devices = nullptr;
  // SANE_TRUE limits the search to devices attached to this machine.
  if (sane_get_devices(&devices, SANE_TRUE) != SANE_STATUS_GOOD || !devices) return;
  for (size_t i = 0; devices[i]; ++i) {
    // A name that does not fit the record could not be opened again by it.
    if (!devices[i]->name || std::strlen(devices[i]->name) > 33) continue;
    TW_IDENTITY source;
    // Ids follow the kept entries from 1, so a skipped device leaves no gap.
    source.Id = static_cast<TW_UINT32>(m.sources.size() + 1);
    source.Version.MajorNum = 1;
    source.ProtocolMajor = 1;
    source.ProtocolMinor = 8;
    source.SupportedGroups = DG_CONTROL | DG_IMAGE;
    CopyText(source.ProductName, devices[i]->name);
    CopyText(source.Manufacturer, devices[i]->vendor);
    CopyText(source.ProductFamily, devices[i]->model);
    m.sources.push_back(source);
  }
}

// Sends a TWAIN message to the program through its own message loop. With no window given it lands
// in the calling thread's queue, the TWAIN message in wParam; the program passes what it receives
// to DAT_EVENT, which unpacks it again.
void PostEvent(TW_UINT16 message) {
  Manager& m = State();
  if (!m.eventMessage) m.eventMessage = RegisterWindowMessageW(u"PagoraScannerEvent");
  PostMessageW(nullptr, m.eventMessage, message, 0);
}

// The option of that name on the open device, or -1.
SANE_Int FindOption(const char* name, const SANE_Option_Descriptor** descriptor) {
  // Option 0 of a SANE device holds the number of options, so the search starts at 1 and ends at
  // the first index without a descriptor.
  for (SANE_Int i = 1;; ++i) {
    const SANE_Option_Descriptor* option = sane_get_option_descriptor(State().handle, i);
    if (!option) return -1;
    // Some options, such as group headings, may have no name.
    if (option->name && std::strcmp(option->name, name) == 0) {
      *descriptor = option;
      return i;
    }
  }
}

// Resolution and pixel type map onto the device's "resolution" and "mode"; a transfer count is
// taken as it comes (one image per enable).
TW_UINT16 Capability(TW_UINT16 message, TW_CAPABILITY* capability) {
  if (!capability) return Fail(TWCC_BADVALUE);
  // Answered before any option lookup, as no device option stands behind it.
  if (capability->Cap == CAP_XFERCOUNT && message == MSG_SET) return TWRC_SUCCESS;
  const char* optionName = capability->Cap == ICAP_XRESOLUTION ? "resolution"
                           : capability->Cap == ICAP_PIXELTYPE ? "mode"
                                                               : nullptr;
  const SANE_Option_Descriptor* option = nullptr;
  const SANE_Int index = optionName ? FindOption(optionName, &option) : -1;
  if (index < 0) return Fail(TWCC_BADCAP);
  // Indexed by the TWAIN pixel type: 0 black and white, 1 gray, 2 RGB. The texts are SANE's usual
  // mode names.
  static const char* const kModes[] = {"Lineart", "Gray", "Color"};
  if (message == MSG_SET) {
    if (capability->ConType != TWON_ONEVALUE || !capability->hContainer) return Fail(TWCC_BADVALUE);
    CGlobalLock lock(capability->hContainer);
    const auto* one = lock.Get<const TW_ONEVALUE>();
    if (!one) return Fail(TWCC_BADVALUE);
    // Stays in place when neither branch below applies, such as pixel type 3 or a mode option that
    // is not text, and so becomes TWCC_BADVALUE.
    SANE_Status status = SANE_STATUS_INVAL;
    if (capability->Cap == ICAP_PIXELTYPE && one->Item < 3 && option->type == SANE_TYPE_STRING) {
      std::string mode = kModes[one->Item];
      // The backend may write the value it chose back into this buffer, up to option->size bytes.
      // "Gray" with an option size of 32 gets 32 bytes; with a size of 3 it still gets 5,
      // terminator included.
      mode.resize(std::max<size_t>(mode.size() + 1, static_cast<size_t>(option->size)), '\0');
      status = sane_control_option(State().handle, index, SANE_ACTION_SET_VALUE, mode.data(), nullptr);
    } else if (capability->Cap == ICAP_XRESOLUTION) {
      TW_FIX32 fix;
      // Item carries the bits of a TW_FIX32, not a number, so they are copied as they are.
      std::memcpy(&fix, &one->Item, sizeof fix);
      const double dpi = fix.Whole + fix.Frac / 65536.0;
      // Whole 300 and Frac 32768 make 300.5 dpi: a fixed-point option takes it as it is, an
      // integer option gets 301.
      SANE_Word value = option->type == SANE_TYPE_FIXED ? SANE_FIX(dpi) : static_cast<SANE_Word>(dpi + 0.5);
      // With no info pointer, a value the device rounds still counts as success; reading the
      // capability back shows what it took.
      status = sane_control_option(State().handle, index, SANE_ACTION_SET_VALUE, &value, nullptr);
    }
    return status == SANE_STATUS_GOOD ? TWRC_SUCCESS : Fail(TWCC_BADVALUE);
  }
  if (message != MSG_GET && message != MSG_GETCURRENT) return Fail(TWCC_BADVALUE);
  TW_ONEVALUE answer;
  if (capability->Cap == ICAP_PIXELTYPE) {
    // The extra zero byte ends the text even if the backend fills all of option->size.
    std::vector<char> mode(static_cast<size_t>(std::max<SANE_Int>(option->size, 1)) + 1, '\0');
    if (sane_control_option(State().handle, index, SANE_ACTION_GET_VALUE, mode.data(), nullptr) != SANE_STATUS_GOOD)
      return Fail(TWCC_BUMMER);
    answer.ItemType = TWTY_UINT16;
    // Any mode other than "Color" and "Gray" is reported as 0, black and white.
    answer.Item = std::strcmp(mode.data(), "Color") == 0 ? 2 : std::strcmp(mode.data(), "Gray") == 0 ? 1 : 0;
  } else {
    SANE_Word value = 0;
    if (sane_control_option(State().handle, index, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD)
      return Fail(TWCC_BUMMER);
    const double dpi = option->type == SANE_TYPE_FIXED ? SANE_UNFIX(value) : value;
    TW_FIX32 fix;
    fix.Whole = static_cast<TW_INT16>(dpi);
    // The reverse of the setting above: 300.5 gives Whole 300 and Frac 32768.
    fix.Frac = static_cast<TW_UINT16>((dpi - fix.Whole) * 65536.0 + 0.5);
    answer.ItemType = TWTY_FIX32;
    std::memcpy(&answer.Item, &fix, sizeof fix);
  }
  capability->ConType = TWON_ONEVALUE;
  // The block passes to the caller; nothing here frees it.
  capability->hContainer = GlobalAlloc(GMEM_MOVEABLE, sizeof answer);
  if (!capability->hContainer) return Fail(TWCC_LOWMEMORY);
  CGlobalLock lock(capability->hContainer);
  std::memcpy(lock.Get<void>(), &answer, sizeof answer);
  return TWRC_SUCCESS;
}

// Runs one whole scan, blocking until the device has delivered its frame: start, parameters, read
// to the end, cancel, convert. The image handle is null unless TWRC_XFERDONE is returned, and then
// the block belongs to the caller.
TW_UINT16 Scan(TW_HANDLE* image) {
  if (!image) return Fail(TWCC_BADVALUE);
  *image = nullptr;
  SANE_Handle handle = State().handle;
  const SANE_Status started = sane_start(handle);
  if (started == SANE_STATUS_CANCELLED) return TWRC_CANCEL;
  if (started != SANE_STATUS_GOOD) return Fail(TWCC_BUMMER);
  SANE_Parameters parameters{};
  std::vector<BYTE> frame;
  // Asked after sane_start, because before it SANE gives only an estimate.
  SANE_Status status = sane_get_parameters(handle, &parameters);
  std::vector<BYTE> chunk(64 * 1024);
  // SANE_STATUS_EOF is the normal way out; any other status that ends the loop is sorted out after
  // the cancel.
  while (status == SANE_STATUS_GOOD) {
    SANE_Int length = 0;
    status = sane_read(handle, chunk.data(), static_cast<SANE_Int>(chunk.size()), &length);
    if (status == SANE_STATUS_GOOD && length > 0) {
      // Checked before the insert, so the frame never grows beyond the limit.
      if (frame.size() + static_cast<size_t>(length) > kMaxFrameBytes) {
        status = SANE_STATUS_NO_MEM;
        break;
      }
      frame.insert(frame.end(), chunk.begin(), chunk.begin() + length);
    }
  }
  // Reached on every path after a successful start, even at the end of the frame: SANE wants the
  // scan finished this way before another can begin.
  sane_cancel(handle);
  if (status == SANE_STATUS_CANCELLED) return TWRC_CANCEL;
  // Frames of one colour each (three-pass scanners) are not put together.
  if (status != SANE_STATUS_EOF || !parameters.last_frame || parameters.format > SANE_FRAME_RGB)
    return Fail(TWCC_BUMMER);
  // A device that cannot tell its length in advance reports -1 lines; the count then comes from
  // the bytes received: 1000000 bytes at 2500 per line make 400 lines.
  const int lines = parameters.lines >= 0 ? parameters.lines
                    : parameters.bytes_per_line > 0
                        ? static_cast<int>(frame.size() / static_cast<size_t>(parameters.bytes_per_line))
                        : 0;
  *image = FrameToDib(parameters.format, parameters.depth, parameters.pixels_per_line, parameters.bytes_per_line, lines,
                      frame.data(), frame.size());
  // FrameToDib also answers null for parameters it refuses, so these end up under the same
  // condition code.
  return *image ? TWRC_XFERDONE : Fail(TWCC_LOWMEMORY);
}

TW_UINT16 Identity(TW_UINT16 message, TW_IDENTITY* identity) {
  Manager& m = State();
  if (!identity) return Fail(TWCC_BADVALUE);
  switch (message) {
    case MSG_GETDEFAULT:
    // No selection dialog is shown: the choice is the first source listed, as for the default.
    case MSG_USERSELECT:
      if (m.sources.empty()) return Fail(TWCC_NODS);
      *identity = m.sources.front();
      return TWRC_SUCCESS;
    case MSG_GETFIRST:
      // Asks SANE again, so devices plugged in since the manager was opened appear; it then
      // continues as MSG_GETNEXT from index 0.
      ListSources();
      m.next = 0;
      [[fallthrough]];
    case MSG_GETNEXT:
      if (m.next >= m.sources.size()) return TWRC_ENDOFLIST;
      *identity = m.sources[m.next++];
      return TWRC_SUCCESS;
    case MSG_OPENDS: {
      if (m.handle) return Fail(TWCC_SEQERROR);
      char name[34];
      // The field comes from the program and may lack a terminator, so a copy is made and ended by
      // hand.
      std::memcpy(name, identity->ProductName, sizeof name);
      name[33] = 0;
      if (sane_open(name, &m.handle) != SANE_STATUS_GOOD) {
        // The handle doubles as the "source open" mark, so it must be null after a failed open
        // whatever sane_open left in it.
        m.handle = nullptr;
        return Fail(TWCC_NODS);
      }
      // Kept as the program passed it; later calls to the source must name the same Id.
      m.current = *identity;
      return TWRC_SUCCESS;
    }
    case MSG_CLOSEDS:
      if (!m.handle) return Fail(TWCC_SEQERROR);
      sane_close(m.handle);
      m.handle = nullptr;
      return TWRC_SUCCESS;
    default: return Fail(TWCC_BADVALUE);
  }
}

// Handles the calls meant for the open source; Entry has already checked that there is one. A
// normal run is enable, the XFERREADY event, the native transfer, end of transfer, the CLOSEDSREQ
// event, then disable.
TW_UINT16 SourceCall(TW_UINT32 group, TW_UINT16 data, TW_UINT16 message, TW_MEMREF record) {
  Manager& m = State();
  if (group == DG_IMAGE && data == DAT_IMAGENATIVEXFER && message == MSG_GET)
    return Scan(static_cast<TW_HANDLE*>(record));
  if (group != DG_CONTROL) return Fail(TWCC_BADVALUE);
  switch (data) {
    case DAT_USERINTERFACE:
      // The scan itself does not start here, but when the program answers the event by asking for
      // the image.
      if (message == MSG_ENABLEDS) PostEvent(MSG_XFERREADY);
      return message == MSG_ENABLEDS || message == MSG_DISABLEDS ? TWRC_SUCCESS : Fail(TWCC_BADVALUE);
    case DAT_EVENT: {
      auto* event = static_cast<TW_EVENT*>(record);
      if (!event || message != MSG_PROCESSEVENT) return Fail(TWCC_BADVALUE);
      const auto* received = static_cast<const MSG*>(event->pEvent);
      // Until an event has been posted eventMessage is 0, which must not match a message numbered
      // 0.
      if (!received || !m.eventMessage || received->message != m.eventMessage) {
        event->TWMessage = 0;
        return TWRC_NOTDSEVENT;
      }
      event->TWMessage = static_cast<TW_UINT16>(received->wParam);
      return TWRC_DSEVENT;
    }
    case DAT_PENDINGXFERS: {
      auto* pending = static_cast<TW_PENDINGXFERS*>(record);
      if (!pending) return Fail(TWCC_BADVALUE);
      // One image per enable, so nothing is ever left waiting.
      pending->Count = 0;
      // With no window of its own, the source asks to be closed once its one image is done.
      if (message == MSG_ENDXFER || message == MSG_RESET) PostEvent(MSG_CLOSEDSREQ);
      return message == MSG_ENDXFER || message == MSG_RESET ? TWRC_SUCCESS : Fail(TWCC_BADVALUE);
    }
    case DAT_CAPABILITY: return Capability(message, static_cast<TW_CAPABILITY*>(record));
    default: return Fail(TWCC_BADVALUE);
  }
}

// The single entry point given to the program. It routes by what must be open first: status
// queries at any time, the manager's own open and close, identity calls once the manager is open,
// and everything else only with a source open.
TW_UINT16 Entry(TW_IDENTITY*, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 data, TW_UINT16 message,
                TW_MEMREF record) {
  Manager& m = State();
  if (group == DG_CONTROL && data == DAT_STATUS && message == MSG_GET) {
    auto* status = static_cast<TW_STATUS*>(record);
    // Returned directly and not through Fail, which would overwrite the condition being asked for.
    if (!status) return TWRC_FAILURE;
    status->ConditionCode = m.condition;
    m.condition = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  // Done after the status branch, so a condition survives until it is read or the next other call
  // begins.
  m.condition = TWCC_SUCCESS;
  if (group == DG_CONTROL && data == DAT_PARENT) {
    if (message == MSG_OPENDSM) {
      if (m.open) return Fail(TWCC_SEQERROR);
      if (!StartSane()) return Fail(TWCC_BUMMER);
      m.open = true;
      // Listed now, so that MSG_GETDEFAULT has a source to offer before any MSG_GETFIRST.
      ListSources();
      return TWRC_SUCCESS;
    }
    if (message == MSG_CLOSEDSM) {
      // The source must be closed first; its handle would otherwise outlive the session.
      if (!m.open || m.handle) return Fail(TWCC_SEQERROR);
      m.open = false;
      return TWRC_SUCCESS;
    }
    return Fail(TWCC_BADVALUE);
  }
  if (!m.open) return Fail(TWCC_SEQERROR);
  // Before the source check below, since these calls are the ones that list and open sources.
  if (group == DG_CONTROL && data == DAT_IDENTITY) return Identity(message, static_cast<TW_IDENTITY*>(record));
  if (!destination || !m.handle || destination->Id != m.current.Id) return Fail(TWCC_SEQERROR);
  return SourceCall(group, data, message, record);
}

}  // namespace

// Null tells the caller that SANE could not be started.
DSMENTRYPROC LoadSourceManager() { return StartSane() ? &Entry : nullptr; }

}  // namespace platform::twain
