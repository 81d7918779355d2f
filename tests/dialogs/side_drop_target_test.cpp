/*
 * Drives CoSideDropTarget over a list window whose sorter and page list are fakes, so every
 * decision can be read from an effect or a recorded call. CSorter supplies the geometry of the
 * thumbnails and hands out CPages as model and controller; both write what the target asks of them
 * into public vectors. The fixture creates the window, gives the target the sorter and registers
 * the target on the window. Tests then either call the drop target's methods directly with screen
 * points, or start a drag of the list's own page under a CDragScript. Nothing in the fakes changes
 * the list, so several drags in one test all begin from the order p0 to p4.
 */
#include "dialogs/side_drop_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/page_list.h"
#include "platform/com/data_object.h"
#include "platform/com/unknown.h"
#include "platform/win/clock.h"
#include "support/ui_test.h"

namespace {

using testing_support::CRecordingWnd;
using testing_support::UiTest;

// The list: five thumbnails of 90 pixels one below the other in a window 150 wide at (100, 100);
// a thumbnail's 150 pixels are its page's 800 units.
constexpr int kItems = 5, kItemHeight = 90, kListWidth = 150, kListLeft = 100, kListTop = 100;

// Ends a drag by the usual OLE rule: it goes on while the left button is held and drops as soon as
// the button is up.
class CDropSource final : public CUnknownImpl<IDropSource> {
 public:
  HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
    // Escape is tested before the button, so a drag cancelled and released in the same call is
    // cancelled, not dropped.
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// One object is both the model and the controller of the page list. The names p0 to p4 are fixed
// in the constructor, and the controller methods only record or refuse, so a recorded move leaves
// the positions as they were.
class CPages final : public IPageListModel, public IPageListController {
 public:
  CPages() {
    for (int i = 0; i < kItems; ++i) names.push_back(QStringLiteral("p%1").arg(i));
  }
  int GetPageCount() override { return static_cast<int>(names.size()); }
  void CopyPageNames(std::vector<QString>* out) override { *out = names; }
  bool ContainsPage(const QString& name) override { return IndexOfPage(name) >= 0; }
  bool HasUniquePageNames() override { return true; }
  INotePageModel* GetPageModel(const QString&) override { return nullptr; }
  int IndexOfPage(const QString& name) override {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int>(i);
    return -1;
  }
  HRESULT GetPageNameAt(int index, QString* name) override {
    // Must come before the clamping below: with no names, size() - 1 would wrap round to a huge
    // index. Otherwise an index outside the range is pulled to the nearest end, so -1 gives p0 and
    // 5 gives p4.
    if (names.empty()) return E_INVALIDARG;
    *name = names[std::min<size_t>(static_cast<size_t>(std::max(index, 0)), names.size() - 1)];
    return S_OK;
  }
  bool IsPageLinked(const QString&) override { return false; }
  bool IsAttachmentLinked(const std::vector<QString>&) override { return false; }

  QString AddPage(int) override { return {}; }
  HRESULT DeletePage(const QString&) override { return E_NOTIMPL; }
  // Written as name and target index, such as "p1->2", so that a test can compare the whole
  // history with one vector of strings.
  void MovePage(const QString& name, int index) override {
    moves.push_back(name.toStdString() + "->" + std::to_string(index));
  }
  INotePageController* GetPageController(const QString&) override { return nullptr; }
  int RecordPageListUndo(int kind) override {
    undo.push_back(kind);
    return 0;
  }

