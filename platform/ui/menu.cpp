// Menus over Qt menus, owner-drawn items through WM_MEASUREITEM and WM_DRAWITEM, popups by
// TrackPopupMenu (or the test script), accelerator tables.
#include "platform/ui/menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "platform/ui/live_set.h"
#include "platform/ui/menu_dump.h"
#include "platform/ui/script.h"
#include "platform/ui/window_impl.h"
#include "platform/ui/wnd.h"
#include "platform/win/errors.h"
#include "platform/win/gdi.h"
#include "platform/win/resources.h"
#include "platform/win/text.h"

namespace {

// Keeps menus as plain item lists keyed by made-up handles and builds Qt menus from them on
// demand. The menu calls change only these lists; a Qt popup refills itself from its list each
// time it opens, and the bar is rebuilt when it is attached. Owner-drawn items reach Qt as marked
// texts, which the shared style traces back to the list so that the owner window can measure and
// paint them. A chosen command goes to the owner as a posted WM_COMMAND, or back to the caller
// with TPM_RETURNCMD. Accelerator tables live apart in their own checked set, and CMenu objects
// wrap the handles.
constexpr UINT kTypeFlags = MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP | MFT_RADIOCHECK | MFT_RIGHTORDER | MFT_RIGHTJUSTIFY;
// Bits outside the two masks, such as MF_BYPOSITION, are dropped when an item is made, so a
// caller's lookup flags never end up stored in it.
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT;

// For a popup item made by MakeItem, id holds the popup's handle value as well, so code that
// reports a command id has to test MF_POPUP first.
struct CItem {
  UINT type = 0;
  UINT state = 0;
  UINT_PTR id = 0;
  HMENU popup = nullptr;
  QString text;
  ULONG_PTR data = 0;
};

// The object pointer is the attached CMenu and is not owned. The proxy is owned, is made only when
// FromHandle finds no attached object, and goes with this data.
struct CMenuData {
  bool popup = false;
  std::vector<CItem> items;
  CMenu* object = nullptr;
  std::unique_ptr<CMenu> proxy;
};

// Handles start at 0x20010 and step by 2, so the next is 0x20012. They are not handed out again
// after a menu is destroyed, which lets a stale handle be told from a live one by a map lookup.
// Nothing here takes a lock, so calls must not overlap between threads.
struct CMenus {
  std::unordered_map<HMENU, std::unique_ptr<CMenuData>> menus;
  std::unordered_set<const CMenu*> objects;
  ULONG_PTR next = 0x20010;
};

// Allocated once and never freed, so CMenu objects destroyed while the program exits still find
// the registry.
CMenus& Menus() {
  static auto* m = new CMenus();
  return *m;
}

// Every use of a handle goes through this lookup instead of casting it, so null, a destroyed menu
// or a stray value gives null.
CMenuData* DataOf(HMENU menu) {
  auto& map = Menus().menus;
  auto it = map.find(menu);
  return it == map.end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup) {
  CMenus& m = Menus();
  HMENU h = reinterpret_cast<HMENU>(m.next);
  m.next += 2;
  auto data = std::make_unique<CMenuData>();
  data->popup = popup;
  m.menus[h] = std::move(data);
  return h;
}

// The item at a position, or the item with a command id anywhere in the menu or its popups.
CItem* Locate(HMENU menu, UINT item, UINT flags, HMENU* owner = nullptr, size_t* index = nullptr) {
  // By position only the given menu is searched. By command the search goes depth first into
  // popups, and the first match wins; popup items themselves never match an id. On success owner
  // and index name the menu that really holds the item, which may be a nested popup; on failure
  // they are left unset. The returned pointer goes into a vector, so any insertion or removal in
  // that menu can invalidate it.
  CMenuData* d = DataOf(menu);
  if (!d) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (item >= d->items.size()) return nullptr;
    if (owner) *owner = menu;
    if (index) *index = item;
    return &d->items[item];
  }
  for (size_t i = 0; i < d->items.size(); ++i) {
    CItem& it = d->items[i];
    if (!(it.type & MF_POPUP) && it.id == item) {
      if (owner) *owner = menu;
      if (index) *index = i;
      return &it;
    }
    if (it.type & MF_POPUP)
      if (CItem* inner = Locate(it.popup, item, flags, owner, index)) return inner;
  }
  return nullptr;
}

// With MF_POPUP, newItem is a menu handle rather than a command id. A separator that is not
// owner-drawn keeps neither text nor data.
CItem MakeItem(UINT flags, UINT_PTR newItem, LPCWSTR text) {
  CItem it;
  it.type = flags & kTypeFlags;
  it.state = flags & kStateFlags;
  if (flags & MF_POPUP) {
    it.popup = reinterpret_cast<HMENU>(newItem);
    it.id = newItem;
  } else {
    it.id = newItem;
  }
  // An owner-drawn item carries the caller's value as its item data, not a text.
  if (flags & MF_OWNERDRAW)
    it.data = reinterpret_cast<ULONG_PTR>(text);
  else if (!(flags & MF_SEPARATOR))
    it.text = platform::QStr(text);
  return it;
}

