// CViewPageParent: the whiteboard view's side of the page — the host requests the page object
// makes of the window that shows it (repaints, scroll bars, menus, links, sounds, the editor).
//
// Rules: one adapter per view, living as long as the view; it reaches the window only through
// the view. A link clicked once waits for timer 5 (the double-click time plus 100 ms) and is
// dropped by a double click meanwhile. Dialogs run through the view's dialog services; a page
// that went while one ran is not touched afterwards. UI thread only.
#pragma once

#include <QString>
#include <memory>

#include "view/interfaces/ink_recognizer.h"
#include "view/interfaces/page_parent.h"
#include "view/view_menus.h"

class CWhiteboardView;
class ZDBitmap;
struct CLinkChoice;

class CViewPageParent final : public IPageParent, public IInkRecognizerAccess {
 public:
  static constexpr UINT_PTR kLinkTimer = 5;
  static constexpr UINT kCloseBoxResource = 1142;

  explicit CViewPageParent(CWhiteboardView* view);
  ~CViewPageParent() override;

  // The view's recognizer, for the page's handwriting recognition.
  IKAVRAInkRecognizer* GetInkRecognizer() override;
  int ShowLockedObjectMenu(float x, float y) override;
  int ShowClonerMenu(float x, float y) override;
  int ShowPageMenu(float x, float y) override;
  int ShowAnnotationMenu(const AnnotationMenuState& state, float x, float y) override;
  void ShowSelectionProperties(const std::vector<IAnnotation4Base*>& objects) override;
  void EditLinkOfSelection() override;
  void AddSound() override;
  bool StartDragOut(const std::vector<IAnnotation4Base*>& objects) override;
  void Reserved9() override {}
  void SetStoredIndex(LONG value) override;
  void Reserved11() override {}
  bool GetStoredIndex(LONG* value) override;
  void InvalidatePageRect(const RECT& rect) override;
  void ShowVisiblePart() override;
  void SetDisplayFlag(const RECT& pageRect, const RECT& visibleRect, bool horizontalScroll) override;
  bool HasFocus() override;
  bool ChooseColorAtCursor(BYTE option, LONG currentColor, LONG* chosen) override;
  bool ChooseTransparentColor(const CFilePath& image, CFilePath* newImage) override;
  void Reserved18() override {}
  void FollowLink(const QString& target) override;
  void DeferLinkClick(const QString& target) override;
  ISoundPlayer* CreateSoundPlayer(const CFilePath& soundFile) override;
  IRichEditWrapper* CreateTextEditor(IAnnotation4Base* textObject) override;
  void GetPageNavigationText(int code, QString* text) override;
  ZDImage* GetCloseBoxImage() override;
  float GetScrollFraction(int index) override;
  void SetScrollInfoFraction(float visibleFraction, float positionFraction, const RECT& bar, int index) override;
  void OnPageDisplayed(const QString& pageName) override;
  void CheckSpelling(const std::vector<LONG>&) override {}

  // Timer 5: follows the waiting link. A double click drops it.
  void OnLinkTimer();
  void CancelDeferredLink() { m_linkPending = false; }
  bool IsLinkPending() const { return m_linkPending; }
  // The Insert Link dialog over the selection's link: true on OK (the link set in one undo step).
  bool EditSelectionLink();

 private:
  // True when the target is a page-moving link script and the script service took it.
  bool RequestLinkScript(const QString& target);
  POINT ScreenPointOf(float x, float y) const;
  CommandStateQuery CommandStates() const;
  bool RunOwnChoice(UINT id);
  void LinkCopiedFile(const CLinkChoice& answer);

  CWhiteboardView* m_view;
  QString m_deferredLink;
  bool m_linkPending = false;
  std::unique_ptr<ZDBitmap> m_closeBox;  // loaded on the first request, kept for the view's life
};
