// Saving a document: what the package holds, the targets that refuse a save, and that a failed
// save leaves the old file and nothing else behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "core/files/zip_package.h"
#include "document/file_lock.h"
#include "document/pagora_document.h"
#include "fakes/document_parent_fake.h"
#include "support/environment.h"

namespace {

using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;

// A document of three pages whose files are in its working folder.
class DocumentSaveTest : public ::testing::Test {
 protected:
  // InitializeNew already gives page0.svg, so two inserts make three pages, page0.svg to
  // page2.svg. The temp folder starts empty, which lets the tests count exactly what a save leaves
  // in it.
  void SetUp() override {
    document.InitializeNew();
    document.GetNotePageListModel()->InsertNewPage(-1);
    document.GetNotePageListModel()->InsertNewPage(-1);
    // The inserts only touch the page list, so each listed page gets a small file here. A save
    // fails with E_FAIL when a listed page has no file.
    for (const QString& name : document.GetNotePageListModel()->GetOrder()) {
      WriteFile(document.GetWorkingFolder().Combine(name).FsPath(), "<svg width=\"800\" height=\"600\"/>");
    }
    folder = MakeTempFolder("save");
  }
  // Unpacks into a fresh folder on each call, so entries of an earlier package can't mix in. Only
  // top-level names are returned, and a subfolder would show as its own name. EXPECT is used
  // because ASSERT can't stand in a function that returns a value.
  std::set<std::string> Entries(const std::string& package) {
    const std::string out = MakeTempFolder("out");
    EXPECT_TRUE(UnzipAll(CFilePath(QString::fromStdString(package)), CFolderPath(QString::fromStdString(out))));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(out)) names.insert(entry.path().filename().string());
    return names;
  }
  // Counts every direct entry of the folder, whatever its name, so a scratch file left by a save
  // shows up without the test knowing what it is called.
  size_t FilesIn(const std::string& path) {
    const auto files = std::filesystem::directory_iterator(path);
    return static_cast<size_t>(std::distance(begin(files), end(files)));
  }

  // Declared before the document, which takes its address. Members are destroyed in reverse order,
  // so the parent outlives the document.
  CDocumentParentFake parent;
  CPagoraDocument document{QStringLiteral("Untitled"), &parent, QString(), QString()};
  std::string folder;
};

TEST_F(DocumentSaveTest, ThePackageHoldsThePagesAndThePackageFiles) {
  const std::string target = folder + "/lesson.pagora";
  ASSERT_EQ(document.Save(QString::fromStdString(target), nullptr, true), S_OK);
  // The whole set is compared, so an unexpected extra entry fails the test just as a missing one
  // does.
  EXPECT_EQ(Entries(target), (std::set<std::string>{"imsmanifest.xml", "metadata.xml", "settings.xml", "page0.svg",
                                                    "page1.svg", "page2.svg", "preview.png"}));
  EXPECT_FALSE(document.GetUndoRedoManager()->CanUndo());

  // Over its own file while the document holds it: the lock is let go only after the new file is
  // in place.
  document.SetFilePath(QString::fromStdString(target));
  document.LockFile(QString::fromStdString(target));
  // The file and its list entry must go together. With the entry left in the list, the save would
  // fail instead of writing a smaller package.
  std::filesystem::remove(document.GetWorkingFolder().FsPath() + "/page2.svg");
  document.GetNotePageListModel()->RemovePage(u"page2.svg"_qs);
  // An empty path means the document's own file, as set by SetFilePath above.
  ASSERT_EQ(document.Save(QString(), nullptr, false), S_OK);
  EXPECT_FALSE(document.HoldsFileLock());
  // The page is gone from the package, so the save builds a new one and does not add to the old.
  // The count of one shows that only lesson.pagora is left in the folder.
  EXPECT_EQ(Entries(target).count("page2.svg"), 0u);
  EXPECT_EQ(FilesIn(folder), 1u);

  // Let go by the save, the file is another holder's once one takes it: no save writes under it.
  const std::string saved = ReadFile(target);
  std::unique_ptr<IFileLock> otherProgram(CreateFileLock());
  // A second lock object plays the other program. That it gets the lock also proves the save
  // really released the file, beyond what HoldsFileLock reports.
  ASSERT_TRUE(otherProgram->Lock(QString::fromStdString(target), kFileLockShareDenyWrite));
  EXPECT_EQ(document.Save(QString(), nullptr, false), E_ACCESSDENIED);
  EXPECT_EQ(ReadFile(target), saved);
}