// Marks the text of an owner-drawn action so the style finds its item: "\x01" and the address
// of the item's place.
constexpr QChar kOwnerDrawMark(0x0001);

// Holds the menu handle and position rather than an item pointer, because the item vector may move
// or shrink while the Qt menu is open.
struct COwnerDrawn {
  HMENU menu;
  size_t index;
  HWND owner;
  // Measured once each time the menu opens, as the system does.
  mutable std::optional<QSize> size;
};

// One instance serves all the menus and bars made here. Its overrides act only on menu items whose
// text carries the mark and leave everything else to the base style.
class CMenuStyle final : public QProxyStyle {
 public:
  CMenuStyle() : QProxyStyle(nullptr) {}

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override {
    if (type == CT_MenuItem) {
      if (auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option); mi && mi->text.startsWith(kOwnerDrawMark)) {
        // Qt may ask for the size several times during one opening; the remembered size keeps
        // WM_MEASUREITEM to one message until Forget drops the entry.
        if (const COwnerDrawn* item = Item(widget, mi->text); item && item->size) return *item->size;
        if (const COwnerDrawn* item = Item(widget, mi->text)) {
          const CItem* it = ItemOf(*item);
          if (!it) return QSize();
          MEASUREITEMSTRUCT mis;
          mis.CtlType = ODT_MENU;
          mis.itemID = static_cast<UINT>(it->id);
          mis.itemData = it->data;
          // SendMessageW returns only after the owner has handled the message, so the width and
          // height can be read straight afterwards.
          SendMessageW(item->owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
          item->size = QSize(static_cast<int>(mis.itemWidth), static_cast<int>(mis.itemHeight));
          return *item->size;
        }
      }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override {
    if (element == CE_MenuItem) {
      if (auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option); mi && mi->text.startsWith(kOwnerDrawMark)) {
        if (const COwnerDrawn* item = Item(widget, mi->text)) {
          DrawOwnerDrawn(*item, mi, painter);
          return;
        }
      }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }

  // The number in the mark counts owner-drawn entries of this Qt menu, not menu positions. If only
  // the items at positions 1 and 4 are owner-drawn, their marks carry 0 and 1, and each entry's
  // own index field keeps the 1 or 4.
  static QString Mark(QMenu* menu, COwnerDrawn item) {
    auto& list = s_items[menu];
    list.push_back(item);
    return QString(kOwnerDrawMark) + QString::number(list.size() - 1);
  }
  static void Forget(QMenu* menu) { s_items.erase(menu); }

 private:
  static const COwnerDrawn* Item(const QWidget* widget, const QString& text) {
    auto it = s_items.find(const_cast<QWidget*>(widget));
    if (it == s_items.end()) return nullptr;
    bool ok = false;
    // Skips the mark character and reads the rest as a number. A text that is no number, or an
    // index beyond the list, gives null, and the caller falls back to ordinary drawing.
    size_t index = text.mid(1).toUInt(&ok);
    return ok && index < it->second.size() ? &it->second[index] : nullptr;
  }
  // Looks the item up afresh on each call, so a menu destroyed or shortened since the popup was
  // filled gives null instead of a dangling item.
  static const CItem* ItemOf(const COwnerDrawn& d) {
    CMenuData* data = DataOf(d.menu);
    return data && d.index < data->items.size() ? &data->items[d.index] : nullptr;
  }
  static void DrawOwnerDrawn(const COwnerDrawn& d, const QStyleOptionMenuItem* mi, QPainter* painter) {
    const CItem* it = ItemOf(d);
    if (!it) return;
    // The owner paints into an image of its own whose origin is the item's corner, so rcItem
    // starts at 0,0 wherever the item sits in the popup. The finished image is then copied to the
    // item's real place.
    QImage image(mi->rect.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter itemPainter(&image);
    HDC dc = platform::CreatePainterDC(&itemPainter, image.size());
    SetLayout(dc, it->type & MFT_RIGHTORDER ? LAYOUT_RTL : 0);
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_MENU;
    dis.itemID = static_cast<UINT>(it->id);
    dis.itemAction = ODA_DRAWENTIRE;
    // Selection comes from Qt, which tracks the mouse and keyboard; the grayed, disabled and
    // checked bits come from the stored item.
    dis.itemState = ((mi->state & QStyle::State_Selected) ? ODS_SELECTED : 0) |
                    ((it->state & MF_GRAYED) ? ODS_GRAYED : 0) | ((it->state & MF_DISABLED) ? ODS_DISABLED : 0) |
                    ((it->state & MF_CHECKED) ? ODS_CHECKED : 0);
    // For menus the system passes the menu handle in this field, not a window.
    dis.hwndItem = reinterpret_cast<HWND>(d.menu);
    dis.hDC = dc;
    dis.rcItem = RECT{0, 0, mi->rect.width(), mi->rect.height()};
    dis.itemData = it->data;
    SendMessageW(d.owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    // The DC was made over itemPainter, so it goes before the painter ends, and the painter must
    // end before the image is drawn elsewhere.
    DeleteDC(dc);
    itemPainter.end();
    painter->drawImage(mi->rect.topLeft(), image);
  }

  // Keyed by the address of the Qt menu, so an entry must be dropped when its menu goes: a later
  // menu could be given the same address.
  static inline std::unordered_map<QWidget*, std::vector<COwnerDrawn>> s_items;
};

CMenuStyle* Style() {
  static auto* style = new CMenuStyle();
  return style;
}

void Populate(QMenu* qmenu, HMENU menu, HWND owner, bool notify);

// QWidget::setStyle does not take ownership, so the shared style outlives each menu. By the time
// destroyed fires the menu is partly torn down, so the handler uses the pointer only as a key.
QMenu* NewQMenu(QWidget* parent) {
  auto* m = new QMenu(parent);
  m->setStyle(Style());
  QObject::connect(m, &QObject::destroyed, [m] { CMenuStyle::Forget(m); });
  platform::ui::detail::WatchMenuForTests(m, nullptr);
  return m;
}

// Makes a popup's Qt menu fill itself from the menu handle each time it opens.
void WireUp(QMenu* qmenu, HMENU menu, HWND owner, int index, bool notify) {
  // The owner hears WM_INITMENUPOPUP before the popup is filled, so items it adds, grays or checks
  // in its handler show in this same opening. The low word of lParam is the popup's position in
  // its parent. The owner is checked each time because its window may be gone by then.
  QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [qmenu, menu, owner, index, notify] {
    if (notify && IsWindow(owner))
      SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(static_cast<WORD>(index), 0));
    Populate(qmenu, menu, owner, notify);
  });
}

// Fills a popup or the menu bar with a menu's items: popups fill themselves from their handle
// when they open, commands carry their id, and the target reads in the menu's order. The bar
// shows no separators, owner-drawn items or check marks.
template <class Target>
void AddItems(Target* target, HMENU menu, HWND owner, bool notify) {
  constexpr bool kBar = std::is_same_v<Target, QMenuBar>;
  CMenuData* d = DataOf(menu);
  if (!d) return;
  bool rtl = false;
  for (size_t i = 0; i < d->items.size(); ++i) {
    const CItem& it = d->items[i];
    // A single MFT_RIGHTORDER item, even a separator, turns the whole target right to left.
    rtl = rtl || (it.type & MFT_RIGHTORDER);
    // In a popup an owner-drawn separator falls through and becomes a marked action, so its owner
    // paints it; a plain one becomes a Qt separator. In the bar both are skipped.
    if ((it.type & MF_SEPARATOR) && (kBar || !(it.type & MF_OWNERDRAW))) {
      if constexpr (!kBar) target->addSeparator();
      continue;
    }
    QAction* action;
    if (it.type & MF_POPUP) {
      QMenu* sub = NewQMenu(target);
      if constexpr (kBar) {
        sub->setTitle(it.text);
        // Connected before WireUp because Qt runs direct slots in connection order: the owner gets
        // WM_INITMENU for the bar's menu first, then WM_INITMENUPOPUP for the popup being opened.
        QObject::connect(sub, &QMenu::aboutToShow, sub, [owner, menu] {
          if (IsWindow(owner)) SendMessageW(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        });
      }
      WireUp(sub, it.popup, owner, static_cast<int>(i), notify);
      action = target->addMenu(sub);
    } else {
      action = target->addAction(kBar ? it.text : QString());
      // Only commands carry data. The handlers of a chosen action test for it, so a popup's title
      // never turns into a command.
      action->setData(QVariant::fromValue<qulonglong>(it.id));
    }
    if constexpr (!kBar)
      action->setText(it.type & MF_OWNERDRAW ? CMenuStyle::Mark(target, COwnerDrawn{menu, i, owner, std::nullopt})
                                             : it.text);
    action->setEnabled(!(it.state & (MF_GRAYED | MF_DISABLED)));
    if (!kBar && (it.state & MF_CHECKED)) {
      action->setCheckable(true);
      action->setChecked(true);
    }
  }
  target->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

void Populate(QMenu* qmenu, HMENU menu, HWND owner, bool notify) {
  // Dropped before refilling so that marks count from 0 again and each opening measures its
  // owner-drawn items anew.
  CMenuStyle::Forget(qmenu);
  qmenu->clear();
  AddItems(qmenu, menu, owner, notify);
}

platform::ui::CMenuItemSnapshot SnapshotItem(const CItem& it);

// Copies the items and, through SnapshotItem, every nested popup, so the result stays valid when
// the menu changes later. An unknown handle gives an empty list.
std::vector<platform::ui::CMenuItemSnapshot> Snapshot(HMENU menu) {
  std::vector<platform::ui::CMenuItemSnapshot> out;
  if (CMenuData* d = DataOf(menu))
    for (const CItem& it : d->items) out.push_back(SnapshotItem(it));
  return out;
}

platform::ui::CMenuItemSnapshot SnapshotItem(const CItem& it) {
  platform::ui::CMenuItemSnapshot s;
  // A popup item reports 0 because its stored id is a handle value, not a command.
  s.id = (it.type & MF_POPUP) ? 0 : static_cast<UINT>(it.id);
  s.text = it.text;
  s.separator = (it.type & MF_SEPARATOR) != 0;
  s.enabled = !(it.state & (MF_GRAYED | MF_DISABLED));
  s.checked = (it.state & MF_CHECKED) != 0;
  if (it.type & MF_POPUP) s.items = Snapshot(it.popup);
  return s;
}

// Finds the command in nested popups too, but looks only at the item's own state, not at that of
// the popups leading to it.
bool IsEnabledCommand(HMENU menu, UINT id) {
  CItem* it = Locate(menu, id, MF_BYCOMMAND);
  return it && !(it->type & MF_SEPARATOR) && !(it->state & (MF_GRAYED | MF_DISABLED));
}

struct CAccelTable {
  std::vector<ACCEL> entries;
};
platform::CLiveSet<CAccelTable>& Tables() {
  static auto* live = new platform::CLiveSet<CAccelTable>();
  return *live;
}

CAccelTable* AccelOf(HACCEL h) { return Tables().Find(h); }

// The menu bar spans its window's whole width.
void FitMenuBar(QMenuBar* bar) {
  if (QWidget* window = bar->parentWidget()) bar->setGeometry(0, 0, window->width(), bar->sizeHint().height());
}

constexpr const char* kFollowsWidth = "followsWindowWidth";

// Refits the bar whenever its window is resized; it goes with the bar.
class CMenuBarWidthFollower final : public QObject {
 public:
  // The bar is its parent, so deleting the bar deletes the follower, and Qt then drops it from the
  // window's event filters.
  explicit CMenuBarWidthFollower(QMenuBar* bar) : QObject(bar), m_bar(bar) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched == m_bar->parentWidget()) FitMenuBar(m_bar);
    // False lets the window handle its own resize as usual; true would swallow the event.
    return false;
  }

 private:
  QMenuBar* m_bar;
};

}  // namespace

namespace platform::ui::detail {

void AttachMenuBar(QWidget* widget, HMENU menu, HWND owner) {
  auto* bar = widget->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  if (!menu) {
    // A null menu takes the bar away, and its follower with it. Deleting null is harmless when
    // there was no bar.
    delete bar;
    return;
  }
  if (!bar) {
    bar = new QMenuBar(widget);
    bar->setNativeMenuBar(false);
    bar->setStyle(Style());
    // A child made after its window is shown stays hidden unless shown itself: a menu given back
    // to a shown window (leaving full screen) would be there and never seen.
    bar->show();
  }
  WatchMenuForTests(bar, owner);
  bar->clear();
  // The bar is cleared before this check, so a destroyed menu leaves an empty bar rather than
  // stale items.
  if (!DataOf(menu)) return;
  AddItems(bar, menu, owner, true);
  // Commands chosen in the bar or its popups reach the window as WM_COMMAND.
  QObject::disconnect(bar, &QMenuBar::triggered, nullptr, nullptr);
  // The bar is reused from call to call, so without the disconnect before this each attach would
  // add a handler and one click would post the command several times. The high word 0 marks a menu
  // command, and the id is cut to 16 bits.
  QObject::connect(bar, &QMenuBar::triggered, bar, [owner](QAction* a) {
    if (!a->menu() && a->data().isValid())
      PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(a->data().toULongLong()), 0), 0);
  });
  bar->adjustSize();
  FitMenuBar(bar);
  // After every resize too: maximised, the part past the old width would be left unpainted.
  if (!bar->property(kFollowsWidth).toBool()) {
    // The property records on the bar itself that it has a follower, so attaching again does not
    // install a second filter.
    bar->setProperty(kFollowsWidth, true);
    widget->installEventFilter(new CMenuBarWidthFollower(bar));
  }
}

}  // namespace platform::ui::detail

