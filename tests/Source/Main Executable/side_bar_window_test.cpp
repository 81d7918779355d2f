// The side bar's windows in the main window: the page sorter's items, columns and scrolling,
// the keys and Edit commands that reach the focused pane through the real window, the sorter's
// page copies, cuts, pastes, clones, drags and drops with the clipboard subsystem behind it, and
// the attachments list with files to and from other programs.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/attachment_transfer.h"
#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/menu_bar.h"
#include "Source/Main Executable/side_bar.h"
#include "dialogs/side_drop_target.h"
#include "document/attachments.h"
#include "exchange/co_generic_drop_source.h"
#include "exchange/interfaces/page_transfer_install.h"
#include "exchange/pagora_data_object.h"
#include "document/page_list.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "document/undo_manager.h"
#include "annotations/annotation_props.h"
#include "annotations/ink/annotation_pen.h"
#include "platform/com/mime_data_object.h"
#include "platform/ui/dialog.h"
#include "platform/ui/script.h"
#include "platform/win/display_facts.h"
#include "tests/support/environment.h"
#include "tests/support/ui_test.h"

namespace {

using testing_support::WidgetOf;

class SideBarWindowTest : public testing_support::UiTest {
 protected:
  void SetUp() override {
    // As the program does at start: the sorter's copies, drags and imports go to the exchange.
    InstallPageTransferServices();
    AppSettings().dockedOnRight = 1;
    AppSettings().autoHideSideBar = false;
    AppSettings().pageSorterWidth = 100;
    AppSettings().attachmentsWidth = 258;
    frame = new CMainWindow(exchange);
    ASSERT_TRUE(frame->CreateFrame());
    app.m_pMainWnd = frame;
    ASSERT_NE(frame->SideBar(), nullptr);
    ASSERT_EQ(frame->SetDocument(frame->CreateDocumentFromFile(QString())), S_OK);
    // The view attaches the document's view state; the stand-in view of these tests does not.
    State()->Attach(Document(), 100);
    frame->ShowWindow(SW_SHOW);
    frame->MoveWindow(0, 0, 900, 700);
    platform::ui::PumpWaitingMessages();
  }
  void TearDown() override {
    if (::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();  // the frame deletes itself
    app.m_pMainWnd = nullptr;
    UiTest::TearDown();
  }
  CPagoraDocument* Document() { return dynamic_cast<CPagoraDocument*>(frame->GetDocument()); }
  IDocumentUIState* State() { return Document()->GetUIState(); }
  CPagoraSidePageSorter& Sorter() { return frame->SideBar()->Sorter(); }
  CFilePageView& Attachments() { return frame->SideBar()->Attachments(); }
  void AddPages(int count) {
    for (int i = 0; i < count; ++i) Document()->GetPageListController()->AddPage(1);
    platform::ui::PumpWaitingMessages();
  }
  QString Page(int index) {
    QString name;
    Document()->GetPageListModel()->GetPageNameAt(index, &name);
    return name;
  }
  // A key as the window system delivers it to the window that has the focus.
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    testing_support::SendKey(WidgetOf(::GetFocus()), key, modifiers, text);
    platform::ui::PumpWaitingMessages();
  }
  // A pen stroke at the end of the document's page.
  static void AddStroke(CPagoraDocument* document, const QString& page) {
    CNotePageModel* model = document->GetNotePageListModel()->GetNotePageModel(page);
    IAnnotation4Base* pen = CreatePenAnnotation(nullptr);
    pen->SetPoints({{10, 10}, {50, 50}});
    model->InsertAnnotationId(model->RegisterAnnotation(pen), -1);
    pen->Release();
  }
  int ObjectsOn(int index) { return Document()->GetPageListModel()->GetPageModel(Page(index))->GetAnnotationCount(); }
  int PageCount() { return Document()->GetPageListModel()->GetPageCount(); }
  // The screen point of the middle of item i's thumbnail.
  POINT OverThumbnail(int index) {
    const RECT item = Sorter().GetItemRect(index);
    POINT point{(item.left + item.right) / 2, item.top + 30};
    Sorter().ClientToScreen(&point);
    return point;
  }
  // Drops the data on the sorter as a drag of another window would; the effect.
  DWORD DropOnSorter(IDataObject* data, POINT screen) {
    IDropSource* source = nullptr;
    CreateGenericDropSource(&source);
    DWORD effect = DROPEFFECT_NONE;
    CDragScript script({CScriptedDrop{Sorter().GetSafeHwnd(), screen, 0}});
    DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    source->Release();
    platform::ui::PumpWaitingMessages();
    return effect;
  }
  QString KeptFile(const QString& name, const std::string& bytes) {
    const QString path = QString::fromStdString(testing_support::MakeTempFolder("side_bar")) + "/" + name;
    testing_support::WriteFile(path.toStdString(), bytes);
    return path;
  }

