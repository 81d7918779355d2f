/*
 * Builds the menu bar and the full-screen menu, reads them back through the menu API and compares
 * what it finds with expected texts. DumpMenu flattens a menu tree into indented lines and Dump
 * appends the accelerators, so a whole bar can be checked as one string. TextsOf,
 * MnemonicsAreDistinct and CollectLabels read the same menus for other questions: the raw texts of
 * a level, clashes between marked letters, and labels without marks or keys. Tests that switch the
 * language must do so before building the bar they inspect, and they run in the TranslatedMenuBar
 * fixture.
 */
#include "Source/Main Executable/menu_bar.h"
#include "Source/Main Executable/menu_mnemonics.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <set>

#include "core/lang/lang_test_support.h"
#include "support/environment.h"

namespace {

// One line per item: indentation by depth, the id, the text (tab shown as " | "), "[grey]".
void DumpMenu(HMENU menu, int depth, QStringList& lines) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const QString indent(depth * 2, u' ');
    // A popup's state carries its item count in the high byte: ask for the submenu first.
    HMENU sub = GetSubMenu(menu, i);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    // MF_SEPARATOR is 0x800, a bit that a popup's item count can also set. Zoom has 14 entries, so
    // its state holds 0xE00, and without the check on sub it would be listed as a separator and
    // its entries lost.
    if (!sub && (state & MF_SEPARATOR)) {
      lines << indent + QStringLiteral("---");
      continue;
    }
    // Zeroed so that an item without text reads as an empty string. GetMenuStringW cuts longer
    // texts at 255 characters plus the terminator.
    WCHAR text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    // The mnemonics have tests of their own.
    QString line = indent + QString::fromUtf16(text).remove(u'&').replace(u'\t', QStringLiteral(" | "));
    if (sub) {
      lines << line + QStringLiteral(" >");
      DumpMenu(sub, depth + 1, lines);
      continue;
    }
    // The outer trim drops the space left after the id when an item has no text, but it takes the
    // indentation too, which the next line puts back. At depth 1 an item 57616 without text goes
    // from "  57616 " to "57616" and then to "  57616".
    line = (indent + QString::number(GetMenuItemID(menu, i)) + u' ' + line.trimmed()).trimmed();
    if (depth) line = indent + line;
    if (state & MF_GRAYED) line += QStringLiteral(" [grey]");
    lines << line;
  }
}

QString Dump(const CMenuBar& bar) {
  QStringList lines;
  DumpMenu(bar.bar, 0, lines);
  lines << QStringLiteral("keys:");
  for (const ACCEL& key : bar.accelerators) {
    // Flags and key are two-digit hex and the command is decimal: fVirt 9, key 0x4E and cmd 57600
    // give "09 4e 57600".
    lines
        << QStringLiteral("%1 %2 %3").arg(key.fVirt, 2, 16, QChar(u'0')).arg(key.key, 2, 16, QChar(u'0')).arg(key.cmd);
  }
  return lines.join(u'\n');
}

// Expected tree in DumpMenu's format, ending with the "keys:" heading and a line break. Items
// 57616 to 57619 have an id but no text, and the tool popups of the Draw menu, such as Pen, are
// still empty, so no deeper lines follow them.
const char* const kGolden = R"(File >
  57600 New | Ctrl+N
  57601 Open... | Ctrl+O
  57603 Save | Ctrl+S
  30082 Save As...
  562 Save Page As Gallery Item...
  ---
  570 Import...
  Export >
    567 Web Page...
    568 Image Files...
    565 PDF...
    566 PowerPoint...
  569 Timed Saves...
  ---
  57607 Print... | Ctrl+P
  Send To >
    30375 Mail Recipient...
    30374 Mail Recipient (As PDF)...
  ---
  57616
  57617
  57618
  57619
  ---
  30008 Exit
Edit >
  57643 Undo | Ctrl+Z
  57644 Redo | Ctrl+Y
  ---
  30503 Clone | Ctrl+D
  57635 Cut | Ctrl+X
  57634 Copy | Ctrl+C
  57637 Paste | Ctrl+V
  30030 Delete | Del
  ---
  30498 Text...
  ---
  30031 Select All | Ctrl+A
  30035 Select All Locked Notes
  30421 Spelling Check... | F7
  ---
  30038 Clear Page | Ctrl+L
  30088 Delete Page