using namespace platform::ui::detail;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu) {
  auto& map = Menus().menus;
  auto found = map.find(menu);
  if (found == map.end()) return FALSE;
  // The data leaves the map before the popups are destroyed, so a menu reached again through its
  // own popups is no longer found and the recursion ends. The attached object loses its handle,
  // and the proxy, if any, dies with the data at the end of the call.
  std::unique_ptr<CMenuData> d = std::move(found->second);
  map.erase(found);
  if (d->object) d->object->m_hMenu = nullptr;
  for (const CItem& it : d->items)
    if (it.type & MF_POPUP) DestroyMenu(it.popup);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return DataOf(menu) != nullptr; }

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR newItem, LPCWSTR text) {
  CMenuData* d = DataOf(menu);
  // A popup must be a live menu. Once appended it belongs to this menu and is destroyed with it.
  if (!d || ((flags & MF_POPUP) && !DataOf(reinterpret_cast<HMENU>(newItem)))) {
    SetLastError(1401);  // ERROR_INVALID_MENU_HANDLE
    return FALSE;
  }
  d->items.push_back(MakeItem(flags, newItem, text));
  return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCWSTR text) {
  CMenuData* d = DataOf(menu);
  if (!d) return FALSE;
  if ((flags & MF_POPUP) && !DataOf(reinterpret_cast<HMENU>(newItem))) return FALSE;
  HMENU owner = menu;
  size_t index = d->items.size();
  // Position 0xFFFFFFFF with MF_BYPOSITION means append and skips the lookup. Any other position
  // past the end appends too, while an unknown command id fails.
  if (position != 0xFFFFFFFF || !(flags & MF_BYPOSITION)) {
    if (!Locate(menu, position, flags & MF_BYPOSITION, &owner, &index)) {
      if (!(flags & MF_BYPOSITION)) return FALSE;
      index = DataOf(owner)->items.size();  // past the end: appended
    }
  }
  // The new item goes where the lookup found its neighbour: inserting before a command that sits
  // in a nested popup changes that popup, not the menu passed in.
  auto& items = DataOf(owner)->items;
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), MakeItem(flags & ~MF_BYPOSITION, newItem, text));
  return TRUE;
}

BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCWSTR text) {
  // The item is replaced whole, so its old state, text and data are lost unless the caller passes
  // them again.
  CItem* it = Locate(menu, position, flags & MF_BYPOSITION);
  if (!it) return FALSE;
  // A popup no longer named by the item is destroyed, as the system does.
  HMENU oldPopup = (it->type & MF_POPUP) ? it->popup : nullptr;
  *it = MakeItem(flags & ~MF_BYPOSITION, newItem, text);
  if (oldPopup && oldPopup != it->popup) DestroyMenu(oldPopup);
  return TRUE;
}

// Takes the item out but leaves its popup alive, so the caller must keep or destroy that handle.
// DeleteMenu is the call that destroys both.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  HMENU owner;
  size_t index;
  if (!Locate(menu, position, flags, &owner, &index)) return FALSE;
  auto& items = DataOf(owner)->items;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  CItem* it = Locate(menu, position, flags);
  if (!it) return FALSE;
  // Read before the removal, because erasing the item invalidates the pointer.
  HMENU popup = (it->type & MF_POPUP) ? it->popup : nullptr;
  RemoveMenu(menu, position, flags);
  if (popup) DestroyMenu(popup);
  return TRUE;
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
  if (!info || !DataOf(menu)) return FALSE;
  UINT flags = MF_BYPOSITION | ((info->fMask & (MIIM_TYPE | MIIM_FTYPE)) ? info->fType : 0) |
               ((info->fMask & MIIM_STATE) ? info->fState : 0) | ((info->fMask & MIIM_SUBMENU) && info->hSubMenu ? MF_POPUP : 0);
  UINT_PTR id = (flags & MF_POPUP) ? reinterpret_cast<UINT_PTR>(info->hSubMenu) : info->wID;
  LPCWSTR text = (info->fMask & (MIIM_STRING | MIIM_TYPE)) ? info->dwTypeData : nullptr;
  UINT position = item;
  // A command id is first turned into the menu that holds it and a position there, so the rest
  // works by position only.
  if (!byPosition) {
    HMENU owner;
    size_t index;
    if (!Locate(menu, item, MF_BYCOMMAND, &owner, &index)) return FALSE;
    position = static_cast<UINT>(index);
    menu = owner;
  }
  if (!InsertMenuW(menu, position, flags & ~MF_OWNERDRAW, id, (flags & MF_OWNERDRAW) ? nullptr : text)) return FALSE;
  CItem* it = Locate(menu, position, MF_BYPOSITION);
  it->type |= flags & MF_OWNERDRAW;
  if (info->fMask & MIIM_DATA) it->data = info->dwItemData;
  return TRUE;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info) {
  CItem* it = info ? Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND) : nullptr;
  if (!it) return FALSE;
  // The popup bit is held back from fType; a popup is reported through hSubMenu instead.
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it->type & ~MF_POPUP;
  if (info->fMask & MIIM_STATE) info->fState = it->state;
  if (info->fMask & MIIM_ID) info->wID = static_cast<UINT>(it->id);
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = (it->type & MF_POPUP) ? it->popup : nullptr;
  if (info->fMask & MIIM_DATA) info->dwItemData = it->data;
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
    UINT n = static_cast<UINT>(it->text.size());
    // On entry cch is the buffer size including the terminator; on return it is the count of
    // characters without it. A text of 5 characters with cch 4 gives 3 characters, a terminator
    // and cch 3. With no buffer cch becomes 5, so a caller can ask for the length first.
    if (info->dwTypeData && info->cch > 0) {
      UINT copied = std::min(n, info->cch - 1);
      std::copy(it->text.utf16(), it->text.utf16() + copied, info->dwTypeData);
      info->dwTypeData[copied] = 0;
      info->cch = copied;
    } else {
      info->cch = n;
    }
  }
  return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
  CItem* it = info ? Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND) : nullptr;
  if (!it) return FALSE;
  // The popup bit stays as it was whatever fType says, because it must agree with the popup field.
  // Only a non-null hSubMenu below changes the two, and it does so together.
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) it->type = (it->type & MF_POPUP) | (info->fType & ~MF_POPUP);
  if (info->fMask & MIIM_STATE) it->state = info->fState & kStateFlags;
  if (info->fMask & MIIM_ID) it->id = info->wID;
  if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu) {
    it->type |= MF_POPUP;
    it->popup = info->hSubMenu;
  }
  if (info->fMask & MIIM_DATA) it->data = info->dwItemData;
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) it->text = platform::QStr(info->dwTypeData);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  CMenuData* d = DataOf(menu);
  return d ? static_cast<int>(d->items.size()) : -1;
}

