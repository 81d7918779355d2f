/*
 * Paints a toolbar-style button and turns mouse and focus messages into the flags that decide its
 * look. The mouse handlers update the hover and press flags, ask for a repaint and, unless the
 * button is inactive or the release falls outside, pass the message on to CXPButton. The next
 * DrawItem reads those flags, first through ThemeStateOf for the background and then for the
 * placing of image and text. OnSize keeps the size that both DrawItem and the release test rely
 * on.
 */
#include "dialogs/text_icon_button.h"

#include <string>

#include "core/zd/zd_graphics.h"
#include "dialogs/button_drawing.h"

namespace {

// The buffer starts zeroed, so a failed call yields an empty name. A name longer than 63
// characters is cut to fit.
std::u16string ClassOf(HWND window) {
  char16_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

}  // namespace

CTextIconButton::~CTextIconButton() = default;

void CTextIconButton::SetSelected(bool selected) {
  if (m_selected == selected) return;
  m_selected = selected;
  Invalidate(TRUE);
}

// m_image borrows the bitmap that m_iconImage owns. Replacing m_iconImage destroys the previous
// bitmap, so m_image must be set again straight after it. A null icon also drops an image given
// through SetImage.
void CTextIconButton::SetIcon(HICON icon) {
  CXPButton::SetIcon(icon, 15);
  m_iconHandle = icon;
  m_iconImage = icon ? std::make_unique<ZDBitmap>(icon) : nullptr;
  m_image = m_iconImage.get();
}

// The order of the tests is the priority: a selected button looks pressed even when disabled or
// inactive, and a disabled one never looks hot. ODS_SELECTED counts only while hot or hovered, so
// dragging off a held button can lift it visually before the release.
int CTextIconButton::ThemeStateOf(UINT itemState) const {
  if (m_selected) return TOOLBAR_STATE_PRESSED;
  if ((itemState & ODS_DISABLED) || m_inactive) return TOOLBAR_STATE_DISABLED;
  if (m_hot || m_hover) return (itemState & ODS_SELECTED) ? TOOLBAR_STATE_PRESSED : TOOLBAR_STATE_HOT;
  return TOOLBAR_STATE_NORMAL;
}

void CTextIconButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  // Until OnSize has delivered a size, the window rectangle supplies it; a button that is still
  // empty after that is not drawn.
  if (m_buttonWidth == 0 || m_buttonHeight == 0) {
    CRect window;
    GetWindowRect(&window);
    m_buttonWidth = window.Width(), m_buttonHeight = window.Height();
  }
  if (m_buttonWidth <= 0 || m_buttonHeight <= 0) return;
  CDC dc(dis->hDC);
  // Keeps bitmaps from being flipped when the device context is mirrored for a right-to-left
  // layout.
  dc.SetLayout(dc.GetLayout() | LAYOUT_BITMAPORIENTATIONPRESERVED);
  const CRect item(dis->rcItem);
  CRect content(item);
  const int state = ThemeStateOf(dis->itemState);
  CToolbarTheme theme(m_hWnd);
  if (theme.Active()) {
    theme.DrawBackground(dc, TOOLBAR_PART_BUTTON, state, item);
  } else if (state == TOOLBAR_STATE_PRESSED) {
    CRect inner(item);
    inner.DeflateRect(1, 1);
    dc.FillRect(&inner, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    DrawButtonEdge(dc, item, BUTTON_LOOK_SUNKEN, &content);
  } else if (state != TOOLBAR_STATE_NORMAL) {
    DrawButtonEdge(dc, item, BUTTON_LOOK_RAISED);
  }

  HGDIOBJ previousFont = dc.SelectObject(WindowFontOrDefault(m_hWnd));
  const QString text = GetWindowText();
  const CSize textSize = m_showText ? dc.GetTextExtent(text) : CSize(0, 0);
  // Without an image the text is centred alone, whatever m_layout says.
  const int layout = m_showImage ? m_layout : LAYOUT_TEXT_ONLY;
  const int cx = content.CenterPoint().x, cy = content.CenterPoint().y;
  bool drawImage = false, drawText = false;
  CPoint imageAt, textAt;
  if (layout == LAYOUT_IMAGE_ABOVE_TEXT) {
    drawImage = true;
    imageAt.x = cx - m_imageWidth / 2;
    // Image and text need their heights plus a gap of 2, or the text is dropped and the image
    // centred. With content from 0 to 60, an image of 32 and text of 14, 48 fits: the image starts
    // at 30 - 7 - 16 - 2 = 5 and the text at 5 + 32 + 2 = 39.
    if (content.Height() < m_imageHeight + textSize.cy + 2) {
      imageAt.y = cy - m_imageHeight / 2;
    } else {
      imageAt.y = cy - textSize.cy / 2 - m_imageHeight / 2 - 2;
      drawText = m_showText;
      textAt = CPoint(cx - textSize.cx / 2, imageAt.y + m_imageHeight + 2);
    }
  } else if (m_showText) {
    drawText = true;
    textAt = CPoint(cx - textSize.cx / 2, cy - textSize.cy / 2);
  } else if (m_showImage) {
    drawImage = true;
    imageAt = CPoint(cx - m_imageWidth / 2, cy - m_imageHeight / 2);
  }
  if (m_pressOffset && m_captureHover && m_pressed) imageAt.Offset(1, 1), textAt.Offset(1, 1);

  const bool disabled = (dis->itemState & ODS_DISABLED) || m_inactive;
  // This pointer belongs to text, which must stay alive and unchanged until the last DrawStateW
  // call.
  const auto units = reinterpret_cast<LPARAM>(text.utf16());
  if (disabled) {
    if (drawImage && m_iconHandle)
      DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(m_iconHandle), 0, imageAt.x, imageAt.y, 0, 0,
                 DST_ICON | DSS_DISABLED);
    if (drawText)
      DrawStateW(dc, nullptr, nullptr, units, static_cast<WPARAM>(text.size()), textAt.x, textAt.y, textSize.cx,
                 textSize.cy, DST_PREFIXTEXT | DSS_DISABLED);
  } else {
    if (drawImage && m_image) {
      ZDGraphicsContext context(dis->hDC);
      context.DrawImageAtI(m_image, imageAt.x, imageAt.y);
    }
    if (drawText) {
      dc.SetBkMode(TRANSPARENT);
      DrawStateW(dc, nullptr, nullptr, units, static_cast<WPARAM>(text.size()), textAt.x, textAt.y, textSize.cx,
                 textSize.cy, DST_PREFIXTEXT);
    }
  }
  // The device context comes from the caller, so its own font is put back.
  dc.SelectObject(previousFont);
}

