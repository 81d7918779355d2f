/*
 * Drives the controls from two sides, as a program does through their classes and messages and as
 * a person does through the Qt widgets beneath them, and compares what they hold with what their
 * parent was told. CParent keeps the commands and notifications it receives in order of arrival
 * and paints owner-drawn items, so a test can check which changes are reported and which are not.
 * The records grow until a test clears them, which it does ahead of a step whose reports it counts
 * from zero. Tests that need other answers from the parent, for colours, scrolling or tool tips,
 * derive one of their own from it.
 */
#include "platform/ui/controls.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/pump.h"
#include "platform/ui/tooltips.h"
#include "platform/win/gdi.h"
#include "support/ui_test.h"

namespace {

using testing_support::Click;
using testing_support::SendKey;
using testing_support::WidgetOf;

// One recorded message: the id of the control that sent it and its notification code. Both
// WM_COMMAND and WM_NOTIFY are reduced to this form.
struct CNote {
  UINT id = 0;
  UINT code = 0;
  // Lets EXPECT_EQ compare whole vectors, so a test checks the order and the number of messages in
  // one step.
  bool operator==(const CNote& o) const { return id == o.id && code == o.code; }
};

// A parent that keeps the WM_COMMAND and WM_NOTIFY its controls send.
class CParent : public CWnd {
 public:
  std::vector<CNote> commands, notes;
  // Copies, since the structure belongs to the sender and need not outlive the message.
  std::vector<NMLISTVIEW> listChanges;
  // The answer to TVN_SELCHANGING: true keeps a tree's selection where it is.
  bool refuseSelection = false;
  std::vector<UINT> drawnItems;
  QImage ownerPicture;  // drawn over the black item when set

  // Counts by code alone, whichever control sent the message; adding the comparison counts 1 for a
  // match.
  size_t Commands(UINT code) const {
    size_t n = 0;
    for (const CNote& c : commands) n += c.code == code;
    return n;
  }
  size_t Notes(UINT code) const {
    size_t n = 0;
    for (const CNote& c : notes) n += c.code == code;
    return n;
  }