View >
  563 Page Sorter | Alt+1
  30445 Gallery | Alt+2
  30111 Attachments | Alt+3
  ---
  30055 Next Page | PgDn
  30056 Previous Page | PgUp
  ---
  30134 Screen Capture Toolbar
  715 Screen Shade
  ---
  30459 Auto-Hide Side Bar
  ---
  30120 Full Screen | Alt+Enter
  Zoom >
    629 50%
    630 75%
    631 100%
    632 125%
    633 150%
    634 200%
    635 300%
    ---
    640 Entire Page
    638 Page Width
    ---
    644 Single Page Display
    645 Dual Page Display
    646 Pin Page [grey]
  ---
  30546 Show All Links | Alt+L
  30547 Show All Links When Page Opens
Insert >
  30039 Blank Page | Ctrl+M
  ---
  30068 Picture File...
  30069 Picture From Scanner...
  30490 Flash File...
  30491 Video File...
  30070 Gallery Item File...
  ---
  641 Link...
  6024 Sound...
Format >
  30048 Bold | Ctrl+B
  547 Underline | Ctrl+U
  30049 Italic | Ctrl+I
  ---
  30476 Set Item Properties... | F4
  30504 Set Picture Transparency...
  Locking >
    20023 Unlock | Ctrl+J
    20021 Lock In Place | Ctrl+K
    20020 Allow Move
    20019 Allow Move and Rotate
  ---
  20027 Infinite Cloner
  30457 Background Color...
Draw >
  30040 Group | Ctrl+G
  30041 Ungroup | Ctrl+R
  ---
  Flip >
    30033 Left/Right
    30034 Up/Down
  Order >
    30461 Bring to Front | Ctrl+Shift+PgUp
    30064 Send to Back | Ctrl+Shift+PgDn
    614 Bring Forward | Ctrl+PgUp
    29 Send Backward | Ctrl+PgDn
  ---
  30042 Select | Ctrl+1
  ---
  Pen | Ctrl+2 >
  Creative Pen | Ctrl+3 >
  ---
  Eraser | Ctrl+4 >
  ---
  Line | Ctrl+5 >
  Shapes | Ctrl+6 >
  ---
  Text | Ctrl+7 >
Help >
  57667 Contents... | F1
  30458 Check for Updates...
  ---
  30549 Learn More...
  Customer Experience Program >
    30542 Feedback tracking ON
    30545 Feedback tracking OFF
    30544 Submit feature request
  ---
  30029 About KAVRA Pagora Interactive Viewer...
keys:
)";

TEST(MenuBar, TheWholeTreeWithMailAndAVideoConverter) {
  const CMenuBar bar = BuildMenuBar({true, true});
  const QString dump = Dump(bar);
  // Keeps the tree and the heading but drops the accelerators: five characters of "keys:" plus the
  // line break make 6. The line break is there because join puts one before the first accelerator
  // line, so the bar needs at least one accelerator to match kGolden.
  const QString tree = dump.left(dump.indexOf(QStringLiteral("keys:")) + 6);
  EXPECT_EQ(tree.toStdString(), kGolden);
  EXPECT_EQ(bar.menus.size(), 7u);
  // Counted from zero with separators included: Group 0, Ungroup 1, separator 2, Flip 3, Order 4,
  // separator 5, Select 6, separator 7.
  EXPECT_EQ(bar.drawToolPosition, 7);  // the separator before the tools
  // DestroyMenu also destroys the submenus, so the handles in bar.menus must not be used after
  // this.
  DestroyMenu(bar.bar);
}

TEST(MenuBar, TheAcceleratorsInTheirOrder) {
  const CMenuBar bar = BuildMenuBar({});
  QStringList keys;
  for (const ACCEL& key : bar.accelerators) keys << QString::number(key.cmd);
  // Compares command ids and their order, not the keys themselves. A command may appear more than
  // once: 57603 comes twice in a row, and the run from 30040 to 30042 is expected once among the
  // Draw keys and again for the Draw items.
  EXPECT_EQ(keys.join(u' ').toStdString(),
            "57600 57601 57603 57603 57607 "                                            // File: Save twice
            "57643 57644 30503 57635 57634 57637 30030 30031 30421 30038 "              // Edit
            "563 30445 30111 30055 30056 30120 30546 30057 30058 108 "                  // View, Home End Esc
            "30039 30048 547 30049 30476 20023 20021 "                                  // Insert, Format
            "30040 30041 30461 30064 614 29 30042 30291 30292 1271 30352 30293 30355 "  // Draw keys
            "30040 30041 30461 30064 614 29 30042 "                                     // Draw items
            "57667");
  DestroyMenu(bar.bar);
}

