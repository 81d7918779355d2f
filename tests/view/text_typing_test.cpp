// Text typed into the whiteboard view with real key events: a letter on the page opens the
// in-place editor on a new text object, the rest goes into the editor's window, and ending the
// edit leaves a text object whose stored form reads back to the same runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextEdit>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Source/Main Executable/interfaces/command_ids.h"
#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/text/text_annotation.h"
#include "annotations/text/text_properties.h"
#include "document/pagora_document.h"
#include "fakes/document_parent_fake.h"
#include "fakes/platform_services_fake.h"
#include "page/interfaces/whiteboard_page3.h"
#include "page/layers/whiteboard_page_utilities.h"
#include "page/tools/tool_manager.h"
#include "platform/board/board_simulator.h"
#include "platform/ui/cmd_target.h"
#include "platform/ui/pump.h"
#include "platform/ui/window_impl.h"
#include "platform/win/window_constants.h"
#include "tests/support/environment.h"
#include "view/rich_edit_wrapper.h"
#include "view/text_editor_host.h"
#include "view/whiteboard_view.h"

namespace {

// Sends synthesized Qt mouse and key events to a real whiteboard view and checks what they leave
// in the page model. The fixture joins a document, a tool manager and the view with fakes for the
// parent, the platform and the commands. A test clicks the page, types one letter to open the
// editor, pumps the waiting messages and only then asks the view for that editor. Edits end
// through the view, the fonts toolbar, a command or the view's destruction. The resulting
// annotation is then read from the document, which outlives the view.
class CCommandHelperFake final : public IWhiteboardCommandHelper {
 public:
  void SetWhiteboard(IWhiteboardPage3*) override {}
  int GetCommandState(int) override { return 0; }
};

// The pointer taken out of the property goes straight into a unique_ptr, so the caller owns the
// text and may use it after releasing the object. A null object, or a result other than S_OK,
// gives null.
std::unique_ptr<CTextProperties> RichTextOf(IAnnotation4Base* object) {
  CTextPropertiesPtr rich;
  if (!object || object->GetProperty(rich) != S_OK) return nullptr;
  return std::unique_ptr<CTextProperties>(rich.Value());
}

// Each run as text, face, size and position.
std::vector<std::string> Runs(const CTextProperties& text) {
  std::vector<std::string> runs;
  // Flattens the paragraph and line structure, so two texts compare equal when their runs match in
  // order. The size is cut to a whole number and positions are rounded, 10.4 and 9.6 both giving
  // 10, so tiny differences after reading back do not count. Other run attributes are not
  // compared.
  for (const CTextParagraph& paragraph : text.paragraphs)
    for (const CTextLine& line : paragraph.lines)
      for (const CTextRun& run : line.runs)
        runs.push_back(run.text.toStdString() + "|" + run.font.faceName.toStdString() + "|" +
                       std::to_string(static_cast<int>(run.font.size)) + "|" + std::to_string(std::lround(run.x)) +
                       "," + std::to_string(std::lround(run.y)));
  return runs;
}

class TextTypingTest : public ::testing::Test {
 protected:
  // A failed ASSERT here skips the test body, but TearDown still runs, so each member must be able
  // to be reset while null.
  void SetUp() override {
    document = std::make_unique<CPagoraDocument>(QStringLiteral("Untitled"), &documentParent, QString(), QString());
    ASSERT_EQ(document->InitializeNew(), S_OK);
    // The fake parent keeps the name of page 0. Model() looks the page up by that name later, so
    // it has to be filled in before any test body runs.
    document->GetNotePageListModel()->GetPageNameAt(0, &documentParent.currentPage);
    document->GetUIState()->SetCurrentPage(documentParent.currentPage, false);
    std::vector<std::unique_ptr<ZDImage>> erasers;
    for (int i = 0; i < 3; ++i) erasers.push_back(std::make_unique<ZDBitmap>(48, 48));
    const std::string folder = testing_support::MakeTempFolder("typing");
    // The two images are passed by address. They are members declared before the tool manager, so
    // they are destroyed after it.
    tools = std::make_unique<CToolManager>(CFilePath(QString::fromStdString(folder + "/ToolsMenu.xml")),
                                           std::map<LONG, QString>{}, QStringLiteral("Customize..."), &penImage,
                                           &highlighterImage, std::move(erasers));
    document->GetUIState()->SetZoom(100);
    document->GetUIState()->SetFullScreen(true);
    // The services carry plain pointers: the fixture still owns the platform fake and the tools,
    // and both have to live as long as the view.
    CViewServices services;
    services.platform = &platform;
    services.tools = tools.get();
    view = std::make_unique<CWhiteboardView>(std::move(services));
    // The client area is 900 by 700, so the points the tests click, such as (200, 200), lie inside
    // it.
    ASSERT_TRUE(view->CreateView(nullptr, RECT{0, 0, 900, 700}, 0));
    view->ShowWindow(SW_SHOW);
    view->SetDocument(document.get(), &commands);
    view->RebuildWhiteboard();
    ASSERT_NE(view->GetWhiteboard(), nullptr);
  }
  // The view goes first because it was given plain pointers to the tools, the document and the
  // command helper. The simulated boards are reset once no view is left and before the tools and
  // the document go.
  void TearDown() override {
    view.reset();
    platform::board::ResetSimulatedBoards();
    tools.reset();
    document.reset();
  }
  // Asks the document and not the view, so it also works after the view has been destroyed.
  INotePageModel* Model() { return document->GetPageListModel()->GetPageModel(documentParent.currentPage); }
  // A text typed on the page with real keys, still edited: its editor's field.
  QTextEdit* TypeText(const char* rest) {
    // The first letter goes to the page and the rest to the editor's field, so TypeText("ext")
    // leaves "Text" being edited. Returns null when no editor opened or no text field was found in
    // it.
    QWidget* page = WidgetOf(view->m_hWnd);
    QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    QTest::keyClick(page, 'T');
    platform::ui::PumpWaitingMessages();
    CRichEditWrapper* editor = view->TextEditors()->Editor();
    if (!editor) return nullptr;
    QWidget* field = WidgetOf(editor->Control().m_hWnd);
    // The editor's window may be the QTextEdit itself or hold it as a child: the cast gives null
    // in the second case, and the search goes through the descendants.
    auto* edit = qobject_cast<QTextEdit*>(field);
    if (!edit) edit = field->findChild<QTextEdit*>();
    if (edit) QTest::keyClicks(edit, rest);
    platform::ui::PumpWaitingMessages();
    return edit;
  }

