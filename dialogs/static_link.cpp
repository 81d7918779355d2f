// The link control of the About box.
#include "dialogs/static_link.h"

#include "platform/shell/shell_execute.h"
#include "platform/ui/resources.h"

namespace {

constexpr int kMinimumMailLength = 8;

}  // namespace

INT_PTR CLinkTarget::Navigate() {
  // 0 lies below the shell's success range, so OnClick treats an empty target as a failure.
  if (m_target.isEmpty()) return 0;
  const std::u16string target = m_target.toStdU16String();
  return reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, u"open", reinterpret_cast<LPCWSTR>(target.c_str()), nullptr, nullptr, SW_SHOWNORMAL));
}

CStaticLink::CStaticLink(const QString& text, bool deleteOnDestroy, bool linkEnabled)
    : m_link(text), m_deleteOnDestroy(deleteOnDestroy), m_linkEnabled(linkEnabled) {
  m_cursor = LoadCursorW(nullptr, IDC_HAND);
}

// A text that already begins with "mailto:" comes back unchanged, so OnClick can apply this to its
// stored target at every click without adding the prefix twice.
QString CStaticLink::TargetForText(const QString& text) {
  if (text.size() >= kMinimumMailLength && !text.startsWith(u"http://"_qs) && !text.startsWith(u"mailto:"_qs) &&
      text.contains(u'@'))
    return u"mailto:"_qs + text;
  return text;
}

void CStaticLink::OnClick() {
  // The window text is copied at the first click and kept; a later change of the text does not
  // change the target.
  if (m_link.m_target.isEmpty()) m_link.m_target = GetWindowText();
  if (m_link.m_target.isEmpty()) return;
  m_link.m_target = TargetForText(m_link.m_target);
  if (m_link.Navigate() <= 32) {
    MessageBeep(0);
    return;
  }
  m_color = kVisitedColor;
  Invalidate();
}

LRESULT CStaticLink::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST: return HTCLIENT;  // a static would let the clicks through
    case WM_SETCURSOR:
      if (m_cursor) {
        ::SetCursor(m_cursor);
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
      // A disabled link passes the click on to the base class but still shows the hand cursor.
      if (m_linkEnabled) {
        OnClick();
        return 0;
      }
      break;
    default: break;
  }
  return CStatic::WindowProc(message, wParam, lParam);
}

HBRUSH CStaticLink::CtlColor(CDC* dc, UINT) {
  // The low byte of the style is the static's type: left, centre and right text are 0 to 2, and
  // higher types such as icons keep the default drawing.
  if ((GetStyle() & 0xFF) > SS_RIGHT) return nullptr;
  if (!m_underlined.GetSafeHandle()) {
    HFONT own = GetFont();
    LOGFONTW lf{};
    // GetObjectW returns the number of bytes it filled in, so anything but the full size falls
    // back to the default font.
    if (!own || ::GetObjectW(own, sizeof lf, &lf) != sizeof lf)
      ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfUnderline = TRUE;
    m_underlined.CreateFontIndirect(&lf);
  }
  dc->SelectObject(m_underlined);
  dc->SetTextColor(m_color);
  dc->SetBkMode(TRANSPARENT);
  return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void CStaticLink::PostNcDestroy() {
  // Suits objects made with new only; nothing may touch the object after this.
  if (m_deleteOnDestroy) delete this;
}