 protected:
  // Messages are recorded before the base class sees them, and most still go on to it. Two are
  // answered here and end early: the question whether a tree may change its selection, and the
  // drawing of an owner-drawn item.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // lParam is the control's window. It is zero for a menu or an accelerator, and such commands
    // are not kept.
    if (message == WM_COMMAND && lParam) commands.push_back({LOWORD(wParam), HIWORD(wParam)});
    if (message == WM_NOTIFY) {
      auto* h = reinterpret_cast<NMHDR*>(lParam);
      notes.push_back({static_cast<UINT>(h->idFrom), h->code});
      if (h->code == LVN_ITEMCHANGED) listChanges.push_back(*reinterpret_cast<NMLISTVIEW*>(lParam));
      if (h->code == TVN_SELCHANGINGW) return refuseSelection ? TRUE : FALSE;
    }
    if (message == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      drawnItems.push_back(dis->CtlID);
      RECT r = dis->rcItem;
      FillRect(dis->hDC, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      // Drawn at a point and not into a rectangle, so the picture takes its size from its own
      // device pixel ratio: 16 pixels at a ratio of 2 cover 8 units.
      if (!ownerPicture.isNull()) platform::DCPainter(dis->hDC)->drawImage(QPointF(r.left, r.top), ownerPicture);
      return TRUE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class Controls : public testing_support::UiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"Parent", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
  }
  // The controls are locals of the tests, so their objects are already gone when the parent's
  // window is destroyed here.
  void TearDown() override {
    parent.DestroyWindow();
    UiTest::TearDown();
  }
  CParent parent;
};

TEST_F(Controls, ButtonsReportClicksAndKeepTheirChecks) {
  CButton push, check, radioA, radioB, owner;
  ASSERT_TRUE(push.Create(u"&Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{0, 0, 80, 24}, &parent, 1));
  ASSERT_TRUE(check.Create(u"Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, RECT{0, 30, 80, 50}, &parent, 2));
  // WS_GROUP opens a group, and the next radio button, created without it, joins that group. The
  // order of creation therefore matters.
  ASSERT_TRUE(radioA.Create(u"A", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, RECT{0, 60, 80, 80}, &parent, 3));
  ASSERT_TRUE(radioB.Create(u"B", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, RECT{0, 90, 80, 110}, &parent, 4));
  ASSERT_TRUE(owner.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{100, 0, 140, 40}, &parent, 5));

  auto* button = qobject_cast<QAbstractButton*>(WidgetOf(push));
  ASSERT_NE(button, nullptr);
  button->click();
  EXPECT_EQ(parent.commands, (std::vector<CNote>{{1, BN_CLICKED}}));
  parent.commands.clear();
  // The click by message must report exactly what the click on the widget did: one BN_CLICKED.
  push.SendMessage(BM_CLICK);
  EXPECT_EQ(parent.commands, (std::vector<CNote>{{1, BN_CLICKED}}));

  EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
  qobject_cast<QAbstractButton*>(WidgetOf(check))->click();
  EXPECT_EQ(check.GetCheck(), BST_CHECKED) << "an automatic check box checks itself";
  check.SetCheck(BST_UNCHECKED);
  EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);

  // A is clicked first so that B's click has a check to take away.
  radioA.SendMessage(BM_CLICK);
  radioB.SendMessage(BM_CLICK);
  EXPECT_EQ(radioA.GetCheck(), BST_UNCHECKED) << "the group's other button lost its check";
  EXPECT_EQ(radioB.GetCheck(), BST_CHECKED);

  owner.UpdateWindow();
  // Grabbing the widget makes it paint. The pixel looked at below, (20, 20), is the middle of the
  // 40 by 40 button.
  QImage shot = WidgetOf(owner)->grab().toImage();
  EXPECT_NE(std::find(parent.drawnItems.begin(), parent.drawnItems.end(), 5u), parent.drawnItems.end());
  EXPECT_EQ(QColor(shot.pixel(20, 20)), QColor(Qt::black)) << "the parent drew it";
}

// An owner-drawn item is drawn at the screen's resolution: on a screen of two device pixels a
// unit, a picture of that ratio the owner draws keeps its own pixels (one in two lit), not a
// picture of the item at one pixel a unit scaled up.
TEST_F(Controls, AnOwnerDrawnItemIsDrawnAtTheScreensResolution) {
  constexpr int kPixels = 16;
  QImage checkered(kPixels, kPixels, QImage::Format_RGB32);
  // Neighbouring pixels differ everywhere, so scaling the picture or moving it by one pixel would
  // show up in the count below.
  for (int y = 0; y < kPixels; ++y)
    for (int x = 0; x < kPixels; ++x) checkered.setPixel(x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000);
  checkered.setDevicePixelRatio(2);
  parent.ownerPicture = checkered;
  CButton owner;
  ASSERT_TRUE(owner.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{100, 0, 140, 40}, &parent, 5));
  QWidget* widget = WidgetOf(owner);
  // Twice the widget's size in pixels with a ratio of 2, so 40 units become 80 pixels. Rendering
  // into this image makes the result independent of the ratio of the display the test runs on.
  QImage screen(widget->size() * 2, QImage::Format_RGB32);
  screen.setDevicePixelRatio(2);
  widget->render(&screen);
  // Counts the pixels that differ in the picture's 16 by 16 corner. The mask drops the alpha byte,
  // so just the colours are compared.
  int wrong = 0;
  for (int y = 0; y < kPixels; ++y)
    for (int x = 0; x < kPixels; ++x) wrong += (screen.pixel(x, y) & 0xFFFFFF) != ((x + y) % 2 ? 0xFFFFFFu : 0u);
  EXPECT_EQ(wrong, 0);
  parent.ownerPicture = QImage();
}

// The columns of a static's widget that hold ink (anything darker than the background).
std::pair<int, int> InkColumns(QWidget* widget) {
  const QImage shot = widget->grab().toImage();
  // Without ink these values come back unchanged, the width and -1, so a caller has to check that
  // last is not negative before it uses the pair.
  int first = shot.width(), last = -1;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (qGray(shot.pixel(x, y)) < 128) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  return {first, last};
}

TEST_F(Controls, StaticsInAMirroredWindowSwapTheirSides) {
  // The window style is given to the box around the static and the alignment to the static itself,
  // so the last two rows show that the text follows the direction of its parent window.
  const struct {
    DWORD exStyle;
    DWORD align;
    bool atRight;
  } cases[] = {
      {0, SS_LEFT, false},
      {0, SS_RIGHT, true},
      {WS_EX_LAYOUTRTL, SS_LEFT, true},
      {WS_EX_LAYOUTRTL, SS_RIGHT, false},
  };
  for (const auto& k : cases) {
    CWnd box;
    ASSERT_TRUE(box.CreateEx(k.exStyle, nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 40}, &parent, 9));
    CStatic text;
    ASSERT_TRUE(text.Create(u"Saved", WS_CHILD | WS_VISIBLE | k.align, RECT{0, 0, 300, 30}, &box, 10));
    const auto [first, last] = InkColumns(WidgetOf(text));
    // Without ink, first would be the full width and look like text at the right.
    ASSERT_GE(last, 0) << "the text shows";
    // The static is 300 wide, so 150 is its middle. Both edges of the ink are compared with it,
    // which means the whole word has to lie in one half.
    EXPECT_EQ(first > 150, k.atRight) << "exStyle " << k.exStyle << ", style " << k.align;
    EXPECT_EQ(last > 150, k.atRight);
    box.DestroyWindow();
  }
}

TEST_F(Controls, EditsReportChangesFromThePersonAndFromTheProgram) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, RECT{0, 0, 200, 22}, &parent, 10));
  edit.SetWindowText(QStringLiteral("hello"));
  EXPECT_EQ(parent.Commands(EN_CHANGE), 1u) << "WM_SETTEXT changes it too";
  EXPECT_EQ(edit.GetWindowText(), QStringLiteral("hello"));
  // The end is not included: 1 to 3 selects the "el" of "hello", which ReplaceSel then turns into
  // "hELlo".
  edit.SetSel(1, 3);
  int start = 0, end = 0;
  edit.GetSel(start, end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 3);
  edit.ReplaceSel(QStringLiteral("EL"));
  EXPECT_EQ(edit.GetWindowText(), QStringLiteral("hELlo"));
  parent.commands.clear();
  edit.SetFocus();
  SendKey(WidgetOf(edit), Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  EXPECT_EQ(parent.Commands(EN_CHANGE), 1u);
  EXPECT_TRUE(edit.GetModify());
  edit.SetLimitText(3);
  edit.SetWindowText(QStringLiteral("abc"));
  // The text fills the limit of 3 exactly and the caret stands behind it with nothing selected, so
  // a typed letter could only make the text longer.
  edit.SetSel(3, 3);
  // SetWindowText has just reported a change of its own; it is cleared so that the refused key is
  // counted alone.
  parent.commands.clear();
  SendKey(WidgetOf(edit), Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
  EXPECT_EQ(edit.GetWindowText(), QStringLiteral("abc")) << "the limit holds";
  EXPECT_EQ(parent.Commands(EN_CHANGE), 0u);
}

TEST_F(Controls, ComboBoxesFindByPrefixKeepItemDataAndReportOnlyThePersonsChoice) {
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, RECT{0, 0, 150, 200}, &parent, 20));
  // Sorted, these become Eraser 0, Highlighter 1 and Pen 2, which the indexes below rely on.
  combo.AddString(QStringLiteral("Pen"));
  combo.AddString(QStringLiteral("Highlighter"));
  combo.AddString(QStringLiteral("Eraser"));
  EXPECT_EQ(combo.GetCount(), 3);
  EXPECT_EQ(combo.GetLBText(0), QStringLiteral("Eraser")) << "sorted";
  EXPECT_EQ(combo.FindString(-1, QStringLiteral("hi")), 1) << "a prefix, without case";
  // The exact search ignores case too but wants the whole text: "pen" finds Pen, "Pe" finds
  // nothing.
  EXPECT_EQ(combo.FindStringExact(-1, QStringLiteral("pen")), 2);
  EXPECT_EQ(combo.FindStringExact(-1, QStringLiteral("Pe")), CB_ERR);
  combo.SetItemData(2, 0x1234);
  EXPECT_EQ(combo.GetItemData(2), 0x1234u);
  EXPECT_EQ(combo.GetCurSel(), CB_ERR);
  combo.SetCurSel(1);
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_EQ(parent.Commands(CBN_SELCHANGE), 0u) << "the program's selection is not reported";
  RECT r;
  combo.GetWindowRect(&r);
  EXPECT_LT(r.bottom - r.top, 40) << "the window is the selection field; the height given is the list's";
  EXPECT_EQ(WidgetOf(combo)->height(), r.bottom - r.top);
  // The person picks an item.
  auto* box = qobject_cast<QComboBox*>(WidgetOf(combo));
  ASSERT_NE(box, nullptr);
  // Setting the index is what a program does as well. Qt emits activated when a person chooses, so
  // the test emits it by hand.
  box->setCurrentIndex(2);
  emit box->activated(2);
  EXPECT_GE(parent.Commands(CBN_SELCHANGE), 1u);
  EXPECT_EQ(combo.GetCurSel(), 2);
}

