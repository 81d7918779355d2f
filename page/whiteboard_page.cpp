// The whiteboard page: its layout for the zoom modes, the view transform, the move throttle, the
// invalidate batches, the "Extend Page" button, paging keys, and the forwarding to its chain and
// its host.
#include "page/whiteboard_page.h"

#include <algorithm>
#include <cstdlib>

#include "Source/Main Executable/interfaces/platform_services.h"
#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "annotations/annotation_utils.h"
#include "core/files/rounding.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_pen.h"
#include "core/zd/zd_text.h"
#include "document/page_controller.h"
#include "document/ui_state.h"
#include "document/undo_kinds.h"
#include "page/layers/foreground_layer.h"
#include "page/layers/lens_layer.h"
#include "page/layers/page_layer.h"
#include "page/layers/show_links_layer.h"
#include "page/layers/text_editing_layer.h"
#include "page/selection/selected_annotations.h"
#include "platform/win/display_facts.h"
#include "view/interfaces/ink_recognizer.h"
#include "view/interfaces/page_parent.h"
#include "view/interfaces/rich_edit_wrapper.h"

namespace {

// The UI state's GetZoom answers one of these two negative modes or else a percentage, which
// Relayout divides by 100: 150 becomes a zoom of 1.5.
constexpr int kZoomFitPage = -2;
constexpr int kZoomFitWidth = -1;
// The floor for the two fitting modes. A percentage from the UI state is used as it comes.
constexpr float kSmallestZoom = 0.25f;
// The bottom band in which the "Extend Page" button shows, and what a press on it adds.
constexpr LONG kButtonBand = 25;
// In client pixels, like the whole button rectangle, whereas kButtonBand is compared with page
// units. The two hold the same number but do not scale together.
constexpr LONG kButtonHeight = 25;
constexpr LONG kExtendStep = 200;
// Page units. Relayout also uses it as the tolerance before it cuts a page that is higher than the
// window shows.
constexpr LONG kShadeBottomSlack = 30;
// Client pixels. It also stands in for the label's width until the label has been measured.
constexpr int kLabelMinimumWidth = 120;
// Lock bit 16: the body does not select, and texts are not edited in place.
constexpr LONG kLockSelectBody = 16;
constexpr int kCursorNoEntry = 3, kCursorExtend = 4;
// Moves within this distance (|dx| + |dy|) never reach the layers; late ones must go further.
constexpr LONG kSmallMove = 3;
// With late events a distance of 200 is still dropped and 201 goes through.
constexpr LONG kLateMove = 200;
constexpr UINT kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;
constexpr UINT kCharSpace = 32, kCharBackspace = 8;
constexpr Gdiplus::ARGB kLabelGrey = 0xFFB4B4B4, kLabelBlue = 0xFF0000FF, kLabelWhite = 0xFFFFFFFF;

// Inverted rectangles count as empty too, so RECT{} and any rectangle without area both mean
// "nothing here".
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// An empty operand is left out instead of being merged. Otherwise a batch starting from RECT{}
// would pull every repaint to the origin: {0,0,0,0} with {100,100,200,200} gives the second
// rectangle, not {0,0,200,200}.
RECT Union(const RECT& a, const RECT& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

LONG Rounded(float value) { return static_cast<LONG>(RoundToInt(value)); }

// Relayout compares the page height with this bounded value, so a window that shows more than the
// tallest page does not ask again and again for a height the page cannot have.
float ClampedHeight(float height) {
  if (height <= kMinPageHeight) return kMinPageHeight;
  if (height > kMaxPageHeight) return kMaxPageHeight;
  return height;
}

}  // namespace

// Answers null when there is no memory for the page object. The page has no layers until
// Initialize has run; before that the forwarding methods give their "no chain" answers.
IWhiteboardPage3* CreateWhiteboardPage(const QString& memoryText, const QString& labelText) {
  return new (std::nothrow) CWhiteboardPage(memoryText, labelText);
}

CWhiteboardPage::CWhiteboardPage(const QString& memoryText, const QString& labelText)
    : m_labelFont(std::make_unique<ZDFont>(QStringLiteral("Arial"), 10.5f, 4, Gdiplus::UnitPixel)),
      m_labelText(labelText),
      m_memoryText(memoryText) {}

CWhiteboardPage::~CWhiteboardPage() {
  // The head is the one layer deleted here; the chain's other pointers are merely dropped, and the
  // reset leaves none of them dangling for the rest of the destruction.
  delete m_chain.head;
  m_chain = CLayerChain{};
  // A move batch left open by a contact that is still down ends here without repainting: the
  // page's pixels go with it.
  m_moveBatch = false;
  // With the depth at zero, an EndInvalidateBatch that still arrives returns at once and reports
  // nothing to the parent.
  m_batchDepth = 0;
}

// Has to run before the page can paint or take input. Calling it again swaps all services and
// builds a new chain, so layer pointers taken from the earlier chain are dead afterwards.
HRESULT CWhiteboardPage::Initialize(HWND windowInfo, IPlatformServices* platform, IPageParent* parent,
                                    IToolManager* tools, IDocumentUIState* uiState, INotePageModel* model,
                                    INotePageController* controller, ITempFileManager* files) {
  m_platform = platform;
  m_parent = parent;
  m_tools = tools;
  m_uiState = uiState;
  m_model = model;
  m_controller = controller;
  m_files = files;
  delete m_chain.head;
  // Filled before the chain is built, because BuildLayerChain takes the window, the tools, the UI
  // state and this page from it.
  m_hosts = CLayerHosts{windowInfo, tools, uiState, this};
  m_chain = BuildLayerChain(m_hosts);
  return S_OK;
}

void CWhiteboardPage::SetTexts(const QString& memoryText, const QString& labelText) {
  m_memoryText = memoryText;
  m_labelText = labelText;
  // Zero means "not measured". Measuring needs a graphics context, so it waits for the next Draw
  // or DrawOverContent.
  m_labelWidth = 0;
}

// --- geometry ---

LONG CWhiteboardPage::PageHeight() const { return m_model ? m_model->GetPageHeight() : kMinPageHeight; }

// Page units. Without a UI state the answer is an empty rectangle at the origin.
RECT CWhiteboardPage::VisibleRect() const {
  RECT visible{};
  if (m_uiState) m_uiState->GetVisibleRect(&visible);
  return visible;
}

// Maps page units to client pixels as (page - visible corner) * zoom: with zoom 2 and a visible
// left of 100, page x 150 lands on pixel 100. It adds to the transform already on the context, so
// callers that go on using the context bracket it with CSaveTransform.
void CWhiteboardPage::ApplyViewTransform(ZDGraphicsContext* context) {
  if (!m_uiState || !context) return;
  const RECT visible = VisibleRect();
  context->TranslateTransform(-static_cast<float>(visible.left) * m_zoom, -static_cast<float>(visible.top) * m_zoom);
  context->ScaleTransform(m_zoom, m_zoom);
  if (m_uiState->IsAntiAliasing()) context->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
}

// True when a shade exists and its lower edge is less than 30 units above the page's end or beyond
// it: on a page 1200 high, from 1171 on. The button then gives way to the shade.
bool CWhiteboardPage::ShadeReachesBottom() {
  if (!m_model) return false;
  LONG left = 0, top = 0, right = 0, bottom = 0;
  return m_model->GetScreenShade(&left, &top, &right, &bottom) != 0 && bottom > PageHeight() - kShadeBottomSlack;
}

// In page units: on a page 1200 high the view has to end at 1176 or lower down.
bool CWhiteboardPage::VisibleEndsNearBottom() { return VisibleRect().bottom > PageHeight() - kButtonBand; }

// The button's place in client pixels, centred at the bottom; empty when it cannot show at all, as
// in the fit-page mode. With a client area of 800 by 600, a label width of 120 and no horizontal
// scroll bar it is {340, 573, 460, 598}. Whether the view is scrolled far enough down is for the
// callers to test.
RECT CWhiteboardPage::ExtendButtonRect() const {
  if (!m_windowButton || !m_uiState || m_uiState->GetZoom() == kZoomFitPage) return RECT{};
  const LONG width = std::max(m_labelWidth, kLabelMinimumWidth);
  LONG bottom = m_clientHeight;
  // m_clientHeight is the full height handed to SetClientSize, so room for the bar is taken off
  // here: with a bar of 17 pixels, 600 becomes 566.
  if (m_horizontalScroll) bottom -= 2 * GetSystemMetrics(SM_CYHSCROLL);
  bottom -= 2;
  const LONG left = (m_clientWidth - width) / 2;
  return RECT{left, bottom - kButtonHeight, left + width, bottom};
}

// Painting relies on this answer alone. It combines the client-pixel rectangle with the two tests
// in page units, so it changes with scrolling, zoom, page height and shade.
bool CWhiteboardPage::HasExtendButton() {
  return !IsEmpty(ExtendButtonRect()) && VisibleEndsNearBottom() && !ShadeReachesBottom();
}

// Takes client pixels. The right and bottom edges lie outside, as usual for a RECT, and an empty
// button contains no point.
bool CWhiteboardPage::InExtendButton(LONG x, LONG y) {
  const RECT button = ExtendButtonRect();
  return !IsEmpty(button) && x >= button.left && x < button.right && y >= button.top && y < button.bottom;
}

// --- painting ---

void CWhiteboardPage::MeasureLabel(ZDGraphicsContext* context) {
  Gdiplus::RectF box;
  // QString holds UTF-16, as wchar_t does on Windows, so the text passes without conversion and
  // its size counts the same units.
  context->MeasureString(reinterpret_cast<LPCWSTR>(m_labelText.utf16()), static_cast<INT>(m_labelText.size()),
                         m_labelFont.get(), Gdiplus::PointF(0, 0), &box);
  // Never below 120, so the result cannot be mistaken for the zero that asks for measuring, and
  // the label is laid out once per text.
  m_labelWidth = std::max(kLabelMinimumWidth, static_cast<int>(box.Width));
}

// The rectangle is in page units: the caller must have put the page's scale on the context before
// the clip is set. It also has to make sure that the chain exists.
void CWhiteboardPage::PaintChain(ZDGraphicsContext* context, const RECT& rect) {
  context->SetClipRect(Gdiplus::RectF(static_cast<float>(rect.left), static_cast<float>(rect.top),
                                      static_cast<float>(rect.right - rect.left),
                                      static_cast<float>(rect.bottom - rect.top)));
  m_chain.head->Paint(context, rect);
}

// Paints the page and the button in one go for a repaint rectangle in page units. DrawContent and
// DrawOverContent split the same work for a host that keeps the content apart from what lies over
// it.
void CWhiteboardPage::Draw(ZDGraphicsContext* context, const RECT& rect) {
  if (!context) return;
  CSaveTransform saved(context);
  if (rect.right - rect.left < 1 || rect.bottom - rect.top < 1) return;
  if (m_labelWidth == 0) MeasureLabel(context);
  if (m_uiState && m_chain.head) {
    // This inner scope ends before the button is drawn: the layers paint in page units, the button
    // in client pixels.
    CSaveTransform page(context);
    ApplyViewTransform(context);
    PaintChain(context, rect);
  }
  DrawExtendButton(context, rect);
}

// Scales but does not translate, so page point (0, 0) lands on the context's own origin wherever
// the view is scrolled. The button is left to DrawOverContent, since it stays fixed to the window.
void CWhiteboardPage::DrawContent(ZDGraphicsContext* context, const RECT& rect) {
  if (!context || !m_uiState || !m_chain.head) return;
  if (rect.right - rect.left < 1 || rect.bottom - rect.top < 1) return;
  CSaveTransform saved(context);
  context->ScaleTransform(m_zoom, m_zoom);
  if (m_uiState->IsAntiAliasing()) context->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  PaintChain(context, rect);
  // Lifts the clip that PaintChain set, so that it does not restrict what the caller draws next.
  context->ResetClip();
}

// The counterpart of DrawContent: just the button, in client pixels. The rectangle is still in
// page units; DrawExtendButton converts its lower edge itself.
void CWhiteboardPage::DrawOverContent(ZDGraphicsContext* context, const RECT& rect) {
  if (!context || rect.right - rect.left < 1 || rect.bottom - rect.top < 1) return;
  CSaveTransform saved(context);
  if (m_labelWidth == 0) MeasureLabel(context);
  DrawExtendButton(context, rect);
}

// Tells whether the layers currently paint something that is not lasting page content: a
// selection, a text being edited, link marks or a hover mark.
bool CWhiteboardPage::DrawsPassingMarks() {
  const CForegroundLayer* foreground = m_chain.foreground;
  return GetSelectionCount() != 0 || IsEditingText() || IsShowingLinks() || (foreground && foreground->IsHovering());
}

void CWhiteboardPage::DrawExtendButton(ZDGraphicsContext* context, const RECT& rect) {
  if (!HasExtendButton()) return;
  const RECT button = ExtendButtonRect();
  // A repaint that ends above the button leaves its pixels alone: laying the label out would cost
  // more than the rest of a small repaint.
  const float rectBottom = (static_cast<float>(rect.bottom) - static_cast<float>(VisibleRect().top)) * m_zoom;
  // The repaint's lower edge is converted to client pixels first: page bottom 300 with a visible
  // top of 100 and zoom 2 gives 400, which is then compared with the button's top.
  if (rectBottom < static_cast<float>(button.top)) return;
  Gdiplus::ARGB colour = kLabelBlue;
  // At the greatest height a press adds nothing, so the label is grey whatever the background;
  // OnSetCursor shows the matching no-entry cursor.
  if (PageHeight() >= kMaxPageHeight) {
    colour = kLabelGrey;
  } else if (m_model && (m_model->GetBackgroundColor() == 0xFF0000 || m_model->GetBackgroundColor() == 0)) {
    colour = kLabelWhite;  // blue on a blue or black page would not show
  }
  ZDSolidBrush brush(colour);
  ZDStringFormat format(1);
  format.SetAlignment(Gdiplus::StringAlignmentCenter);
  context->DrawStringInRect(
      reinterpret_cast<LPCWSTR>(m_labelText.utf16()), static_cast<INT>(m_labelText.size()), m_labelFont.get(),
      Gdiplus::RectF(static_cast<float>(button.left), static_cast<float>(button.top),
                     static_cast<float>(button.right - button.left), static_cast<float>(button.bottom - button.top)),
      &format, &brush);
}

// --- pointer ---

bool CWhiteboardPage::CanDragOut(LONG x, LONG y) {
  if (m_uiState) m_uiState->NotifyWhiteboardActivated();
  // A press on the button is meant for extending the page, so no drag may start there even if an
  // object lies beneath.
  if (VisibleEndsNearBottom() && InExtendButton(x, y)) return false;
  return m_chain.head ? m_chain.head->CanDragOut(x, y) : false;
}

// The point goes to the layers in client pixels as it came; the context carries the view transform
// so that they can draw in page units.
HRESULT CWhiteboardPage::BeginDragOut(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  if (!m_chain.head) return E_FAIL;
  CSaveTransform saved(context);
  ApplyViewTransform(context);
  return m_chain.head->BeginDragOut(contact, context, flags, x, y);
}

HRESULT CWhiteboardPage::OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                       LONG* capture) {
  // Cleared before anything can return, so the failure path and a press on the button both report
  // no capture.
  if (capture) *capture = 0;
  if (!m_uiState || !m_chain.head) return E_FAIL;
  // The move throttle measures from here, so the first move after a press is judged by its
  // distance from the press.
  m_lastPoint = POINT{x, y};
  m_uiState->NotifyWhiteboardActivated();
  // Tested before the layers are asked: otherwise a press on the button would also draw or select
  // on the page beneath it.
  if (!ShadeReachesBottom() && VisibleEndsNearBottom() && InExtendButton(x, y)) {
    ExtendPage(kExtendStep, true);
    return S_OK;
  }
  // The layers are given a valid pointer even when the caller does not want the answer.
  LONG ignored = 0;
  CSaveTransform saved(context);
  ApplyViewTransform(context);
  return m_chain.head->OnPointerDown(contact, context, flags, x, y, capture ? capture : &ignored);
}

