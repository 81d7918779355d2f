// The view's context menus.
#include "view/view_menus.h"

#include <memory>

#include "core/lang/resource_manager.h"
#include "platform/ui/menu.h"
#include "platform/win/window_constants.h"

namespace {

// Builds the view's context menus as lists of items, turns such a list into a native popup menu
// and returns the id chosen from it. The builders read the selection state and the command query
// once, when the list is made. TrackViewMenu passes the list to Fill, which calls itself for
// submenus, and then runs the menu until something is chosen or it is dismissed. The two lookup
// tables afterwards translate an object-menu id into a page action or an application command, so
// an id used in a builder has to agree with its table row.
CViewMenuItem Separator() { return CViewMenuItem{}; }

CViewMenuItem Entry(UINT id, const char* text, bool translated, const char* shortcut = "", bool enabled = true) {
  CViewMenuItem item;
  item.id = id;
  item.text = text;
  item.translated = translated;
  item.shortcut = shortcut;
  item.enabled = enabled;
  return item;
}

// The id stays 0, which Fill takes as the sign of a popup when the item is not a separator.
CViewMenuItem Submenu(const char* text, bool translated, std::vector<CViewMenuItem> items, bool enabled = true) {
  CViewMenuItem item;
  item.text = text;
  item.translated = translated;
  item.enabled = enabled;
  item.submenu = std::move(items);
  return item;
}

// Object-menu entries the page performs, with their action codes.
struct CActionRow {
  UINT id;
  int action;
};
// These ids must match the entries made in ObjectMenuItems and RecognitionItems. An id found here
// goes back to the page as its action and is not run as a command.
constexpr CActionRow kActions[] = {{30030, 22},
                                   {30033, 10},
                                   {30034, 11},
                                   {30488, 30},
                                   {30480, 31},
                                   {30510, 32},
                                   {30511, 33},
                                   {30512, 34},
                                   {30513, 35},
                                   {30509, 36},
                                   {kRecognizeCommand, 23},
                                   {kRecognitionAlternativeFirst, 12},
                                   {kRecognitionAlternativeFirst + 1, 13},
                                   {kRecognitionAlternativeFirst + 2, 14},
                                   {kRecognitionAlternativeFirst + 3, 15}};
static_assert(kRecognitionAlternatives == 4, "the alternatives are the page's choices 12 to 15");
// What the page fills in for more than one selected object: nothing to offer but recognising all.
constexpr const char kSeveralObjects[] = "***";

// Entries the view carries out as the application command of another id.
struct CCommandRow {
  UINT id;
  UINT command;
};
// Consulted for ids that have no page action and no handling of their own in the view's menu code.
// Cut, for example, is entry 30497 and runs command 57635.
constexpr CCommandRow kCommands[] = {
    {30497, 57635}, {238, 57634},   {30496, 57637}, {30492, 57637}, {20024, 30421},
    {30053, 30504}, {20008, 30461}, {20009, 30064}, {20010, 614},   {20011, 29},
};

// Without a query, pasting counts as unavailable; otherwise only state 0 for code 11 enables it.
bool CanPaste(const CommandStateQuery& commands) { return commands && commands(11) == 0; }

// Handwriting recognition, when the recognizer can read the selection: the alternatives for one
// ink object, each an entry of its own showing the text it becomes, then the recognition of all
// the selected ink.
std::vector<CViewMenuItem> RecognitionItems(const AnnotationMenuState& s) {
  using M = AnnotationMenuState;
  if (!s.Has(M::kHasRecognizer) || !s.Has(M::kRecognizerOption) || !s.Has(M::kCanRecognize)) return {};
  std::vector<CViewMenuItem> items;
  for (size_t i = 0; i < s.alternatives.size() && i < kRecognitionAlternatives; ++i) {
    // Skipping an entry does not renumber the rest: if alternative 1 is empty, alternative 2 still
    // gets id 20032 and so action 14.
    if (s.alternatives[i] == QLatin1String(kSeveralObjects) || s.alternatives[i].isEmpty()) continue;
    CViewMenuItem item = Entry(kRecognitionAlternativeFirst + static_cast<UINT>(i), "", false);
    item.literal = s.alternatives[i];
    items.push_back(std::move(item));
  }
  // Added even when no alternative was listed, as happens with several selected objects.
  items.push_back(Entry(kRecognizeCommand, "Recognize Handwriting", true));
  items.push_back(Separator());
  return items;
}

}  // namespace

