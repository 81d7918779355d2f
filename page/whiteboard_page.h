// CWhiteboardPage: one interactive page. It owns the layer chain and forwards almost everything
// to it, and adds what belongs to the page as a whole: the view transform and clip, the page's
// height for each zoom mode (Relayout), the pointer-move throttle, the invalidate batches, the
// "Extend Page" button, paging with the arrow keys, space and backspace, and the sound players of
// its objects. It is also the IWhiteboardPageUtilities every layer holds.
//
// Rules: singly owned by the view and ended with Destroy; deleting the page deletes the chain
// first (each layer once, objects in creation released), then drops an open move batch without
// repainting and ends the sound players, so nothing of it outlives the call. Dirty rectangles are
// page units; whole-page repaints use the page's own height. The throttle's timing is the event
// age the caller passes, so the page reads no clock. UI thread only.
#pragma once

#include <QString>
#include <memory>

#include "page/interfaces/whiteboard_page3.h"
#include "page/layer_chain.h"
#include "page/layers/whiteboard_page_utilities.h"
#include "page/object_sounds.h"

class ZDFont;

class CWhiteboardPage : public IWhiteboardPage3, public IWhiteboardPageUtilities {
 public:
  CWhiteboardPage(const QString& memoryText, const QString& labelText);
  virtual ~CWhiteboardPage();
  CWhiteboardPage(const CWhiteboardPage&) = delete;
  CWhiteboardPage& operator=(const CWhiteboardPage&) = delete;