HRESULT CWhiteboardPage::OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  HRESULT hr = E_FAIL;
  if (m_chain.head) {
    CSaveTransform saved(context);
    ApplyViewTransform(context);
    hr = m_chain.head->OnPointerUp(contact, context, flags, x, y);
  }
  // Closed after the layers have handled the release, so that what they report still joins the
  // batch and repaints together with the queued moves. It also runs without a chain, so a batch
  // cannot outlast the contact's release.
  CloseMoveBatch();
  return hr;
}

// Throttles moves by distance and lateness. Ages below 5 repaint at once, 5 to 9 leave an open
// batch as it is, and from 10 on repaints are collected; the gap keeps the batch from flipping at
// each event. At age 12 a move of 5 still reaches the layers; at age 16 it is dropped.
HRESULT CWhiteboardPage::OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                       DWORD age) {
  // Measured from the last point passed on, not from the last event. Small moves therefore add up:
  // three moves of one pixel in the same direction give 0 + 3, and the third goes through.
  const LONG distance = std::labs(x - m_lastPoint.x) + std::labs(y - m_lastPoint.y);
  bool dropped = distance < kSmallMove;
  if (age < 5) {
    // Comes before the distance test, so even a tiny move that is itself dropped releases the
    // repaints held back earlier.
    CloseMoveBatch();
  } else if (age >= 10) {
    // Events queue up: repaints wait for the queue to catch up, and only large moves go on.
    OpenMoveBatch();
    // Replaces the small-move test instead of adding to it, as the larger distance includes the
    // smaller.
    if (age >= 15) dropped = distance <= kLateMove;
  }
  if (dropped) return S_OK;
  // Updated just for moves that go on; storing dropped points as well would let a slow stroke
  // vanish entirely.
  m_lastPoint = POINT{x, y};
  if (!m_chain.head) return E_FAIL;
  CSaveTransform saved(context);
  ApplyViewTransform(context);
  return m_chain.head->OnPointerMove(contact, context, flags, x, y);
}

