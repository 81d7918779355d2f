// Movie window control through the selection: the eight requests a movie sends about its own
// object (drag, resize, close, protect, border and title bar) served with the selection's own
// move, resize and delete machinery, each change with the undo step the pointer's would record.
#include <algorithm>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/media/flash_annotation.h"
#include "document/page_controller.h"
#include "document/page_model.h"
#include "flash/interfaces/host_components.h"
#include "page/layers/drag_and_drop_layer.h"
#include "page/layers/selected_annotation_layer.h"
#include "page/layers/whiteboard_page_utilities.h"

namespace {

// Kind of the undo step for a resize, shared by the movie's drag resize and its protected
// rectangle.
constexpr int kUndoResize = 28;
constexpr LONG kLockMove = 2;
constexpr DWORD kMovieHitMask = 0x484;
// The protected rectangle is offset by the movie's border on both axes.
constexpr float kProtectedInset = 4.0f;
constexpr LONG kDirtyMargin = 40;
// Marks a slot of m_movieConnections that holds no connection. The slots must have this value
// before a disconnect that no connect came before.
constexpr int kNotConnected = -99;
// Indexes into m_movieConnections. A new entry needs a larger array, a larger count in the closing
// fill, and a line in both the connect and the disconnect method.
enum Handler { kResizeStart, kResizeStop, kClose, kDragStart, kDragStop, kProtected, kShowBorder, kShowTitleBar };

// Null for a null annotation and for kinds other than the two Flash ones, so callers test just the
// result. The pointer holds its own reference to the object.
CComPtr<IFlashAnnotation> MovieOf(IAnnotation4Base* annotation) {
  CComPtr<IFlashAnnotation> movie;
  if (!annotation) return movie;
  const LONG kind = annotation->GetKind();
  if (kind != ANNKIND_FLASH && kind != ANNKIND_FLASH_VIDEO) return movie;
  annotation->QueryInterface(IFlashAnnotation::kIID, reinterpret_cast<void**>(&movie));
  return movie;
}

CComponentRef<IWindowControlHostComponent> WindowControl() {
  CComponentRef<IWindowControlHostComponent> ref;
  ref.Bind(flash::kWindowControlHostGuid);
  return ref;
}

}  // namespace

// The handlers capture this layer, so DisconnectMovieWindowControl has to run before the layer is
// destroyed. A second connect without it would overwrite the stored ids, and the first handlers
// could no longer be removed.
void CSelectedAnnotationLayer::ConnectMovieWindowControl() {
  IWindowControlHostComponent* host = WindowControl().Get();
  // Without the component the slots keep their old values, and a later disconnect passes over
  // those still marked as not connected.
  if (!host) return;
  int* c = m_movieConnections;
  c[kResizeStart] = host->ConnectOnDragResizeStart([this](int id) { OnMovieDragResizeStart(id); });
  c[kResizeStop] = host->ConnectOnDragResizeStop([this](int id) { OnMovieDragResizeStop(id); });
  c[kClose] = host->ConnectOnClose([this](int id) { OnMovieClose(id); });
  c[kDragStart] = host->ConnectOnDragStart([this](int id) { OnMovieDragStart(id); });
  c[kDragStop] = host->ConnectOnDragStop([this](int id) { OnMovieDragStop(id); });
  c[kProtected] = host->ConnectOnProtected(
      [this](int id, int x, int y, int width, int height, bool on) { OnMovieProtected(id, x, y, width, height, on); });
  c[kShowBorder] = host->ConnectShowBorder([this](int id, bool show) { OnMovieShowBorder(id, show); });
  c[kShowTitleBar] = host->ConnectShowTitleBar([this](int id, bool show) { OnMovieShowTitleBar(id, show); });
}

void CSelectedAnnotationLayer::DisconnectMovieWindowControl() {
  int* c = m_movieConnections;
  IWindowControlHostComponent* host = WindowControl().Get();
  if (host) {
    if (c[kResizeStart] != kNotConnected) host->DisconnectOnDragResizeStart(c[kResizeStart]);
    if (c[kResizeStop] != kNotConnected) host->DisconnectOnDragResizeStop(c[kResizeStop]);
    if (c[kClose] != kNotConnected) host->DisconnectOnClose(c[kClose]);
    if (c[kDragStart] != kNotConnected) host->DisconnectOnDragStart(c[kDragStart]);
    if (c[kDragStop] != kNotConnected) host->DisconnectOnDragStop(c[kDragStop]);
    if (c[kProtected] != kNotConnected) host->DisconnectOnProtected(c[kProtected]);
    if (c[kShowBorder] != kNotConnected) host->DisconnectShowBorder(c[kShowBorder]);
    if (c[kShowTitleBar] != kNotConnected) host->DisconnectShowTitleBar(c[kShowTitleBar]);
  }
  // Reset even when the component is gone, so a repeated call finds nothing left to disconnect.
  std::fill(c, c + 8, kNotConnected);
}

