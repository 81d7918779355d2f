// The Enhanced Flash layer: pen strokes and drops routed to movies, objects made from what movies
// hand over, and the subscriptions to the movie hub's host components.
#include "page/layers/enhanced_flash_layer.h"

#include <algorithm>
#include <chrono>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/font_info.h"
#include "annotations/font_info_prop.h"
#include "annotations/media/flash_annotation.h"
#include "annotations/text/text_annotation.h"
#include "core/files/file_system.h"
#include "document/interfaces/content_folder_roots.h"
#include "document/interfaces/temp_file_manager.h"
#include "document/page_controller.h"
#include "document/page_model.h"
#include "flash/interfaces/host_components.h"
#include "page/layers/drag_and_drop_layer.h"
#include "page/layers/movie_content.h"
#include "page/layers/whiteboard_page_utilities.h"
#include "page/selection/selected_annotations.h"
#include "page/tools/tool_manager_interface.h"

namespace {

// What the page model tests for a movie's live area, and the code it answers for one.
constexpr DWORD kMovieHitMask = 1156;
constexpr LONG kMovieHitCode = HIT_LIVE_CONTENT;
// A stroke on a movie that has not claimed it by then becomes page input.
constexpr double kDecideSeconds = 1.0;
// The same value as kUndoMove in drag_and_drop_layer.cpp, so a move asked for by a movie is
// recorded as the same kind as a drag with the pointer. Change both together.
constexpr int kUndoMove = 30;
constexpr int kUndoResize = 28;
// The layout of text objects made for movies.
constexpr int kTextWidth = 800, kTextHeight = 400;
constexpr bool kTextWraps = true;
// Slots of m_connections, one per subscription. kConnectionCount must stay last, because it serves
// as the number of slots.
enum Connection {
  kContent,
  kText,
  kCapture,
  kMove,
  kGeometry,
  kResize,
  kTitle,
  kTransparency,
  kDragOut,
  kDragOutCapture,
  kDroppedItems,
  kConnectionCount
};
// The header sizes the slots by its own constant. A new enumerator without a matching change there
// stops the build here instead of indexing past the end.
static_assert(kConnectionCount == CEnhancedFlashLayer::kConnections);

// Asks an object for one of its other interfaces. The result holds its own reference, and is null
// for a null object or one that doesn't offer the interface, so callers test the result and not
// the HRESULT.
template <class Interface>
CComPtr<Interface> Query(IAnnotation4Base* annotation) {
  CComPtr<Interface> side;
  if (annotation) annotation->QueryInterface(Interface::kIID, reinterpret_cast<void**>(&side));
  return side;
}

// Both kinds count when a movie is looked up by id or told of a tool change. DropTargetAt is
// narrower and takes ANNKIND_FLASH alone.
bool IsMovieKind(LONG kind) { return kind == ANNKIND_FLASH || kind == ANNKIND_FLASH_VIDEO; }

bool TypeIs(const QString& type, const char* name) {
  return type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The result of Bind is not passed on. Callers find out whether the component is there by testing
// Get() for null, and do nothing without it.
CComponentRef<IInjectionHostComponent> InjectionHost() {
  CComponentRef<IInjectionHostComponent> ref;
  ref.Bind(flash::kInjectionHostGuid);
  return ref;
}
CComponentRef<IWindowControlHostComponent> WindowControlHost() {
  CComponentRef<IWindowControlHostComponent> ref;
  ref.Bind(flash::kWindowControlHostGuid);
  return ref;
}
CComponentRef<IDragAndDropHostComponent> DragAndDropHost() {
  CComponentRef<IDragAndDropHostComponent> ref;
  ref.Bind(flash::kDragAndDropHostGuid);
  return ref;
}

}  // namespace

CEnhancedFlashLayer::CEnhancedFlashLayer(const CLayerHosts& hosts, CPageLayer* next)
    : CPageLayer(next), m_tools(hosts.tools), m_page(hosts.page) {}

// The handlers capture this, so each one still connected has to be taken back before the layer
// goes, or a later movie message would call into a destroyed object. A slot at -99 holds no
// connection and is skipped. Each host is tested by itself, since one may be absent while the
// others are there.
CEnhancedFlashLayer::~CEnhancedFlashLayer() {
  if (IInjectionHostComponent* host = InjectionHost().Get()) {
    if (m_connections[kContent] != -99) host->DisconnectInjectXml(m_connections[kContent]);
    if (m_connections[kText] != -99) host->DisconnectInjectText(m_connections[kText]);
    if (m_connections[kCapture] != -99) host->DisconnectInjectScreenCapture(m_connections[kCapture]);
  }
  if (IWindowControlHostComponent* host = WindowControlHost().Get()) {
    if (m_connections[kMove] != -99) host->DisconnectOnMove(m_connections[kMove]);
    if (m_connections[kGeometry] != -99) host->DisconnectGetDesktopBounds(m_connections[kGeometry]);
    if (m_connections[kResize] != -99) host->DisconnectOnSetSize(m_connections[kResize]);
    if (m_connections[kTitle] != -99) host->DisconnectSetTitle(m_connections[kTitle]);
    if (m_connections[kTransparency] != -99) host->DisconnectOnTransparent(m_connections[kTransparency]);
  }
  if (IDragAndDropHostComponent* host = DragAndDropHost().Get()) {
    if (m_connections[kDragOut] != -99) host->DisconnectDoDragDrop(m_connections[kDragOut]);
    if (m_connections[kDragOutCapture] != -99) host->DisconnectDoDragScreenCapture(m_connections[kDragOutCapture]);
    if (m_connections[kDroppedItems] != -99) host->DisconnectSupportedType(m_connections[kDroppedItems]);
  }
  m_pointerDown = false;
}

// --- subscriptions ---

void CEnhancedFlashLayer::ConnectInjection() {
  IInjectionHostComponent* host = InjectionHost().Get();
  if (!host) return;
  // Connect once per layer: a second call would overwrite the ids kept here, and the destructor
  // could no longer disconnect the first handlers. The same holds for the two connect methods
  // below.
  m_connections[kContent] = host->ConnectInjectXml(
      [this](int id, int x, int y, const QString& type, const QString& data) { OnContent(id, x, y, type, data); });
  m_connections[kText] =
      host->ConnectInjectText([this](int id, int x, int y, const QString& text) { OnText(id, x, y, text); });
  m_connections[kCapture] = host->ConnectInjectScreenCapture([this](int id, int x, int y, const RECT& area) {
    OnCapture(id, x, y, area.left, area.top, area.right, area.bottom);
  });
}

void CEnhancedFlashLayer::ConnectWindowControl() {
  IWindowControlHostComponent* host = WindowControlHost().Get();
  if (!host) return;
  m_connections[kMove] = host->ConnectOnMove([this](int id, int dx, int dy) { OnMove(id, dx, dy); });
  m_connections[kGeometry] = host->ConnectGetDesktopBounds([this](int id) { OnGeometryRequest(id); });
  m_connections[kResize] =
      host->ConnectOnSetSize([this](int id, int width, int height) { OnResizeRequest(id, width, height); });
  m_connections[kTitle] = host->ConnectSetTitle([this](int id, const QString& title) { OnTitle(id, title); });
  m_connections[kTransparency] = host->ConnectOnTransparent(
      [this](int id, bool transparent, bool clickThrough) { OnTransparency(id, transparent, clickThrough); });
}

void CEnhancedFlashLayer::ConnectDragAndDrop() {
  IDragAndDropHostComponent* host = DragAndDropHost().Get();
  if (!host) return;
  // This message brings the data before the type, the reverse of the content message above.
  // OnDragOut keeps that order and swaps the two when it calls on.
  m_connections[kDragOut] =
      host->ConnectDoDragDrop([this](int id, QString data, QString type) { OnDragOut(id, data, type); });
  m_connections[kDragOutCapture] = host->ConnectDoDragScreenCapture(
      [this](int id, const RECT& area) { OnDragOutCapture(id, area.left, area.top, area.right, area.bottom); });
  m_connections[kDroppedItems] = host->ConnectSupportedType([this](int id, QString text) { OnDroppedItems(id, text); });
}

// --- pen strokes ---

double CEnhancedFlashLayer::Now() const {
  // A clock set in m_clock replaces the real one, so the one-second decision can be run without
  // waiting. It must count in seconds, as the steady clock below does.
  if (m_clock) return m_clock();
  using namespace std::chrono;
  // The steady clock doesn't jump when the system time is changed, so a stroke's age can't turn
  // negative or leap past the limit.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The number that tells a movie what is drawing: 0 for no tool manager or another tool, 1 for the
// eraser, 2 to 5 for a pen by its colour. Only a colour with a single non-zero channel gets a
// number of its own: (0, 0, 200) gives 3, (200, 0, 0) gives 4 and (0, 200, 0) gives 5. Black and
// mixtures such as (200, 0, 10) give 2.
LONG CEnhancedFlashLayer::PenMode(USHORT contact) {
  if (!m_tools) return 0;
  const LONG kind = m_tools->GetToolKind(contact);
  if (kind == TOOLKIND_ERASER) return 1;
  if (kind != TOOLKIND_PEN) return 0;
  CColorProp colour(ANNPROP_COLOR, 0);
  m_tools->GetCurrentToolProperty(colour);
  const int red = GetRValue(colour.Value()), green = GetGValue(colour.Value()), blue = GetBValue(colour.Value());
  if (red == 0 && green == 0 && blue > 0) return 3;
  if (red > 0 && green == 0 && blue == 0) return 4;
  if (red == 0 && green > 0 && blue == 0) return 5;
  return 2;
}

// Fills red, green, blue, line width and opacity, in that order, as decimal text. Each stays "0"
// when the tool doesn't answer exactly S_OK for it, so the movie always gets five readable
// numbers. A half-opaque red pen of width 3 might give "255", "0", "0", "3", "128".
void CEnhancedFlashLayer::PenStrings(LONG contact, QString strings[5]) {
  for (int i = 0; i < 5; ++i) strings[i] = QStringLiteral("0");
  if (!m_tools) return;
  CColorProp colour(ANNPROP_COLOR, 0);
  if (m_tools->GetToolProperty(contact, colour) == S_OK) {
    strings[0] = QString::number(GetRValue(colour.Value()));
    strings[1] = QString::number(GetGValue(colour.Value()));
    strings[2] = QString::number(GetBValue(colour.Value()));
  }
  CLongProp width(ANNPROP_LINE_WIDTH), opacity(ANNPROP_OPACITY);
  if (m_tools->GetToolProperty(contact, width) == S_OK) strings[3] = QString::number(width.Value());
  if (m_tools->GetToolProperty(contact, opacity) == S_OK) strings[4] = QString::number(opacity.Value());
}

// Answers the object hit at the point in a movie's live area and sets movie to its Flash side. The
// object can come back while movie is null, when it has no such interface, which is why callers
// test both.
CComPtr<IAnnotation4Base> CEnhancedFlashLayer::MovieAt(LONG x, LONG y, float zoom, CComPtr<IFlashAnnotation>& movie) {
  movie = nullptr;
  INotePageModel* model = m_page->GetPageModel();
  if (!model) return nullptr;
  LONG code = HIT_NONE;
  CComPtr<IAnnotation4Base> hit = TakeReference(model->HitTestAnnotations(x, y, zoom, kMovieHitMask, &code, nullptr));
  // The mask lets through more than live content, so the code is compared too. A hit on another
  // part of the object is left to the layers below.
  if (!hit || code != kMovieHitCode) return nullptr;
  movie = Query<IFlashAnnotation>(hit);
  return hit;
}

HRESULT CEnhancedFlashLayer::OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                           LONG* capture) {
  // OnDragOut reads this flag to tell a drag under a held pointer from a message that arrives with
  // no press, so it is set for every tool and before the tool is looked at.
  m_pointerDown = true;
  m_flashDragOut = false;
  switch (m_tools ? m_tools->GetToolKind(contact) : 0) {
    case TOOLKIND_SELECTION: m_penOnMovie = false; break;
    case TOOLKIND_PEN: return StartStroke(contact, context, flags, x, y, capture, PenMode(contact));
    case TOOLKIND_ERASER: return StartStroke(contact, context, flags, x, y, capture, 1);
    default: break;
  }
  return CPageLayer::OnPointerDown(contact, context, flags, x, y, capture);
}

// Opens a stroke with the pen or eraser. Over a movie the press is sent to the movie and held back
// from the layers below, while its point is queued so that StrokeGoesToMovie can still replay it
// as page input. Elsewhere the press simply passes on.
HRESULT CEnhancedFlashLayer::StartStroke(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                         LONG* capture, LONG mode) {
  m_queued.clear();
  CComPtr<IFlashAnnotation> movie;
  // The press is tested with half the zoom, as drops are in DropTargetAt, while moves and the
  // release use the full zoom.
  if (MovieAt(x, y, m_page->GetZoom() / 2, movie) && movie) {
    m_penOnMovie = true;
    m_deciding = true;
    m_strokeStart = Now();
    m_strokeMovie = movie;
    m_strokeMode = mode;
    m_strokePoint = POINT{x, y};
    QString pen[5];
    PenStrings(contact, pen);
    // The flag is the movie's sign that it claims the stroke. It must be cleared before the press
    // is sent, or a claim left from an earlier stroke would count for this one.
    movie->ClearPenEventsFlag();
    // Only colour and width go with the press. Opacity, the fifth string, is sent in OnToolChanged
    // alone.
    movie->SendPenData(static_cast<float>(x), static_cast<float>(y), pen[0], pen[1], pen[2], pen[3], mode);
    m_queued.push_back({x, y});
    return S_OK;
  }
  m_penOnMovie = false;
  return CPageLayer::OnPointerDown(contact, context, flags, x, y, capture);
}

HRESULT CEnhancedFlashLayer::OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  switch (m_tools ? m_tools->GetToolKind(contact) : 0) {
    case TOOLKIND_SELECTION: m_lastPointer = POINT{x, y}; break;
    case TOOLKIND_PEN: return ContinueStroke(contact, context, flags, x, y, PenMode(contact));
    case TOOLKIND_ERASER: return ContinueStroke(contact, context, flags, x, y, 1);
    default: break;
  }
  return CPageLayer::OnPointerMove(contact, context, flags, x, y);
}

