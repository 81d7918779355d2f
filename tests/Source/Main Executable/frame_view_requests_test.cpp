// What the main window does for its view: the board's page buttons and new page, Clear Page, the
// clipboard's picture, the media converter, and the link targets the document hands over — each
// through the frame with the real view where it takes part.
#include "Source/Main Executable/frame_view_requests.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/running_viewer.h"
#include "Source/Main Executable/view_adapter.h"
#include "core/ui/window_layer.h"
#include "core/win/dib.h"
#include "document/attachments.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "document/undo_kinds.h"
#include "page/interfaces/whiteboard_page3.h"
#include "platform/com/data_object.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ole.h"
#include "platform/ui/pump.h"
#include "platform/ui/script.h"
#include "platform/win/clock.h"
#include "platform/ui/ipc.h"
#include "support/child_process.h"
#include "support/environment.h"
#include "support/ui_test.h"
#include "view/whiteboard_view.h"

namespace {

using platform::ui::CUiScript;
using testing_support::MakeTempFolder;
using testing_support::WriteFile;

TEST(LinkTargets, WhatATargetNames) {
  struct {
    const char* target;
    CLinkTargetKind kind;
    const char* key;
  } const cases[] = {
      {"http://example.org", CLinkTargetKind::Address, ""},
      {"MAILTO:a@example.org", CLinkTargetKind::Address, ""},
      {"telnet://host", CLinkTargetKind::Address, ""},  // an address, but not one that is opened
      {"attachments/report.pdf", CLinkTargetKind::Attachment, "attachments/report.pdf"},
      {"Attachments/Report.pdf", CLinkTargetKind::Attachment, "attachments/Report.pdf"},
      {"attachments/", CLinkTargetKind::Attachment, ""},
      {"attachmentsfoo", CLinkTargetKind::Attachment, ""},
      {"/home/a/notes.txt", CLinkTargetKind::File, ""},
      {"javascript:alert(1)", CLinkTargetKind::File, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyOpenTarget(c.target), c.kind) << c.target;
    EXPECT_EQ(AttachmentKeyOfTarget(c.target), QString::fromUtf8(c.key)) << c.target;
  }
  EXPECT_TRUE(IsViewerDocumentFile(CFilePath(QStringLiteral("/a/b.PGR"))));
  EXPECT_FALSE(IsViewerDocumentFile(CFilePath(QStringLiteral("/a/b.pdf"))));
}

TEST(MediaConverter, RunsFromAnArgumentVectorAndNeedsItsOutput) {
  const std::string folder = MakeTempFolder("converter");
  auto program = [&](const std::string& name, const std::string& body) {
    const std::string path = WriteFile(folder + "/" + name, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return QString::fromStdString(path);
  };
  const CFilePath source(QString::fromStdString(WriteFile(folder + "/in put.wav", "RIFF")));
  struct {
    const char* name;
    std::string body;
    bool converted;
  } const cases[] = {
      {"writes", "printf mp3 > \"$2\"\n", true},
      {"fails", "printf mp3 > \"$2\"; exit 1\n", false},
      {"empty", ": > \"$2\"\n", false},
      {"nothing", "exit 0\n", false},
  };
  for (const auto& c : cases) {
    const CFilePath out(QString::fromStdString(folder + "/" + c.name + " out.mp3"));
    EXPECT_EQ(RunMediaConverter(program(c.name, c.body), source, out, 10000), c.converted) << c.name;
  }
  EXPECT_FALSE(RunMediaConverter(QString(), source, CFilePath(QString::fromStdString(folder + "/x.mp3")), 10000));

  CAppSettings settings;
  settings.soundConverter = QStringLiteral("/opt/sound");
  settings.videoConverter = QStringLiteral("/opt/video");
  settings.soundMask = media_bits::kWav;
  settings.videoMask = media_bits::kAvi;
  EXPECT_EQ(ChooseMediaConverter(settings, CFilePath(QStringLiteral("/a/b.WAV"))), QStringLiteral("/opt/sound"));
  EXPECT_EQ(ChooseMediaConverter(settings, CFilePath(QStringLiteral("/a/b.avi"))), QStringLiteral("/opt/video"));
  EXPECT_EQ(ChooseMediaConverter(settings, CFilePath(QStringLiteral("/a/b.wma"))), QString());  // not in the mask
}

// The frame with the real view, on a new document.
class FrameViewRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto adapter = std::make_unique<CWhiteboardViewAdapter>(nullptr, nullptr);
    view = adapter->View();
    frame = new CMainWindow(exchange, std::move(adapter));
    ASSERT_TRUE(frame->CreateFrame());
    ASSERT_EQ(frame->SetDocument(frame->CreateDocumentFromFile(QString())), S_OK);
    folder = QString::fromStdString(MakeTempFolder("frame requests"));
  }
  void TearDown() override {
    if (::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
  }
  CPagoraDocument* Document() { return dynamic_cast<CPagoraDocument*>(frame->GetDocument()); }
  QString CurrentPage() {
    QString name;
    frame->GetCurrentPageName(&name);
    return name;
  }
  int PageIndex() { return Document()->GetUIState()->GetCurrentPageIndex(); }
  int PageCount() { return Document()->GetPageListModel()->GetPageCount(); }
  INotePageModel* CurrentModel() { return Document()->GetPageListModel()->GetPageModel(CurrentPage()); }
  QString Picture() {
    const QString path = folder + QStringLiteral("/picture.png");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.save(path, "PNG");
    return path;
  }
  QString File(const QString& name, const std::string& bytes, bool executable = false) {
    const QString path = folder + u'/' + name;
    WriteFile(path.toStdString(), bytes);
    if (executable) ::chmod(path.toUtf8().constData(), 0755);
    return path;
  }

  CWinApp app{QStringLiteral("frame requests test")};
  CExchangeTables exchange;
  CMainWindow* frame = nullptr;
  CWhiteboardView* view = nullptr;
  QString folder;
};

TEST_F(FrameViewRequestsTest, BoardButtonsTurnAndClearPages) {
  ASSERT_EQ(frame->View()->InsertDroppedFiles({Picture()}), 1);
  ASSERT_EQ(CurrentModel()->GetAnnotationCount(), 1);
  view->OnPrevious(1);  // on the first page nothing changes
  EXPECT_EQ(PageIndex(), 0);
  view->OnNext(1);  // the last page holds an object: a page is added and shown
  EXPECT_EQ(PageCount(), 2);
  EXPECT_EQ(PageIndex(), 1);
  view->OnNext(1);  // on a blank last page nothing changes
  EXPECT_EQ(PageCount(), 2);
  view->OnPrevious(1);
  EXPECT_EQ(PageIndex(), 0);

  ASSERT_NE(view->GetWhiteboard(), nullptr);
  view->GetWhiteboard()->SelectAll();  // the page lets go of what it has selected
  ASSERT_EQ(view->GetWhiteboard()->GetSelectionCount(), 1);
  view->OnClear(1);
  EXPECT_EQ(CurrentModel()->GetAnnotationCount(), 0);
  EXPECT_EQ(view->GetWhiteboard()->GetSelectionCount(), 0);
  view->UpdateWindow();
  EXPECT_EQ(Document()->GetUndoRedoManager()->GetUndoKind(), UNDO_CLEAR_PAGE);
  Document()->GetUndoRedoManager()->Undo();
  EXPECT_EQ(CurrentModel()->GetAnnotationCount(), 1);
  // Clearing a page without objects leaves no undo step behind.
  frame->ViewRequests().ShowNextPage();
  const int kind = Document()->GetUndoRedoManager()->GetUndoKind();
  EXPECT_FALSE(frame->ViewRequests().ClearCurrentPage());
  EXPECT_EQ(Document()->GetUndoRedoManager()->GetUndoKind(), kind);
}

// Files opened into the lesson: the first onto its blank page, the next onto a page of its own
// after the page that now holds something; each an Insert step, so the lesson counts as changed
// and closing it asks before they are lost.
TEST_F(FrameViewRequestsTest, FilesOpenedIntoTheLessonGoOnAPageOfTheirOwnAsAnUndoStep) {
  Document()->MarkSaved();
  ASSERT_FALSE(Document()->IsModified());
  ASSERT_EQ(frame->View()->InsertDroppedFiles({Picture()}), 1);
  EXPECT_EQ(PageCount(), 1);
  EXPECT_TRUE(Document()->IsModified());
  EXPECT_EQ(Document()->GetUndoRedoManager()->GetUndoKind(), UNDO_INSERT);
  ASSERT_EQ(frame->View()->InsertDroppedFiles({Picture()}), 1);
  ASSERT_EQ(PageCount(), 2);
  EXPECT_EQ(PageIndex(), 1);
  EXPECT_EQ(CurrentModel()->GetAnnotationCount(), 1);
  Document()->GetUndoRedoManager()->Undo();
  EXPECT_EQ(CurrentModel()->GetAnnotationCount(), 0) << "the step holds the insertion";
  frame->ViewRequests().ShowPreviousPage();
  EXPECT_EQ(CurrentModel()->GetAnnotationCount(), 1) << "the first page keeps its picture";
}

TEST_F(FrameViewRequestsTest, TheBoardsNewPageGetsTheClipboardsPicture) {
  // Without a picture on the clipboard only the page comes (after a page that holds something).
  ASSERT_TRUE(::OpenClipboard(frame->GetSafeHwnd()));
  ::EmptyClipboard();
  ::CloseClipboard();
  view->OnBoardNewPage(1);
  EXPECT_EQ(PageCount(), 1);  // the first page is blank: no page after it
  ASSERT_EQ(frame->View()->InsertDroppedFiles({Picture()}), 1);
  view->OnBoardNewPage(1);
  ASSERT_EQ(PageCount(), 2);
  EXPECT_EQ(PageIndex(), 1);
  EXPECT_EQ(CurrentModel()->GetAnnotationCount(), 0);

  // A picture on the clipboard lands on the page, with a Paste undo step.
  HGLOBAL dib = CreateBlankDIB(20, 10, 0, 24);
  ASSERT_NE(dib, nullptr);
  ASSERT_TRUE(::OpenClipboard(frame->GetSafeHwnd()));
  ::EmptyClipboard();
  ::SetClipboardData(CF_DIB, dib);
  ::CloseClipboard();
  ASSERT_TRUE(::IsClipboardFormatAvailable(CF_DIB));
  view->OnBoardNewPage(0);
  EXPECT_EQ(PageCount(), 2);
  EXPECT_EQ(CurrentModel()->GetAnnotationCount(), 1);
  EXPECT_EQ(Document()->GetUndoRedoManager()->GetUndoKind(), UNDO_PASTE);
}

// Another viewer's main window as the hand-off finds it: it answers the recognition message
// with what the test sets and keeps the new-page requests it is posted.
class COtherViewerWindow : public CWnd {
 public:
  LRESULT answer = 0x30000;
  std::vector<LPARAM> requests;
  bool Create() { return CreateEx(0, u"PagoraUniqueClass", u"", WS_OVERLAPPED, RECT{0, 0, 50, 50}, nullptr, 0) != FALSE; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_USER + 99) return answer;
    if (message == BoardNewPageMessage()) {
      EXPECT_EQ(wParam, 0u);
      requests.push_back(lParam);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(FrameViewRequestsTest, ABoardNewPageThisViewerCannotServeGoesToAnotherViewer) {
  InstallCoreWindowLayer();
  const QString program = File(QStringLiteral("Pagora"), "#!/bin/sh\n", true);
  const QString savedProgram = std::exchange(AppSettings().viewerProgram, program);
  struct {
    const char* what;
    bool other;      // another viewer's window is there
    LRESULT answer;  // and answers the recognition message so
    int withPage;
    std::vector<LPARAM> posted;
    ULONGLONG waited;
  } const cases[] = {
      {"another viewer takes it with its page", true, 0x30000, 1, {1}, 2000},
      {"and without", true, 0x20000, 0, {0}, 2000},
      {"a window of the class that is no viewer", true, 0x1FFFF, 1, {}, 1000},
      {"only this viewer's own window", false, 0, 1, {}, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::CManualClock clock;
    platform::CClockScope scope(clock);
    platform::ScopedShellRecorder shell;
    COtherViewerWindow other;
    other.answer = c.answer;
    if (c.other) ASSERT_TRUE(other.Create());
    const ULONGLONG start = clock.TickCount64();
    view->Host()->HandNewPageToOtherInstance(c.withPage);
    EXPECT_EQ(clock.TickCount64() - start, c.waited);
    platform::ui::PumpWaitingMessages();
    EXPECT_EQ(other.requests, c.posted);
    // The viewer program of the settings was started first, as a program.
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].kind, platform::ShellRequest::kRunProgram);
    EXPECT_EQ(shell.Requests()[0].target, program);
    if (c.other) other.DestroyWindow();
  }
  AppSettings().viewerProgram = savedProgram;
}

// A second viewer program as far as the hand-off sees it: a main window that answers the
// recognition message and ends the program with 10 + the lParam of the first new-page request
// (3 when none comes in time).
LRESULT OtherViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 99) return 0x30000;
  if (message == BoardNewPageMessage()) PostQuitMessage(10 + static_cast<int>(lParam));
  if (message == WM_TIMER) PostQuitMessage(3);
  return DefWindowProcW(window, message, wParam, lParam);
}

