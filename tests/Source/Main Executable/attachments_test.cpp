// The attachments pane's rules: size texts and columns, which deletes ask, what opening an
// attachment may start, and the files other programs receive from Copy, Cut and drags.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QUrl>
#include <memory>

#include "Source/Main Executable/attachment_opener.h"
#include "Source/Main Executable/attachment_rows.h"
#include "Source/Main Executable/attachment_transfer.h"
#include "core/files/links.h"
#include "document/attachment_files.h"
#include "platform/com/mime_data_object.h"
#include "platform/shell/shell_execute.h"
#include "platform/win/window_constants.h"
#include "tests/support/environment.h"

namespace {

// Pins the rounding of the size text. The expected values agree with adding 500 before dividing by
// 1024: 1547 + 500 = 2047 still gives 1, while 1548 + 500 = 2048 gives 2. An empty file shows 1 K,
// not 0 K. Links show a fixed word, whatever their byte count.
TEST(AttachmentRows, SizeTexts) {
  struct {
    int kind;
    LONG bytes;
    const char* text;
  } const cases[] = {
      {kAttachmentFileCopy, 0, "1 K"},    {kAttachmentFileCopy, 1, "1 K"},      {kAttachmentFileCopy, 1547, "1 K"},
      {kAttachmentFileCopy, 1548, "2 K"}, {kAttachmentFileCopy, 10240, "10 K"}, {kAttachmentFileLink, 5000, "shortcut"},
      {kAttachmentWebLink, 0, "URL"},
  };
  for (const auto& c : cases) EXPECT_EQ(AttachmentSizeText(c.kind, c.bytes), c.text) << c.bytes;
}

// The size column appears at a list width of exactly 200. One pixel less and the name takes all
// 199; from 200 the size gets 100 and the name the rest. In both cases the two widths add up to
// the list's width.
TEST(AttachmentRows, SizeColumnFromAListOf200) {
  EXPECT_EQ(AttachmentColumnWidths(199).size, 0);
  EXPECT_EQ(AttachmentColumnWidths(199).name, 199);
  EXPECT_EQ(AttachmentColumnWidths(200).size, 100);
  EXPECT_EQ(AttachmentColumnWidths(200).name, 100);
}

// A name is returned only when the entry's flag is true and its kind is a file copy. Entry "d" has
// the right kind but a false flag, so it drops out along with both links. What comes back is the
// last field, not the first.
TEST(AttachmentRows, OnlyKeptFilesCanBreakALink) {
  const std::vector<CSelectedAttachment> selection = {
      {"a", true, kAttachmentFileCopy, "kept.pdf"},
      {"b", true, kAttachmentFileLink, "shortcut.pdf"},
      {"c", true, kAttachmentWebLink, "site"},
      {"d", false, kAttachmentFileCopy, "missing.pdf"},
  };
  EXPECT_EQ(KeptFileNames(selection), std::vector<QString>{"kept.pdf"});
  EXPECT_TRUE(KeptFileNames({selection[1], selection[2]}).empty());  // no question for these
}

// Records what the pane would ask and report.
struct CRecordingHost : IAttachmentOpenHost {
  // False by default, so a test that leaves it alone behaves like a user who answers No to each
  // question.
  bool allowPrograms = false;
  // Names in the order of the calls. A name goes into asked whatever the answer is, so its size
  // counts questions, not programs started.
  std::vector<QString> asked, failed, refused;
  HWND GetOwnerWindow() override { return nullptr; }
  bool ConfirmOpenProgram(const QString& name) override {
    asked.push_back(name);
    return allowPrograms;
  }
  void ReportOpenFailed(const QString& name, INT_PTR) override { failed.push_back(name); }
  void ReportAddressRefused(const QString& name) override { refused.push_back(name); }
};

// Gives each test a temporary folder and helpers that write a real file there and wrap it in an
// attachment of one kind. What the opener tries to start is read back from shell.Requests(), and
// what it asks or refuses from host. Both are members, so they outlive the openers that the tests
// create as locals.
class AttachmentsTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = QString::fromStdString(testing_support::MakeTempFolder("attachments")); }
  // Returns the full path. The executable bits are set only on request, so a script can also be
  // made without them.
  QString File(const QString& name, const std::string& bytes, bool executable = false) {
    const QString path = folder + "/" + name;
    testing_support::WriteFile(path.toStdString(), bytes);
    if (executable) ::chmod(path.toUtf8().constData(), 0755);
    return path;
  }
  // The attachment points straight at the file in the test folder, so a test can compare that path
  // with what Copy, Cut or Open hands out.
  std::unique_ptr<CPrivateAttachmentInfo> Kept(const QString& name, const std::string& bytes, bool executable = false) {
    return std::make_unique<CPrivateAttachmentInfo>(kAttachmentFileCopy, name,
                                                    CFilePath(File(name, bytes, executable)));
  }
  // The address serves as the attachment's name but cannot serve as a file name, so the file is
  // numbered instead. The check is EXPECT because ASSERT needs a function that returns void.
  std::unique_ptr<CPrivateAttachmentInfo> Address(const QString& url) {
    const QString path = folder + "/link" + QString::number(++links) + ".url";
    EXPECT_EQ(CreateInternetShortcut(url, CFilePath(path)), S_OK);
    return std::make_unique<CPrivateAttachmentInfo>(kAttachmentWebLink, url, CFilePath(path));
  }
  // The target path is stored in a link file, and the attachment points at that link file. Tests
  // can thus tell whether a result names the link or its target.
  std::unique_ptr<CPrivateAttachmentInfo> Shortcut(const QString& target) {
    const QString path = folder + "/link" + QString::number(++links) + ".lnk";
    EXPECT_EQ(CreateShellLink(CFilePath(path), CFilePath(target)), S_OK);
    return std::make_unique<CPrivateAttachmentInfo>(kAttachmentFileLink, "shortcut", CFilePath(path));
  }

  QString folder;
  // Shared by Address and Shortcut and raised before use, so no two link files of a test get the
  // same number.
  int links = 0;
  CRecordingHost host;
  platform::ScopedShellRecorder shell;
};

