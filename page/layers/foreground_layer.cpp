// The page's objects: painting, presses on them, sound drops and live repaints.
#include "page/layers/foreground_layer.h"

#include <QFileInfo>
#include <algorithm>

#include "Source/Main Executable/interfaces/platform_services.h"
#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/media/active_content.h"
#include "annotations/media/flash_annotation.h"
#include "core/zd/zd_graphics.h"
#include "document/interfaces/temp_file_manager.h"
#include "page/layers/whiteboard_page_utilities.h"
#include "page/selection/selected_annotations.h"
#include "page/tools/tool_manager_interface.h"

namespace {

// Hit masks: Flash content, the sound and link icons and the body; Flash content alone. The
// objects answer a body hit only to the body bit (2), which the mask must carry for presses and
// drops on an object's body to find it.
constexpr DWORD kObjectMask = 1412 | HIT_BODY;
constexpr DWORD kFlashMask = 1024;
constexpr UINT kLeftButton = 1, kShift = 4, kCtrl = 8;
constexpr LONG kLockMove = 2;
constexpr LONG kSoundFilesDrop = 8;
constexpr int kLinkCursor = 4, kObjectCursor = 14;
constexpr LONG kPlayerActive = 8, kPlayerInactive = 9;

// An inverted rectangle counts as empty too, not just one of zero size.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Rectangles that merely share an edge do not meet: one ending at x = 10 and one starting at x =
// 10 give 10 < 10, which is false.
bool Meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// An empty side is ignored instead of merged. Otherwise a zeroed RECT joined with {50, 50, 60, 60}
// would give {0, 0, 60, 60} and stretch the repaint to the page origin.
RECT Union(const RECT& a, const RECT& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT BoundsOf(IAnnotation4Base* annotation, bool withHandles, float zoom) {
  RECT bounds{};
  annotation->GetBounds(&bounds, withHandles, zoom);
  return bounds;
}

// Objects take dropped files unless they are movies or carry a lock.
bool CanTakeFiles(IAnnotation4Base* annotation) {
  if (!annotation) return false;
  const LONG kind = annotation->GetKind();
  if (kind < ANNKIND_TEXT || kind > ANNKIND_FANCY_PEN || kind == ANNKIND_FLASH) return false;
  return !HasLockFlags(annotation, LOCK_ALL);
}

// Yields null for a null annotation or an unsupported interface, so callers can test the result
// directly. The reference from QueryInterface is owned by the returned pointer.
template <class Interface>
CComPtr<Interface> Query(IAnnotation4Base* annotation) {
  CComPtr<Interface> side;
  if (annotation) annotation->QueryInterface(Interface::kIID, reinterpret_cast<void**>(&side));
  return side;
}

// The display name passed on drops only the last suffix: "bell.low.wav" becomes "bell.low". Fails
// without a temp file manager, and OnDrop then hands the drop to the next layer.
HRESULT ImportSoundFile(const CFilePath& file, ITempFileManager* files, QString* token) {
  if (!files) return E_FAIL;
  return files->AddFileByCopy(file, QFileInfo(file.ToString()).completeBaseName(), token);
}

}  // namespace

CForegroundLayer::CForegroundLayer(const CLayerHosts& hosts, CPageLayer* next)
    : CPageLayer(next), m_page(hosts.page), m_tools(hosts.tools) {}

CForegroundLayer::~CForegroundLayer() {
  INotePageModel* model = m_page->GetPageModel();
  // Only objects with active content have any to stop; a dense page advises thousands of strokes,
  // and looking each up in the drawing order made leaving the page quadratic.
  for (const auto& [id, live] : m_advised) {
    // The flag stored by AdviseRedraw filters out plain objects before any model lookup; ids no
    // longer in the model are skipped as well.
    if (!live || !model || !model->ContainsAnnotation(id)) continue;
    if (CComPtr<IAnnotation4Base> annotation = TakeReference(model->GetAnnotationById(id))) {
      annotation->StopActiveContent();
    }
  }
  m_advised.clear();
  m_hoverTarget = nullptr;
}

// Without a page model the result is null and the code stays HIT_NONE, so callers may read the
// code whatever comes back.
CComPtr<IAnnotation4Base> CForegroundLayer::HitTest(LONG x, LONG y, DWORD mask, LONG* code,
                                                    const std::vector<LONG>* skip) {
  *code = HIT_NONE;
  INotePageModel* model = m_page->GetPageModel();
  if (!model) return nullptr;
  return TakeReference(model->HitTestAnnotations(x, y, m_page->GetZoom(), mask, code, skip));
}

// Enters the object once, live or not, so later walks skip it without another interface query.
// Live objects get this layer as their redraw sink and report through RedrawObject. The map keeps
// just the id and a flag, no reference to the object.
void CForegroundLayer::AdviseRedraw(IAnnotation4Base* annotation) {
  const LONG id = GetAnnotationId(annotation);
  if (m_advised.count(id)) return;
  CComPtr<IAnnotation4ActiveContent> live = Query<IAnnotation4ActiveContent>(annotation);
  m_advised[id] = static_cast<bool>(live);
  if (live) live->SetActive(this);
}

void CForegroundLayer::AdviseOrder(INotePageModel* model) {
  // Objects only join the order with a new order version, so one walk per version finds them all.
  const unsigned version = model->GetOrderVersion();
  // The separate flag makes the first call walk the order even if the model's version happens to
  // equal the initial 0 of m_advisedVersion.
  if (m_advisedAll && version == m_advisedVersion) return;
  for (LONG id : model->GetOrder()) {
    if (m_advised.count(id)) continue;
    if (CComPtr<IAnnotation4Base> annotation = TakeReference(model->GetAnnotationById(id))) AdviseRedraw(annotation);
  }
  m_advisedAll = true;
  m_advisedVersion = version;
}

// The result refers to m_candidates, which the next call overwrites, so a caller must not keep it
// across paints.
const std::vector<LONG>& CForegroundLayer::ObjectsMeeting(INotePageModel* model, const RECT& clip, float zoom) {
  INotePageController* controller = m_page->GetPageController();
  // Without a controller nobody reports moves, so every object is a candidate.
  if (!controller) {
    m_candidates = model->GetOrder();
    return m_candidates;
  }
  const unsigned geometry = controller->GetGeometryVersion();
  // Either change makes the stored bounds stale. Order changes are not compared here, because the
  // order version is handed to the index with the query below.
  if (geometry != m_indexGeometry || zoom != m_indexZoom) {
    // Bounds depend on the zoom (icons and frames keep their size on screen).
    m_index.Invalidate();
    m_indexGeometry = geometry;
    m_indexZoom = zoom;
  }
  // The callback supplies an object's bounds when the index asks for them, and returns false for
  // an id that the model cannot resolve. Handles are left out of these bounds, as they are in
  // Paint's own test.
  m_index.Candidates(
      model->GetOrder(), model->GetOrderVersion(),
      [model, zoom](LONG id, RECT* bounds) {
        CComPtr<IAnnotation4Base> annotation = TakeReference(model->GetAnnotationById(id));
        if (!annotation) return false;
        *bounds = BoundsOf(annotation, false, zoom);
        return true;
      },
      Gdiplus::RectF(static_cast<float>(clip.left), static_cast<float>(clip.top),
                     static_cast<float>(clip.right - clip.left), static_cast<float>(clip.bottom - clip.top)),
      &m_candidates);
  return m_candidates;
}

void CForegroundLayer::Paint(ZDGraphicsContext* context, const RECT& clip) {
  // The next layers paint first, so the objects cover what those layers draw.
  CPageLayer::Paint(context, clip);
  INotePageModel* model = m_page->GetPageModel();
  if (!model) return;
  // Advising comes before the clip is considered, so live objects outside the painted area are
  // connected too.
  AdviseOrder(model);
  const float zoom = m_page->GetZoom();
  const float drawingZoom = m_page->GetDrawingZoom();
  for (LONG id : ObjectsMeeting(model, clip, zoom)) {
    CComPtr<IAnnotation4Base> annotation = TakeReference(model->GetAnnotationById(id));
    if (!annotation) continue;
    // The index's bounds are grown and may be older than the object's; the object's own decide.
    if (!Meets(BoundsOf(annotation, false, zoom), clip)) continue;
    // The glow is drawn before its object and so ends up beneath it.
    if (annotation == m_hoverTarget) annotation->DrawHoverGlow(context, zoom);
    annotation->Draw(context, static_cast<float>(clip.left), static_cast<float>(clip.top),
                     static_cast<float>(clip.right - clip.left), static_cast<float>(clip.bottom - clip.top), false,
                     zoom);
    // Icons take the drawing zoom, while the object itself and its bounds take the page zoom; the
    // two values must not be swapped.
    annotation->DrawLinkIcon(context, drawingZoom);
    annotation->DrawSoundIcon(context, drawingZoom);
  }
}

void CForegroundLayer::RedrawObject(LONG objectId) {
  INotePageModel* model = m_page->GetPageModel();
  if (!model) return;
  CComPtr<IAnnotation4Base> annotation = TakeReference(model->GetAnnotationById(objectId));
  // An object may still be found by id after leaving the drawing order. Erasing its entry matters:
  // if it joins the order again, AdviseOrder finds no entry and connects it anew. An object
  // without live content falls through and just has its area repainted.
  if (model->IndexOfAnnotation(objectId) == -1) {
    // The object left the page: it stops asking.
    if (CComPtr<IAnnotation4ActiveContent> live = Query<IAnnotation4ActiveContent>(annotation)) {
      live->SetActive(nullptr);
      m_advised.erase(objectId);
      return;
    }
  }
  if (annotation) m_page->AddDirtyRect(BoundsOf(annotation, false, m_page->GetZoom()));
}

// The object must still be resolvable by id here, so this has to run before the deletion. The
// entry goes even when the model or the object is not found, which lets a returning object be
// advised again.
void CForegroundLayer::ForgetAnnotation(LONG objectId) {
  if (INotePageModel* model = m_page->GetPageModel()) {
    if (CComPtr<IAnnotation4Base> annotation = TakeReference(model->GetAnnotationById(objectId))) {
      annotation->StopActiveContent();
    }
  }
  m_advised.erase(objectId);
}

bool CForegroundLayer::IsDraggable(LONG x, LONG y) {
  LONG code = HIT_NONE;
  CComPtr<IAnnotation4Base> annotation = HitTest(x, y, kObjectMask, &code);
  if (!annotation || code == HIT_LIVE_CONTENT) return false;
  // A move lock blocks dragging except for an infinite cloner, which stays draggable despite the
  // lock.
  return !HasLockFlags(annotation, kLockMove) || IsInfiniteCloner(annotation);
}

bool CForegroundLayer::CanDragOut(LONG x, LONG y) { return IsDraggable(x, y) || CPageLayer::CanDragOut(x, y); }

HRESULT CForegroundLayer::BeginDragOut(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  if (!IsDraggable(x, y)) return CPageLayer::BeginDragOut(contact, context, flags, x, y);
  LONG code = HIT_NONE;
  CComPtr<IAnnotation4Base> hit = HitTest(x, y, kObjectMask, &code);
  // These are raw pointers. The hit object is kept alive by hit, the others by the references in
  // selected, which are released only after StartDragOut returns.
  std::vector<IAnnotation4Base*> objects{hit.Get()};
  ISelectedAnnotations* selection = m_page->GetSelection();
  std::vector<IAnnotation4Base*> selected;
  if (selection && (flags & (kCtrl | kShift))) {
    // With Ctrl or Shift the whole selection goes along. It is read before the hit object is
    // added: with B and C selected and A hit, the list is A, B, C.
    selection->GetAnnotations(&selected);
    objects.insert(objects.end(), selected.begin(), selected.end());
    selection->Add(hit);
  } else if (selection) {
    // Without a modifier the old selection is dropped and the hit object alone is dragged; of such
    // objects only an infinite cloner is selected again.
    selection->Clear();
    if (IsInfiniteCloner(hit)) selection->Add(hit);
  }
  // Until the drag-and-drop layer takes the drag over, the host drags the objects itself.
  m_page->StartDragOut(objects);
  // Balances the references that GetAnnotations handed out with the list.
  for (IAnnotation4Base* object : selected) object->Release();
  return S_OK;
}

HRESULT CForegroundLayer::OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                        LONG* capture) {
  LONG code = HIT_NONE;
  CComPtr<IAnnotation4Base> hit = HitTest(x, y, kObjectMask, &code);
  // Nothing hit means the press belongs to the layers behind. Otherwise the hit code decides, so
  // an icon on an object wins over selecting its body.
  if (!hit) return CPageLayer::OnPointerDown(contact, context, flags, x, y, capture);
  ISelectedAnnotations* selection = m_page->GetSelection();
  switch (code) {
    case HIT_LIVE_CONTENT:
      if (selection) selection->SelectAndPressFlash(hit, flags, x, y);
      return S_OK;
    case HIT_LINK_ICON: {
      QString target;
      // The body bit too: an object whose whole body is the link answers only to it.
      hit->HitTestPoint(x, y, m_page->GetZoom(), HIT_LINK_ICON | HIT_BODY, &target);
      CLongProp area(ANNPROP_LINK_AREA);
      // The click is deferred only for a text object whose link area property can be read and
      // equals 1; in the other cases the link is followed at once.
      const bool onText = hit->GetKind() == ANNKIND_TEXT && hit->GetProperty(area) == S_OK && area.Value() == 1;
      // A text's link waits, so a double click on the text can still edit it.
      if (onText) {
        m_page->DeferLinkClick(target);
      } else {
        m_page->FollowLink(target);
      }
      return S_OK;
    }
    case HIT_SOUND_ICON: ToggleSound(hit, x, y); return S_OK;
    default:
      // A body press passes on when Shift is held, when the lock test matches or when there is no
      // selection to add to. Otherwise the object is added without clearing what was selected
      // before.
      if ((flags & kShift) || HasLockFlags(hit, LOCK_ALL) || !selection) {
        return CPageLayer::OnPointerDown(contact, context, flags, x, y, capture);
      }
      selection->Add(hit);
      return S_OK;
  }
}

