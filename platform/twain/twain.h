// The scanner acquisition protocol the program is written against: its records, codes and the one
// entry point of the source manager, DSM_Entry, here served over SANE (sane_source_manager.cpp).
//
// Rules: records keep the protocol's layout (2-byte packing, so an identity is 156 bytes); texts
// are narrow, at most 33 characters and a null. A call answers a return code (TWRC_*); a failed
// call's reason is asked with DAT_STATUS. The manager's events (a transfer is ready, the source
// asks to be closed) arrive as a message in the UI thread's queue that the program hands back
// through DAT_EVENT / MSG_PROCESSEVENT, as the protocol's message loop does.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

using TW_UINT16 = std::uint16_t;
using TW_INT16 = std::int16_t;
using TW_UINT32 = std::uint32_t;
using TW_INT32 = std::int32_t;
using TW_BOOL = std::uint16_t;
using TW_MEMREF = void*;
using TW_HANDLE = HGLOBAL;

#pragma pack(push, 2)
struct TW_FIX32 {
  TW_INT16 Whole = 0;
  TW_UINT16 Frac = 0;
};
struct TW_VERSION {
  TW_UINT16 MajorNum = 0;
  TW_UINT16 MinorNum = 0;
  TW_UINT16 Language = 0;
  TW_UINT16 Country = 0;
  char Info[34] = {};
};
struct TW_IDENTITY {
  TW_UINT32 Id = 0;
  TW_VERSION Version;
  TW_UINT16 ProtocolMajor = 0;
  TW_UINT16 ProtocolMinor = 0;
  TW_UINT32 SupportedGroups = 0;
  char Manufacturer[34] = {};
  char ProductFamily[34] = {};
  char ProductName[34] = {};
};
struct TW_USERINTERFACE {
  TW_BOOL ShowUI = 0;
  TW_BOOL ModalUI = 0;
  TW_MEMREF hParent = nullptr;  // the parent window
};
struct TW_PENDINGXFERS {
  TW_UINT16 Count = 0;
  TW_UINT32 EOJ = 0;
};
struct TW_EVENT {
  TW_MEMREF pEvent = nullptr;  // the MSG the program received
  TW_UINT16 TWMessage = 0;
};
struct TW_STATUS {
  TW_UINT16 ConditionCode = 0;
  TW_UINT16 Reserved = 0;
};
struct TW_CAPABILITY {
  TW_UINT16 Cap = 0;
  TW_UINT16 ConType = 0;
  TW_HANDLE hContainer = nullptr;
};
struct TW_ONEVALUE {
  TW_UINT16 ItemType = 0;
  TW_UINT32 Item = 0;
};
struct TW_ENUMERATION {
  TW_UINT16 ItemType = 0;
  TW_UINT32 NumItems = 0;
  TW_UINT32 CurrentIndex = 0;
  TW_UINT32 DefaultIndex = 0;
  // NumItems items of ItemType follow.
};
#pragma pack(pop)
static_assert(sizeof(TW_IDENTITY) == 156);

constexpr TW_UINT32 DG_CONTROL = 0x1;
constexpr TW_UINT32 DG_IMAGE = 0x2;

constexpr TW_UINT16 DAT_CAPABILITY = 0x1;
constexpr TW_UINT16 DAT_EVENT = 0x2;
constexpr TW_UINT16 DAT_IDENTITY = 0x3;
constexpr TW_UINT16 DAT_PARENT = 0x4;
constexpr TW_UINT16 DAT_PENDINGXFERS = 0x5;
constexpr TW_UINT16 DAT_STATUS = 0x8;
constexpr TW_UINT16 DAT_USERINTERFACE = 0x9;
constexpr TW_UINT16 DAT_IMAGENATIVEXFER = 0x104;

constexpr TW_UINT16 MSG_GET = 0x1;
constexpr TW_UINT16 MSG_GETCURRENT = 0x2;
constexpr TW_UINT16 MSG_GETDEFAULT = 0x3;
constexpr TW_UINT16 MSG_GETFIRST = 0x4;
constexpr TW_UINT16 MSG_GETNEXT = 0x5;
constexpr TW_UINT16 MSG_SET = 0x6;
constexpr TW_UINT16 MSG_RESET = 0x7;
constexpr TW_UINT16 MSG_XFERREADY = 0x101;
constexpr TW_UINT16 MSG_CLOSEDSREQ = 0x102;
constexpr TW_UINT16 MSG_OPENDSM = 0x301;
constexpr TW_UINT16 MSG_CLOSEDSM = 0x302;
constexpr TW_UINT16 MSG_OPENDS = 0x401;
constexpr TW_UINT16 MSG_CLOSEDS = 0x402;
constexpr TW_UINT16 MSG_USERSELECT = 0x403;
constexpr TW_UINT16 MSG_DISABLEDS = 0x501;
constexpr TW_UINT16 MSG_ENABLEDS = 0x502;
constexpr TW_UINT16 MSG_PROCESSEVENT = 0x601;
constexpr TW_UINT16 MSG_ENDXFER = 0x701;

constexpr TW_UINT16 TWRC_SUCCESS = 0;
constexpr TW_UINT16 TWRC_FAILURE = 1;
constexpr TW_UINT16 TWRC_CHECKSTATUS = 2;
constexpr TW_UINT16 TWRC_CANCEL = 3;
constexpr TW_UINT16 TWRC_DSEVENT = 4;
constexpr TW_UINT16 TWRC_NOTDSEVENT = 5;
constexpr TW_UINT16 TWRC_XFERDONE = 6;
constexpr TW_UINT16 TWRC_ENDOFLIST = 7;

constexpr TW_UINT16 TWCC_SUCCESS = 0;
constexpr TW_UINT16 TWCC_BUMMER = 1;
constexpr TW_UINT16 TWCC_LOWMEMORY = 2;
constexpr TW_UINT16 TWCC_NODS = 3;
constexpr TW_UINT16 TWCC_BADCAP = 6;
constexpr TW_UINT16 TWCC_BADVALUE = 10;
constexpr TW_UINT16 TWCC_SEQERROR = 11;

constexpr TW_UINT16 TWON_ONEVALUE = 5;
constexpr TW_UINT16 TWON_ENUMERATION = 4;

constexpr TW_UINT16 TWTY_INT8 = 0;
constexpr TW_UINT16 TWTY_INT16 = 1;
constexpr TW_UINT16 TWTY_INT32 = 2;
constexpr TW_UINT16 TWTY_UINT8 = 3;
constexpr TW_UINT16 TWTY_UINT16 = 4;
constexpr TW_UINT16 TWTY_UINT32 = 5;
constexpr TW_UINT16 TWTY_BOOL = 6;
constexpr TW_UINT16 TWTY_FIX32 = 7;

constexpr TW_UINT16 CAP_XFERCOUNT = 0x1;
constexpr TW_UINT16 ICAP_PIXELTYPE = 0x101;
constexpr TW_UINT16 ICAP_XRESOLUTION = 0x1118;

using DSMENTRYPROC = TW_UINT16 (*)(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 data,
                                   TW_UINT16 message, TW_MEMREF record);

namespace platform::twain {

// The source manager's entry point when the manager is available (SANE starts), else null; the
// answer is found once per process.
DSMENTRYPROC LoadSourceManager();

}  // namespace platform::twain
