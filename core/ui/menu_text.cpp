/*
 * Gives dialog controls and menu items their underlined letters, translates menu texts in place
 * and builds accelerator tables from key texts. A menu level is handled in two passes over one
 * record of letters in use: fixed hotkey texts reserve theirs first, then the remaining items take
 * a free letter or have another item give one up. In East Asian languages the level is turned back
 * before the passes and translated again after them. Items are known by position, so none may be
 * added or removed meanwhile.
 */
#include "core/ui/menu_text.h"

#include <initializer_list>

#include "core/lang/language_ids.h"
#include "core/lang/resource_manager.h"
#include "platform/ui/dialog.h"
#include "platform/win/characters.h"
#include "platform/win/debug_output.h"
#include "platform/win/text.h"

using platform::WStr;

namespace {

constexpr int kMenuTextChars = 256;
constexpr int kMaxMenuParts = 10;
constexpr char16_t kEllipsis = 0x2026;

QString MenuItemText(HMENU menu, int position) {
  WCHAR text[kMenuTextChars] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), text, kMenuTextChars, MF_BYPOSITION);
  return platform::QStr(text);
}

// Digits do not count in menus, whereas TryMnemonicAt accepts them in dialogs.
bool CanBeMenuMnemonic(QChar c) { return IsCharAlphaW(c.unicode()) || c == u'?'; }

// The indexes a mnemonic is looked for at: the first character, then each after a blank.
template <class Try>
bool TryWordStarts(const QString& text, Try attempt) {
  // A successful attempt inserts the "&" into this same text, so the search has to stop there. For
  // "Save As" the order is S, A, and then, in TryEveryIndex, the characters from index 1 on.
  if (attempt(0)) return true;
  for (qsizetype i = 0; i + 1 < text.size(); ++i)
    if (text[i] == u' ' && attempt(static_cast<int>(i + 1))) return true;
  return false;
}

template <class Try>
bool TryEveryIndex(const QString& text, Try attempt) {
  for (qsizetype i = 1; i < text.size(); ++i)
    if (attempt(static_cast<int>(i))) return true;
  return false;
}

}  // namespace

// ---- dialogs ------------------------------------------------------------------------------------------

void AssignDialogMnemonics(HWND dialog, const int* controlIds, int count) {
  CDialogMnemonics record;
  for (int i = 0; controlIds && i < count; ++i) {
    WCHAR buffer[256] = {};
    GetDlgItemTextW(dialog, controlIds[i], buffer, 256);
    QString text = platform::QStr(buffer);
    if (!text.isEmpty() && AssignMnemonic(record, text)) SetDlgItemTextW(dialog, controlIds[i], WStr(text));
  }
}

bool AssignMnemonic(CDialogMnemonics& record, QString& text) {
  // An existing "&" counts as a finished choice; the text stays and its letter is not recorded.
  if (text.isEmpty() || text.contains(u'&')) return false;
  auto attempt = [&](int index) { return TryMnemonicAt(record, index, text); };
  return TryWordStarts(text, attempt) || TryEveryIndex(text, attempt);
}

bool TryMnemonicAt(CDialogMnemonics& record, int index, QString& text) {
  if (index < 0 || index >= text.size()) return false;
  const char16_t c = text[index].unicode();
  if (!IsCharAlphaNumericW(c) || record.used.count(c)) return false;
  text.insert(index, u'&');
  record.used.insert(c);
  return true;
}

// ---- menus ----------------------------------------------------------------------------------------------

void TranslateMenu(HMENU menu) {
  CMenuMnemonics record;
  ProcessMenuLevel(record, menu);
}

void ProcessMenuLevel(CMenuMnemonics& record, HMENU menu) {
  // Mnemonics are chosen on the English texts.
  const bool eastAsian = IsResourceLanguageEastAsian();
  if (eastAsian) ReverseTranslateMenuItems(menu);
  const int count = GetMenuItemCount(menu);
  // The hotkey pass runs over the whole level first. In a single loop an early item could take the
  // letter that a later item's hotkey text brings with it.
  for (int i = 0; i < count; ++i) {
    QString text = MenuItemText(menu, i);
    if (PrepareMenuMnemonic(record, text, MenuMnemonicMode::kHotkey, i, menu)) SetMenuItemText(menu, i, text);
    if (HMENU submenu = GetSubMenu(menu, i)) {
      // Letters have to differ only within one open menu, so a submenu starts with an empty
      // record.
      CMenuMnemonics submenuRecord;
      ProcessMenuLevel(submenuRecord, submenu);
    }
  }
  for (int i = 0; i < count; ++i) {
    QString text = MenuItemText(menu, i);
    if (PrepareMenuMnemonic(record, text, MenuMnemonicMode::kAssign, i, menu)) SetMenuItemText(menu, i, text);
  }
  if (eastAsian) TranslateMenuItems(menu);
}