// Looks at this level only. A popup item and a bad position both give 0xFFFFFFFF, so the result
// alone does not tell them apart.
UINT GetMenuItemID(HMENU menu, int position) {
  CMenuData* d = DataOf(menu);
  if (!d || position < 0 || static_cast<size_t>(position) >= d->items.size()) return 0xFFFFFFFF;
  const CItem& it = d->items[static_cast<size_t>(position)];
  return (it.type & MF_POPUP) ? 0xFFFFFFFF : static_cast<UINT>(it.id);
}

HMENU GetSubMenu(HMENU menu, int position) {
  CMenuData* d = DataOf(menu);
  if (!d || position < 0 || static_cast<size_t>(position) >= d->items.size()) return nullptr;
  const CItem& it = d->items[static_cast<size_t>(position)];
  return (it.type & MF_POPUP) ? it.popup : nullptr;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  CItem* it = Locate(menu, item, flags);
  if (!it) return 0xFFFFFFFF;
  UINT state = (it->type & ~MF_POPUP) | it->state;
  // A popup carries its item count above the low byte: with 3 items and no other bits the result
  // is 0x300 | 0x10 = 0x310.
  if (it->type & MF_POPUP) return (static_cast<UINT>(GetMenuItemCount(it->popup)) << 8) | (state & 0xFF) | MF_POPUP;
  return state;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int size, UINT flags) {
  CItem* it = Locate(menu, item, flags);
  if (!it) return 0;
  int n = static_cast<int>(it->text.size());
  // Without a buffer the full length is returned and nothing is written. Otherwise at most size -
  // 1 characters are copied, which leaves room for the terminator.
  if (!text || size <= 0) return n;
  int copied = std::min(n, size - 1);
  std::copy(it->text.utf16(), it->text.utf16() + copied, text);
  text[copied] = 0;
  return copied;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  CItem* it = Locate(menu, item, flags & MF_BYPOSITION);
  if (!it) return -1;
  // Returns the earlier grayed and disabled bits, or -1 when there is no such item. Flags with
  // neither bit enable the item. An open Qt menu is not touched; a popup shows the change when it
  // next fills itself.
  UINT old = it->state & (MF_GRAYED | MF_DISABLED);
  it->state = (it->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  CItem* it = Locate(menu, item, flags & MF_BYPOSITION);
  if (!it) return 0xFFFFFFFF;
  DWORD old = it->state & MF_CHECKED;
  it->state = (it->state & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  CMenuData* d = DataOf(menu);
  if (!d) return FALSE;
  bool found = false;
  for (size_t i = 0; i < d->items.size(); ++i) {
    CItem& it = d->items[i];
    // The range is compared with positions or ids according to the flags, at this level only. With
    // ids 10 to 12 and check 11, item 11 is checked and made a radio item, 10 and 12 are
    // unchecked, and items outside the range stay as they are.
    UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(i) : static_cast<UINT>(it.id);
    if (key < first || key > last) continue;
    bool on = key == check;
    found = found || on;
    it.state = on ? (it.state | MF_CHECKED) : (it.state & ~MF_CHECKED);
    if (on) it.type |= MFT_RADIOCHECK;
  }
  return found;
}

BOOL SetMenu(HWND window, HMENU menu) {
  CWindow* w = Find(window);
  // Only a top-level window takes a menu, and a non-null handle must be live. Null takes the menu
  // off. The menu replaced is not destroyed and remains the caller's.
  if (!w || !IsTopLevel(w) || (menu && !DataOf(menu))) return FALSE;
  w->menu = menu;
  WindowMenuChanged(w);
  NotifySizeAndMove(w);
  return TRUE;
}

HMENU GetMenu(HWND window) {
  CWindow* w = Find(window);
  return w && IsTopLevel(w) ? w->menu : nullptr;
}

BOOL DrawMenuBar(HWND window) {
  CWindow* w = Find(window);
  if (!w || !w->menu) return FALSE;
  WindowMenuChanged(w);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!DataOf(menu) || !IsWindow(owner)) return FALSE;
  const bool notify = !(flags & TPM_NONOTIFY);
  if (notify) SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  // The owner's WM_INITMENUPOPUP handler may have destroyed the menu, so it is checked again. The
  // snapshot comes after that message in order to include the handler's changes.
  if (!DataOf(menu)) return FALSE;
  UINT chosen = 0;
  platform::ui::CUiRequest request;
  request.kind = platform::ui::CUiRequest::Kind::PopupMenu;
  request.type = flags;
  request.menu = Snapshot(menu);
  if (platform::ui::CUiScript* script = platform::ui::detail::Script()) {
    std::function<UINT(const std::vector<platform::ui::CMenuItemSnapshot>&)> answer;
    auto snapshot = request.menu;
    if (platform::ui::detail::TakeAnswer(script, request, script->m_answers.menus, &answer)) {
      chosen = answer(snapshot);
      // A scripted choice counts only if a user could have picked it: an unknown, separator,
      // grayed or disabled id is treated as no choice.
      if (chosen && !IsEnabledCommand(menu, chosen)) chosen = 0;
    }
  } else if (platform::ui::detail::MayShowModal(request)) {
    // This menu is not wired up with WireUp, since its WM_INITMENUPOPUP was sent above; only the
    // popups inside it send their own on opening.
    QMenu* qmenu = NewQMenu(nullptr);
    Populate(qmenu, menu, owner, notify);
    // The size is known only once the menu is filled, and the alignment needs it. At x 300 with a
    // width of 120, TPM_RIGHTALIGN gives 180 and TPM_CENTERALIGN gives 240.
    QSize size = qmenu->sizeHint();
    QPoint at(x, y);
    if (flags & TPM_RIGHTALIGN) at.rx() -= size.width();
    if (flags & TPM_CENTERALIGN) at.rx() -= size.width() / 2;
    if (flags & TPM_BOTTOMALIGN) at.ry() -= size.height();
    if (flags & TPM_VCENTERALIGN) at.ry() -= size.height() / 2;
    // exec blocks until the menu closes and gives null when it is dismissed, which leaves chosen
    // at 0.
    if (QAction* a = qmenu->exec(at); a && a->data().isValid()) chosen = static_cast<UINT>(a->data().toULongLong());
    delete qmenu;
  }
  // With TPM_RETURNCMD the id is only returned and no message is posted. Otherwise the command is
  // posted, so the owner handles it after this call, and the result tells whether anything was
  // chosen.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
  return chosen ? TRUE : FALSE;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, void*) {
  return TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr);
}

