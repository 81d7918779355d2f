// CDualWhiteboard: the multi-page whiteboard, two pages side by side in the view window behind
// the same IWhiteboardPage3 and IWhiteboardPageUtilities a single page offers, so the view drives
// it without knowing. Page 0 (the current page) fills the right half, page 1 (the page before it,
// or the pinned page) the left half; each is drawn scaled into its half with its own vertical
// scroll position. It decides which page an event belongs to, maps window pixels into that page's
// units and passes the event on.
//
// Rules: owns its pages (always at least one) and deletes them with itself; the host objects are
// the view's and outlive it. The active page changes only at the start of a gesture (a press or
// a drag-out test) or while a drag passes over the other page; everything not about the window
// goes to the active page, except object sounds (ids are document-wide: every page pauses) and
// the text-editing question (the active page's). While it is shown the UI state's visible
// rectangle is the window's own (0, 0, width, height), so the view's page-to-window mapping is the
// identity; pages report their repaint areas here in page units and reach the view in pixels.
// Nothing is laid out while the window, or a page's half of it, is empty. UI thread only.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/zd/zd_types.h"
#include "page/dual_whiteboard_page.h"
#include "page/interfaces/whiteboard_page3.h"
#include "page/layers/whiteboard_page_utilities.h"
#include "platform/com/com_ptr.h"

class CDualWhiteboard final : public IWhiteboardPage3, public IWhiteboardPageUtilities {
 public:
  CDualWhiteboard(const QString& memoryText, const QString& labelText);
  ~CDualWhiteboard();
  CDualWhiteboard(const CDualWhiteboard&) = delete;
  CDualWhiteboard& operator=(const CDualWhiteboard&) = delete;

  // What the pages ask of their owner. A page's points and rectangles map through its own place
  // in the window, so a page that is no longer active (ending its text edit as the other page
  // takes over) still lands where it was drawn.
  POINT PageToWindowFor(const CDualWhiteboardPage* page, float x, float y) const;
  void MapRectToWindowFor(const CDualWhiteboardPage* page, float* x, float* y, float* width, float* height) const;
  void MapRectToPageFor(const CDualWhiteboardPage* page, float* x, float* y, float* width, float* height) const;
  CComPtr<IRichEditWrapper> CreateTextEditorFor(const CDualWhiteboardPage* page, IAnnotation4Base* textObject);
  // A page's dirty area (page units): repainted alone at the next paint unless another page's is
  // waiting too.
  void RepaintPageArea(CDualWhiteboardPage* page, const RECT& rect);
  void KeepDraggedCopies(const std::vector<IAnnotation4Base*>& objects);
  // After a page grew: the layout again, and that page scrolled to its new bottom.
  void OnPageExtended(CDualWhiteboardPage* page);

  // What tests look at.
  int PageCount() const { return static_cast<int>(m_pages.size()); }
  int ActiveIndex() const { return m_active; }
  CDualWhiteboardPage* Page(int index) const;
  const std::vector<Gdiplus::RectF>& PageRects() const { return m_pageRects; }
  const std::vector<Gdiplus::RectF>& SourceRects() const { return m_sourceRects; }
  size_t DraggedCopyCount() const { return m_draggedCopies.size(); }

