// CViewPageParent: the whiteboard view's side of the page — the host requests the page object
// makes of the window that shows it (repaints, scroll bars, menus, links, sounds, the editor).
//
// Rules: one adapter per view, living as long as the view; it reaches the window only through
// the view. A link clicked once waits for timer 5 (the double-click time plus 100 ms) and is
// dropped by a double click meanwhile. Requests the shell's dialogs answer (properties, colours,
// sounds, the editor) answer "nothing chosen" until those are built. UI thread only.
#pragma once

#include <QString>

#include "view/interfaces/ink_recognizer.h"
#include "view/interfaces/page_parent.h"
#include "view/view_menus.h"

class CWhiteboardView;

class CViewPageParent final : public IPageParent, public IInkRecognizerAccess {
 public:
  static constexpr UINT_PTR kLinkTimer = 5;

  explicit CViewPageParent(CWhiteboardView* view) : m_view(view) {}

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

 private:
  POINT ScreenPointOf(float x, float y) const;
  CommandStateQuery CommandStates() const;
  bool RunOwnChoice(UINT id);

  CWhiteboardView* m_view;
  QString m_deferredLink;
  bool m_linkPending = false;
};