namespace {

// MENUITEMTEMPLATE: a popup is a flags word and a text, then its items; an item is a flags
// word, an id word and a text. MF_END (0x80) marks the last item of a level.
const WORD* ParseMenuLevel(HMENU menu, const WORD* p, const WORD* end) {
  // Reads one level and returns the position just past it, or null when the words run out first.
  // Each read is checked against the end, as the lengths come from the resource itself.
  while (p < end) {
    WORD flags = *p++;
    WORD id = 0;
    if (!(flags & MF_POPUP)) {
      if (p >= end) return nullptr;
      id = *p++;
    }
    const WORD* text = p;
    while (p < end && *p) ++p;
    if (p >= end) return nullptr;
    QString label = QString::fromUtf16(reinterpret_cast<const char16_t*>(text), p - text);
    ++p;
    // The end mark and the popup bit belong to the template's layout; the popup bit is put back
    // only when a popup is appended.
    UINT itemFlags = flags & ~(0x80u | MF_POPUP);
    if (flags & MF_POPUP) {
      HMENU popup = CreatePopupMenu();
      // The popup's items follow its text directly, so the nested call consumes them and this
      // level resumes where it stopped.
      p = ParseMenuLevel(popup, p, end);
      if (!p) return nullptr;
      AppendMenuW(menu, itemFlags | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), platform::WStr(label));
    } else if (id == 0 && label.isEmpty() && !(flags & ~0x80u)) {
      // An item with id 0, an empty text and no flags but the end mark is how a template writes a
      // separator.
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu, itemFlags, id, platform::WStr(label));
    }
    // Tested after the item is added, because the marked item still belongs to the level. For a
    // popup it is the popup's own flags word that counts, not the last item inside it.
    if (flags & 0x80) return p;
  }
  return nullptr;
}

}  // namespace

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
  HRSRC res = FindResourceW(instance, name, RT_MENU);
  if (!res) return nullptr;
  const auto* p = static_cast<const WORD*>(LockResource(LoadResource(instance, res)));
  // The resource size is in bytes and the pointer counts words, hence the halving.
  const WORD* end = p + SizeofResource(instance, res) / 2;
  if (end - p < 2 || p[0] != 0) return nullptr;  // version 0
  HMENU menu = CreateMenu();
  // The second header word is a byte count of extra header data to skip. A value of 4 starts the
  // items at word 2 + 2 = 4.
  if (!ParseMenuLevel(menu, p + 2 + p[1] / 2, end)) {
    DestroyMenu(menu);
    return nullptr;
  }
  return menu;
}

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  auto* t = new CAccelTable();
  // The entries are copied, so the caller may free its array at once. The handle is the table's
  // address, accepted only while the live set holds it.
  t->entries.assign(entries, entries + count);
  return reinterpret_cast<HACCEL>(Tables().Insert(t));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  CAccelTable* t = AccelOf(table);
  if (!t) return FALSE;
  // Taken out of the live set before it is freed, so the handle is refused from then on.
  Tables().Erase(t);
  delete t;
  return TRUE;
}

