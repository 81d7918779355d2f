// The in-place text editor over a plain host window on the offscreen platform: its scale and
// zoom, the box's widening, the frame's handles, the end of an edit, inserting text without the
// clipboard, the "Fonts" toolbar's size map, window size, button rules and close, and the font
// face list's memory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "annotations/annotation_props.h"
#include "annotations/font_info.h"
#include "annotations/font_info_prop.h"
#include "annotations/text/text_annotation.h"
#include "annotations/text/text_properties.h"
#include "platform/ui/artwork.h"
#include "platform/ui/menu.h"
#include "platform/ui/pump.h"
#include "platform/ui/window_impl.h"
#include "platform/win/rich_edit_control.h"
#include "platform/win/window_constants.h"
#include "view/edit_context_menu.h"
#include "view/font_size_map.h"
#include "view/rich_edit_wrapper.h"

namespace {

// Most tests here run one real editor over a real host window and fake only the page's side of the
// conversation. A text object is made, Edit opens the editor on it, text goes in through the
// control, the waiting messages are pumped, and then the box, the formats or the host's counters
// are checked. The fixture holds one editor at a time and one reference to it, so a test that
// opens a second must first release the first and clear the pointer. The other tests check the
// size map, toolbar size, tracker and menu with no editor at all.
constexpr POINT kPageOrigin{30, 20};  // where page point 0, 0 shows in the host window

// The page as the editor sees it: mapping is a plain shift by kPageOrigin with no zoom, and the
// calls that report an end are counted. With the origin at 30, 20, page point 100, 100 is client
// point 130, 120, and ClientToPage is the exact reverse.
class CHostFake final : public IRichEditHost {
 public:
  POINT PageToClient(LONG x, LONG y) override { return POINT{x + kPageOrigin.x, y + kPageOrigin.y}; }
  POINT ClientToPage(LONG x, LONG y) override { return POINT{x - kPageOrigin.x, y - kPageOrigin.y}; }
  bool IsDualDisplay() override { return dual; }
  void ForgetTextEditor(CRichEditWrapper*) override { ++forgotten; }
  void EndTextEditingFromToolbar() override {
    ++endedFromToolbar;
    // The count goes up before the callback runs, because the callback may release the editor. A
    // test that sets none just gets the count.
    if (onEnd) onEnd();
  }
  // False means that no colour was chosen; the result is left unwritten.
  bool ChooseTextColor(CWnd*, POINT, COLORREF, COLORREF*) override { return false; }

