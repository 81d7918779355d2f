// The multi-page whiteboard: the layout of its pages in the window, their scroll positions, the
// choice of the page an event belongs to, the mapping between window pixels and page units, and
// the painting of the pages with their frames and pins.
#include "page/dual_whiteboard.h"

#include <algorithm>

#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "core/files/rounding.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "core/zd/zd_pen.h"
#include "document/page_controller.h"
#include "document/page_model.h"
#include "document/ui_state.h"
#include "view/interfaces/page_parent.h"
#include "view/interfaces/rich_edit_wrapper.h"

namespace {

// Each page takes half the window less this much, for its scroll bar and the gap between pages.
constexpr int kHalfMargin = 18;
constexpr float kPageInset = 2;
// The bar fits into the margin. In a window 1000 wide, page 0 spans 502 to 984 and its bar 986 to
// 1000; page 1 spans 2 to 484 and its bar 486 to 500.
constexpr int kScrollBarWidth = 14;
constexpr Gdiplus::ARGB kBackdrop = 0xFFA9A9A9, kFrameGrey = 0xFFD3D3D3, kFrameActive = 0xFFCD5C5C;
constexpr float kFrameWidth = 3;
// A page's repaint area grows by this many pixels on each side in the window.
constexpr LONG kRepaintSlack = 25;

LONG Rounded(float value) { return static_cast<LONG>(RoundToInt(value)); }

// The left and top edges belong to the rectangle, the right and bottom edges do not.
bool Contains(const Gdiplus::RectF& r, float x, float y) {
  return x >= r.X && x < r.X + r.Width && y >= r.Y && y < r.Y + r.Height;
}

}  // namespace

// Clips a context to the active page's rectangle and gives it the page's transform for one call;
// the transform is put back and the clip dropped when the call ends. Saved states are not used:
// a context keeps one, and objects that paint save their own.
class CDualWhiteboard::CPageContext {
 public:
  // The transform is saved before anything is changed. The early returns leave the context
  // unmapped, as happens before the first layout.
  CPageContext(CDualWhiteboard* owner, ZDGraphicsContext* context) : m_context(context), m_saved(context) {
    const int index = owner->m_active;
    if (!m_context || !owner->HasRect(index) || index >= static_cast<int>(owner->m_sourceRects.size())) return;
    const Gdiplus::RectF& target = owner->m_pageRects[static_cast<size_t>(index)];
    const Gdiplus::RectF& source = owner->m_sourceRects[static_cast<size_t>(index)];
    if (target.Width <= 0 || source.Width <= 0) return;
    // The clip comes before the transforms, while the rectangle still means window pixels.
    m_context->SetClipRect(target);
    // Together the three transforms do for drawing what PageToWindow does for points: subtract the
    // source origin, scale, then add the target origin. With source Y 100, scale 0.5 and target
    // (2, 2), page point (10, 120) lands at (7, 12).
    m_context->TranslateTransform(target.X, target.Y);
    const float scale = target.Width / source.Width;
    m_context->ScaleTransform(scale, scale);
    m_context->TranslateTransform(-source.X, -source.Y);
  }
  // The body runs before the members are destroyed, so the clip is dropped first and m_saved puts
  // the transform back after it.
  ~CPageContext() {
    if (m_context) m_context->ResetClip();
  }
  // A copy would drop the clip and put the transform back a second time.
  CPageContext(const CPageContext&) = delete;
  CPageContext& operator=(const CPageContext&) = delete;

 private:
  ZDGraphicsContext* m_context;
  CSaveTransform m_saved;
};

// The result can be null when memory is short, so the caller has to test it.
IWhiteboardPage3* CreateDualWhiteboard(const QString& memoryText, const QString& labelText) {
  return new (std::nothrow) CDualWhiteboard(memoryText, labelText);
}

CDualWhiteboard::CDualWhiteboard(const QString& memoryText, const QString& labelText)
    : m_memoryText(memoryText), m_labelText(labelText) {
  // One page exists from construction on, and InitializeMultiPage refuses an empty list, so
  // m_pages keeps at least one entry until the destructor.
  m_pages.push_back(std::make_unique<CDualWhiteboardPage>(memoryText, labelText));
  m_pages.back()->SetOwner(this);
}

CDualWhiteboard::~CDualWhiteboard() {
  // The pages first: their layers may still report to the owner while they go.
  for (auto& page : m_pages) page.reset();
  // The loop above keeps the vector itself intact while the pages go. Each pointer is cleared
  // before its page is deleted, so a late report finds index -1 in IndexOf and RepaintPageArea
  // ignores it.
  m_pages.clear();
  m_draggedCopies.clear();
}

CDualWhiteboardPage* CDualWhiteboard::Page(int index) const {
  return index >= 0 && index < PageCount() ? m_pages[static_cast<size_t>(index)].get() : nullptr;
}

// --- initialisation ---