int CopyAcceleratorTableW(HACCEL table, LPACCEL entries, int count) {
  CAccelTable* t = AccelOf(table);
  if (!t) return 0;
  // Without a buffer the call reports how many entries there are, so the caller can size one.
  if (!entries) return static_cast<int>(t->entries.size());
  int n = std::min<int>(count, static_cast<int>(t->entries.size()));
  std::copy(t->entries.begin(), t->entries.begin() + n, entries);
  return n;
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
  HRSRC res = FindResourceW(instance, name, RT_ACCELERATOR);
  if (!res) return nullptr;
  const auto* p = static_cast<const WORD*>(LockResource(LoadResource(instance, res)));
  size_t records = SizeofResource(instance, res) / 8;
  std::vector<ACCEL> entries;
  for (size_t i = 0; i < records; ++i) {
    const WORD* r = p + i * 4;
    // A record is four words, of which flags, key and command are used. Bit 0x80 of the flags
    // marks the last record and is not part of the entry: 0x89 is stored as 0x09, FVIRTKEY with
    // FCONTROL, and ends the loop. The resource size bounds the loop if no record has the mark.
    entries.push_back(ACCEL{static_cast<BYTE>(r[0] & 0x7F), r[1], r[2]});
    if (r[0] & 0x80) break;
  }
  return entries.empty() ? nullptr : CreateAcceleratorTableW(entries.data(), static_cast<int>(entries.size()));
}