// A copy written elsewhere leaves the document on its own file, still held; its own file is no
// place for a copy.
TEST_F(DocumentSaveTest, ACopyElsewhereKeepsTheHoldOnTheDocumentsOwnFile) {
  const QString lesson = QString::fromStdString(folder + "/lesson.pagora");
  ASSERT_EQ(document.Save(lesson, nullptr, true), S_OK);
  document.SetFilePath(lesson);
  ASSERT_TRUE(document.LockFile(lesson));
  // Added after the first save, so page3.svg can only reach the copy from the document's present
  // state and not from lesson.pagora on disk.
  document.GetNotePageListModel()->InsertNewPage(-1);
  WriteFile(document.GetWorkingFolder().Combine(u"page3.svg"_qs).FsPath(), "<svg width=\"800\" height=\"600\"/>");
  const std::string copy = folder + "/copy.pagora";
  ASSERT_EQ(document.SaveCopy(QString::fromStdString(copy)), S_OK);
  EXPECT_EQ(Entries(copy).count("page3.svg"), 1u);
  EXPECT_TRUE(document.HoldsFileLock());
  std::unique_ptr<IFileLock> otherProgram(CreateFileLock());
  // Asks the file itself: a second holder is still refused, so the hold is in force and not just
  // remembered by the document.
  EXPECT_FALSE(otherProgram->Lock(lesson, kFileLockShareDenyWrite));
  EXPECT_EQ(document.SaveCopy(lesson), E_INVALIDARG);
  // Unlike in Save, an empty path does not fall back to the document's own file here.
  EXPECT_EQ(document.SaveCopy(QString()), E_INVALIDARG);
}

TEST_F(DocumentSaveTest, RefusedTargetsAndFailedWritesLeaveTheOldFile) {
  const std::string target = folder + "/other.pagora";
  // The text "old" is a marker. Every save below must fail, and the end of the test checks that
  // both files still hold it.
  WriteFile(target, "old");
  std::unique_ptr<IFileLock> otherProgram(CreateFileLock());
  ASSERT_TRUE(otherProgram->Lock(QString::fromStdString(target), kFileLockShareDenyWrite));
  EXPECT_EQ(document.Save(QString::fromStdString(target), nullptr, false), E_ACCESSDENIED);
  // Released so that the later saves to this target reach their own errors and are not stopped by
  // the lock.
  otherProgram->Unlock();

  const std::string readOnly = WriteFile(folder + "/read-only.pagora", "old");
  // Takes write permission from the owner too. Moving a new file over this one would need rights
  // on the folder only, so the refusal has to come from the file's own mode.
  chmod(readOnly.c_str(), 0444);
  EXPECT_EQ(document.Save(QString::fromStdString(readOnly), nullptr, false), E_ACCESSDENIED);

  document.SetSaveFormat(3);
  EXPECT_EQ(document.Save(QString::fromStdString(target), nullptr, false), E_UNEXPECTED);
  // Back to the package format, so the next failure comes from the missing page and not from the
  // refused format 3.
  document.SetSaveFormat(0);

  // A page whose file is gone: the package would lose it, so nothing is replaced.
  std::filesystem::remove(document.GetWorkingFolder().FsPath() + "/page1.svg");
  EXPECT_EQ(document.Save(QString::fromStdString(target), nullptr, false), E_FAIL);

  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(ReadFile(readOnly), "old");
  EXPECT_EQ(FilesIn(folder), 2u);  // no scratch file stays beside them

  CPagoraDocument unnamed(QStringLiteral("Untitled"), nullptr, QString(), QString());
  // SetFilePath was never called on this document, so the empty path has nothing to fall back to.
  EXPECT_EQ(unnamed.Save(QString(), nullptr, false), E_INVALIDARG);
}

