// The in-place rich-text editor: starting and ending an edit, the box's size, properties of the
// selection, typing over, inserting text and the context menu.
#include "view/rich_edit_wrapper.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/font_info.h"
#include "annotations/font_info_prop.h"
#include "annotations/text/text_annotation.h"
#include "annotations/text/text_properties.h"
#include "core/lang/resource_manager.h"
#include "core/ui/window_helpers.h"
#include "platform/ui/menu.h"
#include "platform/ui/winuser.h"
#include "platform/win/rich_edit_control.h"
#include "platform/win/window_constants.h"
#include "view/edit_context_menu.h"

namespace {

// In page units: AutoWiden maps it through PageToClient, so the limit on screen follows the page's
// zoom and scroll position.
constexpr LONG kPageRightEdge = 800;
// PosFromChar gives where a character starts, so the slack also has to hold the last character's
// own width. With kLeastWidth, a text spread of 250 asks for 400 (350 is below the least) and one
// of 500 asks for 600.
constexpr int kWidenSlack = 100;
constexpr int kLeastWidth = 400;
// From 40 characters, 41 to 50 skip the line scan in AutoWiden; 51 or more, or fewer than 40, run
// it.
constexpr int kWrapCheckGrowth = 10;
constexpr int kLongestLineRead = 1000;
constexpr int kInvalidateMargin = 20;
constexpr int kResizeSlack = 10;
constexpr DWORD kFlashCaption = 0x00000001;  // FLASHW_CAPTION

// The colour property (id 0) is a colour value; the others a long.
void SetLongValue(CAnnProp& value, LONG number) {
  // A value of neither class is left as it was, without a report to the caller.
  if (auto* color = dynamic_cast<CColorProp*>(&value)) {
    color->SetValue(number);
  } else if (auto* plain = dynamic_cast<CLongProp*>(&value)) {
    plain->SetValue(number);
  }
}

bool GetLongValue(const CAnnProp& value, LONG* number) {
  if (const auto* color = dynamic_cast<const CColorProp*>(&value)) {
    *number = color->Value();
    return true;
  }
  if (const auto* plain = dynamic_cast<const CLongProp*>(&value)) {
    *number = plain->Value();
    return true;
  }
  return false;
}

// The ratio of the drawn box to its text model's width, to 3 decimals; 1 for a model without width.
float ScaleOf(float boxWidth, float textWidth) {
  // Written as a negated comparison so that a NaN width also ends in 1 and never reaches the
  // division.
  if (!(textWidth > 0)) return 1.0f;
  // Adding 0.5 before the cut rounds to the nearest thousandth: 250 over 300 gives 833.3, then
  // 833.8, then 833, so 0.833.
  return static_cast<float>(std::trunc(boxWidth / textWidth * 1000.0f + 0.5f)) * 0.001f;
}

}  // namespace

CRichEditWrapper::CRichEditWrapper(IRichEditHost* host) : m_host(host) { m_control.SetOwner(this); }

// The child windows go first, while the members they belong to still exist. The host is told last,
// so its pointer stays valid while they are torn down.
CRichEditWrapper::~CRichEditWrapper() {
  m_toolbar.Destroy();
  if (m_control.m_hWnd) m_control.DestroyWindow();
  if (m_host) m_host->ForgetTextEditor(this);
}

HRESULT CRichEditWrapper::QueryInterface(REFIID, void**) { return E_NOTIMPL; }

ULONG CRichEditWrapper::AddRef() { return ++m_refs; }

// The last call returns a literal 0, because m_refs may not be read once the object has deleted
// itself.
ULONG CRichEditWrapper::Release() {
  if (--m_refs > 0) return m_refs;
  delete this;
  return 0;
}

// ---- Starting ----

