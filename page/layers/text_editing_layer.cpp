// Text editing in place: the editor's routing, ending an edit, and making text objects.
#include "page/layers/text_editing_layer.h"

#include <QChar>
#include <QScopedValueRollback>
#include <cmath>

#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/ink/annotation_shape.h"
#include "annotations/text/text_annotation.h"
#include "annotations/text/text_properties.h"
#include "core/stats/stat_collector.h"
#include "core/zd/geometry_helpers.h"
#include "document/page_model.h"
#include "document/undo_kinds.h"
#include "page/layers/whiteboard_page_utilities.h"
#include "page/selection/selected_annotations.h"
#include "page/tools/tool_manager_interface.h"
#include "view/interfaces/rich_edit_wrapper.h"

namespace {

constexpr int kUsageCreation = 7;
constexpr LONG kLockBody = 16;
constexpr DWORD kObjectMask = 1412;
constexpr float kJitter = 3.0f;
constexpr float kNewTextWidth = 200, kNewTextHeight = 300;
constexpr UINT kSpace = 32;
// What a shape hands on to the framed text made from it (each only when the shape has it).
constexpr LONG kCarriedOver[] = {ANNPROP_FLAG_22,   ANNPROP_LOCK_FLAGS,  ANNPROP_SNAP_HINT, ANNPROP_LINK,
                                 ANNPROP_LINK_AREA, ANNPROP_COMMENT,     ANNPROP_COLOR,     ANNPROP_OPACITY,
                                 ANNPROP_SOUND,     ANNPROP_SOUND_LAUNCH};

// Zero width or height counts as empty, and so does a rectangle whose edges are reversed.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Whether a character typed on the page starts a text: not space, nor a control character (DEL
// and the C1 controls are above space); the halves of a character beyond 16 bits do.
bool MakesText(UINT character) {
  // The cast keeps only the low 16 bits: 0x10041 would turn into the printable 0x0041, which is
  // why the range is also tested on the uncut value. 65 passes, 32 and 127 fail, and the surrogate
  // 0xD83D passes although it is not printable by itself.
  const QChar c(static_cast<char16_t>(character));
  return character > kSpace && character <= 0xFFFF && (c.isPrint() || c.isSurrogate());
}

// The frame shape of a text object, or null for plain text.
CComPtr<IAnnotation4Base> FrameShape(IAnnotation4Base* object, CTextShape* shape) {
  // Only S_OK counts as framed, not other success codes. The caller's shape is filled on the way,
  // and Place goes on to use its layout values.
  if (!object || object->GetProperty(*shape) != S_OK) return nullptr;
  return shape->Shape();
}

// A null object or a failed read gives 255, the value preset in the property.
LONG Opacity(IAnnotation4Base* object) {
  CLongProp opacity(ANNPROP_OPACITY, 255);
  if (object) object->GetProperty(opacity);
  return opacity.Value();
}

}  // namespace

CTextEditingLayer::CTextEditingLayer(const CLayerHosts& hosts, CPageLayer* next)
    : CPageLayer(next), m_tools(hosts.tools), m_page(hosts.page) {}

// Closing the layer during an edit still writes the text back and restores the object's opacity.
// EndEdit uses m_page, so the page has to outlive this layer.
CTextEditingLayer::~CTextEditingLayer() { EndEdit(); }

// Creation takes the zoom in percent.
LONG CTextEditingLayer::ZoomPercent() { return std::lround(m_page->GetZoom() * 100); }

void CTextEditingLayer::ClearSelection() {
  if (ISelectedAnnotations* selection = m_page->GetSelection()) selection->Clear();
}

// Starts the one edit the layer can hold. The previous edit must end first, since EndEdit works on
// m_editor, m_edited and m_savedOpacity, which are all overwritten here.
void CTextEditingLayer::BeginEdit(CComPtr<IRichEditWrapper> editor, IAnnotation4Base* object) {
  EndEdit();
  m_editor = std::move(editor);
  ClearSelection();
  m_edited = object;
  m_savedOpacity = 255;
  CTextShape shape(ANNPROP_TEXT_SHAPE);
  if (CComPtr<IAnnotation4Base> frame = FrameShape(object, &shape)) {
    // Framed text is not hidden. The opacity remembered is the frame's, and EndEdit sets it on the
    // text object.
    m_savedOpacity = Opacity(frame);
  } else if (object) {
    // Plain text hides while the editor shows it.
    m_savedOpacity = Opacity(object);
    object->SetProperty(CLongProp(ANNPROP_OPACITY, 0));
  }
}