  bool dual = false;
  int forgotten = 0;
  int endedFromToolbar = 0;
  std::function<void()> onEnd;
};

CFontInfo Arial(float size) { return CFontInfo(QStringLiteral("Arial"), 0, size, false, false, false, 0); }

// One reference, released at the end.
struct Object {
  // Takes over the reference the caller already has, without adding one. The fixture keeps these
  // behind unique_ptr, because a copied Object would release the same reference twice.
  explicit Object(IAnnotation4Base* object) : p(object) {}
  ~Object() {
    if (p) p->Release();
  }
  IAnnotation4Base* p;
};

// Order of the end matters here: TearDown releases the editor, then destroys the window it was
// opened in, and the text objects go last, when the fixture's members are destroyed. So an object
// outlives the editor that works on it.
class RichEditTest : public ::testing::Test {
 protected:
  // The toolbar's icons, as the program has them.
  static void SetUpTestSuite() {
    // The comma expression turns the registration into a value for a static local, which is
    // initialised once in the process, however often the suite is set up.
    static const bool artwork = (platform::ui::RegisterArtwork(GetModuleHandleW(nullptr)), true);
    (void)artwork;
  }
  void SetUp() override {
    // A failure here makes GoogleTest skip the test body, but TearDown still runs.
    ASSERT_TRUE(view.CreateEx(0, nullptr, u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                              RECT{0, 0, 1200, 800}, nullptr, 0));
  }
  void TearDown() override {
    // A test that has released the editor itself must have set the pointer to null, or this would
    // release it a second time.
    if (editor) editor->Release();
    view.DestroyWindow();
  }
  // A plain text object at the page point, its box as wide as asked.
  IAnnotation4Base* PlainText(const QString& text, float x, float y, float width = 0) {
    // The object is made first at its natural size, because only then is its height known. SetRect
    // then moves it to the point, keeps the height, and keeps the natural width too unless one was
    // asked for: x 100 with width 60 gives 100 to 160.
    objects.push_back(std::make_unique<Object>(CreateTextAnnotation(text, Arial(20), nullptr, 800, 400, false)));
    IAnnotation4Base* object = objects.back()->p;
    float l = 0, t = 0, r = 0, b = 0;
    object->GetRect(&l, &t, &r, &b);
    object->SetRect(x, y, x + (width > 0 ? width : r - l), y + (b - t));
    return object;
  }
  // A failed ASSERT leaves only this helper, not the test that called it, so the test would go on
  // with an editor that isn't shown. The new editor overwrites the pointer without releasing an
  // older one.
  void Edit(IAnnotation4Base* object, float zoom = 1.0f) {
    editor = new CRichEditWrapper(&host);
    ASSERT_EQ(editor->BeginEdit(&view, CRichEditWrapper::kControlId, object, zoom), S_OK);
    editor->Show();
  }
  // A copy in the host window's client coordinates, so page positions need kPageOrigin added
  // before they are compared. It does not follow later changes of the box.
  CRect Box() { return editor->Tracker().m_rect; }
  CRichEditCtrl& Control() { return editor->Control(); }
  // Pasted in one piece.
  void Type(const QString& text) {
    // TRUE makes the replacement undoable. The pump after it delivers what the edit left waiting,
    // so that the caller can read the box at once.
    Control().ReplaceSel(text, TRUE);
    platform::ui::PumpWaitingMessages();
  }
  // Typed a character at a time, as keys come.
  void TypeKeys(const QString& text) {
    // Each character is a replacement of its own with its own pump, so a long line typed this way
    // does not count as a paste of more than 10 characters, which can fix the box's size.
    for (QChar c : text) Type(QString(c));
  }
  // The box the widening asks for: the text's extent + 100, at least 400.
  int NeededWidth() {
    // Measures where the characters begin, so the last one's own width is not in the extent. An
    // extent of 350 asks for 450 and one of 120 for the least, 400. Empty text leaves the start
    // values, 0 - 10000 + 100, and so gives 400 as well.
    const int length = GetRichEditModel(Control().m_hWnd)->GetTextLength();
    int least = 10000, most = 0;
    for (int i = 0; i < length; ++i) {
      least = std::min<int>(least, Control().PosFromChar(static_cast<UINT>(i)).x);
      most = std::max<int>(most, Control().PosFromChar(static_cast<UINT>(i)).x);
    }
    return std::max(most - least + 100, 400);
  }

  CWnd view;
  CHostFake host;
  // Holds one reference while not null.
  CRichEditWrapper* editor = nullptr;
  std::vector<std::unique_ptr<Object>> objects;
};

TEST(FontSizeMapTest, ShowsEachSizeOnceAtTheScaleAndAppliesTheRealOne) {
  const CFontSizeMap half(0.5f);
  std::vector<int> shown;
  for (int i = 0; i < half.GetCount(); ++i) shown.push_back(half.GetShownSize(i));
  // Real sizes are halved and rounded, and a size that would repeat a row is left out: 9 gives 4.5
  // and shows as 5, so 10 gets no row, while 11 gives 5.5 and shows as 6.
  EXPECT_EQ(shown, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 18, 24, 36}));
  struct Case {
    float scale;
    int shown, real;
  };
  // Going back gives the first real size behind a row, so 5 at half scale means 9 and not 10. A
  // shown size without a row gives -1: at double scale nothing shows as 23.
  for (const Case& c : {Case{0.5f, 5, 9}, Case{0.5f, 6, 11}, Case{0.5f, 36, 72}, Case{0.5f, 3, -1}, Case{1.0f, 12, 12},
                        Case{2.0f, 24, 12}, Case{2.0f, 23, -1}})
    EXPECT_EQ(CFontSizeMap(c.scale).RealSizeOf(c.shown), c.real) << c.scale << " " << c.shown;
  EXPECT_EQ(half.IndexOfRealSize(10), -1);  // dropped: it would show as 5 again
  EXPECT_EQ(half.IndexOfRealSize(9), 1);
}