  // The window must still exist, since the result of Find is dereferenced without a check.
  QWidget* WidgetOf(HWND window) { return platform::ui::detail::Find(window)->widget.data(); }

  CDocumentParentFake documentParent;
  std::unique_ptr<CPagoraDocument> document;
  ZDBitmap penImage{32, 32}, highlighterImage{32, 32};
  std::unique_ptr<CToolManager> tools;
  CPlatformServicesFake platform;
  CCommandHelperFake commands;
  std::unique_ptr<CWhiteboardView> view;
};

TEST_F(TextTypingTest, TypedTextBecomesATextObjectThatReadsBackToTheSameRuns) {
  ASSERT_EQ(Model()->GetAnnotationCount(), 0);
  QWidget* page = WidgetOf(view->m_hWnd);
  QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(120, 140));
  // This letter opens the editor and must also end up in the text: the keys sent to the field
  // start with "ello".
  QTest::keyClick(page, 'H');
  platform::ui::PumpWaitingMessages();
  CRichEditWrapper* editor = view->TextEditors()->Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->Control().IsWindowVisible());
  EXPECT_TRUE(editor->Toolbar().IsWindowVisible());
  QWidget* field = WidgetOf(editor->Control().m_hWnd);
  auto* edit = qobject_cast<QTextEdit*>(field);
  if (!edit) edit = field->findChild<QTextEdit*>();
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, "ello board");
  // Return starts a second paragraph, which the paragraph count checks further down.
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClicks(edit, "line two");
  platform::ui::PumpWaitingMessages();

  view->FinishTextEditing();
  EXPECT_EQ(view->TextEditors()->Editor(), nullptr);
  ASSERT_EQ(Model()->GetAnnotationCount(), 1);
  IAnnotation4Base* object = Model()->GetAnnotationAt(0);
  // Has to be an ASSERT: the static_cast to the text class below has no check of its own.
  ASSERT_TRUE(IsTextAnnotation(object));
  const std::unique_ptr<CTextProperties> written = RichTextOf(object);
  ASSERT_NE(written, nullptr);
  // Drops the breaks whether they are stored as CR, LF or both: "Hello board", a break and "line
  // two" become "Hello boardline two". The break itself is covered by the paragraph count.
  EXPECT_EQ(written->GetPlainText().replace(u'\r', u'\n').remove(u'\n'), QStringLiteral("Hello boardline two"));
  ASSERT_EQ(written->paragraphs.size(), 2u);

  const std::string svg = static_cast<CoAnnotationText*>(object)->GetSvgText();
  // GetAnnotationAt handed out a reference, given back here once the SVG is taken. The text in
  // written has its own owner and stays usable.
  object->Release();
  IAnnotation4Base* back = nullptr;
  ASSERT_EQ(ParseAnnotationFromSvgText(svg, nullptr, &back), S_OK);
  const std::unique_ptr<CTextProperties> read = RichTextOf(back);
  back->Release();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Runs(*read), Runs(*written));
  // Two empty lists would also compare equal, so the match above counts only if there are runs.
  EXPECT_FALSE(Runs(*read).empty());
}

