// MAPISendMail over xdg-email, and the mail providers.
#include "platform/mail/mapi.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <mutex>
#include <optional>

#include "platform/shell/desktop_helpers.h"
#include "platform/shell/mime_handlers.h"
#include "platform/win/text.h"

namespace platform::mail {
namespace {

// How long xdg-email may take to hand the message over.
constexpr int kHandOverMs = 10'000;

std::mutex g_mutex;
MailProvider g_provider;

QString Ansi(LPCSTR text) { return text ? QStr(AnsiToUtf16(text)) : QString(); }

QString FindXdgEmail() { return QStandardPaths::findExecutable(QStringLiteral("xdg-email")); }

// The message as the provider gets it, or the MAPI error of what the program handed in.
ULONG Read(const MapiMessage& m, CMailMessage* out) {
  out->subject = Ansi(m.lpszSubject);
  out->body = Ansi(m.lpszNoteText);
  if ((m.nRecipCount && !m.lpRecips) || (m.nFileCount && !m.lpFiles)) return MAPI_E_INVALID_MESSAGE;
  for (ULONG i = 0; i < m.nRecipCount; ++i) {
    const MapiRecipDesc& r = m.lpRecips[i];
    if (r.ulRecipClass < MAPI_TO || r.ulRecipClass > MAPI_BCC) return MAPI_E_BAD_RECIPTYPE;
    QString address = Ansi(r.lpszAddress).trimmed();
    if (address.startsWith(u"SMTP:", Qt::CaseInsensitive)) address = address.mid(5);
    // An address is what a recipient is reached at: never an option, never two lines.
    if (address.isEmpty() || address.startsWith(u'-') || HasLineBreak(address)) return MAPI_E_INVALID_RECIPS;
    out->recipients.push_back({r.ulRecipClass, Ansi(r.lpszName), address});
  }
  for (ULONG i = 0; i < m.nFileCount; ++i) {
    const MapiFileDesc& f = m.lpFiles[i];
    const QFileInfo info(Ansi(f.lpszPathName));
    if (Ansi(f.lpszPathName).isEmpty() || !info.isFile()) return MAPI_E_ATTACHMENT_NOT_FOUND;
    const QString name = Ansi(f.lpszFileName);
    out->attachments.push_back({QDir::cleanPath(info.absoluteFilePath()), name.isEmpty() ? info.fileName() : name});
  }
  return SUCCESS_SUCCESS;
}

// Whether the desktop names a program for mailto addresses.
bool DesktopHasMailProgram() { return DesktopHasHandlerFor(QStringLiteral("x-scheme-handler/mailto")); }

ULONG ResultOfXdgEmail(const CHelperRun& run) {
  if (!run.started) return MAPI_E_FAILURE;
  if (!run.finished) return SUCCESS_SUCCESS;  // the mail program runs in its place
  switch (run.status) {
    case 0: return SUCCESS_SUCCESS;
    case 2: return MAPI_E_ATTACHMENT_NOT_FOUND;
    default: return MAPI_E_FAILURE;  // 1 usage, 3 no program, 4 it failed
  }
}

}  // namespace

MailProvider SetMailProvider(MailProvider provider) {
  std::lock_guard lock(g_mutex);
  std::swap(g_provider, provider);
  return provider;
}

bool MailSystemPresent() {
  {
    std::lock_guard lock(g_mutex);
    if (g_provider) return true;
  }
  return !FindXdgEmail().isEmpty() && DesktopHasMailProgram();
}

LPMAPISENDMAIL FindMapiSendMail() { return MailSystemPresent() ? &MAPISendMail : nullptr; }

std::vector<QString> XdgEmailArguments(const QString& program, const CMailMessage& message) {
  std::vector<QString> argv{program};
  if (!message.subject.isEmpty()) argv.insert(argv.end(), {QStringLiteral("--subject"), message.subject});
  if (!message.body.isEmpty()) argv.insert(argv.end(), {QStringLiteral("--body"), message.body});
  for (const auto& r : message.recipients) {
    if (r.kind == MAPI_CC) argv.insert(argv.end(), {QStringLiteral("--cc"), r.address});
    if (r.kind == MAPI_BCC) argv.insert(argv.end(), {QStringLiteral("--bcc"), r.address});
  }
  for (const auto& a : message.attachments) argv.insert(argv.end(), {QStringLiteral("--attach"), a.path});
  // The main recipients last, as xdg-email's own arguments: each is checked not to be an option.
  for (const auto& r : message.recipients) {
    if (r.kind == MAPI_TO) argv.push_back(r.address);
  }
  return argv;
}

MailProvider XdgEmailProvider(const QString& program) {
  return [program](HWND, const CMailMessage& message) {
    const QString tool = program.isEmpty() ? FindXdgEmail() : program;
    if (tool.isEmpty()) return MAPI_E_FAILURE;
    return ResultOfXdgEmail(RunDesktopHelper(XdgEmailArguments(tool, message), kHandOverMs));
  };
}

CRecordingMailProvider::CRecordingMailProvider(ULONG answer) : m_answer(answer) {
  m_previous = SetMailProvider([this](HWND, const CMailMessage& message) {
    m_messages.push_back(message);
    return m_answer;
  });
}

CRecordingMailProvider::~CRecordingMailProvider() { SetMailProvider(std::move(m_previous)); }

}  // namespace platform::mail

ULONG MAPISendMail(LHANDLE, ULONG_PTR uiParam, MapiMessage* message, FLAGS, ULONG) {
  using namespace platform::mail;
  if (!message) return MAPI_E_INVALID_MESSAGE;
  CMailMessage m;
  if (ULONG error = Read(*message, &m)) return error;
  MailProvider provider;
  {
    std::lock_guard lock(g_mutex);
    provider = g_provider;
  }
  if (!provider) provider = XdgEmailProvider();
  return provider(reinterpret_cast<HWND>(uiParam), m);
}
