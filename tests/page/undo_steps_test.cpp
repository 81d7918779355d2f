// Every change a person makes to the objects of a page, through the page's own gestures and
// commands, is one undo step, and undoing it gives back exactly the page before the change: the
// page's stored form after the undo is the one before it.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "core/xml/xml_writer.h"
#include "document/undo_manager.h"
#include "page/layers/drag_and_drop_layer.h"
#include "selection_support.h"

namespace {

class UndoStepsTest : public SelectionPageTest {
 protected:
  // The page as it is stored, without the object ids (an undo may register the objects anew).
  std::string Stored() {
    CComPtr<IKAVRAXMLWriter> writer;
    CreateXmlStringWriter(&writer);
    EXPECT_EQ(model->WritePage(writer.Get(), 0, 0), S_OK);
    return std::regex_replace(writer->GetString(), std::regex(" id=\"[^\"]*\""), "");
  }
  // A page point where the object answers the hit code (handles lie outside its frame).
  POINT PointOf(LONG id, LONG code) {
    RECT area{};
    Object(id)->GetBounds(&area, true, 1.0f);
    for (LONG y = area.top - 40; y <= area.bottom + 40; ++y)
      for (LONG x = area.left - 40; x <= area.right + 40; ++x)
        if (Object(id)->HitTestPoint(x, y, 1.0f, code, nullptr) == code) return POINT{x, y};
    ADD_FAILURE() << "no point answers " << code;
    return POINT{};
  }
  // A mouse drag from the point to the other, through their middle.
  void Drag(POINT from, POINT to) { Stroke(0, {from, POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}, to}); }
  // The selection dragged across its own page and dropped there, answered as the view answers a
  // drop in itself (moved).
  void DragOnItsPage(LONG x, LONG y) {
    CDragAndDropLayer* layer = page->Chain().dragDrop;
    parent.dragOut = [&] {
      page->OnDragEnter(4, new ZDBitmap(120, 120), 0, 150, 150);
      layer->OnDragOver(4, 0, x, y);
      EXPECT_TRUE(page->OnDropMove(x, y));
      return true;
    };
    ASSERT_TRUE(page->CanDragOut(150, 150));
    EXPECT_EQ(page->BeginDragOut(0, nullptr, 1, 150, 150), S_OK);
    parent.dragOut = nullptr;
  }
};

TEST_F(UndoStepsTest, EachChangeIsOneStepThatUndoesExactlyIt) {
  struct Case {
    const char* name;
    const char* undoName;
    // Made ready on the page of two shapes a (100..200) and b (300..400), a selected; then changed.
    std::function<void(LONG a, LONG b)> prepare;
    std::function<void(LONG a, LONG b)> change;
  };
  const auto none = [](LONG, LONG) {};
  const auto both = [this](LONG a, LONG b) { Select({a, b}); };
  const Case cases[] = {
      {"moved by dragging it on its page", "Move", none, [this](LONG, LONG) { DragOnItsPage(250, 300); }},
      {"nudged with an arrow key", "Move", none, [this](LONG, LONG) { page->OnKeyUp(39, 0); }},
      {"resized by its handle", "Resize", none,
       [this](LONG a, LONG) {
         Drag(PointOf(a, HIT_RESIZE_HANDLE), POINT{260, 330});
       }},
      {"rotated by its handle", "Rotate", none,
       [this](LONG a, LONG) {
         Drag(PointOf(a, HIT_ROTATE_HANDLE), POINT{260, 150});
       }},
      {"made transparent", "Transparency", none,
       [this](LONG, LONG) { page->SetSelectionProperty(CLongProp(ANNPROP_OPACITY, 127)); }},
      {"locked in place", "Locking Change", none,
       [this](LONG, LONG) { page->SetSelectionProperty(CLongProp(ANNPROP_LOCK_FLAGS, 30)); }},
      {"made an infinite cloner", "", none,
       [this](LONG, LONG) {
         const CBoolProp cloner(ANNPROP_INFINITE_CLONER, true);
         const CLongProp locked(ANNPROP_LOCK_FLAGS, 30);
         page->SetSelectionProperties({&cloner, &locked});
       }},
      {"flipped", "Flip", none, [this](LONG, LONG) { page->FlipSelection(ANNPROP_MIRROR_H); }},
      {"grouped", "Group", both, [this](LONG, LONG) { page->GroupSelection(); }},
      {"ungrouped", "Ungroup",
       [this](LONG a, LONG b) {
         Select({a, b});
         page->GroupSelection();
       },
       [this](LONG, LONG) { page->UngroupSelection(); }},
      {"sent to the back", "Order Change", none, [this](LONG, LONG) { page->MoveSelectionToBack(); }},
      {"brought to the front", "Order Change", [this](LONG, LONG b) { Select({b}); },
       [this](LONG, LONG) { page->MoveSelectionToFront(); }},
      {"cloned", "Clone", none, [this](LONG, LONG) { page->CloneSelection(); }},
      {"deleted", "Delete", both, [this](LONG, LONG) { page->DeleteSelection(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document->UndoManager().Clear();
    while (model->GetAnnotationCount() > 0)
      controller->RemoveAnnotation(GetAnnotationId(TakeReference(model->GetAnnotationAt(0))));
    const LONG a = Place(100, 100, 200, 200), b = Place(300, 100, 400, 200);
    // b goes under a, so that either order move changes something.
    controller->RemoveAnnotation(b);
    controller->AddAnnotation(b, 0);
    Select({a});
    c.prepare(a, b);
    const std::string before = Stored();
    const int steps = UndoCount();
    c.change(a, b);
    EXPECT_NE(Stored(), before) << "nothing changed";
    EXPECT_EQ(UndoCount(), steps + 1);
    if (*c.undoName) {
      EXPECT_EQ(UndoName(), c.undoName);
    }
    EXPECT_FALSE(page->Undo()) << "no text is edited: the page leaves the undo to the document";
    document->UndoManager().Undo();
    EXPECT_EQ(Stored(), before);
  }
}

}  // namespace