HRESULT CEnhancedFlashLayer::ContinueStroke(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                            LONG mode) {
  // A move reaches the movie only once the movie has claimed the stroke. Until then, and wherever
  // no movie lies under the point, it goes on to the layers below.
  if (m_penOnMovie) {
    CComPtr<IFlashAnnotation> movie;
    if (MovieAt(x, y, m_page->GetZoom(), movie) && movie && StrokeGoesToMovie(movie, contact, context, flags, x, y)) {
      // Kept for OnContactCancelled, which has no position of its own and ends the movie's stroke
      // at the last point the movie was sent.
      m_strokePoint = POINT{x, y};
      movie->SendPenMove(static_cast<float>(x), static_cast<float>(y), mode);
      return S_OK;
    }
  }
  return CPageLayer::OnPointerMove(contact, context, flags, x, y);
}

bool CEnhancedFlashLayer::StrokeGoesToMovie(IFlashAnnotation* movie, USHORT contact, ZDGraphicsContext* context,
                                            UINT flags, LONG x, LONG y) {
  if (movie->GetPenEventsFlag()) return true;
  // After the replay m_deciding is false, so later points stop here and are not queued again. The
  // claim is tested above this line, so a movie that raises its flag late still gets the stroke
  // from then on.
  if (!m_penOnMovie || !m_deciding) return false;
  m_queued.push_back({x, y});
  // A point at exactly the limit still waits. Time is looked at only when a point arrives, so a
  // pointer held still is decided at its next move or at the release.
  if (Now() - m_strokeStart <= kDecideSeconds) return false;
  // Unclaimed: the stroke so far becomes ordinary page input, from its first point on.
  const std::vector<QueuedPoint> points = std::move(m_queued);
  // The queue and the decision are settled before the replay, so a call that comes back here
  // during it finds nothing left to replay.
  m_queued.clear();
  m_deciding = false;
  LONG capture = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    // The first queued point is the one StartStroke held back, so it has to go down as the press.
    // The layers below start their object at a press, and moves without one would have nothing to
    // extend.
    if (i == 0)
      CPageLayer::OnPointerDown(contact, context, flags, points[i].x, points[i].y, &capture);
    else
      CPageLayer::OnPointerMove(contact, context, flags, points[i].x, points[i].y);
  }
  return false;
}