void CTextIconButton::OnSize(UINT type, int cx, int cy) {
  m_buttonWidth = cx, m_buttonHeight = cy;
  CXPButton::OnSize(type, cx, cy);
}

bool CTextIconButton::InsideButton(CPoint point) const {
  return point.x >= 0 && point.y >= 0 && point.x <= m_buttonWidth && point.y <= m_buttonHeight;
}

void CTextIconButton::OnMouseMove(UINT flags, CPoint point) {
  // Holding the capture while hovering lets the button receive the move that leaves it. That move
  // releases the capture again below, except during a press, when the capture must last until the
  // button is let go.
  if (m_captureHover && !m_pressed) {
    SetCapture();
    m_hover = true;
    Invalidate();
  }
  CRect client;
  GetClientRect(&client);
  if (client.PtInRect(point)) {
    const bool changed = !m_hover || (m_pressed && !m_pressedInside);
    m_hover = true;
    if (m_pressed) m_pressedInside = true;
    if (changed) Invalidate();
  } else {
    m_hover = false;
    m_pressedInside = false;
    if (m_captureHover && !m_pressed && ::GetCapture() == m_hWnd) ReleaseCapture();
    Invalidate();
  }
  CXPButton::OnMouseMove(flags, point);
}

void CTextIconButton::OnLButtonDown(UINT flags, CPoint point) {
  if (m_inactive) return;
  m_pressed = m_pressedInside = true;
  Invalidate();
  CXPButton::OnLButtonDown(flags, point);
}

// The flags are cleared before either way out, so no press outlives the release. Outside the
// button the base handler is skipped to avoid a click, which leaves the capture and the pushed
// state to be undone here by hand.
void CTextIconButton::OnLButtonUp(UINT flags, CPoint point) {
  if (m_inactive) return;
  const bool inside = InsideButton(point);
  m_hover = m_pressed = m_pressedInside = false;
  Invalidate();
  if (!inside) {
    if (::GetCapture() == m_hWnd) ReleaseCapture();
    SendMessage(BM_SETSTATE, FALSE);
    return;
  }
  CXPButton::OnLButtonUp(flags, point);
}

void CTextIconButton::OnSetFocus(CWnd* old) {
  if (!m_inactive) {
    CXPButton::OnSetFocus(old);
    return;
  }
  // On to the next active sibling of the same class, wrapping round to the first.
  const std::u16string ownClass = ClassOf(m_hWnd);
  HWND next = m_hWnd;
  // The walk ends at an accepted sibling or on coming back to this window, in which case the focus
  // stays put. From inactive A, with B inactive and C active, it reaches C. A window of the class
  // that has no CTextIconButton object counts as active.
  for (;;) {
    next = ::GetWindow(next, GW_HWNDNEXT);
    if (!next) next = ::GetWindow(m_hWnd, GW_HWNDFIRST);
    if (!next || next == m_hWnd) return;
    auto* button = dynamic_cast<CTextIconButton*>(CWnd::FromHandlePermanent(next));
    if (ClassOf(next) == ownClass && !(button && button->IsInactive())) {
      ::SetFocus(next);
      return;
    }
  }
}