// For a group, the first child whose sound icon lies under the point becomes the owner; if none
// does, the group itself stays the owner. The sound is then toggled under the owner's id, not the
// id of the object that was pressed.
void CForegroundLayer::ToggleSound(IAnnotation4Base* annotation, LONG x, LONG y) {
  const float zoom = m_page->GetZoom();
  IAnnotation4Base* owner = annotation;
  if (annotation->GetKind() == ANNKIND_GROUP) {
    CAnnotationArrayPtrProp children(ANNPROP_CHILDREN);
    if (annotation->GetProperty(children) == S_OK && children.Value()) {
      for (IAnnotation4Base* child : *children.Value()) {
        if (child->HitTestPoint(x, y, zoom, HIT_SOUND_ICON | HIT_BODY, nullptr) == HIT_SOUND_ICON) {
          owner = child;
          break;
        }
      }
    }
  }
  QString soundFile;
  // This hit test is made for its text output, the owner's sound file; the returned code is not
  // needed.
  owner->HitTestPoint(x, y, zoom, HIT_SOUND_ICON | HIT_BODY, &soundFile);
  m_page->ToggleObjectSound(GetAnnotationId(owner), CFilePath(soundFile));
}

HRESULT CForegroundLayer::OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  // Moves with the left button down skip the movie test and go on down the chain, so a stroke or
  // drag in progress is not swallowed when it crosses a movie.
  if (!(flags & kLeftButton)) {
    LONG code = HIT_NONE;
    if (CComPtr<IFlashAnnotation> movie = Query<IFlashAnnotation>(HitTest(x, y, kFlashMask, &code))) {
      movie->OnMouseMove(flags, static_cast<float>(x), static_cast<float>(y), m_page->GetZoom());
      return S_OK;
    }
  }
  return CPageLayer::OnPointerMove(contact, context, flags, x, y);
}

