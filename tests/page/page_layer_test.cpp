// The layer chain's base: the end of the chain's answers, forwarding, a taken event stopping,
// bottom-up painting and deleting every layer once.
#include "page/layers/page_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotations/annotation_props.h"

namespace {

// Records its paints and its end; takes pointer downs when told to.
class CRecordingLayer final : public CPageLayer {
 public:
  // The log is borrowed and shared by the layers of one chain, so it must outlive them. The next
  // layer goes straight to the base class, which does the forwarding.
  CRecordingLayer(std::string name, std::vector<std::string>* log, bool takes, CPageLayer* next)
      : CPageLayer(next), m_name(std::move(name)), m_log(log), m_takes(takes) {}
  // A derived destructor's body runs before the base destructor, so a layer logs its own end
  // before the base class gets to the layers below it.
  ~CRecordingLayer() override { m_log->push_back("delete " + m_name); }
  void Paint(ZDGraphicsContext* context, const RECT& clip) override {
    // The base call passes the paint on to the next layer, so it must come before this layer's own
    // entry. Swapping the two would turn the logged order into top-down.
    CPageLayer::Paint(context, clip);
    m_log->push_back("paint " + m_name);
  }
  HRESULT OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                        LONG* capture) override {
    // Logged before the decision, so a layer that takes the press appears in the log as well as
    // one that passes it on.
    m_log->push_back("down " + m_name + " " + std::to_string(contact) + " " + std::to_string(x));
    if (m_takes) return S_OK;
    return CPageLayer::OnPointerDown(contact, context, flags, x, y, capture);
  }

 private:
  std::string m_name;
  std::vector<std::string>* m_log;
  bool m_takes;
};

}  // namespace

// With a null next layer there is nowhere to forward to, so the base class has to answer by
// itself: E_NOTIMPL from the event and command calls, and false, zero or an empty point from the
// questions.
TEST(PageLayerTest, TheEndOfTheChainAnswersThatNobodyTookTheCall) {
  CPageLayer last(nullptr);
  LONG capture = 0;
  CLongProp value(4);
  EXPECT_FALSE(last.CanDragOut(1, 2));
  EXPECT_EQ(last.BeginDragOut(0, nullptr, 0, 1, 2), E_NOTIMPL);
  EXPECT_EQ(last.OnPointerDown(0, nullptr, 1, 1, 2, &capture), E_NOTIMPL);
  EXPECT_EQ(last.OnPointerUp(0, nullptr, 1, 1, 2), E_NOTIMPL);
  EXPECT_EQ(last.OnPointerMove(0, nullptr, 1, 1, 2), E_NOTIMPL);
  EXPECT_EQ(last.OnDoubleClick(1, 2), E_NOTIMPL);
  EXPECT_EQ(last.OnSetCursor(nullptr, 1, 2), E_NOTIMPL);
  EXPECT_EQ(last.OnContextMenu(2, 1, 2), E_NOTIMPL);
  EXPECT_EQ(last.OnDrop(8, 1, 2, {}), E_NOTIMPL);
  EXPECT_FALSE(last.CanAcceptDrop(8, 1, 2));
  // The answer is 0,0 although 5,6 goes in, so the default does not echo the point it was given.
  const POINT drop = last.GetDropPosition(5, 6);
  EXPECT_EQ(drop.x, 0);
  EXPECT_EQ(drop.y, 0);
  EXPECT_FALSE(last.OnDropMove(1, 2));
  EXPECT_FALSE(last.OnDragOver(8, 0, 1, 2));
  EXPECT_EQ(last.GetSelectionCount(), 0);
  EXPECT_FALSE(last.SelectionHasLockFlags(30, 0));
  EXPECT_FALSE(last.SelectionIsInfiniteCloner());
  EXPECT_FALSE(last.TakeFlashDragFlag());
  EXPECT_EQ(last.GetSelectionProperty(value), E_NOTIMPL);
  EXPECT_EQ(last.SetSelectionProperty(value), E_NOTIMPL);
  EXPECT_EQ(last.SetSelectionProperties({&value}), E_NOTIMPL);
  EXPECT_EQ(last.SetLink("page://page1.svg", 1, 0), E_NOTIMPL);
  EXPECT_EQ(last.DeleteSelection(), E_NOTIMPL);
  EXPECT_EQ(last.SelectAll(), E_NOTIMPL);
  EXPECT_EQ(last.SelectAllLocked(), E_NOTIMPL);
  EXPECT_EQ(last.OnKeyDown(37, 1), E_NOTIMPL);
  EXPECT_EQ(last.OnKeyUp(37, 1), E_NOTIMPL);
  EXPECT_EQ(last.OnAppActivate(1), E_NOTIMPL);
  EXPECT_EQ(last.OnChar(1, 2, 'a'), E_NOTIMPL);
  EXPECT_FALSE(last.Undo());
  EXPECT_FALSE(last.Redo());
  EXPECT_FALSE(last.CanUndo());
  EXPECT_FALSE(last.CanRedo());
}

TEST(PageLayerTest, ATakenEventStopsAndEveryLayerPaintsBottomUpAndEndsOnce) {
  std::vector<std::string> log;
  // Built from the end up, since a layer takes its next one at construction. The plain CPageLayer
  // between head and taker shows that the base class forwards without any override, and it leaves
  // no entry in the log.
  auto* bottom = new CRecordingLayer("bottom", &log, false, nullptr);
  auto* taker = new CRecordingLayer("taker", &log, true, bottom);
  auto* head = new CRecordingLayer("head", &log, false, new CPageLayer(taker));
  LONG capture = 0;
  // The contact keeps its 16 bits through the chain.
  EXPECT_EQ(head->OnPointerDown(65535, nullptr, 1, 7, 8, &capture), S_OK);
  head->Paint(nullptr, RECT{0, 0, 10, 10});
  // Deleting the head ends the whole chain, so the other layers must not be deleted separately.
  delete head;
  // There is no "down bottom" entry because taker answered S_OK and the press stopped there, while
  // painting and deleting still reach bottom.
  EXPECT_EQ(log, (std::vector<std::string>{"down head 65535 7", "down taker 65535 7", "paint bottom", "paint taker",
                                           "paint head", "delete head", "delete taker", "delete bottom"}));
}