std::vector<CViewMenuItem> LockingMenuItems(const CommandStateQuery& state) {
  // State 2 for code 48 replaces the whole menu by a single entry, whose id the view does not run
  // as a command.
  if (state && state(48) == 2) return {Entry(20018, "Object fixed", true)};
  std::vector<CViewMenuItem> items{Entry(20023, "Unlock", true, "Ctrl+J"),
                                   Entry(20021, "Lock In Place", true, "Ctrl+K"), Entry(20020, "Allow Move", true),
                                   Entry(20019, "Allow Move and Rotate", true)};
  // Listed in the order of the items above, so code 42 marks Unlock and 41 marks Lock In Place.
  // Reordering one list means reordering the other. The loop stops at the first match, so at most
  // one item gets the radio mark.
  const int codes[] = {42, 41, 43, 44};
  for (int position = 0; position < 4 && state; ++position)
    if (state(codes[position]) == 2) {
      items[position].radio = true;
      break;
    }
  return items;
}

std::vector<CViewMenuItem> ObjectMenuItems(const AnnotationMenuState& s, const CommandStateQuery& commands) {
  using M = AnnotationMenuState;
  std::vector<CViewMenuItem> flash;
  // When the object offers no commands the list stays empty, yet the Flash submenu is still added
  // further down.
  if (s.Has(M::kFlash) && !s.Has(M::kFlashNoCommands)) {
    flash = {Entry(30510, "Play", false),
             Entry(30511, "Rewind", false),
             Separator(),
             Entry(30512, "Step Forward", false),
             Entry(30513, "Step Back", false),
             Separator(),
             Entry(30509, "Loop", false),
             Separator(),
             Entry(30488, "Help...", false, "", s.Has(M::kFlashHelp)),
             Entry(30480, "About...", false, "", s.Has(M::kFlashAbout))};
    // Positions count the separators too: Play is 0 and Loop is 6. An entry inserted before Loop
    // shifts the index used on the next line.
    flash[0].checked = s.Has(M::kFlashPlaying);
    flash[6].checked = s.Has(M::kFlashLooping);
  }
  std::vector<CViewMenuItem> grouping{Entry(30040, "Group", true, "Ctrl+G", s.Has(M::kCanGroup)),
                                      Entry(30041, "Ungroup", true, "Ctrl+R", s.Has(M::kCanUngroup))};
  std::vector<CViewMenuItem> flip{Entry(30033, "Left/Right", false), Entry(30034, "Up/Down", false)};
  const bool forward = s.Has(M::kCanMoveForward), backward = s.Has(M::kCanMoveBackward);
  std::vector<CViewMenuItem> order{Entry(20008, "Bring to Front", true, "Ctrl+Shift+PgUp", forward),
                                   Entry(20009, "Send to Back", true, "Ctrl+Shift+PgDn", backward),
                                   Entry(20010, "Bring Forward", true, "Ctrl+PgUp", forward),
                                   Entry(20011, "Send Backward", true, "Ctrl+PgDn", backward)};

  std::vector<CViewMenuItem> items = RecognitionItems(s);
  // The entries sit in a temporary vector, which lives until the loop ends, so they can be moved
  // from instead of copied.
  for (CViewMenuItem& item : std::vector<CViewMenuItem>{
           Entry(237, "Clone", true, "Ctrl+D"), Entry(30497, "Cut", false, "Ctrl+X"),
           Entry(238, "Copy", false, "Ctrl+C"), Entry(30496, "Paste", false, "Ctrl+V", CanPaste(commands)),
           Entry(30030, "Delete", false, "Del"), Separator(),
           Entry(20024, "Check Spelling...", false, "", s.Has(M::kCanCheckSpelling))})
    items.push_back(std::move(item));
  if (s.Has(M::kPicture)) items.push_back(Entry(30053, "Set Picture Transparency...", false));
  if (s.Has(M::kFlash)) {
    CViewMenuItem sub = Submenu("Flash", false, std::move(flash));
    sub.id = 0;
    items.push_back(std::move(sub));
  }
  items.push_back(Separator());
  items.push_back(Submenu("Locking", true, LockingMenuItems(commands)));
  // The parent is greyed only when both of its entries would be; Order below follows the same
  // rule.
  items.push_back(Submenu("Grouping", true, std::move(grouping), s.Has(M::kCanGroup) || s.Has(M::kCanUngroup)));
  items.push_back(Submenu("Flip", false, std::move(flip), s.Has(M::kCanFlip)));
  items.push_back(Submenu("Order", true, std::move(order), forward || backward));
  items.push_back(Separator());
  items.push_back(Entry(20027, "Infinite Cloner", true, "", s.Has(M::kCanSetInfiniteCloner)));
  items.push_back(Separator());
  items.push_back(Entry(20025, "Link...", true, "", s.Has(M::kCanSetLink)));
  items.push_back(Entry(20026, "Sound...", true, "", s.Has(M::kCanSetSound)));
  items.push_back(Entry(30440, "Properties...", true, "", s.Has(M::kCanShowProperties)));
  return items;
}

