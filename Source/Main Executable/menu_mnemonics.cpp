/*
 * Clears the ampersands from one menu level's texts, by position, before TranslateMenu marks the
 * whole level again; items without text are skipped.
 */
#include "Source/Main Executable/menu_mnemonics.h"

#include <QString>

#include "core/ui/menu_text.h"
#include "platform/win/text.h"

void ChooseMenuMnemonicsAgain(HMENU menu) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    WCHAR text[256] = {};
    if (GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION) <= 0) continue;
    const QString marked = platform::QStr(text);
    if (marked.contains(u'&')) SetMenuItemText(menu, i, QString(marked).remove(u'&'));
  }
  TranslateMenu(menu);
}