TEST_F(Controls, ExtendedComboBoxesKeepImagesAndValuesAndReportTheEndOfEditing) {
  CComboBoxEx combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, RECT{0, 0, 150, 200}, &parent, 21));
  EXPECT_TRUE(combo.HasEditField());
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  HICON icon = platform::CreateIconFromImage(red);
  ImageList_AddIcon(images, icon);
  // The image list keeps its own copy of the picture, so the icon can go at once.
  DestroyIcon(icon);
  // The answer is the list set before, and there was none.
  EXPECT_EQ(combo.SetImageList(images), nullptr);
  std::u16string pen = u"Pen", eraser = u"Eraser";
  COMBOBOXEXITEMW item;
  item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_LPARAM;
  // An index of -1 appends the item at the end.
  item.iItem = -1;
  item.pszText = pen.data();
  item.iImage = 0;
  item.lParam = 77;
  EXPECT_EQ(combo.InsertItem(&item), 0);
  item.iItem = 0;
  item.pszText = eraser.data();
  item.iImage = 5;  // no such image: the item shows none
  EXPECT_EQ(combo.InsertItem(&item), 0) << "inserted before Pen";
  EXPECT_EQ(combo.GetLBText(1), QStringLiteral("Pen"));
  auto* box = qobject_cast<QComboBox*>(WidgetOf(combo));
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->itemIcon(1).isNull());
  EXPECT_TRUE(box->itemIcon(0).isNull());

  // Reading an item: its value, and its text cut to the buffer.
  WCHAR text[3] = {};
  COMBOBOXEXITEMW read;
  read.mask = CBEIF_TEXT | CBEIF_LPARAM | CBEIF_IMAGE;
  read.iItem = 1;
  read.pszText = text;
  read.cchTextMax = 3;
  ASSERT_TRUE(combo.GetItem(&read));
  EXPECT_EQ(QString::fromUtf16(text), QStringLiteral("Pe"));
  EXPECT_EQ(read.lParam, 77);
  EXPECT_EQ(read.iImage, 0);
  // Two items are in the box, so index 2 is one past the last and GetItem has to fail.
  read.iItem = 2;
  EXPECT_FALSE(combo.GetItem(&read));
  // The answer is the number of items left. Pen moves from index 1 to 0, where it is read next.
  EXPECT_EQ(combo.DeleteItem(0), 1);
  read.iItem = 0;
  ASSERT_TRUE(combo.GetItem(&read));
  EXPECT_EQ(read.lParam, 77) << "the values move with their items";

  // Typing, then leaving the field, reports the end of editing.
  QLineEdit* edit = box->lineEdit();
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  SendKey(edit, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  EXPECT_TRUE(combo.HasEditChanged());
  // The event goes straight to the field, so no other widget has to take the focus.
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(edit, &out);
  EXPECT_EQ(parent.Notes(CBEN_ENDEDIT), 1u);
  EXPECT_FALSE(combo.HasEditChanged());
  // Return reports the end of editing as well, even though nothing was typed since the last
  // report.
  SendKey(edit, Qt::Key_Return);
  EXPECT_EQ(parent.Notes(CBEN_ENDEDIT), 2u);
  // The box goes before the list of images it shows; the list stays the property of the code that
  // made it and is freed here.
  combo.DestroyWindow();
  ImageList_Destroy(images);
}

