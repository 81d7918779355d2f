// IWhiteboardPage3: one interactive page as the whiteboard view drives it: pointer, key,
// character, drag-and-drop and paint requests, selection queries for the command states, the
// window size, and the page model and controller it shows.
//
// Rules: the view owns the page alone and ends it with Destroy (there is no reference count);
// the page keeps its host objects as plain pointers, which outlive it. Pointer points are window
// pixels, rectangles page units. A contact is 16 bits: 0 the mouse, other values board pointers.
// Selection changes name objects by id. UI thread only.
#pragma once

#include <QString>
#include <vector>

#include "core/files/path.h"
#include "page/interfaces/every_contact.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

class CAnnProp;
class ZDGraphicsContext;
class ZDImage;
struct IAnnotation4Base;
struct IDocumentUIState;
struct INotePageController;
struct INotePageModel;
struct IPageParent;
struct IPlatformServices;
struct ITempFileManager;
struct IToolManager;

struct IWhiteboardPage3 {
  virtual void Destroy() = 0;
  virtual HRESULT OnAppActivate(BYTE active) = 0;
  // The contact (kEveryContact: all of them) ends without a release, because the view lost the pointer's
  // capture, the application went inactive or the device cancelled it: what the page keeps for it
  // goes, and its next press starts afresh. Its events that still come are a new contact's.
  virtual void CancelContact(LONG contact) = 0;
  // Keeps the host objects and builds the layer chain; called once after creation.
  virtual HRESULT Initialize(HWND windowInfo, IPlatformServices* platform, IPageParent* parent, IToolManager* tools,
                             IDocumentUIState* uiState, INotePageModel* model, INotePageController* controller,
                             ITempFileManager* files) = 0;
  // E_FAIL on a single page; the multi-page whiteboard builds one page for each model here:
  // page i shows models[i] with controllers[i] and is called names[i] (the lists run in step).
  virtual HRESULT InitializeMultiPage(HWND windowInfo, IPlatformServices* platform, IPageParent* parent,
                                      IToolManager* tools, IDocumentUIState* uiState,
                                      const std::vector<INotePageModel*>& models,
                                      const std::vector<INotePageController*>& controllers,
                                      const std::vector<QString>& names, ITempFileManager* files) = 0;
  virtual IWhiteboardPage3* GetActivePage() = 0;
  // The pin drawn on the pinned page of two; the image stays the caller's (a copy is kept).
  virtual void ShowPinImage(bool show, ZDImage* image) = 0;
  virtual void MapRectToView(float* x, float* y, float* width, float* height) = 0;
  virtual void SetTexts(const QString& memoryText, const QString& labelText) = 0;
  virtual void Draw(ZDGraphicsContext* context, const RECT& rect) = 0;
  // Whether the page can draw its content apart from what sits on the window (DrawContent and
  // DrawOverContent), so the view may keep an image of it. A page that cannot draws only by Draw.
  virtual bool DrawsContentApart() { return false; }
  // The page's own content within the page rectangle (page units), drawn at the page's zoom with
  // the page's top left at the context's origin, clipped to the rectangle.
  virtual void DrawContent(ZDGraphicsContext* /*context*/, const RECT& /*rect*/) {}
  // What sits on the window over the content (the "Extend Page" button), for the page rectangle
  // shown in the window as Draw shows it.
  virtual void DrawOverContent(ZDGraphicsContext* /*context*/, const RECT& /*rect*/) {}
  // Whether the content drawn now holds marks that a new page object of the same page would not
  // draw (a selection, a text being edited, link marks, a hover glow): such a drawing is not
  // shown again after the page object is gone.
  virtual bool DrawsPassingMarks() { return true; }
  virtual bool CanDragOut(LONG x, LONG y) = 0;
  virtual HRESULT BeginDragOut(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) = 0;
  // *capture: 0 nothing, 1 capture the pointer and confine the cursor, 2 capture only.
  virtual HRESULT OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                LONG* capture) = 0;
  virtual HRESULT OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) = 0;
  // age: milliseconds between the event's message and its handling (0 for the mouse).
  virtual HRESULT OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, DWORD age) = 0;
  virtual HRESULT OnSetCursor(LONG x, LONG y) = 0;
  virtual HRESULT OnDoubleClick(LONG x, LONG y) = 0;
  virtual HRESULT OnContextMenu(UINT flags, LONG x, LONG y) = 0;
  // The page takes over the drag image (null for none) and deletes it when the drag ends.
  virtual void OnDragEnter(LONG dropKind, ZDImage* dragImage, BYTE copy, LONG x, LONG y) = 0;
  virtual void OnDragLeave() = 0;
  virtual bool OnDragOver(LONG dropKind, BYTE copy, LONG x, LONG y) = 0;
  virtual bool CanAcceptDrop(LONG dropKind, LONG x, LONG y) = 0;
  virtual HRESULT OnDrop(LONG dropKind, LONG x, LONG y, const std::vector<CFilePath>& files) = 0;
  virtual POINT GetDropPosition(LONG x, LONG y) = 0;
  virtual bool OnDropMove(LONG x, LONG y) = 0;
  virtual HRESULT GetSelectionProperty(CAnnProp& value) = 0;
  virtual HRESULT SetSelectionProperty(const CAnnProp& value) = 0;
  virtual HRESULT SetSelectionProperties(const std::vector<const CAnnProp*>& values) = 0;
  virtual HRESULT SetLink(const QString& target, LONG linkArea, LONG options) = 0;
  virtual HRESULT FlipSelection(LONG mirrorPropertyId) = 0;
  virtual HRESULT CloneSelection() = 0;
  virtual HRESULT DeleteSelection() = 0;
  virtual HRESULT SelectAll() = 0;
  virtual HRESULT RecognizeSelectionAs(int index, const QString& text) = 0;
  virtual HRESULT RecognizeSelection() = 0;
  virtual HRESULT GroupSelection() = 0;
  virtual HRESULT UngroupSelection() = 0;
  virtual HRESULT MoveSelectionToFront() = 0;
  virtual HRESULT MoveSelectionToBack() = 0;
  virtual HRESULT MoveSelectionForward() = 0;
  virtual HRESULT MoveSelectionBackward() = 0;
  virtual HRESULT InvalidateSelection() = 0;
  virtual HRESULT RefreshSelectionAndText() = 0;
  virtual HRESULT SelectAllLocked() = 0;
  virtual HRESULT ShowAllLinks(DWORD mode) = 0;
  virtual HRESULT InvalidateLinkMarks() = 0;
  virtual bool IsShowingLinks() = 0;
  virtual HRESULT EndTextEditing() = 0;
  virtual void SelectByIdList(const std::vector<LONG>& ids) = 0;
  virtual void EndDrag() = 0;
  virtual int GetSelectionCount() = 0;
  virtual bool SelectionHasLockFlags(LONG mask, BYTE exact) = 0;
  virtual bool SelectionIsInfiniteCloner() = 0;
  virtual bool TakeFlashDragFlag() = 0;
  virtual void GetSelectionKinds(std::vector<LONG>* kinds) = 0;
  // Appends the selected objects, bottom-most first (a new reference each).
  virtual void GetSelectedAnnotationList(std::vector<IAnnotation4Base*>* objects) = 0;
  virtual bool SelectionHasNoEditableProperties() = 0;
  virtual bool SelectionHasSoundOnObjectClick() = 0;
  virtual bool SelectionHasLinkOnObjectClick() = 0;
  virtual bool SelectionContainsFlash() = 0;
  virtual bool SelectionContainsFlashVideo() = 0;
  virtual bool SelectionContainsFlashObject() = 0;
  virtual bool PageHasLinks() = 0;
  virtual bool CanMoveSelectionForward() = 0;
  virtual bool CanMoveSelectionBackward() = 0;
  virtual bool CanMoveSelectionToBack() = 0;
  virtual bool CanMoveSelectionToFront() = 0;
  virtual bool CanGroupSelection() = 0;
  virtual bool CanUngroupSelection() = 0;
  virtual bool IsReadOnlyPage() = 0;
  virtual bool CanRecognizeSelection() = 0;
  virtual bool CanEditSelectionText() = 0;
  virtual bool CanEditSelectionProperties() = 0;
  virtual float GetZoom() = 0;
  virtual void SetClientSize(int width, int height) = 0;
  virtual void OnVisibleRectChanged() = 0;
  virtual HRESULT OnKeyDown(UINT key, UINT repeatAndFlags) = 0;
  virtual HRESULT OnKeyUp(UINT key, UINT repeatAndFlags) = 0;
  // The zoom is read from the UI state.
  virtual void InvalidateWholePage() = 0;
  // Without a rectangle, the visible part.
  virtual void InvalidatePageArea(const RECT* rect) = 0;
  virtual void OnToolChanged(LONG toolKind, LONG contact) = 0;
  virtual HRESULT OnChar(LONG x, LONG y, UINT character) = 0;
  virtual bool Undo() = 0;
  virtual bool Redo() = 0;
  virtual bool CanUndo() = 0;
  virtual bool CanRedo() = 0;
  virtual HRESULT NotifyHost9() = 0;
  virtual HRESULT CheckSpellingOfSelection() = 0;
  virtual HRESULT NotifyHost11() = 0;
  virtual LONG GetBackgroundColor(LONG* colour) = 0;
  virtual void SetBackgroundColor(LONG colour) = 0;
  virtual HRESULT ShowSelectionProperties() = 0;
  virtual int GetTextEditorState() = 0;
  virtual void EditSelectedText() = 0;
  // True when an object was being edited.
  virtual bool FinishTextEditing() = 0;
  virtual bool IsEditingText() = 0;
  virtual void Relayout(bool shrink) = 0;
  virtual HRESULT ExtendPage(LONG amount, bool scroll) = 0;
  virtual HRESULT MakeSelectionBackgroundTransparent() = 0;
  virtual void DrawSnapGuides(ZDGraphicsContext* context) = 0;
  virtual void DrawObjectComments(ZDGraphicsContext* context) = 0;
  // What the view calls when an object leaves its page: its sound stops.
  virtual bool PauseObjectSound(LONG objectId) = 0;

 protected:
  ~IWhiteboardPage3() = default;
};

// A new page with the two texts (the out-of-memory text, then the "Extend Page" label), or null.
// Nothing happens until Initialize.
IWhiteboardPage3* CreateWhiteboardPage(const QString& memoryText, const QString& labelText);
// A new multi-page whiteboard holding one page, with the same two texts; null when it cannot be
// made. The view then calls InitializeMultiPage (two pages) or Initialize (one).
IWhiteboardPage3* CreateDualWhiteboard(const QString& memoryText, const QString& labelText);
