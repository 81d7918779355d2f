// Handwriting recognition of the selection on a real page: selected ink becomes text objects in
// the ink's place and look with one undo step, a picked alternative stays selected, recognition
// without answers or without a recognizer changes no object, and the shipped Japanese engine
// turns a stroke into its character.
#include <gtest/gtest.h>

#include "annotations/annotation_collection.h"
#include "annotations/annotation_utils.h"
#include "annotations/font_info.h"
#include "annotations/font_info_prop.h"
#include "annotations/recognition/vista_recognizer.h"
#include "annotations/text/text_annotation.h"
#include "selection_support.h"

namespace {

// Drives ink recognition on a real page and judges it by what is left in the model, the selection
// layer and the undo list. The tests draw strokes with Ink, select them by id and then go through
// the page, the layer or the context menu, with the recognizer reached through the pointer in
// parent. The stub recognizer answers from the x of the first point it is fed, so the word found
// in a text tells which stroke it came from. The base fixture has to be set up before the pointer
// is placed, and the pointer is cleared before the base is torn down.
class Recognition : public SelectionPageTest {
 protected:
  void SetUp() override {
    SelectionPageTest::SetUp();
    parent.recognizer = &recognizer;
  }
  // The pointer goes first, so that nothing in the base's teardown can reach a recognizer through
  // parent. This also covers the last test, whose engine is local to the test body and gone by
  // now.
  void TearDown() override {
    parent.recognizer = nullptr;
    SelectionPageTest::TearDown();
  }
  // Half a unit is added before the cast cuts off the fraction, so 99.6 becomes 100 and 100.4
  // stays 100. The cast cuts towards zero, so this rounds to nearest for coordinates from zero up.
  RECT Rect(IAnnotation4Base* object) {
    float l = 0, t = 0, r = 0, b = 0;
    object->GetRect(&l, &t, &r, &b);
    return RECT{LONG(l + 0.5f), LONG(t + 0.5f), LONG(r + 0.5f), LONG(b + 0.5f)};
  }
  // An object that is not a text gives an empty string, in which no expected word is found, so the
  // test fails with a message instead of crashing.
  static std::string TextOf(IAnnotation4Base* object) {
    auto* text = dynamic_cast<CoAnnotationText*>(object);
    return text ? text->GetSvgText() : std::string();
  }
  // A COLORREF holds red in its lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
  static COLORREF FontColour(IAnnotation4Base* object) {
    CFontInfoProp font;
    object->GetProperty(font);
    return font.Value().color;
  }
  CInkPlaceRecognizer recognizer;
};

TEST_F(Recognition, SelectedWordsBecomeTextInTheirPlacesWithOneUndoAndThePictureStays) {
  // The picture is placed between the two strokes, so the order afterwards shows whether each text
  // went back to its own ink's index: red at 0, picture at 1, blue at 2.
  const LONG first = Ink({{100, 100}, {140, 120}, {180, 100}}, 0x0000FF);
  const LONG picture = Place(300, 300, 400, 400, ANNKIND_PICTURE);
  const LONG second = Ink({{500, 100}, {540, 130}, {580, 100}}, 0xFF0000);
  Object(first)->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("page://Page 2")));
  Object(first)->SetProperty(CLongProp(ANNPROP_LINK_AREA, 1));
  // The rectangles are taken while the strokes are still in the model; afterwards their ids find
  // nothing there.
  const RECT firstRect = Rect(Object(first)), secondRect = Rect(Object(second));
  Select({first, picture, second});
  // Counted after the setup, so that whatever drawing and placing recorded stays out of the
  // comparison.
  const int undoBefore = UndoCount();

  ASSERT_EQ(page->RecognizeSelection(), S_OK);

  ASSERT_EQ(model->GetAnnotationCount(), 3);
  EXPECT_FALSE(model->ContainsAnnotation(first));
  EXPECT_FALSE(model->ContainsAnnotation(second));
  EXPECT_EQ(model->IndexOfAnnotation(picture), 1);
  CComPtr<IAnnotation4Base> red = At(0), blue = At(2);
  ASSERT_TRUE(IsTextAnnotation(red) && IsTextAnnotation(blue));
  // This stroke starts at x = 100, so the stub answers x100 and then y100; finding x100 shows that
  // the first answer was used.
  EXPECT_NE(TextOf(red).find("x100"), std::string::npos) << "the first alternative: " << TextOf(red);
  EXPECT_NE(TextOf(blue).find("x500"), std::string::npos);
  EXPECT_EQ(FontColour(red), 0x0000FFu);
  EXPECT_EQ(FontColour(blue), 0xFF0000u);
  EXPECT_EQ(Rect(red).left, firstRect.left);
  EXPECT_EQ(Rect(red).top, firstRect.top);
  EXPECT_EQ(Rect(blue).left, secondRect.left);
  CStringProp link(ANNPROP_LINK);
  CLongProp area(ANNPROP_LINK_AREA);
  EXPECT_EQ(red->GetProperty(link), S_OK);
  EXPECT_EQ(link.Value(), QStringLiteral("page://Page 2"));
  EXPECT_EQ(red->GetProperty(area), S_OK);
  EXPECT_EQ(area.Value(), 1);
  EXPECT_EQ(Layer()->GetCount(), 0);
  // Two strokes were replaced, yet the count rises by one, so a single undo has to bring back
  // both.
  EXPECT_EQ(UndoCount(), undoBefore + 1);
  EXPECT_EQ(UndoName(), "Recognize");

  document->UndoManager().Undo();
  // The strokes are looked up by the ids they had before, so undo must restore them under the same
  // ids. With the picture that makes 3 objects, which leaves no room for the texts.
  EXPECT_TRUE(model->ContainsAnnotation(first));
  EXPECT_TRUE(model->ContainsAnnotation(second));
  EXPECT_EQ(model->GetAnnotationCount(), 3);
}