HRESULT CRichEditWrapper::BeginEdit(CWnd* view, UINT id, IAnnotation4Base* textObject, float pageZoom) {
  // Set-up runs in a fixed order: measure the object, create the hidden control, fill it, place
  // it, zoom it, widen it, and only then ask for notifications. The window stays hidden until
  // Show.
  m_view = view;
  if (!view || !view->m_hWnd || !textObject) return E_UNEXPECTED;
  float left = 0, top = 0, right = 0, bottom = 0;
  textObject->GetRect(&left, &top, &right, &bottom);
  m_pageX = static_cast<int>(left);
  m_pageY = static_cast<int>(top);

  CTextPropertiesPtr richValue;
  std::unique_ptr<CTextProperties> rich;
  // The unique_ptr takes over the rich text, so each return below frees it. It stays null for an
  // object without that property, which then starts as an empty box.
  if (textObject->GetProperty(richValue) == S_OK) rich.reset(richValue.Value());
  CTextShape shape(ANNPROP_TEXT_SHAPE);
  const bool framed = textObject->GetProperty(shape) == S_OK && shape.Shape();

  const Gdiplus::RectF object(left, top, right - left, bottom - top);
  // Framed text is edited in the layout area inside its shape, given relative to the object's
  // rectangle; other text uses the whole rectangle.
  const Gdiplus::RectF box =
      framed ? MapRelativeRectF(object, shape.layoutX, shape.layoutY, shape.layoutWidth, shape.layoutHeight) : object;
  m_scale = framed ? 1.0f : ScaleOf(box.Width, rich ? rich->GetWidth() : 0.0f);
  m_tracker.m_leftAndRightHandlesOnly = !framed;
  // Page zoom and text scale are joined in one percentage: zoom 1.5 with scale 0.5 gives 75.
  // EndEdit hands the same figure to BuildFromRichEdit, so both directions must use this
  // rounded-down value.
  m_zoomPercent = std::max(1, static_cast<int>(pageZoom * m_scale * 100.0f));
  // -1 stands for "not measured yet" and keeps the first AutoWiden from taking the loaded text for
  // a paste.
  m_lastTextLength = -1;

  const POINT corner = m_host->PageToClient(static_cast<LONG>(box.X), static_cast<LONG>(box.Y));
  // Only the page zoom is applied here. The box already has its drawn size, so multiplying by
  // m_scale as well would count the scale twice.
  const CRect rect(corner.x, corner.y, corner.x + static_cast<int>(box.Width * pageZoom),
                   corner.y + static_cast<int>(box.Height * pageZoom));
  m_sizeFixed = rich && rich->forceWidth;
  m_growsLeft = rich && !rich->paragraphs.empty() && rich->AllParagraphsRightAligned();

  // No WS_VISIBLE, so nothing appears during set-up. ES_NOHIDESEL keeps the selection visible
  // while the focus is elsewhere, and ES_WANTRETURN lets Enter make a new line.
  if (!m_control.Create(WS_CHILD | ES_MULTILINE | ES_NOHIDESEL | ES_WANTRETURN, rect, view, id) || !m_control.m_hWnd)
    return E_UNEXPECTED;
  const LRESULT options = m_control.SendMessage(EM_GETLANGOPTIONS);
  // With dual font on, the control picks separate fonts for ASCII and Asian text by itself, which
  // would change the faces the text object brought along.
  m_control.SendMessage(EM_SETLANGOPTIONS, 0, options & ~static_cast<LRESULT>(IMF_DUALFONT));

  if (rich) ChangeRichEditModel(m_control.m_hWnd, [&](CRichEditControl& model) { rich->FillRichEdit(model); });
  m_control.SetSel(0, 0);
  // The face typed text takes back from an input method is the text's own.
  m_control.RememberWesternFace();

  m_control.LockWindowUpdate();
  m_toolbar.Place(view, rect, this, m_scale);
  SetEditorRect(rect, false);
  // The zoom must be set before AutoWiden, which measures character positions in the control's
  // zoomed pixels.
  m_control.SendMessage(EM_SETZOOM, static_cast<WPARAM>(m_zoomPercent), 100);
  AutoWiden();
  if (framed) CenterText();
  // Asked for only now, after the filling and first sizing, so that these notices report the
  // user's edits and not the set-up.
  m_control.SetEventMask(m_control.GetEventMask() | ENM_CHANGE | ENM_REQUESTRESIZE);
  // Without this the first Undo could take away the loaded text itself.
  m_control.EmptyUndoBuffer();
  m_control.UnlockWindowUpdate();
  return S_OK;
}

// ---- The box ----

CRect CRichEditWrapper::WindowRectInView() const {
  if (!m_control.m_hWnd || !m_view) return m_tracker.m_rect;
  CRect rect;
  m_control.GetWindowRect(&rect);
  m_view->ScreenToClient(&rect);
  return rect;
}