TEST(RichEditToolbarTest, WindowSizeFollowsTheScreenDpi) {
  // Half of the second argument, rounded down, goes into the height: 19 adds 9 and gives 51, 20
  // adds 10 and gives 52. In these cases the DPI changes only the width.
  EXPECT_EQ(RichEditToolbarSize(96, 19), CSize(440, 28 + 9 + 14));
  EXPECT_EQ(RichEditToolbarSize(72, 19), CSize(440, 51));  // never smaller than at 96 DPI
  EXPECT_EQ(RichEditToolbarSize(144, 20), CSize(440 + 22 + 73, 28 + 10 + 14));
}

// The low four bits are the corners, 0x50 the top and bottom middles, and 0xA0 the left and right
// ones. Each direction is decided by itself: a width of 35 adds the top and bottom middles, a
// height of 35 the side ones, and exactly 34 is not yet enough. With side handles only, the size
// doesn't count, so a box of 20 by 20 still has both.
TEST(RectTrackerTest, HandleMasks) {
  struct Case {
    bool leftAndRightOnly;
    int width, height;
    UINT mask;
  };
  // The middles need more than three handles and 4 pixels of room (10-pixel handles: 34).
  for (const Case& c : {Case{true, 500, 500, 0xA0}, Case{true, 20, 20, 0xA0}, Case{false, 34, 34, 0x0F},
                        Case{false, 35, 34, 0x5F}, Case{false, 34, 35, 0xAF}, Case{false, 400, 300, 0xFF}}) {
    CPagoraRectTracker tracker;
    tracker.m_leftAndRightHandlesOnly = c.leftAndRightOnly;
    tracker.m_rect = CRect(10, 10, 10 + c.width, 10 + c.height);
    EXPECT_EQ(tracker.GetHandleMask(), c.mask) << c.width << "x" << c.height;
  }
}

