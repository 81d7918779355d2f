// ShellExecuteW over the desktop opener (xdg-open, else QDesktopServices) and program start-up.
#include "platform/shell/shell_execute.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <memory>
#include <mutex>

#include "platform/shell/desktop_helpers.h"
#include "platform/win/errors.h"
#include "platform/win/files.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace platform {
namespace {

// Schemes handed to the opener as addresses; every other scheme has no association.
constexpr const char* kAddressSchemes[] = {"http", "https", "ftp", "mailto"};

// How long a call waits for the opener to judge the request; an opener still running then (one
// that runs the program in its place) counts as success.
constexpr int kOpenerWaitMs = 3000;

// Guards g_opener, which Carry reads and SetShellOpener swaps. An empty g_opener means the
// desktop's own way, OpenWithDesktop.
std::mutex g_mutex;
ShellOpener g_opener;

INT_PTR ResultOfOpenerStatus(const CHelperRun& run) {
  // Has to be tested first: status holds an exit status only when the helper has finished.
  if (!run.finished) return kShellExecuteSuccess;
  switch (run.status) {
    case 0: return kShellExecuteSuccess;
    case 2: return SE_ERR_FNF;
    case 5: return SE_ERR_ACCESSDENIED;
    default: return SE_ERR_NOASSOC;  // 1 usage, 3 no tool, 4 the action failed
  }
}

INT_PTR OpenWithDesktop(const ShellRequest& request) {
  if (request.kind == ShellRequest::kRunProgram) {
    std::vector<std::u16string> argv{U16(request.target)};
    for (const QString& a : request.arguments) argv.push_back(U16(a));
    auto process = std::make_unique<CProcess>();
    if (!process->Start(argv, U16(request.folder))) {
      // The error code is read straight after the failed start, before another call can change it.
      return GetLastError() == ERROR_ACCESS_DENIED ? SE_ERR_ACCESSDENIED : SE_ERR_NOASSOC;
    }
    // Ownership moves on here; otherwise the process object would be destroyed on return while its
    // program still runs.
    KeepRunning(std::move(process));
    return kShellExecuteSuccess;
  }
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (!opener.isEmpty()) {
    const CHelperRun run = RunDesktopHelper({opener, request.target}, kOpenerWaitMs);
    // Once xdg-open has started, its result is final, even a failure. Only when it is missing or
    // could not be started is QDesktopServices tried.
    if (run.started) return ResultOfOpenerStatus(run);
  }
  const QUrl url =
      request.kind == ShellRequest::kOpenAddress ? QUrl(request.target) : QUrl::fromLocalFile(request.target);
  return QDesktopServices::openUrl(url) ? kShellExecuteSuccess : SE_ERR_NOASSOC;
}

INT_PTR Carry(const ShellRequest& request) {
  ShellOpener opener;
  {
    // The opener is copied under the lock and called after its release, so an opener that itself
    // calls SetShellOpener or ShellExecuteW does not deadlock on this non-recursive mutex.
    std::lock_guard lock(g_mutex);
    opener = g_opener;
  }
  return opener ? opener(request) : OpenWithDesktop(request);
}

// The scheme of an address ("http" of "http://…"); empty for a path. One letter before ':' is a
// drive of a stored Windows path, not a scheme.
QString SchemeOf(const QString& text) {
  const qsizetype colon = text.indexOf(u':');
  // Covers no colon (-1), a leading colon (0) and a drive letter such as "C:" (1) in one test.
  if (colon < 2) return {};
  for (qsizetype i = 0; i < colon; ++i) {
    const QChar c = text[i];
    const bool ok = c.isLetter() || (i > 0 && (c.isDigit() || c == u'+' || c == u'-' || c == u'.'));
    // isLetter also accepts letters outside ASCII, which a scheme cannot have. A name such as "my
    // file:1" fails at the blank and is taken as a path.
    if (!ok || c.unicode() > 127) return {};
  }
  return text.left(colon).toLower();
}

INT_PTR OpenPath(QString path, const QString& parameters, const QString& folder, int show) {
  path.replace(u'\\', u'/');
  QFileInfo info(path);
  if (info.isRelative()) info = QFileInfo(QDir(folder.isEmpty() ? QDir::currentPath() : folder), path);
  const QString absolute = QDir::cleanPath(info.absoluteFilePath());
  struct stat st;
  if (::stat(FsPath(U16(absolute)).c_str(), &st) != 0) {
    // With "/a/b" missing, the answer is "file not found" if "/a" is a folder and "path not found"
    // if it is not.
    return QFileInfo(QFileInfo(absolute).path()).isDir() ? SE_ERR_FNF : SE_ERR_PNF;
  }
  ShellRequest request;
  request.target = absolute;
  request.show = show;
  // The regular-file test is needed because folders carry execute bits too, where they mean
  // permission to enter. Whatever fails this test keeps the default kind kOpenPath, and its
  // parameters are not passed on.
  if (S_ISREG(st.st_mode) && ::access(FsPath(U16(absolute)).c_str(), X_OK) == 0) {
    request.kind = ShellRequest::kRunProgram;
    request.arguments = SplitShellParameters(parameters);
    request.folder = folder;
  }
  return Carry(request);
}

}  // namespace

