/*
 * Checks fixed interface texts: tooltips looked up by command id, two of which change with the
 * window's state, and property captions that LoadTranslated fills by index.
 */
#include "Source/Main Executable/frame_texts.h"

#include <gtest/gtest.h>

namespace {

TEST(ToolTips, TextsFollowTheWindowsState) {
  EXPECT_EQ(ToolTipText(30120, true, false), QStringLiteral("Exit Full Screen"));
  EXPECT_EQ(ToolTipText(30120, false, false), QStringLiteral("Full Screen"));
  EXPECT_EQ(ToolTipText(30294, false, true), QStringLiteral("Move Toolbar to the Top"));
  EXPECT_EQ(ToolTipText(30294, false, false), QStringLiteral("Move toolbar to the Bottom"));
  EXPECT_EQ(ToolTipText(57643, false, false), QStringLiteral("Undo"));
  // An id without a text gives an empty string.
  EXPECT_EQ(ToolTipText(1, false, false), QString());
}

TEST(PropertyTexts, TheTitleIsLeftToItsUser) {
  CPropertyUiTexts texts;
  texts.LoadTranslated();
  // Entry 0 stays empty after loading.
  EXPECT_TRUE(texts.texts[0].isEmpty());
  EXPECT_EQ(texts.texts[1], QStringLiteral("Outline Color"));
  EXPECT_EQ(texts.texts[24], QStringLiteral("Sample"));
}

}  // namespace
