// The requests the user's programs send one another's message endpoints (platform/ui/ipc.h),
// as bytes on the socket: a fixed header (magic, operation, window, message, parameters, timeout
// and the lengths of two texts), the class name and the title as UTF-16 when present, and for
// WM_COPYDATA the size and bytes of its data.
//
// Rules: a request comes from another program, so its reader takes nothing on trust: texts of at
// most kMaxRequestText characters, data of at most kMaxCopyDataBytes and only with WM_COPYDATA,
// and only the operations below; it reads exactly the bytes of one request and never more. What
// the writer makes of a request the reader gave reads back as those very bytes. No sockets here:
// the endpoint hands the reader a function that fills a buffer from its connection.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace platform::ui {

inline constexpr quint16 kMaxRequestText = 512;

enum IpcOperation : quint32 {
  kIpcFind = 1,
  kIpcSend = 2,
  kIpcPost = 3,
  kIpcBroadcast = 4,
  kIpcExists = 5,
  kIpcCopyData = 6,
};

struct CIpcRequest {
  quint32 op = 0;
  quint64 window = 0;
  quint32 message = 0;
  quint64 wParam = 0;
  qint64 lParam = 0;
  quint32 timeout = 0;
  std::optional<std::u16string> className;
  std::optional<std::u16string> title;
  QByteArray data;  // WM_COPYDATA's bytes (kIpcCopyData only)
};

// Fills the buffer with the next bytes of the connection; false when they do not come.
using IpcReader = std::function<bool(void* buffer, size_t size)>;

// Reads one request; false when the bytes are no request this program serves.
bool ReadIpcRequest(const IpcReader& read, CIpcRequest* request);
// The bytes of the request, its texts cut to kMaxRequestText characters.
QByteArray WriteIpcRequest(const CIpcRequest& request);

}  // namespace platform::ui