// Takes the first object with this movie id, whatever its window type; closing uses it, so a movie
// that ControllableMovie passes over can still be closed.
CComPtr<IAnnotation4Base> CSelectedAnnotationLayer::FindFlashObjectByMovieId(int movieId) {
  INotePageModel* model = m_page->GetPageModel();
  const int count = model ? model->GetAnnotationCount() : 0;
  for (int i = 0; i < count; ++i) {
    CComPtr<IAnnotation4Base> object = TakeReference(model->GetAnnotationAt(i));
    CComPtr<IFlashAnnotation> movie = MovieOf(object);
    if (movie && movie->GetMovieId() == movieId) return object;
  }
  return nullptr;
}

// Returns the object for its rectangle and, through movie, the player interface of the same
// object. The movie argument is written only on success.
CComPtr<IAnnotation4Base> CSelectedAnnotationLayer::ControllableMovie(int movieId, CComPtr<IFlashAnnotation>& movie) {
  INotePageModel* model = m_page->GetPageModel();
  const int count = model ? model->GetAnnotationCount() : 0;
  for (int i = 0; i < count; ++i) {
    CComPtr<IAnnotation4Base> object = TakeReference(model->GetAnnotationAt(i));
    CComPtr<IFlashAnnotation> found = MovieOf(object);
    // A match whose window type check is true does not end the search; a later object with the
    // same id may still be taken.
    if (!found || found->GetMovieId() != movieId || found->CheckWindowTypeParam()) continue;
    movie = found;
    return object;
  }
  return nullptr;
}

void CSelectedAnnotationLayer::OnMovieDragResizeStart(int movieId) {
  // Noted before the checks, so the request stays known even when the press turns out not to be on
  // this movie.
  m_movieResizeActive = true;
  m_windowControlMovieId = movieId;
  INotePageModel* model = m_page->GetPageModel();
  // A zero in either coordinate counts as no press; OnMovieDragResizeStop sets both to zero, so
  // one press does not serve a second request.
  if (!model || m_pressPoint.x == 0 || m_pressPoint.y == 0) return;
  LONG code = HIT_NONE;
  CComPtr<IAnnotation4Base> hit = TakeReference(
      model->HitTestAnnotations(m_pressPoint.x, m_pressPoint.y, m_page->GetZoom() / 2, kMovieHitMask, &code, nullptr));
  CComPtr<IFlashAnnotation> movie = MovieOf(hit);
  // The object under the press must be the movie that asked, so a request from a movie lying
  // elsewhere or covered by another object ends here.
  if (!movie || movie->GetMovieId() != movieId || movie->CheckWindowTypeParam()) return;
  HoldChanges();
  m_aspectReleased = false;
  m_keepAspect = false;
  m_dragTarget = hit;
  // The movie becomes the whole selection, so the resize that follows does not take other selected
  // objects along.
  SelectByIds({GetAnnotationId(hit)});
  CBoolProp keep(ANNPROP_FLAG_14);
  // If the property cannot be read, the false set above stays.
  if (hit->GetProperty(keep) == S_OK) m_keepAspect = keep.Value();
  m_lastDragPoint = m_pressPoint;
  // Recorded after the last refusal and before the size changes, so a refused request leaves no
  // step and undo returns to the old rectangle.
  m_page->GetPageController()->RecordPageState(kUndoResize, false);
}

// The movie id is not looked at: whichever resize is active ends, and the selection made at its
// start is dropped.
void CSelectedAnnotationLayer::OnMovieDragResizeStop(int) {
  m_movieResizeActive = false;
  m_pressPoint = POINT{0, 0};
  m_windowControlMovieId = -1;
  Clear();
}

void CSelectedAnnotationLayer::OnMovieClose(int movieId) {
  // The old selection must go first, because DeleteSelection deletes whatever is selected. If the
  // movie is not found, the selection is empty and the user's other objects are kept.
  if (!m_ids.Empty()) Clear();
  if (CComPtr<IAnnotation4Base> object = FindFlashObjectByMovieId(movieId)) SelectByIds({GetAnnotationId(object)});
  DeleteSelection();
}

// Just notes the request; the drag itself begins in StartMovieMoveDrag, which has the pointer
// position. A selection locked against moving drops the request.
void CSelectedAnnotationLayer::OnMovieDragStart(int movieId) {
  if (SelectionHasLockFlags(kLockMove, false)) return;
  m_movieMoveRequested = true;
  m_windowControlMovieId = movieId;
}

