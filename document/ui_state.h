// IDocumentUIState (CDocumentUIState): what the user sees of a document (current page, zoom,
// visible part, full screen and two flags) and the moves between pages, announced to the six
// observers the main window registers.
//
// Rules: observers and the document are not owned and may be null; a call to an observer happens
// only when it is set. Stepping forward from a last page with content appends a fresh page (an
// undoable step); from a blank last page it does nothing. The page left is written to the
// document's working folder (its crash copy). Zoom: -2 fit the page, -1 fit the width,
// otherwise a percentage. UI thread only.
#pragma once

#include <QString>

#include "platform/win/types.h"

struct IPagoraDocument;

struct IZoomChangedNotifier {
  virtual ~IZoomChangedNotifier() = default;
  virtual void OnZoomChanged(int zoom) = 0;
};
struct IVisiblePartOfDocumentChangedNotifier {
  virtual ~IVisiblePartOfDocumentChangedNotifier() = default;
  virtual void OnVisiblePartChanged(LONG left, LONG top, LONG right, LONG bottom) = 0;
};
struct ICurrentPageChangedNotifier {
  virtual ~ICurrentPageChangedNotifier() = default;
  // (new page, previous page)
  virtual void OnCurrentPageChanged(const QString& newPage, const QString& previousPage) = 0;
};
struct IFullScreenChangedNotifier {
  virtual ~IFullScreenChangedNotifier() = default;
  virtual void OnFullScreenChanged(bool fullScreen) = 0;
};
struct IWhiteboardActivatedObserver {
  virtual ~IWhiteboardActivatedObserver() = default;
  virtual void OnWhiteboardActivated() = 0;
};
struct IFinishTextEditingNotifier {
  virtual ~IFinishTextEditingNotifier() = default;
  virtual int OnFinishTextEditing() = 0;
};

struct IDocumentUIState {
  virtual ~IDocumentUIState() = default;
  // Notifies also when the zoom did not change.
  virtual void SetZoom(int zoom) = 0;
  virtual int GetZoom() = 0;
  virtual void GetVisibleRect(RECT* rect) = 0;
  virtual void SetVisibleRect(const RECT& rect) = 0;
  virtual bool HasRecognizer() = 0;
  virtual bool IsAntiAliasing() = 0;
  virtual void SetCurrentPage(const QString& pageName, bool announce) = 0;
  virtual void NextPage() = 0;
  virtual void PreviousPage() = 0;
  virtual void FirstPage() = 0;
  virtual void LastPage() = 0;
  virtual void GetCurrentPageName(QString* name) = 0;
  virtual int GetCurrentPageIndex() = 0;
  virtual void SetFullScreen(bool fullScreen) = 0;
  virtual bool IsFullScreen() = 0;
  virtual bool GetToggle() = 0;
  virtual void SetHasRecognizer(bool has) = 0;
  // Empties the visible rectangle (silently) and tells the current-page observer.
  virtual void AnnouncePageChange(const QString& newPage, const QString& previousPage) = 0;
  // 0 without an observer.
  virtual int FinishTextEditing() = 0;
  virtual void Attach(IPagoraDocument* document, int zoom) = 0;
  virtual void SetObservers(IZoomChangedNotifier* zoom, IVisiblePartOfDocumentChangedNotifier* visiblePart,
                            ICurrentPageChangedNotifier* currentPage, IFullScreenChangedNotifier* fullScreen,
                            IWhiteboardActivatedObserver* activation, IFinishTextEditingNotifier* textEditing) = 0;
  virtual void NotifyWhiteboardActivated() = 0;
  // Inverts the flag and answers the new value.
  virtual bool Toggle() = 0;
};

class CDocumentUIState final : public IDocumentUIState {
 public:
  void SetZoom(int zoom) override;
  int GetZoom() override { return m_zoom; }
  void GetVisibleRect(RECT* rect) override { *rect = m_visible; }
  void SetVisibleRect(const RECT& rect) override;
  bool HasRecognizer() override { return m_hasRecognizer; }
  bool IsAntiAliasing() override { return m_antiAliasing; }
  void SetCurrentPage(const QString& pageName, bool announce) override;
  void NextPage() override;
  void PreviousPage() override;
  void FirstPage() override;
  void LastPage() override;
  void GetCurrentPageName(QString* name) override { *name = m_currentPage; }
  int GetCurrentPageIndex() override;
  void SetFullScreen(bool fullScreen) override;
  bool IsFullScreen() override { return m_fullScreen; }
  bool GetToggle() override { return m_toggle; }
  void SetHasRecognizer(bool has) override { m_hasRecognizer = has; }
  void AnnouncePageChange(const QString& newPage, const QString& previousPage) override;
  int FinishTextEditing() override;
  void Attach(IPagoraDocument* document, int zoom) override;
  void SetObservers(IZoomChangedNotifier* zoom, IVisiblePartOfDocumentChangedNotifier* visiblePart,
                    ICurrentPageChangedNotifier* currentPage, IFullScreenChangedNotifier* fullScreen,
                    IWhiteboardActivatedObserver* activation, IFinishTextEditingNotifier* textEditing) override;
  void NotifyWhiteboardActivated() override;
  bool Toggle() override { return m_toggle = !m_toggle; }

 private:
  // Makes the page at the index current and announces the change; nothing for a missing index.
  void ShowPageAt(int index);
  int PageCount();

  IPagoraDocument* m_document = nullptr;
  bool m_antiAliasing = true;
  bool m_hasRecognizer = false;
  bool m_fullScreen = false;
  bool m_initialized = false;
  RECT m_visible{0, 0, 0, 0};
  QString m_currentPage;
  bool m_toggle = false;
  int m_zoom = -1;
  IZoomChangedNotifier* m_zoomObserver = nullptr;
  IVisiblePartOfDocumentChangedNotifier* m_visiblePartObserver = nullptr;
  ICurrentPageChangedNotifier* m_currentPageObserver = nullptr;
  IFullScreenChangedNotifier* m_fullScreenObserver = nullptr;
  IWhiteboardActivatedObserver* m_activationObserver = nullptr;
  IFinishTextEditingNotifier* m_textEditingObserver = nullptr;
};
