// The bytes of a request between the user's programs, read and written.
#include "platform/ui/ipc_request.h"

#include <algorithm>

#include "platform/ui/ipc.h"

namespace platform::ui {

namespace {

// Turns a CIpcRequest into one block of bytes and back. WriteIpcRequest puts a packed header
// first, then the class name, the title and, for kIpcCopyData, a size and the data; ReadIpcRequest
// asks for the parts in the same order through the caller's function. Numbers keep the machine's
// own byte order, as a Unix socket joins programs on one machine.
constexpr quint32 kMagic = 0x50475549;
constexpr quint16 kNoText = 0xFFFF;

#pragma pack(push, 1)
// Packed to 44 bytes; without the packing, padding would appear between message and wParam and
// change the format.
struct CRequestHeader {
  quint32 magic = kMagic;
  quint32 op = 0;
  quint64 window = 0;
  quint32 message = 0;
  quint64 wParam = 0;
  qint64 lParam = 0;
  quint32 timeout = 0;
  quint16 classLength = kNoText;
  quint16 titleLength = kNoText;
};
#pragma pack(pop)

// kNoText leaves the text absent, while length 0 makes it present but empty. The bound is checked
// before memory is set aside; 512 characters are 1024 bytes.
bool ReadText(const IpcReader& read, quint16 length, std::optional<std::u16string>* text) {
  if (length == kNoText) return true;
  if (length > kMaxRequestText) return false;
  std::u16string t(length, u'\0');
  if (length && !read(t.data(), length * 2u)) return false;
  *text = std::move(t);
  return true;
}

// The WM_COPYDATA bytes: their size, then the bytes, within the bound.
bool ReadData(const IpcReader& read, QByteArray* data) {
  quint32 size = 0;
  if (!read(&size, sizeof size) || size > kMaxCopyDataBytes) return false;
  data->resize(static_cast<qsizetype>(size));
  return size == 0 || read(data->data(), size);
}

quint16 TextLength(const std::optional<std::u16string>& text) {
  return text ? static_cast<quint16>(std::min<size_t>(text->size(), kMaxRequestText)) : kNoText;
}

void AppendText(const std::optional<std::u16string>& text, QByteArray* bytes) {
  if (text) bytes->append(reinterpret_cast<const char*>(text->data()), TextLength(text) * 2);
}

}  // namespace

bool ReadIpcRequest(const IpcReader& read, CIpcRequest* request) {
  CRequestHeader header;
  if (!read(&header, sizeof header) || header.magic != kMagic || header.op < kIpcFind || header.op > kIpcCopyData)
    return false;
  // Filled as a local and moved out at the end, so a failed read leaves the caller's request as it
  // was.
  CIpcRequest r;
  r.op = header.op;
  r.window = header.window;
  r.message = header.message;
  r.wParam = header.wParam;
  r.lParam = header.lParam;
  r.timeout = header.timeout;
  if (!ReadText(read, header.classLength, &r.className) || !ReadText(read, header.titleLength, &r.title)) return false;
  if (r.op == kIpcCopyData && (r.message != WM_COPYDATA || !ReadData(read, &r.data))) return false;
  *request = std::move(r);
  return true;
}

QByteArray WriteIpcRequest(const CIpcRequest& request) {
  CRequestHeader header;
  header.op = request.op;
  header.window = request.window;
  header.message = request.message;
  header.wParam = request.wParam;
  header.lParam = request.lParam;
  header.timeout = request.timeout;
  header.classLength = TextLength(request.className);
  header.titleLength = TextLength(request.title);
  QByteArray bytes(reinterpret_cast<const char*>(&header), sizeof header);
  AppendText(request.className, &bytes);
  AppendText(request.title, &bytes);
  if (request.op == kIpcCopyData) {
    const auto size = static_cast<quint32>(request.data.size());
    bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
    bytes.append(request.data);
  }
  return bytes;
}

}  // namespace platform::ui