// Closes the editor and brings its result to the page: text goes into the object, which is then
// placed; no text means the object is removed. The object is returned even when it was just
// removed, so a caller must ask the model whether it is still there. Without an editor the answer
// is null.
CComPtr<IAnnotation4Base> CTextEditingLayer::EndEdit() {
  // Done before the early return, so a hidden object becomes visible again even if there is no
  // editor to close.
  if (m_edited) m_edited->SetProperty(CLongProp(ANNPROP_OPACITY, m_savedOpacity));
  CInvalidateBatchGuard batch(m_page);
  if (!m_editor) return nullptr;
  RECT rect{};
  float zoom = 1.0f;
  // The editor hands over ownership of the text; it is deleted when this method returns, after
  // SetProperty has used it.
  std::unique_ptr<CTextProperties> text(m_editor->EndEdit(&rect, &zoom));
  float x = rect.left, y = rect.top, w = rect.right - rect.left, h = rect.bottom - rect.top;
  m_page->MapRectToHost(&x, &y, &w, &h);
  // The mapping works on position and size, so edges are rebuilt here. The casts cut towards zero:
  // 10.7 becomes 10 and -10.7 becomes -10.
  rect = RECT{LONG(x), LONG(y), LONG(x + w), LONG(y + h)};
  // Turns the editor's zoom into the scale Place applies. When page zoom is 2 and drawing zoom
  // 1.5, an editor zoom of 3 gives a scale of 2; when the two page zooms agree, it is used as it
  // came.
  if (!FloatsEqual(m_page->GetZoom(), m_page->GetDrawingZoom())) zoom /= m_page->GetDrawingZoom();
  // Cleared before the object is placed or removed, so an EndEdit reached from those calls stops
  // at the editor check.
  m_editor = nullptr;
  CComPtr<IAnnotation4Base> edited = std::move(m_edited);
  if (edited && text) {
    edited->SetProperty(CTextPropertiesPtr(text.get()));
    Place(edited, zoom, rect, text->AllParagraphsRightAligned());
  } else if (edited) {
    RemoveEmptied(edited);
  }
  if (INotePageController* controller = m_page->GetPageController()) controller->RedrawPage();
  return edited;
}

// True only when the edited object survived on the page; it then becomes the whole selection. On
// false the edit has ended all the same, and the selection is left as it was.
bool CTextEditingLayer::EndEditIntoSelection() {
  CComPtr<IAnnotation4Base> edited = EndEdit();
  INotePageModel* model = m_page->GetPageModel();
  ISelectedAnnotations* selection = m_page->GetSelection();
  if (!edited || !model || !selection || !model->ContainsAnnotation(GetAnnotationId(edited))) return false;
  selection->Clear();
  selection->Add(edited);
  return true;
}

