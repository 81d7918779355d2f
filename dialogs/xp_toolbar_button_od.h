// CXPToolbarButtonOD: a toolbar button with images (normal, hot for hot and pressed, disabled)
// and, optionally, its text beside the image. Without a visual style it shows the raised edge
// while the pointer is inside it (tracking, through the mouse capture) and the sunken edge while
// pressed.
//
// Rules: the button owns its three images. A missing image draws nothing in its place and the
// normal image stands in for a missing hot or disabled one. UI thread only.
#pragma once

#include <QString>
#include <memory>

#include "core/zd/zd_image.h"
#include "dialogs/xp_toolbar_button.h"

class CXPToolbarButtonOD : public CXPToolbarButton {
 public:
  explicit CXPToolbarButtonOD(bool showText = false) : m_showText(showText) {}
  ~CXPToolbarButtonOD() override;

  // Takes ownership of the three images.
  void SetImages(ZDImage* normal, ZDImage* disabled, ZDImage* hot);
  // Copies each icon into a new 32-bit image.
  void SetIcons(HICON normal, HICON disabled, HICON hot);
  void SetShowText(bool show) { m_showText = show; }
  bool IsTracking() const { return m_tracking; }

  // The image of a theme state: 2 and 3 the hot one, 4 the disabled one, else the normal one.
  virtual ZDImage* GetImage(int themeState);

  void DrawItem(LPDRAWITEMSTRUCT dis) override;

 protected:
  void OnMouseMove(UINT flags, CPoint point) override;
  // The face: background or edge of the look, the image, the text.
  void DrawFace(CDC& dc, const DRAWITEMSTRUCT& dis, int look);
  // The window text 5 pixels into the content, centred vertically, in the window's font.
  void DrawButtonText(CDC& dc, CRect content);

  std::unique_ptr<ZDImage> m_normalImage;
  std::unique_ptr<ZDImage> m_hotImage;
  std::unique_ptr<ZDImage> m_disabledImage;
  bool m_tracking = false;
  bool m_showText;
};