TEST_F(Recognition, WithoutAnAnswerOrARecognizerTheInkStaysAndTheStepIsRecorded) {
  for (bool withRecognizer : {true, false}) {
    SCOPED_TRACE(withRecognizer);
    const LONG ink = Ink({{100, 100}, {150, 150}});
    // The ink's first point is at x = 100, so the stub returns success with an empty list. The
    // second round has no recognizer at all, and both must end alike.
    recognizer.silent = {100};
    parent.recognizer = withRecognizer ? &recognizer : nullptr;
    Select({ink});
    const int undoBefore = UndoCount();
    EXPECT_EQ(Layer()->Recognize(), S_OK);
    EXPECT_TRUE(model->ContainsAnnotation(ink));
    EXPECT_EQ(UndoCount(), undoBefore + 1);
    EXPECT_EQ(Layer()->GetCount(), 0);
    // Leaves the second round with nothing but its own ink; the undo count is read anew in each
    // round.
    controller->ClearPage();
  }
}

TEST_F(Recognition, PickingTheSecondAlternativeLeavesExactlyTheNewTextSelected) {
  const LONG below = Place(10, 10, 50, 50);
  const LONG ink = Ink({{200, 200}, {260, 230}, {320, 200}});
  const LONG above = Place(400, 10, 450, 50);
  Select({ink});
  // The choice has to be in place before the menu opens, because the text has already replaced the
  // ink when ShowContextMenu returns.
  parent.annotationMenuAnswer = 13;
  Layer()->ShowContextMenu(260, 215);
  EXPECT_EQ(parent.lastMenu.alternatives, (std::vector<QString>{QStringLiteral("x200"), QStringLiteral("y200")}));
  EXPECT_TRUE(parent.lastMenu.Has(AnnotationMenuState::kCanRecognize));

  // Recognizing through the page or the layer leaves the selection empty, while a picked
  // alternative leaves its new text selected.
  ASSERT_EQ(Layer()->GetCount(), 1);
  IAnnotation4Base* found = nullptr;
  Layer()->GetAt(&found, 0);
  CComPtr<IAnnotation4Base> selected = TakeReference(found);
  ASSERT_TRUE(IsTextAnnotation(selected));
  EXPECT_NE(TextOf(selected).find("y200"), std::string::npos);
  EXPECT_EQ(model->IndexOfAnnotationById(selected), 1) << "between the two shapes, where the ink was";
  EXPECT_EQ(model->IndexOfAnnotation(below), 0);
  EXPECT_EQ(model->IndexOfAnnotation(above), 2);
  EXPECT_EQ(UndoName(), "Recognize");
}