  CWinApp app{QStringLiteral("side bar test")};
  CExchangeTables exchange;
  CMainWindow* frame = nullptr;
};

TEST_F(SideBarWindowTest, SorterListsThePagesAndFollowsTheCurrentOne) {
  AddPages(3);
  EXPECT_EQ(Sorter().GetCount(), 4);
  State()->SetCurrentPage(Page(2), true);
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(Sorter().GetCurSel(), 2);
  // The current page's item carries the menu box once painted.
  Sorter().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const RECT box = Sorter().MenuBoxRect();
  const RECT item = Sorter().GetItemRect(2);
  EXPECT_GT(box.right, box.left);
  EXPECT_TRUE(CRect(item).PtInRect(POINT{box.left + 1, box.bottom - 1}));

  // A click on another thumbnail makes its page current.
  const RECT first = Sorter().GetItemRect(0);
  // The release waits in the queue, so the press sees no drag.
  Sorter().PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(first.left + 40, first.top + 30));
  testing_support::Click(WidgetOf(Sorter().GetSafeHwnd()), QPoint(first.left + 40, first.top + 30));
  platform::ui::PumpWaitingMessages();
  QString current;
  State()->GetCurrentPageName(&current);
  EXPECT_EQ(current, Page(0));
  EXPECT_EQ(Sorter().GetCurSel(), 0);

  // Deleting pages keeps one item a page; the selection stays at its position.
  Document()->GetPageListController()->DeletePage(Page(3));
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(Sorter().GetCount(), 3);
}

TEST_F(SideBarWindowTest, ThumbnailsOfTheRestAreDrawnInTheBackground) {
  AddPages(30);
  platform::ui::PumpWaitingMessages();
  // Painting drew the visible ones; the timer draws the others without any painting.
  for (int i = 0; i < 200 && Sorter().Thumbnails().Count() < 31; ++i) {
    platform::ui::PumpWaitingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(Sorter().Thumbnails().Count(), 31u);
  EXPECT_EQ(Sorter().Thumbnails().MemoryBytes(), 31u * 80 * 60 * 4);
  // A page that changed keeps showing its last thumbnail while it changes (an eraser's steps),
  // and is drawn anew once it has stayed unchanged for a while.
  Sorter().RedrawPage(Page(5));
  platform::ui::PumpWaitingMessages();
  EXPECT_TRUE(Sorter().Thumbnails().IsStale(Page(5)));
  EXPECT_EQ(Sorter().Thumbnails().Count(), 31u) << "the last thumbnail stands for the page";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Sorter().Thumbnails().IsStale(Page(5)) && std::chrono::steady_clock::now() < deadline) {
    platform::ui::PumpWaitingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(Sorter().Thumbnails().IsStale(Page(5))) << "drawn again once the page settled";
}

TEST_F(SideBarWindowTest, DeletingAPageThatAnotherLinksToAsksFirst) {
  AddPages(1);
  const QString linked = Page(0);
  CNotePageModel* other = Document()->GetNotePageListModel()->GetNotePageModel(Page(1));
  IAnnotation4Base* link = CreatePenAnnotation(nullptr);
  link->SetPoints({{10, 10}, {50, 50}});
  link->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("page://") + linked));
  other->InsertAnnotationId(other->RegisterAnnotation(link), -1);
  link->Release();
  {
    platform::ui::CUiScript script;
    script.Dialog(IDNO);
    EXPECT_EQ(Sorter().DeletePage(linked), 1);  // kept
    EXPECT_EQ(script.Requests().size(), 1u);
  }
  EXPECT_EQ(Document()->GetPageListModel()->GetPageCount(), 2);
  {
    platform::ui::CUiScript script;
    script.Dialog(IDYES);
    Sorter().DeletePage(linked);
  }
  EXPECT_EQ(Document()->GetPageListModel()->GetPageCount(), 1);
  // A page nobody links to goes without a question, and the deletion is one undo step.
  AddPages(1);
  {
    platform::ui::CUiScript script;
    Sorter().DeletePage(Page(1));
    EXPECT_TRUE(script.Requests().empty());
  }
  EXPECT_EQ(Document()->GetPageListModel()->GetPageCount(), 1);
  Document()->GetUndoRedoManager()->Undo();
  EXPECT_EQ(Document()->GetPageListModel()->GetPageCount(), 2);
}