TEST(EditContextMenuTest, CutCopyAndDeleteNeedASelectionPasteDoesNot) {
  for (bool selection : {false, true}) {
    // A new menu is built for each state, since the greying is decided when it is built, and the
    // caller must destroy it.
    HMENU menu = BuildEditContextMenu(selection);
    for (UINT id : {kEditMenuCut, kEditMenuCopy, kEditMenuDelete})
      EXPECT_EQ((::GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0, !selection) << id;
    EXPECT_EQ(::GetMenuState(menu, kEditMenuPaste, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0u);
    ::DestroyMenu(menu);
  }
}

TEST_F(RichEditTest, ScaleZoomAndHandlesOfAPlainText) {
  struct Case {
    float widthFactor, pageZoom;
    float scale;
    int zoomPercent;
  };
  // The scale is the box's width divided by the text's own width, and the percentage is scale
  // times page zoom: 2.0 and 1.5 give 300. A page zoom of 0.004 works out at 0.4 %, which is
  // raised to 1.
  for (const Case& c : {Case{1.0f, 1.0f, 1.0f, 100}, Case{2.0f, 1.5f, 2.0f, 300}, Case{0.5f, 1.0f, 0.5f, 50},
                        Case{1.0f, 0.004f, 1.0f, 1}}) {
    IAnnotation4Base* text = PlainText(QStringLiteral("Scale"), 100, 100);
    CTextPropertiesPtr rich;
    ASSERT_EQ(text->GetProperty(rich), S_OK);
    // The temporary unique_ptr takes the properties over and deletes them at the end of this
    // statement, so only the width is kept.
    const float modelWidth = std::unique_ptr<CTextProperties>(rich.Value())->GetWidth();
    text->SetRect(100, 100, 100 + modelWidth * c.widthFactor, 150);
    Edit(text, c.pageZoom);
    EXPECT_FLOAT_EQ(editor->Scale(), c.scale);
    EXPECT_EQ(editor->ZoomPercent(), c.zoomPercent);  // a zoom below 1 % still gives 1 %
    EXPECT_EQ(editor->Tracker().GetHandleMask(), CPagoraRectTracker::kLeftAndRight);
    EXPECT_EQ(Box().TopLeft(), CPoint(100 + kPageOrigin.x, 100 + kPageOrigin.y));
    editor->Release();
    editor = nullptr;
  }
  // One for each of the four cases: releasing the editor tells the host once.
  EXPECT_EQ(host.forgotten, 4);
}

TEST_F(RichEditTest, FramedTextOpensAtScaleOneCentredWithAllHandles) {
  const std::string svg =
      "<g class=\"textshape\" layoutx=\"0\" layouty=\"0\" layoutwidth=\"1\" layoutheight=\"1\">"
      "<rect x=\"10\" y=\"20\" width=\"200\" height=\"100\"/>"
      "<text transform=\"translate(10,20) rotate(0,100,50) scale(1.000,1.000)\" editwidth=\"100\" editheight=\"30\" "
      "forcewidth=\"1\"><tspan justification=\"center\" bullet=\"0\"><tspan><tspan x=\"50\" y=\"18\" "
      "textLength=\"60\" font-family=\"Arial\" font-size=\"20\" fill=\"#000000\">Inside</tspan></tspan></tspan>"
      "</text></g>";
  IAnnotation4Base* object = nullptr;
  // The parsed object comes with a reference, which the Object below takes over.
  ASSERT_EQ(ParseAnnotationFromSvgText(svg, nullptr, &object), S_OK);
  objects.push_back(std::make_unique<Object>(object));
  Edit(object);
  // The frame is 200 wide and the text's edit width 100, yet the scale is 1: the ratio of widths
  // that a plain text uses is not applied to a framed one.
  EXPECT_FLOAT_EQ(editor->Scale(), 1.0f);
  EXPECT_TRUE(editor->IsCentred());
  EXPECT_EQ(editor->Tracker().GetHandleMask(), 0xFFu);
  PARAFORMAT2 paragraph;
  editor->GetParaFormat(paragraph);
  EXPECT_EQ(paragraph.wAlignment, PFA_CENTER);
  // Typing over it keeps it centred.
  editor->ReplaceTextWithChar(u'Q');
  editor->GetParaFormat(paragraph);
  EXPECT_EQ(paragraph.wAlignment, PFA_CENTER);
}

TEST_F(RichEditTest, TheBoxWidensToItsTextWithinThePageAndNeverNarrows) {
  const QString longLine = QStringLiteral("A line longer than four hundred");
  struct Case {
    const char* name;
    float x, width;
    bool dual;
    QString typed;
  };
  // At x 500 the page has 300 pixels left before its edge at 800, less than the least width of
  // 400, so the box must stop there. With two pages the same text may pass that edge. A box of 700
  // is already wider than a short text asks for and stays as it is.
  const Case cases[] = {
      {"short text: 400", 50, 60, false, QStringLiteral("ab")},
      {"long text: extent + 100", 20, 60, false, longLine},
      {"stops at the page's right edge", 500, 60, false, longLine},
      {"two pages: no edge", 500, 60, true, longLine},
      {"wider already: kept", 20, 700, false, QStringLiteral("ab")},
  };
  for (const Case& c : cases) {
    host.dual = c.dual;
    Edit(PlainText(QStringLiteral("x"), c.x, 100, c.width));
    // Selects everything, so the first character typed replaces the starting x and the measured
    // text is just c.typed.
    Control().SetSel(0, -1);
    TypeKeys(c.typed);
    const CRect box = Box();
    const LONG pageRight = 800 + kPageOrigin.x;
    // The width asked for in the case is a lower limit, which is what keeps the 700 box at 700.
    const int expected = std::max<int>(NeededWidth(), static_cast<int>(c.width));
    if (std::string(c.name) == "stops at the page's right edge")
      EXPECT_EQ(box.right, pageRight) << c.name;
    else
      EXPECT_EQ(box.Width(), expected) << c.name;
    // Left-aligned text grows to the right only, so the left edge must not have moved. Widening by
    // itself must not mark the size as fixed either, or the next character could no longer widen
    // the box.
    EXPECT_EQ(box.left, static_cast<LONG>(c.x) + kPageOrigin.x) << c.name;
    EXPECT_FALSE(editor->IsSizeFixed()) << c.name;
    // Deleting text never makes it narrower.
    Control().SetSel(0, -1);
    Type(QStringLiteral("a"));
    EXPECT_EQ(Box().Width(), box.Width()) << c.name;
    editor->Release();
    editor = nullptr;
  }
}

TEST_F(RichEditTest, RightAlignedTextGrowsLeftToThePageEdge) {
  IAnnotation4Base* text = PlainText(QStringLiteral("x"), 100, 100, 60);
  CTextPropertiesPtr rich;
  ASSERT_EQ(text->GetProperty(rich), S_OK);
  // Keeps ownership to the end of the test; the property given to SetProperty only carries the
  // plain pointer.
  std::unique_ptr<CTextProperties> right(rich.Value());
  for (CTextParagraph& paragraph : right->paragraphs) paragraph.justification = 1;
  text->SetProperty(CTextPropertiesPtr(right.get()));
  Edit(text);
  // Read after the editor has opened, so the check compares with the edge from which typing
  // starts. The object begins at page x 100, so the box can grow left by at most 100 pixels, far
  // short of what the line needs.
  const LONG rightEdge = Box().right;
  TypeKeys(QStringLiteral("A line that is long enough to pass four hundred pixels of width"));
  EXPECT_EQ(Box().right, rightEdge);
  EXPECT_EQ(Box().left, kPageOrigin.x);  // page x 0 stops it
}

TEST_F(RichEditTest, CentredWrappedAndResizedBoxesKeepTheirSize) {
  // Centred paragraphs never widen.
  Edit(PlainText(QStringLiteral("x"), 50, 100, 60));
  editor->Toolbar().OnCenter();
  // Taken after OnCenter, so the comparison covers the text that follows and not the change of
  // alignment.
  const int centred = Box().Width();
  Type(QStringLiteral("more and more text"));
  EXPECT_TRUE(editor->IsSizeFixed());
  EXPECT_EQ(Box().Width(), centred);
  editor->Release();
  editor = nullptr;

  // A paste of more than 10 characters into a box whose first line wraps fixes its size.
  objects.push_back(std::make_unique<Object>(CreateTextAnnotation(
      QStringLiteral("one two three four five six seven eight nine ten"), Arial(20), nullptr, 120, 400, true)));
  Edit(objects.back()->p);
  // The rule is about a box whose first line wraps, so the test means nothing unless the text
  // really takes more than one line in the width of 120.
  ASSERT_GT(Control().GetLineCount(), 1);
  Control().SetSel(0, 0);
  // 14 characters in one replacement, over the limit of 10.
  Type(QStringLiteral("eleven twelve "));
  EXPECT_TRUE(editor->IsSizeFixed());
  editor->Release();
  editor = nullptr;

  // After the user drags a side handle the box never widens again.
  Edit(PlainText(QStringLiteral("x"), 50, 100, 60));
  Type(QStringLiteral("ab"));
  CRect before = Box();
  // 4 pixels outside the right edge at half height, which lies on the right handle.
  const POINT handle{before.right + 4, (before.top + before.bottom) / 2};
  // The move and the button release are queued before the press is handled, because
  // HandleMouseDown tracks the drag until the button goes up and returns only then. Queued later,
  // they would come too late to move or end it.
  view.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(handle.x + 30, handle.y));
  view.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(handle.x + 30, handle.y));
  RECT page{};
  // The press is given in page coordinates, so the origin is taken off the client point. The
  // rectangle that comes back is in page coordinates as well.
  ASSERT_TRUE(editor->HandleMouseDown(handle.x - kPageOrigin.x, handle.y - kPageOrigin.y, true, &page));
  EXPECT_EQ(Box().Width(), before.Width() + 30);
  EXPECT_EQ(page.right, Box().right - kPageOrigin.x);
  EXPECT_TRUE(editor->IsSizeFixed());
  Type(QStringLiteral("A line that is long enough to pass four hundred pixels of width"));
  EXPECT_EQ(Box().Width(), before.Width() + 30);
  // Page point 0, 0 lies outside the box and its handles, so the press is refused, and the null
  // rectangle is not needed.
  EXPECT_FALSE(editor->HandleMouseDown(0, 0, false, nullptr));
}

