// The in-place editor's context menu, as one table.
#include "view/edit_context_menu.h"

#include <QString>

#include "core/lang/resource_manager.h"
#include "platform/win/text.h"

namespace {

// Builds the editor's popup menu by walking a constant table, whose order is the order on screen;
// the selection flag decides which entries are grayed.
struct EditMenuItem {
  const char* word;
  UINT id;
  const char* key;
  bool needsSelection;
};

constexpr EditMenuItem kItems[] = {
    {"Cut", kEditMenuCut, "Ctrl+X", true},
    {"Copy", kEditMenuCopy, "Ctrl+C", true},
    {"Paste", kEditMenuPaste, "Ctrl+V", false},
    {"Delete", kEditMenuDelete, "Del", true},
};

}  // namespace

HMENU BuildEditContextMenu(bool hasSelection) {
  HMENU menu = ::CreatePopupMenu();
  IKavraResourceManager* texts = GetResourceManager();
  for (const EditMenuItem& item : kItems) {
    const QString word = QString::fromLatin1(item.word), key = QString::fromLatin1(item.key);
    // Without a resource manager the table's own English words are used. Windows sets the text
    // after the tab, such as Ctrl+X, in a separate column.
    const QString text =
        (texts ? texts->Translate(item.word) : word) + u'\t' + (texts ? texts->TranslateKeyNames(key) : key);
    const UINT state = item.needsSelection && !hasSelection ? MF_GRAYED | MF_DISABLED : MF_ENABLED;
    ::AppendMenuW(menu, MF_STRING | state, item.id, platform::WStr(text));
  }
  return menu;
}