void CRichEditWrapper::SetEditorRect(const RECT& rect, bool repaint) {
  // Read before the move: the view must repaint both the place the frame leaves and the one it
  // takes. A box going from 100–300 to 100–350 across invalidates 80–370, the margin covering the
  // border drawn outside the rectangle.
  const CRect old = WindowRectInView();
  if (m_control.m_hWnd) m_control.MoveWindow(&rect, repaint);
  m_tracker.m_rect = rect;
  if (!m_view || !m_view->m_hWnd) return;
  CRect damage;
  damage.UnionRect(old, rect);
  damage.InflateRect(kInvalidateMargin, kInvalidateMargin);
  m_view->InvalidateRect(&damage, FALSE);
}

void CRichEditWrapper::MoveTo(int x, int y) {
  const CRect now = WindowRectInView();
  SetEditorRect(CRect(x, y, x + now.Width(), y + now.Height()), true);
}

void CRichEditWrapper::AutoWiden() {
  if (m_sizeFixed || !m_control.m_hWnd) return;
  PARAFORMAT2 paragraph;
  m_control.GetParaFormat(paragraph);
  // The mask bit is set only when the alignment is the same throughout the selection; with mixed
  // paragraphs none of the three tests below applies.
  if (paragraph.dwMask & PFM_ALIGNMENT) {
    // A box whose text keeps an edge or its centre would move that edge by widening.
    if (paragraph.wAlignment == PFA_CENTER) m_sizeFixed = true;
    if (paragraph.wAlignment == PFA_LEFT && m_growsLeft) m_sizeFixed = true;
    if (paragraph.wAlignment == PFA_RIGHT && !m_growsLeft) m_sizeFixed = true;
    if (m_sizeFixed) return;
  }
  const CRichEditControl* model = GetRichEditModel(m_control.m_hWnd);
  const int length = model ? model->GetTextLength() : 0;
  if (m_lastTextLength != -1 && (length > m_lastTextLength + kWrapCheckGrowth || length < m_lastTextLength)) {
    // After a paste or a deletion: a line that ends without a break is wrapped text.
    const int lines = m_control.GetLineCount();
    std::u16string buffer(kLongestLineRead + 1, u'\0');
    // The last line is left out, since it has no break after it even when nothing wraps.
    for (int line = 0; line + 1 < lines; ++line) {
      const int n = m_control.GetLine(line, reinterpret_cast<LPWSTR>(buffer.data()), kLongestLineRead);
      if (n <= 0 || buffer[static_cast<size_t>(n - 1)] != u'\r') {
        // m_lastTextLength can stay old here, because m_sizeFixed ends later calls at the top.
        m_sizeFixed = true;
        return;
      }
    }
  }
  m_lastTextLength = length;
  // For empty text the loop does not run and the spread is -10000, which the maximum below turns
  // into kLeastWidth.
  int least = 10000, most = 0;
  for (int i = 0; i < length; ++i) {
    const int x = m_control.PosFromChar(static_cast<UINT>(i)).x;
    least = std::min(least, x);
    most = std::max(most, x);
  }
  const int needed = std::max(most - least + kWidenSlack, kLeastWidth);
  CRect rect = WindowRectInView();
  if (rect.Width() > needed) return;
  if (m_growsLeft) {
    // Growth to the left stops at the page's left edge. With the right side at 700, 400 needed and
    // the page starting at 50, left becomes 300; a box already further left keeps its place.
    const LONG pageLeft = m_host->PageToClient(0, 0).x;
    rect.left = std::min(rect.left, std::max<LONG>(rect.right - needed, pageLeft));
  } else {
    // With left at 100, 600 needed and the page's edge at 650, the right side stops at 650; if it
    // was already at 680 it stays there.
    LONG right = rect.left + needed;
    if (!m_host->IsDualDisplay()) right = std::min(right, m_host->PageToClient(kPageRightEdge, 0).x);
    // The page's edge stops the widening; it never makes the box narrower.
    rect.right = std::max(rect.right, right);
  }
  SetEditorRect(rect, true);
}

