/*
 * Checks how menu items and dialog controls get their mnemonics (the letter after &), how menu
 * texts are split and joined at tabs, and how key texts become accelerator records. In the menu
 * tests MenuOf builds a popup from plain texts, TranslateMenu rewrites it in place and TextsOf
 * reads it back, so a case is a list of texts before and after. The fixture also collects the
 * debugger output, where items that found no letter are named.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "core/lang/lang_test_support.h"
#include "core/lang/resource_manager.h"
#include "core/ui/menu_text.h"
#include "core/ui/ui_test_support.h"
#include "platform/ui/dialog.h"
#include "platform/win/debug_output.h"

namespace {

using platform::WStr;
using ui_test::CTestWindow;
using ui_test::TextOf;

// Ids count up from 100 in list order, so an item can still be recognised after its text was
// rewritten. The caller destroys the menu, directly or through the bar it is attached to.
HMENU MenuOf(const QStringList& items) {
  HMENU menu = CreatePopupMenu();
  UINT id = 100;
  for (const QString& item : items) AppendMenuW(menu, MF_STRING, id++, WStr(item));
  return menu;
}

QStringList TextsOf(HMENU menu) {
  QStringList texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    // Cleared for each item, so one without a text, such as a separator, reads as an empty string
    // and still holds its position in the list.
    WCHAR text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    texts << platform::QStr(text);
  }
  return texts;
}

// The built-in hotkeys ("Save As", "Exit", "Cut") and the debugger's lines.
class MenuText : public testing_support::UiTest {
 protected:
  MenuText() {
    // The listener keeps a pointer to this fixture and must not outlive it.
    platform::SetDebugOutputListener([this](const std::u16string& text) { m_debugger << platform::QStr(text); });
  }
  // The destructor's body runs before the members are destroyed, so the listener is gone before
  // m_debugger is.
  ~MenuText() override { platform::SetDebugOutputListener(nullptr); }

  lang_test::CLanguageStateReset m_reset;
  QStringList m_debugger;
};

TEST_F(MenuText, DialogControlsGetMnemonicsInOrder) {
  CTestWindow dialog;
  const QStringList texts = {QStringLiteral("&Open"), QStringLiteral("Options"), QStringLiteral("Save"),
                             QStringLiteral("save"),  QStringLiteral("Size"),    QStringLiteral("Zoom in"),
                             QStringLiteral("Zoom"),  QStringLiteral("..."),     QString()};
  std::vector<int> ids;
  for (int i = 0; i < texts.size(); ++i) {
    dialog.Add(i + 1, texts[i], RECT{0, 20 * i, 100, 20 * i + 20});
    ids.push_back(i + 1);
  }
  // "Options" may take O because the ready-made "&Open" is not counted. "Save" and "save" take S
  // and s as two letters, so "Size" moves on to i, and "Zoom" to o after "Zoom in" took Z.
  AssignDialogMnemonics(dialog.m_hWnd, ids.data(), static_cast<int>(ids.size()));
  // An existing mnemonic is kept and not counted; letters compare with their case; then the
  // starts of words, then any letter.
  const QStringList expected = {QStringLiteral("&Open"), QStringLiteral("&Options"), QStringLiteral("&Save"),
                                QStringLiteral("&save"), QStringLiteral("S&ize"),    QStringLiteral("&Zoom in"),
                                QStringLiteral("Z&oom"), QStringLiteral("..."),      QString()};
  for (int i = 0; i < texts.size(); ++i) EXPECT_EQ(TextOf(dialog.Item(i + 1)), expected[i]) << i;

  CDialogMnemonics record;
  QString text = QStringLiteral("2 Pages");
  EXPECT_TRUE(TryMnemonicAt(record, 0, text)) << "digits are mnemonics in dialogs";
  EXPECT_EQ(text, QStringLiteral("&2 Pages"));
  // The text is now "&2 Pages", 8 characters long, so position 9 lies past its end and must be
  // refused.
  EXPECT_FALSE(TryMnemonicAt(record, 9, text));
}

TEST_F(MenuText, HotkeysComeFirstThenFreeLetters) {
  HMENU menu = MenuOf({QStringLiteral("File"), QStringLiteral("Format"), QStringLiteral("About"),
                       QStringLiteral("Save As\tCtrl+Shift+S"), QStringLiteral("Exit"), QStringLiteral("Cut\tCtrl+X"),
                       QStringLiteral("Select all")});
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  // "Save As", "Exit" and "Cut" reserve a, x and t before the other items choose. "About" comes
  // earlier in the menu but finds A taken and gets b; "Format" finds F taken by "File" and gets o.
  TranslateMenu(menu);
  EXPECT_EQ(TextsOf(menu), (QStringList{QStringLiteral("&File"), QStringLiteral("F&ormat"), QStringLiteral("A&bout"),
                                       QStringLiteral("Save &As\tCtrl+Shift+S"), QStringLiteral("E&xit"),
                                       QStringLiteral("Cu&t\tCtrl+X"), QStringLiteral("&Select all"), QString()}));
  EXPECT_EQ(GetMenuState(menu, 7, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR) << "the separator stays one";
  EXPECT_EQ(GetMenuItemID(menu, 4), 104u) << "rewritten items keep their ids";
  EXPECT_TRUE(m_debugger.isEmpty());
  DestroyMenu(menu);
}

TEST_F(MenuText, EachSubmenuHasItsOwnLetters) {
  HMENU file = MenuOf({QStringLiteral("Find"), QStringLiteral("Print\tDraft\tCtrl+P")});
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"File");
  AppendMenuW(bar, MF_STRING, 1, u"Fit");
  // The bar and its popup keep separate records: "Fit" must avoid the F of "File" in the bar,
  // while "Find" can use F again inside the popup.
  TranslateMenu(bar);
  EXPECT_EQ(TextsOf(bar), (QStringList{QStringLiteral("&File"), QStringLiteral("F&it")}));
  EXPECT_EQ(GetSubMenu(bar, 0), file);
  // Three parts join their first two with a blank.
  EXPECT_EQ(TextsOf(file), (QStringList{QStringLiteral("&Find"), QStringLiteral("&Print Draft\tCtrl+P")}));
  DestroyMenu(bar);
}

TEST_F(MenuText, ItemsGiveUpTheirLettersToLaterOnes) {
  // "Em" finds its letters taken; "Me" gives up its e and takes the m that "Move" gives up for
  // its o.
  HMENU menu = MenuOf({QStringLiteral("Go"), QStringLiteral("Move"), QStringLiteral("Me"), QStringLiteral("Em")});
  // Before "Em" is reached the letters are G, M for "Move" and e for "Me". Case does not count in
  // menus, so both letters of "Em" are taken and the chain of moves starts.
  TranslateMenu(menu);
  EXPECT_EQ(TextsOf(menu), (QStringList{QStringLiteral("&Go"), QStringLiteral("M&ove"), QStringLiteral("&Me"),
                                       QStringLiteral("&Em")}));
  EXPECT_TRUE(m_debugger.isEmpty());
  DestroyMenu(menu);

  // The first item keeps its letter; an item that finds none is written to the debugger.
  menu = MenuOf({QStringLiteral("Ab"), QStringLiteral("Bb"), QStringLiteral("Ab")});
  // The last "Ab" finds a and b taken. "Bb" has no other letter to move to, so the request fails
  // and the item stays without a mnemonic.
  TranslateMenu(menu);
  EXPECT_EQ(TextsOf(menu), (QStringList{QStringLiteral("&Ab"), QStringLiteral("&Bb"), QStringLiteral("Ab")}));
  EXPECT_EQ(m_debugger.join(QString()), QStringLiteral("Bb\nAb\n")) << "the holder that could not move, then the item";
  DestroyMenu(menu);

  // Items that steal from each other come to an end.
  menu = MenuOf({QStringLiteral("Xy"), QStringLiteral("Ab"), QStringLiteral("Ba"), QStringLiteral("Ab"),
                 QStringLiteral("Ba")});
  // "Xy" stands first so that neither "Ab" nor "Ba" is the first item, which keeps its letter.
  // Endless stealing would hang here; which letters the last two items end up with is left open.
  TranslateMenu(menu);
  EXPECT_EQ(TextsOf(menu).mid(0, 3), (QStringList{QStringLiteral("&Xy"), QStringLiteral("&Ab"), QStringLiteral("&Ba")}));
  DestroyMenu(menu);
}

TEST_F(MenuText, ZoomLabelsAreNotTranslated) {
  // Digits and a percent sign do not decide it: "300%" is left alone but "400%" is translatable,
  // and so is "1y2" beside "1x2".
  const struct {
    const char* text;
    bool translatable;
  } cases[] = {{"100%", false}, {"% 100", false}, {"50%", false}, {"300%", false}, {"1x2", false},
               {"400%", true},  {"1y2", true},    {"Zoom", true},  {"", true}};
  for (const auto& c : cases) EXPECT_EQ(IsTranslatableMenuText(QString::fromUtf8(c.text)), c.translatable) << c.text;

  // No letter is left for them, and nobody is told.
  HMENU menu = MenuOf({QStringLiteral("Exit"), QStringLiteral("100%"), QStringLiteral("% 100"), QStringLiteral("1x2")});
  TranslateMenu(menu);
  EXPECT_EQ(TextsOf(menu), (QStringList{QStringLiteral("E&xit"), QStringLiteral("100%"), QStringLiteral("% 100"),
                                       QStringLiteral("1x2")}));
  // Unlike an item that looks for a letter and finds none, these labels are skipped without a line
  // to the debugger.
  EXPECT_TRUE(m_debugger.isEmpty());
  DestroyMenu(menu);
}

TEST_F(MenuText, EastAsianMenusShowTheEnglishLetter) {
  const std::string tables = testing_support::MakeTempFolder("tables");
  // The table maps English to Japanese, so a menu text that is already Japanese has to be traced
  // back to its English key to find its letter: E from "Edit".
  lang_test::WriteTable(tables, "ja",
                        u"\"Edit\" = \"\u7de8\u96c6\";\n\"View\" = \"\u8868\u793a\";\n\"Zoom\" = \"\u30ba\u30fc\u30e0\";\n");
  SetResourceLanguage(1041, QString::fromStdString(tables), QStringLiteral("Pagora"));
  // The shell built the menu in Japanese; an earlier East Asian suffix is dropped.
  HMENU menu = MenuOf({QStringLiteral("\u7de8\u96c6\tCtrl+E"), QStringLiteral("\u8868\u793a (&V)"),
                       QStringLiteral("Zoom\tIn\tCtrl++"), QStringLiteral("100%")});
  // The old "(&V)" is removed before the new one is added, or it would stand there twice. In the
  // third item only "Zoom" is in the table, so "In" stays, and the suffix goes after the joined
  // words but before the shortcut.
  TranslateMenu(menu);
  EXPECT_EQ(TextsOf(menu),
            (QStringList{QStringLiteral("\u7de8\u96c6 (&E)\tCtrl+E"), QStringLiteral("\u8868\u793a (&V)"),
                         QStringLiteral("\u30ba\u30fc\u30e0 In (&Z)\tCtrl++"), QStringLiteral("100%")}));
  DestroyMenu(menu);
}

TEST_F(MenuText, MenuTextParts) {
  QStringList parts;
  // The "(&E)" suffix is cut off, and the empty part between the two tabs is not counted.
  EXPECT_EQ(SplitMenuText(QStringLiteral("Edit (&E)\t\tCtrl+E"), parts), 2);
  EXPECT_EQ(parts, (QStringList{QStringLiteral("Edit"), QStringLiteral("Ctrl+E")}));
  EXPECT_EQ(SplitMenuText(QString(), parts), 0);
  // Twelve parts go in, and the count stops at 10.
  EXPECT_EQ(SplitMenuText(QStringLiteral("a\tb\tc\td\te\tf\tg\th\ti\tj\tk\tl"), parts), 10);

  const struct {
    QStringList parts;
    const char* joined;
  } joins[] = {{{"Print", "Draft", "Ctrl+P"}, "Print Draft\tCtrl+P"},
               {{"Open", "Ctrl+O"}, "Open\tCtrl+O"},
               {{"Open", ""}, "Open"},
               {{"Open"}, "Open"},
               {{"a", "b", "c", "d"}, "unchanged"}};
  for (const auto& j : joins) {
    // Filled beforehand because JoinMenuText leaves the text as it was when given four parts,
    // which the last case checks.
    QString text = QStringLiteral("unchanged");
    JoinMenuText(text, j.parts);
    EXPECT_EQ(text, QString::fromUtf8(j.joined));
  }
}

TEST(Accelerators, RecordsOfKeyTexts) {
  const struct {
    const char* text;
    BYTE flags;
    // The key is 0 for "C+F11", whose record also lacks FVIRTKEY; a record is still added, so list
    // and cases keep the same length. Modifiers work as one letter or as a full name, and "esc"
    // shows that small letters will do.
    WORD key;
  } cases[] = {
      {"A+Enter", FVIRTKEY | FALT, VK_RETURN},
      {"C+S+PgDn", FVIRTKEY | FCONTROL | FSHIFT, VK_NEXT},
      {"Ctrl+Shift+PgUp", FVIRTKEY | FCONTROL | FSHIFT, VK_PRIOR},
      {"Ctrl+1", FVIRTKEY | FCONTROL, '1'},
      {"Del", FVIRTKEY, VK_DELETE},
      {"S+esc", FVIRTKEY | FSHIFT, VK_ESCAPE},
      {"F10", FVIRTKEY, VK_F10},
      {"Alt+Home", FVIRTKEY | FALT, VK_HOME},
      {"C+F11", FCONTROL, 0},
  };
  CAcceleratorList list;
  WORD command = 1000;
  for (const auto& c : cases) AddAccelerator(list, command++, QString::fromUtf8(c.text));
  ASSERT_EQ(list.size(), std::size(cases));
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    EXPECT_EQ(list[i].fVirt, cases[i].flags);
    EXPECT_EQ(list[i].key, cases[i].key);
    // Records are appended in call order, so command numbers run along with the index from 1000.
    EXPECT_EQ(list[i].cmd, 1000 + i);
  }

  HACCEL table = CreateAcceleratorTableFromList(list);
  ASSERT_NE(table, nullptr);
  std::vector<ACCEL> copied(list.size());
  // Copying the table back shows that it took over each record, the one with key 0 included.
  ASSERT_EQ(CopyAcceleratorTableW(table, copied.data(), static_cast<int>(copied.size())), static_cast<int>(list.size()));
  // Index 1 is "C+S+PgDn", the second text added, hence command 1001.
  EXPECT_EQ(copied[1].key, VK_NEXT);
  EXPECT_EQ(copied[1].cmd, 1001);
  DestroyAcceleratorTable(table);
}

}  // namespace