HRESULT CDualWhiteboard::Initialize(HWND windowInfo, IPlatformServices* platform, IPageParent* parent,
                                    IToolManager* tools, IDocumentUIState* uiState, INotePageModel* model,
                                    INotePageController* controller, ITempFileManager* files) {
  m_parent = parent;
  // One page shown alone still needs the window's own visible rectangle, or the view would map
  // its repaint areas through the page's.
  m_uiState = uiState;
  // A failing page does not stop the others from being initialised; the last failure is what the
  // caller gets.
  HRESULT result = S_OK;
  for (auto& page : m_pages) {
    const HRESULT hr = page->Initialize(windowInfo, platform, parent, tools, uiState, model, controller, files);
    if (FAILED(hr)) result = hr;
  }
  return result;
}

HRESULT CDualWhiteboard::InitializeMultiPage(HWND windowInfo, IPlatformServices* platform, IPageParent* parent,
                                             IToolManager* tools, IDocumentUIState* uiState,
                                             const std::vector<INotePageModel*>& models,
                                             const std::vector<INotePageController*>& controllers,
                                             const std::vector<QString>& names, ITempFileManager* files) {
  // Lists out of step would leave a page without its model, controller or name.
  if (models.empty() || controllers.size() != models.size() || names.size() != models.size()) return E_INVALIDARG;
  // New models may need their heights raised, so RaiseHeights is allowed to run again.
  m_heightsSet = false;
  m_uiState = uiState;
  while (m_pages.size() > models.size()) m_pages.pop_back();
  while (m_pages.size() < models.size()) {
    auto page = std::unique_ptr<CDualWhiteboardPage>(new (std::nothrow) CDualWhiteboardPage(m_memoryText, m_labelText));
    if (!page) return E_OUTOFMEMORY;
    page->SetOwner(this);
    m_pages.push_back(std::move(page));
  }
  // After a change from two pages to one, an active index of 1 would point past the end.
  if (m_active >= PageCount()) m_active = 0;
  // Rebuilt in step with m_pages, because ChoosePage looks a name up by page index.
  m_names.clear();
  HRESULT result = S_OK;
  for (size_t i = 0; i < models.size(); ++i) {
    const HRESULT hr =
        m_pages[i]->Initialize(windowInfo, platform, parent, tools, uiState, models[i], controllers[i], files);
    if (FAILED(hr)) result = hr;
    m_names.push_back(names[i]);
  }
  m_parent = parent;
  // Comes last because it needs the models for the page heights and the parent for the scroll
  // bars. It runs even when a page failed.
  Layout();
  return result;
}

void CDualWhiteboard::ShowPinImage(bool show, ZDImage* image) {
  m_showPins = show;
  // The whiteboard keeps its own copy, so the caller's image is left alone. A null image keeps the
  // earlier pin, which lets a caller switch the pins on and off without passing one.
  if (image) m_pinImage.reset(image->Clone());
}

void CDualWhiteboard::SetTexts(const QString& memoryText, const QString& labelText) {
  // Only the active page changes. The texts stored here stay as constructed and are the ones a
  // page added later starts with.
  Active()->SetTexts(memoryText, labelText);
}

// --- layout ---

LONG CDualWhiteboard::HeightOf(int index) const {
  CDualWhiteboardPage* page = Page(index);
  INotePageModel* model = page ? page->GetPageModel() : nullptr;
  // A page without a model gets the minimum height, so the mapping and VisibleShare have a height
  // to divide by.
  return model ? model->GetPageHeight() : kMinPageHeight;
}

void CDualWhiteboard::SetClientSize(int width, int height) {
  m_width = width;
  m_height = height;
  for (auto& page : m_pages) page->SetClientSize(width, height);
  Layout();
}

void CDualWhiteboard::Layout() {
  // The second pass comes once the first has made the rectangles the height rule waits for.
  for (int pass = 0; pass < 2; ++pass) {
    if (m_width < 1 || m_height < 1) return;
    // The scale is window pixels per page unit. The halving is done in integers: a width of 1000
    // gives 500 - 18 = 482 pixels for kPageWidth units, and a width of 36 gives 0.
    const float scale = static_cast<float>(m_width / 2 - kHalfMargin) / kPageWidth;
    // A window too narrow for its margins has no half to show a page in.
    if (scale <= 0) return;
    // On a first layout there are no rectangles yet, so RaiseHeights asks for another pass.
    // PlacePages and Relayout then make them, and the second pass raises the heights and places
    // the pages again at their new size.
    const bool again = !m_heightsSet && RaiseHeights(scale);
    PlacePages(scale);
    Relayout(false);
    if (!again) return;
  }
}