void CRichEditWrapper::OnRequestResize(const RECT& requested) {
  CRect rect = WindowRectInView();
  const int height = requested.bottom - requested.top;
  if (height <= rect.Height()) return;
  // The slack spares a resize for the next small growth: a request for 120 in a box of 100 makes
  // it 130, and requests up to 130 then return early.
  rect.bottom = rect.top + height + kResizeSlack;
  SetEditorRect(rect, true);
}

// Takes page coordinates and reports whether the point hits the frame. With track set, the drag
// runs to its end inside this call, so pageRect receives the rectangle after the drag.
bool CRichEditWrapper::HandleMouseDown(int x, int y, bool track, RECT* pageRect) {
  const POINT point = m_host->PageToClient(x, y);
  if (m_tracker.HitTest(point) == CRectTracker::hitNothing) return false;
  if (track && m_view) {
    const CRect before = m_tracker.m_rect;
    // The control does not paint itself during the drag; drawing must be turned on again before
    // SetEditorRect asks for the repaint.
    m_control.SendMessage(WM_SETREDRAW, FALSE);
    m_tracker.Track(m_view, point, FALSE, nullptr);
    m_control.SendMessage(WM_SETREDRAW, TRUE);
    // Moving the box alone leaves automatic widening on; only a changed width or height fixes the
    // size.
    if (m_tracker.m_rect.Width() != before.Width() || m_tracker.m_rect.Height() != before.Height()) m_sizeFixed = true;
    SetEditorRect(m_tracker.m_rect, true);
    SetFocus();
  }
  if (pageRect) {
    const POINT a = m_host->ClientToPage(m_tracker.m_rect.left, m_tracker.m_rect.top);
    const POINT b = m_host->ClientToPage(m_tracker.m_rect.right, m_tracker.m_rect.bottom);
    *pageRect = RECT{a.x, a.y, b.x, b.y};
  }
  return true;
}

BOOL CRichEditWrapper::UpdateCursor() {
  if (!m_view || !m_view->m_hWnd) return FALSE;
  POINT point{0, 0};
  ::GetCursorPos(&point);
  m_view->ScreenToClient(&point);
  // TRUE without setting a cursor: over the box the choice is left to the control, and the tracker
  // decides only outside it.
  if (m_tracker.m_rect.PtInRect(point)) return TRUE;
  return m_tracker.SetCursor(m_view, HTCLIENT);
}

void CRichEditWrapper::DrawOverlay(ZDGraphicsContext* context) const {
  if (m_control.m_hWnd && m_control.IsWindowVisible()) m_tracker.DrawFrame(context);
}

// ---- Properties of the selection ----

HRESULT CRichEditWrapper::GetSelectionProperty(CAnnProp& value) {
  CHARFORMAT2W format;
  switch (value.GetId()) {
    case ANNPROP_COLOR:
      GetSelectionCharFormat(format);
      SetLongValue(value, static_cast<LONG>(format.crTextColor));
      return S_OK;
    case ANNPROP_LOCK_FLAGS: SetLongValue(value, 0); return S_OK;
    case ANNPROP_FONT_INFO: {
      auto* font = dynamic_cast<CFontInfoProp*>(&value);
      if (!font) return E_INVALIDARG;
      GetSelectionCharFormat(format);
      CFontInfo info;
      info.SetFromCharFormat(format);
      font->SetValue(info);
      return S_OK;
    }
    case ANNPROP_TEXT_TOOLBAR_27: {
      PARAFORMAT2 paragraph;
      GetParaFormat(paragraph);
      SetLongValue(value, paragraph.wNumbering == PFN_BULLET ? 1 : 0);
      return S_OK;
    }
    case ANNPROP_TEXT_TOOLBAR_28: {
      PARAFORMAT2 paragraph;
      GetParaFormat(paragraph);
      // A selection with mixed alignment leaves the caller's value untouched and still answers
      // S_OK.
      if (paragraph.dwMask & PFM_ALIGNMENT) SetLongValue(value, paragraph.wAlignment);
      return S_OK;
    }
    default: return E_NOTIMPL;
  }
}