  std::vector<QString> names;
  std::vector<std::string> moves;
  std::vector<int> undo;
};

// Plays both the sorter and its drop content, which is why GetDropContent returns the object
// itself. The public fields are the knobs and the log: a test sets fromHere, top or lastVisible
// before a call and reads the vectors after it.
class CSorter final : public ISidePageSorter, public ISideDropContent {
 public:
  explicit CSorter(HWND window) : window(window) {}
  HWND GetSorterWindow() override { return window; }
  // Takes client coordinates, and the far edges are outside: y 449 is still item 4, while y 450
  // gives -1, just as x 150 does.
  int ItemFromPoint(POINT p) override {
    if (p.x < 0 || p.x >= kListWidth || p.y < 0 || p.y >= kItems * kItemHeight) return -1;
    return p.y / kItemHeight;
  }
  // Multiplies before dividing to keep the integer precision. For the point (147, 315) on item 3
  // the result is x = 147 * 800 / 150 = 784 and y = (315 - 270) * 800 / 150 = 240. Beside the
  // thumbnails, with a negative item, the point comes back unscaled.
  POINT PointToPageCoords(int item, POINT p) override {
    if (item < 0) return p;
    return POINT{p.x * 800 / kListWidth, (p.y - item * kItemHeight) * 800 / kListWidth};
  }
  // An index of -1 stands for no mark: the first mark of a drag is recorded as coming from -1, and
  // erasing it as going to -1.
  void MoveInsertMark(int from, int to) override { marks.push_back({from, to}); }
  void InvalidateItem(int item) override { invalidated.push_back(item); }
  void DrawDragImageOnItem(int item, ZDBitmap*, POINT) override { drawnOn.push_back(item); }
  int GetLastVisibleIndex() override { return lastVisible; }
  // Only records the index. The top index and the last visible one do not follow, so a test that
  // wants the list scrolled must set them itself.
  void ScrollIndexIntoView(int index, bool) override { scrolledTo.push_back(index); }
  int GetItemCount() override { return kItems; }
  int GetTopIndex() override { return top; }
  RECT GetItemRect(int item) override { return RECT{0, item * kItemHeight, kListWidth, (item + 1) * kItemHeight}; }
  IPageListModel* GetPageListModel() override { return &pages; }
  IPageListController* GetPageListController() override { return &pages; }
  void SetDroppedHere() override { ++droppedHere; }
  ISideDropContent* GetDropContent() override { return this; }

  bool IsFromThisProcess(IDataObject*) override { return fromHere; }
  // The new object goes to the caller; the sorter keeps no pointer to it.
  IDropSource* CreateGenericDropSource() override { return new CDropSource; }
  // Recorded as flags, "@" and index, so "16@2" is an import with flags 16 at index 2.
  void ImportAsPages(IDataObject*, DWORD flags, POINT, int index) override {
    imports.push_back(std::to_string(flags) + "@" + std::to_string(index));
  }

  HWND window;
  CPages pages;
  bool fromHere = true;
  int top = 0, lastVisible = 4, droppedHere = 0;
  std::vector<std::pair<int, int>> marks;
  std::vector<int> invalidated, drawnOn, scrolledTo;
  std::vector<std::string> imports;
};

// Builds a data object that offers the named formats with one byte under each. Registering a name
// again yields the same format number within the session, so these match formats registered
// elsewhere under the same names. The caller owns the result and must release it.
IDataObject* DataWith(std::initializer_list<const char16_t*> formats) {
  auto* data = new CGlobalDataObject;
  const char byte = 1;
  for (const char16_t* name : formats)
    data->SetBytes(static_cast<CLIPFORMAT>(RegisterClipboardFormatW(name)), &byte, 1);
  return data;
}

// A screen point over the list at client (x, y).
POINTL At(int x, int y) { return POINTL{kListLeft + x, kListTop + y}; }
// Aims at the middle of a thumbnail's height: item 3 gives client y 3 * 90 + 45 = 315, which is
// the screen point (150, 415) with the default x.
POINTL OnItem(int item, int x = 50) { return At(x, item * kItemHeight + 45); }

// Sets up the chain window, sorter, target, registration in that order, because each step needs
// the one before. The target is counted by reference and held here by a raw pointer, while the
// sorter belongs to the fixture.
class SideDropTargetTest : public UiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_list.CreateTopLevel(
        CRect(kListLeft, kListTop, kListLeft + kListWidth, kListTop + kItems * kItemHeight), WS_POPUP));
    m_sorter = std::make_unique<CSorter>(m_list.GetSafeHwnd());
    m_target = new CoSideDropTarget(m_sorter.get());
    ASSERT_EQ(RegisterDragDrop(m_list.GetSafeHwnd(), m_target), S_OK);
  }
  void TearDown() override {
    // The registration is undone while the window still exists, and it gives back its own
    // reference; the Release after it gives back the one from SetUp. The sorter is freed only
    // after TearDown, so it outlasts both.
    RevokeDragDrop(m_list.GetSafeHwnd());
    m_target->Release();
    m_list.DestroyWindow();
    UiTest::TearDown();
  }
  // Drags the page of the index out of the list and drops it at the point with the keys.
  void DragPage(int page, POINTL to, DWORD keys = 0) {
    // The script has to exist before the drag starts, since the call below comes back only when
    // the drag is over, and the recorded calls can be checked right after it.
    IDataObject* data = DataWith({u"PGR_PRIVATE_PAGE_CLIPBOARD"});
    CDragScript script({{m_list.GetSafeHwnd(), POINT{to.x, to.y}, keys}});
    m_target->StartDragDropOfDataObject(QStringLiteral("p%1").arg(page), data);
    data->Release();
  }

  CRecordingWnd m_list;
  std::unique_ptr<CSorter> m_sorter;
  CoSideDropTarget* m_target = nullptr;
};