// A parent that colours the text of its control 31.
class CColouringParent : public CParent {
 protected:
  // Null leaves a control with its own colours. For control 31 the text colour is set in the DC
  // the control then paints with, and the brush returned is a stock object, which nobody has to
  // free.
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) override {
    if (!control || control->GetDlgCtrlID() != 31 || ctlColor != CTLCOLOR_STATIC) return nullptr;
    dc->SetTextColor(RGB(255, 0, 0));
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  }
};

TEST_F(Controls, ControlsPaintInTheColoursTheirParentChooses) {
  CColouringParent owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, u"Owner", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
  CStatic red, plain;
  ASSERT_TRUE(red.Create(u"Warning text", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 20}, &owner, 31));
  ASSERT_TRUE(plain.Create(u"Plain text", WS_CHILD | WS_VISIBLE, RECT{0, 30, 200, 50}, &owner, 32));
  // The largest lead of red over the stronger of the two other channels: pure red gives 255, while
  // black, white and grey give 0. The limits below leave room for smoothed text edges.
  auto reddest = [](QWidget* w) {
    const QImage image = w->grab().toImage();
    int best = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        best = std::max(best, c.red() - std::max(c.green(), c.blue()));
      }
    return best;
  };
  EXPECT_GT(reddest(WidgetOf(red)), 150);
  EXPECT_LT(reddest(WidgetOf(plain)), 30);
  owner.DestroyWindow();
}

