// The document object: a new document with its first page in its own working folder, names and
// paths, change tracking, the answers without a parent, and following links.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/files/file_system.h"
#include "document/document_fixture.h"

TEST_F(DocumentTest, ANewDocumentHasItsFirstPageAndNoUndo) {
  EXPECT_EQ(document->GetPageListModel()->GetPageCount(), 1);
  EXPECT_EQ(PageAt(0), QStringLiteral("page0.svg"));
  // The first page is part of a new document: it is neither a step to undo nor a change to save.
  EXPECT_FALSE(document->GetUndoRedoManager()->CanUndo());
  EXPECT_FALSE(document->IsModified());
  EXPECT_FALSE(document->IsReadOnly());
  QString name;
  document->GetDisplayName(&name);
  EXPECT_EQ(name, QStringLiteral("Untitled"));
}

// The constructor alone makes the folder. While the first document holds PGIViewer, the second
// gets PGIViewer1. A plain TEST is used because the fixture's document has a working folder of its
// own, which could shift the numbers.
TEST(DocumentLifeTest, WorkingFoldersAreNumberedAndRemoved) {
  CPagoraDocument first(QString(), nullptr, QString(), QString());
  // Kept outside the block so the path can still be checked once the second document is destroyed,
  // which is what removes its folder.
  CFolderPath secondFolder;
  {
    CPagoraDocument second(QString(), nullptr, QString(), QString());
    EXPECT_EQ(first.GetWorkingFolder().ToString().section(QLatin1Char('/'), -1), QStringLiteral("PGIViewer"));
    EXPECT_EQ(second.GetWorkingFolder().ToString().section(QLatin1Char('/'), -1), QStringLiteral("PGIViewer1"));
    secondFolder = second.GetWorkingFolder();
    EXPECT_TRUE(QDir(secondFolder.ToString()).exists());
  }
  EXPECT_FALSE(QDir(secondFolder.ToString()).exists());
}

TEST_F(DocumentTest, SerialNumbersParentAndPageNames) {
  CPagoraDocument fresh(QString(), nullptr, QString(), QString());
  // Each call returns the current number and moves on, starting from 0 in each new document.
  EXPECT_EQ(fresh.NextSerialNumber(), 0);
  EXPECT_EQ(fresh.NextSerialNumber(), 1);
  CDocumentParentFake other;
  fresh.SetDocumentParent(&parent);
  fresh.SetDocumentParent(&other);
  fresh.ShowPage(QStringLiteral("x"));
  EXPECT_EQ(parent.currentPage, QStringLiteral("x"));  // the first parent is kept
  // Names taken by a page or a file of the working folder are skipped.
  QFile file(fresh.GetWorkingFolder().Combine(QStringLiteral("page0.svg")).ToString());
  // InitializeNew was not called on this document, so it is the empty file on disk, not a page,
  // that takes page0.svg and pushes the next name to page1.svg.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QString next;
  fresh.GetNextPageFileName(&next);
  EXPECT_EQ(next, QStringLiteral("page1.svg"));
}

// The endings .pgr and .vqe become .vqk in the stored path. The match is case-sensitive, so
// old.PGR stays as it is. The display name drops the ending in either case, and a backslash
// separates folders as a slash does, so C:\docs\x.vqe gives x.vqk and x.
TEST_F(DocumentTest, FilePathsAndDisplayNames) {
  const struct {
    const char* path;
    const char* wantPath;
    const char* wantName;
    const char* wantDisplay;
  } cases[] = {
      {"/docs/old.pgr", "/docs/old.vqk", "old.vqk", "old"},
      {"/docs/old.PGR", "/docs/old.PGR", "old.PGR", "old"},
      {"/docs/Lesson.pagora", "/docs/Lesson.pagora", "Lesson.pagora", "Lesson"},
      {"C:\\docs\\x.vqe", "C:\\docs\\x.vqk", "x.vqk", "x"},
  };
  for (const auto& c : cases) {
    document->SetFilePath(QString::fromUtf8(c.path));
    QString path, name, display;
    document->GetFilePath(&path);
    document->GetFileName(&name);
    document->GetDisplayName(&display);
    EXPECT_EQ(path, QString::fromUtf8(c.wantPath));
    EXPECT_EQ(name, QString::fromUtf8(c.wantName));
    EXPECT_EQ(display, QString::fromUtf8(c.wantDisplay));
  }
}

TEST_F(DocumentTest, ModifiedUntilSavedAndChangeMarks) {
  Controller()->RecordPageState(UNDO_MOVE, false);
  // Clears the flag but not the recorded step, and IsModified looks at both. MarkSaved is what
  // makes the present step count as saved, until another one is recorded.
  document->SetModified(false);
  EXPECT_TRUE(document->IsModified());  // a recorded step counts
  document->MarkSaved();
  EXPECT_FALSE(document->IsModified());  // but not right after saving
  Controller()->RecordPageState(UNDO_MOVE, false);
  EXPECT_TRUE(document->IsModified());

  document->MarkUnchanged();
  // This mark is separate from the saved state: IsModified was true just before, yet nothing has
  // changed since the mark.
  EXPECT_FALSE(document->HasChangedSinceMark());
  document->SetAutoExportImageWidth(1024);
  // Setting the image width does not count as a change, while setting the export type below does,
  // even to the value it already has.
  EXPECT_FALSE(document->HasChangedSinceMark());
  EXPECT_FALSE(document->SetAutoExportType(0));  // unchanged, still marks a change
  EXPECT_TRUE(document->HasChangedSinceMark());
}