HRESULT CRichEditWrapper::SetSelectionProperty(const CAnnProp& value) {
  CHARFORMAT2W format;
  GetSelectionCharFormat(format);
  if (value.GetId() == ANNPROP_COLOR) {
    LONG color = 0;
    if (!GetLongValue(value, &color)) return E_INVALIDARG;
    // Narrowing the mask to the colour keeps the selection's other attributes, such as mixed fonts
    // or sizes, from being overwritten by the format just read.
    format.dwMask = CFM_COLOR;
    format.crTextColor = static_cast<COLORREF>(color);
  } else if (value.GetId() == ANNPROP_FONT_INFO) {
    const auto* font = dynamic_cast<const CFontInfoProp*>(&value);
    if (!font) return E_INVALIDARG;
    format = font->Value().ToCharFormat();
  } else {
    return E_NOTIMPL;
  }
  ApplyCharFormat(format);
  return S_OK;
}

LRESULT CRichEditWrapper::ApplyCharFormat(CHARFORMAT2W& format) {
  if (!m_control.m_hWnd) return 0;
  const bool empty = m_control.GetTextLength() == 0;
  // With no text there are no characters to format, so the whole range is selected for the call
  // and the caret is put back afterwards. Redrawing is off meanwhile to hide the jump, hence the
  // Invalidate at the end.
  if (empty) {
    m_control.SendMessage(WM_SETREDRAW, FALSE);
    m_control.SetSel(0, -1);
  }
  const LRESULT answer = m_control.SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  if (empty) {
    m_control.SetSel(0, 0);
    m_control.SendMessage(WM_SETREDRAW, TRUE);
    m_control.Invalidate(TRUE);
  }
  return answer;
}

DWORD CRichEditWrapper::GetSelectionCharFormat(CHARFORMAT2W& format) {
  // The control tells the structure's version by cbSize, so it must be set before the message is
  // sent; the paragraph calls below do the same.
  format.cbSize = 116;
  return m_control.m_hWnd ? m_control.GetSelectionCharFormat(format) : 0;
}

DWORD CRichEditWrapper::GetParaFormat(PARAFORMAT2& format) {
  format.cbSize = 156;
  return m_control.m_hWnd ? m_control.GetParaFormat(format) : 0;
}

BOOL CRichEditWrapper::SetParaFormat(PARAFORMAT2& format) {
  format.cbSize = 156;
  return m_control.m_hWnd ? m_control.SetParaFormat(format) : FALSE;
}

bool CRichEditWrapper::IsSuperscript() {
  CHARFORMAT2W format;
  GetSelectionCharFormat(format);
  return (format.dwEffects & CFE_SUPERSCRIPT) != 0;
}

bool CRichEditWrapper::IsSubscript() {
  CHARFORMAT2W format;
  GetSelectionCharFormat(format);
  return (format.dwEffects & CFE_SUBSCRIPT) != 0;
}

void CRichEditWrapper::CenterText() {
  // Remembered so that ReplaceTextWithChar can centre again after it has replaced the whole text.
  m_centredText = true;
  m_toolbar.OnCenter();
}

// ---- Editing ----

void CRichEditWrapper::SelectAll() { m_control.SetSel(0, -1); }
bool CRichEditWrapper::CanUndo() { return m_control.m_hWnd && m_control.CanUndo(); }
bool CRichEditWrapper::CanRedo() { return m_control.m_hWnd && m_control.CanRedo(); }
bool CRichEditWrapper::Undo() { return m_control.m_hWnd && m_control.Undo(); }
bool CRichEditWrapper::Redo() { return m_control.m_hWnd && m_control.Redo(); }

void CRichEditWrapper::DeleteSelection() {
  if (!m_control.m_hWnd) return;
  // Sent as a key press so the control deletes in its own way: the selection, or the character
  // after a bare caret. The key-up value carries the "was down" and "released" bits of a real key.
  m_control.SendMessage(WM_KEYDOWN, VK_DELETE, 1);
  m_control.SendMessage(WM_KEYUP, VK_DELETE, 0xC0000001);
}

void CRichEditWrapper::ReplaceTextWithChar(char16_t character) {
  if (!m_control.m_hWnd) return;
  m_control.SetSel(0, -1);
  // Cleared before the replacement, so Undo can bring back the replaced text but nothing earlier.
  m_control.EmptyUndoBuffer();
  if (IsImeInNativeMode(m_control.m_hWnd)) {
    m_control.ApplyImeFont(CHARRANGE{0, -1});
  } else {
    m_control.RestoreWesternFace();
  }
  // Zero means there is no character to type: the text is only cleared.
  if (character == 0) {
    DeleteSelection();
  } else {
    m_control.SendMessage(WM_CHAR, character, 1);
  }
  if (m_centredText) CenterText();
}

