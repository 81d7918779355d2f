/*
 * Tests menus from their handles down to the Qt widgets that show them. Items are first built and
 * changed through the menu calls alone. Popups are then answered by a script that stands in for
 * the user, after the owner window had its chance to update them. Further tests attach a menu bar
 * to a window, reach the QMenuBar behind it and check messages, pixels and width, and the last one
 * loads a menu and an accelerator table from hand-written resource bytes. Chosen commands are
 * posted, so a test must pump messages before it looks for WM_COMMAND.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <string>

#include "platform/ui/menu.h"
#include "platform/ui/pump.h"
#include "platform/ui/script.h"
#include "platform/win/resources.h"
#include "support/ui_test.h"

namespace {

using platform::ui::CMenuItemSnapshot;
using platform::ui::CUiScript;
using testing_support::CRecordingWnd;
using testing_support::WidgetOf;

class Menus : public testing_support::UiTest {};

// The flags decide whether item is an id or a position. The buffer starts zeroed, so a lookup that
// writes nothing yields an empty string.
std::u16string TextOf(HMENU menu, UINT item, UINT flags) {
  WCHAR buffer[64] = {};
  GetMenuStringW(menu, item, buffer, 64, flags);
  return buffer;
}

TEST_F(Menus, ItemsAreReachedByIdOrPositionAndKeepTheirFlags) {
  HMENU popup = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(popup, MF_STRING, 10, u"&Open"));
  ASSERT_TRUE(AppendMenuW(popup, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuW(popup, MF_STRING | MF_GRAYED, 12, u"Close"));
  ASSERT_TRUE(AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Recent"));
  ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 20, u"One"));
  // Inserting at position 0 moves the others down. The order is now New (9), Open (10), the
  // separator, Close (12) and Recent, at positions 0 to 4, which the position-based checks below
  // rely on.
  ASSERT_TRUE(InsertMenuW(popup, 0, MF_BYPOSITION | MF_STRING, 9, u"New"));
  EXPECT_EQ(GetMenuItemCount(popup), 5);
  EXPECT_EQ(GetMenuItemID(popup, 0), 9u);
  EXPECT_EQ(GetMenuItemID(popup, 4), 0xFFFFFFFFu) << "a popup has no id";
  EXPECT_EQ(GetSubMenu(popup, 4), sub);
  EXPECT_EQ(TextOf(popup, 10, MF_BYCOMMAND), u"&Open");
  EXPECT_EQ(TextOf(popup, 20, MF_BYCOMMAND), u"One") << "by command also finds items of submenus";
  EXPECT_NE(GetMenuState(popup, 12, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_NE(GetMenuState(popup, 2, MF_BYPOSITION) & MF_SEPARATOR, 0u);
  // A missing item answers with every bit set, so testing it for a single flag would succeed;
  // callers must compare the whole value first.
  EXPECT_EQ(GetMenuState(popup, 99, MF_BYCOMMAND), 0xFFFFFFFFu);
  EXPECT_EQ(EnableMenuItem(popup, 12, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED) << "the previous state";
  // This mark is set so that the radio call below has something to take away: the group runs from
  // id 9 to 12, item 12 gets the mark and item 10 loses it.
  EXPECT_EQ(CheckMenuItem(popup, 10, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  ASSERT_TRUE(CheckMenuRadioItem(popup, 9, 12, 12, MF_BYCOMMAND));
  EXPECT_NE(GetMenuState(popup, 12, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(GetMenuState(popup, 10, MF_BYCOMMAND) & MF_CHECKED, 0u);

  MENUITEMINFOW info;
  // The mask names the fields that count. Text is not among them, so the item keeps its caption
  // while its type and data change.
  info.fMask = MIIM_FTYPE | MIIM_DATA;
  info.fType = MFT_STRING | MFT_RIGHTORDER | MFT_RIGHTJUSTIFY;
  info.dwItemData = 77;
  ASSERT_TRUE(SetMenuItemInfoW(popup, 10, FALSE, &info));
  MENUITEMINFOW got;
  got.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_ID;
  // The item was set by id 10 and is read by position 1, which shows that both ways reach the same
  // entry.
  ASSERT_TRUE(GetMenuItemInfoW(popup, 1, TRUE, &got));
  EXPECT_EQ(got.fType & MFT_RIGHTORDER, MFT_RIGHTORDER);
  EXPECT_EQ(got.dwItemData, 77u);
  EXPECT_EQ(got.wID, 10u);

  // The new id replaces the old one, so from here the item answers to 13 and no longer to 12.
  ASSERT_TRUE(ModifyMenuW(popup, 12, MF_BYCOMMAND | MF_STRING, 13, u"Quit"));
  EXPECT_EQ(TextOf(popup, 13, MF_BYCOMMAND), u"Quit");
  ASSERT_TRUE(RemoveMenu(popup, 4, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub)) << "RemoveMenu keeps the popup";
  // Four items were left after the removal, so the popup lands at position 4 again and the next
  // call can delete it there.
  ASSERT_TRUE(AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Recent"));
  ASSERT_TRUE(DeleteMenu(popup, 4, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub)) << "DeleteMenu destroys it";
  ASSERT_TRUE(DestroyMenu(popup));
  EXPECT_FALSE(IsMenu(popup));
}

TEST_F(Menus, ScriptedPopupsReturnTheChosenIdAfterTheOwnerUpdatedThem) {
  struct CUpdatingWnd : CRecordingWnd {
    // Runs as the popup opens, before the script's answer is taken, so item 2 is already greyed
    // when the script tries to choose it.
    void OnInitMenuPopup(CMenu* menu, UINT, BOOL) override { menu->EnableMenuItem(2, MF_BYCOMMAND | MF_GRAYED); }
  } owner;
  ASSERT_TRUE(owner.CreateTopLevel());
  owner.Watch({WM_COMMAND});
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, 1, u"First");
  AppendMenuW(popup, MF_STRING, 2, u"Second");
  CUiScript script;
  std::vector<CMenuItemSnapshot> seen;
  // The answers are used up in this order, one per TrackPopupMenu call: id 1, id 2, a dismissal,
  // and a function that keeps the items it was shown and picks the first.
  script.PopupMenu(1).PopupMenu(2).PopupMenu(0).PopupMenu([&](const std::vector<CMenuItemSnapshot>& items) {
    seen = items;
    return items[0].id;
  });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, 0, owner, nullptr), 1);
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 0) << "the owner disabled it";
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 0) << "dismissed";
  // Without TPM_RETURNCMD the result only tells success; the chosen id, 1, travels in the
  // WM_COMMAND checked after the pump.
  EXPECT_TRUE(TrackPopupMenu(popup, 0, 10, 10, 0, owner, nullptr));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[1].enabled) << "the script sees the menu as the owner left it";
  EXPECT_TRUE(owner.log.empty()) << "without TPM_RETURNCMD the command is posted";
  platform::ui::PumpWaitingMessages();
  ASSERT_EQ(owner.Count(WM_COMMAND), 1u);
  EXPECT_EQ(LOWORD(owner.log[0].wParam), 1);
  // The fifth call finds the script empty. It returns 0 like a dismissal, but is counted as
  // unanswered and still recorded among the requests.
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 0) << "no answer left";
  EXPECT_EQ(script.Unanswered(), 1);
  EXPECT_EQ(script.Requests().size(), 5u);
  EXPECT_EQ(script.Requests()[0].type & TPM_RIGHTBUTTON, TPM_RIGHTBUTTON);
  DestroyMenu(popup);
  owner.DestroyWindow();
}

// A window that measures and paints its owner-drawn menu items.
class COwnerDrawingWnd : public CRecordingWnd {
 public:
  // Ids are kept in call order, so a test can see both the sequence and an item handled twice.
  std::vector<UINT> measured, drawn;

 protected:
  void OnMeasureItem(int, LPMEASUREITEMSTRUCT mis) override {
    measured.push_back(mis->itemID);
    mis->itemWidth = 120;
    // Two items of this height explain the minimum of 60 that the test expects from the menu's
    // size hint.
    mis->itemHeight = 30;
  }
  void OnDrawItem(int, LPDRAWITEMSTRUCT dis) override {
    drawn.push_back(dis->itemID);
    RECT r = dis->rcItem;
    // itemData is the colour given when the item was appended. The brush belongs to this call and
    // must be deleted after the fill, or every repaint would leak one.
    HBRUSH brush = CreateSolidBrush(dis->itemData);
    FillRect(dis->hDC, &r, brush);
    DeleteObject(brush);
  }
};

TEST_F(Menus, OwnerDrawnItemsAreMeasuredAndDrawnByTheirOwner) {
  COwnerDrawingWnd frame;
  ASSERT_TRUE(frame.CreateTopLevel(RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  // For an owner-drawn item the last argument is not text but a value handed back as itemData,
  // hence the casts that carry a colour in a pointer.
  AppendMenuW(popup, MF_OWNERDRAW, 41, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(RGB(255, 0, 0))));
  AppendMenuW(popup, MF_OWNERDRAW, 42, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(RGB(0, 0, 255))));
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"&View");
  ASSERT_TRUE(SetMenu(frame, bar));
  EXPECT_EQ(GetMenu(frame), bar);

  auto* menuBar = WidgetOf(frame)->findChild<QMenuBar*>();
  ASSERT_NE(menuBar, nullptr);
  ASSERT_EQ(menuBar->actions().size(), 1);
  EXPECT_EQ(menuBar->actions()[0]->text(), QStringLiteral("&View"));
  QMenu* qmenu = menuBar->actions()[0]->menu();
  ASSERT_NE(qmenu, nullptr);
  frame.Watch({WM_INITMENU, WM_INITMENUPOPUP});
  // popup() returns at once, unlike exec(). Opening sends both init messages and has the items
  // measured, so their sizes are known before anything is drawn.
  qmenu->popup(QPoint(0, 20));
  EXPECT_EQ(frame.Messages(), (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP}));
  EXPECT_EQ(frame.measured, (std::vector<UINT>{41, 42}));
  EXPECT_GE(qmenu->sizeHint().height(), 60);
  // Grabbing renders the menu into an image, which makes the owner draw each item once; the centre
  // pixels then show whose colour landed where.
  QImage shot = qmenu->grab().toImage();
  EXPECT_EQ(frame.drawn, (std::vector<UINT>{41, 42}));
  const QRect first = qmenu->actionGeometry(qmenu->actions()[0]);
  const QRect second = qmenu->actionGeometry(qmenu->actions()[1]);
  EXPECT_EQ(QColor(shot.pixel(first.center())), QColor(Qt::red));
  EXPECT_EQ(QColor(shot.pixel(second.center())), QColor(Qt::blue));
  qmenu->hide();

  // A choice from the bar reaches the window as WM_COMMAND.
  frame.Watch({WM_COMMAND});
  qmenu->actions()[1]->trigger();
  platform::ui::PumpWaitingMessages();
  ASSERT_EQ(frame.Count(WM_COMMAND), 1u);
  // The low word is the item's id and the high word is 0, which marks a command that came from a
  // menu.
  EXPECT_EQ(frame.log[0].wParam, MAKEWPARAM(42, 0));
  // The bar is detached before it is destroyed, so the window does not keep a dead handle. The
  // popup goes with the bar and needs no call of its own.
  SetMenu(frame, nullptr);
  DestroyMenu(bar);
  frame.DestroyWindow();
}

TEST_F(Menus, TheMenuBarSpansTheWindowAfterItGrows) {
  CRecordingWnd frame;
  ASSERT_TRUE(frame.CreateTopLevel(RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&Help");
  ASSERT_TRUE(SetMenu(frame, bar));
  auto* menuBar = WidgetOf(frame)->findChild<QMenuBar*>();
  ASSERT_NE(menuBar, nullptr);
  EXPECT_EQ(menuBar->width(), WidgetOf(frame)->width());
  // As maximising does: the window grows, and the bar with it; so does a window made smaller.
  for (const int width : {900, 250}) {
    MoveWindow(frame, 0, 0, width, 400, TRUE);
    platform::ui::PumpWaitingMessages();
    // The bar is compared with the widget and not with 900 or 250, because the size given to
    // MoveWindow includes the window's frame.
    EXPECT_EQ(menuBar->width(), WidgetOf(frame)->width()) << width;
  }
  SetMenu(frame, nullptr);
  DestroyMenu(bar);
  frame.DestroyWindow();
}

TEST_F(Menus, MenuAndAcceleratorResourcesAreRead) {
  // MENUITEMTEMPLATE: the header (version, offset), then a popup ending the bar with two items.
  const std::vector<WORD> menu = {0, 0,
                                  MF_POPUP | 0x0080, u'&', u'F', 0,  // MF_END: the bar's last item
                                  MF_STRING, 5, u'A', 0,
                                  MF_GRAYED | 0x0080, 6, u'B', 0};
  // An accelerator entry is four words: flags, key, command and padding. The 0x0080 in the second
  // entry's flags marks it as the last.
  const std::vector<WORD> keys = {FVIRTKEY | FCONTROL, 'O', 5, 0, FVIRTKEY | 0x0080, VK_DELETE, 6, 0};
  HMODULE self = GetModuleHandleW(nullptr);
  auto bytes = [](const std::vector<WORD>& w) {
    return QByteArray(reinterpret_cast<const char*>(w.data()), static_cast<qsizetype>(w.size() * sizeof(WORD)));
  };
  // Both resources use number 9001; the type keeps them apart.
  platform::RegisterResource(self, RT_MENU, MAKEINTRESOURCEW(9001), bytes(menu));
  platform::RegisterResource(self, RT_ACCELERATOR, MAKEINTRESOURCEW(9001), bytes(keys));
  HMENU bar = LoadMenuW(self, MAKEINTRESOURCEW(9001));
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 1);
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(file), 2);
  // A popup's template has no id word, so its text follows the flags directly, while ordinary
  // items carry an id in between. Reading an id here would swallow the ampersand.
  EXPECT_EQ(TextOf(bar, 0, MF_BYPOSITION), u"&F");
  EXPECT_EQ(GetMenuItemID(file, 1), 6u);
  EXPECT_NE(GetMenuState(file, 6, MF_BYCOMMAND) & MF_GRAYED, 0u);
  DestroyMenu(bar);
  HACCEL table = LoadAcceleratorsW(self, MAKEINTRESOURCEW(9001));
  ACCEL entries[4];
  // The array has room for four entries, but the result is the number copied, so only the first
  // two may be read.
  ASSERT_EQ(CopyAcceleratorTableW(table, entries, 4), 2);
  EXPECT_EQ(entries[0].fVirt, FVIRTKEY | FCONTROL);
  EXPECT_EQ(entries[1].key, VK_DELETE);
  EXPECT_EQ(entries[1].cmd, 6);
  DestroyAcceleratorTable(table);
}

}  // namespace
