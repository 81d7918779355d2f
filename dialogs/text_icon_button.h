// CTextIconButton: a button of the toolbar-button family that shows an image above its text (the
// category buttons of the Insert Link dialog), or its text alone.
//
// Rules:
// - A release outside the button reports no click; an inactive button ignores clicks and hands
//   the focus on to the next active sibling of its class.
// - The image set with SetImage is not owned; the one made from an icon is. UI thread only.
#pragma once

#include <memory>

#include "core/zd/zd_image.h"
#include "dialogs/xp_button.h"

class CTextIconButton : public CXPButton {
 public:
  enum : int { LAYOUT_IMAGE_ABOVE_TEXT = 3, LAYOUT_TEXT_ONLY = 4 };

  CTextIconButton() = default;
  ~CTextIconButton() override;

  void SetImage(ZDBitmap* image) { m_image = image; }
  ZDBitmap* GetImage() const { return m_image; }
  void SetImageSize(int width, int height) { m_imageWidth = width, m_imageHeight = height; }
  void SetShowImageAndText(bool showImage, bool showText) { m_showImage = showImage, m_showText = showText; }
  void SetLayoutImageAboveText() { m_layout = LAYOUT_IMAGE_ABOVE_TEXT; }
  void SetSelected(bool selected);
  void SetInactive(bool inactive) { m_inactive = inactive; }
  void SetCaptureHover(bool captureHover, bool pressOffset) {
    m_captureHover = captureHover, m_pressOffset = pressOffset;
  }
  bool IsInactive() const { return m_inactive; }
  bool IsSelected() const { return m_selected; }
  // Hands the icon to CXPButton::SetIcon and keeps it as the image too.
  virtual void SetIcon(HICON icon);

  void DrawItem(LPDRAWITEMSTRUCT dis) override;

 protected:
  void OnSize(UINT type, int cx, int cy) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnSetFocus(CWnd* old) override;

 private:
  int ThemeStateOf(UINT itemState) const;
  bool InsideButton(CPoint point) const;

  bool m_captureHover = false;
  bool m_pressOffset = false;
  bool m_hover = false;
  bool m_pressed = false;
  bool m_inactive = false;
  bool m_pressedInside = false;
  bool m_showText = true;
  bool m_showImage = true;
  int m_buttonWidth = 0;
  int m_buttonHeight = 0;
  int m_imageWidth = 16;
  int m_imageHeight = 16;
  ZDBitmap* m_image = nullptr;
  std::unique_ptr<ZDBitmap> m_iconImage;
  HICON m_iconHandle = nullptr;
  int m_layout = LAYOUT_IMAGE_ABOVE_TEXT;
  bool m_selected = false;
};
