// The in-place editor's rich edit window: keys, context menu, input-language faces, requests.
#include "view/pagora_rich_edit_ctrl.h"

#include "core/ui/window_helpers.h"
#include "core/win/font_helpers.h"
#include "platform/win/locale.h"
#include "platform/win/window_constants.h"
#include "view/rich_edit_wrapper.h"

namespace {

// The input method's mode changes (conversion, sentence, open status).
constexpr WPARAM kImnSetConversionMode = 6, kImnSetOpenStatus = 8;
constexpr const char16_t* kSystemFace = u"System";

// GetKeyState sets the high bit of its SHORT while the key is down, which makes the value
// negative.
bool KeyDown(int key) { return GetKeyState(key) < 0; }

CHARFORMAT2W SelectionFormat(const CRichEditCtrl& control) {
  CHARFORMAT2W format;
  control.GetSelectionCharFormat(format);
  return format;
}

// The face counts only when the mask has CFM_FACE; a selection of mixed faces comes back without
// that bit.
bool IsSystemFace(const CHARFORMAT2W& format) {
  return (format.dwMask & CFM_FACE) && format.szFaceName == QString::fromUtf16(kSystemFace);
}

}  // namespace

// With Ctrl and Shift both held only L is swallowed, so the plain Ctrl list below doesn't apply to
// Ctrl+Shift+B.
bool CPagoraRichEditCtrl::SwallowsKey(UINT key) const {
  if (!KeyDown(VK_CONTROL)) return false;
  if (KeyDown(VK_SHIFT)) return key == 'L';
  // No line spacing, justification or character styles from the keyboard: the toolbar does them.
  switch (key) {
    case '2':
    case '5':
    case 'J':
    case 'B':
    case 'I':
    case 'U': return true;
    default: return false;
  }
}

LRESULT CPagoraRichEditCtrl::OnKeyDownMessage(WPARAM wParam, LPARAM lParam) {
  if (SwallowsKey(static_cast<UINT>(wParam))) return 0;
  // Ctrl combinations skip the font step below, so a shortcut doesn't change the face of the text.
  if (KeyDown(VK_CONTROL)) return CRichEditCtrl::WindowProc(WM_KEYDOWN, wParam, lParam);
  // The range is read before the control handles the key, since typing moves the caret and
  // replaces the selection; ApplyImeFont then works on the place where the key landed.
  CHARRANGE before;
  GetSel(before);
  const LRESULT result = CRichEditCtrl::WindowProc(WM_KEYDOWN, wParam, lParam);
  // The handle is tested again because the control has just run its own handling of the key, and
  // the font calls need a live window.
  if (m_hWnd && IsImeInNativeMode(m_hWnd)) ApplyImeFont(before);
  return result;
}

LRESULT CPagoraRichEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN: return OnKeyDownMessage(wParam, lParam);
    case WM_RBUTTONUP: {
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(&point);
      if (m_owner) m_owner->ShowContextMenu(point.x, point.y);
      return 0;
    }
    case WM_INPUTLANGCHANGE:
      if (wParam == ANSI_CHARSET) RestoreWesternFace();
      break;
    case WM_IME_NOTIFY:
      if (wParam >= kImnSetConversionMode && wParam <= kImnSetOpenStatus) {
        // Entering native mode stores the Western face before composing can change it; leaving
        // native mode puts it back. The message still goes on to the control after either.
        if (IsImeInNativeMode(m_hWnd))
          RememberWesternFace();
        else
          RestoreWesternFace();
      }
      break;
    default: break;
  }
  return CRichEditCtrl::WindowProc(message, wParam, lParam);
}

BOOL CPagoraRichEditCtrl::OnReflectedCommand(WORD code) {
  // The view sees the change too; the box widens first.
  if (code == EN_CHANGE && m_owner) m_owner->AutoWiden();
  return FALSE;
}

BOOL CPagoraRichEditCtrl::OnReflectedNotify(NMHDR* header, LRESULT* result) {
  if (!header || header->code != EN_REQUESTRESIZE || !m_owner) return FALSE;
  // A REQRESIZE begins with its NMHDR, so the header pointer can be cast once the code is known to
  // be EN_REQUESTRESIZE.
  m_owner->OnRequestResize(reinterpret_cast<REQRESIZE*>(header)->rc);
  if (result) *result = 0;
  return TRUE;
}

void CPagoraRichEditCtrl::RememberWesternFace() {
  const CHARFORMAT2W format = SelectionFormat(*this);
  // Both mask bits are needed: a selection of mixed faces or character sets has no single face to
  // store, and the one remembered earlier stays.
  if ((format.dwMask & CFM_CHARSET) && format.bCharSet == ANSI_CHARSET && (format.dwMask & CFM_FACE))
    m_westernFace = format.szFaceName;
}

void CPagoraRichEditCtrl::RestoreWesternFace() {
  const CHARFORMAT2W current = SelectionFormat(*this);
  if (IsSystemFace(current) && current.bCharSet == ANSI_CHARSET) return;
  CHARFORMAT2W format;
  // Only face and character set are in the mask, so size, colour and effects of the selection stay
  // as they are.
  format.dwMask = CFM_CHARSET | CFM_FACE;
  format.bCharSet = ANSI_CHARSET;
  format.szFaceName = m_westernFace.isEmpty() ? QStringLiteral("Arial") : m_westernFace;
  SetSelectionCharFormat(format);
}

void CPagoraRichEditCtrl::ApplyImeFont(const CHARRANGE& range) {
  const LANGID language = GetUserDefaultLangID();
  const CHARFORMAT2W current = SelectionFormat(*this);
  // Nothing is done when the selection already has the system face in a character set that fits
  // the language, which spares the selection changes below on such keystrokes.
  if (IsSystemFace(current) && FontMapEntryMatches(current.bCharSet, language)) return;
  CHARRANGE kept;
  GetSel(kept);
  CHARRANGE target = range;
  // A format applies to the current selection, so the range is selected for the change and the
  // user's selection is put back last.
  SetSel(target);
  CHARFORMAT2W format;
  format.dwMask = CFM_FACE;
  format.szFaceName = GetLocalizedFontName(language, language);
  SetSelectionCharFormat(format);
  SetSel(kept);
}