// The pages grow to fill the window's height once; true when a page was not ready for it.
bool CDualWhiteboard::RaiseHeights(float scale) {
  bool again = false;
  // The window's height in page units: 600 pixels at scale 0.5 need 1200 units. A page that is
  // already taller keeps its height, subject to the limits below.
  const LONG filling = static_cast<LONG>(static_cast<float>(m_height) / scale);
  for (auto& page : m_pages) {
    INotePageModel* model = page->GetPageModel();
    INotePageController* controller = page->GetPageController();
    if (!model || !controller || m_pageRects.empty() || m_sourceRects.empty()) {
      again = true;
      continue;
    }
    // A tall, narrow window would ask for more than a page may have.
    const LONG height = std::clamp<LONG>(std::max(model->GetPageHeight(), filling), kMinPageHeight, kMaxPageHeight);
    controller->SetPageHeight(height);
    // One page raised is enough to end the raising until InitializeMultiPage clears the flag, so
    // later window sizes leave the page heights alone.
    m_heightsSet = true;
  }
  return again;
}

void CDualWhiteboard::PlacePages(float scale) {
  const int half = m_width / 2;
  const float width = static_cast<float>(half - kHalfMargin);
  m_pageRects.clear();
  // Lays out two pages at the most. Code that goes by page index therefore has to check for a
  // rectangle first.
  for (int i = 0; i < std::min(PageCount(), 2); ++i) {
    float height = 0;
    if (m_pages[static_cast<size_t>(i)]->GetPageModel()) {
      height = static_cast<float>(HeightOf(i)) * scale;
    } else {
      // Without a model there is no height to scale: page 0 takes the window's height and page 1
      // copies page 0, whose rectangle is already in the list.
      height = i == 0 ? static_cast<float>(m_height) : m_pageRects.front().Height;
    }
    // The current page on the right, the other one on the left.
    const float left = i == 0 ? static_cast<float>(half) + kPageInset : kPageInset;
    m_pageRects.emplace_back(left, kPageInset, width, height);
  }
}

// The part of the page's scaled height that fits the window: 600 pixels for a page of 1200 units
// at scale 1 give 0.5. It exceeds 1 for a page shorter than the window. Callers must make sure
// that the rectangle exists and has a width, since the result is divided by the scale.
float CDualWhiteboard::VisibleShare(int index) const {
  const float scale = m_pageRects[static_cast<size_t>(index)].Width / kPageWidth;
  return static_cast<float>(m_height) / (static_cast<float>(HeightOf(index)) * scale);
}

RECT CDualWhiteboard::ScrollBarRect(int index) const {
  // Matches PlacePages: page 0 is in the right half, so its bar is at the window's right edge, and
  // the other page's bar ends at the middle.
  const LONG left = index == 0 ? m_width - kScrollBarWidth : m_width / 2 - kScrollBarWidth;
  return RECT{left, 0, left + kScrollBarWidth, m_height};
}

void CDualWhiteboard::Relayout(bool) {
  for (auto& page : m_pages)
    if (!page->GetPageModel()) return;
  // Made anew only when the number of pages has changed; otherwise the loop below just moves each
  // rectangle's Y.
  if (static_cast<int>(m_sourceRects.size()) != PageCount()) {
    m_sourceRects.clear();
    for (int i = 0; i < PageCount(); ++i)
      m_sourceRects.emplace_back(0.0f, 0.0f, static_cast<float>(kPageWidth), static_cast<float>(HeightOf(i)));
  }
  for (int i = 0; i < PageCount() && HasRect(i); ++i) {
    if (m_pageRects[static_cast<size_t>(i)].Width <= 0) continue;
    float share = VisibleShare(i);
    float position = m_parent ? m_parent->GetScrollFraction(i) : 0.0f;
    if (share > 1) {
      // The whole page shows: from its top, whatever the bar said before (a bar still at the end
      // of a taller view would push the page down and leave a gap above it).
      share = 1;
      position = 0;
    }
    // The position runs over the hidden part only. For a height of 1200 and a share of 0.5,
    // position 0.5 gives Y 300, and position 1 gives Y 600, which shows units 600 to 1200.
    m_sourceRects[static_cast<size_t>(i)].Y = position * (1 - share) * static_cast<float>(HeightOf(i));
    if (m_parent) m_parent->SetScrollInfoFraction(share, position, ScrollBarRect(i), i);
  }
  if (m_uiState) m_uiState->SetVisibleRect(RECT{0, 0, m_width, m_height});
}

// Follows the bars without writing to them, unlike Relayout, and repaints only when a page has
// really moved.
void CDualWhiteboard::OnVisibleRectChanged() {
  bool moved = false;
  for (int i = 0; i < PageCount() && HasRect(i) && i < static_cast<int>(m_sourceRects.size()); ++i) {
    if (m_pageRects[static_cast<size_t>(i)].Width <= 0) continue;
    const float share = VisibleShare(i);
    // A page that fits is pinned to position 0: its 1 - share is negative, so any other position
    // would give a Y above the top of the page.
    const float position = m_parent && share <= 1 ? m_parent->GetScrollFraction(i) : 0.0f;
    const float y = position * (1 - share) * static_cast<float>(HeightOf(i));
    // An exact comparison is enough, because an unmoved bar goes through the same calculation and
    // gives the same number.
    if (y != m_sourceRects[static_cast<size_t>(i)].Y) moved = true;
    m_sourceRects[static_cast<size_t>(i)].Y = y;
  }
  // The view announces a scroll of a page bar by setting a dummy visible rectangle; the window's
  // own comes back, or the view would map every later repaint area through the dummy.
  if (m_uiState && m_width > 0 && m_height > 0) m_uiState->SetVisibleRect(RECT{0, 0, m_width, m_height});
  if (moved) RepaintWholeWindow();
}