// Sets the object's rectangle from the editor's. Framed text derives its outer box from the text
// area; plain text takes only its position from rect and its size from its own old rectangle times
// scale. Anchored text keeps its right and bottom edges instead of left and top.
void CTextEditingLayer::Place(IAnnotation4Base* object, float scale, const RECT& rect, bool anchored) {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  object->GetRect(&x1, &y1, &x2, &y2);
  CTextShape shape(ANNPROP_TEXT_SHAPE);
  if (FrameShape(object, &shape)) {
    const Gdiplus::RectF inner(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    const Gdiplus::RectF outer =
        RelativeRectFToOuterBox(inner, shape.layoutX, shape.layoutY, shape.layoutWidth, shape.layoutHeight);
    object->SetRect(outer.X, outer.Y, outer.X + outer.Width, outer.Y + outer.Height);
    return;
  }
  const float w = (x2 - x1) * scale, h = (y2 - y1) * scale;
  // With an old width of 200, scale 1.5 and rect.right 500, w is 300 and anchored text starts at x
  // = 200.
  float x = anchored ? rect.right - w : rect.left, y = anchored ? rect.bottom - h : rect.top;
  // Small jitters of the editor do not move the object.
  if (!anchored && std::fabs(x - x1) < kJitter) x = x1;
  // Each axis is judged by itself, and the limit is exclusive: with y1 at 100, a top of 102 stays
  // at 100 while 103 moves the object.
  if (!anchored && std::fabs(y - y1) < kJitter) y = y1;
  object->SetRect(x, y, x + w, y + h);
}

void CTextEditingLayer::RemoveEmptied(IAnnotation4Base* object) {
  INotePageController* controller = m_page->GetPageController();
  INotePageModel* model = m_page->GetPageModel();
  if (!controller || !model) return;
  const LONG id = GetAnnotationId(object);
  // Must be read before the removal, after which the object no longer has an index. The shape left
  // behind is added at this index to keep the stacking place.
  const int index = model->IndexOfAnnotation(id);
  CTextShape shape(ANNPROP_TEXT_SHAPE);
  CComPtr<IAnnotation4Base> frame = FrameShape(object, &shape);
  controller->RemoveAnnotation(id);
  if (!frame) return;
  // Framed text leaves its shape where the text was.
  CComPtr<IAnnotation4Base> copy = TakeReference(CloneAnnotation(frame, m_page->GetTempFileManager()));
  if (!copy) return;
  float l = 0, t = 0, r = 0, b = 0;
  // The copy takes the text object's rectangle, because the framed text may have been moved or
  // resized since it was made from the shape.
  object->GetRect(&l, &t, &r, &b);
  copy->SetRect(l, t, r, b);
  controller->AddAnnotation(controller->RegisterAnnotation(copy), index);
}

// Puts a new object on the page and opens its editor. The undo step is recorded before the object
// is added, so undoing takes the object away again. OnChar passes the typed character, OnPointerUp
// passes 0.
void CTextEditingLayer::StartEditing(IAnnotation4Base* object, UINT character) {
  INotePageController* controller = m_page->GetPageController();
  {
    // The inner block ends this redraw batch before the editor is created.
    CPageRedrawGuard batch(controller);
    controller->RecordPageState(UNDO_TEXT, false);
    controller->AddAnnotation(controller->RegisterAnnotation(object), -1);
  }
  BeginEdit(m_page->CreateTextEditor(object), object);
  if (m_editor) {
    m_editor->ReplaceTextWithChar(static_cast<char16_t>(character));
    m_editor->Show();
  }
  m_page->AddDirtyRect(WholePageRect(m_page));
}

// Only asks whether the point belongs to the editor: unlike OnPointerDown it passes false and
// wants no rectangle back.
bool CTextEditingLayer::EditorClaims(LONG x, LONG y) {
  return m_editor && m_editor->HandleMouseDown(x, y, false, nullptr);
}

void CTextEditingLayer::ShowToolbarHint() {
  if (m_editor) m_editor->FlashToolbar();
}

void CTextEditingLayer::FocusEditor() {
  if (m_editor) m_editor->SetFocus();
}

// A press the editor claims is for its text, so it must not start dragging the object out.
bool CTextEditingLayer::CanDragOut(LONG x, LONG y) { return !EditorClaims(x, y) && CPageLayer::CanDragOut(x, y); }

void CTextEditingLayer::Paint(ZDGraphicsContext* context, const RECT& clip) {
  CPageLayer::Paint(context, clip);
  // The object being drawn is not in the model yet, so nothing else paints it; it comes last to
  // lie above the layers below.
  if (m_creating) m_creating->Draw(context, 0, 0, 10000, 10000, false, m_page->GetZoom());
}

// An open editor takes every press, from any contact. Otherwise contact 0 with the text tool
// begins a new object, and the press still goes on to the layers below.
HRESULT CTextEditingLayer::OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                         LONG* capture) {
  if (m_editor) {
    RECT rect{};
    // Kept for comparison after the call: if handling the press itself closed or exchanged the
    // editor, m_editor differs and must not be ended here.
    IRichEditWrapper* editor = m_editor.Get();
    if (editor->HandleMouseDown(x, y, true, &rect)) {
      if (m_edited) {
        // Scale 1 keeps the size, so the object only follows the editor's position.
        Place(m_edited, 1.0f, rect, false);
        m_page->AddDirtyRect(WholePageRect(m_page));
      }
    } else if (m_editor.Get() == editor) {
      EndEdit();
    }
    // A click outside the text ends the edit and does nothing else.
    return S_OK;
  }
  if (contact == 0 && m_tools && m_tools->GetToolKind(0) == TOOLKIND_TEXT) {
    GetStatCollector()->Log(kUsageCreation, "sii", "start", static_cast<int>(TOOLKIND_TEXT), 0);
    ClearSelection();
    IAnnotation4Base* made = nullptr;
    m_tools->CreateAnnotation(&made, 0, nullptr);
    m_creating = TakeReference(made);
    if (m_creating) {
      if (capture) *capture = 1;
      m_creating->BeginCreate(context, x, y, flags, ZoomPercent());
    }
  }
  return CPageLayer::OnPointerDown(contact, context, flags, x, y, capture);
}