HRESULT CEnhancedFlashLayer::OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  m_pointerDown = false;
  m_lastPointer = POINT{x, y};
  switch (m_tools ? m_tools->GetToolKind(contact) : 0) {
    case TOOLKIND_PEN: return EndStroke(contact, context, flags, x, y, PenMode(contact));
    case TOOLKIND_ERASER: return EndStroke(contact, context, flags, x, y, 1);
    default: return CPageLayer::OnPointerUp(contact, context, flags, x, y);
  }
}

// The release goes through the same decision as a move, so it can itself set off the replay when
// the limit has passed. The layers below then get the press and moves first, followed by the
// release at the end of this method.
HRESULT CEnhancedFlashLayer::EndStroke(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                       LONG mode) {
  CComPtr<IFlashAnnotation> movie;
  if (MovieAt(x, y, m_page->GetZoom(), movie) && movie) {
    if (StrokeGoesToMovie(movie, contact, context, flags, x, y)) {
      // The movie is told of the end of a stroke through SendPenDown, here and in
      // OnContactCancelled. The press itself goes out through SendPenData.
      movie->SendPenDown(static_cast<float>(x), static_cast<float>(y), mode);
      movie->ClearPenEventsFlag();
      m_penOnMovie = false;
      m_strokeMovie = nullptr;
      return S_OK;
    }
    movie->ClearPenEventsFlag();
    m_penOnMovie = false;
  }
  m_strokeMovie = nullptr;
  return CPageLayer::OnPointerUp(contact, context, flags, x, y);
}