TEST_F(TextTypingTest, ClosingTheFontsToolbarEndsTheEdit) {
  QWidget* page = WidgetOf(view->m_hWnd);
  QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
  QTest::keyClick(page, 'W');
  platform::ui::PumpWaitingMessages();
  CRichEditWrapper* editor = view->TextEditors()->Editor();
  ASSERT_NE(editor, nullptr);
  // WM_SYSCOMMAND with SC_CLOSE is what a window's close button sends, so the toolbar closes the
  // way a user would close it.
  editor->Toolbar().SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(view->TextEditors()->Editor(), nullptr);
  // The view's editor and the whiteboard's editing state are separate, and both must have ended.
  EXPECT_FALSE(view->GetWhiteboard()->IsEditingText());
  ASSERT_EQ(Model()->GetAnnotationCount(), 1);  // the typed letter stays as a text object
}

TEST_F(TextTypingTest, TextBeingEditedStaysWhenTheViewCloses) {
  QWidget* page = WidgetOf(view->m_hWnd);
  QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
  QTest::keyClick(page, 'K');
  platform::ui::PumpWaitingMessages();
  CRichEditWrapper* editor = view->TextEditors()->Editor();
  ASSERT_NE(editor, nullptr);
  QWidget* field = WidgetOf(editor->Control().m_hWnd);
  auto* edit = qobject_cast<QTextEdit*>(field);
  if (!edit) edit = field->findChild<QTextEdit*>();
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, "ept");
  // Destroys the view in the middle of the edit, with no call to FinishTextEditing. The editor and
  // field pointers taken above must not be used from here on.
  view.reset();
  ASSERT_EQ(Model()->GetAnnotationCount(), 1);
  IAnnotation4Base* object = Model()->GetAnnotationAt(0);
  const std::unique_ptr<CTextProperties> text = RichTextOf(object);
  object->Release();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetPlainText(), QStringLiteral("Kept"));
}

// Flip and the lock levels change the object, not its letters: chosen while its text is edited,
// they end the edit and reach the text object, which stays selected, as one undo step of its kind.
TEST_F(TextTypingTest, FlipAndALockLevelChosenWhileEditingReachTheTextObject) {
  // The property decides how the result is read: lock flags are compared with value as a number,
  // while a mirror property is read as a bool that must be true.
  struct Case {
    UINT command;
    LONG property;
    LONG value;
    int undoKind;
  };
  const Case cases[] = {
      {cmd::kFlipLeftRight, ANNPROP_MIRROR_H, 1, 13},
      {cmd::kFlipUpDown, ANNPROP_MIRROR_V, 1, 13},
      {cmd::kLockInPlace, ANNPROP_LOCK_FLAGS, 30, 6},
      {cmd::kAllowMove, ANNPROP_LOCK_FLAGS, 28, 6},
  };
  // The cases share one view and document, so each must leave the page empty for the next. A
  // failed ASSERT ends the whole test, not just its case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_NE(TypeText("ext"), nullptr);
    ASSERT_TRUE(view->GetWhiteboard()->IsEditingText());
    EXPECT_TRUE(view->OnCmdMsg(c.command, CN_COMMAND, nullptr, nullptr));
    platform::ui::PumpWaitingMessages();
    EXPECT_FALSE(view->GetWhiteboard()->IsEditingText());
    EXPECT_EQ(view->TextEditors()->Editor(), nullptr);
    ASSERT_EQ(Model()->GetAnnotationCount(), 1);
    // The smart pointer gives the reference back at the end of the case. Holding it during the
    // deletion does no harm, as the check there counts the model's annotations.
    CComPtr<IAnnotation4Base> text = TakeReference(Model()->GetAnnotationAt(0));
    if (c.property == ANNPROP_LOCK_FLAGS) {
      CLongProp lock(ANNPROP_LOCK_FLAGS, 0);
      EXPECT_EQ(text->GetProperty(lock), S_OK);
      EXPECT_EQ(lock.Value(), c.value);
    } else {
      CBoolProp mirrored(c.property, false);
      EXPECT_EQ(text->GetProperty(mirrored), S_OK);
      EXPECT_TRUE(mirrored.Value());
    }
    // Read before the deletion below, which could put a step of its own on top.
    EXPECT_EQ(document->GetUndoRedoManager()->GetUndoKind(), c.undoKind);
    // Still selected: Delete takes it away for the next case.
    EXPECT_EQ(view->GetWhiteboard()->GetSelectionCount(), 1);
    view->GetWhiteboard()->DeleteSelection();
    ASSERT_EQ(Model()->GetAnnotationCount(), 0);
  }
}