void CDualWhiteboard::ScrollToBottom(int index) {
  if (!HasRect(index) || index >= static_cast<int>(m_sourceRects.size()) ||
      m_pageRects[static_cast<size_t>(index)].Width <= 0)
    return;
  // Capped at 1, so that a page that fits gets bottom 0 instead of a negative Y. A page of 1200
  // units with share 0.5 gets 600.
  const float share = std::min(1.0f, VisibleShare(index));
  const float bottom = static_cast<float>(HeightOf(index)) * (1 - share);
  m_sourceRects[static_cast<size_t>(index)].Y = bottom;
  if (m_parent) m_parent->SetScrollInfoFraction(share, 1.0f, ScrollBarRect(index), index);
  Relayout(false);
  // Relayout read the bar back; a host whose bar has not moved yet must not undo the scroll.
  m_sourceRects[static_cast<size_t>(index)].Y = bottom;
  RepaintWholeWindow();
}

void CDualWhiteboard::OnPageExtended(CDualWhiteboardPage* page) {
  // The layout must come first: the new page height changes the rectangle and the share from which
  // the bottom is worked out.
  Layout();
  ScrollToBottom(IndexOf(page));
}

// --- mapping ---

POINT CDualWhiteboard::WindowToPage(int index, float x, float y) const {
  // Before the first layout there is nothing to map through, so the point comes back merely
  // rounded.
  if (!HasRect(index) || index >= static_cast<int>(m_sourceRects.size())) return POINT{Rounded(x), Rounded(y)};
  const Gdiplus::RectF& r = m_pageRects[static_cast<size_t>(index)];
  const Gdiplus::RectF& s = m_sourceRects[static_cast<size_t>(index)];
  // Both sizes are divisors below.
  if (r.Width <= 0 || r.Height <= 0) return POINT{Rounded(x), Rounded(y)};
  const float height = static_cast<float>(HeightOf(index));
  // The inverse of PageToWindow, apart from rounding. With the rectangle at (2, 2), two page units
  // to a pixel and the page scrolled to Y 300, window point (102, 52) becomes page point (200,
  // 400).
  return POINT{Rounded((x - r.X) * kPageWidth / r.Width + s.X), Rounded((y - r.Y) * height / r.Height + s.Y)};
}

POINT CDualWhiteboard::PageToWindow(int index, float x, float y) const {
  if (!HasRect(index) || index >= static_cast<int>(m_sourceRects.size())) return POINT{Rounded(x), Rounded(y)};
  const Gdiplus::RectF& r = m_pageRects[static_cast<size_t>(index)];
  const Gdiplus::RectF& s = m_sourceRects[static_cast<size_t>(index)];
  const float height = static_cast<float>(HeightOf(index));
  return POINT{Rounded((x - s.X) * r.Width / kPageWidth + r.X), Rounded((y - s.Y) * r.Height / height + r.Y)};
}

// Gives -1 for a page that is not, or no longer, in the list; each caller has to handle that.
int CDualWhiteboard::IndexOf(const CDualWhiteboardPage* page) const {
  for (int i = 0; i < PageCount(); ++i)
    if (m_pages[static_cast<size_t>(i)].get() == page) return i;
  return -1;
}

// Maps two opposite corners and takes the size from their difference. Rectangles that share an
// edge still share it afterwards, whereas rounding a width by itself could open a gap of a pixel
// between them.
void CDualWhiteboard::MapRectToWindowAt(int index, float* x, float* y, float* width, float* height) const {
  const POINT a = PageToWindow(index, RoundToInt(*x), RoundToInt(*y));
  const POINT b = PageToWindow(index, RoundToInt(*x + *width), RoundToInt(*y + *height));
  *x = static_cast<float>(a.x);
  *y = static_cast<float>(a.y);
  *width = static_cast<float>(b.x - a.x);
  *height = static_cast<float>(b.y - a.y);
}

// The same corner method in the other direction. Because both directions round, a rectangle mapped
// there and back can differ slightly from the original.
void CDualWhiteboard::MapRectToPageAt(int index, float* x, float* y, float* width, float* height) const {
  const POINT a = WindowToPage(index, RoundToInt(*x), RoundToInt(*y));
  const POINT b = WindowToPage(index, RoundToInt(*x + *width), RoundToInt(*y + *height));
  *x = static_cast<float>(a.x);
  *y = static_cast<float>(a.y);
  *width = static_cast<float>(b.x - a.x);
  *height = static_cast<float>(b.y - a.y);
}