void CEnhancedFlashLayer::OnContactCancelled(LONG contact) {
  // A movie that took the stroke sees it end where it last was; a stroke still undecided is
  // dropped, so none of its points turns into ink later.
  if (m_penOnMovie && m_strokeMovie && m_strokeMovie->GetPenEventsFlag()) {
    m_strokeMovie->SendPenDown(static_cast<float>(m_strokePoint.x), static_cast<float>(m_strokePoint.y), m_strokeMode);
  }
  // The claim is read above before it is cleared here. In the other order the movie would never
  // hear that its stroke ended.
  if (m_strokeMovie) m_strokeMovie->ClearPenEventsFlag();
  m_strokeMovie = nullptr;
  m_penOnMovie = m_deciding = m_pointerDown = false;
  m_queued.clear();
  CPageLayer::OnContactCancelled(contact);
}

// Tells each movie on the page about the new tool, then passes the change on. The selection tool,
// pen and eraser each have their own message; for another tool the movies hear nothing.
void CEnhancedFlashLayer::OnToolChanged(LONG toolKind, LONG contact) {
  INotePageModel* model = m_page->GetPageModel();
  const int count = model ? model->GetAnnotationCount() : 0;
  QString pen[5];
  // Read once before the loop, since the pen is the same for all movies. For other tools the
  // strings stay empty and are not sent.
  if (toolKind == TOOLKIND_PEN) PenStrings(contact, pen);
  for (int i = 0; i < count; ++i) {
    CComPtr<IAnnotation4Base> object = TakeReference(model->GetAnnotationAt(i));
    if (!object || !IsMovieKind(object->GetKind())) continue;
    CComPtr<IFlashAnnotation> movie = Query<IFlashAnnotation>(object);
    if (!movie) continue;
    if (toolKind == TOOLKIND_SELECTION)
      movie->SendPenTrayCode5();
    else if (toolKind == TOOLKIND_PEN)
      movie->SendPenTrayEvent(pen[0], pen[1], pen[2], pen[3], pen[4], PenMode(static_cast<USHORT>(contact)));
    else if (toolKind == TOOLKIND_ERASER)
      movie->SendPenTrayCode6();
  }
  CPageLayer::OnToolChanged(toolKind, contact);
}

