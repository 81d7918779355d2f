// The text editing layer on a real page with a recording editor: typing creates and edits a
// text, a click outside only ends the edit, an emptied text goes (framed text leaves its shape)
// and undo asks the editor first.
#include "page/layers/text_editing_layer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/test_kind.h"
#include "page_fixture.h"

namespace {

// Runs text editing through the page with an editor that records its calls, and checks the model,
// the log and the undo list. An edit is opened by typing, by a double click or from the selection,
// and the parent then holds the editor in lastEditor and its calls in editorLog. A test changes
// the editor's text or undo steps between opening and ending the edit, since the page reads them
// when it finishes or undoes. The parent must be told to make editors before the first edit opens.
class TextTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    Layout(100, 800, 600);
    tools->SetSelectionTool(0);
    parent.makeEditors = true;
  }
  CTextEditingLayer* Layer() { return page->Chain().text; }
  CComPtr<IAnnotation4Base> At(int index) { return TakeReference(model->GetAnnotationAt(index)); }
  // Compares whole entries, so a typed character is looked up with its decimal code, as in "type
  // 97". It tells neither order nor number; tests that need those count the entries or compare the
  // whole log.
  bool Logged(const std::string& call) {
    return std::find(parent.editorLog.begin(), parent.editorLog.end(), call) != parent.editorLog.end();
  }
};

TEST_F(TextTest, TypingALetterCreatesAndEditsATextASpaceDoesNot) {
  // A negative HRESULT is a failure: the page refuses the space, and neither an object nor an edit
  // comes of it.
  EXPECT_LT(page->OnChar(300, 200, ' '), 0);
  EXPECT_EQ(model->GetAnnotationCount(), 0);
  EXPECT_FALSE(page->IsEditingText());

  EXPECT_EQ(page->OnChar(300, 200, 'a'), S_OK);
  ASSERT_EQ(model->GetAnnotationCount(), 1);
  EXPECT_TRUE(IsTextAnnotation(At(0)));
  EXPECT_TRUE(page->IsEditingText());
  // 97 is the code of the letter a, so the character that created the text is also passed on to
  // the editor and not lost.
  EXPECT_TRUE(Logged("type 97"));
  EXPECT_TRUE(Logged("show"));
  EXPECT_EQ(UndoName(), "Text");
  float l = 0, t = 0, r = 0, b = 0;
  At(0)->GetRect(&l, &t, &r, &b);
  // The new text has its top left corner at the position given with the character.
  EXPECT_EQ(LONG(l), 300);
  EXPECT_EQ(LONG(t), 200);
  // Typing goes to the editor while it edits.
  EXPECT_EQ(page->OnChar(300, 200, 'b'), S_OK);
  EXPECT_EQ(model->GetAnnotationCount(), 1);
}

TEST_F(TextTest, NoControlCharacterMakesAText) {
  // These are backspace, escape, space, delete and a control character above ASCII. The last one
  // would slip through a test that looked only below 0x20 and at 0x7F.
  for (UINT character : {0x08u, 0x1Bu, 0x20u, 0x7Fu, 0x85u}) {
    page->OnChar(300, 200, character);
    EXPECT_EQ(model->GetAnnotationCount(), 0) << character;
    EXPECT_FALSE(page->IsEditingText()) << character;
  }
  EXPECT_EQ(page->OnChar(300, 200, 0xE9), S_OK) << "a letter beyond ASCII does";
  EXPECT_EQ(model->GetAnnotationCount(), 1);
}