// The view side means window pixels and the host side, in the next method, means page units; both
// go through the active page.
void CDualWhiteboard::MapRectToView(float* x, float* y, float* width, float* height) {
  MapRectToWindowAt(m_active, x, y, width, height);
}

void CDualWhiteboard::MapRectToHost(float* x, float* y, float* width, float* height) {
  MapRectToPageAt(m_active, x, y, width, height);
}

POINT CDualWhiteboard::PageToWindowFor(const CDualWhiteboardPage* page, float x, float y) const {
  // A page that is not in the list is mapped as if it were the active one.
  const int index = IndexOf(page);
  return PageToWindow(index < 0 ? m_active : index, x, y);
}

void CDualWhiteboard::MapRectToWindowFor(const CDualWhiteboardPage* page, float* x, float* y, float* width,
                                         float* height) const {
  const int index = IndexOf(page);
  MapRectToWindowAt(index < 0 ? m_active : index, x, y, width, height);
}

void CDualWhiteboard::MapRectToPageFor(const CDualWhiteboardPage* page, float* x, float* y, float* width,
                                       float* height) const {
  const int index = IndexOf(page);
  MapRectToPageAt(index < 0 ? m_active : index, x, y, width, height);
}

// Finds the page under a window point and returns the point in that page's units. With activate
// set, that page becomes the active one; without it, the active page is the same after the call as
// before.
POINT CDualWhiteboard::ChoosePage(LONG x, LONG y, bool activate) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  int hit = -1;
  for (int i = 0; i < static_cast<int>(m_pageRects.size()) && i < PageCount(); ++i) {
    if (Contains(m_pageRects[static_cast<size_t>(i)], fx, fy)) {
      hit = i;
      break;
    }
  }
  // Outside both pages the point is mapped through the active page, and neither the active page
  // nor the document's current page changes.
  if (hit < 0) return WindowToPage(m_active, fx, fy);
  const int previous = m_active;
  m_active = hit;
  const POINT point = WindowToPage(m_active, fx, fy);
  if (activate) {
    if (m_uiState) m_uiState->SetVisibleRect(RECT{0, 0, m_width, m_height});
    // Set on each activating hit, also on the page that is already active; OnPointerUp then
    // repaints the whole window.
    m_pageSwitched = true;
  } else {
    m_active = previous;
  }
  // The names come from InitializeMultiPage. A whiteboard set up through Initialize has none, so
  // it neither announces a page nor sets the current one.
  const bool named = m_active < static_cast<int>(m_names.size());
  if (activate && m_active != previous && named && m_parent)
    m_parent->OnPageDisplayed(m_names[static_cast<size_t>(m_active)]);
  // The document's current page follows the page worked on, without a page change announced.
  if (m_uiState && named) m_uiState->SetCurrentPage(m_names[static_cast<size_t>(m_active)], false);
  return point;
}

// --- pointer and keys ---

HRESULT CDualWhiteboard::OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                       LONG* capture) {
  // -1 means that no gesture is running. A further contact during a gesture leaves the value
  // alone, and OnPointerUp sets it back.
  if (m_gesturePage == -1) m_gesturePage = m_active;
  const int previous = m_active;
  const POINT point = ChoosePage(x, y, true);
  // A press that changes the page ends text editing on the page being left and clears the caller's
  // capture. Quick redraw goes off because it would paint one page only, while the switch affects
  // both.
  if (m_active != previous) {
    if (capture) *capture = 0;
    m_pages[static_cast<size_t>(previous)]->EndTextEditing();
    m_pageSwitched = true;
    m_quickRedraw = false;
  }
  // Built after ChoosePage, because it takes the clip and the transform from the page that is
  // active at this moment.
  CPageContext page(this, context);
  return Active()->OnPointerDown(contact, context, flags, point.x, point.y, capture);
}

HRESULT CDualWhiteboard::OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  m_quickRedraw = false;
  m_gesturePage = -1;
  HRESULT hr = S_OK;
  {
    // The inner block ends the page's clip and transform before DrawFrames, which draws in window
    // pixels.
    CPageContext page(this, context);
    // The release goes to the active page even when the pointer is over the other one, so press
    // and release reach the same page.
    const POINT point = WindowToPage(m_active, static_cast<float>(x), static_cast<float>(y));
    hr = Active()->OnPointerUp(contact, context, flags, point.x, point.y);
  }
  // A whole repaint draws the frames as well; otherwise they are drawn here directly, over
  // whatever the page has just painted at its edges.
  if (m_pageSwitched) {
    RepaintWholeWindow();
  } else if (context) {
    DrawFrames(context);
  }
  m_pageSwitched = false;
  return hr;
}

HRESULT CDualWhiteboard::OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                       DWORD age) {
  // A move stays with the page its press began on, whichever page it crosses.
  const POINT point = WindowToPage(m_active, static_cast<float>(x), static_cast<float>(y));
  CPageContext page(this, context);
  return Active()->OnPointerMove(contact, context, flags, point.x, point.y, age);
}