void ReverseTranslateMenuItems(HMENU menu) {
  IKavraResourceManager* translator = GetResourceManager();
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    QStringList parts;
    // Separators and owner-drawn items have no text to rewrite.
    if (SplitMenuText(MenuItemText(menu, i), parts) == 0) continue;
    // The first part is the label; the parts after a tab, such as a shortcut, go back unchanged.
    // An empty label is dropped below, so the text does not begin with a tab.
    parts[0] = translator->ReverseTranslate(parts[0]);
    parts.removeAll(QString());
    SetMenuItemText(menu, i, parts.join(u'\t'));
  }
}

void TranslateMenuItems(HMENU menu) {
  IKavraResourceManager* translator = GetResourceManager();
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const QString text = MenuItemText(menu, i);
    QStringList parts;
    if (!IsTranslatableMenuText(text) || SplitMenuText(text, parts) == 0) continue;
    SetMenuItemText(menu, i, translator->TranslateMenuText(parts));
  }
}

int SplitMenuText(const QString& text, QStringList& parts) {
  parts.clear();
  for (const QString& part : text.split(u'\t', Qt::SkipEmptyParts)) {
    if (parts.size() == kMaxMenuParts) break;
    parts.push_back(part);
  }
  if (!parts.isEmpty()) {
    // An East Asian mnemonic suffix " (&X)" goes.
    const qsizetype suffix = parts[0].indexOf(QLatin1String(" ("));
    if (suffix >= 0) parts[0].truncate(suffix);
  }
  return static_cast<int>(parts.size());
}

void JoinMenuText(QString& text, const QStringList& parts) {
  // With three parts the first two form the label and the third is the shortcut. No parts, or more
  // than three, leave the text as it was.
  if (parts.size() == 3) {
    text = parts[0] + u' ' + parts[1] + u'\t' + parts[2];
  } else if (parts.size() == 1 || parts.size() == 2) {
    text = parts[0];
    if (parts.size() == 2 && !parts[1].isEmpty()) text += u'\t' + parts[1];
  }
}

bool PrepareMenuMnemonic(CMenuMnemonics& record, QString& text, MenuMnemonicMode mode, int position, HMENU menu) {
  const QStringList parts = text.split(u'\t', Qt::SkipEmptyParts);
  // "Rotate", "Left" and "Ctrl+L" become "Rotate Left", a tab and "Ctrl+L". In East Asian
  // languages the tab stays, because TranslateMenuItems splits the text into its parts again
  // later. The text may change even when the answer is false; the callers write it back only on
  // true.
  if (parts.size() == 3)
    text = parts[0] + (IsResourceLanguageEastAsian() ? u'\t' : u' ') + parts[1] + u'\t' + parts[2];
  return mode == MenuMnemonicMode::kHotkey ? ReserveHotkeyMnemonic(record, text)
                                           : AssignMenuMnemonic(record, text, position, menu);
}

bool ReserveHotkeyMnemonic(CMenuMnemonics& record, QString& text) {
  QString hotkey = text;
  if (!GetResourceManager()->ApplyHotkeyText(hotkey)) return false;
  text = hotkey;
  const qsizetype ampersand = text.indexOf(u'&');
  if (ampersand >= 0 && ampersand + 1 < text.size()) {
    // Letters are recorded in lower case, so "S" and "s" count as one. A reserved letter is not
    // taken from its item by StealMenuMnemonic.
    const QChar letter = text[ampersand + 1].toLower();
    if (CanBeMenuMnemonic(letter)) record.letters[letter.unicode()] = CMenuMnemonics::kReserved;
  }
  return true;
}

bool AssignMenuMnemonic(CMenuMnemonics& record, QString& text, int position, HMENU menu) {
  if (text.isEmpty() || text.contains(u'&')) return false;
  auto attempt = [&](int index) { return TryMenuMnemonicAt(record, index, text, position); };
  if (TryWordStarts(text, attempt) || TryEveryIndex(text, attempt) || StealMenuMnemonic(record, text, position, menu))
    return true;
  // Tells in the debug output which item got no letter; zoom and grid labels are left out of it.
  if (IsTranslatableMenuText(text)) OutputDebugStringW(WStr(text + u'\n'));
  return false;
}

bool TryMenuMnemonicAt(CMenuMnemonics& record, int index, QString& text, int position) {
  if (index < 0 || index >= text.size()) return false;
  const QChar letter = text[index].toLower();
  if (!CanBeMenuMnemonic(letter) || record.letters.count(letter.unicode())) return false;
  text.insert(index, u'&');
  // The position lets StealMenuMnemonic find the item that holds the letter.
  record.letters[letter.unicode()] = position;
  return true;
}