HRESULT CForegroundLayer::OnSetCursor(IPlatformServices* cursors, LONG x, LONG y) {
  // Object cursors appear with the selection tool alone; under other tools the next layers choose
  // the cursor.
  if (m_tools->GetCurrentToolKind() != TOOLKIND_SELECTION) return CPageLayer::OnSetCursor(cursors, x, y);
  LONG code = HIT_NONE;
  if (!HitTest(x, y, kObjectMask, &code)) return CPageLayer::OnSetCursor(cursors, x, y);
  // Over live content the cursor is left as it is, yet the query still counts as answered, so the
  // layers behind cannot change it.
  if (code == HIT_LINK_ICON || code == HIT_SOUND_ICON) {
    if (cursors) cursors->SetCursorType(kLinkCursor);
  } else if (code != HIT_LIVE_CONTENT && cursors) {
    cursors->SetCursorType(kObjectCursor);
  }
  return S_OK;
}

// The old selection is cleared whether or not something is hit. On a hit the object becomes the
// sole selection and S_FALSE is returned; on empty page the next layer's answer is.
HRESULT CForegroundLayer::OnContextMenu(UINT flags, LONG x, LONG y) {
  LONG code = HIT_NONE;
  CComPtr<IAnnotation4Base> hit = HitTest(x, y, kObjectMask, &code);
  ISelectedAnnotations* selection = m_page->GetSelection();
  if (selection) selection->Clear();
  if (!hit) return CPageLayer::OnContextMenu(flags, x, y);
  if (selection) selection->Add(hit);
  return S_FALSE;
}