// However many late moves arrive, they take a single level of the nested batch count, which
// CloseMoveBatch gives back once.
void CWhiteboardPage::OpenMoveBatch() {
  if (m_moveBatch) return;
  m_moveBatch = true;
  BeginInvalidateBatch();
}

// Does nothing when no move batch is open, so batches begun by others keep their level.
void CWhiteboardPage::CloseMoveBatch() {
  if (!m_moveBatch) return;
  m_moveBatch = false;
  EndInvalidateBatch();
}

HRESULT CWhiteboardPage::OnSetCursor(LONG x, LONG y) {
  if (!m_uiState) return E_FAIL;
  // The same three conditions as in OnPointerDown, so the cursor promises the button exactly where
  // a press reaches it. The layers are not asked there.
  if (VisibleEndsNearBottom() && !ShadeReachesBottom() && InExtendButton(x, y)) {
    if (m_platform) m_platform->SetCursorType(PageHeight() < kMaxPageHeight ? kCursorExtend : kCursorNoEntry);
    return S_OK;
  }
  return m_chain.head ? m_chain.head->OnSetCursor(m_platform, x, y) : E_FAIL;
}

HRESULT CWhiteboardPage::OnDoubleClick(LONG x, LONG y) {
  return m_chain.head ? m_chain.head->OnDoubleClick(x, y) : E_NOTIMPL;
}