// Id 30440 stands for the background colour here but for the properties in the object menu, so a
// choice must be resolved by the method that showed this menu, not through the object-menu tables.
std::vector<CViewMenuItem> PageMenuItems(const CommandStateQuery& commands, bool showAllLinksEnabled) {
  return {Entry(30492, "Paste", true, "Ctrl+V", CanPaste(commands)),
          Entry(20028, "Select All", true, "Ctrl+A"),
          Entry(20029, "Clear", true),
          Separator(),
          Entry(30440, "Set Background Color...", true),
          Separator(),
          Entry(30546, "Show All Links", false, "Alt+L", showAllLinksEnabled)};
}

std::vector<CViewMenuItem> ClonerMenuItems() {
  CViewMenuItem item = Entry(20027, "Infinite Cloner", true);
  item.checked = true;
  return {item};
}

int ObjectMenuAction(UINT id) {
  for (const CActionRow& row : kActions)
    if (row.id == id) return row.action;
  // Can serve as "not found" because no row holds action 0.
  return 0;
}

UINT ObjectMenuCommand(UINT id) {
  for (const CCommandRow& row : kCommands)
    if (row.id == id) return row.command;
  return 0;
}

namespace {

// Adds the items in order and fills a child menu completely before attaching it. The wrappers of
// child menus at all depths collect in the one vector, which the caller must keep until the menu
// has been tracked.
void Fill(CMenu& menu, const std::vector<CViewMenuItem>& items, std::vector<std::unique_ptr<CMenu>>& submenus) {
  IKavraResourceManager* texts = GetResourceManager();
  for (const CViewMenuItem& item : items) {
    if (item.IsSeparator()) {
      menu.AppendMenu(MF_SEPARATOR);
      continue;
    }
    // A literal wins over the text, so recognised words are shown without passing through the
    // translator.
    QString text = !item.literal.isEmpty() ? item.literal
                   : item.translated       ? texts->Translate(item.text)
                                           : QString::fromUtf8(item.text);
    // The tab makes Windows set the shortcut in a column of its own.
    if (*item.shortcut) text += u'\t' + texts->TranslateKeyNames(QString::fromUtf8(item.shortcut));
    UINT flags = MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED) | (item.checked ? MF_CHECKED : 0);
    // Separators are already dealt with, so id 0 here means a popup, even one without entries.
    // Appended as a plain entry it would return 0, the same as a dismissed menu.
    if (!item.submenu.empty() || item.id == 0) {
      auto sub = std::make_unique<CMenu>();
      sub->CreatePopupMenu();
      Fill(*sub, item.submenu, submenus);
      // With MF_POPUP the second argument is the child menu's handle, not a command id.
      menu.AppendMenu(flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub->GetSafeHmenu()), text);
      submenus.push_back(std::move(sub));
      continue;
    }
    menu.AppendMenu(flags, item.id, text);
    // Has to follow the append, because it addresses the entry by position: after the third entry
    // the count is 3 and the mark goes to position 2. The range starts at 0, so marks on earlier
    // entries are cleared.
    if (item.radio)
      ::CheckMenuRadioItem(menu, 0, static_cast<UINT>(menu.GetMenuItemCount() - 1),
                           static_cast<UINT>(menu.GetMenuItemCount() - 1), MF_BYPOSITION);
  }
}

}  // namespace

UINT TrackViewMenu(const std::vector<CViewMenuItem>& items, HWND owner, POINT screen, bool rightToLeft) {
  CMenu menu;
  menu.CreatePopupMenu();
  std::vector<std::unique_ptr<CMenu>> submenus;
  Fill(menu, items, submenus);
  // TPM_RETURNCMD makes the call return the chosen id, and TPM_NONOTIFY keeps the owner window
  // from also being notified of the click.
  const UINT flags = TPM_RETURNCMD | TPM_NONOTIFY | (rightToLeft ? TPM_LAYOUTRTL : 0);
  const UINT chosen = static_cast<UINT>(::TrackPopupMenu(menu, flags, screen.x, screen.y, 0, owner, nullptr));
  // The submenus belong to the menu once appended; they are destroyed with it.
  for (auto& sub : submenus) sub->Detach();
  menu.DestroyMenu();
  return chosen;
}