// Inserted straight at the selection, never through the clipboard: what the user had copied
// stays there.
void CRichEditWrapper::PasteText(const QString& text) {
  if (!m_control.m_hWnd || text.isEmpty()) return;
  CHARRANGE selection;
  m_control.GetSel(selection);
  CHARFORMAT2W format;
  // Read before the deletion, as the format of the replaced text is gone afterwards.
  GetSelectionCharFormat(format);
  const int start = std::min(selection.cpMin, selection.cpMax), end = std::max(selection.cpMin, selection.cpMax);
  int after = start;
  ChangeRichEditModel(m_control.m_hWnd, [&](CRichEditControl& model) {
    model.DeleteText(start, end);
    // The control may store line breaks in another length than the string has, so the end comes
    // from the growth. With 20 characters and 5 to 8 selected, deletion leaves 17; inserting two
    // gives 19, and the caret lands at 7.
    const int before = model.GetTextLength();
    model.InsertText(start, text);
    after = start + (model.GetTextLength() - before);
    model.SetCharFormat(start, after, format);
  });
  m_control.SetSel(after, after);
}

// The caller owns the returned object. Null means no text was left or the control is missing;
// scale and pageRect are filled in even then. The control is only hidden here and goes with the
// last Release.
CTextProperties* CRichEditWrapper::EndEdit(RECT* pageRect, float* scale) {
  if (scale) *scale = m_scale;
  if (m_control.m_hWnd) m_control.ShowWindow(SW_HIDE);
  const CRect rect = WindowRectInView();
  if (pageRect) {
    const POINT a = m_host->ClientToPage(rect.left, rect.top);
    const POINT b = m_host->ClientToPage(rect.right, rect.bottom);
    *pageRect = RECT{a.x, a.y, b.x, b.y};
  }
  if (!m_control.m_hWnd) return nullptr;
  QString text;
  GetRichEditTextUnicode(m_control.m_hWnd, text);
  if (text.isEmpty()) return nullptr;
  const CRichEditControl* model = GetRichEditModel(m_control.m_hWnd);
  if (!model) return nullptr;
  auto made = std::make_unique<CTextProperties>();
  made->BuildFromRichEdit(*model, m_zoomPercent * 0.01);
  return made.release();
}

void CRichEditWrapper::FlashToolbar() {
  if (!m_toolbar.m_hWnd || !m_toolbar.IsWindowVisible()) return;
  FLASHWINFO info{};
  info.cbSize = sizeof info;
  info.hwnd = m_toolbar.m_hWnd;
  info.dwFlags = kFlashCaption;
  info.uCount = 3;
  info.dwTimeout = 300;
  m_user32.FlashWindowEx(&info);
}

// Only the control's own window counts: with the focus in the toolbar this is false.
bool CRichEditWrapper::HasFocus() const { return m_control.m_hWnd && ::GetFocus() == m_control.m_hWnd; }

void CRichEditWrapper::SetFocus() {
  if (m_control.m_hWnd) m_control.SetFocus();
}

void CRichEditWrapper::Show() {
  if (!m_control.m_hWnd) return;
  m_control.ShowWindow(SW_SHOWNORMAL);
  SetFocus();
}

void CRichEditWrapper::ShowContextMenu(int screenX, int screenY) {
  if (!m_control.m_hWnd) return;
  CHARRANGE selection;
  m_control.GetSel(selection);
  HMENU menu = BuildEditContextMenu(selection.cpMin != selection.cpMax);
  // TPM_RETURNCMD hands back the chosen id instead of sending a command message; a dismissed menu
  // gives 0 and falls through to the default.
  const UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, screenX, screenY, 0, m_control.m_hWnd, nullptr));
  ::DestroyMenu(menu);
  switch (chosen) {
    case kEditMenuCut: m_control.SendMessage(WM_CUT); break;
    case kEditMenuCopy: m_control.SendMessage(WM_COPY); break;
    case kEditMenuPaste: m_control.SendMessage(WM_PASTE); break;
    case kEditMenuDelete: DeleteSelection(); break;
    default: break;
  }
}