PAGORA_TEST_CHILD(other_viewer) {
  if (!platform::ui::StartMessageEndpoint()) return 2;
  WNDCLASSEXW wc;
  wc.lpfnWndProc = &OtherViewerProc;
  wc.lpszClassName = u"PagoraUniqueClass";
  if (!RegisterClassExW(&wc)) return 2;
  HWND window =
      CreateWindowExW(0, u"PagoraUniqueClass", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (!window) return 2;
  SetTimer(window, 1, 20000, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return static_cast<int>(msg.wParam);
}

TEST_F(FrameViewRequestsTest, TheNewPageCrossesToAViewerThatIsAnotherProgram) {
  InstallCoreWindowLayer();
  platform::CProcess other;
  ASSERT_TRUE(testing_support::StartChild(other, "other_viewer"));
  ASSERT_TRUE(testing_support::WaitFor([] { return platform::ui::FindRemoteWindow(u"PagoraUniqueClass", nullptr); }));
  const QString savedProgram = std::exchange(AppSettings().viewerProgram, QString());
  {
    platform::CManualClock clock;
    platform::CClockScope scope(clock);
    view->Host()->HandNewPageToOtherInstance(1);
  }
  AppSettings().viewerProgram = savedProgram;
  ASSERT_EQ(other.Wait(10000), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(other.GetExitCode(&code));
  EXPECT_EQ(code, 11u) << "the request arrived with its lParam";
}

TEST_F(FrameViewRequestsTest, AHandedOverNewPageReachesTheView) {
  ASSERT_EQ(frame->View()->InsertDroppedFiles({Picture()}), 1);  // a page after it can come
  ::SendMessageW(frame->GetSafeHwnd(), BoardNewPageMessage(), 0, 1);
  EXPECT_EQ(PageCount(), 2);
  EXPECT_EQ(PageIndex(), 1);
}

TEST_F(FrameViewRequestsTest, LinkedAddressesAndFilesOpenByTheRules) {
  platform::ScopedShellRecorder shell;
  EXPECT_EQ(frame->OpenAttachment(QStringLiteral("https://example.org/a")), 0);
  ASSERT_EQ(shell.Requests().size(), 1u);
  EXPECT_EQ(shell.Requests()[0].kind, platform::ShellRequest::kOpenAddress);
  // An address of another scheme, a script address or a missing file opens nothing.
  for (const char* target : {"telnet://host", "javascript:alert(1)", "/no/such/file.txt", "attachments/none.txt"})
    EXPECT_EQ(frame->OpenAttachment(QString::fromUtf8(target)), 1) << target;
  EXPECT_EQ(shell.Requests().size(), 1u);

  const QString text = File(QStringLiteral("notes.txt"), "text");
  EXPECT_EQ(frame->OpenAttachment(text), 0);
  ASSERT_EQ(shell.Requests().size(), 2u);
  EXPECT_EQ(shell.Requests()[1].target, text);

  // A script the document does not know as a program is asked about here.
  const QString script = File(QStringLiteral("setup.sh"), "echo hi\n");
  {
    CUiScript ui;
    ui.Dialog(IDNO);
    EXPECT_EQ(frame->OpenAttachment(script), 0);
    EXPECT_EQ(ui.Requests().size(), 1u);
  }
  EXPECT_EQ(shell.Requests().size(), 2u);
  // A program starts only after a yes; one the document has just asked about is not asked again.
  const QString program = File(QStringLiteral("tool"), "#!/bin/sh\n", true);
  {
    CUiScript ui;
    ui.Dialog(IDYES);
    bool remove = false;
    Document()->FollowLink(QStringLiteral("file://") + program, &remove);
    EXPECT_EQ(ui.Requests().size(), 1u);
  }
  EXPECT_EQ(shell.Requests().size(), 3u);
}

TEST_F(FrameViewRequestsTest, ALinkedAttachmentOpensFromAReadOnlyCopy) {
  platform::ScopedShellRecorder shell;
  QString key;
  Document()->GetAttachmentsController()->AddAttachment(&key, CFilePath(File(QStringLiteral("minutes.txt"), "kept")),
                                                        true);
  ASSERT_TRUE(key.startsWith(QStringLiteral("attachments/")));
  EXPECT_EQ(frame->OpenAttachment(key), 0);
  ASSERT_EQ(shell.Requests().size(), 1u);
  const QString copy = shell.Requests()[0].target;
  EXPECT_TRUE(copy.contains(QStringLiteral("minutes")));
  EXPECT_FALSE(QFile::permissions(copy) & QFileDevice::WriteOwner);
  CFilePath stored;
  IPublicAttachmentInfo* info = nullptr;
  ASSERT_EQ(Document()->GetAttachmentsModel()->GetAttachmentInfo(key, &info), S_OK);
  info->GetFilePath(&stored);
  EXPECT_NE(copy, stored.ToString());  // the attachment itself is never handed out

  // Following the page link goes the same way.
  bool remove = false;
  Document()->FollowLink(QStringLiteral("file://") + key, &remove);
  EXPECT_EQ(shell.Requests().size(), 2u);
  EXPECT_FALSE(remove);
}

TEST_F(FrameViewRequestsTest, ALinkedDocumentOpensOnceTheClickIsOver) {
  const QString path = folder + QStringLiteral("/linked.pagora");
  ASSERT_EQ(frame->SaveDocument(path), S_OK);
  frame->OnFileNew();  // the saved lesson is no longer the one shown
  IPagoraDocument* before = frame->GetDocument();
  ASSERT_EQ(frame->OpenAttachment(path), 0);
  EXPECT_EQ(frame->GetDocument(), before);  // the document that followed the link is still there
  platform::ui::PumpWaitingMessages();
  ASSERT_NE(frame->GetDocument(), before);
  QString opened;
  frame->GetDocument()->GetFilePath(&opened);
  EXPECT_EQ(opened, path);
}

}  // namespace