HRESULT CWhiteboardPage::OnContextMenu(UINT flags, LONG x, LONG y) {
  return m_chain.head ? m_chain.head->OnContextMenu(flags, x, y) : E_NOTIMPL;
}

void CWhiteboardPage::OnToolChanged(LONG toolKind, LONG contact) {
  if (m_chain.head) m_chain.head->OnToolChanged(toolKind, contact);
}

void CWhiteboardPage::CancelContact(LONG contact) {
  if (m_chain.head) m_chain.head->OnContactCancelled(contact);
  // The moves it queued are not coming; what the layers reported repaints now.
  CloseMoveBatch();
}

HRESULT CWhiteboardPage::OnAppActivate(BYTE active) {
  return m_chain.head ? m_chain.head->OnAppActivate(active) : E_FAIL;
}

// --- drag and drop ---

void CWhiteboardPage::OnDragEnter(LONG dropKind, ZDImage* dragImage, BYTE copy, LONG x, LONG y) {
  if (m_chain.head) m_chain.head->OnDragEnter(dropKind, dragImage, copy, x, y);
}

void CWhiteboardPage::OnDragLeave() {
  if (m_chain.head) m_chain.head->OnDragLeave();
}

// Without a chain the page refuses drops.
bool CWhiteboardPage::OnDragOver(LONG dropKind, BYTE copy, LONG x, LONG y) {
  return m_chain.head ? m_chain.head->OnDragOver(dropKind, copy, x, y) : false;
}

bool CWhiteboardPage::CanAcceptDrop(LONG dropKind, LONG x, LONG y) {
  return m_chain.head ? m_chain.head->CanAcceptDrop(dropKind, x, y) : false;
}

HRESULT CWhiteboardPage::OnDrop(LONG dropKind, LONG x, LONG y, const std::vector<CFilePath>& files) {
  return m_chain.head ? m_chain.head->OnDrop(dropKind, x, y, files) : E_NOTIMPL;
}

POINT CWhiteboardPage::GetDropPosition(LONG x, LONG y) {
  return m_chain.head ? m_chain.head->GetDropPosition(x, y) : POINT{0, 0};
}

bool CWhiteboardPage::OnDropMove(LONG x, LONG y) { return m_chain.head ? m_chain.head->OnDropMove(x, y) : false; }

// --- selection: the chain's answers, and the selection's own operations ---

HRESULT CWhiteboardPage::GetSelectionProperty(CAnnProp& value) {
  return m_chain.head ? m_chain.head->GetSelectionProperty(value) : E_NOTIMPL;
}

HRESULT CWhiteboardPage::SetSelectionProperty(const CAnnProp& value) {
  return m_chain.head ? m_chain.head->SetSelectionProperty(value) : E_NOTIMPL;
}

HRESULT CWhiteboardPage::SetSelectionProperties(const std::vector<const CAnnProp*>& values) {
  return m_chain.head ? m_chain.head->SetSelectionProperties(values) : E_NOTIMPL;
}

HRESULT CWhiteboardPage::SetLink(const QString& target, LONG linkArea, LONG options) {
  return m_chain.head ? m_chain.head->SetLink(target, linkArea, options) : E_NOTIMPL;
}

HRESULT CWhiteboardPage::DeleteSelection() { return m_chain.head ? m_chain.head->DeleteSelection() : E_NOTIMPL; }

HRESULT CWhiteboardPage::SelectAll() { return m_chain.head ? m_chain.head->SelectAll() : E_NOTIMPL; }

HRESULT CWhiteboardPage::SelectAllLocked() { return m_chain.head ? m_chain.head->SelectAllLocked() : E_NOTIMPL; }

void CWhiteboardPage::SelectByIdList(const std::vector<LONG>& ids) {
  if (m_chain.head) m_chain.head->SelectByIdList(ids);
}

// Zero also stands for a page without layers, so callers need not test for the chain first.
int CWhiteboardPage::GetSelectionCount() { return m_chain.head ? m_chain.head->GetSelectionCount() : 0; }

bool CWhiteboardPage::SelectionHasLockFlags(LONG mask, BYTE exact) {
  return m_chain.head ? m_chain.head->SelectionHasLockFlags(mask, exact) : false;
}

bool CWhiteboardPage::SelectionIsInfiniteCloner() {
  return m_chain.head ? m_chain.head->SelectionIsInfiniteCloner() : false;
}

bool CWhiteboardPage::TakeFlashDragFlag() { return m_chain.head ? m_chain.head->TakeFlashDragFlag() : false; }

// The selection's own operations answer E_NOTIMPL (false, nothing) while the page has none.
#define PAGE_SELECTION_CALL(call, none)                  \
  do {                                                   \
    ISelectedAnnotations* selection = m_chain.selection; \
    return selection ? selection->call : none;           \
  } while (false)