TEST_F(RichEditTest, EndEditGivesNullForEmptyTextWithTheRectangleAndScale) {
  IAnnotation4Base* text = PlainText(QStringLiteral("Gone"), 100, 100);
  float l = 0, t = 0, r = 0, b = 0;
  text->GetRect(&l, &t, &r, &b);
  text->SetRect(l, t, l + (r - l) * 2, b);  // drawn at twice its model's width
  Edit(text);
  // The character 0 empties the text.
  editor->ReplaceTextWithChar(0);
  RECT page{};
  float scale = 0;
  // Null stands for a text with nothing left in it, but the rectangle and scale are filled in all
  // the same. The zoom is 1, so the page width can be compared directly with the box's width
  // below.
  EXPECT_EQ(editor->EndEdit(&page, &scale), nullptr);
  EXPECT_FLOAT_EQ(scale, 2.0f);
  EXPECT_EQ(page.left, 100);
  EXPECT_EQ(page.top, 100);
  EXPECT_EQ(page.right - page.left, Box().Width());
  EXPECT_FALSE(Control().IsWindowVisible());
}

TEST_F(RichEditTest, PastingTextLeavesTheUsersClipboardAlone) {
  QApplication::clipboard()->setText(QStringLiteral("the user's copy"));
  Edit(PlainText(QStringLiteral("ab"), 100, 100));
  // Puts the caret between the two letters, so the result shows that the text went in at the caret
  // and replaced nothing.
  Control().SetSel(1, 1);
  editor->PasteText(QStringLiteral("≠"));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the user's copy"));
  EXPECT_EQ(GetRichEditModel(Control().m_hWnd)->GetTextRange(0, 3), QStringLiteral("a≠b"));
  // One step undoes it.
  ASSERT_TRUE(editor->CanUndo());
  editor->Undo();
  EXPECT_EQ(GetRichEditModel(Control().m_hWnd)->GetTextRange(0, 2), QStringLiteral("ab"));
}

