// The Edit commands in the running main window, with real keys on the view: Delete, Cut, Copy,
// Paste, Select All and Clone reach the page when the side bar does not take them, and their
// states follow what the page can do; Delete never loops between the view and the text editor;
// Undo while a text is typed undoes the typing in the editor, not the text object.
#include <gtest/gtest.h>

#include <QTest>
#include <QTextEdit>

#include "Source/Main Executable/frame_with_tools.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "document/undo_kinds.h"
#include "document/undo_manager.h"
#include "exchange/interfaces/drop_import.h"
#include "page/interfaces/whiteboard_page3.h"
#include "platform/ui/pump.h"
#include "platform/ui/window_impl.h"
#include "view/rich_edit_wrapper.h"
#include "view/text_editor_host.h"
#include "view/whiteboard_view.h"

namespace {

constexpr UINT kPenTool = 30291, kSelectTool = 30042, kUndo = 57643;
constexpr UINT kCut = 57635, kCopy = 57634, kPaste = 57637, kDelete = 30030, kSelectAll = 30031, kClone = 30503;

class FrameEditCommandsTest : public FrameWithToolsTest {
 protected:
  void SetUp() override {
    exchange.drops = ClipboardDropImportCalls();
    FrameWithToolsTest::SetUp();
  }
  static QWidget* Widget(HWND window) { return platform::ui::detail::Find(window)->widget.data(); }
  QWidget* ViewWidget() { return Widget(frame->View()->Window()->GetSafeHwnd()); }
  CWhiteboardView* View() { return static_cast<CWhiteboardViewAdapter*>(frame->View())->View(); }
  IWhiteboardPage3* Page() { return View()->GetWhiteboard(); }
  INotePageModel* Model() {
    QString page;
    frame->GetCurrentPageName(&page);
    return frame->GetDocument()->GetPageListModel()->GetPageModel(page);
  }
  void Command(UINT id) {
    ::SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, id, 0);
    platform::ui::PumpWaitingMessages();
  }
  // A key pressed in the view: a character key by its character, any other by its key code.
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (key < 0x80)
      QTest::keyClick(ViewWidget(), static_cast<char>(key), modifiers);
    else
      QTest::keyClick(ViewWidget(), static_cast<Qt::Key>(key), modifiers);
    platform::ui::PumpWaitingMessages();
  }
  // A pen stroke across the view, selected.
  void SelectedStroke() {
    Command(kPenTool);
    QWidget* view = ViewWidget();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 150));
    for (int i = 1; i <= 10; ++i) QTest::mouseMove(view, QPoint(100 + 30 * i, 150));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(400, 150));
    platform::ui::PumpWaitingMessages();
    Command(kSelectTool);
    // Selected without a click: a press on an object waits to see whether it is dragged out,
    // which events sent one by one never settle.
    Page()->SelectAll();
  }
  bool Enabled(UINT id) {
    struct CState final : CCmdUI {
      void Enable(BOOL on) override { enabled = on != FALSE; }
      bool enabled = false;
    } item;
    item.m_nID = id;
    frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &item, nullptr);
    return item.enabled;
  }
};

TEST_F(FrameEditCommandsTest, EditKeysReachThePageSelection) {
  SelectedStroke();
  ASSERT_EQ(Model()->GetAnnotationCount(), 1) << "the pen drew no stroke";
  ASSERT_EQ(Page()->GetSelectionCount(), 1);
  for (UINT id : {kCut, kCopy, kPaste, kDelete, kSelectAll, kClone}) EXPECT_TRUE(Enabled(id)) << id;
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    int objects, selected;
  } cases[] = {
      {"Ctrl+C then Ctrl+V: a copy beside it, selected", 'C', Qt::ControlModifier, 1, 1},
      {"", 'V', Qt::ControlModifier, 2, 1},
      {"Ctrl+D clones", 'D', Qt::ControlModifier, 3, 1},
      {"Ctrl+A selects all", 'A', Qt::ControlModifier, 3, 3},
      {"Delete deletes them, and no text comes of the key", Qt::Key_Delete, Qt::NoModifier, 0, 0},
      {"Ctrl+V again", 'V', Qt::ControlModifier, 1, 1},
      {"Ctrl+X cuts it", 'X', Qt::ControlModifier, 0, 0},
      {"and Ctrl+V brings it back", 'V', Qt::ControlModifier, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Key(c.key, c.modifiers);
    EXPECT_EQ(Model()->GetAnnotationCount(), c.objects);
    EXPECT_EQ(Page()->GetSelectionCount(), c.selected);
    EXPECT_FALSE(Page()->IsEditingText());
  }
  EXPECT_EQ(frame->GetDocument()->GetUndoRedoManager()->GetUndoKind(), UNDO_PASTE);
  for (UINT id : {kCut, kCopy, kDelete, kClone}) {
    Page()->SelectByIdList({});
    EXPECT_FALSE(Enabled(id)) << id << " without a selection";
  }
  EXPECT_TRUE(Enabled(kPaste)) << "the view can always take a paste";
}

// A character that comes back from the editor (which ignores it) is nobody's input: the text
// typed so far and its undo stay as they were.
TEST_F(FrameEditCommandsTest, UndoWhileTypingUndoesTheTypingOnly) {
  QTest::mouseClick(ViewWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 140));
  Key('H');
  CRichEditWrapper* editor = View()->TextEditors()->Editor();
  ASSERT_NE(editor, nullptr);
  QWidget* field = Widget(editor->Control().m_hWnd);
  auto* edit = qobject_cast<QTextEdit*>(field);
  if (!edit) edit = field->findChild<QTextEdit*>();
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, "ello");
  platform::ui::PumpWaitingMessages();
  ASSERT_EQ(edit->toPlainText(), QStringLiteral("Hello"));
  ASSERT_EQ(Model()->GetAnnotationCount(), 1);
  // With the view focused, as it is when a typed letter opens the editor.
  View()->SetFocus();
  editor->Control().SendMessage(WM_CHAR, 0x7F, 1);
  EXPECT_EQ(edit->toPlainText(), QStringLiteral("Hello"));
  ASSERT_TRUE(editor->CanUndo()) << "the editor's history survives what it passed on";
  Command(kUndo);
  EXPECT_NE(edit->toPlainText(), QStringLiteral("Hello")) << "the editor undid its typing";
  EXPECT_TRUE(Page()->IsEditingText());
  EXPECT_EQ(Model()->GetAnnotationCount(), 1) << "the text object stays";
}

// The focus the frame gets back while a text is typed (a dialog or a menu closed) goes on to the
// editor through the view: the next keys land in the text.
TEST_F(FrameEditCommandsTest, TheFocusTheFrameGetsBackWhileTypingGoesToTheEditor) {
  QTest::mouseClick(ViewWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 140));
  Key('H');
  CRichEditWrapper* editor = View()->TextEditors()->Editor();
  ASSERT_NE(editor, nullptr);
  QWidget* field = Widget(editor->Control().m_hWnd);
  auto* edit = qobject_cast<QTextEdit*>(field);
  if (!edit) edit = field->findChild<QTextEdit*>();
  ASSERT_NE(edit, nullptr);
  ::SetFocus(nullptr);
  frame->SetFocus();
  platform::ui::PumpWaitingMessages();
  QWidget* focused = edit->window()->focusWidget();
  ASSERT_EQ(focused, static_cast<QWidget*>(edit));
  QTest::keyClicks(focused, "i");
  EXPECT_EQ(edit->toPlainText(), QStringLiteral("Hi"));
}

}  // namespace