HRESULT CTextEditingLayer::OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  if (contact != 0 || !m_creating) return CPageLayer::OnPointerMove(contact, context, flags, x, y);
  RECT changed{};
  m_creating->ContinueCreate(context, x, y, ZoomPercent(), 0, &changed);
  // An empty change asks for no repaint. Otherwise a margin of 2 is added on each side: (10, 10,
  // 20, 20) becomes (8, 8, 22, 22).
  if (!IsEmpty(changed))
    m_page->AddDirtyRect(RECT{changed.left - 2, changed.top - 2, changed.right + 2, changed.bottom + 2});
  return S_OK;
}

HRESULT CTextEditingLayer::OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  if (contact != 0 || !m_creating) return CPageLayer::OnPointerUp(contact, context, flags, x, y);
  // The end of creation, as the creation layer logs it.
  GetStatCollector()->Log(kUsageCreation, "sii", "finish", static_cast<int>(TOOLKIND_TEXT), 0);
  // Taken out of the member first, so Paint stops drawing the object here once the page holds it.
  CComPtr<IAnnotation4Base> made = std::move(m_creating);
  made->EndCreate(context, x, y, ZoomPercent());
  CTextShape shape(ANNPROP_TEXT_SHAPE);
  // Framed text is just added to the page; plain text opens its editor at once, ready for typing.
  if (FrameShape(made, &shape)) {
    INotePageController* controller = m_page->GetPageController();
    controller->AddAnnotation(controller->RegisterAnnotation(made), -1);
  } else {
    StartEditing(made, 0);
  }
  return S_OK;
}

void CTextEditingLayer::OnToolChanged(LONG toolKind, LONG contact) {
  // Other contacts' tools leave the edit alone. It ends before the layers below hear of the
  // change, so they find the text already written back.
  if (contact == 0 && m_editor) EndEdit();
  CPageLayer::OnToolChanged(toolKind, contact);
}

// Locked objects, and those that are neither text nor shape, go to the layers below. A shape turns
// into framed text only under the selection tool, while text opens under any tool.
HRESULT CTextEditingLayer::OnDoubleClick(LONG x, LONG y) {
  INotePageModel* model = m_page->GetPageModel();
  if (!model) return CPageLayer::OnDoubleClick(x, y);
  LONG code = HIT_NONE;
  CComPtr<IAnnotation4Base> hit =
      TakeReference(model->HitTestAnnotations(x, y, m_page->GetZoom(), kObjectMask | HIT_BODY, &code, nullptr));
  if (!hit || HasLockFlags(hit, kLockBody)) return CPageLayer::OnDoubleClick(x, y);
  if (hit->GetKind() == ANNKIND_SHAPE && m_tools && m_tools->GetCurrentToolKind() == TOOLKIND_SELECTION)
    return FrameShapeText(hit);
  if (!IsTextAnnotation(hit)) return CPageLayer::OnDoubleClick(x, y);
  CComPtr<IAnnotation4Base> copy = TakeReference(CloneAnnotation(hit, m_page->GetTempFileManager()));
  if (!copy) return CPageLayer::OnDoubleClick(x, y);
  // The copy takes the original's place and is what gets edited, so hiding it and changing its
  // text leave the original object untouched.
  CComPtr<IRichEditWrapper> editor = m_page->ReplaceWithTextObject(hit, copy);
  BeginEdit(std::move(editor), copy);
  if (m_editor) m_editor->Show();
  return S_OK;
}