  // IWhiteboardPage3
  void Destroy() override { delete this; }
  HRESULT OnAppActivate(BYTE active) override;
  void CancelContact(LONG contact) override;
  HRESULT Initialize(HWND windowInfo, IPlatformServices* platform, IPageParent* parent, IToolManager* tools,
                     IDocumentUIState* uiState, INotePageModel* model, INotePageController* controller,
                     ITempFileManager* files) override;
  HRESULT InitializeMultiPage(HWND, IPlatformServices*, IPageParent*, IToolManager*, IDocumentUIState*,
                              const std::vector<INotePageModel*>&, const std::vector<INotePageController*>&,
                              const std::vector<QString>&, ITempFileManager*) override {
    return E_FAIL;
  }
  IWhiteboardPage3* GetActivePage() override { return this; }
  void ShowPinImage(bool, ZDImage*) override {}
  void MapRectToView(float*, float*, float*, float*) override {}
  void SetTexts(const QString& memoryText, const QString& labelText) override;
  void Draw(ZDGraphicsContext* context, const RECT& rect) override;
  bool DrawsContentApart() override { return true; }
  void DrawContent(ZDGraphicsContext* context, const RECT& rect) override;
  void DrawOverContent(ZDGraphicsContext* context, const RECT& rect) override;
  bool DrawsPassingMarks() override;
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
  HRESULT GetSelectionProperty(CAnnProp& value) override;
  HRESULT SetSelectionProperty(const CAnnProp& value) override;
  HRESULT SetSelectionProperties(const std::vector<const CAnnProp*>& values) override;
  HRESULT SetLink(const QString& target, LONG linkArea, LONG options) override;
  HRESULT FlipSelection(LONG mirrorPropertyId) override;
  HRESULT CloneSelection() override;
  HRESULT DeleteSelection() override;
  HRESULT SelectAll() override;
  HRESULT RecognizeSelectionAs(int index, const QString& text) override;
  HRESULT RecognizeSelection() override;
  HRESULT GroupSelection() override;
  HRESULT UngroupSelection() override;
  HRESULT MoveSelectionToFront() override;
  HRESULT MoveSelectionToBack() override;
  HRESULT MoveSelectionForward() override;
  HRESULT MoveSelectionBackward() override;
  HRESULT InvalidateSelection() override;
  HRESULT RefreshSelectionAndText() override;
  HRESULT SelectAllLocked() override;
  HRESULT ShowAllLinks(DWORD mode) override;
  HRESULT InvalidateLinkMarks() override;
  bool IsShowingLinks() override;
  HRESULT EndTextEditing() override;
  void SelectByIdList(const std::vector<LONG>& ids) override;
  void EndDrag() override {}
  int GetSelectionCount() override;
  bool SelectionHasLockFlags(LONG mask, BYTE exact) override;
  bool SelectionIsInfiniteCloner() override;
  bool TakeFlashDragFlag() override;
  void GetSelectionKinds(std::vector<LONG>* kinds) override;
  void GetSelectedAnnotationList(std::vector<IAnnotation4Base*>* objects) override;
  bool SelectionHasNoEditableProperties() override;
  bool SelectionHasSoundOnObjectClick() override;
  bool SelectionHasLinkOnObjectClick() override;
  bool SelectionContainsFlash() override;
  bool SelectionContainsFlashVideo() override;
  bool SelectionContainsFlashObject() override;
  bool PageHasLinks() override;
  bool CanMoveSelectionForward() override;
  bool CanMoveSelectionBackward() override;
  bool CanMoveSelectionToBack() override;
  bool CanMoveSelectionToFront() override;
  bool CanGroupSelection() override;
  bool CanUngroupSelection() override;
  bool IsReadOnlyPage() override { return false; }
  bool CanRecognizeSelection() override;
  bool CanEditSelectionText() override;
  bool CanEditSelectionProperties() override;
  float GetZoom() override { return m_zoom; }
  void SetClientSize(int width, int height) override;
  void OnVisibleRectChanged() override;
  HRESULT OnKeyDown(UINT key, UINT repeatAndFlags) override;
  HRESULT OnKeyUp(UINT key, UINT repeatAndFlags) override;
  void InvalidateWholePage() override;
  void InvalidatePageArea(const RECT* rect) override;
  void OnToolChanged(LONG toolKind, LONG contact) override;
  HRESULT OnChar(LONG x, LONG y, UINT character) override;
  bool Undo() override;
  bool Redo() override;
  bool CanUndo() override;
  bool CanRedo() override;
  HRESULT NotifyHost9() override;
  HRESULT CheckSpellingOfSelection() override;
  HRESULT NotifyHost11() override;
  LONG GetBackgroundColor(LONG* colour) override;
  void SetBackgroundColor(LONG colour) override;
  HRESULT ShowSelectionProperties() override;
  int GetTextEditorState() override { return 0; }
  void EditSelectedText() override;
  bool FinishTextEditing() override;
  bool IsEditingText() override;
  void Relayout(bool shrink) override;
  HRESULT ExtendPage(LONG amount, bool scroll) override;
  HRESULT MakeSelectionBackgroundTransparent() override;
  void DrawSnapGuides(ZDGraphicsContext* context) override;
  void DrawObjectComments(ZDGraphicsContext* context) override;
  bool PauseObjectSound(LONG objectId) override { return m_sounds.Pause(objectId); }

