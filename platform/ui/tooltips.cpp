/*
 * Keeps one tooltip window for each window that enabled tooltips, and answers Qt's tooltip
 * requests from them. A request climbs from the hovered window to the nearest one with a tooltip
 * window, asks its CWnd which tool lies under the pointer, and fetches the text with WM_NOTIFY.
 * QToolTip does the showing; the tooltip window serves as the mark, the sender and the holder of
 * styles.
 */
#include "platform/ui/tooltips.h"

#include <QToolTip>
#include <map>

#include "platform/ui/controls/control_base.h"
#include "platform/ui/window_impl.h"
#include "platform/ui/wnd.h"
#include "platform/win/resources.h"
#include "platform/win/text.h"

namespace {

// Never deleted, so it can still be used while the program's static objects are destroyed.
std::map<HWND, HWND>& ToolTips() {
  static auto* t = new std::map<HWND, HWND>();
  return *t;
}

}  // namespace

namespace platform::ui {

BOOL EnableWindowToolTips(HWND window, BOOL enable) {
  if (!IsWindow(window)) return FALSE;
  auto& tips = ToolTips();
  auto it = tips.find(window);
  if (!enable) {
    if (it != tips.end()) {
      DestroyWindow(it->second);
      tips.erase(it);
    }
    return TRUE;
  }
  // A tooltip window that was destroyed meanwhile is replaced by a new one.
  if (it != tips.end() && IsWindow(it->second)) return TRUE;
  HWND tip = CreateWindowExW(0, u"tooltips_class32", u"", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, window, nullptr, nullptr, nullptr);
  if (!tip) return FALSE;
  tips[window] = tip;
  return TRUE;
}

HWND ToolTipWindowOf(HWND window) {
  auto it = ToolTips().find(window);
  return it != ToolTips().end() && IsWindow(it->second) ? it->second : nullptr;
}

namespace detail {

bool ShowToolTipFor(CWindow* w, QWidget* source, QHelpEvent* e) {
  // The nearest window (this or a parent) that enabled tooltips answers.
  HWND owner = nullptr;
  for (HWND h = w->handle; h; h = (Find(h)->style & WS_CHILD) ? Find(h)->parent : nullptr) {
    if (ToolTipWindowOf(h)) {
      owner = h;
      break;
    }
  }
  if (!owner) return false;
  POINT p{e->globalPos().x(), e->globalPos().y()};
  ScreenToClient(owner, &p);
  CWnd* object = CWnd::FromHandle(owner);
  UINT flags = 0;
  INT_PTR tool = object ? object->OnToolHitTest(CPoint(p), &flags) : -1;
  QString text;
  // With no tool the text stays empty, which hides a tooltip still showing.
  if (tool != -1) {
    NMTTDISPINFOW info;
    info.hdr.hwndFrom = ToolTipWindowOf(owner);
    info.hdr.idFrom = static_cast<UINT_PTR>(tool);
    info.hdr.code = TTN_NEEDTEXTW;
    info.uFlags = flags;
    SendMessageW(owner, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    // The handler may fill szText, give a string resource's number, or point to its own text.
    if (!info.lpszText)
      text = platform::QStr(info.szText);
    else if (IS_INTRESOURCE(info.lpszText)) {
      WCHAR buffer[256] = {};
      LoadStringW(info.hinst ? info.hinst : GetModuleHandleW(nullptr), static_cast<UINT>(reinterpret_cast<ULONG_PTR>(info.lpszText)), buffer, 256);
      text = platform::QStr(buffer);
    } else {
      text = platform::QStr(info.lpszText);
    }
    // Looked up again, because the handler may have removed the tooltips.
    HWND tip = ToolTipWindowOf(owner);
    if (tip && !(GetWindowLongW(tip, GWL_STYLE) & TTS_NOPREFIX)) text = WithoutPrefixes(text);
  }
  if (text.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(e->globalPos(), text, source);
  return true;
}

}  // namespace detail
}  // namespace platform::ui

// A direct child window is the tool and its handle the identifier, which TTF_IDISHWND tells the
// receiver. The bare client area and points outside it give -1.
INT_PTR CWnd::OnToolHitTest(CPoint point, UINT* flags) const {
  HWND child = ChildWindowFromPoint(m_hWnd, point);
  if (!child || child == m_hWnd) return -1;
  if (flags) *flags = TTF_IDISHWND;
  return reinterpret_cast<INT_PTR>(child);
}