// A shape becomes framed text that keeps the shape's look, locks, link and sound.
HRESULT CTextEditingLayer::FrameShapeText(IAnnotation4Base* shape) {
  CComPtr<IAnnotation4Base> copy = TakeReference(CloneAnnotation(shape, m_page->GetTempFileManager()));
  IAnnotation4Base* made = nullptr;
  if (m_tools) m_tools->CreateDefaultTextAnnotation(&made, m_page->GetTempFileManager());
  CComPtr<IAnnotation4Base> text = TakeReference(made);
  // Checked before the page is touched: if either object is missing, the shape stays as it was.
  if (!text || !copy) return E_UNEXPECTED;
  // Preset to the whole shape, in fractions of its size.
  Gdiplus::RectF area(0, 0, 1, 1);
  ComputeShapeTextArea(copy, &area);
  text->SetProperty(CTextShape(ANNPROP_TEXT_SHAPE, shape, area.X, area.Y, area.Width, area.Height));
  float l = 0, t = 0, r = 0, b = 0;
  copy->GetRect(&l, &t, &r, &b);
  text->SetRect(l, t, r, b);
  for (LONG id : kCarriedOver) {
    std::unique_ptr<CAnnProp> value(NewPropertyValue(id));
    // A property the shape lacks is skipped, which leaves the new text's own default in force.
    if (value && copy->GetProperty(*value) == S_OK) text->SetProperty(*value);
  }
  BeginEdit(m_page->ReplaceWithTextObject(shape, text), text);
  if (m_editor) m_editor->Show();
  return S_OK;
}

HRESULT CTextEditingLayer::OnSetCursor(IPlatformServices* cursors, LONG x, LONG y) {
  if (!m_editor) return CPageLayer::OnSetCursor(cursors, x, y);
  // When the editor does not set a cursor, the layers below choose one.
  return m_editor->UpdateCursor() ? S_OK : CPageLayer::OnSetCursor(cursors, x, y);
}

// Inside the text the event stops here. Outside, the edit ends first, so the menu below acts on
// the finished object.
HRESULT CTextEditingLayer::OnContextMenu(UINT flags, LONG x, LONG y) {
  if (!m_editor) return CPageLayer::OnContextMenu(flags, x, y);
  if (EditorClaims(x, y)) return S_OK;
  EndEdit();
  return CPageLayer::OnContextMenu(flags, x, y);
}

// BeginEdit empties the selection, so the edited object is counted here as the one selected.
int CTextEditingLayer::GetSelectionCount() { return m_edited ? 1 : CPageLayer::GetSelectionCount(); }

HRESULT CTextEditingLayer::GetSelectionProperty(CAnnProp& value) {
  if (!m_editor) return CPageLayer::GetSelectionProperty(value);
  return value.GetId() == 0 ? E_NOTIMPL : m_editor->GetSelectionProperty(value);
}

// A property the editor does not take belongs to the object, not to its letters (a lock level):
// the edit ends and the property goes to the text object.
HRESULT CTextEditingLayer::SetSelectionProperty(const CAnnProp& value) {
  if (!m_editor) return CPageLayer::SetSelectionProperty(value);
  const HRESULT hr = m_editor->SetSelectionProperty(value);
  // Only E_NOTIMPL ends the edit; any other result returns with the editor still open. If the
  // object did not survive the edit, E_NOTIMPL is returned as it came.
  if (hr != E_NOTIMPL || !EndEditIntoSelection()) return hr;
  return CPageLayer::SetSelectionProperty(value);
}

