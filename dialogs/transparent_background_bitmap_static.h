// CTransparentBackgroundBitmapStatic: the picture control of the picture-transparency dialog. It
// shows the picture fitted into the control and, on a click, makes the region of similar colour
// around the clicked pixel transparent (a click on such a region brings it back).
//
// Rules: the control owns the source picture, the working copy that the clicks change and the
// dialog reads, and the region labels. A picture that cannot be read leaves the control blank and
// clicks only repaint. Owner drawn (SS_OWNERDRAW). UI thread only.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/zd/zd_image.h"
#include "platform/ui/controls/static.h"

class CTransparentBackgroundBitmapStatic : public CStatic {
 public:
  static constexpr WORD kCursorResource = 1497;

  explicit CTransparentBackgroundBitmapStatic(const QString& picturePath);
  ~CTransparentBackgroundBitmapStatic() override;

  // The working picture (null without a picture); the dialog saves it.
  ZDBitmap* GetWorkingPicture() const { return m_working.get(); }
  // Where the picture shows in the client area: fitted keeping its proportions, centred.
  CRect PictureRect() const;

  void DrawItem(LPDRAWITEMSTRUCT dis) override;

 protected:
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
  void OnLButtonUp(UINT flags, CPoint point) override;

 private:
  Gdiplus::ARGB m_background = 0xFFFF00FF;
  std::unique_ptr<ZDBitmap> m_source;
  std::unique_ptr<ZDBitmap> m_working;
  std::vector<SHORT> m_labels;
  bool m_smoothed = false;
  CPoint m_lastPixel{-1, -1};
  int m_width = 0;
  int m_height = 0;
  int m_pixelCount = 0;
};