// Formats 1 and 2 give one XML text: the head, the pages in list order with nothing between them,
// then an empty files element. The comparison is exact, so even a changed space fails.
TEST_F(DocumentSaveTest, LegacyFormatsWriteTheWholeDocumentByteForByte) {
  const std::string head =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><vqk xmlns="http://www.kavratech.example/XMLPagora")"
      R"( xmlns:svg="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)"
      R"(<FileSource>KAVRA Pagora Windows Version BUILD_NUMBER</FileSource><Whiteboard>)";
  // The page files hold no title, so the titles must come from the page models. The ampersand
  // checks escaping: "Mon & Tue" has to appear as "Mon &amp; Tue".
  const QString titles[] = {u"One"_qs, u"Mon & Tue"_qs, u"Three"_qs};
  for (int i = 0; i < 3; ++i) {
    document.GetNotePageListModel()->GetNotePageModel(QStringLiteral("page%1.svg").arg(i))->SetPageTitle(titles[i]);
  }
  const std::string pages = R"(<svg width="800" height="600"><title>One</title></svg>)"
                            R"(<svg width="800" height="600"><title>Mon &amp; Tue</title></svg>)"
                            R"(<svg width="800" height="600"><title>Three</title></svg>)";
  struct Case {
    int format;
    std::string pages;
  };
  const Case cases[] = {
      {1, pages},
      {2, pages},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // Reset to "old" in each round, so the result of format 1 can't pass for that of format 2.
    const std::string target = WriteFile(folder + "/lesson.vqk", "old");
    document.SetSaveFormat(c.format);
    ASSERT_EQ(document.Save(QString::fromStdString(target), nullptr, false), S_OK);
    EXPECT_EQ(ReadFile(target), head + c.pages + "</Whiteboard><files/></vqk>");
    EXPECT_EQ(FilesIn(folder), 1u);
  }
}

TEST_F(DocumentSaveTest, AttachmentsTravelWithThePackage) {
  const std::string source = WriteFile(folder + "/notes.txt", "homework");
  CAttachmentsModel* attachments = document.GetAttachmentsModel();
  ASSERT_NE(attachments, nullptr);
  ASSERT_FALSE(attachments->AddAttachment(kAttachmentFileCopy, u"Notes"_qs, QString::fromStdString(source)).isEmpty());
  ASSERT_FALSE(attachments->AddAttachment(kAttachmentWebLink, u"School"_qs, u"https://school.example/"_qs).isEmpty());
  // A separate folder keeps the package away from notes.txt, the source of the copied attachment.
  const std::string target = MakeTempFolder("attached") + "/lesson.pagora";
  ASSERT_EQ(document.Save(QString::fromStdString(target), nullptr, false), S_OK);

  // A second document reads the package back, so what is checked below has travelled through the
  // file and not stayed in the first document's memory.
  CPagoraDocument opened(QStringLiteral("Untitled"), &parent, QString(), QString());
  ASSERT_EQ(opened.Open(QString::fromStdString(target), nullptr, false), S_OK);
  std::vector<QString> names;
  opened.GetAttachmentsModel()->GetNames(&names);
  // ASSERT, because the checks below index the first two elements.
  ASSERT_EQ(names.size(), 2u);
  struct Seen {
    int kind;
    QString displayName, target;
  };
  std::vector<Seen> seen;
  for (const QString& name : names) {
    IPublicAttachmentInfo* info = nullptr;
    ASSERT_EQ(opened.GetAttachmentsModel()->GetAttachmentInfo(name, &info), S_OK);
    Seen one{info->GetKind(), {}, {}};
    info->GetName(&one.displayName);
    info->GetTarget(&one.target);
    seen.push_back(one);
  }
  // The checks rely on the names coming back in the order the attachments were added, Notes before
  // School.
  EXPECT_EQ(seen[0].kind, kAttachmentFileCopy);
  EXPECT_EQ(seen[0].displayName, u"Notes"_qs);
  // For a copied file the target is a path that can be read, so its content is compared. For a web
  // link it is the address itself, unchanged.
  EXPECT_EQ(ReadFile(seen[0].target.toStdString()), "homework");
  EXPECT_EQ(seen[1].kind, kAttachmentWebLink);
  EXPECT_EQ(seen[1].target, u"https://school.example/"_qs);
}

}  // namespace