// --- drops on movies ---

CComPtr<IDropTargetAnnotation> CEnhancedFlashLayer::DropTargetAt(LONG x, LONG y) {
  INotePageModel* model = m_page->GetPageModel();
  if (!model) return nullptr;
  static const std::vector<LONG> kNone;
  // Without a drag layer nothing counts as dragged. Otherwise the objects of this page's own drag
  // are skipped below, so a movie that is being dragged can't become the target of its own drop.
  const std::vector<LONG>& dragged = m_dragDropLayer ? m_dragDropLayer->GetDraggedIds() : kNone;
  const float zoom = m_page->GetZoom() / 2;
  const int count = model->GetAnnotationCount();
  for (int i = 0; i < count; ++i) {
    CComPtr<IAnnotation4Base> object = TakeReference(model->GetAnnotationAt(i));
    if (!object || object->GetKind() != ANNKIND_FLASH) continue;
    if (std::find(dragged.begin(), dragged.end(), GetAnnotationId(object)) != dragged.end()) continue;
    if (object->HitTestPoint(x, y, zoom, kMovieHitMask, nullptr) != kMovieHitCode) continue;
    CComPtr<IDropTargetAnnotation> target = Query<IDropTargetAnnotation>(object);
    if (target && target->IsAcceptingDrops()) return target;
  }
  return nullptr;
}

// Offers the drop to an accepting movie first. The layers below get it when there is no such
// movie, and also when the movie answers with a failure code.
HRESULT CEnhancedFlashLayer::OnDrop(LONG dropKind, LONG x, LONG y, const std::vector<CFilePath>& files) {
  // OnDroppedItems places its objects at this point, because the movie's later message brings no
  // position.
  m_lastDrop = POINT{x, y};
  m_dropTarget = DropTargetAt(x, y);
  if (m_dropTarget && m_dropTarget->AcceptsDataType(dropKind)) {
    if (m_dragDropLayer) m_dragDropLayer->EndDragImage();
    // The reference moves to a local one and the member is cleared before the call, so the movie
    // stays alive through it and no longer counts as the target hovered over.
    CComPtr<IDropTargetAnnotation> target = std::move(m_dropTarget);
    m_dropTarget = nullptr;
    const HRESULT hr = target->OnDrop(dropKind, files, Gdiplus::PointF(static_cast<float>(x), static_cast<float>(y)));
    if (SUCCEEDED(hr)) return hr;
  }
  return CPageLayer::OnDrop(dropKind, x, y, files);
}

bool CEnhancedFlashLayer::CanAcceptDrop(LONG dropKind, LONG x, LONG y) {
  m_dropTarget = DropTargetAt(x, y);
  if (m_dropTarget && m_dropTarget->AcceptsDataType(dropKind)) return true;
  return CPageLayer::CanAcceptDrop(dropKind, x, y);
}

void CEnhancedFlashLayer::OnDragLeave() {
  m_dropTarget = nullptr;
  CPageLayer::OnDragLeave();
}

// Keeps the movie under a drag told of enter, over and leave. Going from one accepting movie to
// another, the old one hears leave before the new one hears enter. A movie that refuses this kind
// of data is let go at once, so it is not held as the previous target at the next step. The layers
// below see every step as well, which keeps the drag preview moving.
bool CEnhancedFlashLayer::OnDragOver(LONG dropKind, BYTE copy, LONG x, LONG y) {
  // A reference of its own, since the member is replaced on the next line and the old target may
  // still need its leave call.
  const CComPtr<IDropTargetAnnotation> previous = m_dropTarget;
  m_dropTarget = DropTargetAt(x, y);
  const Gdiplus::PointF point(static_cast<float>(x), static_cast<float>(y));
  if (m_dropTarget && m_dropTarget->AcceptsDataType(dropKind)) {
    if (!previous) {
      m_dropTarget->OnDragEnter(dropKind, 0);
    } else if (previous.Get() != m_dropTarget.Get()) {
      previous->OnDragLeave();
      m_dropTarget->OnDragEnter(dropKind, 0);
    }
    m_dropTarget->OnDragOver(point);
  } else if (m_dropTarget) {
    m_dropTarget->OnDragLeave();
    m_dropTarget = nullptr;
  } else if (previous) {
    previous->OnDragLeave();
  }
  return CPageLayer::OnDragOver(dropKind, copy, x, y);
}

// Answers true once for a drag that a movie started. The flag is used up only when a Flash object
// is in the selection too; otherwise it stays until such a call or the next press.
bool CEnhancedFlashLayer::TakeFlashDragFlag() {
  ISelectedAnnotations* selection = m_page->GetSelection();
  if (!m_flashDragOut || !selection || !selection->ContainsFlashObject()) return false;
  m_flashDragOut = false;
  return true;
}