TEST(MenuBar, WithoutMailOrVideoConverter) {
  const CMenuBar bar = BuildMenuBar({false, false});
  const QString dump = Dump(bar);
  EXPECT_FALSE(dump.contains(QStringLiteral("Send To")));
  // The two spaces before 57616 are the indentation of depth 1, so this match proves that the item
  // directly follows Print, with neither the Send To popup nor its separator between them.
  EXPECT_TRUE(dump.contains(QStringLiteral("Print... | Ctrl+P\n  57616")));  // no separator for it
  // The command id stays 30491 as in kGolden; just the text differs when there is no video
  // converter.
  EXPECT_TRUE(dump.contains(QStringLiteral("30491 Flash Video File...")));
  DestroyMenu(bar.bar);
}

TEST(MenuBar, KeyTexts) {
  // The short forms C, S and A before a plus sign become Ctrl, Shift and Alt, while a key name
  // without such a prefix comes back as it is.
  EXPECT_EQ(KeyDisplayText(QStringLiteral("C+S+PgUp")), QStringLiteral("Ctrl+Shift+PgUp"));
  EXPECT_EQ(KeyDisplayText(QStringLiteral("A+Enter")), QStringLiteral("Alt+Enter"));
  EXPECT_EQ(KeyDisplayText(QStringLiteral("Del")), QStringLiteral("Del"));
}

TEST(UndoNames, CodesAndCaptions) {
  EXPECT_EQ(UndoActionName(0), QString());
  EXPECT_EQ(UndoActionName(1), QStringLiteral("Color"));
  EXPECT_EQ(UndoActionName(18), QStringLiteral("Writing"));
  EXPECT_EQ(UndoActionName(53), QStringLiteral("Sound"));
  EXPECT_EQ(UndoActionName(58), QStringLiteral("Cut"));
  // 58 is the highest code with a name here; 59, like 0 and negative codes, must give an empty
  // name.
  EXPECT_EQ(UndoActionName(59), QString());
  EXPECT_EQ(UndoActionName(-3), QString());
  EXPECT_EQ(UndoCaption(QStringLiteral("Undo"), 18, QStringLiteral("Ctrl+Z")), QStringLiteral("Undo Writing\tCtrl+Z"));
}

TEST(FullScreenMenu, ItemsInOrder) {
  HMENU menu = BuildFullScreenMenu();
  QStringList lines;
  DumpMenu(menu, 0, lines);
  EXPECT_EQ(lines.join(u'\n').toStdString(),
            "30039 Insert Blank Page | Ctrl+M\n57643 Undo | Ctrl+Z\n57644 Redo | Ctrl+Y\n---\n715 Screen Shade\n"
            "30042 Select | Ctrl+1\nPen | Ctrl+2 >\nCreative Pen | Ctrl+3 >\nEraser | Ctrl+4 >\nLine | Ctrl+5 >\n"
            "Shapes | Ctrl+6 >\nText | Ctrl+7 >");
  DestroyMenu(menu);
}

// The texts of one menu level, and whether each letter marked as a mnemonic is marked once.
QStringList TextsOf(HMENU menu) {
  // Separators add an empty string instead of being skipped, so an index in this list equals the
  // item's position in the menu. The full-screen mnemonic test relies on that.
  QStringList texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    WCHAR text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    texts << QString::fromUtf16(text);
  }
  return texts;
}

bool MnemonicsAreDistinct(HMENU menu) {
  // The set is new for each call, so a letter may be used again on another level but not twice on
  // the same one.
  std::set<QChar> letters;
  for (const QString& text : TextsOf(menu)) {
    const qsizetype at = text.indexOf(u'&');
    // Letters are compared in lower case, and insert reports false for one already held: "&File"
    // beside "&Format" fails, "&File" beside "F&ormat" passes. An item without a mark passes too,
    // so tests that need a mark on every item check for it separately.
    if (at >= 0 && at + 1 < text.size() && !letters.insert(text[at + 1].toLower()).second) return false;
  }
  for (int i = 0; i < GetMenuItemCount(menu); ++i)
    if (HMENU sub = GetSubMenu(menu, i); sub && !MnemonicsAreDistinct(sub)) return false;
  return true;
}

