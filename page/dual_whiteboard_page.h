// CDualWhiteboardPage: a page of the multi-page whiteboard. It is a whiteboard page whose window
// work its owner does: the owner lays it out, scales and scrolls it, maps window pixels into its
// page units before passing events on, and paints it. So the page behaves as one shown at zoom 1
// from the window origin, and hands its repaint areas, menus, text editor and drags to its owner,
// which maps them back into window pixels. Its chain carries the in-page "Extend Page" link at its
// head, in place of the window-level button of a single page.
//
// Rules: created, initialized and destroyed by its owner (CDualWhiteboard), which it never owns;
// until the owner is given, the single page's own answers stand. The drawing zoom is the scale of
// the owner's last paint of it (1 before the first). UI thread only.
#pragma once

#include <QString>

#include "page/whiteboard_page.h"

class CDualWhiteboard;
class CExtendPageLayer;

class CDualWhiteboardPage final : public CWhiteboardPage {
 public:
  CDualWhiteboardPage(const QString& memoryText, const QString& labelText) : CWhiteboardPage(memoryText, labelText) {}

  void SetOwner(CDualWhiteboard* owner) { m_owner = owner; }
  // Paints the part S of the page (page units) into the rectangle R of the window (pixels).
  void PaintInto(ZDGraphicsContext* context, const Gdiplus::RectF& source, const Gdiplus::RectF& target);
  CExtendPageLayer* ExtendLayer() const { return m_extendLayer; }

  // IWhiteboardPage3
  HRESULT Initialize(HWND windowInfo, IPlatformServices* platform, IPageParent* parent, IToolManager* tools,
                     IDocumentUIState* uiState, INotePageModel* model, INotePageController* controller,
                     ITempFileManager* files) override;
  void MapRectToView(float* x, float* y, float* width, float* height) override;
  void Draw(ZDGraphicsContext*, const RECT&) override {}
  float GetZoom() override { return 1.0f; }
  void SetClientSize(int width, int height) override;
  void OnVisibleRectChanged() override {}
  void Relayout(bool shrink) override;
  HRESULT ExtendPage(LONG amount, bool scroll) override;

  // IWhiteboardPageUtilities
  float GetDrawingZoom() override { return m_drawingZoom; }
  void MapRectToHost(float* x, float* y, float* width, float* height) override;
  void MapRectFromHost(float* x, float* y, float* width, float* height) override;
  bool IsActivePage() override { return m_active; }
  bool StartDragOut(const std::vector<IAnnotation4Base*>& objects) override;
  int ShowLockedObjectMenu(float x, float y) override;
  int ShowClonerMenu(float x, float y) override;
  int ShowPageMenu(float x, float y) override;
  int ShowAnnotationMenu(const AnnotationMenuState& state, float x, float y) override;
  CComPtr<IRichEditWrapper> CreateTextEditor(IAnnotation4Base* textObject) override;

 protected:
  void ReportDirty(const RECT& rect) override;

 private:
  POINT ToWindow(float x, float y);

  int m_clientWidth = 0;  // as the owner passes them; the owner lays the page out
  int m_clientHeight = 0;
  bool m_active = true;
  CDualWhiteboard* m_owner = nullptr;
  CExtendPageLayer* m_extendLayer = nullptr;  // the head of the chain, owned through it
  float m_drawingZoom = 1.0f;
};