bool CDualWhiteboard::CanDragOut(LONG x, LONG y) {
  m_pageSwitched = false;
  m_quickRedraw = true;
  m_gesturePage = m_active;
  const int previous = m_active;
  const POINT point = ChoosePage(x, y, true);
  if (m_active == previous) return Active()->CanDragOut(point.x, point.y);
  // The point was on the other page, so this call only switches to it and refuses the drag; a
  // later call on the page now active can allow one.
  m_pages[static_cast<size_t>(previous)]->EndTextEditing();
  m_pageSwitched = true;
  m_quickRedraw = false;
  return false;
}

HRESULT CDualWhiteboard::BeginDragOut(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  HRESULT hr = S_OK;
  {
    CPageContext page(this, context);
    const POINT point = ChoosePage(x, y, false);
    hr = Active()->BeginDragOut(contact, context, flags, point.x, point.y);
  }
  // Waits for the block to end, so that the page's clip and transform are off the context first.
  RepaintWholeWindow();
  return hr;
}

HRESULT CDualWhiteboard::OnSetCursor(LONG x, LONG y) {
  const POINT point = ChoosePage(x, y, false);
  return Active()->OnSetCursor(point.x, point.y);
}

HRESULT CDualWhiteboard::OnDoubleClick(LONG x, LONG y) {
  // Activates the page under the pointer first, so the coordinates belong to the page that handles
  // the click.
  const POINT point = ChoosePage(x, y, true);
  return Active()->OnDoubleClick(point.x, point.y);
}

HRESULT CDualWhiteboard::OnContextMenu(UINT flags, LONG x, LONG y) {
  const POINT point = ChoosePage(x, y, true);
  return Active()->OnContextMenu(flags, point.x, point.y);
}

HRESULT CDualWhiteboard::OnChar(LONG x, LONG y, UINT character) {
  const POINT point = ChoosePage(x, y, false);
  return Active()->OnChar(point.x, point.y, character);
}

void CDualWhiteboard::CancelContact(LONG contact) {
  // All pages are told, since the contact may have started on a page that is not active any more.
  for (auto& page : m_pages) page->CancelContact(contact);
}

HRESULT CDualWhiteboard::OnAppActivate(BYTE active) { return Active()->OnAppActivate(active); }

// --- drag and drop ---

// A page's drag-and-drop layer keeps the image it is given and deletes it when the drag leaves
// it, so each page gets a copy of its own while the owner keeps the image for the next one (as a
// single page's chain would, it takes over the caller's image).
void CDualWhiteboard::OnDragEnter(LONG dropKind, ZDImage* dragImage, BYTE copy, LONG x, LONG y) {
  if (!dragImage) {
    // A one-pixel image fills in for a missing one, so there is something to clone below.
    m_dragImage = std::make_unique<ZDBitmap>(1, 1);
  } else if (dragImage != m_dragImage.get()) {
    // The test above matters: resetting the pointer to the image it already holds would delete
    // that image and leave the pointer dangling.
    m_dragImage.reset(dragImage);
  }
  // Kept for OnDropMove, which drops the copies when the objects are back on this page.
  m_dragSourcePage = m_active;
  const POINT point = ChoosePage(x, y, false);
  Active()->OnDragEnter(dropKind, m_dragImage->Clone(), copy, point.x, point.y);
}

bool CDualWhiteboard::OnDragOver(LONG dropKind, BYTE copy, LONG x, LONG y) {
  const int previous = m_active;
  const POINT point = ChoosePage(x, y, true);
  // Crossing to the other page is turned into a leave and an enter, so the page left gives up its
  // image and the page entered has its own before OnDragOver reaches it.
  if (m_active != previous) {
    m_pages[static_cast<size_t>(previous)]->OnDragLeave();
    Active()->OnDragEnter(dropKind, m_dragImage ? m_dragImage->Clone() : nullptr, copy, point.x, point.y);
    RepaintWholeWindow();
  }
  return Active()->OnDragOver(dropKind, copy, point.x, point.y);
}

void CDualWhiteboard::OnDragLeave() { Active()->OnDragLeave(); }

bool CDualWhiteboard::CanAcceptDrop(LONG dropKind, LONG x, LONG y) {
  const POINT point = ChoosePage(x, y, false);
  return Active()->CanAcceptDrop(dropKind, point.x, point.y);
}

HRESULT CDualWhiteboard::OnDrop(LONG dropKind, LONG x, LONG y, const std::vector<CFilePath>& files) {
  const POINT point = ChoosePage(x, y, false);
  return Active()->OnDrop(dropKind, point.x, point.y, files);
}

POINT CDualWhiteboard::GetDropPosition(LONG x, LONG y) {
  const POINT point = ChoosePage(x, y, false);
  const POINT position = Active()->GetDropPosition(point.x, point.y);
  RepaintWholeWindow();
  return position;
}