class TranslatedMenuBar : public testing::Test {
 protected:
  // Writes a table into a temporary folder first and then selects the language with that folder as
  // its source. Call it before BuildMenuBar, since the texts are read back from the bar built
  // afterwards.
  void UseTable(LANGID language, const std::string& folder, std::u16string_view text) {
    const std::string tables = testing_support::MakeTempFolder("tables");
    lang_test::WriteTable(tables, folder, text);
    SetResourceLanguage(language, QString::fromStdString(tables), QStringLiteral("Pagora"));
  }

  // GoogleTest creates a new fixture object for each test, so this member is constructed before
  // the test body and destroyed after it.
  lang_test::CLanguageStateReset m_reset;
};

TEST_F(TranslatedMenuBar, EnglishMenusGetMnemonicsOnEveryLevel) {
  const CMenuBar bar = BuildMenuBar({true, true});
  EXPECT_EQ(TextsOf(bar.bar), (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&View"),
                                           QStringLiteral("&Insert"), QStringLiteral("F&ormat"),
                                           QStringLiteral("&Draw"), QStringLiteral("&Help")}));
  // The preferred mnemonics of the built-in hotkeys.
  EXPECT_TRUE(TextsOf(bar.menus[0]).contains(QStringLiteral("E&xit")));
  EXPECT_TRUE(TextsOf(bar.menus[1]).contains(QStringLiteral("Cu&t\tCtrl+X")));
  EXPECT_TRUE(MnemonicsAreDistinct(bar.bar));
  DestroyMenu(bar.bar);
}

TEST_F(TranslatedMenuBar, AGermanTableTranslatesTextsKeysAndSubmenus) {
  // Ctrl and Shift are entries of their own, so key texts are translated part by part:
  // "Ctrl+Shift+PgDn" becomes "Strg+Umschalt+PgDn", with PgDn unchanged because the table lacks
  // it. "Flash Video File..." is the text used without a video converter, which is why the bar
  // below is built with false for both options.
  UseTable(1031, "de",
           u"\"File\" = \"Datei\";\n\"Edit\" = \"Bearbeiten\";\n\"Open...\" = \"\u00d6ffnen...\";\n"
           u"\"Undo\" = \"R\u00fcckg\u00e4ngig\";\n\"Ctrl\" = \"Strg\";\n\"Shift\" = \"Umschalt\";\n"
           u"\"Export\" = \"Exportieren\";\n\"PDF...\" = \"PDF-Datei...\";\n\"Order\" = \"Reihenfolge\";\n"
           u"\"Send to Back\" = \"In den Hintergrund\";\n\"Pen\" = \"Stift\";\n\"Flash Video File...\" = "
           u"\"Flash-Videodatei...\";\n");
  const CMenuBar bar = BuildMenuBar({false, false});
  const QString dump = Dump(bar);
  for (const char* shown : {"Datei >", "Bearbeiten >", "57601 \u00d6ffnen... | Strg+O",
                            "57643 R\u00fcckg\u00e4ngig | Strg+Z", "Exportieren >", "565 PDF-Datei...",
                            "Reihenfolge >", "30064 In den Hintergrund | Strg+Umschalt+PgDn",
                            "Stift | Strg+2 >", "30491 Flash-Videodatei..."})
    EXPECT_TRUE(dump.contains(QString::fromUtf8(shown))) << shown;
  // Texts the table does not hold stay English; the accelerators are the same keys.
  EXPECT_TRUE(dump.contains(QStringLiteral("57603 Save | Strg+S")));
  EXPECT_EQ(bar.accelerators.size(), BuildMenuBar({}).accelerators.size());
  EXPECT_EQ(TextsOf(bar.bar).first(), QStringLiteral("&Datei"));
  EXPECT_TRUE(MnemonicsAreDistinct(bar.bar));
  DestroyMenu(bar.bar);
}

TEST_F(TranslatedMenuBar, FullScreenMenuGetsMnemonicsOnEveryItem) {
  HMENU menu = BuildFullScreenMenu();
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    // The submenu check matters here as in DumpMenu: a popup with 8 to 15 entries has the
    // separator bit set through its count and would otherwise go unchecked.
    if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR && !GetSubMenu(menu, i)) continue;
    EXPECT_TRUE(TextsOf(menu)[i].contains(u'&')) << TextsOf(menu)[i].toStdString();
  }
  EXPECT_TRUE(MnemonicsAreDistinct(menu));
  DestroyMenu(menu);
}