// An editor that hands the typed character straight back (as a control that ignores it does):
// the character reaches the page again while it is being typed, and is dropped there.
TEST_F(TextTest, ACharacterHandedBackWhileTypingIsDropped) {
  // Set before the first character, because the editor is made inside that OnChar call.
  parent.onEditorMade = [this](CRecordingRichEdit* editor) {
    // This runs while the outer OnChar is still on the stack. The inner call must report success
    // without typing again, or the two would call each other without end.
    editor->passedBack = [this](char16_t character) { EXPECT_EQ(page->OnChar(300, 200, character), S_OK); };
  };
  EXPECT_EQ(page->OnChar(300, 200, 'a'), S_OK);
  EXPECT_EQ(page->OnChar(300, 200, 'b'), S_OK);
  // Two characters were sent, so a handed back one that reached the editor again would push the
  // count above 2.
  EXPECT_EQ(std::count_if(parent.editorLog.begin(), parent.editorLog.end(),
                          [](const std::string& call) { return call.rfind("type", 0) == 0; }),
            2)
      << "each character typed once";
  EXPECT_EQ(model->GetAnnotationCount(), 1);
}

TEST_F(TextTest, AClickOutsideOnlyEndsTheEdit) {
  // The shape covers 500 to 600 by 400 to 500, and the click below lands in its middle, so there
  // is something the click could have selected.
  const LONG shape = [&] {
    TestObject object(new CTestAnnotation(nullptr, ANNKIND_SHAPE));
    object->SetRect(500, 400, 600, 500);
    const LONG id = controller->RegisterAnnotation(object.get());
    controller->AddAnnotation(id, -1);
    return id;
  }();
  page->OnChar(100, 100, 'a');
  ASSERT_TRUE(page->IsEditingText());
  // Taken after the text was created, so its own undo step is already counted and ending the edit
  // must add none.
  const int undo = UndoCount();
  LONG capture = 0;
  EXPECT_EQ(page->OnPointerDown(0, nullptr, 1, 550, 450, &capture), S_OK);
  page->OnPointerUp(0, nullptr, 1, 550, 450);
  EXPECT_FALSE(page->IsEditingText());
  EXPECT_TRUE(Logged("click outside"));
  EXPECT_TRUE(Logged("end"));
  EXPECT_EQ(page->GetSelectionCount(), 0) << "the click selects nothing";
  // The shape and the text: the text is not empty, so it outlives the end of the edit.
  EXPECT_EQ(model->GetAnnotationCount(), 2);
  EXPECT_EQ(UndoCount(), undo);
  EXPECT_TRUE(model->ContainsAnnotation(shape));
}

TEST_F(TextTest, AnEmptiedPlainTextIsRemovedAndAFramedTextLeavesItsShape) {
  page->OnChar(100, 100, 'a');
  // Emptying the editor alone changes nothing on the page; the object is removed when the edit is
  // finished.
  parent.lastEditor->text.clear();
  EXPECT_TRUE(page->FinishTextEditing());
  EXPECT_EQ(model->GetAnnotationCount(), 0);

  // A framed text under a shape at position 1 of 3.
  TestObject below(new CTestAnnotation(nullptr, ANNKIND_SHAPE)), above(new CTestAnnotation(nullptr, ANNKIND_SHAPE));
  below->SetRect(0, 0, 50, 50);
  above->SetRect(700, 0, 750, 50);
  controller->AddAnnotation(controller->RegisterAnnotation(below.get()), -1);
  IAnnotation4Base* made = nullptr;
  tools->CreateDefaultTextAnnotation(&made, document->GetTempFileManager());
  CComPtr<IAnnotation4Base> text = TakeReference(made);
  ASSERT_TRUE(text);
  TestObject frame(new CTestAnnotation(nullptr, ANNKIND_SHAPE));
  frame->SetRect(200, 200, 400, 300);
  // The frame is attached as a property of the text and is never put on the page itself, so a
  // shape found at the text's index later can only have come out of the text.
  ASSERT_EQ(text->SetProperty(CTextShape(ANNPROP_TEXT_SHAPE, frame.get(), 0.1f, 0.1f, 0.8f, 0.8f)), S_OK);
  text->SetRect(200, 200, 400, 300);
  const LONG textId = controller->RegisterAnnotation(text);
  controller->AddAnnotation(textId, -1);
  controller->AddAnnotation(controller->RegisterAnnotation(above.get()), -1);
  // EditSelectedText takes no id, so the text has to be selected first.
  page->SelectByIdList({textId});
  page->EditSelectedText();
  ASSERT_TRUE(page->IsEditingText());
  parent.lastEditor->text.clear();
  page->FinishTextEditing();
  // The count stays at 3 because the shape takes the place of the text, between the two others and
  // with the frame's rectangle.
  ASSERT_EQ(model->GetAnnotationCount(), 3);
  CComPtr<IAnnotation4Base> left = At(1);
  EXPECT_EQ(left->GetKind(), ANNKIND_SHAPE);
  float l = 0, t = 0, r = 0, b = 0;
  left->GetRect(&l, &t, &r, &b);
  EXPECT_EQ(LONG(l), 200);
  EXPECT_EQ(LONG(b), 300);
}