// --- objects from movie data ---

CComPtr<IFlashAnnotation> CEnhancedFlashLayer::FindMovie(int movieId) {
  CComPtr<IAnnotation4Base> object;
  return FindMovie(movieId, object);
}

// Searches the whole page for the movie with this id and sets found to its object. When there is
// none, the result is null and found is left as it was, so callers test the result.
CComPtr<IFlashAnnotation> CEnhancedFlashLayer::FindMovie(int movieId, CComPtr<IAnnotation4Base>& found) {
  INotePageModel* model = m_page->GetPageModel();
  const int count = model ? model->GetAnnotationCount() : 0;
  for (int i = 0; i < count; ++i) {
    CComPtr<IAnnotation4Base> object = TakeReference(model->GetAnnotationAt(i));
    if (!object || !IsMovieKind(object->GetKind())) continue;
    CComPtr<IFlashAnnotation> movie = Query<IFlashAnnotation>(object);
    if (!movie || movie->GetMovieId() != movieId) continue;
    found = object;
    return movie;
  }
  return nullptr;
}

// Turns a name given by a movie into a file, trying the folders in the order they are listed, so
// the movie's own folder wins when a name exists in several. The result is empty when the movie is
// unknown or no folder has the file, and MakeFromFile refuses an empty path.
CFilePath CEnhancedFlashLayer::MovieFile(int movieId, const QString& name) {
  CComPtr<IFlashAnnotation> movie = FindMovie(movieId);
  CFolderPath folder;
  if (!movie || FAILED(movie->GetMovieFolder(&folder))) return {};
  // The movie's own folder, the document's working folder and the gallery's content folders;
  // nothing else, whatever a name or a link says.
  std::vector<CFolderPath> roots{folder};
  if (ITempFileManager* files = m_page->GetTempFileManager()) roots.push_back(files->GetWorkingFolder());
  if (IContentFolderRoots* gallery = m_page->GetContentFolderRoots()) {
    const std::vector<CFolderPath> content = gallery->GetContentFolders();
    roots.insert(roots.end(), content.begin(), content.end());
  }
  for (const CFolderPath& root : roots) {
    const CFilePath file = FileBelowFolder(root, name);
    if (!file.IsEmpty()) return file;
  }
  return {};
}

// Makes an object from a copy of the file. The caller gets the first object with its reference.
HRESULT CEnhancedFlashLayer::MakeFromFile(const CFilePath& file, IAnnotation4Base** made) {
  if (!made) return E_POINTER;
  *made = nullptr;
  if (file.IsEmpty() || !FileExists(file)) return E_INVALIDARG;
  ITempFileManager* files = m_page->GetTempFileManager();
  if (!files) return E_FAIL;
  std::vector<IAnnotation4Base*> objects;
  const HRESULT hr = files->InsertFileCopies({file}, &objects);
  // One file can yield several objects, each handed over with a reference. Only the first is
  // wanted, so the others are released here or they would leak.
  for (size_t i = 0; i < objects.size(); ++i) {
    if (i == 0)
      *made = objects[i];
    else if (objects[i])
      objects[i]->Release();
  }
  // The failure is returned after the objects are sorted out, so made may be set even then.
  // Callers hold it in a CComPtr, which releases it.
  if (FAILED(hr)) return hr;
  return *made ? S_OK : E_FAIL;
}

HRESULT CEnhancedFlashLayer::MakeFromText(const QString& text, IAnnotation4Base** made) {
  if (!made) return E_POINTER;
  *made = nullptr;
  if (!m_tools) return E_FAIL;
  CComPtr<IAnnotation4Base> model;
  // The default text object is made only to read the text tool's current font from it. It is
  // released on return and never reaches the page.
  m_tools->CreateDefaultTextAnnotation(&model, m_page->GetTempFileManager());
  if (!model) return E_FAIL;
  CFontInfoProp font;
  model->GetProperty(font);
  *made = CreateTextAnnotation(text, font.Value(), m_page->GetTempFileManager(), kTextWidth, kTextHeight, kTextWraps);
  return *made ? S_OK : E_FAIL;
}

HRESULT CEnhancedFlashLayer::MakeFromSvg(const QString& text, int movieId, IAnnotation4Base** made) {
  if (!made) return E_POINTER;
  *made = nullptr;
  CComPtr<IFlashAnnotation> movie = FindMovie(movieId);
  if (!movie) return E_NOINTERFACE;
  CFolderPath movieFolder;
  if (FAILED(movie->GetMovieFolder(&movieFolder))) return E_FAIL;
  CMovieSvg svg;
  if (FAILED(ParseMovieSvg(text, &svg))) return E_FAIL;
  CFolderPath scratch;
  CFilePath package;
  HRESULT hr = BuildMovieSvgPackage(svg, movieFolder, &scratch, &package);
  if (FAILED(hr)) return hr;
  hr = MakeFromFile(package, made);
  // The package must outlast MakeFromFile, which checks that it exists and copies it. Only then
  // can the scratch folder go, whether or not an object came of it.
  DeleteFolderTree(scratch);
  return hr;
}

