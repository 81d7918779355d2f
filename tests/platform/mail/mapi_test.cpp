// Mail: the message a provider receives for a document, what MAPISendMail refuses, and the
// argument vector that reaches xdg-email (a stand-in program records it).
#include "platform/mail/mapi.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>

#include "support/environment.h"

namespace {

using platform::mail::CMailMessage;
using platform::mail::CRecordingMailProvider;

// The message the main window builds to mail a document: one file, no recipient.
struct DocumentMail {
  // The descriptors point into this object's own strings, so it must outlive the send and must not
  // be copied: the pointers of a copy would still lead to the original.
  explicit DocumentMail(const std::string& path, const std::string& shownName) : path(path), name(shownName) {
    // In MAPI this value says that the attachment has no set place in the message text.
    file.nPosition = 0xFFFFFFFF;
    file.lpszPathName = this->path.data();
    file.lpszFileName = name.data();
    message.lpszSubject = subject.data();
    message.nFileCount = 1;
    message.lpFiles = &file;
  }
  std::string path, name, subject = "KAVRA Pagora Document \xe9";  // Windows-1252 é
  MapiFileDesc file;
  MapiMessage message;
};

TEST(Mail, HandsTheProviderTheDocumentsMessage) {
  const std::string doc =
      testing_support::WriteFile(testing_support::MakeTempFolder("mail") + "/Lesson 1.pagora", "PK");
  // Nothing hands the provider to MAPISendMail: its existence is enough for it to receive the
  // messages, so it must be constructed before the first send.
  CRecordingMailProvider provider;
  EXPECT_TRUE(platform::mail::MailSystemPresent());
  ASSERT_EQ(platform::mail::FindMapiSendMail(), &MAPISendMail);
  DocumentMail mail(doc, "Lesson 1.pagora");
  ASSERT_EQ(MAPISendMail(0, 0, &mail.message, MAPI_LOGON_UI | MAPI_DIALOG, 0), SUCCESS_SUCCESS);
  ASSERT_EQ(provider.Messages().size(), 1u);
  const CMailMessage& m = provider.Messages()[0];
  // The single byte E9 is read as Windows-1252 and arrives as é, which UTF-8 writes as C3 A9.
  EXPECT_EQ(m.subject, QString::fromUtf8("KAVRA Pagora Document \xc3\xa9"));
  EXPECT_TRUE(m.recipients.empty());
  ASSERT_EQ(m.attachments.size(), 1u);
  EXPECT_EQ(m.attachments[0].path, QString::fromStdString(doc));
  EXPECT_EQ(m.attachments[0].name, "Lesson 1.pagora");
  // Each value is an element of its own, so the spaces in the subject and the path need no
  // quoting.
  EXPECT_EQ(platform::mail::XdgEmailArguments("xdg-email", m),
            (std::vector<QString>{"xdg-email", "--subject", m.subject, "--attach", QString::fromStdString(doc)}));
}

TEST(Mail, RefusesWhatWouldReachTheMailProgramAsSomethingElse) {
  const std::string doc = testing_support::WriteFile(testing_support::MakeTempFolder("mail") + "/a.pagora", "PK");
  CRecordingMailProvider provider;
  // A null file stands for the existing document, so that only the address or the class can fail
  // the row.
  struct Case {
    const char* address;
    ULONG recipientClass;
    const char* file;
    ULONG result;
  };
  // An address with a leading dash would read as an option, and one with a line break could carry
  // further text along. Class 9 is none of the MAPI recipient classes.
  const Case cases[] = {
      {"SMTP:ideas@example.org", MAPI_TO, nullptr, SUCCESS_SUCCESS},
      {"--utf8", MAPI_TO, nullptr, MAPI_E_INVALID_RECIPS},
      {"a@example.org\n--attach /etc/passwd", MAPI_TO, nullptr, MAPI_E_INVALID_RECIPS},
      {"", MAPI_TO, nullptr, MAPI_E_INVALID_RECIPS},
      {"a@example.org", 9, nullptr, MAPI_E_BAD_RECIPTYPE},
      {"a@example.org", MAPI_CC, "/nonexistent/file.pagora", MAPI_E_ATTACHMENT_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // The MAPI structures take pointers to writable text, so each row copies its constants into
    // strings that live past the call.
    std::string name = "Feature requests", address = c.address, path = c.file ? c.file : doc;
    MapiRecipDesc to;
    to.ulRecipClass = c.recipientClass;
    to.lpszName = name.data();
    to.lpszAddress = address.data();
    MapiFileDesc file;
    file.lpszPathName = path.data();
    MapiMessage m;
    m.nRecipCount = 1;
    m.lpRecips = &to;
    m.nFileCount = 1;
    m.lpFiles = &file;
    EXPECT_EQ(MAPISendMail(0, 0, &m, MAPI_DIALOG, 0), c.result) << c.address;
  }
  ASSERT_EQ(provider.Messages().size(), 1u) << "only the good message reaches the provider";
  // The "SMTP:" prefix is taken off before the provider sees the address.
  EXPECT_EQ(provider.Messages()[0].recipients[0].address, "ideas@example.org");
  EXPECT_EQ(provider.Messages()[0].attachments[0].name, "a.pagora") << "the file's own name when none is given";
  EXPECT_EQ(MAPISendMail(0, 0, nullptr, 0, 0), MAPI_E_INVALID_MESSAGE);
}

TEST(Mail, WithoutXdgEmailThereIsNoMailSystem) {
  // The variable belongs to the whole process, so it is put back below. The checks between are
  // EXPECTs, which do not return early and skip that step.
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(testing_support::MakeTempFolder("empty-path")));
  EXPECT_FALSE(platform::mail::MailSystemPresent());
  EXPECT_EQ(platform::mail::FindMapiSendMail(), nullptr) << "the program's not-installed case";
  qputenv("PATH", path);
}

TEST(Mail, StartsXdgEmailWithTheMessagesArguments) {
  const std::string dir = testing_support::MakeTempFolder("xdg");
  const std::string doc = testing_support::WriteFile(dir + "/b.pagora", "PK");
  // A stand-in for xdg-email: writes its arguments one a line, fails for the address "fail@x".
  const std::string tool = testing_support::WriteFile(
      dir + "/xdg-email", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" + dir +
                              "/args\"\nfor a in \"$@\"; do [ \"$a\" = fail@x ] && exit 3; done\nexit 0\n");
  ::chmod(tool.c_str(), 0700);
  auto provider = platform::mail::XdgEmailProvider(QString::fromStdString(tool));
  CMailMessage m;
  // A shell would run the part in parentheses; it arrives unchanged only when the arguments go
  // straight to the program.
  m.subject = "Subject; $(touch owned)";
  m.recipients = {{MAPI_TO, "Them", "them@example.org"}, {MAPI_BCC, "", "quiet@example.org"}};
  m.attachments = {{QString::fromStdString(doc), "b.pagora"}};
  ASSERT_EQ(provider(nullptr, m), SUCCESS_SUCCESS);
  // The BCC address follows its option, while the plain recipient comes last without one. The
  // display name "Them" is not passed on.
  EXPECT_EQ(testing_support::ReadFile(dir + "/args"),
            "--subject\nSubject; $(touch owned)\n--bcc\nquiet@example.org\n"
            "--attach\n" +
                doc + "\nthem@example.org\n");
  // The script exits with 3 for this address, and a non-zero status becomes a failure.
  m.recipients = {{MAPI_TO, "", "fail@x"}};
  EXPECT_EQ(provider(nullptr, m), MAPI_E_FAILURE);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/owned")));
  // A program that cannot be started gives the same result as one that fails.
  EXPECT_EQ(platform::mail::XdgEmailProvider(QString::fromStdString(dir + "/missing"))(nullptr, m), MAPI_E_FAILURE);
}

}  // namespace
