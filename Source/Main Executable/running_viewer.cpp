// Handing a file to the running viewer, and the running viewer taking it.
#include "Source/Main Executable/running_viewer.h"

#include <QDir>
#include <QFileInfo>
#include <deque>

#include "Source/Main Executable/command_line.h"
#include "Source/Main Executable/main_window.h"
#include "platform/ui/command_line.h"
#include "platform/ui/ipc.h"

namespace {

// Numbers from WM_USER up are private to a window class, so another program's window may use this
// one differently. That is why the exact answer is checked as well.
constexpr UINT kRecognitionMessage = WM_USER + 99;
constexpr LRESULT kRecognitionAnswer = 0x30000;

// Holds the paths between AcceptHandedFile, which queues them, and OpenHandedFiles, which empties
// the queue.
std::deque<QString>& PendingPaths() {
  static std::deque<QString> paths;
  return paths;
}

}  // namespace

// One flag anywhere keeps the whole list, since the other arguments may belong to it.
QStringList ViewerArguments(const QStringList& arguments) {
  if (arguments.size() < 2) return arguments;
  for (const QString& argument : arguments) {
    if (platform::ui::IsFlag(argument)) return arguments;
  }
  return {arguments.front()};
}

QString FileToHandOver(const QString& commandLine) {
  if (IsPrintCaptureGroupFile(commandLine)) return {};
  const CCommandLineRequest request = ParseViewerCommandLine(commandLine, QString(), QString());
  if (FAILED(request.result) || request.invalid || request.printMode != kPrintNone || request.path.isEmpty()) return {};
  // Made absolute here, in the sending process, because a relative path is resolved against this
  // process's working folder.
  return QDir::cleanPath(QFileInfo(request.path).absoluteFilePath());
}

// Finds the window, makes sure it is the viewer, then sends the path. A failure at any step gives
// false.
bool HandToRunningViewer(const QString& path) {
  if (path.isEmpty() || path.size() > kMaxHandedPathCharacters) return false;
  HWND frame = ::FindWindowW(u"PagoraUniqueClass", nullptr);
  if (!frame) return false;
  DWORD_PTR answer = 0;
  // The time limit keeps a hung window from blocking this process for good.
  if (!::SendMessageTimeoutW(frame, kRecognitionMessage, 0, 0, SMTO_NORMAL, 3000, &answer) ||
      answer != static_cast<DWORD_PTR>(kRecognitionAnswer)) {
    return false;
  }
  std::u16string text = path.toStdU16String();
  COPYDATASTRUCT data;
  data.dwData = kHandedPathTag;
  // Counted in bytes and without a terminator: a path of 10 characters gives 20. The text has to
  // live until the send returns, as the receiver reads it during the call.
  data.cbData = static_cast<DWORD>(text.size() * sizeof(char16_t));
  data.lpData = text.data();
  DWORD_PTR taken = 0;
  return ::SendMessageTimeoutW(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 5000, &taken) &&
         taken == 1;
}

LRESULT AcceptHandedFile(CMainWindow* frame, LPARAM copyData) {
  const QString path = HandedPath(reinterpret_cast<const COPYDATASTRUCT*>(copyData));
  if (!frame || path.isEmpty()) return 0;
  // Queued before the message is posted, so that the handler finds the path.
  PendingPaths().push_back(path);
  ::PostMessageW(frame->GetSafeHwnd(), HandedFileMessage(), 0, 0);
  return 1;
}

UINT HandedFileMessage() {
  // Windows gives every process that registers this string the same number for the session, so it
  // is asked for once and kept.
  static const UINT message = ::RegisterWindowMessageW(u"PagoraOpenHandedFile");
  return message;
}

UINT BoardNewPageMessage() {
  static const UINT message = ::RegisterWindowMessageW(u"Kvr3000NewBM");
  return message;
}

void OpenHandedFiles(CMainWindow* frame) {
  // One message empties the whole queue; messages posted for paths already opened then find
  // nothing to do.
  while (!PendingPaths().empty()) {
    const QString path = PendingPaths().front();
    // Removed before opening: a question shown by OpenDocument can let further messages in, and a
    // nested call must not open the same path again.
    PendingPaths().pop_front();
    HWND window = frame->GetSafeHwnd();
    if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
    ::SetForegroundWindow(window);
    frame->OpenDocument(path);
  }
}
