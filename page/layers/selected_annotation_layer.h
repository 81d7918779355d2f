// CSelectedAnnotationLayer: the page layer that owns the selection of one page. It keeps the
// selected ids (CSelectionSet), paints their frames and handles over the page, turns presses on
// handles into resize and rotate drags and presses on a selected movie into live input for it,
// nudges the selection with the arrow keys, deletes and clones it, shows its context menus and
// carries out their choices, turns selected ink into text by handwriting recognition, and answers
// the questions the menus, the view and the other layers ask of it through ISelectedAnnotations.
//
// Rules: objects are looked up by id whenever they are needed; an id whose object has gone is
// skipped. A handle drag holds the page controller's thumbnail refresh (the change hold) and its
// target from the press on the handle to the next pointer up or cancelled contact, the paths that
// end the drag (they also end a movie press); a newer handle press replaces both. Every change of the
// objects, each arrow-key nudge too, is one undo step: a page-state record pushed before it. The
// foreground layer and the page outlive the layer. UI thread only.
#pragma once

#include <memory>
#include <vector>

#include "page/layers/layer_hosts.h"
#include "page/layers/page_layer.h"
#include "page/selection/selected_annotations.h"
#include "page/selection/selection_set.h"
#include "platform/com/com_ptr.h"

class CDragAndDropLayer;
class CForegroundLayer;
class CPageChangeHold;
struct AnnotationMenuState;
struct IAnnotation4Base;
struct IFlashAnnotation;
struct IToolManager;
struct IWhiteboardPageUtilities;

class CSelectedAnnotationLayer final : public CPageLayer, public ISelectedAnnotations {
 public:
  CSelectedAnnotationLayer(const CLayerHosts& hosts, CPageLayer* next);
  ~CSelectedAnnotationLayer() override;

  // CPageLayer
  bool CanDragOut(LONG x, LONG y) override;
  HRESULT BeginDragOut(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  void Paint(ZDGraphicsContext* context, const RECT& clip) override;
  HRESULT OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, LONG* capture) override;
  HRESULT OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  HRESULT OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  HRESULT OnSetCursor(IPlatformServices* cursors, LONG x, LONG y) override;
  HRESULT OnContextMenu(UINT flags, LONG x, LONG y) override;
  void OnToolChanged(LONG toolKind, LONG contact) override;
  // A handle drag or a movie press ends where it got to.
  void OnContactCancelled(LONG contact) override;
  HRESULT OnKeyDown(UINT key, UINT repeatAndFlags) override;
  HRESULT OnKeyUp(UINT key, UINT repeatAndFlags) override;
  HRESULT OnChar(LONG x, LONG y, UINT character) override;
  int GetSelectionCount() override { return GetCount(); }
  bool SelectionHasLockFlags(LONG mask, BYTE exact) override;
  bool SelectionIsInfiniteCloner() override;
  HRESULT GetSelectionProperty(CAnnProp& value) override;
  HRESULT SetSelectionProperty(const CAnnProp& value) override;
  HRESULT SetSelectionProperties(const std::vector<const CAnnProp*>& values) override;
  HRESULT SetLink(const QString& target, LONG linkArea, LONG options) override;
  HRESULT DeleteSelection() override;
  bool Undo() override;
  bool Redo() override;