// Four schemes reach the shell and three are refused. The recorder gathers requests across all
// cases, so each case compares the count with the one taken just before it.
TEST_F(AttachmentsTest, AddressesOpenOnlyAsWebOrMailAddresses) {
  struct {
    const char* url;
    bool opens;
  } const cases[] = {
      {"http://example.org/a", true},       {"https://example.org", true}, {"ftp://example.org/f", true},
      {"mailto:someone@example.org", true}, {"file:///bin/sh", false},     {"smb://host/share/tool.exe", false},
      {"javascript:alert(1)", false},
  };
  CAttachmentOpener opener(&host);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const size_t before = shell.Requests().size();
    auto info = Address(c.url);
    const HRESULT hr = opener.Open(info.get());
    // A refusal has to be a failure code. S_FALSE would not do here, because SUCCEEDED(S_FALSE) is
    // true.
    EXPECT_EQ(SUCCEEDED(hr), c.opens);
    EXPECT_EQ(shell.Requests().size(), before + (c.opens ? 1 : 0));
    if (c.opens) EXPECT_EQ(shell.Requests().back().kind, platform::ShellRequest::kOpenAddress);
  }
  // The three are the file, smb and javascript addresses. They are refused outright: no question
  // is put, so a Yes could not let them through.
  EXPECT_EQ(host.refused.size(), 3u);
  EXPECT_TRUE(host.asked.empty());
}

// Covers two ways to reach a program: a link to an executable file, and a kept script. The script
// has neither executable bits nor a "#!" line, so the question may not depend on those alone.
TEST_F(AttachmentsTest, ProgramsAndScriptsAreStartedOnlyAfterAYes) {
  CAttachmentOpener opener(&host);
  const QString program = File("tool", "#!/bin/sh\necho hi\n", true);
  auto shortcut = Shortcut(program);
  auto script = Kept("setup.sh", "echo hi\n");
  auto kept = Kept("notes.txt", "text");

  // S_FALSE stands for the user's No. It counts as a success code, so a caller that tests only
  // SUCCEEDED cannot tell it from a file that was opened.
  EXPECT_EQ(opener.Open(shortcut.get()), S_FALSE);
  EXPECT_EQ(opener.Open(script.get()), S_FALSE);
  EXPECT_TRUE(shell.Requests().empty());
  EXPECT_EQ(host.asked.size(), 2u);

  EXPECT_EQ(opener.Open(kept.get()), S_OK);  // a plain file opens without a question
  EXPECT_EQ(host.asked.size(), 2u);

  host.allowPrograms = true;
  EXPECT_EQ(opener.Open(shortcut.get()), S_OK);
  // The two requests are the plain text file and, after the Yes, the program. The earlier refusals
  // left none. The target is the program itself, not the .lnk file that names it.
  ASSERT_EQ(shell.Requests().size(), 2u);
  EXPECT_EQ(shell.Requests().back().target, program);
}

