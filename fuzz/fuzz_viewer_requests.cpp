// Feeds the bytes another program of the user sends this one's message endpoint (the per-user
// channel, platform/ui/ipc_request.h) to the request reader, and a WM_COPYDATA it carries to the
// running viewer's reader of a handed path (Source/Main Executable/handed_path.h), both under the
// request's own tag and under the path's tag.
//
// Checks that a request read is exactly the bytes it took (written again, it is those bytes), with
// texts and data within their bounds and data only for WM_COPYDATA; and that a handed path is the
// data's own text, whole, absolute, without a null and spelt as a file name.
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstring>

#include "Source/Main Executable/handed_path.h"
#include "fuzz/fuzz_support.h"
#include "platform/ui/ipc_request.h"

namespace {

void CheckHandedPath(const QByteArray& bytes, ULONG_PTR tag) {
  QByteArray copy = bytes;  // the receiver's own copy, as the endpoint hands it over
  COPYDATASTRUCT data;
  data.dwData = tag;
  data.cbData = static_cast<DWORD>(copy.size());
  data.lpData = copy.isEmpty() ? nullptr : copy.data();
  const QString path = HandedPath(&data);
  if (path.isEmpty()) return;
  fuzz::Check(tag == kHandedPathTag && copy.size() % 2 == 0, "a path taken without its tag or in half characters");
  fuzz::Check(path.size() * 2 == copy.size() && std::memcmp(path.utf16(), copy.constData(), copy.size()) == 0,
              "a handed path is not the data's own text");
  fuzz::Check(path.size() <= kMaxHandedPathCharacters, "a handed path longer than its bound");
  fuzz::Check(!path.contains(QChar(0)) && QFileInfo(path).isAbsolute(), "a handed path with a null or not absolute");
  fuzz::Check(QFile::decodeName(QFile::encodeName(path)) == path, "a handed path names another file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  const platform::ui::IpcReader read = [&](void* buffer, size_t n) {
    if (n > size - at) return false;
    if (n) std::memcpy(buffer, data + at, n);
    at += n;
    return true;
  };
  platform::ui::CIpcRequest request;
  if (platform::ui::ReadIpcRequest(read, &request)) {
    const QByteArray taken(reinterpret_cast<const char*>(data), static_cast<qsizetype>(at));
    fuzz::Check(platform::ui::WriteIpcRequest(request) == taken,
                "a request written again is not the bytes it was read from");
    fuzz::Check((!request.className || request.className->size() <= platform::ui::kMaxRequestText) &&
                    (!request.title || request.title->size() <= platform::ui::kMaxRequestText),
                "a request's text longer than its bound");
    fuzz::Check(request.data.size() <= static_cast<qsizetype>(platform::ui::kMaxCopyDataBytes),
                "copied data beyond its bound");
    fuzz::Check(request.data.isEmpty() || (request.op == platform::ui::kIpcCopyData && request.message == WM_COPYDATA),
                "data read for a request that carries none");
    if (request.op == platform::ui::kIpcCopyData) {
      CheckHandedPath(request.data, static_cast<ULONG_PTR>(request.lParam));
      CheckHandedPath(request.data, kHandedPathTag);
    }
  }
  // The whole input as the data of a path, for the reader's edge cases beyond a request's bounds.
  CheckHandedPath(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), kHandedPathTag);
  return 0;
}