// Flip is offered while a text is edited (the edited text counts as the selection): the edit ends
// and the text object is flipped.
HRESULT CWhiteboardPage::FlipSelection(LONG mirrorPropertyId) {
  if (m_chain.text) m_chain.text->EndEditIntoSelection();
  PAGE_SELECTION_CALL(Flip(mirrorPropertyId), E_NOTIMPL);
}
HRESULT CWhiteboardPage::CloneSelection() {
  // Unlike the neighbouring operations this answers S_OK even when there is no selection object.
  if (m_chain.selection) m_chain.selection->Clone();
  return S_OK;
}
HRESULT CWhiteboardPage::RecognizeSelectionAs(int index, const QString& text) {
  PAGE_SELECTION_CALL(RecognizeAs(index, text), E_NOTIMPL);
}
HRESULT CWhiteboardPage::RecognizeSelection() { PAGE_SELECTION_CALL(Recognize(), E_NOTIMPL); }
HRESULT CWhiteboardPage::GroupSelection() { PAGE_SELECTION_CALL(Group(), E_NOTIMPL); }
HRESULT CWhiteboardPage::UngroupSelection() { PAGE_SELECTION_CALL(Ungroup(), E_NOTIMPL); }
HRESULT CWhiteboardPage::MoveSelectionToFront() { PAGE_SELECTION_CALL(MoveToFront(), E_NOTIMPL); }
HRESULT CWhiteboardPage::MoveSelectionToBack() { PAGE_SELECTION_CALL(MoveToBack(), E_NOTIMPL); }
HRESULT CWhiteboardPage::MoveSelectionForward() { PAGE_SELECTION_CALL(MoveForward(), E_NOTIMPL); }
HRESULT CWhiteboardPage::MoveSelectionBackward() { PAGE_SELECTION_CALL(MoveBackward(), E_NOTIMPL); }
HRESULT CWhiteboardPage::MakeSelectionBackgroundTransparent() {
  PAGE_SELECTION_CALL(MakeBackgroundTransparent(), E_NOTIMPL);
}
HRESULT CWhiteboardPage::ShowSelectionProperties() { PAGE_SELECTION_CALL(ShowProperties(), E_NOTIMPL); }
// The default is true here: a missing selection has nothing to edit.
bool CWhiteboardPage::SelectionHasNoEditableProperties() { PAGE_SELECTION_CALL(HasNoEditableProperties(), true); }
bool CWhiteboardPage::SelectionHasSoundOnObjectClick() { PAGE_SELECTION_CALL(HasSoundOnObjectClick(), false); }
bool CWhiteboardPage::SelectionHasLinkOnObjectClick() { PAGE_SELECTION_CALL(HasLinkOnObjectClick(), false); }
bool CWhiteboardPage::SelectionContainsFlash() { PAGE_SELECTION_CALL(ContainsFlash(), false); }
bool CWhiteboardPage::SelectionContainsFlashVideo() { PAGE_SELECTION_CALL(ContainsFlashVideo(), false); }
bool CWhiteboardPage::SelectionContainsFlashObject() { PAGE_SELECTION_CALL(ContainsFlashObject(), false); }
bool CWhiteboardPage::CanMoveSelectionForward() { PAGE_SELECTION_CALL(CanMoveForward(), false); }
bool CWhiteboardPage::CanMoveSelectionBackward() { PAGE_SELECTION_CALL(CanMoveBackward(), false); }
bool CWhiteboardPage::CanMoveSelectionToBack() { PAGE_SELECTION_CALL(CanMoveToBack(), false); }
bool CWhiteboardPage::CanMoveSelectionToFront() { PAGE_SELECTION_CALL(CanMoveToFront(), false); }
bool CWhiteboardPage::CanGroupSelection() { PAGE_SELECTION_CALL(CanGroup(), false); }
bool CWhiteboardPage::CanUngroupSelection() { PAGE_SELECTION_CALL(CanUngroup(), false); }
bool CWhiteboardPage::CanRecognizeSelection() { PAGE_SELECTION_CALL(CanRecognize(), false); }

#undef PAGE_SELECTION_CALL

void CWhiteboardPage::GetSelectionKinds(std::vector<LONG>* kinds) {
  // Without a selection object the list stays as the caller passed it, so it should come in empty.
  if (m_chain.selection) m_chain.selection->GetKinds(kinds);
}

void CWhiteboardPage::GetSelectedAnnotationList(std::vector<IAnnotation4Base*>* objects) {
  if (m_chain.selection) m_chain.selection->GetAnnotations(objects);
}

HRESULT CWhiteboardPage::InvalidateSelection() {
  if (m_chain.selection) m_chain.selection->InvalidateSelection();
  return S_OK;
}

HRESULT CWhiteboardPage::RefreshSelectionAndText() { return InvalidateSelection(); }

bool CWhiteboardPage::CanEditSelectionText() {
  // A count of zero passes as well: this test asks for "not several", not for "exactly one".
  return GetSelectionCount() < 2 && !SelectionHasLockFlags(kLockSelectBody, false) && !IsEditingText();
}

bool CWhiteboardPage::CanEditSelectionProperties() { return CanEditSelectionText() && !SelectionContainsFlashObject(); }

HRESULT CWhiteboardPage::EndTextEditing() {
  // The edit ends before the selection is cleared, so that whatever the finished edit leaves
  // selected is cleared too.
  FinishTextEditing();
  if (m_chain.selection) m_chain.selection->Clear();
  return S_OK;
}

HRESULT CWhiteboardPage::CheckSpellingOfSelection() {
  std::vector<LONG> ids;
  // Collected first, because EndTextEditing clears the selection the ids come from. An empty list
  // is still handed to the host.
  if (m_chain.selection) m_chain.selection->GetSpellCheckObjects(&ids);
  if (!ids.empty()) EndTextEditing();
  CheckSpelling(ids);
  return S_OK;
}

// Works for exactly one text object that is not locked. The edit runs on a clone, which takes the
// original's place on the page under an id of its own; the original object is not the one being
// edited.
void CWhiteboardPage::EditSelectedText() {
  std::vector<LONG> ids;
  if (m_chain.selection) m_chain.selection->GetSpellCheckObjects(&ids);
  if (ids.size() != 1 || SelectionHasLockFlags(kLockSelectBody, false) || !m_model) return;
  CComPtr<IAnnotation4Base> object = TakeReference(m_model->GetAnnotationById(ids.front()));
  if (!object) return;
  CComPtr<IAnnotation4Base> copy = TakeReference(CloneAnnotation(object, m_files));
  if (!copy) return;
  CComPtr<IRichEditWrapper> editor = ReplaceWithTextObject(object, copy);
  if (m_chain.text) m_chain.text->BeginEdit(std::move(editor), copy);
}

// True when an edit was open and ended with an object; false without a text layer or when EndEdit
// answers null.
bool CWhiteboardPage::FinishTextEditing() { return m_chain.text && m_chain.text->EndEdit() != nullptr; }

bool CWhiteboardPage::IsEditingText() { return m_chain.text && m_chain.text->IsEditing(); }

// --- links ---

// Mode 0 hides the marks but keeps their rectangle, so the next InvalidateLinkMarks wipes them.
HRESULT CWhiteboardPage::ShowAllLinks(DWORD mode) {
  if (!m_chain.links) return S_OK;
  if (mode == 0) {
    m_chain.links->ClearLinks();
  } else {
    m_linkMarks = m_chain.links->ShowLinks(mode);
  }
  return S_OK;
}

bool CWhiteboardPage::IsShowingLinks() { return m_chain.links && m_chain.links->IsShowing(); }

bool CWhiteboardPage::PageHasLinks() { return m_chain.links && m_chain.links->HasLinks(); }

HRESULT CWhiteboardPage::InvalidateLinkMarks() {
  // Goes through AddDirtyRect, so it joins an open batch, and an empty rectangle, as before any
  // marks were shown, repaints nothing.
  AddDirtyRect(m_linkMarks);
  return S_OK;
}