// After the swap the parameter holds the previous opener, which the caller can hand back later to
// restore it.
ShellOpener SetShellOpener(ShellOpener opener) {
  std::lock_guard lock(g_mutex);
  std::swap(g_opener, opener);
  return opener;
}

// any tells an empty quoted argument from mere blanks: a "" b gives three parts, the middle one
// empty. Quotes may open inside a word, so x"y z" is the single part xy z, and an unclosed quote
// runs to the end of the text. The MCI command strings are split here too.
std::vector<QString> SplitShellParameters(const QString& parameters) {
  std::vector<QString> parts;
  QString current;
  bool quoted = false;
  bool any = false;
  for (const QChar c : parameters) {
    if (c == u'"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == u' ' || c == u'\t')) {
      if (any) parts.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) parts.push_back(current);
  return parts;
}

// The opener holds this object's address, so the recorder must stay where it is until its
// destructor takes the opener out. The answer is read at each request, so SetAnswer changes the
// later ones.
ScopedShellRecorder::ScopedShellRecorder(INT_PTR answer) : m_answer(answer) {
  m_previous = SetShellOpener([this](const ShellRequest& request) {
    m_requests.push_back(request);
    return m_answer;
  });
}

// Puts back what was set before, so nested recorders have to end in the reverse order of their
// making, as scopes do.
ScopedShellRecorder::~ScopedShellRecorder() { SetShellOpener(std::move(m_previous)); }

}  // namespace platform

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show) {
  using namespace platform;
  auto answer = [](INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); };
  const QString verbText = QStr(verb);
  if (!verbText.isEmpty() && verbText.compare(u"open", Qt::CaseInsensitive) != 0) return answer(SE_ERR_NOASSOC);
  const QString target = QStr(file).trimmed();
  if (target.isEmpty()) return answer(SE_ERR_FNF);
  const QString scheme = SchemeOf(target);
  if (scheme.isEmpty()) return answer(OpenPath(target, QStr(parameters), QStr(folder), show));
  if (scheme == u"file") {
    const QUrl url(target);
    // A file on another machine ("file://server/…") has no opener here.
    const bool here = url.host().isEmpty() || url.host().compare(u"localhost", Qt::CaseInsensitive) == 0;
    if (!url.isLocalFile() || !here) return answer(SE_ERR_NOASSOC);
    // The address is turned into a plain path first, so a "file:" link to an executable file is
    // started as a program just as its path would be.
    return answer(OpenPath(url.toLocalFile(), QStr(parameters), QStr(folder), show));
  }
  for (const char* known : kAddressSchemes) {
    if (scheme == QLatin1String(known)) {
      ShellRequest request;
      request.kind = ShellRequest::kOpenAddress;
      request.target = target;
      request.show = show;
      return answer(Carry(request));
    }
  }
  return answer(SE_ERR_NOASSOC);
}
