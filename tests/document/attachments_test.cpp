// Attachments: the add flows with their questions (overwrite, Yes to All, No to All, programs),
// free file names, shortcuts, the name limit, undo, identical files, the legacy element and the
// manifest entries a package may not smuggle in.
#include "document/attachments.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

#include "core/files/file_system.h"
#include "core/files/links.h"
#include "core/xml/xml_writer.h"
#include "document/pagora_document.h"
#include "document/undo_kinds.h"
#include "fakes/document_parent_fake.h"

namespace {

// Answers the questions from a script (6 once it runs out) and keeps what was asked.
class CAttachmentParent final : public CDocumentParentFake {
 public:
  // Keeps both arguments in call order, so a test can check the name asked about and whether the
  // to-all buttons were offered. The result comes from the same script that answers the program
  // question.
  int ConfirmOverwriteAttachment(const QString& name, bool showToAll) override {
    overwriteQuestions.emplace_back(name, showToAll);
    return Next();
  }
  int ConfirmAttachProgramFile(const QString& name) override {
    programQuestions.push_back(name);
    return Next();
  }
  // One queue serves both kinds of question, so a script must list its answers in the order the
  // questions come, whichever kind they are. Answers left over stay for the next call, which is
  // why the tests assign a fresh script before each scripted step.
  int Next() {
    // An empty script answers 6, which both questions take as yes. Tests that expect no question
    // therefore have to count the recorded questions, because an unexpected one would pass
    // silently.
    if (script.empty()) return 6;
    const int next = script.front();
    script.pop_front();
    return next;
  }
  std::deque<int> script;
  std::vector<std::pair<QString, bool>> overwriteQuestions;
  std::vector<QString> programQuestions;
};

// The parent is a plain member declared before the document, so it is destroyed after the document
// that holds a pointer to it. The controller works on raw pointers to the document and the model,
// so both must outlive it.
class AttachmentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the model needs the document's working folder, and the controller needs
    // both objects.
    document = std::make_unique<CPagoraDocument>(QStringLiteral("Untitled"), &parent, QString(), QString());
    model = std::make_unique<CAttachmentsModel>(document->GetWorkingFolder());
    controller = std::make_unique<CAttachmentsController>(document.get(), model.get());
  }
  void TearDown() override {
    // The undo steps are dropped first, while the controller and model they may act on still
    // exist. The rest goes in the reverse order of SetUp.
    document->UndoManager().Clear();
    controller.reset();
    model.reset();
    document.reset();
  }
  // Writes a file into the temporary folder and returns its path. Calling it again with the same
  // name writes to the same path, and a name with a folder in it, such as other/sheet.doc, needs
  // that folder to exist already. A failed write marks the test as failed but still returns the
  // path.
  CFilePath Source(const QString& name, const QByteArray& bytes = "content") {
    const CFilePath path(dir.filePath(name));
    EXPECT_EQ(WriteBufferToFile(path, bytes.constData(), static_cast<DWORD>(bytes.size())), S_OK);
    return path;
  }
  std::vector<QString> Names() {
    std::vector<QString> names;
    model->GetNames(&names);
    return names;
  }
  // The pointer stays null when the model sets nothing for the name. DisplayName uses it
  // unchecked, so it must be given a name that is in the list.
  IPublicAttachmentInfo* Info(const QString& name) {
    IPublicAttachmentInfo* info = nullptr;
    model->GetAttachmentInfo(name, &info);
    return info;
  }
  QString DisplayName(const QString& name) {
    QString shown;
    Info(name)->GetName(&shown);
    return shown;
  }
  // Looks at the disk and not at the model's list, which lets a test tell a removed entry from a
  // deleted file. It takes the bare file name, without the attachments/ prefix that Names returns.
  bool InFolder(const QString& fileName) {
    CFolderPath folder;
    model->GetAttachmentsFolder(&folder);
    return QFile::exists(folder.Combine(fileName).ToString());
  }
  int UndoCount() { return document->UndoManager().GetUndoCount(); }

  QTemporaryDir dir;
  CAttachmentParent parent;
  std::unique_ptr<CPagoraDocument> document;
  std::unique_ptr<CAttachmentsModel> model;
  std::unique_ptr<CAttachmentsController> controller;
};

}  // namespace