// Opening the same attachment twice must give two different files, so the second opening does not
// reuse the first one's copy. Each copy keeps "report" in its path and lacks the owner's write
// permission.
TEST_F(AttachmentsTest, KeptFileOpensFromAReadOnlyCopyEachTime) {
  CAttachmentOpener opener(&host);
  auto kept = Kept("report.txt", "content");
  ASSERT_EQ(opener.Open(kept.get()), S_OK);
  ASSERT_EQ(opener.Open(kept.get()), S_OK);
  ASSERT_EQ(shell.Requests().size(), 2u);
  const QString first = shell.Requests()[0].target, second = shell.Requests()[1].target;
  EXPECT_NE(first, second);
  EXPECT_NE(first, kept->GetAttachmentName());
  for (const QString& copy : {first, second}) {
    EXPECT_TRUE(copy.contains("report"));
    EXPECT_FALSE(QFile::permissions(copy) & QFileDevice::WriteOwner) << copy.toStdString();
  }
  EXPECT_EQ(shell.Requests()[0].show, SW_SHOWMAXIMIZED);
}

// Runs the same three attachments through FilesOf twice, first as a copy and then as a cut, to
// show which paths differ between the two.
TEST_F(AttachmentsTest, CutCopiesKeptFilesOutSoTheyOutliveTheAttachments) {
  auto kept = Kept("minutes.txt", "kept bytes");
  auto address = Address("http://example.org");
  const QString target = File("elsewhere.txt", "target");
  auto shortcut = Shortcut(target);
  CFilePath own;
  kept->GetFilePath(&own);

  // With false, the kept file is named by its own path and the shortcut by its target. The web
  // address names no file and is left out, so three attachments give two paths, in the order of
  // the selection.
  const std::vector<QString> copied = CAttachmentTransfer::FilesOf({kept.get(), address.get(), shortcut.get()}, false);
  EXPECT_EQ(copied, (std::vector<QString>{own.ToString(), target}));

  // With true, only the kept file is replaced by a new copy. The shortcut's target lies outside
  // the attachment, so its path stays the same.
  const std::vector<QString> cut = CAttachmentTransfer::FilesOf({kept.get(), address.get(), shortcut.get()}, true);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_NE(cut[0], own.ToString());
  EXPECT_EQ(cut[1], target);
  // The attachment's own file goes with the attachment; the copy stays for the paste.
  QFile::remove(own.ToString());
  QFile pasted(cut[0]);
  ASSERT_TRUE(pasted.open(QIODevice::ReadOnly));
  EXPECT_EQ(pasted.readAll(), "kept bytes");
}

TEST_F(AttachmentsTest, FilesReachOtherProgramsAsUriList) {
  auto kept = Kept("slides.pdf", "pdf");
  CFilePath own;
  kept->GetFilePath(&own);
  IDataObject* data = CAttachmentTransfer::MakeFileList(CAttachmentTransfer::FilesOf({kept.get()}, false));
  ASSERT_NE(data, nullptr);
  {
    // What the window layer's drag and the clipboard hand to other programs.
    CDataObjectMimeData mime(data);
    ASSERT_TRUE(mime.hasFormat("text/uri-list"));
    ASSERT_EQ(mime.urls().size(), 1);
    EXPECT_EQ(mime.urls()[0], QUrl::fromLocalFile(own.ToString()));
  }
  // The inner block has ended by now, so mime is destroyed before this reference to data is given
  // up.
  data->Release();
  // An empty list gives a null pointer, not an empty data object, so callers have to test the
  // result before using or releasing it.
  EXPECT_EQ(CAttachmentTransfer::MakeFileList({}), nullptr);
}

}  // namespace