// The precise hit test goes first. If it finds nothing that can take files, a second pass looks
// for an object that encloses the point, which also finds objects hit only in their unpainted
// inside. That pass runs from index 0, so of several enclosing objects the lowest in drawing order
// wins.
CComPtr<IAnnotation4Base> CForegroundLayer::DropTargetAt(LONG x, LONG y) {
  LONG code = HIT_NONE;
  CComPtr<IAnnotation4Base> hit = HitTest(x, y, kObjectMask, &code);
  if (CanTakeFiles(hit)) return hit;
  INotePageModel* model = m_page->GetPageModel();
  if (!model) return nullptr;
  // A one-unit square stands for the point, since a rectangle of zero size would be empty: (10,
  // 20) becomes {10, 20, 11, 21}.
  const RECT point{x, y, x + 1, y + 1};
  const int count = model->GetAnnotationCount();
  for (int i = 0; i < count; ++i) {
    CComPtr<IAnnotation4Base> annotation = TakeReference(model->GetAnnotationAt(i));
    if (CanTakeFiles(annotation) && annotation->IsInsideRect(point) == RECT_MOSTLY_INSIDE) return annotation;
  }
  return nullptr;
}

// Any drop kind other than sound files yields a null target and so ends the hover. The next layers
// still get the event and decide the result.
bool CForegroundLayer::OnDragOver(LONG dropKind, BYTE copy, LONG x, LONG y) {
  const float zoom = m_page->GetZoom();
  CComPtr<IAnnotation4Base> previous = m_hoverTarget;
  CComPtr<IAnnotation4Base> target = dropKind == kSoundFilesDrop ? DropTargetAt(x, y) : nullptr;
  RECT area{};
  m_hoverTarget = target;
  if (target) area = BoundsOf(target, true, zoom);
  // Old and new target are repainted together, so the glow vanishes from one as it appears on the
  // other. Bounds {0, 0, 10, 10} and {20, 0, 30, 10} give the dirty area {0, 0, 30, 10}.
  if (previous && previous != target) area = Union(area, BoundsOf(previous, true, zoom));
  if (!IsEmpty(area)) m_page->AddDirtyRect(area);
  return CPageLayer::OnDragOver(dropKind, copy, x, y);
}

