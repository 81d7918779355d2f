/*
 * Checks how a dialog's controls are measured, put in rows, widened to their texts and mirrored
 * for right-to-left reading, and how menus are mirrored. The dialog tests fill a window with
 * controls at known rectangles, call a layout function and compare the places, styles and texts
 * that result. Expected places are worked out from the window's size, while widths that depend on
 * the font go through Fitted. PlaceOf gives places inside the dialog and GetWindowRect places on
 * the screen; the mirrored cases depend on that difference.
 */
#include <gtest/gtest.h>

#include <QString>

#include "core/ui/dialog_layout.h"
#include "core/ui/ui_test_support.h"
#include "platform/ui/menu.h"

namespace {

using ui_test::CTestWindow;
using ui_test::ExStyleOf;
using ui_test::PlaceOf;
using ui_test::StyleOf;
using ui_test::TextOf;

// The width a control gets for a text: the text's width and 16, at least 60.
LONG Fitted(const QString& text) { return std::max<LONG>(60, ui_test::Measured(text).cx + 16); }

const QString kLong = QStringLiteral("A label that is much longer than sixty pixels");

class DialogLayout : public testing_support::UiTest {};

// The fourth argument picks the starting size. With false it is the 60 x 24 minimum, although
// control 1 is 100 x 30; with true it is the control's own size, which a longer text can only
// widen.
TEST_F(DialogLayout, ControlsAreMeasuredFromTheirTexts) {
  CTestWindow dialog;
  dialog.Add(1, QString(), RECT{0, 0, 100, 30});
  RECT size;
  MeasureControlText(size, dialog.m_hWnd, QStringLiteral("Ok"), false, 1);
  EXPECT_EQ(size, (RECT{0, 0, 60, 24})) << "a narrow text keeps the minimum";
  MeasureControlText(size, dialog.m_hWnd, kLong, false, 1);
  EXPECT_EQ(size, (RECT{0, 0, Fitted(kLong), 24}));
  MeasureControlText(size, dialog.m_hWnd, QStringLiteral("Ok"), true, 1);
  EXPECT_EQ(size, (RECT{0, 0, 100, 30})) << "from the control's own size";
  MeasureControlText(size, dialog.m_hWnd, kLong, true, 1);
  EXPECT_EQ(size, (RECT{0, 0, Fitted(kLong), 30})) << "only the width grows";
}

// The rows differ only in where they start. Each button ends 12 pixels above the bottom, so its
// top is 200 - 12 - 24 = 164 and its bottom 188.
TEST_F(DialogLayout, RowsOfButtons) {
  // Buttons measured from their sizes: 60, 80 and 60 wide, 24 high, in a client area 300 x 200.
  const struct {
    const char* what;
    // Lambdas without captures convert to this plain pointer, so a case can fix the function and
    // its leading flag while one loop does the checking.
    int (*layOut)(HWND);
    // The row takes 60 + 12 + 80 + 12 + 60 = 224 pixels. Centred it starts at (300 - 224) / 2 =
    // 38, right-aligned at 300 - 12 - 224 = 64, left-aligned at 12. Each further left adds the
    // previous width and 12: 38 + 60 + 12 = 110, then 110 + 80 + 12 = 202.
    LONG lefts[3];
  } cases[] = {
      {"centred",
       [](HWND d) {
         return LayoutDialogButtons(true, d, 1, QStringLiteral("A"), 2, QStringLiteral("B"), 3, QStringLiteral("C"), 0,
                                    QString(), true);
       },
       {38, 110, 202}},
      {"right-aligned",
       [](HWND d) {
         return LayoutDialogButtons(false, d, 1, QStringLiteral("A"), 2, QStringLiteral("B"), 3, QStringLiteral("C"), 0,
                                    QString(), true);
       },
       {64, 136, 228}},
      {"left-aligned",
       [](HWND d) {
         return LayoutDialogButtonRow(d, 1, QStringLiteral("A"), 2, QStringLiteral("B"), 3, QStringLiteral("C"), 0,
                                      QString(), true);
       },
       {12, 84, 176}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTestWindow dialog(RECT{100, 100, 400, 300});
    const LONG widths[] = {60, 80, 60};
    // The final true in the calls measures from the controls' own sizes, so these widths must be
    // in place before the layout runs.
    for (int i = 0; i < 3; ++i) dialog.Add(i + 1, QString(), RECT{0, 0, widths[i], 24}, u"BUTTON", WS_CHILD | WS_VISIBLE);
    // The result is the width the row needs with a margin at both ends, 224 + 2 * 12 = 248,
    // whatever the alignment.
    EXPECT_EQ(c.layOut(dialog.m_hWnd), 248);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(PlaceOf(dialog.Item(i + 1)), (RECT{c.lefts[i], 164, c.lefts[i] + widths[i], 188}));
      EXPECT_TRUE(StyleOf(dialog.Item(i + 1)) & BS_CENTER);
    }
    EXPECT_EQ(TextOf(dialog.Item(2)), QStringLiteral("B"));
  }

  // From the texts: a missing second id leaves the row at buttons 1 and 3.
  CTestWindow dialog(RECT{100, 100, 400, 300});
  dialog.Add(1, QString(), RECT{0, 0, 10, 10});
  dialog.Add(3, QString(), RECT{0, 0, 10, 10});
  const LONG wide = Fitted(kLong);
  // An id of 0 drops its slot together with its text and its gap, which leaves two buttons and
  // three gaps. The 10 x 10 sizes are ignored here: "Ok" gets 60 x 24, and button 3 starts at 12 +
  // 60 + 12 = 84.
  EXPECT_EQ(LayoutDialogButtonRow(dialog.m_hWnd, 1, QStringLiteral("Ok"), 0, QStringLiteral("Skipped"), 3, kLong, 0,
                                  QString()),
            60 + wide + 3 * 12);
  EXPECT_EQ(PlaceOf(dialog.Item(1)), (RECT{12, 164, 72, 188}));
  EXPECT_EQ(PlaceOf(dialog.Item(3)), (RECT{84, 164, 84 + wide, 188}));
}

TEST_F(DialogLayout, SingleControlsFitTheirTexts) {
  CTestWindow dialog(RECT{100, 100, 400, 300});
  dialog.Add(1, QString(), RECT{20, 50, 40, 60});
  // With false the top left corner stays and the height becomes 24, so the bottom is 50 + 24 = 74.
  FitControlToText(dialog.m_hWnd, 1, QStringLiteral("Options"), false);
  EXPECT_EQ(TextOf(dialog.Item(1)), QStringLiteral("Options"));
  const LONG options = Fitted(QStringLiteral("Options"));
  EXPECT_EQ(PlaceOf(dialog.Item(1)), (RECT{20, 50, 20 + options, 74}));
  // With true the left edge is given up and the control is centred in the client width of 300.
  FitControlToText(dialog.m_hWnd, 1, QStringLiteral("Options"), true);
  EXPECT_EQ(PlaceOf(dialog.Item(1)).left, (300 - options) / 2);

  // Never closer than 10 pixels to the right edge.
  dialog.Add(2, QString(), RECT{250, 10, 280, 30});
  // From 250 even the minimum of 60 would reach 310, so the right edge is held at 300 - 10 = 290
  // and the control extends to the left.
  FitControlToText(dialog.m_hWnd, 2, kLong, false);
  EXPECT_EQ(PlaceOf(dialog.Item(2)), (RECT{290 - Fitted(kLong), 10, 290, 34}));

  // Centred on another control, keeping its top.
  dialog.Add(3, QString(), RECT{100, 120, 200, 140});
  dialog.Add(4, QString(), RECT{0, 150, 10, 160});
  // The middle of control 3 is (100 + 200) / 2 = 150 and "Ok" is 60 wide, which gives 120 to 180.
  // The top of 150 is control 4's own.
  FitControlToTextCenteredOn(dialog.m_hWnd, 4, QStringLiteral("Ok"), 3);
  EXPECT_EQ(PlaceOf(dialog.Item(4)), (RECT{120, 150, 180, 174}));
}

TEST_F(DialogLayout, ABrowseButtonAndItsEditBox) {
  // A mirrored window counts x from its right edge, so both passes expect the same client
  // rectangles and only the screen check at the end asks for the layout.
  for (const DWORD layout : {DWORD{0}, WS_EX_LAYOUTRTL}) {
    SCOPED_TRACE(layout ? "mirrored" : "left to right");
    CTestWindow dialog(RECT{100, 100, 400, 300}, layout);
    HWND edit = dialog.Add(1, QString(), RECT{10, 20, 200, 44}, u"EDIT", WS_CHILD | WS_VISIBLE);
    HWND browse = dialog.Add(2, QString(), RECT{210, 20, 290, 44});
    const QString text = QStringLiteral("Browse for the folder...");
    // The button keeps its right edge at 290 and grows towards the edit box, whose right edge is
    // then set 8 pixels before the button. The gap was 10 before.
    PlaceControlAfterText(dialog.m_hWnd, 1, 2, text);
    const LONG width = Fitted(text);
    EXPECT_EQ(TextOf(browse), text);
    EXPECT_EQ(PlaceOf(browse), (RECT{290 - width, 20, 290, 44}));
    EXPECT_EQ(PlaceOf(edit), (RECT{10, 20, 290 - width - 8, 44}));
    // On the screen the edit box stays on the reading side of the button, 8 pixels from it.
    RECT e, b;
    GetWindowRect(edit, &e);
    GetWindowRect(browse, &b);
    EXPECT_EQ(layout ? e.left - b.right : b.left - e.right, 8);
  }
}

TEST_F(DialogLayout, AColumnWidensToItsWidestText) {
  const int ids[] = {1, 2, 3};
  // Only the middle text is too long, so growth of the other two shows that the widest text sets
  // the width of the whole column.
  auto column = [](CTestWindow& dialog, LONG left) {
    dialog.Add(1, QStringLiteral("Name"), RECT{left, 10, left + 80, 30}, u"STATIC");
    dialog.Add(2, kLong, RECT{left, 40, left + 80, 60}, u"STATIC");
    dialog.Add(3, QStringLiteral("Size"), RECT{left, 70, left + 80, 90}, u"STATIC");
  };
  const LONG growth = Fitted(kLong) - 80;
  // A column starting at 200 ends at 280, 20 pixels short of the edge. With less growth it would
  // still fit, and the cases where the dialog must grow would test nothing.
  ASSERT_GT(growth, 20);
  {
    CTestWindow dialog(RECT{100, 100, 400, 300});
    column(dialog, 20);
    FitControlsToText(dialog.m_hWnd, false, ids, 3);
    EXPECT_EQ(PlaceOf(dialog.Item(3)), (RECT{20, 70, 100 + growth, 90}));
    RECT window;
    GetWindowRect(dialog.m_hWnd, &window);
    EXPECT_EQ(window, (RECT{100, 100, 400, 300})) << "the column fits the dialog";
  }
  {
    // A column at the right edge makes the dialog grow; mirrored, to the left.
    CTestWindow dialog(RECT{100, 100, 400, 300});
    column(dialog, 200);
    FitControlsToText(dialog.m_hWnd, false, ids, 3);
    RECT window;
    GetWindowRect(dialog.m_hWnd, &window);
    // The dialog grows by the full growth and not just by the overhang, so the 20 pixels to the
    // right of the column remain.
    EXPECT_EQ(window, (RECT{100, 100, 400 + growth, 300}));
    EXPECT_EQ(PlaceOf(dialog.Item(1)), (RECT{200, 10, 280 + growth, 30}));
  }
  {
    CTestWindow dialog(RECT{100, 100, 400, 300});
    column(dialog, 200);
    FitControlsToText(dialog.m_hWnd, true, ids, 3);
    RECT window;
    GetWindowRect(dialog.m_hWnd, &window);
    // The window's right edge stays at 400 and its left edge moves out. The column ends at 280 + 6
    // = 286 and starts its new width before that: 286 - (80 + growth) = 200 - growth + 6.
    EXPECT_EQ(window, (RECT{100 - growth, 100, 400, 300}));
    EXPECT_EQ(PlaceOf(dialog.Item(2)), (RECT{200 - growth + 6, 40, 286, 60}));
  }
  {
    // Texts that fit change nothing.
    CTestWindow dialog(RECT{100, 100, 400, 300});
    dialog.Add(1, QStringLiteral("Name"), RECT{20, 10, 200, 30}, u"STATIC");
    dialog.Add(2, QStringLiteral("Size"), RECT{20, 40, 120, 60}, u"STATIC");
    // The count of 2 keeps id 3 out, as this dialog has no such control. Control 2 stays 100 wide
    // beside one of 180: widths are not evened out when no text needs more room.
    FitControlsToText(dialog.m_hWnd, false, ids, 2);
    EXPECT_EQ(PlaceOf(dialog.Item(2)), (RECT{20, 40, 120, 60}));
  }
}

TEST_F(DialogLayout, WindowsAreMirrored) {
  CTestWindow window;
  ValidateRect(window.m_hWnd, nullptr);
  EXPECT_TRUE(SetWindowRightToLeft(window.m_hWnd, true, false));
  EXPECT_TRUE(ExStyleOf(window.m_hWnd) & WS_EX_LAYOUTRTL);
  // Empties the update region, so that GetUpdateRect below can only report what the next call
  // invalidated.
  ValidateRect(window.m_hWnd, nullptr);
  EXPECT_FALSE(SetWindowRightToLeft(window.m_hWnd, true, false)) << "already so";
  RECT update;
  EXPECT_TRUE(GetUpdateRect(window.m_hWnd, &update, FALSE)) << "but invalidated all the same";

  // The scroll bar alone: to the left, and the layout back to left to right.
  EXPECT_TRUE(SetWindowRightToLeft(window.m_hWnd, true, true));
  EXPECT_EQ(ExStyleOf(window.m_hWnd) & (WS_EX_LAYOUTRTL | WS_EX_LEFTSCROLLBAR), WS_EX_LEFTSCROLLBAR);
  EXPECT_TRUE(SetWindowRightToLeft(window.m_hWnd, false, true));
  EXPECT_EQ(ExStyleOf(window.m_hWnd) & (WS_EX_LAYOUTRTL | WS_EX_LEFTSCROLLBAR), 0u);
  EXPECT_FALSE(SetWindowRightToLeft(nullptr, true, false));
}

TEST_F(DialogLayout, DialogsAreMirroredControlByControl) {
  // Both id lists end with 0 and so need no count. They may name controls the dialog lacks: the
  // first and last blocks have no control 2.
  const int texts[] = {1, 0};
  const int checks[] = {2, 0};
  {
    CTestWindow dialog(RECT{100, 100, 400, 300});
    dialog.Add(1, QStringLiteral("Label"), RECT{10, 10, 90, 30}, u"STATIC");
    EXPECT_FALSE(MirrorDialogLayout(dialog.m_hWnd, false, false, texts, checks));
    EXPECT_EQ(PlaceOf(dialog.Item(1)), (RECT{10, 10, 90, 30}));
    EXPECT_FALSE(MirrorDialogLayout(nullptr, true, false, texts, checks));
  }
  {
    // Only the scroll bar moves: the controls are placed anew from the left.
    CTestWindow dialog(RECT{100, 100, 400, 300});
    dialog.Add(1, QStringLiteral("Label"), RECT{10, 10, 90, 30}, u"STATIC");
    dialog.Add(2, QStringLiteral("Check"), RECT{20, 40, 120, 60}, u"BUTTON", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX);
    EXPECT_TRUE(MirrorDialogLayout(dialog.m_hWnd, true, true, texts, checks));
    EXPECT_TRUE(ExStyleOf(dialog.m_hWnd) & WS_EX_LEFTSCROLLBAR);
    // Left and right swap in the client width of 300: 10 to 90 becomes 300 - 90 = 210 to 290, and
    // 20 to 120 becomes 180 to 280.
    EXPECT_EQ(PlaceOf(dialog.Item(1)), (RECT{210, 10, 290, 30}));
    EXPECT_EQ(PlaceOf(dialog.Item(2)), (RECT{180, 40, 280, 60}));
    // The dialog's own layout is not mirrored here, so the controls carry the direction: the label
    // by its extended style, the check box by its button styles.
    EXPECT_TRUE(ExStyleOf(dialog.Item(1)) & WS_EX_LAYOUTRTL);
    EXPECT_EQ(StyleOf(dialog.Item(2)) & (BS_RIGHT | BS_LEFTTEXT), BS_RIGHT | BS_LEFTTEXT);
  }
  {
    // The whole layout: on the screen each control takes its mirrored place.
    CTestWindow dialog(RECT{100, 100, 400, 300});
    HWND label = dialog.Add(1, QStringLiteral("Label"), RECT{10, 10, 90, 30}, u"STATIC");
    EXPECT_TRUE(MirrorDialogLayout(dialog.m_hWnd, true, false, texts, checks));
    EXPECT_TRUE(ExStyleOf(dialog.m_hWnd) & WS_EX_LAYOUTRTL);
    RECT r;
    GetWindowRect(label, &r);
    // The label keeps its distance of 10, now counted from the right edge: 300 - 90 = 210, plus
    // the window's 100, is 310 on the screen.
    EXPECT_EQ(r, (RECT{100 + 210, 110, 100 + 290, 130}));
  }
}

TEST_F(DialogLayout, MenusAreMirroredWithTheirSubmenus) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 10, u"Open");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"File");
  AppendMenuW(bar, MF_STRING, 20, u"Help");
  EXPECT_FALSE(SetMenuRightToLeft(bar, false));
  EXPECT_FALSE(SetMenuRightToLeft(nullptr, true));
  ASSERT_TRUE(SetMenuRightToLeft(bar, true));
  // Items are addressed by position, because the separator and the submenu's item have no id to
  // ask for.
  auto typeOf = [](HMENU menu, UINT position) {
    MENUITEMINFOW info;
    info.fMask = MIIM_TYPE;
    GetMenuItemInfoW(menu, position, TRUE, &info);
    return info.fType;
  };
  EXPECT_EQ(typeOf(bar, 0), MFT_RIGHTORDER | MFT_RIGHTJUSTIFY);
  EXPECT_EQ(typeOf(bar, 1), MFT_RIGHTORDER | MFT_RIGHTJUSTIFY);
  EXPECT_EQ(typeOf(file, 0), MFT_RIGHTORDER | MFT_RIGHTJUSTIFY);
  // The order flags are added to the type; replacing it would turn the separator into an ordinary
  // item.
  EXPECT_EQ(typeOf(file, 1), MFT_SEPARATOR | MFT_RIGHTORDER | MFT_RIGHTJUSTIFY);
  WCHAR text[32];
  GetMenuStringW(bar, 0, text, 32, MF_BYPOSITION);
  EXPECT_EQ(std::u16string(text), u"File");
  EXPECT_EQ(GetSubMenu(bar, 0), file);
  // DestroyMenu also destroys attached submenus, so file must not be destroyed a second time.
  DestroyMenu(bar);
}

}  // namespace