int TranslateAcceleratorW(HWND window, HACCEL table, LPMSG msg) {
  CAccelTable* t = AccelOf(table);
  if (!t || !msg || !IsWindow(window)) return 0;
  const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  const bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!keyDown && !character) return 0;
  // GetKeyState returns a negative value while the key is down.
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool alt = msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSCHAR || GetKeyState(VK_MENU) < 0;
  for (const ACCEL& a : t->entries) {
    if (a.fVirt & FVIRTKEY) {
      // A virtual-key entry answers only to key-down messages and needs all three modifiers to
      // match exactly: an entry for Ctrl+S ignores Ctrl+Shift+S. A key of 0 never matches.
      if (!keyDown || a.key != msg->wParam || a.key == 0) continue;
      if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl || ((a.fVirt & FALT) != 0) != alt)
        continue;
    } else {
      // A character entry compares only Alt, because Shift and Ctrl have already shaped the
      // character in wParam.
      if (!character || a.key != msg->wParam || a.key == 0 || ((a.fVirt & FALT) != 0) != alt) continue;
    }
    // The high word 1 tells the owner that the command came from an accelerator. It is sent, not
    // posted, so the command is done before 1 is returned, and the first matching entry ends the
    // search.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}

CMenu::CMenu() { Menus().objects.insert(this); }

// A proxy does not own its handle and leaves it alone; any other object destroys the menu it
// holds. The link back from the data is cleared first, so that DestroyMenu does not write into an
// object being destroyed.
CMenu::~CMenu() {
  Menus().objects.erase(this);
  if (m_hMenu && !m_proxy) {
    if (CMenuData* d = DataOf(m_hMenu); d && d->object == this) d->object = nullptr;
    ::DestroyMenu(std::exchange(m_hMenu, nullptr));
  }
}

// The attached object comes first; otherwise one proxy is made and reused for later calls. The
// proxy belongs to the menu's data, so the pointer is good only until the menu is destroyed. It
// sets its handle without Attach, which keeps d->object null and the proxy out of
// FromHandlePermanent.
CMenu* CMenu::FromHandle(HMENU menu) {
  CMenuData* d = DataOf(menu);
  if (!d) return nullptr;
  if (d->object) return d->object;
  if (!d->proxy) {
    d->proxy = std::make_unique<CMenu>();
    d->proxy->m_hMenu = menu;
    d->proxy->m_proxy = true;
  }
  return d->proxy.get();
}

CMenu* CMenu::FromHandlePermanent(HMENU menu) {
  CMenuData* d = DataOf(menu);
  return d ? d->object : nullptr;
}

// Compares addresses only and never reads through the pointer, so it can be asked about any value.
bool CMenu::IsMenuObject(const void* pointer) { return Menus().objects.count(static_cast<const CMenu*>(pointer)) != 0; }

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // The handle is cleared before the call, so the object no longer names the menu while it is
  // being destroyed.
  return ::DestroyMenu(std::exchange(m_hMenu, nullptr));
}

// From here on the object owns the handle and destroys it in its destructor unless Detach is
// called first. A dead handle changes nothing.
BOOL CMenu::Attach(HMENU menu) {
  CMenuData* d = DataOf(menu);
  if (!d) return FALSE;
  m_hMenu = menu;
  d->object = this;
  return TRUE;
}

HMENU CMenu::Detach() {
  // The back link is cleared only if it points to this object, since another CMenu may have been
  // attached to the same menu since.
  if (CMenuData* d = DataOf(m_hMenu); d && d->object == this) d->object = nullptr;
  return std::exchange(m_hMenu, nullptr);
}

QString CMenu::GetMenuString(UINT item, UINT flags) const {
  // The first call only measures and the second copies, with one more character for the
  // terminator. A missing item measures 0 and gives an empty string.
  int n = ::GetMenuStringW(m_hMenu, item, nullptr, 0, flags);
  std::u16string buffer(static_cast<size_t>(n) + 1, u'\0');
  ::GetMenuStringW(m_hMenu, item, buffer.data(), n + 1, flags);
  return QString::fromUtf16(buffer.data(), n);
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, SafeHwnd(owner), rect);
}

void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