TEST_F(RichEditTest, ASymbolKeepsTheFontOfTheTextTypedAfterIt) {
  Edit(PlainText(QStringLiteral("ab"), 100, 100));
  Control().SetSel(2, 2);
  ASSERT_TRUE(editor->Toolbar().InsertSymbol(5, 0));   // the first integral sign
  // Group and symbol both count from 0: group index 2 is the third, and its seven symbols are 0 to
  // 6, so 7 is refused.
  EXPECT_FALSE(editor->Toolbar().InsertSymbol(2, 7));  // past group 3's seven symbols
  EXPECT_FALSE(editor->Toolbar().InsertSymbol(0, -1));
  // Sent as a typed key, since the point is the format the control picks for new text. Position 1
  // is the b, 2 the symbol and 3 the c, so the c must match the b and not its direct neighbour.
  Control().SendMessage(WM_CHAR, u'c', 1);
  platform::ui::PumpWaitingMessages();
  const CRichEditControl* model = GetRichEditModel(Control().m_hWnd);
  ASSERT_EQ(model->GetTextRange(0, 4), QStringLiteral("ab∫c"));
  EXPECT_EQ(model->GetCharFormat(2).szFaceName, QString::fromUtf16(CRichEditToolBar::kSymbolFace));
  EXPECT_EQ(model->GetCharFormat(3).szFaceName, model->GetCharFormat(1).szFaceName);
  EXPECT_EQ(model->GetCharFormat(3).yHeight, model->GetCharFormat(1).yHeight);
}

