// CMapiMail: one message handed to the desktop's mail program through MAPISendMail, with the mail
// program's compose window, so the person edits and sends it there.
//
// Rules: the subject, the recipients and the attachments are set once each (a second call, or
// one with a missing array, is ignored). Every text goes to the mail system as ANSI text and
// lives in the object until Send returns. Results 0 (sent), 1 (cancelled) and 3 (no logon) end
// silently; every other failure ends in one error box with the general mail message. Nothing
// is retried. UI thread only.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "platform/mail/mapi.h"

class CMapiMail {
 public:
  explicit CMapiMail(HWND owner);
  CMapiMail(const CMapiMail&) = delete;
  CMapiMail& operator=(const CMapiMail&) = delete;

  void SetSubject(const std::string& subject);
  void SetRecipients(const QString* names, const QString* addresses, int count);
  void SetAttachments(const QString* fileNames, const QString* paths, int count);
  void Send();

  const MapiMessage& Message() const { return m_message; }

 private:
  // Keeps a narrow copy that lives as long as the object.
  LPSTR Keep(const QString& text);

  HWND m_owner;
  MapiMessage m_message{};
  std::vector<MapiRecipDesc> m_recipients;
  std::vector<MapiFileDesc> m_files;
  std::string m_subject;
  std::vector<std::unique_ptr<std::string>> m_texts;
};

// Whether the File menu offers "Send To": a mail program is there.
bool IsMailAvailable();

// The feature-request mailbox's display name and address.
inline const QString kFeatureRequestName = QStringLiteral("KAVRA Technologies");
inline const QString kFeatureRequestAddress = QStringLiteral("SMTP:featurerequests@kavra.example");
