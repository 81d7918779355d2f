// Keyboard mnemonics ("&" before a letter) chosen after translation for the controls of a dialog
// and the items of a menu, the East Asian form of menus (the English letter in parentheses after
// the translated text), and accelerator tables built from short key texts ("C+S+PgUp").
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <set>
#include <vector>

#include "platform/ui/menu.h"
#include "platform/ui/winuser.h"

// ---- dialogs ------------------------------------------------------------------------------------------

// The characters given as mnemonics so far in one call; case counts.
struct CDialogMnemonics {
  std::set<char16_t> used;
};

// Gives each control's text (in the order given) a mnemonic that no control before it took.
void AssignDialogMnemonics(HWND dialog, const int* controlIds, int count);
// An empty text or one with a mnemonic stays as it is (false). Otherwise the first free letter or
// digit becomes the mnemonic: the first character, then those after blanks, then any other.
bool AssignMnemonic(CDialogMnemonics& record, QString& text);
// Whether the character at the index became the mnemonic.
bool TryMnemonicAt(CDialogMnemonics& record, int index, QString& text);

// ---- menus ----------------------------------------------------------------------------------------------

// The letters (in lower case, and "?") taken on one menu level: by the item at a position, or
// reserved for a preferred mnemonic of the hotkey table.
struct CMenuMnemonics {
  static constexpr int kReserved = -1;
  std::map<char16_t, int> letters;
  // Items being given another letter meanwhile; they are not asked to give theirs up again.
  std::set<int> moving;
};

enum class MenuMnemonicMode { kHotkey, kAssign };

// Gives every level of the menu its mnemonics. With an East Asian translator the items' English
// texts are chosen from first, and the items end up translated with the letter in parentheses.
void TranslateMenu(HMENU menu);
// One level and, with fresh records, its submenus.
void ProcessMenuLevel(CMenuMnemonics& record, HMENU menu);
// The items of one level back in English (their labels reverse-translated), or translated into
// the East Asian form; items without text stay as they are.
void ReverseTranslateMenuItems(HMENU menu);
void TranslateMenuItems(HMENU menu);
// The non-empty parts between tabs (at most ten), the first cut at its first " (". Answers their
// number.
int SplitMenuText(const QString& text, QStringList& parts);
// Three parts become "first second<tab>third"; one or two the first, and a tab and the second when
// that is not empty; more leave the text as it is.
void JoinMenuText(QString& text, const QStringList& parts);
// A text of three parts first becomes "first<separator>second<tab>third" (the separator a tab for
// an East Asian translator, else a blank); then, in hotkey mode, the preferred mnemonic of the
// label is applied and its letter reserved; in assign mode a letter is chosen. True when the
// text got its mnemonic.
bool PrepareMenuMnemonic(CMenuMnemonics& record, QString& text, MenuMnemonicMode mode, int position, HMENU menu);
bool ReserveHotkeyMnemonic(CMenuMnemonics& record, QString& text);
// The first free letter: the first character, those after blanks, any other; then one taken from
// another item that can move to a letter of its own (StealMenuMnemonic). A translatable text that
// finds none is written to the debugger output.
bool AssignMenuMnemonic(CMenuMnemonics& record, QString& text, int position, HMENU menu);
bool TryMenuMnemonicAt(CMenuMnemonics& record, int index, QString& text, int position);
// Takes a letter of the text from the item holding it (never from the item at position 0 nor a
// reserved one) when that item finds another letter; the first round spares items whose mnemonic
// is their first character or whose text holds an ellipsis.
bool StealMenuMnemonic(CMenuMnemonics& record, QString& text, int position, HMENU menu);
// False for the zoom labels ("50%" .. "300%", "% 50" .. "% 300") and three-character texts with
// "x" in the middle; true for every other text.
bool IsTranslatableMenuText(const QString& text);
// Rewrites the item at the position as a string item with the text, keeping its submenu or id.
void SetMenuItemText(HMENU menu, int position, const QString& text);

// ---- accelerators ------------------------------------------------------------------------------------

using CAcceleratorList = std::vector<ACCEL>;

// Appends the record of a key text: the key after the last "+" (one character is its own virtual
// key; "PgUp", "PgDn", "Del", "Home", "End", "Ins", "Enter", "F1" to "F10", "Esc" without case),
// the modifiers from the upper-case A (Alt), C (Control) and S (Shift) before it. An unknown key
// gives key code 0 and only the modifiers.
void AddAccelerator(CAcceleratorList& list, WORD command, const QString& keyText);
HACCEL CreateAcceleratorTableFromList(const CAcceleratorList& list);