// --- layout ---

void CWhiteboardPage::SetClientSize(int width, int height) {
  // The edit ends before the zoom or the view can move under its editor, and also when the new
  // size is then ignored.
  FinishTextEditing();
  // A minimised window has size zero: the last layout stays, so zoom and view are unchanged when
  // it is restored.
  if (width == 0 || height == 0) return;
  m_clientWidth = width;
  m_clientHeight = height;
  Relayout(false);
}

void CWhiteboardPage::SetPageHeight(LONG height) {
  // Fitting a tall, narrow window would ask for more: the page stays within its bounds.
  if (m_controller) m_controller->SetPageHeight(std::clamp<LONG>(height, kMinPageHeight, kMaxPageHeight));
}

// Derives zoom, page height, horizontal scroll flag and visible rectangle from the client size, in
// that order, as each step uses the ones before. With shrink false the page height can grow to
// fill the window but is not cut; with true, spare height at the bottom may go.
void CWhiteboardPage::Relayout(bool shrink) {
  if (!m_uiState || !m_model) return;
  float w = static_cast<float>(m_clientWidth);
  float h = static_cast<float>(m_clientHeight);
  // Full screen shows no vertical scroll bar.
  if (!m_uiState->IsFullScreen()) w -= static_cast<float>(GetSystemMetrics(SM_CXVSCROLL));
  const float scrollBar = static_cast<float>(GetSystemMetrics(SM_CYHSCROLL));
  m_horizontalScroll = false;
  // The height before any change below. PlaceVisibleRect needs it to judge the present scroll
  // position, and the shade test must see the page the shade was laid on.
  const LONG startHeight = PageHeight();
  LONG shadeLeft = 0, shadeTop = 0, shadeRight = 0, shadeBottom = 0;
  const LONG shadeType = m_model->GetScreenShade(&shadeLeft, &shadeTop, &shadeRight, &shadeBottom);
  const bool shadeToBottom = shadeType != 0 && shadeBottom >= startHeight;

  const int mode = m_uiState->GetZoom();
  if (mode == kZoomFitPage) {
    // When shrinking, the content decides how much has to fit, so empty height below it does not
    // keep the zoom small.
    const float pageHeight = static_cast<float>(shrink ? m_model->GetContentHeight() : startHeight);
    // The smaller ratio makes both width and height fit: ratios of 0.5 and 0.75 give 0.5. Below
    // 0.25 the floor wins and the page no longer fits entirely.
    m_zoom = std::max(std::min(w / kPageWidth, h / pageHeight), kSmallestZoom);
    const float fitted = h / m_zoom;
    // When the width limits the zoom, height is left over and the page grows into it: a window 900
    // high at zoom 0.5 shows 1800 units, so a page of 1200 becomes 1800, within the bounds
    // SetPageHeight keeps.
    if (fitted > pageHeight || shrink) SetPageHeight(Rounded(fitted));
  } else if (mode == kZoomFitWidth) {
    m_zoom = w / kPageWidth;
    if (m_zoom <= kSmallestZoom) m_zoom = kSmallestZoom;
    const float shown = ClampedHeight(h / m_zoom);
    if (static_cast<float>(PageHeight()) < shown) {
      SetPageHeight(Rounded(shown));
    } else if (shrink && static_cast<float>(PageHeight()) > shown + kShadeBottomSlack) {
      SetPageHeight(static_cast<LONG>(shown));
    }
    // At an exact width fit both sides are equal. The page is wider than the window here when the
    // zoom floor has taken over, and the 10 pixels absorb small differences.
    if (w + 10 < kPageWidth * m_zoom) {
      h -= scrollBar;
      m_horizontalScroll = true;
    }
  } else {
    m_zoom = static_cast<float>(mode) / 100.0f;
    float shownHeight = h / m_zoom;
    if (w / m_zoom < kPageWidth) {
      h -= scrollBar;
      // The bar takes its height from the window in pixels, so the same loss has to be taken off
      // the shown height in page units.
      shownHeight -= scrollBar / m_zoom;
      m_horizontalScroll = true;
    }
    const float shown = ClampedHeight(shownHeight);
    if (static_cast<float>(PageHeight()) < shown) {
      SetPageHeight(Rounded(shown));
    } else if (shrink && static_cast<float>(PageHeight()) > shown + kShadeBottomSlack) {
      // Unlike the width fit, this leaves 30 units of page below the view: with 1200 shown, a page
      // of 1300 is cut to 1230.
      SetPageHeight(Rounded(shown + kShadeBottomSlack));
    }
  }
  // Runs after the height is settled, with the window size less its scroll bars; the zoom it
  // divides by is already the new one.
  PlaceVisibleRect(w, h, startHeight);
  if (shadeToBottom && m_controller) {
    // A shade that covered the page down to its end is stretched or cut to the new height, so that
    // growth does not uncover a strip below it.
    m_controller->SetScreenShade(shadeLeft, shadeTop, shadeRight, PageHeight(), shadeType, true);
  }
}

// Keeps the scroll position where it can and moves it just as far as the page's edges demand.
// Takes client pixels; Relayout has already tested the UI state.
void CWhiteboardPage::PlaceVisibleRect(float width, float height, LONG startHeight) {
  const LONG pageHeight = PageHeight();
  LONG shownWidth = Rounded(width / m_zoom);
  // Rounding can leave the width a unit or two off. Treated as equal, the page neither shifts
  // sideways nor shows a sliver beside it.
  if (shownWidth >= kPageWidth - 2 && shownWidth <= kPageWidth + 2) shownWidth = kPageWidth;
  LONG shownHeight = Rounded(height / m_zoom);
  if (std::labs(shownHeight - pageHeight) <= 2) shownHeight = pageHeight;

  const RECT current = VisibleRect();
  LONG left = current.left, top = current.top;
  if (left + shownWidth > kPageWidth) left = kPageWidth - shownWidth;
  if (left < 0) left = 0;
  // Held against the old height first: with 600 units shown on a page of 1200, a top of 700
  // becomes 600. A change of height is handled further down.
  if (top + shownHeight > startHeight) top = startHeight - shownHeight;
  if (top < 0) top = 0;
  // A window wider than the page gives a negative left: 200 units to spare make it -100, half on
  // each side.
  if (shownWidth > kPageWidth) left = (kPageWidth - shownWidth) / 2;  // the page is centred

  RECT visible{left, top, left + shownWidth, top + shownHeight};
  if (visible.bottom > pageHeight) {
    // The page has become shorter than the view's end. A view from 600 to 1200 on a page now 900
    // high moves up by 300, to 300 and 900. The move is limited by the present top, so the view
    // does not go above the page.
    const LONG up = std::min(visible.bottom - pageHeight, current.top);
    visible.top -= up;
    visible.bottom -= up;
  }
  m_uiState->SetVisibleRect(visible);
}

