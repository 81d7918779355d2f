#include "dialogs/wnd_one_instance.h"

#include "platform/ui/app.h"
#include "platform/ui/resources.h"

namespace {

bool RegisterMarkerClass() {
  WNDCLASSEXW wc;
  wc.lpfnWndProc = &DefWindowProcW;
  wc.cbWndExtra = 4;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kOneInstanceClass;
  if (RegisterClassExW(&wc)) return true;
  WNDCLASSW plain;
  plain.lpfnWndProc = &DefWindowProcW;
  plain.cbWndExtra = 4;
  plain.hInstance = GetModuleHandleW(nullptr);
  plain.hCursor = wc.hCursor;
  plain.lpszClassName = kOneInstanceClass;
  if (RegisterClassW(&plain)) return true;
  // Registered before by this program: the class is there to use.
  WNDCLASSEXW existing;
  return GetClassInfoExW(GetModuleHandleW(nullptr), kOneInstanceClass, &existing) != FALSE;
}

}  // namespace

BOOL CWndOneInstance::CreateMarker() {
  if (!RegisterMarkerClass()) return FALSE;
  return CreateEx(0, kOneInstanceClass, kOneInstanceTitle, WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0);
}

bool IsFirstInstance() { return FindWindowW(kOneInstanceClass, nullptr) == nullptr; }