// The kind follows from the formats offered and from whether the data comes from this process: the
// same object format is a drag of objects from here and no drag at all from another program.
TEST_F(SideDropTargetTest, DragKindsAtEnter) {
  struct Case {
    const char* name;
    std::initializer_list<const char16_t*> formats;
    bool fromHere;
    int kind;
  };
  const Case cases[] = {
      {"pages", {u"PGR_PRIVATE_PAGE_CLIPBOARD"}, true, CoSideDropTarget::DRAG_PAGES},
      {"objects", {u"PGR_PRIVATE_CLIPBOARD"}, true, CoSideDropTarget::DRAG_OBJECTS},
      {"ink only", {u"PGR_PRIVATE_CLIPBOARD", u"PGR_ALLITEMSAREINK"}, true, CoSideDropTarget::DRAG_INK},
      {"another program's objects", {u"PGR_PRIVATE_CLIPBOARD"}, false, CoSideDropTarget::DRAG_NONE},
      {"another program's text", {u"Rich Text Format"}, false, CoSideDropTarget::DRAG_NONE},
  };
  for (const Case& c : cases) {
    m_sorter->fromHere = c.fromHere;
    IDataObject* data = DataWith(c.formats);
    // Starts with both effects allowed, so a DROPEFFECT_NONE afterwards can only have been written
    // by the target.
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(m_target->DragEnter(data, MK_LBUTTON, OnItem(2), &effect), S_OK);
    EXPECT_EQ(m_target->GetDragKind(), c.kind) << c.name;
    if (c.kind == CoSideDropTarget::DRAG_NONE) EXPECT_EQ(effect, DROPEFFECT_NONE) << c.name;
    // Leaving closes this case's drag, so that the next DragEnter begins without its kind.
    m_target->DragLeave();
    data->Release();
  }
}