// The edit keys of the editor itself while a text is edited (the frame's accelerators do not
// take them): Ctrl+A selects the whole text and Delete takes it away; Ctrl+Z takes the typing
// back and Ctrl+Y brings it again. Edit > Select All and Edit > Delete act the same way.
TEST_F(TextTypingTest, TheEditKeysAndTheEditMenuWorkOnTheEditedText) {
  QTextEdit* edit = TypeText("wo words");
  ASSERT_NE(edit, nullptr);
  // Belongs to the open editor, so the reference is good only while the edit lasts. Nothing in
  // this test ends it.
  CPagoraRichEditCtrl& control = view->TextEditors()->Editor()->Control();
  ASSERT_EQ(control.GetWindowText(), QStringLiteral("Two words"));
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  LONG start = -1, end = -1;
  control.GetSel(start, end);
  EXPECT_EQ(start, 0);
  // The end is exclusive: "Two words" has 3 + 1 + 5 = 9 characters.
  EXPECT_EQ(end, 9);
  QTest::keyClick(edit, Qt::Key_Delete);
  EXPECT_EQ(control.GetWindowText(), QString());
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(control.GetWindowText(), QStringLiteral("Two words"));
  // The first undo took back the deletion. This one takes back "wo words" as a whole and leaves
  // the letter that opened the editor.
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(control.GetWindowText(), QStringLiteral("T")) << "the typing after the first letter is one step";
  QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(control.GetWindowText(), QStringLiteral("Two words"));

  EXPECT_TRUE(view->OnCmdMsg(cmd::kSelectAll, CN_COMMAND, nullptr, nullptr));
  control.GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 9);
  // Works on the selection Select All has just made, so the order of the two commands matters.
  EXPECT_TRUE(view->OnCmdMsg(cmd::kDelete, CN_COMMAND, nullptr, nullptr));
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(control.GetWindowText(), QString());
  // An emptied text does not end the edit.
  EXPECT_TRUE(view->GetWhiteboard()->IsEditingText());
}

// The focus the view gets back while a text is edited (after a dialog or a menu, the frame hands
// it to its view) goes on to the editor: the next keys are typed into the text.
TEST_F(TextTypingTest, FocusTheViewGetsBackWhileEditingGoesToTheEditor) {
  QTextEdit* edit = TypeText("yped");
  ASSERT_NE(edit, nullptr);
  ::SetFocus(nullptr);
  // The focus was cleared just before, so this is a real change of focus and not a repeat.
  view->SetFocus();
  platform::ui::PumpWaitingMessages();
  // A window remembers its focus widget even when it is not the active window, so the check does
  // not depend on the desktop activating it.
  QWidget* focused = edit->window()->focusWidget();
  ASSERT_EQ(focused, static_cast<QWidget*>(edit));
  // Typed into the widget that has the focus, not into the field found earlier. "Typed" followed
  // by " on" also shows that the caret stayed at the end.
  QTest::keyClicks(focused, " on");
  EXPECT_EQ(view->TextEditors()->Editor()->Control().GetWindowText(), QStringLiteral("Typed on"));
}

}  // namespace
