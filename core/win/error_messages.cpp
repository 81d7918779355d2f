/*
 * Turns Win32 error codes into HRESULTs, and error codes into one-line texts built from the
 * system's messages.
 */
#include "core/win/error_messages.h"

#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

constexpr DWORD kWin32Facility = 0x80070000;
constexpr DWORD kFirstDispatchError = 0x80040200;
constexpr DWORD kLastDispatchError = 0x8004FFFF;

// The system's text of an HRESULT without one trailing line break; empty when it has none.
QString SystemText(DWORD code) {
  QString text = platform::QStr(platform::SystemMessageText(code));
  if (text.endsWith(QLatin1String("\r\n")))
    text.chop(2);
  else if (text.endsWith(u'\n'))
    text.chop(1);
  return text;
}

}  // namespace

// The code is merged in by OR: 5 becomes 0x80070005.
HRESULT HResultFromError(DWORD code) { return static_cast<HRESULT>(code | kWin32Facility); }

HRESULT HResultFromLastError() {
  const DWORD error = GetLastError();
  // With no error recorded, E_FAIL keeps the result a failure.
  return error == 0 ? E_FAIL : HResultFromError(error);
}

QString FormatErrorMessage(HRESULT hr) {
  if (hr >= 0) return {};
  const auto code = static_cast<DWORD>(hr);
  // Codes in the range become their distance from its start: 0x80040205 gives 5. The start itself
  // gives 0, the same as no dispatch error.
  const WORD dispatch =
      code >= kFirstDispatchError && code <= kLastDispatchError ? static_cast<WORD>(code - kFirstDispatchError) : 0;
  QString text;
  // The dispatch error's own text goes into a buffer of 100 characters.
  if (dispatch != 0) text = SystemText(dispatch);
  if (text.size() >= 100) text.clear();
  // Reached with an empty text when there was no dispatch text or it was too long.
  if (text.isEmpty()) text = SystemText(code);
  if (text.isEmpty())
    text = dispatch != 0 ? QStringLiteral("IDispatch error #%1").arg(dispatch)
                         : QStringLiteral("Unknown error 0x") + QString::number(code, 16).toUpper();
  text.replace(u'\n', u' ').replace(u'\r', u' ');
  return text;
}

QString FormatSystemMessage(DWORD code) {
  QString text = platform::QStr(platform::SystemMessageText(code));
  // Pairs go first so that each becomes one space; a trailing break stays as a space.
  text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
  return text;
}