  // IWhiteboardPage3
  void Destroy() override { delete this; }
  HRESULT OnAppActivate(BYTE active) override;
  // Every page hears it: a contact may have pressed on one and moved to another.
  void CancelContact(LONG contact) override;
  HRESULT Initialize(HWND windowInfo, IPlatformServices* platform, IPageParent* parent, IToolManager* tools,
                     IDocumentUIState* uiState, INotePageModel* model, INotePageController* controller,
                     ITempFileManager* files) override;
  HRESULT InitializeMultiPage(HWND windowInfo, IPlatformServices* platform, IPageParent* parent, IToolManager* tools,
                              IDocumentUIState* uiState, const std::vector<INotePageModel*>& models,
                              const std::vector<INotePageController*>& controllers, const std::vector<QString>& names,
                              ITempFileManager* files) override;
  IWhiteboardPage3* GetActivePage() override { return Active(); }
  void ShowPinImage(bool show, ZDImage* image) override;
  void MapRectToView(float* x, float* y, float* width, float* height) override;
  void SetTexts(const QString& memoryText, const QString& labelText) override;
  void Draw(ZDGraphicsContext* context, const RECT& rect) override;
  bool CanDragOut(LONG x, LONG y) override;
  HRESULT BeginDragOut(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  HRESULT OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, LONG* capture) override;
  HRESULT OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  HRESULT OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, DWORD age) override;
  HRESULT OnSetCursor(LONG x, LONG y) override;
  HRESULT OnDoubleClick(LONG x, LONG y) override;
  HRESULT OnContextMenu(UINT flags, LONG x, LONG y) override;
  void OnDragEnter(LONG dropKind, ZDImage* dragImage, BYTE copy, LONG x, LONG y) override;
  void OnDragLeave() override;
  bool OnDragOver(LONG dropKind, BYTE copy, LONG x, LONG y) override;
  bool CanAcceptDrop(LONG dropKind, LONG x, LONG y) override;
  HRESULT OnDrop(LONG dropKind, LONG x, LONG y, const std::vector<CFilePath>& files) override;
  POINT GetDropPosition(LONG x, LONG y) override;
  bool OnDropMove(LONG x, LONG y) override;
  HRESULT GetSelectionProperty(CAnnProp& value) override { return Active()->GetSelectionProperty(value); }
  HRESULT SetSelectionProperty(const CAnnProp& value) override { return Active()->SetSelectionProperty(value); }
  HRESULT SetSelectionProperties(const std::vector<const CAnnProp*>& values) override {
    return Active()->SetSelectionProperties(values);
  }
  HRESULT SetLink(const QString& target, LONG linkArea, LONG options) override {
    return Active()->SetLink(target, linkArea, options);
  }
  HRESULT FlipSelection(LONG mirrorPropertyId) override { return Active()->FlipSelection(mirrorPropertyId); }
  HRESULT CloneSelection() override { return Active()->CloneSelection(); }
  HRESULT DeleteSelection() override { return Active()->DeleteSelection(); }
  HRESULT SelectAll() override { return Active()->SelectAll(); }
  HRESULT RecognizeSelectionAs(int index, const QString& text) override {
    return Active()->RecognizeSelectionAs(index, text);
  }
  HRESULT RecognizeSelection() override { return Active()->RecognizeSelection(); }
  HRESULT GroupSelection() override { return Active()->GroupSelection(); }
  HRESULT UngroupSelection() override { return Active()->UngroupSelection(); }
  HRESULT MoveSelectionToFront() override { return Active()->MoveSelectionToFront(); }
  HRESULT MoveSelectionToBack() override { return Active()->MoveSelectionToBack(); }
  HRESULT MoveSelectionForward() override { return Active()->MoveSelectionForward(); }
  HRESULT MoveSelectionBackward() override { return Active()->MoveSelectionBackward(); }
  HRESULT InvalidateSelection() override { return Active()->InvalidateSelection(); }
  HRESULT RefreshSelectionAndText() override { return Active()->RefreshSelectionAndText(); }
  HRESULT SelectAllLocked() override { return Active()->SelectAllLocked(); }
  HRESULT ShowAllLinks(DWORD mode) override { return Active()->ShowAllLinks(mode); }
  HRESULT InvalidateLinkMarks() override { return Active()->InvalidateLinkMarks(); }
  bool IsShowingLinks() override { return Active()->IsShowingLinks(); }
  HRESULT EndTextEditing() override { return Active()->EndTextEditing(); }
  void SelectByIdList(const std::vector<LONG>& ids) override { Active()->SelectByIdList(ids); }
  void EndDrag() override { Active()->EndDrag(); }
  int GetSelectionCount() override { return Active()->GetSelectionCount(); }
  bool SelectionHasLockFlags(LONG mask, BYTE exact) override { return Active()->SelectionHasLockFlags(mask, exact); }
  bool SelectionIsInfiniteCloner() override { return Active()->SelectionIsInfiniteCloner(); }
  bool TakeFlashDragFlag() override { return Active()->TakeFlashDragFlag(); }
  void GetSelectionKinds(std::vector<LONG>* kinds) override { Active()->GetSelectionKinds(kinds); }
  void GetSelectedAnnotationList(std::vector<IAnnotation4Base*>* objects) override {
    Active()->GetSelectedAnnotationList(objects);
  }
  bool SelectionHasNoEditableProperties() override { return Active()->SelectionHasNoEditableProperties(); }
  bool SelectionHasSoundOnObjectClick() override { return Active()->SelectionHasSoundOnObjectClick(); }
  bool SelectionHasLinkOnObjectClick() override { return Active()->SelectionHasLinkOnObjectClick(); }
  bool SelectionContainsFlash() override { return Active()->SelectionContainsFlash(); }
  bool SelectionContainsFlashVideo() override { return Active()->SelectionContainsFlashVideo(); }
  bool SelectionContainsFlashObject() override { return Active()->SelectionContainsFlashObject(); }
  bool PageHasLinks() override { return Active()->PageHasLinks(); }
  bool CanMoveSelectionForward() override { return Active()->CanMoveSelectionForward(); }
  bool CanMoveSelectionBackward() override { return Active()->CanMoveSelectionBackward(); }
  bool CanMoveSelectionToBack() override { return Active()->CanMoveSelectionToBack(); }
  bool CanMoveSelectionToFront() override { return Active()->CanMoveSelectionToFront(); }
  bool CanGroupSelection() override { return Active()->CanGroupSelection(); }
  bool CanUngroupSelection() override { return Active()->CanUngroupSelection(); }
  bool IsReadOnlyPage() override { return false; }
  bool CanRecognizeSelection() override { return Active()->CanRecognizeSelection(); }
  bool CanEditSelectionText() override { return Active()->CanEditSelectionText(); }
  bool CanEditSelectionProperties() override { return Active()->CanEditSelectionProperties(); }
  float GetZoom() override { return 1.0f; }
  void SetClientSize(int width, int height) override;
  void OnVisibleRectChanged() override;
  HRESULT OnKeyDown(UINT key, UINT repeatAndFlags) override { return Active()->OnKeyDown(key, repeatAndFlags); }
  HRESULT OnKeyUp(UINT key, UINT repeatAndFlags) override { return Active()->OnKeyUp(key, repeatAndFlags); }
  void InvalidateWholePage() override;
  void InvalidatePageArea(const RECT* rect) override;
  void OnToolChanged(LONG toolKind, LONG contact) override { Active()->OnToolChanged(toolKind, contact); }
  HRESULT OnChar(LONG x, LONG y, UINT character) override;
  bool Undo() override { return Active()->Undo(); }
  bool Redo() override { return Active()->Redo(); }
  bool CanUndo() override { return Active()->CanUndo(); }
  bool CanRedo() override { return Active()->CanRedo(); }
  HRESULT NotifyHost9() override { return Active()->NotifyHost9(); }
  HRESULT CheckSpellingOfSelection() override { return Active()->CheckSpellingOfSelection(); }
  HRESULT NotifyHost11() override { return Active()->NotifyHost11(); }
  LONG GetBackgroundColor(LONG* colour) override { return Active()->GetBackgroundColor(colour); }
  void SetBackgroundColor(LONG colour) override { Active()->SetBackgroundColor(colour); }
  HRESULT ShowSelectionProperties() override { return Active()->ShowSelectionProperties(); }
  int GetTextEditorState() override { return Active()->GetTextEditorState(); }
  void EditSelectedText() override { Active()->EditSelectedText(); }
  // The active page's text editing layer maps the edited rectangle back through MapRectToHost.
  bool FinishTextEditing() override { return Active()->FinishTextEditing(); }
  // The active page's answer, so that keys do not page while a text is typed on either page.
  bool IsEditingText() override { return Active()->IsEditingText(); }
  void Relayout(bool shrink) override;
  HRESULT ExtendPage(LONG amount, bool scroll) override { return Active()->ExtendPage(amount, scroll); }
  HRESULT MakeSelectionBackgroundTransparent() override { return Active()->MakeSelectionBackgroundTransparent(); }
  void DrawSnapGuides(ZDGraphicsContext* context) override { Active()->DrawSnapGuides(context); }
  void DrawObjectComments(ZDGraphicsContext* context) override { Active()->DrawObjectComments(context); }
  // Every page: an object's id is the same on either page, and its sound plays on one of them.
  bool PauseObjectSound(LONG objectId) override;

  // IWhiteboardPageUtilities
  float GetDrawingZoom() override { return 1.0f; }
  void MapRectToHost(float* x, float* y, float* width, float* height) override;
  void MapRectFromHost(float* x, float* y, float* width, float* height) override { MapRectToView(x, y, width, height); }
  bool IsActivePage() override { return Active()->IsActivePage(); }
  INotePageController* GetPageController() override { return Active()->GetPageController(); }
  INotePageModel* GetPageModel() override { return Active()->GetPageModel(); }
  ITempFileManager* GetTempFileManager() override { return Active()->GetTempFileManager(); }
  ISelectedAnnotations* GetSelection() override { return Active()->GetSelection(); }
  bool ChooseTransparentColor(const CFilePath& image, CFilePath* newImage) override {
    return Active()->ChooseTransparentColor(image, newImage);
  }
  void AddDirtyRect(const RECT& rect) override { Active()->AddDirtyRect(rect); }
  void NotifyHost18() override { Active()->NotifyHost18(); }
  bool StartDragOut(const std::vector<IAnnotation4Base*>& objects) override { return Active()->StartDragOut(objects); }
  int ShowLockedObjectMenu(float x, float y) override;
  int ShowClonerMenu(float x, float y) override;
  int ShowPageMenu(float x, float y) override;
  int ShowAnnotationMenu(const AnnotationMenuState& state, float x, float y) override;
  bool HasFocus() override { return Active()->HasFocus(); }
  bool ChooseColorAtCursor(BYTE option, LONG currentColor, LONG* chosen) override {
    return Active()->ChooseColorAtCursor(option, currentColor, chosen);
  }
  void FollowLink(const QString& target) override { Active()->FollowLink(target); }
  void DeferLinkClick(const QString& target) override { Active()->DeferLinkClick(target); }
  void ToggleObjectSound(LONG objectId, const CFilePath& soundFile) override {
    Active()->ToggleObjectSound(objectId, soundFile);
  }
  CComPtr<IRichEditWrapper> ReplaceWithTextObject(IAnnotation4Base* oldObject, IAnnotation4Base* textObject) override;
  // The editor opens over the object's rectangle in window pixels (stored into the object); the
  // end of the edit maps it back.
  CComPtr<IRichEditWrapper> CreateTextEditor(IAnnotation4Base* textObject) override;
  void ShowSelectionProperties(const std::vector<IAnnotation4Base*>& objects) override {
    Active()->ShowSelectionProperties(objects);
  }
  void EditLinkOfSelection() override { Active()->EditLinkOfSelection(); }
  void AddSound() override { Active()->AddSound(); }
  void CheckSpelling(const std::vector<LONG>& textObjectIds) override { Active()->CheckSpelling(textObjectIds); }
  void SetStoredIndex(LONG value) override { Active()->SetStoredIndex(value); }
  bool GetStoredIndex(LONG* value) override { return Active()->GetStoredIndex(value); }
  void GetPageNavigationText(int code, QString* text) override { Active()->GetPageNavigationText(code, text); }
  ZDImage* GetCloseBoxImage() override { return Active()->GetCloseBoxImage(); }
  void BeginInvalidateBatch() override { Active()->BeginInvalidateBatch(); }
  void EndInvalidateBatch() override { Active()->EndInvalidateBatch(); }

 private:
  CDualWhiteboardPage* Active() const { return m_pages[static_cast<size_t>(m_active)].get(); }
  bool HasRect(int index) const { return index >= 0 && index < static_cast<int>(m_pageRects.size()); }
  int IndexOf(const CDualWhiteboardPage* page) const;
  void MapRectToWindowAt(int index, float* x, float* y, float* width, float* height) const;
  void MapRectToPageAt(int index, float* x, float* y, float* width, float* height) const;
  LONG HeightOf(int index) const;
  POINT WindowToPage(int index, float x, float y) const;
  POINT PageToWindow(int index, float x, float y) const;
  POINT ChoosePage(LONG x, LONG y, bool activate);
  void Layout();
  bool RaiseHeights(float scale);
  void PlacePages(float scale);
  float VisibleShare(int index) const;
  RECT ScrollBarRect(int index) const;
  void ScrollToBottom(int index);
  void RepaintWholeWindow();
  void DrawPages(ZDGraphicsContext* context, const RECT& rect);
  void DrawPins(ZDGraphicsContext* context);
  void DrawFrames(ZDGraphicsContext* context);
  // Clips and transforms a context for the active page during one call; undone when it ends.
  class CPageContext;

  int m_width = 0;
  int m_height = 0;
  std::unique_ptr<ZDImage> m_pinImage;
  bool m_showPins = false;
  std::unique_ptr<ZDImage> m_dragImage;
  int m_dragSourcePage = 0;
  int m_gesturePage = -1;
  bool m_heightsSet = false;
  int m_pendingPage = -1;
  bool m_quickRedraw = false;
  bool m_fullDrawDone = false;
  bool m_pageSwitched = false;
  IDocumentUIState* m_uiState = nullptr;
  int m_active = 0;
  QString m_memoryText;
  QString m_labelText;
  IPageParent* m_parent = nullptr;
  std::vector<std::unique_ptr<CDualWhiteboardPage>> m_pages;
  std::vector<Gdiplus::RectF> m_pageRects;    // window pixels
  std::vector<Gdiplus::RectF> m_sourceRects;  // page units: x 0, y the scroll offset, 800 wide
  std::vector<QString> m_names;
  std::vector<CComPtr<IAnnotation4Base>> m_draggedCopies;
};