TEST_F(TextTest, UndoGoesToTheEditorFirst) {
  page->OnChar(100, 100, 'a');
  // With one step to give, the first undo is used up by the editor and the edit goes on; the
  // second finds none.
  parent.lastEditor->undoSteps = 1;
  EXPECT_TRUE(page->CanUndo());
  EXPECT_TRUE(page->Undo());
  EXPECT_TRUE(Logged("undo"));
  EXPECT_TRUE(page->IsEditingText());
  // The editor has nothing left: the edit ends and the page's own undo runs (the view's).
  EXPECT_FALSE(page->Undo());
  EXPECT_FALSE(page->IsEditingText());
  // The false answer comes with the text still in the model, so the page has taken nothing back by
  // itself.
  EXPECT_EQ(model->GetAnnotationCount(), 1);
}

TEST_F(TextTest, PropertiesGoToTheEditorWhileEditing) {
  page->OnChar(100, 100, 'a');
  EXPECT_EQ(page->GetSelectionCount(), 1);
  EXPECT_EQ(page->SetSelectionProperty(CColorProp(ANNPROP_COLOR, 0xFF)), S_OK);
  EXPECT_EQ(page->SetLink(QStringLiteral("nextPage();"), 1, 0), S_OK);
  // The whole log is compared, so order and number count. The first two entries come from the
  // typed character, which reaches the editor before it is shown, and the rest from the two
  // property calls in turn.
  EXPECT_EQ(parent.editorLog, (std::vector<std::string>{"type 97", "show", "apply 0", "apply 8", "apply 10"}));
  EXPECT_EQ(model->GetAnnotationCount(), 1) << "no link text while editing";
}

TEST_F(TextTest, ADoubleClickOnAShapeMakesFramedTextThatKeepsItsLook) {
  // A shape drawn with the shape tool, then the selection tool back.
  tools->SetShapeTool(0, 0x336699, 3, -1, 255, "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>", 0);
  Stroke(0, {{200, 200}, {300, 250}, {400, 300}});
  ASSERT_EQ(model->GetAnnotationCount(), 1);
  ASSERT_EQ(At(0)->GetKind(), ANNKIND_SHAPE);
  At(0)->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("https://example.org")));
  tools->SetSelectionTool(0);
  // The point is the middle of the shape, which was drawn from 200,200 to 400,300.
  EXPECT_EQ(page->OnDoubleClick(300, 250), S_OK);
  // Still one object: the text replaces the shape instead of lying on top of it, and the shape
  // lives on as the text's frame.
  ASSERT_EQ(model->GetAnnotationCount(), 1);
  CComPtr<IAnnotation4Base> text = At(0);
  EXPECT_TRUE(IsTextAnnotation(text));
  CTextShape frame(ANNPROP_TEXT_SHAPE);
  EXPECT_EQ(text->GetProperty(frame), S_OK);
  EXPECT_TRUE(frame.Shape());
  CColorProp colour(ANNPROP_COLOR);
  CStringProp link(ANNPROP_LINK);
  text->GetProperty(colour);
  text->GetProperty(link);
  // Colour and link were set on the shape alone, so finding them here shows that they were carried
  // over to the text.
  EXPECT_EQ(colour.Value(), 0x336699);
  EXPECT_EQ(link.Value(), QStringLiteral("https://example.org"));
  EXPECT_TRUE(page->IsEditingText());
  EXPECT_EQ(UndoName(), "Text");
}

}  // namespace