HRESULT CWhiteboardPage::ExtendPage(LONG amount, bool scroll) {
  // Negative amounts are ignored; zero still lays the page out again but does not scroll.
  if (amount < 0) return S_OK;
  if (amount > 0) SetPageHeight(std::min<LONG>(PageHeight() + amount, kMaxPageHeight));
  // Without shrinking, or the height just added could be cut off again at once.
  Relayout(false);
  if (scroll && amount != 0 && m_uiState) {
    RECT visible = VisibleRect();
    const LONG pageHeight = PageHeight();
    // Scrolls to the new end: a page grown from 1200 to 1400 with the view ending at 1200 moves
    // the view down by 200.
    if (visible.bottom < pageHeight) {
      const LONG down = pageHeight - visible.bottom;
      visible.top += down;
      visible.bottom += down;
      m_uiState->SetVisibleRect(visible);
    }
  }
  return S_OK;
}

void CWhiteboardPage::OnVisibleRectChanged() {
  if (!m_parent) return;
  // The host gets the full page and the visible part, both in page units, along with the flag that
  // Relayout last worked out.
  m_parent->SetDisplayFlag(RECT{0, 0, kPageWidth, PageHeight()}, VisibleRect(), m_horizontalScroll);
  // Another part of the same content: the window shows it again, nothing of the page changed.
  m_parent->ShowVisiblePart();
}

// --- repaints ---

void CWhiteboardPage::BeginInvalidateBatch() {
  // Batches nest. Only the outermost one starts with an empty rectangle; an inner one must keep
  // what has been collected so far.
  if (m_batchDepth == 0) m_dirty = RECT{};
  ++m_batchDepth;
}

void CWhiteboardPage::EndInvalidateBatch() {
  // An end without a beginning is ignored, so the depth never drops below zero.
  if (m_batchDepth == 0) return;
  // The depth is already zero at the call, so AddDirtyRect passes the collected rectangle to the
  // parent instead of storing it again.
  if (--m_batchDepth == 0 && !IsEmpty(m_dirty)) AddDirtyRect(m_dirty);
}

// Page units. Inside a batch the areas grow into one enclosing rectangle, so two distant corners
// repaint everything between them.
void CWhiteboardPage::AddDirtyRect(const RECT& rect) {
  if (m_batchDepth > 0) {
    m_dirty = Union(m_dirty, rect);
    return;
  }
  if (!IsEmpty(rect)) ReportDirty(rect);
}

void CWhiteboardPage::ReportDirty(const RECT& rect) {
  if (m_parent) m_parent->InvalidatePageRect(rect);
}

void CWhiteboardPage::InvalidatePageArea(const RECT* rect) {
  // Null stands for the whole visible part.
  RECT area = rect ? *rect : VisibleRect();
  const bool selected = GetSelectionCount() != 0;
  // Handles reach beyond the objects: grow while a selection exists or has just gone.
  if (selected || m_selectionSeen) {
    // 25 pixels turned into page units, so the margin covers the handles at any zoom: at a drawing
    // zoom of 0.5 it is 50 units on each side.
    const LONG grow = static_cast<LONG>(25.0f / GetDrawingZoom());
    area = RECT{area.left - grow, area.top - grow, area.right + grow, area.bottom + grow};
  }
  // Stored after it was used, so the first repaint after the selection has gone still gets the
  // margin and wipes the old handles.
  m_selectionSeen = selected;
  if (m_batchDepth > 0) {
    m_dirty = Union(m_dirty, area);
  } else {
    ReportDirty(area);
  }
}

void CWhiteboardPage::InvalidateWholePage() {
  // Laid out first, because this may change the height that the rectangle below is made from.
  Relayout(true);
  // The page's own height: pages reach 2200 units, and a fixed rectangle left stale pixels below.
  AddDirtyRect(RECT{0, 0, kPageWidth, PageHeight()});
}

// --- keys ---

HRESULT CWhiteboardPage::OnKeyDown(UINT key, UINT repeatAndFlags) {
  return m_chain.head ? m_chain.head->OnKeyDown(key, repeatAndFlags) : E_NOTIMPL;
}

HRESULT CWhiteboardPage::OnKeyUp(UINT key, UINT repeatAndFlags) {
  const HRESULT hr = m_chain.head ? m_chain.head->OnKeyUp(key, repeatAndFlags) : E_NOTIMPL;
  // Only an exact S_OK means the layers used the key; any other answer lets the arrows turn the
  // page. While a text is edited the arrows belong to the editor.
  if (hr == S_OK || IsEditingText() || !m_uiState) return hr;
  if (key == kKeyLeft || key == kKeyUp) m_uiState->PreviousPage();
  if (key == kKeyRight || key == kKeyDown) m_uiState->NextPage();
  // The layers' answer is returned even when the page was turned.
  return hr;
}

HRESULT CWhiteboardPage::OnChar(LONG x, LONG y, UINT character) {
  const HRESULT hr = m_chain.head ? m_chain.head->OnChar(x, y, character) : E_NOTIMPL;
  // Any success code counts as taken here, so a space typed into a text does not turn the page.
  if (SUCCEEDED(hr)) return S_OK;
  if (character == kCharSpace) {
    if (m_uiState) m_uiState->NextPage();
    // Space and backspace answer E_FAIL when the layers did not take them, with or without a UI
    // state to turn the page; other untaken characters answer S_OK.
    return E_FAIL;
  }
  if (character == kCharBackspace) {
    if (m_uiState) m_uiState->PreviousPage();
    return E_FAIL;
  }
  return S_OK;
}

bool CWhiteboardPage::Undo() { return m_chain.head ? m_chain.head->Undo() : false; }
bool CWhiteboardPage::Redo() { return m_chain.head ? m_chain.head->Redo() : false; }
bool CWhiteboardPage::CanUndo() { return m_chain.head ? m_chain.head->CanUndo() : false; }
bool CWhiteboardPage::CanRedo() { return m_chain.head ? m_chain.head->CanRedo() : false; }

// --- background, snap guides and comments ---

