/*
 * Checks text measuring and the layout guard on memory device contexts. Both helpers change the
 * context for a moment, so the tests look at the state left behind as well as the result.
 */
#include <gtest/gtest.h>

#include <QString>

#include "core/lang/gui_lang.h"
#include "core/lang/lang_test_support.h"
#include "core/win/gdi_helpers.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

namespace {

TEST(GdiHelpers, TextWidthInAFont) {
  // Without a device context the answer is -1, which no real width can be.
  EXPECT_EQ(MeasureTextWidth(nullptr, QStringLiteral("Text")), -1);
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW large = platform::MakeLogFont(u"Liberation Sans", -40);
  HFONT font = CreateFontIndirectW(&large);
  SIZE own, inFont;
  GetTextExtentPoint32W(dc, u"Width", 5, &own);
  HGDIOBJ previous = SelectObject(dc, font);
  GetTextExtentPoint32W(dc, u"Width", 5, &inFont);
  // The context's own font must be back before the first measurement below, which names no font.
  SelectObject(dc, previous);

  EXPECT_EQ(MeasureTextWidth(dc, QStringLiteral("Width")), own.cx);
  EXPECT_EQ(MeasureTextWidth(dc, QStringLiteral("Width"), font), inFont.cx);
  EXPECT_GT(inFont.cx, own.cx);
  // SelectObject returns the font it replaces, so this reads the current font without changing it.
  EXPECT_EQ(SelectObject(dc, previous), previous) << "the device context's font came back";
  DeleteObject(font);
  DeleteDC(dc);
}

TEST(GdiHelpers, LayoutGuardOnlyForRightToLeftLanguages) {
  HDC dc = CreateCompatibleDC(nullptr);
  SetLayout(dc, LAYOUT_RTL);
  {
    CDCLayoutGuard guard(dc, false);
    EXPECT_EQ(GetLayout(dc), LAYOUT_RTL) << "a left-to-right language changes nothing";
  }
  lang_test::CFixedLanguage hebrew(1037, true, false);
  SetGUILang(&hebrew);
  {
    CDCLayoutGuard guard(dc, false);
    // With false the guard drops the right-to-left flag; with true it keeps it. Either way it adds
    // the bitmap flag and restores the old layout at the end of its block.
    EXPECT_EQ(GetLayout(dc), LAYOUT_BITMAPORIENTATIONPRESERVED);
  }
  EXPECT_EQ(GetLayout(dc), LAYOUT_RTL);
  {
    CDCLayoutGuard guard(dc, true);
    EXPECT_EQ(GetLayout(dc), LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
  }
  EXPECT_EQ(GetLayout(dc), LAYOUT_RTL);
  // The language object is local, so the global pointer is cleared before it goes out of scope.
  SetGUILang(nullptr);
  DeleteDC(dc);
}

}  // namespace
