// Mail through Simple MAPI's MAPISendMail: the message goes to the desktop's mail program as a
// new message to compose (xdg-email), with its subject, recipients and attached files.
//
// The program's texts in a MapiMessage are 8-bit text of the ANSI code page (Windows-1252).
// Whether a mail program is there is MailSystemPresent(): xdg-email must be installed and the
// desktop must name a program for mailto addresses; without one the program reports its
// not-installed case, as when the mail library cannot be loaded. Recipients' addresses may
// carry "SMTP:"; an address that would be read as an option of xdg-email (a leading '-') or
// holds a line break is refused (MAPI_E_INVALID_RECIPS), a file that is not there gives
// MAPI_E_ATTACHMENT_NOT_FOUND. Attachments are given by path: the mail program shows them under
// their own file names. Tests install a provider of their own (SetMailProvider) that records
// the messages.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/win/types.h"

using LHANDLE = ULONG_PTR;
using FLAGS = ULONG;

constexpr ULONG SUCCESS_SUCCESS = 0;
constexpr ULONG MAPI_USER_ABORT = 1;
constexpr ULONG MAPI_E_FAILURE = 2;
constexpr ULONG MAPI_E_LOGIN_FAILURE = 3;
constexpr ULONG MAPI_E_INSUFFICIENT_MEMORY = 5;
constexpr ULONG MAPI_E_ATTACHMENT_NOT_FOUND = 11;
constexpr ULONG MAPI_E_UNKNOWN_RECIPIENT = 14;
constexpr ULONG MAPI_E_BAD_RECIPTYPE = 15;
constexpr ULONG MAPI_E_INVALID_MESSAGE = 17;
constexpr ULONG MAPI_E_INVALID_RECIPS = 25;
constexpr ULONG MAPI_E_NOT_SUPPORTED = 26;

constexpr FLAGS MAPI_LOGON_UI = 0x00000001;
constexpr FLAGS MAPI_DIALOG = 0x00000008;

constexpr ULONG MAPI_ORIG = 0;
constexpr ULONG MAPI_TO = 1;
constexpr ULONG MAPI_CC = 2;
constexpr ULONG MAPI_BCC = 3;

struct MapiRecipDesc {
  ULONG ulReserved = 0;
  ULONG ulRecipClass = 0;
  LPSTR lpszName = nullptr;
  LPSTR lpszAddress = nullptr;
  ULONG ulEIDSize = 0;
  void* lpEntryID = nullptr;
};

struct MapiFileDesc {
  ULONG ulReserved = 0;
  ULONG flFlags = 0;
  ULONG nPosition = 0;
  LPSTR lpszPathName = nullptr;
  LPSTR lpszFileName = nullptr;
  void* lpFileType = nullptr;
};

struct MapiMessage {
  ULONG ulReserved = 0;
  LPSTR lpszSubject = nullptr;
  LPSTR lpszNoteText = nullptr;
  LPSTR lpszMessageType = nullptr;
  LPSTR lpszDateReceived = nullptr;
  LPSTR lpszConversationID = nullptr;
  FLAGS flFlags = 0;
  MapiRecipDesc* lpOriginator = nullptr;
  ULONG nRecipCount = 0;
  MapiRecipDesc* lpRecips = nullptr;
  ULONG nFileCount = 0;
  MapiFileDesc* lpFiles = nullptr;
};

using LPMAPISENDMAIL = ULONG (*)(LHANDLE session, ULONG_PTR uiParam, MapiMessage* message, FLAGS flags, ULONG reserved);

ULONG MAPISendMail(LHANDLE session, ULONG_PTR uiParam, MapiMessage* message, FLAGS flags, ULONG reserved);

namespace platform::mail {

// A message as the mail program receives it.
struct CMailMessage {
  struct Recipient {
    ULONG kind = MAPI_TO;
    QString name;
    QString address;
  };
  struct Attachment {
    QString path;  // absolute
    QString name;  // as the program asked it shown
  };
  QString subject;
  QString body;
  std::vector<Recipient> recipients;
  std::vector<Attachment> attachments;
};

// Hands a checked message to a mail program; answers a MAPI result.
using MailProvider = std::function<ULONG(HWND owner, const CMailMessage& message)>;

// Replaces the provider (an empty one restores xdg-email); answers the previous one. While a
// provider is installed the mail system counts as present.
MailProvider SetMailProvider(MailProvider provider);

// Whether MAPISendMail has a mail program to go to (asks the desktop each time).
bool MailSystemPresent();
// The MAPISendMail entry, or null when there is no mail system (the library cannot be loaded).
LPMAPISENDMAIL FindMapiSendMail();

// The argument vector of xdg-email for a message.
std::vector<QString> XdgEmailArguments(const QString& program, const CMailMessage& message);
// The provider over xdg-email at the given path (the one in PATH for an empty path).
MailProvider XdgEmailProvider(const QString& program = {});

// Records each message and answers the given result.
class CRecordingMailProvider {
 public:
  explicit CRecordingMailProvider(ULONG answer = SUCCESS_SUCCESS);
  ~CRecordingMailProvider();
  CRecordingMailProvider(const CRecordingMailProvider&) = delete;
  CRecordingMailProvider& operator=(const CRecordingMailProvider&) = delete;
  const std::vector<CMailMessage>& Messages() const { return m_messages; }

 private:
  std::vector<CMailMessage> m_messages;
  ULONG m_answer;
  MailProvider m_previous;
};

}  // namespace platform::mail