// Withdraws a request not yet served; a drag already handed to the drag and drop layer is not
// touched here.
void CSelectedAnnotationLayer::OnMovieDragStop(int) {
  m_movieMoveRequested = false;
  m_windowControlMovieId = -1;
}

void CSelectedAnnotationLayer::StartMovieMoveDrag(LONG x, LONG y) {
  if (!m_movieMoveRequested) return;
  // The request is served by this one move, whether or not its movie can still be dragged.
  m_movieMoveRequested = false;
  CComPtr<IFlashAnnotation> movie;
  // Searched again by id, because the object may have left the page since the request was noted.
  if (!ControllableMovie(m_windowControlMovieId, movie)) return;
  m_flashTarget = movie;
  m_flashTarget->SetFocus(false, 0, 0, m_page->GetZoom());
  std::vector<LONG> ids;
  // Copied before Clear empties the selection, and turned round by inserting at the front: 9, 5, 2
  // becomes 2, 5, 9, the bottom-most first.
  for (LONG id : m_ids.Ids()) ids.insert(ids.begin(), id);
  Clear();
  if (m_dragDropLayer) m_dragDropLayer->DragObjectsOff(&ids, x, y);
}

void CSelectedAnnotationLayer::OnMovieProtected(int movieId, int x, int y, int width, int height, bool isProtected) {
  CComPtr<IFlashAnnotation> movie;
  CComPtr<IAnnotation4Base> object;
  // Switching protection off is ignored, and the search is skipped in that case. The assignment
  // inside the condition keeps the object for the code below.
  if (!isProtected || !(object = ControllableMovie(movieId, movie))) return;
  const float zoom = m_page->GetZoom();
  float l = 0, t = 0, r = 0, b = 0;
  // The old rectangle is read before SetRect, since the repaint must also cover the place the
  // movie leaves.
  object->GetRect(&l, &t, &r, &b);
  // Dividing by the zoom keeps the inset the same size on screen: 4 page units at zoom 1, 2 at
  // zoom 2.
  const float left = static_cast<float>(x) - kProtectedInset / zoom;
  const float top = static_cast<float>(y) / zoom - kProtectedInset / zoom;
  const float right = left + static_cast<float>(width), bottom = top + static_cast<float>(height);
  INotePageController* controller = m_page->GetPageController();
  // The new rectangle is undone as a resize.
  if (controller) controller->RecordPageState(kUndoResize, false);
  object->SetRect(left, top, right, bottom);
  // The player moved its object itself; the page's indexes learn of it here.
  if (controller) controller->NoteGeometryChanged();
  movie->SetWindowType("protected");
  movie->ApplyWindowType();
  // Joins the old and new rectangles and widens the result. Left edges 100 and 96 give 56, right
  // edges 300 and 316 give 356. The casts drop fractions, which the margin more than covers.
  const RECT dirty{
      static_cast<LONG>(std::min(l, left)) - kDirtyMargin, static_cast<LONG>(std::min(t, top)) - kDirtyMargin,
      static_cast<LONG>(std::max(r, right)) + kDirtyMargin, static_cast<LONG>(std::max(b, bottom)) + kDirtyMargin};
  m_page->AddDirtyRect(dirty);
}

// Goes on after a match, so each object showing this movie id gets the border setting, unlike the
// lookups that stop at the first. No undo step is recorded.
void CSelectedAnnotationLayer::OnMovieShowBorder(int movieId, bool show) {
  INotePageModel* model = m_page->GetPageModel();
  const int count = model ? model->GetAnnotationCount() : 0;
  for (int i = 0; i < count; ++i) {
    CComPtr<IFlashAnnotation> movie = MovieOf(TakeReference(model->GetAnnotationAt(i)));
    if (!movie || movie->GetMovieId() != movieId || movie->CheckWindowTypeParam()) continue;
    movie->SetFrameEnabled(show);
    m_page->AddDirtyRect(GetSelectionBounds());
  }
}

void CSelectedAnnotationLayer::OnMovieShowTitleBar(int movieId, bool show) {
  INotePageModel* model = m_page->GetPageModel();
  const int count = model ? model->GetAnnotationCount() : 0;
  for (int i = 0; i < count; ++i) {
    CComPtr<IFlashAnnotation> movie = MovieOf(TakeReference(model->GetAnnotationAt(i)));
    // The same filter as for the border: other movies, and those whose window type check is true,
    // keep their title bar as it is.
    if (!movie || movie->GetMovieId() != movieId || movie->CheckWindowTypeParam()) continue;
    movie->SetTitleBar(movieId, show);
    m_page->AddDirtyRect(GetSelectionBounds());
  }
}