TEST_F(Controls, ListBoxesSortSelectAndPlaceTheirItems) {
  CListBox list;
  // LBS_NOTIFY is what makes the box report LBN_SELCHANGE to its parent.
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT | WS_VSCROLL, RECT{0, 0, 150, 120}, &parent, 30));
  // Sorted, the items are alpha, bravo, charlie and delta, at 0 to 3.
  for (const char* s : {"delta", "alpha", "charlie", "bravo"}) list.AddString(QString::fromLatin1(s));
  EXPECT_EQ(list.GetText(1), QStringLiteral("bravo"));
  EXPECT_EQ(list.FindString(-1, QStringLiteral("ch")), 2);
  list.SetItemData(3, 99);
  EXPECT_EQ(list.GetItemData(3), 99u);
  RECT first, second;
  ASSERT_NE(list.GetItemRect(0, &first), LB_ERR);
  list.GetItemRect(1, &second);
  EXPECT_EQ(second.top, first.bottom) << "items follow each other";
  EXPECT_EQ(first.left, 0);
  EXPECT_EQ(list.SetCurSel(2), 2);
  EXPECT_EQ(parent.Commands(LBN_SELCHANGE), 0u);
  // Starts as TRUE so that the check below fails if the call does not write it.
  BOOL outside = TRUE;
  EXPECT_EQ(list.ItemFromPoint(CPoint(5, second.top + 1), outside), 1u);
  EXPECT_FALSE(outside);
  // A click selects and reports.
  auto* view = qobject_cast<QAbstractItemView*>(WidgetOf(list));
  ASSERT_NE(view, nullptr);
  // Mouse events of a Qt item view go to its viewport. The point lies in item 1 while item 2 is
  // selected, so the click is a real change.
  Click(view->viewport(), QPoint(5, second.top + 2));
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_EQ(parent.Commands(LBN_SELCHANGE), 1u);
  list.DeleteString(0);
  EXPECT_EQ(list.GetCount(), 3);
}

// Receives the data of two items, not their indexes. With 0 and 2 the result is 2, which is
// positive and puts the item with 2 first. The difference is cut to int, so the values must stay
// small.
int ByDataDescending(LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }

TEST_F(Controls, ListViewsHoldColumnsItemsAndStatesAndSortByTheProgramsOrder) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, RECT{0, 0, 300, 200}, &parent, 40));
  EXPECT_EQ(list.InsertColumn(0, QStringLiteral("Name"), LVCFMT_LEFT, 120), 0);
  EXPECT_EQ(list.InsertColumn(1, QStringLiteral("Size"), LVCFMT_RIGHT, 60), 1);
  EXPECT_EQ(list.GetColumnWidth(1), 60);
  for (int i = 0; i < 3; ++i) {
    int at = list.InsertItem(i, QStringLiteral("item %1").arg(i));
    list.SetItemText(at, 1, QString::number(i * 10));
    // The value the sort compares later; it equals the number in the item's text.
    list.SetItemData(at, static_cast<DWORD_PTR>(i));
  }
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetItemText(2, 1), QStringLiteral("20"));
  // The list of changes is not cleared here, so its size of 1 below also shows that filling the
  // list reported no changed item.
  parent.notes.clear();
  list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ASSERT_EQ(parent.listChanges.size(), 1u);
  EXPECT_EQ(parent.listChanges[0].iItem, 1);
  EXPECT_EQ(parent.listChanges[0].uNewState & LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(parent.listChanges[0].uOldState & LVIS_SELECTED, 0u);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
  EXPECT_EQ(list.GetSelectedCount(), 1u);
  // Turns 0, 1, 2 into 2, 1, 0. The selected item is the one in the middle and so keeps its index.
  ASSERT_TRUE(list.SortItems(ByDataDescending, 0));
  EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("item 2"));
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1) << "item 1 stays selected in the middle";
  RECT r;
  ASSERT_TRUE(list.GetItemRect(0, &r, LVIR_BOUNDS));
  UINT flags = 0;
  EXPECT_EQ(list.HitTest(CPoint(r.left + 5, (r.top + r.bottom) / 2), &flags), 0);
  EXPECT_NE(flags & LVHT_ONITEM, 0u);
  list.DeleteItem(0);
  EXPECT_EQ(list.GetItemCount(), 2);
}