TEST_F(AttachmentsTest, OverwritingReplacesTheEntryAndKeepsTheOldFile) {
  const CFilePath report = Source(QStringLiteral("report.doc"));
  // The return value counts the files that were not added, so 0 means the whole batch went in.
  EXPECT_EQ(controller->AddAttachments({report}, false), 0);
  EXPECT_EQ(Names(), std::vector<QString>{QStringLiteral("attachments/report.doc")});
  EXPECT_FALSE(model->AreAllFileLinks());

  // For the overwrite question 6 is Yes for this one file.
  parent.script = {6};
  EXPECT_EQ(controller->AddAttachments({report}, false), 0);
  ASSERT_EQ(parent.overwriteQuestions.size(), 1u);
  // A batch of one file has nothing left to apply an answer to, so the to-all buttons are not
  // offered.
  EXPECT_EQ(parent.overwriteQuestions[0], std::make_pair(QStringLiteral("report.doc"), false));
  // The entry is replaced, but its file gets a new name because the old report.doc stays on disk.
  // Only the stored name carries the number; the display name is still report.doc, and that is the
  // name a later add collides with.
  EXPECT_EQ(Names(), std::vector<QString>{QStringLiteral("attachments/report(3).doc")});
  EXPECT_EQ(DisplayName(Names()[0]), QStringLiteral("report.doc"));
  EXPECT_TRUE(InFolder(QStringLiteral("report.doc")));

  // "No" keeps what is there.
  parent.script = {2};
  // The question is asked again although the stored file is now report(3).doc, and the refused
  // file is counted as not added.
  EXPECT_EQ(controller->AddAttachments({report}, false), 1);
  EXPECT_EQ(Names(), std::vector<QString>{QStringLiteral("attachments/report(3).doc")});
}

TEST_F(AttachmentsTest, TheToAllAnswersHoldForTheRestOfTheBatch) {
  const std::vector<CFilePath> batch{Source(QStringLiteral("a.doc")), Source(QStringLiteral("b.doc")),
                                     Source(QStringLiteral("c.doc")), Source(QStringLiteral("d.doc")),
                                     Source(QStringLiteral("e.doc"))};
  // The first add meets no existing names, so it asks nothing and sets up the five entries that
  // the later batches collide with.
  EXPECT_EQ(controller->AddAttachments(batch, false), 0);
  const int steps = UndoCount();

  // Here 3 is No to All: it is given for a.doc and also settles b.doc to e.doc, so five files are
  // counted as not added after one question.
  parent.script = {3};
  EXPECT_EQ(controller->AddAttachments(batch, false), 5);
  EXPECT_EQ(parent.overwriteQuestions.size(), 1u);
  EXPECT_TRUE(parent.overwriteQuestions[0].second) << "the to-all buttons show while more files are pending";
  EXPECT_EQ(UndoCount(), steps) << "nothing added leaves no undo step";
  EXPECT_EQ(Names().size(), 5u);

  // Here 7 is Yes to All. The recorded questions are not cleared between batches, so the count
  // goes from 1 to 2 and not back to 1.
  parent.script = {7};
  EXPECT_EQ(controller->AddAttachments(batch, false), 0);
  EXPECT_EQ(parent.overwriteQuestions.size(), 2u) << "Yes to All asks once";
  ASSERT_EQ(Names().size(), 5u);
  // The five old files are still in the folder, so each replacement had to take a numbered name. A
  // bracket in the name shows that the entry really was replaced.
  for (const QString& name : Names()) EXPECT_TRUE(name.contains(QLatin1Char('('))) << name.toStdString();

  // The next batch asks again: the answers last one batch.
  parent.script = {2};
  controller->AddAttachments({batch[0]}, false);
  EXPECT_EQ(parent.overwriteQuestions.size(), 3u);
  // The batch holds a single file, so this question comes without the to-all buttons, unlike the
  // first one of the five-file batch.
  EXPECT_FALSE(parent.overwriteQuestions.back().second);
}

TEST_F(AttachmentsTest, DisplayNamesUpToOneHundredCharacters) {
  for (int length : {100, 101}) {
    SCOPED_TRACE(length);
    // The extension counts towards the limit: 96 letters and the 4 characters of .doc make 100,
    // which is accepted, and 97 letters make 101, which is refused.
    const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".doc");
    // The parent's counter runs on through both rounds, so the check is on the difference. The
    // refused name must be reported once, the accepted one not at all.
    const int reports = parent.reports;
    const int notAdded = controller->AddAttachments({Source(name)}, false);
    EXPECT_EQ(notAdded, length == 100 ? 0 : 1);
    EXPECT_EQ(parent.reports, reports + (length == 100 ? 0 : 1));
  }
  EXPECT_EQ(Names().size(), 1u);
}