// Picks the maker by the type's name, in any case of letters. Text is accepted only with textToo,
// which OnDragOut sets for a real drag and OnContent does not. An unknown type gives E_INVALIDARG
// and no object.
HRESULT CEnhancedFlashLayer::MakeFromMovieData(int movieId, const QString& type, const QString& data, bool textToo,
                                               IAnnotation4Base** made) {
  *made = nullptr;
  if (TypeIs(type, "svg")) return MakeFromSvg(data, movieId, made);
  // The movie names a file of its own; nothing else on the disk is its to hand over.
  if (TypeIs(type, "file")) return MakeFromFile(MovieFile(movieId, data), made);
  if (textToo && TypeIs(type, "text")) return MakeFromText(data, made);
  return E_INVALIDARG;
}

HRESULT CEnhancedFlashLayer::MakeFromCapture(int movieId, int left, int top, int right, int bottom,
                                             IAnnotation4Base** made) {
  *made = nullptr;
  CComPtr<IFlashAnnotation> movie = FindMovie(movieId);
  if (!movie) return E_INVALIDARG;
  CFilePath image;
  const HRESULT hr = movie->SaveSnapshot(left, top, right, bottom, m_page->GetZoom(), &image);
  if (FAILED(hr)) return hr;
  return MakeFromFile(image, made);
}

// Moves the object to the point, keeps its size and adds it to the page in front. An object at
// (10, 20, 110, 70) placed at (300, 200) ends at (300, 200, 400, 250), and on a page of four
// objects it is added at index 5.
void CEnhancedFlashLayer::PlaceOnTop(IAnnotation4Base* made, float left, float top) {
  INotePageController* controller = m_page->GetPageController();
  INotePageModel* model = m_page->GetPageModel();
  if (!controller || !model) return;
  float l = 0, t = 0, r = 0, b = 0;
  made->GetRect(&l, &t, &r, &b);
  made->SetRect(left, top, left + (r - l), top + (b - t));
  // The object needs an id before AddAnnotation can name it. It already stands at its final place
  // by then.
  const LONG id = controller->RegisterAnnotation(made);
  controller->AddAnnotation(id, model->GetAnnotationCount() + 1);
}

void CEnhancedFlashLayer::PlaceForMovie(int movieId, float x, float y, IAnnotation4Base* made) {
  CComPtr<IFlashAnnotation> movie = FindMovie(movieId);
  if (!movie || !made) return;
  Gdiplus::PointF point;
  // The point comes in the movie's own coordinates. If it can't be turned into page units nothing
  // is added, and the caller's reference lets the object go.
  if (FAILED(movie->MovieToPage(&point, x, y))) return;
  PlaceOnTop(made, point.X, point.Y);
}

void CEnhancedFlashLayer::StartDragOut(IAnnotation4Base* made) {
  // Set before the drag starts, so that code running during it can already ask TakeFlashDragFlag.
  m_flashDragOut = true;
  m_page->StartDragOut({made});
}

// --- message handlers ---

void CEnhancedFlashLayer::OnContent(int movieId, int x, int y, const QString& type, const QString& data) {
  CComPtr<IAnnotation4Base> made;
  if (SUCCEEDED(MakeFromMovieData(movieId, type, data, false, &made)) && made)
    PlaceForMovie(movieId, static_cast<float>(x), static_cast<float>(y), made);
}

void CEnhancedFlashLayer::OnText(int movieId, int x, int y, const QString& text) {
  // Checked first so that no text object is built for a movie that is not on this page.
  if (!FindMovie(movieId)) return;
  CComPtr<IAnnotation4Base> made;
  if (SUCCEEDED(MakeFromText(text, &made)) && made)
    PlaceForMovie(movieId, static_cast<float>(x), static_cast<float>(y), made);
}

void CEnhancedFlashLayer::OnCapture(int movieId, int x, int y, int left, int top, int right, int bottom) {
  CComPtr<IAnnotation4Base> made;
  if (SUCCEEDED(MakeFromCapture(movieId, left, top, right, bottom, &made)) && made)
    PlaceForMovie(movieId, static_cast<float>(x), static_cast<float>(y), made);
}

void CEnhancedFlashLayer::OnDragOut(int movieId, const QString& data, const QString& type) {
  // With no pointer held there is nothing to drag with, so the content is put on the page at the
  // movie's own origin (0, 0) instead.
  if (!m_pointerDown) {
    OnContent(movieId, 0, 0, type, data);
    return;
  }
  if (!FindMovie(movieId)) return;
  CComPtr<IAnnotation4Base> made;
  if (SUCCEEDED(MakeFromMovieData(movieId, type, data, true, &made)) && made) StartDragOut(made);
}