void CForegroundLayer::RepaintHover() {
  if (!m_hoverTarget) return;
  // The bounds must be taken before the pointer is cleared, since they come from the object.
  m_page->AddDirtyRect(BoundsOf(m_hoverTarget, true, m_page->GetZoom()));
  m_hoverTarget = nullptr;
}

void CForegroundLayer::OnDragLeave() {
  RepaintHover();
  CPageLayer::OnDragLeave();
}

bool CForegroundLayer::CanAcceptDrop(LONG dropKind, LONG x, LONG y) {
  if (dropKind == kSoundFilesDrop && DropTargetAt(x, y)) return true;
  return CPageLayer::CanAcceptDrop(dropKind, x, y);
}

HRESULT CForegroundLayer::OnDrop(LONG dropKind, LONG x, LONG y, const std::vector<CFilePath>& files) {
  // The target is the one stored by the last OnDragOver; x and y are not tested again. Only the
  // first file is used, as an object takes one sound here.
  if (m_hoverTarget && dropKind == kSoundFilesDrop && !files.empty()) {
    QString token;
    if (SUCCEEDED(ImportSoundFile(files.front(), m_page->GetTempFileManager(), &token))) {
      m_hoverTarget->SetProperty(CStringProp(ANNPROP_SOUND, token));
      // A sound icon can widen the object's bounds, and the controller did not see the change.
      if (INotePageController* controller = m_page->GetPageController()) controller->NoteGeometryChanged();
      // Repainting after the property is set lets the dirty area include a newly shown sound icon.
      RepaintHover();
      return S_OK;
    }
  } else if (m_hoverTarget && dropKind != kSoundFilesDrop) {
    RepaintHover();
  }
  return CPageLayer::OnDrop(dropKind, x, y, files);
}