class SorterColumnsTest : public testing_support::UiTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(document.InitializeNew(), S_OK);
    for (int i = 0; i < 9; ++i) document.GetPageListController()->AddPage(1);
    ASSERT_TRUE(parent.CreateTopLevel(RECT{0, 0, 800, 600}));
    ASSERT_TRUE(sorter.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 400}, &parent, 1291));
    sorter.SetDocument(&document);
    sorter.OnPageListChanged();
  }
  void TearDown() override {
    sorter.DestroyWindow();
    parent.DestroyWindow();
    UiTest::TearDown();
  }
  // Sizes the sorter so that its client area is the width wide; the window it has then.
  HWND SizeClient(int width) {
    const bool vertical = sorter.GetStyle() & WS_VSCROLL;
    sorter.MoveWindow(0, 0, width + (vertical ? GetSystemMetrics(SM_CXVSCROLL) : 0), 400);
    platform::ui::PumpWaitingMessages();
    return sorter.GetSafeHwnd();
  }

  CPagoraDocument document{QStringLiteral("Untitled"), nullptr, QString(), QString()};
  testing_support::CRecordingWnd parent;
  CPagoraSidePageSorter sorter;
};

TEST_F(SorterColumnsTest, WindowIsMadeAgainOnlyBetweenOneColumnAndSeveral) {
  const HWND single = SizeClient(141);
  EXPECT_EQ(sorter.ColumnCount(), 1);
  EXPECT_TRUE(sorter.GetStyle() & WS_VSCROLL);
  EXPECT_FALSE(sorter.GetStyle() & LBS_MULTICOLUMN);
  EXPECT_EQ(sorter.GetCount(), 10);  // the new window has every page again
  EXPECT_EQ(sorter.GetDlgCtrlID(), 1291);

  const HWND two = SizeClient(142);
  EXPECT_NE(two, single);
  EXPECT_EQ(sorter.ColumnCount(), 2);
  EXPECT_TRUE(sorter.GetStyle() & LBS_MULTICOLUMN);
  EXPECT_TRUE(sorter.GetStyle() & WS_HSCROLL);
  EXPECT_EQ(sorter.GetCount(), 10);

  EXPECT_EQ(SizeClient(236), two);  // two to three columns keeps the window
  EXPECT_EQ(sorter.ColumnCount(), 3);

  const HWND none = SizeClient(40);
  EXPECT_EQ(sorter.ColumnCount(), 0);
  EXPECT_TRUE(sorter.GetStyle() & LBS_MULTICOLUMN);
  EXPECT_NE(none, two);
}

