// Disables a modal box's owner (or the main window) for as long as the box runs.
#include "platform/ui/modal_owner.h"

#include "platform/ui/app.h"
#include "platform/ui/wnd.h"

namespace platform::ui {

namespace {

HWND OwnerRoot(HWND owner) {
  if (owner && IsWindow(owner)) return GetAncestor(owner, GA_ROOT);
  CWnd* main = AfxGetMainWnd();
  HWND handle = main ? main->GetSafeHwnd() : nullptr;
  return handle && IsWindow(handle) ? handle : nullptr;
}

}  // namespace

CModalOwner::CModalOwner(HWND owner, HWND box) {
  HWND root = OwnerRoot(owner);
  if (!root || root == box || !IsWindowEnabled(root)) return;
  EnableWindow(root, FALSE);
  m_disabled = root;
}

CModalOwner::~CModalOwner() {
  if (!m_disabled || !IsWindow(m_disabled)) return;
  EnableWindow(m_disabled, TRUE);
  if (m_activate) SetActiveWindow(m_disabled);
}

}  // namespace platform::ui