  // ISelectedAnnotations
  int GetCount() override { return m_ids.Count(); }
  bool HasLockFlags(LONG mask, bool exact) override { return SelectionHasLockFlags(mask, exact); }
  bool IsInfiniteCloner() override { return SelectionIsInfiniteCloner(); }
  HRESULT GetAt(IAnnotation4Base** annotation, int index) override;
  void Clear() override;
  void SelectByIdList(const std::vector<LONG>& ids) override { SelectByIds(ids); }
  void Add(IAnnotation4Base* annotation) override;
  HRESULT SelectAndPressFlash(IAnnotation4Base* annotation, UINT flags, LONG x, LONG y) override;
  void Remove(IAnnotation4Base* annotation) override;
  bool Contains(IAnnotation4Base* annotation) override;
  bool CanUngroup() override;
  bool CanGroup() override;
  bool HasSpellCheckText() override;
  bool CanRecognize() override;
  HRESULT RecognizeAs(int index, const QString& text) override;
  HRESULT Recognize() override;
  HRESULT Flip(LONG propertyId) override;
  HRESULT MoveForward() override;
  HRESULT MoveBackward() override;
  HRESULT MoveToFront() override;
  HRESULT MoveToBack() override;
  HRESULT Group() override;
  HRESULT Ungroup() override;
  HRESULT Clone() override;
  HRESULT MakeBackgroundTransparent() override;
  bool CanMoveToBack() override { return CanMoveBackward(); }
  bool CanMoveForward() override { return !m_ids.Empty() && ForwardStart() >= 0; }
  bool CanMoveBackward() override { return !m_ids.Empty() && BackwardStart() >= 0; }
  bool CanMoveToFront() override { return CanMoveForward(); }
  void InvalidateSelection() override;
  void GetSpellCheckObjects(std::vector<LONG>* ids) override;
  void GetAnnotations(std::vector<IAnnotation4Base*>* annotations) override;
  HRESULT ShowProperties() override;
  void GetKinds(std::vector<LONG>* kinds) override;
  bool HasNoEditableProperties() override;
  bool HasSoundOnObjectClick() override;
  bool HasLinkOnObjectClick() override;
  bool ContainsFlash() override { return AnyKind({8}); }
  bool ContainsFlashVideo() override { return AnyKind({11}); }
  bool ContainsFlashObject() override { return AnyKind({8, 11}); }

  // The layers it works with, linked once the chain stands: the drag-and-drop layer, which drags
  // the selection off the page, and the foreground layer, which stops a deleted object's content.
  void SetDragDropLayer(CDragAndDropLayer* layer) { m_dragDropLayer = layer; }
  void SetForegroundLayer(CForegroundLayer* layer) { m_foreground = layer; }

  // What the other layers of the page use.
  RECT GetSelectionBounds();
  void GetSelectedIds(std::vector<LONG>* ids) const;
  void SelectByIds(const std::vector<LONG>& ids);
  // The selected objects still on the page, bottom-most first, ahead of what the list held (a
  // reference held each).
  void GetSelectedAnnotationList(std::vector<CComPtr<IAnnotation4Base>>* objects);
  // The front-most selected object hit, with its hit code; no object and HIT_NONE otherwise.
  CComPtr<IAnnotation4Base> HitTestSelection(LONG x, LONG y, LONG* code);
  HRESULT NudgeSelection(LONG dx, LONG dy);
  void SetSelectionLineWidth(LONG width);
  void SetSelectionDashStyle(LONG style);
  void CheckSpelling();
  void EditLinkOfSelection();
  void AddSoundToSelection();