TEST_F(SorterColumnsTest, ScrollIndexIntoView) {
  SizeClient(120);
  sorter.MoveWindow(0, 0, 120 + GetSystemMetrics(SM_CXVSCROLL), 4 * 83 + 20);  // four items fully visible
  platform::ui::PumpWaitingMessages();
  ASSERT_EQ(sorter.GetLastFullyVisibleIndex(), 3);
  sorter.ScrollIndexIntoView(2, false);  // visible already
  EXPECT_EQ(sorter.GetTopIndex(), 0);
  sorter.ScrollIndexIntoView(6, false);  // below: it becomes the last fully visible one
  EXPECT_EQ(sorter.GetTopIndex(), 3);
  sorter.ScrollIndexIntoView(1, false);  // above: it becomes the top
  EXPECT_EQ(sorter.GetTopIndex(), 1);
  sorter.ScrollIndexIntoView(5, true);  // a step down moves even to an item that shows
  EXPECT_EQ(sorter.GetTopIndex(), 2);
  sorter.ScrollIndexIntoView(2, true);  // at the top: no step
  EXPECT_EQ(sorter.GetTopIndex(), 2);
  sorter.ScrollIndexIntoView(1, true);
  EXPECT_EQ(sorter.GetTopIndex(), 1);
}

TEST_F(SideBarWindowTest, KeysReachTheFocusedSorterThroughTheWindow) {
  AddPages(2);
  State()->SetCurrentPage(Page(0), true);
  Sorter().SetFocus();
  platform::ui::PumpWaitingMessages();
  ASSERT_TRUE(frame->SideBar()->HasFocus());
  QString current;
  Key(Qt::Key_Space, Qt::NoModifier, " ");
  State()->GetCurrentPageName(&current);
  EXPECT_EQ(current, Page(1));
  Key(Qt::Key_Backspace);
  State()->GetCurrentPageName(&current);
  EXPECT_EQ(current, Page(0));

  // Renaming to the same name: Enter commits, an undo step is recorded, the name stays.
  INotePageModel* model = Document()->GetPageListModel()->GetPageModel(Page(0));
  const QString title = model->GetPageTitle();
  IUndoRedoManager* undo = Document()->GetUndoRedoManager();
  while (undo->CanUndo()) undo->Undo();
  Sorter().BeginRename();
  ASSERT_TRUE(Sorter().IsRenaming());
  Key(Qt::Key_A, Qt::ControlModifier);  // selects all of the box's text
  EXPECT_TRUE(Sorter().HasEditSelection());
  Key(Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_FALSE(Sorter().IsRenaming());
  EXPECT_EQ(::GetFocus(), Sorter().GetSafeHwnd());
  EXPECT_EQ(model->GetPageTitle(), title);
  EXPECT_TRUE(undo->CanUndo());

  // Delete with the sorter focused deletes the current page, as the Delete command does.
  Key(Qt::Key_Delete);
  EXPECT_EQ(Document()->GetPageListModel()->GetPageCount(), 2);
}

TEST_F(SideBarWindowTest, EditCommandsGoToTheViewUnlessTheBarHasTheFocus) {
  std::vector<std::pair<std::string, UINT>> routes;
  frame->routeObserver = [&](const char* target, UINT id) { routes.push_back({target, id}); };
  frame->View()->Window()->SetFocus();
  platform::ui::PumpWaitingMessages();
  frame->SendMessage(WM_COMMAND, cmd::kDelete);
  EXPECT_EQ(Document()->GetPageListModel()->GetPageCount(), 1);
  for (const auto& route : routes) EXPECT_NE(route.first, "side bar");

  AddPages(1);
  Sorter().SetFocus();
  frame->SendMessage(WM_COMMAND, cmd::kDelete);
  EXPECT_EQ(Document()->GetPageListModel()->GetPageCount(), 1);
  ASSERT_FALSE(routes.empty());
  EXPECT_EQ(routes.back().first, "side bar");

  // The View menu's tab commands and their radio marks.
  frame->SendMessage(WM_COMMAND, cmd::kAttachments);
  EXPECT_TRUE(frame->SideBar()->Bar().IsAttachmentsTabCurrent());
  EXPECT_EQ(::GetFocus(), Attachments().List().GetSafeHwnd());
  frame->SendMessage(WM_COMMAND, cmd::kPageSorter);
  EXPECT_FALSE(frame->SideBar()->Bar().IsAttachmentsTabCurrent());
}

TEST_F(SideBarWindowTest, CopiedAndCutPagesArePastedAfterTheCurrentPageWithTheirObjects) {
  AddPages(1);
  AddStroke(Document(), Page(0));
  AddStroke(Document(), Page(0));
  const QString second = Page(1);
  State()->SetCurrentPage(Page(0), true);
  Sorter().SetFocus();
  platform::ui::PumpWaitingMessages();
  EXPECT_FALSE(Sorter().CanPaste());  // nothing of ours on the clipboard yet
  Key(Qt::Key_C, Qt::ControlModifier, QString(QChar(3)));
  EXPECT_TRUE(Sorter().CanPaste());
  Key(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
  ASSERT_EQ(PageCount(), 3);
  EXPECT_EQ(ObjectsOn(0), 2);
  EXPECT_EQ(ObjectsOn(1), 2);  // the copy, right after the page it was copied from
  EXPECT_EQ(Page(2), second);
  EXPECT_EQ(Sorter().GetCount(), 3);
  // The paste is one undo step.
  Document()->GetUndoRedoManager()->Undo();
  EXPECT_EQ(PageCount(), 2);

  // A cut page goes at once; its copy outlives it and comes back with its objects.
  State()->SetCurrentPage(Page(0), true);
  platform::ui::PumpWaitingMessages();
  Key(Qt::Key_X, Qt::ControlModifier, QString(QChar(24)));
  ASSERT_EQ(PageCount(), 1);
  EXPECT_EQ(Page(0), second);
  platform::ui::PumpWaitingMessages();
  Sorter().SetFocus();
  EXPECT_TRUE(Sorter().CanPaste());
  Key(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
  ASSERT_EQ(PageCount(), 2);
  EXPECT_EQ(ObjectsOn(1), 2);

  // A blank page is neither copied nor cut.
  State()->SetCurrentPage(Page(0), true);
  platform::ui::PumpWaitingMessages();
  Sorter().SetFocus();
  EXPECT_FALSE(Sorter().CanCopyPage());
  Key(Qt::Key_X, Qt::ControlModifier, QString(QChar(24)));
  EXPECT_EQ(PageCount(), 2);
}

TEST_F(SideBarWindowTest, CloneAddsACopyOfTheCurrentPageBehindIt) {
  AddPages(1);
  AddStroke(Document(), Page(0));
  State()->SetCurrentPage(Page(0), true);
  Sorter().SetFocus();
  platform::ui::PumpWaitingMessages();
  ASSERT_TRUE(Sorter().CanClonePage());
  Key(Qt::Key_D, Qt::ControlModifier, QString(QChar(4)));
  ASSERT_EQ(PageCount(), 3);
  EXPECT_EQ(ObjectsOn(0), 1);
  EXPECT_EQ(ObjectsOn(1), 1);
  EXPECT_EQ(ObjectsOn(2), 0);
  // The clone's objects are its own (each answer holds a reference).
  IAnnotation4Base* original = Document()->GetPageListModel()->GetPageModel(Page(0))->GetAnnotationAt(0);
  IAnnotation4Base* clone = Document()->GetPageListModel()->GetPageModel(Page(1))->GetAnnotationAt(0);
  EXPECT_NE(original, clone);
  original->Release();
  clone->Release();
}

TEST_F(SideBarWindowTest, DroppedPagesOfAnotherDocumentComeInAfterTheThumbnail) {
  AddPages(2);
  CPagoraDocument other{QStringLiteral("Other"), nullptr, QString(), QString()};
  ASSERT_EQ(other.InitializeNew(), S_OK);
  QString page;
  other.GetPageListModel()->GetPageNameAt(0, &page);
  AddStroke(&other, page);
  IDataObject* data = nullptr;
  ASSERT_EQ(CreateDataObjectForPages(other.GetPageListModel()->GetPageModel(page), &data), S_OK);
  EXPECT_EQ(DropOnSorter(data, OverThumbnail(0)), DROPEFFECT_COPY);
  data->Release();
  ASSERT_EQ(PageCount(), 4);
  EXPECT_EQ(ObjectsOn(1), 1);
  EXPECT_EQ(Sorter().GetCount(), 4);
}

TEST_F(SideBarWindowTest, PageFilesOfOtherProgramsAreImportedOnlyThroughTheImport) {
  CPagoraDocument other{QStringLiteral("Other"), nullptr, QString(), QString()};
  ASSERT_EQ(other.InitializeNew(), S_OK);
  QString page;
  other.GetPageListModel()->GetPageNameAt(0, &page);
  AddStroke(&other, page);
  AddStroke(&other, page);
  const QString file = QString::fromStdString(testing_support::MakeTempFolder("side_bar")) + "/page.galleryitem";
  ASSERT_EQ(other.GetPageListModel()->GetPageModel(page)->ExportAsGalleryItem(CFilePath(file)), S_OK);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(file)});
  IDataObject* data = new CMimeDataObject(&mime);
  // Another program's drag is refused by the sorter's drop target ...
  EXPECT_EQ(DropOnSorter(data, OverThumbnail(0)), DROPEFFECT_NONE);
  EXPECT_EQ(PageCount(), 1);
  // ... while the import it asks for takes the file as a page after the target.
  Sorter().ImportAsPages(data, CoSideDropTarget::kImportFlags, POINT{0, 0}, 0);
  data->Release();
  ASSERT_EQ(PageCount(), 2);
  EXPECT_EQ(ObjectsOn(1), 2);
}

TEST_F(SideBarWindowTest, APageDraggedToAnotherProgramArrivesAsAPictureAndAPageFile) {
  AddStroke(Document(), Page(0));
  State()->SetCurrentPage(Page(0), true);
  platform::ui::PumpWaitingMessages();
  struct COtherProgram : IDropTarget {
    QImage picture;
    QByteArray file;
    QString fileName;
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override { return *effect = DROPEFFECT_COPY, S_OK; }
    HRESULT DragOver(DWORD, POINTL, DWORD* effect) override { return *effect = DROPEFFECT_COPY, S_OK; }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
      // What the window system hands another program: the MIME form of the data.
      CDataObjectMimeData mime(data);
      picture = QImage::fromData(mime.data(QStringLiteral("image/png")), "PNG");
      if (!mime.urls().isEmpty()) {
        QFile dropped(mime.urls().front().toLocalFile());
        fileName = dropped.fileName();
        if (dropped.open(QIODevice::ReadOnly)) file = dropped.readAll();
      }
      *effect = DROPEFFECT_COPY;
      return S_OK;
    }
  } other;
  testing_support::CRecordingWnd otherWindow;
  ASSERT_TRUE(otherWindow.CreateTopLevel(RECT{1000, 0, 1200, 200}));
  RegisterDragDrop(otherWindow.GetSafeHwnd(), &other);
  {
    CDragScript script({CScriptedDrop{otherWindow.GetSafeHwnd(), POINT{1100, 100}, 0}});
    const RECT item = Sorter().GetItemRect(0);
    QWidget* widget = WidgetOf(Sorter().GetSafeHwnd());
    const QPoint at((item.left + item.right) / 2, item.top + 30);
    // The pointer moves well past the drag distance while the press is being looked at.
    Sorter().PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x() + 60, at.y() + 40));
    testing_support::SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    platform::ui::PumpWaitingMessages();
    testing_support::SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    platform::ui::PumpWaitingMessages();
    EXPECT_EQ(script.Unanswered(), 0);
  }
  RevokeDragDrop(otherWindow.GetSafeHwnd());
  EXPECT_EQ(other.picture.size(), QSize(800, 600));
  EXPECT_TRUE(other.fileName.endsWith(".galleryitem")) << other.fileName.toStdString();
  EXPECT_TRUE(other.file.startsWith("PK"));  // a package
  // The page stays where it was: the drag copied it.
  EXPECT_EQ(PageCount(), 1);
  EXPECT_EQ(ObjectsOn(0), 1);
}