  // IWhiteboardPageUtilities
  float GetDrawingZoom() override { return m_zoom; }
  void MapRectToHost(float*, float*, float*, float*) override {}
  void MapRectFromHost(float*, float*, float*, float*) override {}
  bool IsActivePage() override { return true; }
  INotePageController* GetPageController() override { return m_controller; }
  INotePageModel* GetPageModel() override { return m_model; }
  ITempFileManager* GetTempFileManager() override { return m_files; }
  IContentFolderRoots* GetContentFolderRoots() override { return m_contentRoots; }
  // The gallery's content folders, whose files movies may also name; they outlive the page.
  void SetContentFolderRoots(IContentFolderRoots* roots) { m_contentRoots = roots; }
  ISelectedAnnotations* GetSelection() override { return m_chain.selection; }
  bool ChooseTransparentColor(const CFilePath& image, CFilePath* newImage) override;
  void AddDirtyRect(const RECT& rect) override;
  void NotifyHost18() override;
  bool StartDragOut(const std::vector<IAnnotation4Base*>& objects) override;
  int ShowLockedObjectMenu(float x, float y) override;
  int ShowClonerMenu(float x, float y) override;
  int ShowPageMenu(float x, float y) override;
  int ShowAnnotationMenu(const AnnotationMenuState& state, float x, float y) override;
  bool HasFocus() override;
  bool ChooseColorAtCursor(BYTE option, LONG currentColor, LONG* chosen) override;
  void FollowLink(const QString& target) override;
  void DeferLinkClick(const QString& target) override;
  void ToggleObjectSound(LONG objectId, const CFilePath& soundFile) override;
  CComPtr<IRichEditWrapper> ReplaceWithTextObject(IAnnotation4Base* oldObject, IAnnotation4Base* textObject) override;
  CComPtr<IRichEditWrapper> CreateTextEditor(IAnnotation4Base* textObject) override;
  void ShowSelectionProperties(const std::vector<IAnnotation4Base*>& objects) override;
  void EditLinkOfSelection() override;
  void AddSound() override;
  void CheckSpelling(const std::vector<LONG>& textObjectIds) override;
  void SetStoredIndex(LONG value) override;
  bool GetStoredIndex(LONG* value) override;
  void GetPageNavigationText(int code, QString* text) override;
  ZDImage* GetCloseBoxImage() override;
  void BeginInvalidateBatch() override;
  void EndInvalidateBatch() override;
  IKAVRAInkRecognizer* GetInkRecognizer() override;

  // What tests and the benchmarks look at.
  const CLayerChain& Chain() const { return m_chain; }
  bool HorizontalScroll() const { return m_horizontalScroll; }
  bool MoveBatchOpen() const { return m_moveBatch; }
  // The "Extend Page" button in window pixels; empty when there is none.
  RECT ExtendButtonRect() const;
  bool HasExtendButton();

 protected:
  // What a page of the multi-page whiteboard changes: where its dirty areas go (the view here),
  // the head of its chain (made with the same hosts), and whether the window-level "Extend
  // Page" button exists.
  virtual void ReportDirty(const RECT& rect);
  void SetHead(CPageLayer* head) { m_chain.head = head; }
  const CLayerHosts& Hosts() const { return m_hosts; }
  void DropWindowButton() { m_windowButton = false; }
  IDocumentUIState* UiState() const { return m_uiState; }
  const QString& LabelText() const { return m_labelText; }

 private:
  void ApplyViewTransform(ZDGraphicsContext* context);
  // The chain's paint of the page rectangle, clipped to it, under the transform already set.
  void PaintChain(ZDGraphicsContext* context, const RECT& rect);
  LONG PageHeight() const;
  RECT VisibleRect() const;
  bool ShadeReachesBottom();
  bool VisibleEndsNearBottom();
  bool InExtendButton(LONG x, LONG y);
  void MeasureLabel(ZDGraphicsContext* context);
  void DrawExtendButton(ZDGraphicsContext* context, const RECT& rect);
  void OpenMoveBatch();
  void CloseMoveBatch();
  void SetPageHeight(LONG height);
  void PlaceVisibleRect(float width, float height, LONG startHeight);

  CLayerHosts m_hosts;
  IContentFolderRoots* m_contentRoots = nullptr;
  CLayerChain m_chain;
  IPageParent* m_parent = nullptr;
  IPlatformServices* m_platform = nullptr;
  int m_clientWidth = 0;
  int m_clientHeight = 0;
  bool m_horizontalScroll = false;
  bool m_moveBatch = false;
  int m_batchDepth = 0;
  RECT m_dirty{};
  int m_labelWidth = 0;
  POINT m_lastPoint{};
  RECT m_linkMarks{};
  CObjectSounds m_sounds;
  std::unique_ptr<ZDFont> m_labelFont;
  INotePageModel* m_model = nullptr;
  INotePageController* m_controller = nullptr;
  IDocumentUIState* m_uiState = nullptr;
  IToolManager* m_tools = nullptr;
  bool m_selectionSeen = false;
  QString m_labelText;
  QString m_memoryText;  // kept for the view, never shown here
  float m_zoom = 1.0f;
  ITempFileManager* m_files = nullptr;
  bool m_windowButton = true;
};