bool CDualWhiteboard::OnDropMove(LONG x, LONG y) {
  // Back on the page they came from, the objects move there: the copies are not needed.
  if (m_active == m_dragSourcePage) m_draggedCopies.clear();
  const POINT point = WindowToPage(m_active, static_cast<float>(x), static_cast<float>(y));
  const bool moved = Active()->OnDropMove(point.x, point.y);
  RepaintWholeWindow();
  return moved;
}

void CDualWhiteboard::KeepDraggedCopies(const std::vector<IAnnotation4Base*>& objects) {
  // Each call replaces the earlier copies. An object that cannot be cloned is left out, so there
  // may be fewer copies than objects.
  m_draggedCopies.clear();
  ITempFileManager* files = Active()->GetTempFileManager();
  for (IAnnotation4Base* object : objects) {
    CComPtr<IAnnotation4Base> copy = TakeReference(CloneAnnotation(object, files));
    if (copy) m_draggedCopies.push_back(std::move(copy));
  }
}

// --- repaints ---

void CDualWhiteboard::RepaintWholeWindow() {
  // Forces the next paint through the full branch of DrawPages, even if a page asks for a quick
  // redraw before then.
  m_fullDrawDone = false;
  if (m_parent) m_parent->InvalidatePageRect(RECT{0, 0, m_width, m_height});
}

void CDualWhiteboard::RepaintPageArea(CDualWhiteboardPage* page, const RECT& rect) {
  const int index = IndexOf(page);
  // Such a page has no rectangle to map its area through.
  if (index < 0) return;
  // Once two pages wait, the next paint draws everything: a quick paint draws one page only.
  if (m_pendingPage == -1) {
    m_quickRedraw = true;
  } else if (m_pendingPage != index) {
    m_quickRedraw = false;
  }
  // Only the latest page is remembered. Requests for pages 0, 1 and 1 set the quick flag, clear it
  // and leave it cleared, so the next paint draws both pages.
  m_pendingPage = index;
  const POINT a = PageToWindow(index, static_cast<float>(rect.left), static_cast<float>(rect.top));
  const POINT b = PageToWindow(index, static_cast<float>(rect.right), static_cast<float>(rect.bottom));
  if (m_parent)
    m_parent->InvalidatePageRect(
        RECT{a.x - kRepaintSlack, a.y - kRepaintSlack, b.x + kRepaintSlack, b.y + kRepaintSlack});
}

void CDualWhiteboard::InvalidateWholePage() {
  // The source rectangles are brought up to date first, so that the repaint shows the page at its
  // current scroll position.
  Relayout(true);
  RepaintWholeWindow();
}

void CDualWhiteboard::InvalidatePageArea(const RECT* rect) {
  Active()->InvalidatePageArea(rect);
  RepaintWholeWindow();
}

// --- painting ---

void CDualWhiteboard::Draw(ZDGraphicsContext* context, const RECT& rect) {
  if (!context) return;
  {
    // The block puts the transform back before the frames are drawn.
    CSaveTransform saved(context);
    DrawPages(context, rect);
    DrawPins(context);
  }
  DrawFrames(context);
}

void CDualWhiteboard::DrawPages(ZDGraphicsContext* context, const RECT& rect) {
  ZDSolidBrush backdrop(kBackdrop);
  // The fill starts at -5, so the 5 added pixels bring its far edge to the window's: -5 + 1005 =
  // 1000 for a width of 1000.
  const float width = static_cast<float>(m_width) + 5, height = static_cast<float>(m_height) + 5;
  // A quick paint leaves the rest of the window as it is, so it needs one waiting page with both
  // rectangles and an earlier full paint to build on.
  const bool quick = m_pendingPage >= 0 && m_pendingPage < PageCount() && HasRect(m_pendingPage) &&
                     m_pendingPage < static_cast<int>(m_sourceRects.size()) && m_quickRedraw && m_fullDrawDone;
  if (quick) {
    const size_t index = static_cast<size_t>(m_pendingPage);
    context->SetClipRect(Gdiplus::RectF(static_cast<float>(rect.left), static_cast<float>(rect.top),
                                        static_cast<float>(rect.right - rect.left),
                                        static_cast<float>(rect.bottom - rect.top)));
    // Limits drawing to the part of the repaint area inside this page. The backdrop fill below is
    // cut the same way and cannot wipe out the other page.
    context->SetClipRectCombine(m_pageRects[index], Gdiplus::CombineModeIntersect);
    context->FillRectangle(&backdrop, -5, -5, width, height);
    m_pages[index]->PaintInto(context, m_sourceRects[index], m_pageRects[index]);
  } else {
    context->ResetClip();
    context->FillRectangle(&backdrop, -5, -5, width, height);
    // Stops at the shortest of the three lists, so a page without a target or source rectangle is
    // not painted.
    for (size_t i = 0; i < m_pageRects.size() && i < m_pages.size() && i < m_sourceRects.size(); ++i) {
      context->SetClipRect(m_pageRects[i]);
      m_pages[i]->PaintInto(context, m_sourceRects[i], m_pageRects[i]);
    }
    m_fullDrawDone = true;
  }
  // Everything that waited is drawn now.
  m_pendingPage = -1;
  m_quickRedraw = false;
}