  // Movie window control: the eight requests of the hub's window-control component, subscribed
  // when the page is built and given back when the layer goes.
  void ConnectMovieWindowControl();
  void DisconnectMovieWindowControl();
  void OnMovieDragResizeStart(int movieId);
  void OnMovieDragResizeStop(int movieId);
  void OnMovieClose(int movieId);
  void OnMovieDragStart(int movieId);
  void OnMovieDragStop(int movieId);
  void OnMovieProtected(int movieId, int x, int y, int width, int height, bool isProtected);
  void OnMovieShowBorder(int movieId, bool show);
  void OnMovieShowTitleBar(int movieId, bool show);
  // The page object whose movie answers the id (protected or not), or null.
  CComPtr<IAnnotation4Base> FindFlashObjectByMovieId(int movieId);
  // Drags the selection off from the point once a movie asked for it (the next live move).
  void StartMovieMoveDrag(LONG x, LONG y);
  // The context menus: the one the selection gets (also on a press on the menu handle), the
  // locked-object and cloner menus, and the object menu's record and choices.
  void ShowContextMenu(float x, float y);
  void ShowLockedObjectMenu(float x, float y);
  void ShowClonerMenu(float x, float y);
  void FillMenuState(AnnotationMenuState* state);
  void PerformMenuChoice(int choice, const AnnotationMenuState& state);
  // The Flash player command (2 Play, 3 Rewind, 4 Step Forward, 5 Step Back, 6 Loop) to every
  // selected movie, up to the first selected object that is none.
  void SendFlashCommand(LONG command);
  void OpenFlashHelpFile();
  void OpenFlashAboutFile();
  bool IsAllFlash();
  bool IsAllFlashVideo();
  bool HasFlashHelpFile();
  bool HasFlashAboutFile();
  bool IsFlashPlaying();
  bool IsFlashLooping();
  bool IsFormat4Picture(int index);
  // Replaces the selected ink at the position by a text object of the text in the ink's place and
  // look, and hands the new object out (one reference); records no undo step and leaves the
  // selection as it is.
  HRESULT ReplaceInkByText(int position, const QString& text, IAnnotation4Base** made);

 private:
  CComPtr<IAnnotation4Base> Lookup(LONG id);
  int PositionOf(LONG id);
  bool AnyKind(std::initializer_list<LONG> kinds);
  void DeactivateMovie(IAnnotation4Base* annotation);
  bool IsDraggableSelectionAt(LONG x, LONG y);
  CComPtr<IFlashAnnotation> SingleMovie(bool videoToo);
  HRESULT PressHandle(LONG code, IAnnotation4Base* target, LONG x, LONG y, LONG* capture);
  HRESULT PressBody(IAnnotation4Base* target, UINT flags, USHORT contact, ZDGraphicsContext* context, LONG x, LONG y,
                    LONG* capture);
  HRESULT EndPress(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, LONG* capture);
  void ResizeStep(LONG x, LONG y, bool shift);
  void RotateStep(LONG x, LONG y);
  // The one path that ends a handle drag or a movie press.
  void EndDrag();
  // The first selection index that can move one step up (down); -1 when all sit at the top
  // (bottom) of the page already.
  int ForwardStart();
  int BackwardStart();
  // Follows a replaced object with the selection.
  void FollowReplacement(LONG oldId, LONG newId);
  HRESULT AddLinkText(const QString& target, LONG linkArea);
  bool AllKind(LONG kind);
  CComPtr<IAnnotation4Base> SingleFlashObject();
  void ApplyMenuLock(LONG value);
  void TurnInfiniteClonerOn();
  void OpenFlashFile(LONG propertyId);

  IWhiteboardPageUtilities* m_page;
  IToolManager* m_tools;
  CForegroundLayer* m_foreground = nullptr;
  CDragAndDropLayer* m_dragDropLayer = nullptr;
  std::unique_ptr<CPageChangeHold> m_changeHold;
  CComPtr<IFlashAnnotation> m_flashTarget;  // the movie a press went to, until its release
  POINT m_flashPoint{};                     // where that movie last saw the pointer
  CComPtr<IAnnotation4Base> m_dragTarget;
  LONG m_dragMode;
  POINT m_lastDragPoint{};
  POINT m_pressPoint{};
  POINT m_lastPress{};
  bool m_aspectReleased = false;
  bool m_keepAspect = false;
  bool m_pressedEmpty = false;
  CSelectionSet m_ids;
  // Movie window control: the request being served and its connections (-99 while none).
  bool m_movieResizeActive = false;
  bool m_movieMoveRequested = false;
  int m_windowControlMovieId = -1;
  int m_movieConnections[8] = {-99, -99, -99, -99, -99, -99, -99, -99};
  // A new change hold in place of the one held.
  void HoldChanges();
  // The first unprotected object of the movie, in page order; null when none.
  CComPtr<IAnnotation4Base> ControllableMovie(int movieId, CComPtr<IFlashAnnotation>& movie);
};