bool StealMenuMnemonic(CMenuMnemonics& record, QString& text, int position, HMENU menu) {
  // The first round spares items whose letter is their first character or whose text has an
  // ellipsis; the second asks those as well.
  for (const bool firstRound : {true, false}) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar letter = text[i].toLower();
      if (!CanBeMenuMnemonic(letter)) continue;
      const auto held = record.letters.find(letter.unicode());
      // Reserved letters and the first item's letter stay where they are.
      if (held == record.letters.end() || held->second == CMenuMnemonics::kReserved || held->second == 0) continue;
      const int holder = held->second;
      if (record.moving.count(holder)) continue;
      const QString holderText = MenuItemText(menu, holder);
      if (firstRound && (holderText.startsWith(u'&') || holderText.contains(kEllipsis))) continue;
      QString moved = holderText;
      moved.remove(u'&');
      // Both items are marked while the holder looks for another letter, which can lead back into
      // this function. Without the marks two items could ask each other endlessly. In a nested
      // call the position is already marked by the outer one, so only the call that set the mark
      // removes it.
      const bool marked = record.moving.insert(position).second;
      record.moving.insert(holder);
      // The old letter is still recorded here, so the holder cannot pick it again. If "Tag" finds
      // t, a and g taken and "Go &To" holds t, the holder becomes "G&o To" and the new item
      // "&Tag". A failed try leaves menu and record unchanged.
      const bool found = PrepareMenuMnemonic(record, moved, MenuMnemonicMode::kAssign, holder, menu);
      record.moving.erase(holder);
      if (marked) record.moving.erase(position);
      if (!found) continue;
      // The letter must be freed before TryMenuMnemonicAt, which refuses any recorded one.
      record.letters.erase(letter.unicode());
      SetMenuItemText(menu, holder, moved);
      TryMenuMnemonicAt(record, static_cast<int>(i), text, position);
      return true;
    }
  }
  return false;
}

bool IsTranslatableMenuText(const QString& text) {
  static const QStringList kZoomLabels = {
      QStringLiteral("50%"),  QStringLiteral("75%"),  QStringLiteral("100%"), QStringLiteral("125%"),
      QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("300%"), QStringLiteral("% 50"),
      QStringLiteral("% 75"), QStringLiteral("% 100"), QStringLiteral("% 125"), QStringLiteral("% 150"),
      QStringLiteral("% 200"), QStringLiteral("% 300")};
  if (kZoomLabels.contains(text)) return false;
  // Three characters with an "x" in the middle, such as "2x2", read the same in any language.
  return !(text.size() == 3 && text[1] == u'x');
}

void SetMenuItemText(HMENU menu, int position, const QString& text) {
  // The item keeps its state too: a grey item stays grey, a checked one checked.
  const UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
  // ModifyMenuW replaces the item's flags as a whole. The mask also drops the item count that
  // GetMenuState puts in the high byte for a submenu.
  UINT flags = MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED));
  UINT_PTR item = GetMenuItemID(menu, position);
  if (HMENU submenu = GetSubMenu(menu, position)) {
    // An item that opens a submenu has no command id, so the submenu's handle is passed in its
    // place.
    flags |= MF_POPUP;
    item = reinterpret_cast<UINT_PTR>(submenu);
  }
  ModifyMenuW(menu, static_cast<UINT>(position), flags, item, WStr(text));
}

// ---- accelerators ------------------------------------------------------------------------------------

void AddAccelerator(CAcceleratorList& list, WORD command, const QString& keyText) {
  static constexpr struct {
    const char16_t* name;
    WORD key;
  } kKeyNames[] = {{u"PgUp", 33}, {u"PgDn", 34}, {u"Del", 46},  {u"Home", 36}, {u"End", 35},  {u"Ins", 45},
                   {u"Enter", 13}, {u"F1", 112}, {u"F2", 113}, {u"F3", 114},  {u"F4", 115},  {u"F5", 116},
                   {u"F6", 117},  {u"F7", 118}, {u"F8", 119}, {u"F9", 120},  {u"F10", 121}, {u"Esc", 27}};
  const qsizetype plus = keyText.lastIndexOf(u'+');
  const QString key = plus >= 0 ? keyText.mid(plus + 1) : keyText;
  ACCEL record;
  record.cmd = command;
  // Only the capitals A, C and S count, so full names work too: "Ctrl+Shift+PgUp" sets FCONTROL
  // and FSHIFT and leaves "PgUp", key 33. Without a plus sign the loop does not run.
  for (qsizetype i = 0; i < plus; ++i) {
    switch (keyText[i].unicode()) {
      case u'A': record.fVirt |= FALT; break;
      case u'C': record.fVirt |= FCONTROL; break;
      case u'S': record.fVirt |= FSHIFT; break;
      default: break;
    }
  }
  if (key.size() == 1) {
    record.fVirt |= FVIRTKEY;
    // The character's code serves as the virtual-key code. The two agree for digits and capital
    // letters, so a letter has to be given as a capital.
    record.key = key[0].unicode();
  } else {
    for (const auto& name : kKeyNames) {
      if (key.compare(QString::fromUtf16(name.name), Qt::CaseInsensitive) == 0) {
        record.fVirt |= FVIRTKEY;
        record.key = name.key;
        break;
      }
    }
  }
  list.push_back(record);
}

HACCEL CreateAcceleratorTableFromList(const CAcceleratorList& list) {
  // The system copies the entries, so the list may go afterwards; the caller owns the table and
  // frees it with DestroyAcceleratorTable.
  return CreateAcceleratorTableW(list.data(), static_cast<int>(list.size()));
}
