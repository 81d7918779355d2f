/*
 * Checks how Win32 error codes are wrapped into HRESULTs and how HRESULTs and system codes become
 * text for display. The first test works through the last-error value, so it sets that value
 * before each call that reads it, while the second runs a table of codes and expected texts.
 */
#include <gtest/gtest.h>

#include <QString>

#include "core/win/error_messages.h"
#include "platform/win/errors.h"

namespace {

TEST(ErrorMessages, HResultsOfWin32Errors) {
  EXPECT_EQ(static_cast<DWORD>(HResultFromError(5)), 0x80070005u);
  // A last error of 0 must still give a failure code, not S_OK.
  SetLastError(0);
  EXPECT_EQ(HResultFromLastError(), E_FAIL);
  SetLastError(2);
  EXPECT_EQ(static_cast<DWORD>(HResultFromLastError()), 0x80070002u);
  SetLastError(0);
}

TEST(ErrorMessages, TextsOfHResults) {
  const struct {
    DWORD hr;
    const char* text;
  } cases[] = {
      {0x00000000, ""},
      {0x00000001, ""},
      {0x80004005, "Unspecified error"},
      {0x80070002, "The system cannot find the file specified."},
      {0x80001234, "Unknown error 0x80001234"},
      {0x80040154, "Class not registered"},
      // Dispatch errors: the text of their number, else the text of the code, else their number.
      {0x80040202, "The system cannot find the file specified."},
      {0x80040354, "IDispatch error #340"},
  };
  // The dispatch rows count from 0x80040200: 0x80040202 is number 2, whose text exists, and
  // 0x80040354 is 0x154, so 340.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hr);
    EXPECT_EQ(FormatErrorMessage(static_cast<HRESULT>(c.hr)), QString::fromUtf8(c.text));
  }
  EXPECT_EQ(FormatSystemMessage(5), QStringLiteral("Access is denied."));
  // Without a message the system text is empty; only FormatErrorMessage adds a fallback with the
  // number.
  EXPECT_EQ(FormatSystemMessage(0xFFFF), QString());
}

}  // namespace