TEST_F(Controls, TreeViewsInsertNavigateAndLetTheParentRefuseASelection) {
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, RECT{0, 0, 200, 200}, &parent, 50));
  HTREEITEM fruit = tree.InsertItem(QStringLiteral("Fruit"), 0, 0);
  HTREEITEM pear = tree.InsertItem(QStringLiteral("Pear"), 0, 0, fruit, TVI_SORT);
  // Inserted after Pear, yet TVI_SORT places it before Pear among the children of Fruit.
  HTREEITEM apple = tree.InsertItem(QStringLiteral("Apple"), 0, 0, fruit, TVI_SORT);
  HTREEITEM tools = tree.InsertItem(QStringLiteral("Tools"), 0, 0);
  EXPECT_EQ(tree.GetCount(), 4u);
  EXPECT_EQ(tree.GetRootItem(), fruit);
  EXPECT_EQ(tree.GetNextSiblingItem(fruit), tools);
  EXPECT_EQ(tree.GetChildItem(fruit), apple) << "sorted";
  EXPECT_EQ(tree.GetNextSiblingItem(apple), pear);
  EXPECT_EQ(tree.GetParentItem(pear), fruit);
  EXPECT_EQ(tree.GetParentItem(fruit), nullptr);
  tree.SetItemData(pear, 7);
  EXPECT_EQ(tree.GetItemData(pear), 7u);

  parent.notes.clear();
  ASSERT_TRUE(tree.SelectItem(tools));
  EXPECT_EQ(tree.GetSelectedItem(), tools);
  // The question comes first and the report second; when the parent refuses, as below, the
  // question is the one message sent.
  EXPECT_EQ(parent.notes, (std::vector<CNote>{{50, TVN_SELCHANGINGW}, {50, TVN_SELCHANGEDW}}));
  parent.refuseSelection = true;
  parent.notes.clear();
  tree.SelectItem(apple);
  EXPECT_EQ(tree.GetSelectedItem(), tools) << "the parent refused";
  EXPECT_EQ(parent.notes, (std::vector<CNote>{{50, TVN_SELCHANGINGW}}));

  parent.notes.clear();
  ASSERT_TRUE(tree.Expand(fruit, TVE_EXPAND));
  EXPECT_NE(tree.GetItemState(fruit, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
  EXPECT_TRUE(parent.notes.empty()) << "TVM_EXPAND tells the parent nothing";
  // The person collapses it.
  auto* widget = qobject_cast<QTreeWidget*>(WidgetOf(tree));
  ASSERT_NE(widget, nullptr);
  // Collapsing through the widget stands for the person's click and is reported, unlike the
  // expansion by the program above.
  widget->collapseItem(widget->topLevelItem(0));
  EXPECT_EQ(parent.notes, (std::vector<CNote>{{50, TVN_ITEMEXPANDINGW}, {50, TVN_ITEMEXPANDEDW}}));
  EXPECT_EQ(tree.GetItemState(fruit, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
  ASSERT_TRUE(tree.DeleteItem(fruit));
  // Four items less Fruit, Apple and Pear leave Tools.
  EXPECT_EQ(tree.GetCount(), 1u) << "with its children";
}

TEST_F(Controls, ProgressBarsKeepTheirPositionInTheirRange) {
  CProgressCtrl bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 20}, &parent, 60));
  // Start at a value that is neither bound, so both have to be written by the call.
  int lower = -1, upper = -1;
  bar.GetRange(lower, upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 100) << "the default range";
  bar.SetRange32(0, 1000);
  EXPECT_EQ(bar.SetPos(250), 0) << "answers the old position";
  EXPECT_EQ(bar.GetPos(), 250);
  bar.SetPos(5000);
  EXPECT_EQ(bar.GetPos(), 1000) << "held in the range";
  bar.SetPos(-5);
  EXPECT_EQ(bar.GetPos(), 0);
  // Like SetPos, OffsetPos answers the position before the move.
  EXPECT_EQ(bar.OffsetPos(30), 0);
  EXPECT_EQ(bar.GetPos(), 30);
  // From 30 the first step reaches 530 and the second 1030. That is 30 past the upper bound of
  // 1000, so the bar ends at 30 again.
  bar.SetStep(500);
  bar.StepIt();
  bar.StepIt();
  EXPECT_EQ(bar.GetPos(), 30) << "stepping past the end wraps to the start";
}