TEST_F(RichEditTest, AlignmentAndScriptButtonsExcludeEachOther) {
  Edit(PlainText(QStringLiteral("ab"), 100, 100));
  CRichEditToolBar& bar = editor->Toolbar();
  using Click = void (CRichEditToolBar::*)();
  // An alignment of 0 means that the case doesn't check it; PFA_LEFT is 1, so no real alignment is
  // lost by that.
  struct Case {
    std::vector<Click> clicks;
    std::vector<UINT> pushed;
    WORD alignment;
  };
  const Case cases[] = {
      {{&CRichEditToolBar::OnLeft}, {CRichEditToolBar::kLeft}, PFA_LEFT},
      {{&CRichEditToolBar::OnLeft, &CRichEditToolBar::OnRight}, {CRichEditToolBar::kRight}, PFA_RIGHT},
      {{&CRichEditToolBar::OnRight, &CRichEditToolBar::OnLeft}, {CRichEditToolBar::kLeft}, PFA_LEFT},
      // Centre changes the alignment and clears no button.
      {{&CRichEditToolBar::OnLeft, &CRichEditToolBar::OnCenter}, {CRichEditToolBar::kLeft}, PFA_CENTER},
      {{&CRichEditToolBar::OnSubscript}, {CRichEditToolBar::kSubscript}, 0},
      {{&CRichEditToolBar::OnSubscript, &CRichEditToolBar::OnSuperscript}, {CRichEditToolBar::kSuperscript}, 0},
      {{&CRichEditToolBar::OnSuperscript, &CRichEditToolBar::OnSubscript}, {CRichEditToolBar::kSubscript}, 0},
  };
  const UINT buttons[] = {CRichEditToolBar::kLeft, CRichEditToolBar::kCentre, CRichEditToolBar::kRight,
                          CRichEditToolBar::kSubscript, CRichEditToolBar::kSuperscript};
  for (size_t i = 0; i < std::size(cases); ++i) {
    // One editor serves all the cases, so the buttons are cleared by hand, or one case's pushed
    // button would show up in the next.
    for (UINT id : buttons) bar.Button(id).SetPushed(false);
    Control().SetSel(0, -1);
    // The handlers are called directly, in order, so the last click decides which button of a pair
    // stays pushed.
    for (Click click : cases[i].clicks) (bar.*click)();
    for (UINT id : buttons) {
      const bool expected = std::find(cases[i].pushed.begin(), cases[i].pushed.end(), id) != cases[i].pushed.end();
      EXPECT_EQ(bar.Button(id).IsPushed(), expected) << "case " << i << " button " << id;
    }
    if (cases[i].alignment) {
      PARAFORMAT2 paragraph;
      editor->GetParaFormat(paragraph);
      EXPECT_EQ(paragraph.wAlignment, cases[i].alignment) << "case " << i;
    }
  }
  // The script buttons format the selection: superscript alone is left after the last case but one.
  Control().SetSel(0, -1);
  bar.Button(CRichEditToolBar::kSuperscript).SetPushed(false);
  // Here the text's own format is checked, not the buttons: turning one script on must take the
  // other off the same selection.
  bar.OnSuperscript();
  EXPECT_TRUE(editor->IsSuperscript());
  EXPECT_FALSE(editor->IsSubscript());
  bar.OnSubscript();
  EXPECT_TRUE(editor->IsSubscript());
  EXPECT_FALSE(editor->IsSuperscript());
}

TEST_F(RichEditTest, TheSizeListShowsScaledSizesAndAppliesTheRealOne) {
  IAnnotation4Base* text = PlainText(QStringLiteral("ab"), 100, 100);
  float l = 0, t = 0, r = 0, b = 0;
  text->GetRect(&l, &t, &r, &b);
  // Half the width gives scale 0.5, so the list has the 14 rows of the half-scale map, and row 1
  // shows 5 for the real size 9.
  text->SetRect(l, t, l + (r - l) * 0.5f, b);
  Edit(text);
  CRichEditToolBar& bar = editor->Toolbar();
  ASSERT_EQ(bar.SizeList().GetCount(), 14);
  EXPECT_EQ(bar.SizeList().GetLBText(1), QStringLiteral("5"));
  Control().SetSel(0, -1);
  bar.SizeList().SetCurSel(1);
  // Called by hand, because selecting a row from code sends no notification.
  bar.OnSizeChosen();
  CFontInfoProp font;
  ASSERT_EQ(editor->GetSelectionProperty(font), S_OK);
  EXPECT_FLOAT_EQ(font.Value().size, 9.0f);
  // The state shows the real size's row again.
  bar.SizeList().SetCurSel(-1);
  editor->SetFocus();
  // Works from the text back to the list: the real size 9 must find row 1 again after the
  // selection was cleared.
  bar.UpdateState();
  EXPECT_EQ(bar.SizeList().GetCurSel(), 1);
}

