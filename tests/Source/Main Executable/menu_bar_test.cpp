#include "Source/Main Executable/menu_bar.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// One line per item: indentation by depth, the id, the text (tab shown as " | "), "[grey]".
void DumpMenu(HMENU menu, int depth, QStringList& lines) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const QString indent(depth * 2, u' ');
    // A popup's state carries its item count in the high byte: ask for the submenu first.
    HMENU sub = GetSubMenu(menu, i);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (!sub && (state & MF_SEPARATOR)) {
      lines << indent + QStringLiteral("---");
      continue;
    }
    WCHAR text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    QString line = indent + QString::fromUtf16(text).replace(u'\t', QStringLiteral(" | "));
    if (sub) {
      lines << line + QStringLiteral(" >");
      DumpMenu(sub, depth + 1, lines);
      continue;
    }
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
    lines
        << QStringLiteral("%1 %2 %3").arg(key.fVirt, 2, 16, QChar(u'0')).arg(key.key, 2, 16, QChar(u'0')).arg(key.cmd);
  }
  return lines.join(u'\n');
}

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
  const QString tree = dump.left(dump.indexOf(QStringLiteral("keys:")) + 6);
  EXPECT_EQ(tree.toStdString(), kGolden);
  EXPECT_EQ(bar.menus.size(), 7u);
  EXPECT_EQ(bar.drawToolPosition, 7);  // the separator before the tools
  DestroyMenu(bar.bar);
}

TEST(MenuBar, TheAcceleratorsInTheirOrder) {
  const CMenuBar bar = BuildMenuBar({});
  QStringList keys;
  for (const ACCEL& key : bar.accelerators) keys << QString::number(key.cmd);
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
  EXPECT_TRUE(dump.contains(QStringLiteral("Print... | Ctrl+P\n  57616")));  // no separator for it
  EXPECT_TRUE(dump.contains(QStringLiteral("30491 Flash Video File...")));
  DestroyMenu(bar.bar);
}

TEST(MenuBar, KeyTexts) {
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

}  // namespace