TEST_F(Recognition, MoreThanOneSelectedObjectOffersOnlyTheMarker) {
  const LONG a = Ink({{100, 100}, {150, 150}});
  const LONG b = Ink({{300, 100}, {350, 150}});
  Select({a, b});
  Layer()->ShowContextMenu(120, 120);
  EXPECT_EQ(parent.lastMenu.alternatives, (std::vector<QString>{QStringLiteral("***")}));
  // The stub counts its calls, so zero shows that opening the menu on several objects does not run
  // the recognizer.
  EXPECT_EQ(recognizer.recognitions, 0);
}

TEST_F(Recognition, TheTextKeepsTheInksWidthFloorRotationAndGroupColour) {
  // A vertical stroke is narrower than the smallest text: the text is 15 units wide from its left.
  const LONG narrow = Ink({{100, 100}, {100, 200}});
  const RECT narrowRect = Rect(Object(narrow));
  // Guards the premise: if the stroke were already 15 wide, the width check below would pass
  // without the floor being applied.
  ASSERT_LT(narrowRect.right - narrowRect.left, 15);
  // A rotated stroke.
  const LONG turned = Ink({{300, 100}, {380, 120}});
  Object(turned)->SetRotation(30);
  // Two blue strokes grouped.
  const LONG g1 = Ink({{500, 300}, {540, 330}}, 0xFF0000);
  const LONG g2 = Ink({{560, 300}, {600, 330}}, 0xFF0000);
  Select({g1, g2});
  ASSERT_EQ(Layer()->Group(), S_OK);
  // Grouping leaves the group selected, which is how its id is found.
  const LONG group = SelectedIds().front();

  for (LONG id : {narrow, turned, group}) {
    Select({id});
    IAnnotation4Base* made = nullptr;
    // The word is handed over directly, so this test depends on the replacement alone and not on
    // any recognizer's answer.
    ASSERT_EQ(Layer()->ReplaceInkByText(0, QStringLiteral("word"), &made), S_OK);
    CComPtr<IAnnotation4Base> text = TakeReference(made);
    EXPECT_FALSE(model->ContainsAnnotation(id));
    if (id == narrow) {
      EXPECT_EQ(Rect(text).left, narrowRect.left);
      EXPECT_EQ(Rect(text).right - Rect(text).left, 15);
    } else if (id == turned) {
      EXPECT_FLOAT_EQ(text->GetRotation(), 30.0f);
    } else {
      EXPECT_EQ(FontColour(text), 0xFF0000u);
    }
  }
}

TEST_F(Recognition, TheShippedJapaneseEngineTurnsAStrokeIntoItsCharacter) {
  CVistaRecognizer engine;
  // The model is an optional install, so its absence skips the test instead of failing it.
  if (!engine.Init(1041)) GTEST_SKIP() << "the Japanese zinnia model is not installed";
  parent.recognizer = &engine;
  std::vector<POINT> line;
  // Seventeen points from x = 120 to 280, all at y = 200, make one level stroke, which is the
  // whole of the expected character.
  for (int x = 120; x <= 280; x += 10) line.push_back(POINT{x, 200});
  const LONG ink = Ink(line);
  Select({ink});
  ASSERT_EQ(page->RecognizeSelection(), S_OK);
  ASSERT_EQ(model->GetAnnotationCount(), 1);
  EXPECT_TRUE(IsTextAnnotation(At(0)));
  EXPECT_NE(TextOf(At(0)).find("一"), std::string::npos) << TextOf(At(0));
}

}  // namespace