// Stops at the first failure, and values set before it stay set. Unlike the single-property call,
// E_NOTIMPL is a plain failure here and the edit goes on.
HRESULT CTextEditingLayer::SetSelectionProperties(const std::vector<const CAnnProp*>& values) {
  if (!m_edited || !m_editor) return CPageLayer::SetSelectionProperties(values);
  for (const CAnnProp* value : values) {
    if (const HRESULT hr = m_editor->SetSelectionProperty(*value); FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CTextEditingLayer::SetLink(const QString& target, LONG linkArea, LONG options) {
  if (!m_edited || !m_editor) return CPageLayer::SetLink(target, linkArea, options);
  // The target goes first; if the editor refuses it, the area is not set either.
  if (const HRESULT hr = m_editor->SetSelectionProperty(CStringProp(ANNPROP_LINK, target)); FAILED(hr)) return hr;
  return m_editor->SetSelectionProperty(CLongProp(ANNPROP_LINK_AREA, linkArea));
}

// During an edit this deletes the letters selected in the editor, not the text object.
HRESULT CTextEditingLayer::DeleteSelection() {
  if (!m_edited || !m_editor) return CPageLayer::DeleteSelection();
  m_editor->DeleteSelection();
  return S_OK;
}

HRESULT CTextEditingLayer::SelectAll() {
  if (!m_edited || !m_editor) return CPageLayer::SelectAll();
  m_editor->SelectAll();
  return S_OK;
}

// Typing goes to an open editor, then to the layers below, and only if they fail does a printable
// character create a text at the point.
HRESULT CTextEditingLayer::OnChar(LONG x, LONG y, UINT character) {
  // A character that arrives while another is being handled is dropped, so it cannot create a
  // second object. The rollback resets the flag on every return.
  if (m_typing) return S_OK;
  const QScopedValueRollback<bool> typing(m_typing, true);
  if (m_editor) {
    m_editor->ReplaceTextWithChar(static_cast<char16_t>(character));
    return S_OK;
  }
  const HRESULT below = CPageLayer::OnChar(x, y, character);
  if (below >= 0 || !MakesText(character)) return below;
  IAnnotation4Base* made = nullptr;
  if (m_tools) m_tools->CreateDefaultTextAnnotation(&made, m_page->GetTempFileManager());
  CComPtr<IAnnotation4Base> text = TakeReference(made);
  if (!text) return E_UNEXPECTED;
  const RECT page = WholePageRect(m_page);
  // Right and bottom edges count as outside. A point off the page puts the text at (0, 0).
  const bool onPage = x >= page.left && x < page.right && y >= page.top && y < page.bottom;
  const float left = onPage ? x : 0, top = onPage ? y : 0;
  CTextShape shape(ANNPROP_TEXT_SHAPE);
  if (FrameShape(text, &shape)) {
    text->SetRect(left, top, left + kNewTextWidth, top + kNewTextHeight);
    CTextPropertiesPtr rich;
    if (text->GetProperty(rich) == S_OK && rich.Value()) {
      // The value read is owned here and deleted at the end of the block, after it has been set
      // back with its fixed width.
      std::unique_ptr<CTextProperties> copy(rich.Value());
      copy->SetFixedWidth(kNewTextWidth);
      text->SetProperty(CTextPropertiesPtr(copy.get()));
    }
  } else {
    CTextPropertiesPtr rich;
    float width = kNewTextWidth;
    if (text->GetProperty(rich) == S_OK && rich.Value()) {
      std::unique_ptr<CTextProperties> owned(rich.Value());
      // Plain text keeps the width of its own text properties; 200 applies only when it has none.
      width = owned->GetWidth();
    }
    text->SetRect(left, top, left + width, top + kNewTextHeight);
  }
  ClearSelection();
  StartEditing(text, character);
  return S_OK;
}

// Steps inside the editor are undone first. Once it has none left, the edit ends and the page's
// own history is used; Redo works the same way.
bool CTextEditingLayer::Undo() {
  if (m_editor && m_editor->CanUndo()) {
    m_editor->Undo();
    return true;
  }
  EndEdit();
  return CPageLayer::Undo();
}

bool CTextEditingLayer::Redo() {
  if (m_editor && m_editor->CanRedo()) {
    m_editor->Redo();
    return true;
  }
  EndEdit();
  return CPageLayer::Redo();
}

// While an editor is open, only its own history is asked.
bool CTextEditingLayer::CanUndo() { return m_editor ? m_editor->CanUndo() : CPageLayer::CanUndo(); }

bool CTextEditingLayer::CanRedo() { return m_editor ? m_editor->CanRedo() : CPageLayer::CanRedo(); }