// Any nonzero lock flag counts as locked: an object with just the move lock (2) is picked by
// SelectAllLocked and left out by SelectAll. The flags start at 0, so an object whose property
// cannot be read counts as unlocked.
HRESULT CForegroundLayer::SelectAllWhere(bool locked) {
  ISelectedAnnotations* selection = m_page->GetSelection();
  INotePageModel* model = m_page->GetPageModel();
  if (!selection || !model) return S_OK;
  // Clearing precedes the count test, so an empty page still loses its old selection.
  selection->Clear();
  const int count = model->GetAnnotationCount();
  if (count == 0) return S_OK;
  CInvalidateBatchGuard batch(m_page);
  for (int i = 0; i < count; ++i) {
    CComPtr<IAnnotation4Base> annotation = TakeReference(model->GetAnnotationAt(i));
    CLongProp flags(ANNPROP_LOCK_FLAGS, 0);
    if (annotation) annotation->GetProperty(flags);
    if (annotation && (flags.Value() != 0) == locked) selection->Add(annotation);
  }
  return S_OK;
}

HRESULT CForegroundLayer::SelectAll() { return SelectAllWhere(false); }

HRESULT CForegroundLayer::SelectAllLocked() { return SelectAllWhere(true); }

// Each movie of the page gets the command, on screen or not, and then the next layers are told.
// Objects that are not movies give a null query result and are skipped.
HRESULT CForegroundLayer::OnAppActivate(BYTE active) {
  if (INotePageModel* model = m_page->GetPageModel()) {
    const int count = model->GetAnnotationCount();
    for (int i = 0; i < count; ++i) {
      if (CComPtr<IFlashAnnotation> movie = Query<IFlashAnnotation>(TakeReference(model->GetAnnotationAt(i)))) {
        movie->ExecutePlayerCommand(active ? kPlayerActive : kPlayerInactive);
      }
    }
  }
  return CPageLayer::OnAppActivate(active);
}