// "Every time I move to a different page" exports on a move alone, without an edit.
TEST_F(DocumentTest, MovingToAnotherPageCountsAsAChangeSinceTheMark) {
  parent.currentPage = QStringLiteral("page0.svg");
  document->MarkUnchanged();
  EXPECT_FALSE(document->HasChangedSinceMark());
  // Only the fake's field changes and the document is not told, so it has to ask the parent for
  // the current page and compare it with the one noted at the mark.
  parent.currentPage = QStringLiteral("page1.svg");
  EXPECT_TRUE(document->HasChangedSinceMark());
  document->MarkUnchanged();
  EXPECT_FALSE(document->HasChangedSinceMark());
  parent.currentPage = QStringLiteral("page0.svg");  // back again is a move too
  EXPECT_TRUE(document->HasChangedSinceMark());
}

TEST(DocumentWithoutParentTest, QuestionsAreAnsweredNoToAll) {
  // With a null parent there is nobody to ask, so each question must return a fixed answer and not
  // reach through the pointer.
  CPagoraDocument document(QString(), nullptr, QString(), QString());
  EXPECT_EQ(document.ConfirmAttachProgramFile(QStringLiteral("run.exe")), 3);
  EXPECT_EQ(document.ConfirmOverwriteAttachment(QStringLiteral("a"), true), 3);
  EXPECT_EQ(document.ReportLinkedFileMissing(), 3);
  EXPECT_EQ(document.ReportLinkedPageMissing(), 3);
  EXPECT_EQ(document.OpenAttachment(QStringLiteral("x")), 1);
  EXPECT_EQ(document.OpenDocumentFile(CFilePath(QStringLiteral("/x"))), E_UNEXPECTED);
  EXPECT_EQ(document.NotifyParent(0, 0, 1, 1), 0);
  EXPECT_FALSE(document.GetUIState()) << "the UI state is made with the other sub-objects";
  ASSERT_EQ(document.InitializeNew(), S_OK);
  EXPECT_TRUE(document.GetUIState());
  EXPECT_TRUE(document.GetAttachmentsController());
  // Starts as true so that the check below proves FollowLink writes false itself.
  bool remove = true;
  EXPECT_EQ(document.FollowLink(QStringLiteral("page://page9.svg"), &remove), 1);
  EXPECT_FALSE(remove);  // a broken link is not removed without asking
}

TEST_F(DocumentTest, FollowingPageLinks) {
  // The new document has page0.svg only, so this adds page1.svg as the link's target, while
  // page9.svg stays missing for the loop below.
  document->GetNotePageListController()->AddPage(-1);
  bool remove = true;
  EXPECT_EQ(document->FollowLink(QStringLiteral("page://page1.svg"), &remove), 0);
  EXPECT_FALSE(remove);
  EXPECT_EQ(parent.currentPage, QStringLiteral("page1.svg"));
  // For a missing page the parent's answer decides. With 6 the link is to be removed and the
  // result is 0; with 7 it stays and the result is 1.
  for (int answer : {6, 7}) {
    parent.answer = answer;
    EXPECT_EQ(document->FollowLink(QStringLiteral("page://page9.svg"), &remove), answer == 6 ? 0 : 1);
    EXPECT_EQ(remove, answer == 6);
  }
}

TEST_F(DocumentTest, FollowingALinkToAProgramAsksFirst) {
  const CFilePath program = document->GetWorkingFolder().Combine(QStringLiteral("tool.sh"));
  QFile file(program.ToString());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\n");
  file.close();
  // setPermissions replaces the whole mode, so read and write are named again beside the execute
  // right.
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The path is absolute and brings its own leading slash, so the link starts with three.
  const QString link = QStringLiteral("file://") + program.ToString();
  bool remove = false;
  // With this answer nothing is opened, yet FollowLink still returns 0, so a program turned down
  // is not reported as a failed link. The question carries the bare file name, while opening below
  // passes the full path.
  parent.answer = 2;
  EXPECT_EQ(document->FollowLink(link, &remove), 0);
  EXPECT_EQ(parent.programQuestions, std::vector<QString>{QStringLiteral("tool.sh")});
  EXPECT_TRUE(parent.opened.empty());
  parent.answer = 6;
  document->FollowLink(link, &remove);
  EXPECT_EQ(parent.opened, std::vector<QString>{program.ToString()});
  // Neither answer asks for the link to be removed, since its target exists.
  EXPECT_FALSE(remove);
}