TEST_F(TranslatedMenuBar, EastAsianMenusShowTheEnglishLetterInParentheses) {
  UseTable(1041, "ja", u"\"File\" = \"\u30d5\u30a1\u30a4\u30eb\";\n\"New\" = \"\u65b0\u898f\";\n");
  const CMenuBar bar = BuildMenuBar({});
  // The letter comes from the English text "File", as the Japanese one has no Latin letter to
  // mark. In an item with a key, the parentheses stand before the tab.
  EXPECT_EQ(TextsOf(bar.bar).first(), QStringLiteral("\u30d5\u30a1\u30a4\u30eb (&F)"));
  EXPECT_EQ(TextsOf(bar.menus[0]).first(), QStringLiteral("\u65b0\u898f (&N)\tCtrl+N"));
  DestroyMenu(bar.bar);
}

TEST_F(TranslatedMenuBar, ToolItemsAddedAgainGetLettersNoOtherItemHolds) {
  const CMenuBar bar = BuildMenuBar({});
  HMENU draw = bar.menus[CMenuBar::kDrawMenu];
  // Deletes at one fixed position because the later items move up after each deletion. With the
  // Draw menu of kGolden, 17 items and position 7, that takes ten rounds and leaves Group to
  // Select.
  while (GetMenuItemCount(draw) > bar.drawToolPosition)
    DeleteMenu(draw, static_cast<UINT>(bar.drawToolPosition), MF_BYPOSITION);
  AppendToolSubmenus(draw);
  // Must follow the append, so that the letters are chosen with old and new items together. Group
  // is then expected to hold its G still.
  ChooseMenuMnemonicsAgain(draw);
  const QStringList texts = TextsOf(draw);
  EXPECT_TRUE(texts.contains(QStringLiteral("&Group\tCtrl+G")));
  // Empty texts are separators, which carry no letter.
  for (const QString& text : texts)
    if (!text.isEmpty()) EXPECT_TRUE(text.contains(u'&')) << text.toStdString();
  EXPECT_TRUE(MnemonicsAreDistinct(draw));
  DestroyMenu(bar.bar);
}

// The labels of a whole tree in order, mnemonics and keys left out.
void CollectLabels(HMENU menu, QStringList& labels) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    WCHAR text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    // Cutting at the tab comes first, so the key text never reaches the label: "Cu&t\tCtrl+X"
    // becomes "Cut".
    labels << QString::fromUtf16(text).section(u'\t', 0, 0).remove(u'&');
    if (HMENU sub = GetSubMenu(menu, i)) CollectLabels(sub, labels);
  }
}

TEST_F(TranslatedMenuBar, TheShippedGermanTableTranslatesTheWholeMenuBar) {
  QStringList english, german;
  // Built and read before the language changes, and with the same options as the German bar, so
  // that equal indexes in the two lists mean the same item.
  const CMenuBar englishBar = BuildMenuBar({true, true});
  CollectLabels(englishBar.bar, english);
  SetResourceLanguage(1031, QStringLiteral(PAGORA_LANGUAGES_DIR), QStringLiteral("Pagora"));
  const CMenuBar germanBar = BuildMenuBar({true, true});
  CollectLabels(germanBar.bar, german);
  // Stops the test on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(english.size(), german.size());
  // Words that German writes as English does; the zoom figures and the recent files' places.
  const QStringList same = {QStringLiteral("Format"), QStringLiteral("Text"),          QStringLiteral("Text..."),
                            QStringLiteral("Zoom"),   QStringLiteral("PDF..."),        QStringLiteral("Link..."),
                            QStringLiteral("PowerPoint..."), QString()};
  for (qsizetype i = 0; i < english.size(); ++i) {
    // The empty QString in the list matches separators and items without text, since Qt treats a
    // null and an empty string as equal. A new label that reads the same in both languages has to
    // be added to the list, or the loop reports it as untranslated.
    if (english[i].endsWith(u'%') || same.contains(english[i])) continue;
    EXPECT_NE(german[i], english[i]) << "untranslated: " << english[i].toStdString();
  }
  EXPECT_EQ(german.first(), QStringLiteral("Datei"));
  EXPECT_TRUE(german.contains(QStringLiteral("Speichern unter...")));
  EXPECT_TRUE(MnemonicsAreDistinct(germanBar.bar));
  DestroyMenu(englishBar.bar);
  DestroyMenu(germanBar.bar);
}

}  // namespace