void CDualWhiteboard::DrawPins(ZDGraphicsContext* context) {
  if (!m_showPins || !m_pinImage || m_pageRects.empty()) return;
  // With two pages the pins go on index 1, the left one.
  const Gdiplus::RectF& page = m_pageRects.size() > 1 ? m_pageRects[1] : m_pageRects[0];
  const float width = static_cast<float>(m_pinImage->GetWidth());
  const float height = static_cast<float>(m_pinImage->GetHeight());
  context->DrawImageRect(m_pinImage.get(), page.X, page.Y, width, height);
  // Aligned with the page's right edge: a page from 2 to 484 and a pin 20 wide put it at 464.
  context->DrawImageRect(m_pinImage.get(), page.X + page.Width - width, page.Y, width, height);
}

void CDualWhiteboard::DrawFrames(ZDGraphicsContext* context) {
  // DrawPages leaves the clip on the last page it painted, which would cut off the other page's
  // frame.
  context->ResetClip();
  ZDPen grey(kFrameGrey, kFrameWidth, false);
  for (const Gdiplus::RectF& page : m_pageRects) context->DrawRectangleRect(&grey, page);
  // While a gesture runs its page keeps the red frame.
  const int framed = m_gesturePage >= 0 ? m_gesturePage : m_active;
  if (!HasRect(framed)) return;
  ZDPen red(kFrameActive, kFrameWidth, false);
  // Drawn after the grey frames, so that the red one covers the grey at the same place.
  context->DrawRectangleRect(&red, m_pageRects[static_cast<size_t>(framed)]);
}

// --- the rest ---

bool CDualWhiteboard::PauseObjectSound(LONG objectId) {
  bool found = false;
  // The call stands to the left of the "||", so each page is asked even after one has already
  // reported a match. With the operands swapped, the remaining pages would be skipped.
  for (auto& page : m_pages) found = page->PauseObjectSound(objectId) || found;
  return found;
}

int CDualWhiteboard::ShowLockedObjectMenu(float x, float y) {
  // Goes through the active page without looking for the page under the point, so opening this
  // menu does not switch pages.
  const POINT at = WindowToPage(m_active, x, y);
  return Active()->ShowLockedObjectMenu(static_cast<float>(at.x), static_cast<float>(at.y));
}

int CDualWhiteboard::ShowClonerMenu(float x, float y) {
  const POINT at = WindowToPage(m_active, x, y);
  return Active()->ShowClonerMenu(static_cast<float>(at.x), static_cast<float>(at.y));
}

int CDualWhiteboard::ShowPageMenu(float x, float y) {
  const POINT at = WindowToPage(m_active, x, y);
  return Active()->ShowPageMenu(static_cast<float>(at.x), static_cast<float>(at.y));
}

int CDualWhiteboard::ShowAnnotationMenu(const AnnotationMenuState& state, float x, float y) {
  const POINT at = WindowToPage(m_active, x, y);
  return Active()->ShowAnnotationMenu(state, static_cast<float>(at.x), static_cast<float>(at.y));
}

CComPtr<IRichEditWrapper> CDualWhiteboard::ReplaceWithTextObject(IAnnotation4Base* oldObject,
                                                                 IAnnotation4Base* textObject) {
  return Active()->ReplaceWithTextObject(oldObject, textObject);
}

CComPtr<IRichEditWrapper> CDualWhiteboard::CreateTextEditor(IAnnotation4Base* textObject) {
  return CreateTextEditorFor(Active(), textObject);
}

CComPtr<IRichEditWrapper> CDualWhiteboard::CreateTextEditorFor(const CDualWhiteboardPage* page,
                                                               IAnnotation4Base* textObject) {
  // The result is an empty pointer when there is no text object or no host to make the editor.
  if (!textObject || !m_parent) return {};
  float left = 0, top = 0, right = 0, bottom = 0;
  textObject->GetRect(&left, &top, &right, &bottom);
  float x = left, y = top, width = right - left, height = bottom - top;
  // The object's rectangle is in page units, while the editor sits in the window. It is mapped
  // through the page that asks, which need not be the active one.
  MapRectToWindowFor(page, &x, &y, &width, &height);
  // The object itself now holds window pixels and still does when this method returns; a second
  // call on it without a reset would map the rectangle twice.
  textObject->SetRect(x, y, x + width, y + height);
  // The host hands over one reference, which the pointer takes without adding another.
  CComPtr<IRichEditWrapper> editor;
  editor.Attach(m_parent->CreateTextEditor(textObject));
  return editor;
}