void CEnhancedFlashLayer::OnDragOutCapture(int movieId, int left, int top, int right, int bottom) {
  CComPtr<IAnnotation4Base> made;
  if (SUCCEEDED(MakeFromCapture(movieId, left, top, right, bottom, &made)) && made) StartDragOut(made);
}

void CEnhancedFlashLayer::OnDroppedItems(int movieId, const QString& text) {
  CComPtr<IFlashAnnotation> movie = FindMovie(movieId);
  if (!movie) return;
  // The movie's own copies of what was dropped on it; the text picks nothing else.
  std::vector<CFilePath> dropped;
  movie->SetDropDataType(text, &dropped);
  // Each file becomes an object of its own. All of them are placed with their top left corner at
  // the last drop point, so several files lie on top of each other.
  for (const CFilePath& file : dropped) {
    CComPtr<IAnnotation4Base> made;
    if (SUCCEEDED(MakeFromFile(file, &made)) && made)
      PlaceOnTop(made, static_cast<float>(m_lastDrop.x), static_cast<float>(m_lastDrop.y));
  }
}

void CEnhancedFlashLayer::OnMove(int movieId, int dx, int dy) {
  CComPtr<IAnnotation4Base> object;
  CComPtr<IFlashAnnotation> movie = FindMovie(movieId, object);
  INotePageController* controller = m_page->GetPageController();
  // A movie whose CheckWindowTypeParam answers true is not moved, and no undo step is recorded for
  // it.
  if (!movie || !controller || movie->CheckWindowTypeParam()) return;
  // A move a movie asks for is undone as a move of the pointer would be.
  controller->RecordPageState(kUndoMove, false);
  CPageRedrawGuard batch(controller);
  controller->OffsetAnnotation(GetAnnotationId(object), static_cast<float>(dx), static_cast<float>(dy),
                               m_page->GetZoom());
}

void CEnhancedFlashLayer::OnGeometryRequest(int movieId) {
  CComPtr<IAnnotation4Base> object;
  CComPtr<IFlashAnnotation> movie = FindMovie(movieId, object);
  if (!movie) return;
  INotePageModel* model = m_page->GetPageModel();
  const float height = static_cast<float>(model ? model->GetPageHeight() : 0);
  float l = 0, t = 0, r = 0, b = 0;
  object->GetRect(&l, &t, &r, &b);
  // Sends the page's bounds first, from (0, 0) to its width and height, then the movie's own
  // rectangle on the page as left, top, right and bottom.
  movie->ForwardWindowControlEvent(movieId, 0, 0, static_cast<float>(kPageWidth), height, l, t, r, b);
}

void CEnhancedFlashLayer::OnResizeRequest(int movieId, int width, int height) {
  CComPtr<IAnnotation4Base> object;
  CComPtr<IFlashAnnotation> movie = FindMovie(movieId, object);
  INotePageController* controller = m_page->GetPageController();
  // Resizing needs the concrete class, not just the interface. The cast gives null for another
  // kind of movie and for an id not found, and both then lead only to the repaint below.
  auto* flash = dynamic_cast<CoAnnotationFlash*>(movie.Get());
  if (flash && controller) {
    // Undone as a resize with the handles would be.
    controller->RecordPageState(kUndoResize, false);
    flash->OnResizeRequest(width, height);
    // The object changes its size itself, without the controller, so the page's indexes have to be
    // told here, as for a live move in the drag layer.
    controller->NoteGeometryChanged();
  }
  // A size request of any movie repaints the page.
  OnRedrawRequest();
}

void CEnhancedFlashLayer::OnTitle(int movieId, const QString& title) {
  SetMovieProperty(movieId, CStringProp(ANNPROP_FLASH_TITLE, title));
}

void CEnhancedFlashLayer::OnTransparency(int movieId, bool transparent, bool clickThrough) {
  // Both settings travel in one value, so each request replaces the two together. Passing false
  // for both stores 0.
  SetMovieProperty(movieId, CLongProp(ANNPROP_FLASH_TRANSPARENCY,
                                      (transparent ? kFlashTransparent : 0) | (clickThrough ? kFlashClickThrough : 0)));
}

void CEnhancedFlashLayer::SetMovieProperty(int movieId, const CAnnProp& value) {
  CComPtr<IAnnotation4Base> object;
  CComPtr<IFlashAnnotation> movie = FindMovie(movieId, object);
  INotePageController* controller = m_page->GetPageController();
  if (!movie || !controller) return;
  // The clone gives GetProperty a holder of the same property and type to fill, whichever kind of
  // value was passed in.
  std::unique_ptr<CAnnProp> present(value.Clone());
  // A request that changes nothing leaves no step.
  if (object->GetProperty(*present) == S_OK && present->Equals(value)) return;
  const LONG id = GetAnnotationId(object);
  // Recorded before the change, so that the step can hold the value being replaced.
  controller->RecordSingleItemProperty({id}, value);
  LONG newId = -1;
  controller->SetAnnotationProperty(id, value, &newId);
}

void CEnhancedFlashLayer::OnRedrawRequest() {
  if (INotePageController* controller = m_page->GetPageController()) controller->RedrawPage();
}