// Each row gives a dragged page, a point and keys, and the effect they must yield. A page dropped
// where it would end up in its old place is refused: taking page 1 out and putting it before item
// 2 returns it to index 1. The point (50, 470) lies below the 450 pixels of thumbnails and means
// the end of the list, which changes nothing for page 4.
TEST_F(SideDropTargetTest, DropEffectMatrix) {
  struct Case {
    const char* name;
    const char16_t* format;
    int draggedPage;  // -1: no page drag of this list
    POINTL point;
    DWORD keys;
    DWORD effect;
  };
  const Case cases[] = {
      {"pages from another window copy", u"PGR_PRIVATE_PAGE_CLIPBOARD", -1, OnItem(3), 0, DROPEFFECT_COPY},
      {"onto its own thumbnail", u"PGR_PRIVATE_PAGE_CLIPBOARD", 1, OnItem(1), 0, DROPEFFECT_NONE},
      {"right behind itself", u"PGR_PRIVATE_PAGE_CLIPBOARD", 1, OnItem(2), 0, DROPEFFECT_NONE},
      {"elsewhere moves", u"PGR_PRIVATE_PAGE_CLIPBOARD", 1, OnItem(3), 0, DROPEFFECT_MOVE},
      {"Ctrl copies", u"PGR_PRIVATE_PAGE_CLIPBOARD", 1, OnItem(2), MK_CONTROL, DROPEFFECT_COPY},
      {"below the list", u"PGR_PRIVATE_PAGE_CLIPBOARD", 1, At(50, 470), 0, DROPEFFECT_MOVE},
      {"the last page below the list", u"PGR_PRIVATE_PAGE_CLIPBOARD", 4, At(50, 470), 0, DROPEFFECT_NONE},
      {"the right 20 units of a thumbnail", u"PGR_PRIVATE_PAGE_CLIPBOARD", -1, OnItem(3, 147), 0, DROPEFFECT_NONE},
      {"objects over a thumbnail", u"PGR_PRIVATE_CLIPBOARD", -1, OnItem(0), 0, DROPEFFECT_MOVE},
      {"objects with Ctrl", u"PGR_PRIVATE_CLIPBOARD", -1, OnItem(0), MK_CONTROL, DROPEFFECT_COPY},
      {"objects beside the thumbnails", u"PGR_PRIVATE_CLIPBOARD", -1, At(50, 470), 0, DROPEFFECT_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDataObject* data = DataWith({c.format});
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    // Called directly, the target has no dragged page of its own and treats page data as coming
    // from another window. The other rows need StartDragDropOfDataObject to tell it which page is
    // under way.
    if (c.draggedPage < 0) {
      m_target->DragEnter(data, MK_LBUTTON | c.keys, c.point, &effect);
      EXPECT_EQ(effect, c.effect);
      m_target->DragLeave();
    } else {
      // Inside the list's own drag: the scripted drag enters, moves over and leaves (Escape).
      struct CProbe final : CUnknownImpl<IDropTarget> {
        CoSideDropTarget* inner;
        // Keeps the effect of the latest DragOver. The drag is over by the time the test can look,
        // so the value has to be caught on its way through.
        DWORD seen = 0;
        HRESULT DragEnter(IDataObject* d, DWORD k, POINTL p, DWORD* e) override { return inner->DragEnter(d, k, p, e); }
        HRESULT DragOver(DWORD k, POINTL p, DWORD* e) override {
          inner->DragOver(k, p, e);
          seen = *e;
          return S_OK;
        }
        HRESULT DragLeave() override { return inner->DragLeave(); }
        // Not passed on, so even a drop would reach neither the page list nor the import.
        HRESULT Drop(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
      };
      auto* probe = new CProbe;
      probe->inner = m_target;
      // A window takes one drop target at a time and refuses a second registration, so the real
      // target has to go before the probe can stand in for it.
      RevokeDragDrop(m_list.GetSafeHwnd());
      RegisterDragDrop(m_list.GetSafeHwnd(), probe);
      CDragScript script({{m_list.GetSafeHwnd(), POINT{c.point.x, c.point.y}, c.keys, true}});
      m_target->StartDragDropOfDataObject(QStringLiteral("p%1").arg(c.draggedPage), data);
      EXPECT_EQ(probe->seen, c.effect);
      // Puts the real target back for the next row and for TearDown. Revoking also gives up the
      // registration's hold on the probe before the test's own reference is released.
      RevokeDragDrop(m_list.GetSafeHwnd());
      RegisterDragDrop(m_list.GetSafeHwnd(), m_target);
      probe->Release();
    }
    data->Release();
  }
}

TEST_F(SideDropTargetTest, MovingTheSecondOfFiveOntoTheFourthPutsItAtTwo) {
  DragPage(1, OnItem(3));
  // Dropping on item 3 means inserting before index 3, but p1 leaves index 1 first and everything
  // behind it moves up by one, so the index passed on is 2. The order meant is p0, p2, p1, p3, p4.
  EXPECT_EQ(m_sorter->pages.moves, std::vector<std::string>{"p1->2"});
  EXPECT_EQ(m_sorter->pages.undo, std::vector<int>{30});
  EXPECT_EQ(m_sorter->droppedHere, 1);
  EXPECT_TRUE(m_sorter->imports.empty());
}

TEST_F(SideDropTargetTest, OwnThumbnailDropsNothingAndCtrlCopies) {
  DragPage(1, OnItem(1));
  DragPage(1, OnItem(2));
  EXPECT_TRUE(m_sorter->pages.moves.empty());
  // A drop that changes nothing must not leave an undo step behind either.
  EXPECT_TRUE(m_sorter->pages.undo.empty());

  DragPage(1, OnItem(3), MK_CONTROL);
  EXPECT_TRUE(m_sorter->pages.moves.empty());
  // A copy goes through the import and not through MovePage, and is recorded for undo under a kind
  // different from that of a move.
  EXPECT_EQ(m_sorter->pages.undo, std::vector<int>{47});
  EXPECT_EQ(m_sorter->imports, std::vector<std::string>{"16@2"});
}

TEST_F(SideDropTargetTest, ObjectsDropImportAsPagesAtTheThumbnail) {
  IDataObject* data = DataWith({u"PGR_PRIVATE_CLIPBOARD"});
  DWORD effect = DROPEFFECT_MOVE;
  m_target->DragEnter(data, MK_LBUTTON, OnItem(2), &effect);
  // Passes no keys, as the button is up at a drop. Client y is 2 * 90 + 45 = 225, which is item 2,
  // and the import goes to that very index.
  m_target->Drop(data, 0, OnItem(2), &effect);
  EXPECT_EQ(effect, DROPEFFECT_MOVE);
  EXPECT_EQ(m_sorter->imports, std::vector<std::string>{"16@2"});
  data->Release();
}

TEST_F(SideDropTargetTest, InsertMarkFollowsThePointerAndIsErasedOnLeave) {
  IDataObject* data = DataWith({u"PGR_PRIVATE_PAGE_CLIPBOARD"});
  platform::CManualClock clock(100000);
  platform::CClockScope scope(clock);
  DWORD effect = 0;
  m_target->DragEnter(data, MK_LBUTTON, OnItem(2), &effect);
  m_target->DragOver(MK_LBUTTON, OnItem(2), &effect);
  m_target->DragOver(MK_LBUTTON, At(50, 455), &effect);  // below the last thumbnail
  m_target->DragLeave();
  // Entering draws the mark at 2, and the DragOver on the same item adds no entry. At y 455, past
  // the last thumbnail, the mark goes to 5, one behind the last index, and leaving takes it from
  // there to none.
  const std::vector<std::pair<int, int>> marks{{-1, 2}, {2, 5}, {5, -1}};
  EXPECT_EQ(m_sorter->marks, marks);
  data->Release();
}

// The clock moves only by Advance, so the limit can be checked to the millisecond: no step after
// 499, a step after 500.
TEST_F(SideDropTargetTest, AutoscrollStepsEvery500Milliseconds) {
  platform::CManualClock clock(1'000'000);
  platform::CClockScope scope(clock);
  IDataObject* data = DataWith({u"PGR_PRIVATE_PAGE_CLIPBOARD"});
  DWORD effect = 0;
  m_target->DragEnter(data, MK_LBUTTON, OnItem(2), &effect);
  m_sorter->top = 2;
  auto over = [&](POINTL p) {
    // Set afresh for each call, so that a DROPEFFECT_SCROLL from the call before cannot pass for a
    // new one.
    DWORD e = DROPEFFECT_COPY;
    m_target->DragOver(MK_LBUTTON, p, &e);
    return e;
  };
  // Five pixels inside the top and the bottom edge: client y 5 and 450 - 5 = 445.
  const POINTL startZone = At(50, 5), endZone = At(50, kItems * kItemHeight - 5);
  EXPECT_EQ(over(startZone), DROPEFFECT_SCROLL);
  EXPECT_NE(over(startZone), DROPEFFECT_SCROLL);  // too soon
  clock.Advance(499);
  EXPECT_NE(over(startZone), DROPEFFECT_SCROLL);
  clock.Advance(1);
  EXPECT_EQ(over(startZone), DROPEFFECT_SCROLL);
  // Two steps, each to the item above the top one, 2 - 1 = 1.
  EXPECT_EQ(m_sorter->scrolledTo, (std::vector<int>{1, 1}));  // the sorter's top stays 2 here

  m_sorter->top = 0;  // the first item is on top already
  // The full interval has passed, so only the lack of an item above can hold back the step.
  clock.Advance(500);
  EXPECT_NE(over(startZone), DROPEFFECT_SCROLL);

  m_sorter->lastVisible = 3;
  // No further Advance is needed: the last step was 500 milliseconds ago, and the refused attempt
  // at the top did not start a new wait.
  EXPECT_EQ(over(endZone), DROPEFFECT_SCROLL);
  EXPECT_EQ(m_sorter->scrolledTo.back(), 4);
  m_sorter->lastVisible = 4;  // nothing after the last
  clock.Advance(500);
  EXPECT_NE(over(endZone), DROPEFFECT_SCROLL);
  m_target->DragLeave();
  data->Release();
}

TEST_F(SideDropTargetTest, QueryInterfaceAndCounting) {
  void* p = nullptr;
  EXPECT_EQ(m_target->QueryInterface(IDropTarget::kIID, &p), S_OK);
  EXPECT_EQ(p, static_cast<IDropTarget*>(m_target));
  // The references are the one from SetUp, the registration's and the one just handed out by
  // QueryInterface; giving back the last leaves 2.
  EXPECT_EQ(m_target->Release(), 2u);  // one held by the window's registration
  EXPECT_EQ(m_target->QueryInterface(IDataObject::kIID, &p), E_NOINTERFACE);
  // A refused query must clear the pointer, which still holds the address from the first query,
  // and it adds no reference to give back.
  EXPECT_EQ(p, nullptr);
}

}  // namespace