TEST_F(Controls, ScrollBarControlsReportThumbMovesToTheirParent) {
  struct CScrollParent : CParent {
    std::vector<std::pair<int, int>> scrolls;
    // Records the scroll code and leaves the bar alone, which is why its position is still 5 after
    // the key.
    void OnHScroll(UINT code, UINT pos, CScrollBar*) override { scrolls.emplace_back(code, pos); }
  } owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, u"", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
  CScrollBar bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, RECT{0, 0, 200, 17}, &owner, 70));
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMax = 49;
  si.nPage = 10;
  si.nPos = 5;
  bar.SetScrollInfo(&si);
  EXPECT_EQ(bar.GetScrollPos(), 5);
  // The last position that still fills a page: 49 - 10 + 1 = 40.
  EXPECT_EQ(bar.GetScrollLimit(), 40);
  SendKey(WidgetOf(bar), Qt::Key_Right);
  ASSERT_FALSE(owner.scrolls.empty());
  EXPECT_EQ(owner.scrolls[0].first, SB_LINEDOWN);
  EXPECT_EQ(owner.scrolls.back().first, SB_ENDSCROLL);
  EXPECT_EQ(bar.GetScrollPos(), 5) << "the parent moves the position";
  owner.DestroyWindow();
}

TEST_F(Controls, ToolTipsAskTheWindowForTheTextOfTheToolUnderTheMouse) {
  struct CTipParent : CParent {
    std::vector<UINT_PTR> asked;
    // The code in the header is checked before the other fields are used, since they belong to
    // this one notification.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
      if (info->hdr.code == TTN_NEEDTEXTW) {
        asked.push_back(info->hdr.idFrom);
        EXPECT_NE(info->uFlags & TTF_IDISHWND, 0u);
        // The text is a literal, so it is still there when the tool tip reads it after the handler
        // has returned.
        info->lpszText = const_cast<LPWSTR>(u"Next page");
        return TRUE;
      }
      return CWnd::OnNotify(wParam, lParam, result);
    }
  } owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, u"", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
  CButton button;
  ASSERT_TRUE(button.Create(u"Next", WS_CHILD | WS_VISIBLE, RECT{10, 10, 90, 40}, &owner, 80));
  ASSERT_TRUE(owner.EnableToolTips(TRUE));
  EXPECT_NE(platform::ui::ToolTipWindowOf(owner), nullptr);
  // Sends Qt's tool tip event directly, without the wait for a resting mouse. The event needs the
  // point both in the widget and on the screen.
  auto hover = [](QWidget* w, QPoint at) {
    QHelpEvent e(QEvent::ToolTip, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &e);
  };
  hover(WidgetOf(button), QPoint(10, 10));
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Next page"));
  ASSERT_EQ(owner.asked.size(), 1u);
  EXPECT_EQ(reinterpret_cast<HWND>(owner.asked[0]), button.m_hWnd) << "TTF_IDISHWND: the id is the tool's window";
  // The button covers 10 to 90 across and 10 to 40 down, so this point meets the bare window and
  // no text is asked for.
  hover(WidgetOf(owner), QPoint(200, 80));
  EXPECT_EQ(owner.asked.size(), 1u) << "no tool there";
  owner.DestroyWindow();
}

}  // namespace
