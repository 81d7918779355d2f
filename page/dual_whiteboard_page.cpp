// A page of the multi-page whiteboard: its chain with the "Extend Page" link at the head, its
// painting for the owner, and the requests it hands to the owner in window pixels.
#include "page/dual_whiteboard_page.h"

#include "core/files/rounding.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_pen.h"
#include "document/page_model.h"
#include "document/ui_state.h"
#include "page/dual_whiteboard.h"
#include "page/layers/extend_page_layer.h"
#include "view/interfaces/rich_edit_wrapper.h"

namespace {

// The border pens are used under the scale PaintInto sets, so this width is in page units: at a
// drawing zoom of 0.5 the 4 units come out 2 pixels wide.
constexpr Gdiplus::ARGB kBorderBlack = 0xFF000000, kBorderGrey = 0xFFD3D3D3;
constexpr float kBorderWidth = 4;

}  // namespace

HRESULT CDualWhiteboardPage::Initialize(HWND windowInfo, IPlatformServices* platform, IPageParent* parent,
                                        IToolManager* tools, IDocumentUIState* uiState, INotePageModel* model,
                                        INotePageController* controller, ITempFileManager* files) {
  // The base call comes first because it keeps the hosts and builds the layers that Hosts() and
  // Chain() give below. If it fails, no link layer is made and m_extendLayer stays null.
  const HRESULT hr =
      CWhiteboardPage::Initialize(windowInfo, platform, parent, tools, uiState, model, controller, files);
  if (FAILED(hr)) return hr;
  // The owner shows no window-level button for its pages: the link lives in the page instead.
  DropWindowButton();
  // The old head becomes the link layer's next layer, so the whole existing chain hangs below the
  // link. SetHead must follow, since the chain is owned through its head and m_extendLayer is only
  // a plain pointer into it.
  m_extendLayer = new CExtendPageLayer(Hosts(), Chain().head);
  m_extendLayer->SetLabel(LabelText());
  SetHead(m_extendLayer);
  return S_OK;
}

void CDualWhiteboardPage::PaintInto(ZDGraphicsContext* context, const Gdiplus::RectF& source,
                                    const Gdiplus::RectF& target) {
  // The width checks also keep the division below from a zero divisor and the zoom above zero.
  if (!context || !UiState() || !Chain().head || source.Width <= 0 || target.Width <= 0) return;
  CSaveTransform saved(context);
  context->TranslateTransform(target.X, target.Y);
  // Stored before the chain paints, so a layer that asks GetDrawingZoom meanwhile gets the scale
  // of this paint, while GetZoom stays 1.
  m_drawingZoom = target.Width / source.Width;
  context->ScaleTransform(m_drawingZoom, m_drawingZoom);
  context->TranslateTransform(-source.X, -source.Y);
  context->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  INotePageModel* model = GetPageModel();
  const LONG height = model ? model->GetPageHeight() : kMinPageHeight;
  // The clip is the whole page from its top left, whatever part source names. The border follows,
  // so it lies over the content.
  Chain().head->Paint(context, RECT{0, 0, kPageWidth, height});
  ZDPen black(kBorderBlack, kBorderWidth, false);
  context->DrawRectangle(&black, 2, 2, 798, static_cast<float>(height - 2));
  ZDPen grey(kBorderGrey, kBorderWidth, false);
  // Both outlines start at 2,2, so grey covers black along the left and top. Black reaches 2 units
  // further right and down and stays visible there as a thin edge.
  context->DrawRectangle(&grey, 2, 2, 796, static_cast<float>(height - 4));
}

// The four values are changed in place; without an owner they stay as they are, as if page units
// were window pixels.
void CDualWhiteboardPage::MapRectToView(float* x, float* y, float* width, float* height) {
  if (m_owner) m_owner->MapRectToWindowFor(this, x, y, width, height);
}

// This is the one mapping that goes from window to page; MapRectToView and MapRectFromHost both go
// from page to window.
void CDualWhiteboardPage::MapRectToHost(float* x, float* y, float* width, float* height) {
  if (m_owner) m_owner->MapRectToPageFor(this, x, y, width, height);
}

void CDualWhiteboardPage::MapRectFromHost(float* x, float* y, float* width, float* height) {
  if (m_owner) m_owner->MapRectToWindowFor(this, x, y, width, height);
}

void CDualWhiteboardPage::SetClientSize(int width, int height) {
  m_clientWidth = width;
  m_clientHeight = height;
}

// The visible part is a fixed rectangle, since the owner does the scrolling; neither the shrink
// argument nor the client size enters into it.
void CDualWhiteboardPage::Relayout(bool) {
  if (UiState()) UiState()->SetVisibleRect(RECT{0, 0, kPageWidth, kMinPageHeight});
}

HRESULT CDualWhiteboardPage::ExtendPage(LONG amount, bool scroll) {
  const HRESULT hr = CWhiteboardPage::ExtendPage(amount, scroll);
  INotePageModel* model = GetPageModel();
  // The height is read after the base call, so the repaint covers the page at its new length. The
  // repaint and the owner's notice follow whatever hr says.
  AddDirtyRect(RECT{0, 0, kPageWidth, model ? model->GetPageHeight() : kMinPageHeight});
  if (m_owner) m_owner->OnPageExtended(this);
  return hr;
}

// The rectangle goes to the owner in page units, and the owner turns it into window pixels.
void CDualWhiteboardPage::ReportDirty(const RECT& rect) {
  if (m_owner) {
    m_owner->RepaintPageArea(this, rect);
  } else {
    CWhiteboardPage::ReportDirty(rect);
  }
}

bool CDualWhiteboardPage::StartDragOut(const std::vector<IAnnotation4Base*>& objects) {
  // Kept for a drop on the other page, which cannot reach this page's objects.
  if (m_owner) m_owner->KeepDraggedCopies(objects);
  return CWhiteboardPage::StartDragOut(objects);
}

// Without an owner the fractions are cut off, so 12.9 becomes 12. The four menu methods below pass
// their point through here and give the base class whole window pixels.
POINT CDualWhiteboardPage::ToWindow(float x, float y) {
  if (!m_owner) return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
  return m_owner->PageToWindowFor(this, x, y);
}

int CDualWhiteboardPage::ShowLockedObjectMenu(float x, float y) {
  const POINT at = ToWindow(x, y);
  return CWhiteboardPage::ShowLockedObjectMenu(static_cast<float>(at.x), static_cast<float>(at.y));
}

int CDualWhiteboardPage::ShowClonerMenu(float x, float y) {
  const POINT at = ToWindow(x, y);
  return CWhiteboardPage::ShowClonerMenu(static_cast<float>(at.x), static_cast<float>(at.y));
}

int CDualWhiteboardPage::ShowPageMenu(float x, float y) {
  const POINT at = ToWindow(x, y);
  return CWhiteboardPage::ShowPageMenu(static_cast<float>(at.x), static_cast<float>(at.y));
}

int CDualWhiteboardPage::ShowAnnotationMenu(const AnnotationMenuState& state, float x, float y) {
  const POINT at = ToWindow(x, y);
  return CWhiteboardPage::ShowAnnotationMenu(state, static_cast<float>(at.x), static_cast<float>(at.y));
}

CComPtr<IRichEditWrapper> CDualWhiteboardPage::CreateTextEditor(IAnnotation4Base* textObject) {
  return m_owner ? m_owner->CreateTextEditorFor(this, textObject) : CWhiteboardPage::CreateTextEditor(textObject);
}