TEST_F(AttachmentsTest, ShortcutsAndProgramFiles) {
  const CFilePath report = Source(QStringLiteral("report.doc"));
  const CFilePath site(dir.filePath(QStringLiteral("Site.url")));
  ASSERT_EQ(CreateInternetShortcut(QStringLiteral("http://example.org/lesson"), site), S_OK);
  const CFilePath link(dir.filePath(QStringLiteral("report shortcut.lnk")));
  // The link file has a name unlike its target's, so the names found later show which of the two
  // was used.
  ASSERT_EQ(CreateShellLink(link, report), S_OK);

  EXPECT_EQ(controller->AddAttachments({site}, false), 0);
  // The shortcut's own name is the display name, and the link file gets ".url" after it.
  ASSERT_EQ(Names().back(), QStringLiteral("attachments/Site.url.url"));
  IPublicAttachmentInfo* web = Info(Names().back());
  // An internet shortcut becomes a web link even though it was added with the link flag off. Its
  // target is the address inside the shortcut, and its size is 0.
  EXPECT_EQ(web->GetKind(), kAttachmentWebLink);
  EXPECT_EQ(DisplayName(Names().back()), QStringLiteral("Site.url"));
  QString target;
  web->GetTarget(&target);
  EXPECT_EQ(target, QStringLiteral("http://example.org/lesson"));
  EXPECT_EQ(web->GetSize(), 0);

  // A link file added as a copy copies its target; added as a link it links the target.
  EXPECT_EQ(controller->AddAttachments({link}, false), 0);
  // The stored name comes from the target, report.doc, and not from the shortcut's own name,
  // report shortcut.lnk.
  EXPECT_EQ(Names().back(), QStringLiteral("attachments/report.doc"));
  // With the link flag on, the entry is a .lnk file beside the earlier copy. It does not replace
  // the copy, which the final count of four entries depends on.
  EXPECT_EQ(controller->AddAttachments({link}, true), 0);
  EXPECT_EQ(Names().back(), QStringLiteral("attachments/report.doc.lnk"));
  Info(Names().back())->GetTarget(&target);
  EXPECT_EQ(target, report.ToString());

  const CFilePath program = Source(QStringLiteral("setup.sh"), "#!/bin/sh\n");
  // The execute permission is set explicitly, because WriteBufferToFile is only given the bytes.
  // The file must be executable before it is added, so that the program question comes up.
  ASSERT_TRUE(QFile::setPermissions(program.ToString(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  // In the program question 7 means No, unlike in the overwrite question, where the same number is
  // Yes to All.
  parent.script = {7};
  EXPECT_EQ(controller->AddAttachments({program}, false), 1);
  EXPECT_EQ(parent.programQuestions, std::vector<QString>{QStringLiteral("setup.sh")});
  // The script is used up by now, so Next falls back to 6 and the program is attached.
  EXPECT_EQ(controller->AddAttachments({program}, false), 0) << "answered yes";
  // The four are the web link, the copy of report.doc, the link to it and the program.
  EXPECT_EQ(Names().size(), 4u);
}

TEST_F(AttachmentsTest, UndoAndRedoOfABatch) {
  controller->AddAttachments({Source(QStringLiteral("first.doc"))}, false);
  // The list is kept before and after the second batch, so undo and redo are compared by names and
  // order and not only by count.
  const std::vector<QString> before = Names();
  controller->AddAttachments(
      {Source(QStringLiteral("a.doc")), Source(QStringLiteral("b.doc")), Source(QStringLiteral("c.doc"))}, false);
  const std::vector<QString> after = Names();
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(document->UndoManager().GetUndoKind(), UNDO_ADD_ATTACHMENT);
  // One undo takes out the three files of the batch together and leaves first.doc, which came from
  // an earlier call.
  document->UndoManager().Undo();
  EXPECT_EQ(Names(), before);
  // The stored files have to survive the undo, since redo must bring back entries with the same
  // file names.
  EXPECT_TRUE(InFolder(QStringLiteral("a.doc"))) << "undo keeps the files";
  document->UndoManager().Redo();
  EXPECT_EQ(Names(), after);
}

TEST_F(AttachmentsTest, AnIdenticalFileIsReusedOnlyWhenItsBytesAreEqual) {
  QString first, again, other;
  controller->AddAttachment(&first, Source(QStringLiteral("sheet.doc"), "abcdefgh"), false);
  // The same path is added a second time without being rewritten. The call hands back the name of
  // the existing attachment and the list does not grow.
  controller->AddAttachment(&again, CFilePath(dir.filePath(QStringLiteral("sheet.doc"))), false);
  EXPECT_EQ(again, first);
  EXPECT_EQ(Names().size(), 1u);

  // Same name, size and checksum (swapped 16-bit words), other bytes: a new attachment.
  QDir(dir.path()).mkdir(QStringLiteral("other"));
  // The halves abcd and efgh change places, so the length stays 8 and the checksum is the same.
  // Only a comparison of the bytes can tell the files apart.
  const CFilePath swapped = Source(QStringLiteral("other/sheet.doc"), "efghabcd");
  // This checks the premise of the test: if the checksums differed, the next expectation would
  // pass without the byte comparison ever being needed.
  ASSERT_EQ(GetFileCheckSum(swapped), GetFileCheckSum(CFilePath(dir.filePath(QStringLiteral("sheet.doc")))));
  EXPECT_TRUE(model->FindIdenticalFile(swapped).isEmpty());
  controller->AddAttachment(&other, swapped, false);
  EXPECT_FALSE(other.isEmpty());
  EXPECT_NE(other, first);
}

TEST_F(AttachmentsTest, WebLinkFilesAndTheirLegacyElement) {
  QString name;
  // The colon and the question mark are dropped, so Home: Page? is stored as Home Page.url.
  controller->AddWebLink(&name, QStringLiteral("Home: Page?"), QStringLiteral("http://example.org/"));
  // Only the characters a file name cannot hold go; the blank stays.
  EXPECT_EQ(name, QStringLiteral("attachments/Home Page.url"));
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  // The list is written while the model holds only the first link. Name carries the address after
  // URL:, and Description keeps the title as typed, with the characters the file name lost.
  controller->WriteLegacyAttachmentList(writer.Get(), 1);
  EXPECT_EQ(writer->GetString(), R"(<files><att Name="URL:http://example.org/" Description="Home: Page?"/></files>)");
  // A title holding a null character still gets a file of its own (the name once named the
  // folder, which always exists, and no free name was ever found).
  QString withNull;
  // The bar and the null character are removed and the line break stays, so the file name is
  // real.doc, a line break, then R.url.
  controller->AddWebLink(&withNull, QStringLiteral("real.doc|") + QChar(u'\0') + QStringLiteral("\nR"),
                         QStringLiteral("http://example.org/"));
  EXPECT_EQ(withNull, QStringLiteral("attachments/real.doc\nR.url"));
  // A model without attachments answers true, since there is no entry that is not a link. Callers
  // must not take true to mean that there are links.
  EXPECT_TRUE(CAttachmentsModel(CFolderPath(dir.filePath(QStringLiteral("empty")))).AreAllFileLinks());
}

TEST_F(AttachmentsTest, ManifestEntriesNameOnlyFilesInsideTheAttachmentsFolder) {
  CFolderPath folder;
  model->GetAttachmentsFolder(&folder);
  // real.doc is the one plain file directly in the attachments folder, so it is the only file
  // reference below that may be accepted.
  ASSERT_EQ(WriteBufferToFile(folder.Combine(QStringLiteral("real.doc")), "r", 1), S_OK);
  QDir(folder.ToString()).mkdir(QStringLiteral("sub"));
  ASSERT_EQ(WriteBufferToFile(folder.Combine(QStringLiteral("sub/inner.doc")), "i", 1), S_OK);
  const CFilePath outside = Source(QStringLiteral("x"), "private");
  // The link itself lies in the folder under a harmless name, but its target is outside. A check
  // of the path text alone would let it through.
  ASSERT_TRUE(QFile::link(outside.ToString(), folder.Combine(QStringLiteral("out.doc")).ToString()));

  // Joining gives attachments/ followed by a full path to a file that exists, so this entry cannot
  // be turned down merely because the file is missing.
  const QString absolute = QStringLiteral("attachments/") + outside.ToString();
  // Each pair is a reference and its description; the description also names the entry in the
  // expectations below. The web address is not checked against the folder but becomes a new link
  // file, Web.url.
  controller->LoadFromManifest(folder, {{QStringLiteral("attachments/../../x"), QStringLiteral("up")},
                                        {absolute, QStringLiteral("absolute")},
                                        {QStringLiteral("attachments/sub/inner.doc"), QStringLiteral("sub")},
                                        {QStringLiteral("attachments/sub"), QStringLiteral("folder")},
                                        {QStringLiteral("attachments/out.doc"), QStringLiteral("link")},
                                        {QStringLiteral("attachments/"), QStringLiteral("empty")},
                                        {QStringLiteral("attachments/missing.doc"), QStringLiteral("missing")},
                                        {QStringLiteral("attachments/real.doc"), QStringLiteral("Real")},
                                        {QStringLiteral("http://example.org/"), QStringLiteral("Web")}});
  ASSERT_EQ(Names(),
            (std::vector<QString>{QStringLiteral("attachments/real.doc"), QStringLiteral("attachments/Web.url")}));
  EXPECT_EQ(DisplayName(Names()[0]), QStringLiteral("Real"));
  // Loading fills the model without telling the parent that attachments changed; opening is not an
  // edit.
  EXPECT_EQ(parent.attachmentChanges, 0);
}