TEST_F(RichEditTest, AFaceTheMachineLacksShowsItsStandInAndStaysAsWritten) {
  Edit(PlainText(QStringLiteral("ab"), 100, 100));  // in "Arial"
  CRichEditToolBar& bar = editor->Toolbar();
  Control().SetSel(0, 2);
  editor->SetFocus();
  bar.UpdateState();
  // Checked first because the row is used as an index in the next line.
  ASSERT_GE(bar.FontList().GetCurSel(), 0);
  EXPECT_EQ(bar.FontList().GetLBText(bar.FontList().GetCurSel()), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(GetRichEditModel(Control().m_hWnd)->GetCharFormat(0).szFaceName, QStringLiteral("Arial"));
}

TEST_F(RichEditTest, ClosingTheToolbarEndsEditing) {
  Edit(PlainText(QStringLiteral("ab"), 100, 100));
  ASSERT_TRUE(editor->Toolbar().m_hWnd);
  EXPECT_EQ(editor->Toolbar().GetWindowText(), QStringLiteral("Fonts"));
  // The page drops the editor when editing ends.
  host.onEnd = [this] {
    // The editor goes away while its toolbar is still handling the close message, so the code that
    // runs after the host's callback must not touch it again. Clearing the pointer keeps TearDown
    // from releasing it twice.
    editor->Release();
    editor = nullptr;
  };
  // Sent and not posted, so the whole close has run by the time the checks below are reached.
  editor->Toolbar().SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_EQ(host.endedFromToolbar, 1);
  EXPECT_EQ(editor, nullptr);
  EXPECT_EQ(host.forgotten, 1);
}

TEST_F(RichEditTest, TheFontListReturnsToTheRememberedRowAndWidensItsDropDown) {
  Edit(PlainText(QStringLiteral("ab"), 100, 100));
  CFontPreviewCombo& list = editor->Toolbar().FontList();
  ASSERT_GT(list.GetCount(), 1);
  const int faces = list.GetCount();
  // The user picks row 1: it is remembered.
  list.SetCurSel(1);
  // The combo's notification is built by hand, as SetCurSel sends none: control id in the low
  // word, notification code in the high word, the list's handle in lParam.
  editor->Toolbar().SendMessage(WM_COMMAND, MAKEWPARAM(CFontPreviewCombo::kControlId, CBN_SELCHANGE),
                                reinterpret_cast<LPARAM>(list.m_hWnd));
  EXPECT_EQ(list.RememberedRow(), 1);
  // The state update selects another row without a notification; losing the focus undoes it.
  list.SetCurSel(0);
  // Row 0 was never announced, so the remembered row is still 1, and the loss of focus must bring
  // it back.
  editor->Toolbar().SendMessage(WM_COMMAND, MAKEWPARAM(CFontPreviewCombo::kControlId, CBN_KILLFOCUS),
                                reinterpret_cast<LPARAM>(list.m_hWnd));
  EXPECT_EQ(list.GetCurSel(), 1);
  editor->Toolbar().SendMessage(WM_COMMAND, MAKEWPARAM(CFontPreviewCombo::kControlId, CBN_DROPDOWN),
                                reinterpret_cast<LPARAM>(list.m_hWnd));
  EXPECT_GT(list.WidestFace(), 0);
  // The widest face is measured when the list drops down, so this holds only after the
  // CBN_DROPDOWN above.
  EXPECT_GE(list.GetDroppedWidth(), list.WidestFace() + CFontPreviewCombo::kDropDownSlack);
  // A second placement moves the list without filling it again.
  list.CreateOrMove(CRect(4, 4, 100, 200), &editor->Toolbar());
  EXPECT_EQ(list.GetCount(), faces);
}

}  // namespace