LONG CWhiteboardPage::GetBackgroundColor(LONG* colour) {
  const LONG value = m_model ? m_model->GetBackgroundColor() : kWhite;
  if (colour) *colour = value;
  return value;
}

void CWhiteboardPage::SetBackgroundColor(LONG colour) {
  if (!m_controller) return;
  // Recorded before the change, while the page still has its old colour; the other order would
  // record the new one.
  m_controller->RecordBackgroundColor();
  m_controller->SetBackgroundColor(colour);
}

// The model draws in page units, so the view transform goes on first. It is still on the context
// at return; a caller that draws further must save and restore it.
void CWhiteboardPage::DrawSnapGuides(ZDGraphicsContext* context) {
  if (!m_model || !context) return;
  ApplyViewTransform(context);
  m_model->DrawSnapTargets(context);
}

void CWhiteboardPage::DrawObjectComments(ZDGraphicsContext* context) {
  if (!m_model || !context) return;
  ApplyViewTransform(context);
  m_model->DrawObjectComments(context);
}

// --- text objects ---

CComPtr<IRichEditWrapper> CWhiteboardPage::ReplaceWithTextObject(IAnnotation4Base* oldObject,
                                                                 IAnnotation4Base* textObject) {
  // Checked before anything is changed: a null answer from here leaves the page untouched.
  if (!m_controller || !m_model || !oldObject || !textObject) return nullptr;
  CPageRedrawGuard batch(m_controller);
  // The state has to be recorded while the old object is still on the page, so that the record
  // includes it.
  m_controller->RecordPageState(UNDO_TEXT, false);
  const LONG oldId = GetAnnotationId(oldObject);
  // Read before the removal, after which the id can no longer be found. Adding the new object at
  // this index keeps its place among the others.
  const int index = m_model->IndexOfAnnotation(oldId);
  m_controller->RemoveAnnotation(oldId);
  const LONG id = m_controller->RegisterAnnotation(textObject);
  m_controller->AddAnnotation(id, index);
  // Made once the text object is registered and on the page, not before.
  CComPtr<IRichEditWrapper> editor = CreateTextEditor(textObject);
  // The page's own height, as for the whole page.
  AddDirtyRect(RECT{0, 0, kPageWidth, PageHeight()});
  return editor;
}

CComPtr<IRichEditWrapper> CWhiteboardPage::CreateTextEditor(IAnnotation4Base* textObject) {
  // The host hands over one reference, which the pointer takes without adding another.
  CComPtr<IRichEditWrapper> editor;
  if (m_parent) editor.Attach(m_parent->CreateTextEditor(textObject));
  return editor;
}

// --- the host's requests ---

bool CWhiteboardPage::ChooseTransparentColor(const CFilePath& image, CFilePath* newImage) {
  // The host requests from here on do without a parent: they do nothing or answer false, zero or
  // null, so layers need not test whether a host exists.
  return m_parent && m_parent->ChooseTransparentColor(image, newImage);
}
void CWhiteboardPage::NotifyHost18() {
  if (m_parent) m_parent->Reserved18();
}
HRESULT CWhiteboardPage::NotifyHost9() {
  if (m_parent) m_parent->Reserved9();
  return S_OK;
}
HRESULT CWhiteboardPage::NotifyHost11() {
  if (m_parent) m_parent->Reserved11();
  return S_OK;
}
bool CWhiteboardPage::StartDragOut(const std::vector<IAnnotation4Base*>& objects) {
  return m_parent && m_parent->StartDragOut(objects);
}
int CWhiteboardPage::ShowLockedObjectMenu(float x, float y) {
  return m_parent ? m_parent->ShowLockedObjectMenu(x, y) : 0;
}
int CWhiteboardPage::ShowClonerMenu(float x, float y) { return m_parent ? m_parent->ShowClonerMenu(x, y) : 0; }
int CWhiteboardPage::ShowPageMenu(float x, float y) { return m_parent ? m_parent->ShowPageMenu(x, y) : 0; }
// A parent that keeps a recognizer offers it beside its host requests.
IKAVRAInkRecognizer* CWhiteboardPage::GetInkRecognizer() {
  // The cast answers null both for a missing parent and for one that offers no recognizer, so one
  // test covers both.
  auto* access = dynamic_cast<IInkRecognizerAccess*>(m_parent);
  return access ? access->GetInkRecognizer() : nullptr;
}

int CWhiteboardPage::ShowAnnotationMenu(const AnnotationMenuState& state, float x, float y) {
  return m_parent ? m_parent->ShowAnnotationMenu(state, x, y) : 0;
}
bool CWhiteboardPage::HasFocus() { return m_parent && m_parent->HasFocus(); }
bool CWhiteboardPage::ChooseColorAtCursor(BYTE option, LONG currentColor, LONG* chosen) {
  return m_parent && m_parent->ChooseColorAtCursor(option, currentColor, chosen);
}
void CWhiteboardPage::FollowLink(const QString& target) {
  if (m_parent) m_parent->FollowLink(target);
}
void CWhiteboardPage::DeferLinkClick(const QString& target) {
  if (m_parent) m_parent->DeferLinkClick(target);
}
void CWhiteboardPage::ToggleObjectSound(LONG objectId, const CFilePath& soundFile) {
  m_sounds.Toggle(objectId, soundFile, m_parent);
}
void CWhiteboardPage::ShowSelectionProperties(const std::vector<IAnnotation4Base*>& objects) {
  if (m_parent) m_parent->ShowSelectionProperties(objects);
}
void CWhiteboardPage::EditLinkOfSelection() {
  if (m_parent) m_parent->EditLinkOfSelection();
}
void CWhiteboardPage::AddSound() {
  if (m_parent) m_parent->AddSound();
}
void CWhiteboardPage::CheckSpelling(const std::vector<LONG>& textObjectIds) {
  if (m_parent) m_parent->CheckSpelling(textObjectIds);
}
void CWhiteboardPage::SetStoredIndex(LONG value) {
  if (m_parent) m_parent->SetStoredIndex(value);
}
// On false the caller's value may not have been set: without a parent it is left as it was.
bool CWhiteboardPage::GetStoredIndex(LONG* value) { return m_parent && m_parent->GetStoredIndex(value); }
void CWhiteboardPage::GetPageNavigationText(int code, QString* text) {
  if (m_parent) m_parent->GetPageNavigationText(code, text);
}
ZDImage* CWhiteboardPage::GetCloseBoxImage() { return m_parent ? m_parent->GetCloseBoxImage() : nullptr; }