TEST_F(SideBarWindowTest, AttachmentsGoToOtherProgramsAsFilesAndComeFromThemAsFiles) {
  const QString source = KeptFile("notes.txt", "kept bytes");
  Document()->GetAttachmentsController()->AddAttachments({CFilePath(source)}, false);
  platform::ui::PumpWaitingMessages();
  frame->SendMessage(WM_COMMAND, cmd::kAttachments);
  platform::ui::PumpWaitingMessages();
  CPagoraFileListCtrl& list = Attachments().List();
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(list.GetItemText(0, 0), "notes.txt");
  EXPECT_EQ(list.GetItemText(0, 1), "1 K");
  EXPECT_EQ(frame->SideBar()->Bar().AttachmentsIcon(), 1134u);

  // Copy with nothing selected leaves the clipboard alone.
  EXPECT_EQ(list.CopySelected(), E_INVALIDARG);

  // A drag out of the list reaches another program's window as a file.
  list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  struct COtherProgram : IDropTarget {
    std::vector<QUrl> urls;
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override { return *effect = DROPEFFECT_COPY, S_OK; }
    HRESULT DragOver(DWORD, POINTL, DWORD* effect) override { return *effect = DROPEFFECT_COPY, S_OK; }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
      // What the window system hands another program: the MIME form of the data.
      CDataObjectMimeData mime(data);
      const QList<QUrl> offered = mime.urls();
      urls.assign(offered.begin(), offered.end());
      *effect = DROPEFFECT_COPY;
      return S_OK;
    }
  } other;
  testing_support::CRecordingWnd otherWindow;
  ASSERT_TRUE(otherWindow.CreateTopLevel(RECT{1000, 0, 1200, 200}));
  RegisterDragDrop(otherWindow.GetSafeHwnd(), &other);
  {
    CDragScript script({CScriptedDrop{otherWindow.GetSafeHwnd(), POINT{1100, 100}, 0}});
    const RECT row = [&] {
      RECT r{};
      r.left = LVIR_BOUNDS;
      list.SendMessage(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
      return r;
    }();
    QWidget* widget = WidgetOf(list.GetSafeHwnd());
    const QPoint at(row.left + 10, (row.top + row.bottom) / 2);
    // The pointer moves well past the drag distance while the press is being looked at.
    list.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x() + 60, at.y() + 40));
    testing_support::SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    testing_support::SendMouse(widget, QEvent::MouseMove, at + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
    platform::ui::PumpWaitingMessages();
    testing_support::SendMouse(widget, QEvent::MouseButtonRelease, at + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
    platform::ui::PumpWaitingMessages();
    EXPECT_EQ(script.Unanswered(), 0);
  }
  RevokeDragDrop(otherWindow.GetSafeHwnd());
  ASSERT_EQ(other.urls.size(), 1u);
  QFile dropped(other.urls[0].toLocalFile());
  ASSERT_TRUE(dropped.open(QIODevice::ReadOnly));
  EXPECT_EQ(dropped.readAll(), "kept bytes");

  // Files another program put on the clipboard come in with Ctrl+V in the list.
  IDataObject* files = CAttachmentTransfer::MakeFileList({KeptFile("slides.pdf", "pdf")});
  ASSERT_EQ(OleSetClipboard(files), S_OK);
  files->Release();
  list.SetFocus();
  platform::ui::PumpWaitingMessages();
  EXPECT_TRUE(Attachments().CanPaste());
  Key(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
  EXPECT_EQ(Document()->GetAttachmentsModel()->GetCount(), 2);
  EXPECT_EQ(list.GetItemCount(), 2);
}

}  // namespace
