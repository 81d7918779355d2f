/*
 * Shows a document's pages as an owner-drawn list box, one item per page, and runs the page
 * commands on them. Items hold no page data: an index is turned into a page through PageNameAt
 * each time, so item order must equal page order. Pictures come from m_thumbnails, which a timer
 * fills in small portions, and PaintItem puts each item together off screen. Mouse actions first
 * make the page under the pointer current, and the commands then work on the current page. When a
 * new width needs another list style, the window is destroyed and made again, while the object and
 * its document stay.
 */
#include "Source/Main Executable/page_sorter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/interfaces/page_transfer.h"
#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/simple_drop_source.h"
#include "Source/Main Executable/sorter_geometry.h"
#include "Source/Main Executable/win_menu.h"
#include "core/lang/gui_lang.h"
#include "core/lang/resource_manager.h"
#include "core/stats/stat_collector.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/message_box.h"
#include "core/ui/window_helpers.h"
#include "core/win/font_helpers.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "core/zd/zd_pen.h"
#include "core/zd/zd_text.h"
#include "dialogs/side_drop_target.h"
#include "document/page_controller.h"
#include "document/page_list.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ole.h"
#include "platform/ui/winuser.h"
#include "platform/win/clock.h"
#include "platform/win/gdi.h"
#include "platform/win/window_constants.h"

namespace {

// One re-creation at a time in the process: the new window's own sizes must not start another.
bool g_recreating = false;

// These offsets are pixels from an item's top edge.
constexpr int kBoxTop = 9;
constexpr int kCaptionTop = 71;
constexpr int kInvalidatedHeight = 66;
// Less than kCaptionTop, so PaintItem leaves the caption out of the item it redraws under a drag.
constexpr int kDragFeedbackHeight = 61;
constexpr int kRenameTop = 40;
// Thumbnails drawn a timer tick when nothing else waits.
constexpr DWORD kBackgroundBudgetMs = 15;

// Without a resource manager the English text is shown as it stands.
QString Tr(const char* english) {
  IKavraResourceManager* manager = GetResourceManager();
  return manager ? manager->Translate(english) : QString::fromUtf8(english);
}

QString TrKeys(const char* english) {
  IKavraResourceManager* manager = GetResourceManager();
  return manager ? manager->TranslateKeyNames(QString::fromUtf8(english)) : QString::fromUtf8(english);
}

void Log(const char* letters, const char* text, int value = 0) {
  if (IStatCollector* collector = GetStatCollector()) collector->Log(13, letters, text, value);
}

void Offset(RECT* rect, LONG dx, LONG dy) {
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
}

// A COLORREF keeps red in its lowest byte and ARGB keeps it above green and blue, so the channels
// are taken apart and packed again: 0x000000FF, pure red, becomes 0xFFFF0000.
Gdiplus::ARGB Argb(COLORREF color) {
  return Gdiplus::MakeARGB(255, GetRValue(color), GetGValue(color), GetBValue(color));
}

Gdiplus::ARGB SysArgb(int index) { return Argb(GetSysColor(index)); }

// The answer of a command's state handler, asked without a menu.
struct CEnabledQuery : CCmdUI {
  // Starts as true, so a handler that answers without calling Enable leaves the command enabled.
  bool enabled = true;
  void Enable(BOOL on) override { enabled = on != FALSE; }
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCWSTR) override {}
};

// What an import into the document works with: the board's state and the application's
// converters.
CPageImportSetup ImportSetup() {
  const CAppSettings& settings = AppSettings();
  CPageImportSetup setup;
  // The cast gives null when the main window is of another class or absent; the import then runs
  // as with no board connected and no content folder object.
  auto* main = dynamic_cast<CMainWindow*>(AfxGetMainWnd());
  setup.boardConnected = main && main->IsBoardConnected();
  setup.myContent = main ? main->MyContent() : nullptr;
  setup.soundMask = GetSoundFormatMask();
  setup.videoMask = GetVideoFormatMask();
  setup.boardmereConverter = settings.otherVendorConverter;
  setup.legacyConverter = settings.legacyConverter;
  setup.soundConverter = settings.soundConverter;
  setup.videoConverter = settings.videoConverter;
  setup.powerPointConverter = settings.powerPointImporter;
  return setup;
}

}  // namespace

CPagoraSidePageSorter::CPagoraSidePageSorter() = default;

// The rename box is ended while its parent window still exists. The drop target is released last,
// because destroying the window runs OnDestroy, which still has to revoke it.
CPagoraSidePageSorter::~CPagoraSidePageSorter() {
  m_rename.End();
  if (::IsWindow(m_hWnd)) DestroyWindow();
  if (m_dropTarget) std::exchange(m_dropTarget, nullptr)->Release();
}

BOOL CPagoraSidePageSorter::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // While this is set OnSize ignores the sizes that arrive during creation, before the sorter is
  // ready to count columns.
  m_creating = 1;
  const BOOL created = CListBox::Create(style, rect, parent, id);
  m_creating = 0;
  // Kept for Recreate, which must give the next window the same parent.
  if (created) m_parent = parent;
  return created;
}

// Sorting is switched off because an item's index has to remain its page's index.
BOOL CPagoraSidePageSorter::PreCreateWindow(CREATESTRUCTW& cs) {
  // Every window of the sorter is drawn by it, item by item, at whole items' positions.
  cs.style = (cs.style & ~LBS_SORT) | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT;
  return CListBox::PreCreateWindow(cs);
}

int CPagoraSidePageSorter::OnCreate(LPCREATESTRUCTW cs) {
  if (CListBox::OnCreate(cs) == -1) return -1;
  // This runs again for every window Recreate makes. The drop target is made once and registered
  // anew with each window; OnDestroy revokes that registration.
  if (!m_dropTarget) m_dropTarget = new CoSideDropTarget(this);
  RegisterDragDrop(m_hWnd, m_dropTarget);
  // The thumbnails' layout is the same in every language.
  ModifyStyleEx(WS_EX_LAYOUTRTL, 0);
  return 0;
}

// Undoes what belongs to this one window. The drop target object and the thumbnails stay for a
// window that may follow.
void CPagoraSidePageSorter::OnDestroy() {
  KillTimer(kThumbnailTimer);
  KillTimer(kSettleTimer);
  RevokeDragDrop(m_hWnd);
  CListBox::OnDestroy();
}

// Null when there is no document or it is not a CPagoraDocument, so callers test the result before
// using it.
IDocumentUIState* CPagoraSidePageSorter::UIState() const {
  auto* document = dynamic_cast<CPagoraDocument*>(m_document);
  return document ? document->GetUIState() : nullptr;
}

// The rename ends before the pointers change, as it works on a page of the old document. The list
// is left empty here; OnPageListChanged fills it to the new page count.
void CPagoraSidePageSorter::SetDocument(IPagoraDocument* document) {
  m_rename.End();
  m_document = document;
  m_pages = document ? document->GetPageListModel() : nullptr;
  m_controller = document ? document->GetPageListController() : nullptr;
  m_thumbnails.Clear();
  if (::IsWindow(m_hWnd)) ResetContent();
}

// The one place where an index is checked against the page list. An index of -1, as from an empty
// selection, gives an empty name, and PageModelAt turns that into null.
QString CPagoraSidePageSorter::PageNameAt(int index) const {
  QString name;
  if (!m_pages || index < 0 || index >= m_pages->GetPageCount() || FAILED(m_pages->GetPageNameAt(index, &name)))
    return QString();
  return name;
}

INotePageModel* CPagoraSidePageSorter::PageModelAt(int index) const {
  const QString name = PageNameAt(index);
  return name.isEmpty() ? nullptr : m_pages->GetPageModel(name);
}

// Only the number of items is matched to the number of pages. Since items carry no page data it
// does not matter which are removed: with 7 items and 5 pages the first is deleted twice, and the
// repaint shows the right pages.
void CPagoraSidePageSorter::OnPageListChanged() {
  if (!m_pages || !::IsWindow(m_hWnd)) return;
  const int pages = m_pages->GetPageCount();
  LockWindowUpdate();
  while (GetCount() < pages) AddString(QStringLiteral("Ownerdraw"));
  while (GetCount() > pages) DeleteString(0);
  Invalidate(FALSE);
  UnlockWindowUpdate();
  UpdateWindow();
  m_thumbnails.Prune(m_pages);
  StartThumbnailTimer();
}

// Fills a new window from nothing. Setting the selection from code sends no LBN_SELCHANGE, so this
// does not switch the current page.
void CPagoraSidePageSorter::RebuildItems() {
  ResetContent();
  OnPageListChanged();
  SetCurSel(CurrentPageIndex());
}

// Gives -1 without a document, without a current page, or when the page list does not know the
// name; SetCurSel takes that as no selection.
int CPagoraSidePageSorter::CurrentPageIndex() const {
  IDocumentUIState* state = UIState();
  if (!state || !m_pages) return -1;
  QString name;
  state->GetCurrentPageName(&name);
  return name.isEmpty() ? -1 : m_pages->IndexOfPage(name);
}

// The UI state must already name the new page when this is called: the old item is repainted at
// once, and PaintItem asks the state whether to draw the frame.
void CPagoraSidePageSorter::OnCurrentPageChanged(const QString& oldName, const QString& newName) {
  if (!m_pages || !::IsWindow(m_hWnd)) return;
  InvalidateItem(m_pages->IndexOfPage(oldName));
  SetCurSel(m_pages->IndexOfPage(newName));
  UpdateWindow();
}

void CPagoraSidePageSorter::RedrawPage(const QString& name) {
  // The stored picture is invalidated before the window is tested, so a change made while no
  // window exists is not lost.
  m_thumbnails.Invalidate(name);
  if (!m_pages || !::IsWindow(m_hWnd)) return;
  const int index = m_pages->IndexOfPage(name);
  if (index < 0) return;
  RECT item = GetItemRect(index);
  InvalidateRect(&item, TRUE);
  // Each change starts the wait again; the thumbnail is drawn once the page has settled.
  SetTimer(kSettleTimer, CSorterThumbnails::kSettleMs + 20);
}

// ---- thumbnails in the background -----------------------------------------------------------------

void CPagoraSidePageSorter::StartThumbnailTimer() {
  if (::IsWindow(m_hWnd) && m_pages) SetTimer(kThumbnailTimer, 1);
}

// The time is checked between thumbnails, so a drawing once begun may run past the budget: at 14
// of 15 milliseconds another one still starts. The unsigned difference stays right when the tick
// count wraps around. True means that work may remain.
bool CPagoraSidePageSorter::RenderThumbnails(DWORD budgetMs) {
  const DWORD start = GetTickCount();
  bool more = true;
  while (more && GetTickCount() - start <= budgetMs) more = m_thumbnails.RenderNext(m_pages);
  return more;
}

void CPagoraSidePageSorter::OnTimer(UINT_PTR id) {
  // The settle timer fires once for each wait, so it is stopped before the background drawing is
  // started.
  if (id == kSettleTimer) {
    KillTimer(kSettleTimer);
    Invalidate(FALSE);  // the settled pages' items draw their thumbnails again
    StartThumbnailTimer();
    return;
  }
  if (id != kThumbnailTimer) {
    CListBox::OnTimer(id);
    return;
  }
  // The timer keeps ticking while thumbnails are left. The short budget lets input be handled
  // between ticks.
  if (!RenderThumbnails(kBackgroundBudgetMs)) KillTimer(kThumbnailTimer);
}

// ---- columns --------------------------------------------------------------------------------------

void CPagoraSidePageSorter::OnSize(UINT type, int cx, int cy) {
  CListBox::OnSize(type, cx, cy);
  // Sizes that belong to a window being made are ignored, or creating it would ask for yet another
  // window.
  if (m_creating || g_recreating) return;
  RECT client;
  GetClientRect(&client);
  const int columns = SorterColumnCount(client.right - client.left);
  if (columns == m_columns) return;
  const int old = m_columns;
  // The count is stored even when a re-creation is already waiting. Several sizes in a row thus
  // lead to one new window, made for the latest count.
  m_columns = columns;
  if (!SorterNeedsRecreation(old, columns) || m_recreatePending) return;
  // The window that is being sized cannot end inside its own size message: the new one is made
  // as soon as the message is done.
  m_recreatePending = true;
  // The sorter may be destroyed before the queued call runs. The weak pointer tells the call so,
  // and it must be tested before a member is touched.
  std::weak_ptr<bool> alive = m_alive;
  QMetaObject::invokeMethod(
      qApp,
      [this, alive] {
        if (alive.expired()) return;
        m_recreatePending = false;
        if (::IsWindow(m_hWnd)) Recreate(m_columns);
      },
      Qt::QueuedConnection);
}

// Replaces the window, because the list box style for one column differs from that for several.
// Whatever the new window must take over is read before the old one is destroyed.
void CPagoraSidePageSorter::Recreate(int columns) {
  CWnd* parent = m_parent ? m_parent : GetParent();
  if (!parent) return;
  g_recreating = true;
  m_rename.End();
  RECT rect;
  GetWindowRect(&rect);
  // GetWindowRect answers in screen coordinates, while a child window is placed in its parent's.
  parent->ScreenToClient(&rect);
  const bool visible = (GetStyle() & WS_VISIBLE) != 0;
  const bool focused = ::GetFocus() == m_hWnd;
  DestroyWindow();
  DWORD style = WS_CHILD | LBS_NOTIFY | (visible ? WS_VISIBLE : 0);
  // One column scrolls up and down; several columns fill downwards and scroll sideways.
  style |= columns == 1 ? WS_VSCROLL : (WS_HSCROLL | LBS_MULTICOLUMN);
  m_creating = 1;
  const BOOL created = CListBox::Create(style, rect, parent, kControlId);
  m_creating = 0;
  if (created) {
    // The column width and the items belong to the destroyed window, so both are given again. The
    // focus returns only if the old window held it.
    SetColumnWidth(kSorterItemWidth);
    RebuildItems();
    if (focused) SetFocus();
  }
  // Cleared whether or not the creation worked; left set, it would stop every sorter from reacting
  // to its size.
  g_recreating = false;
}

// ---- painting -------------------------------------------------------------------------------------

BOOL CPagoraSidePageSorter::OnEraseBkgnd(CDC* dc) {
  RECT client;
  GetClientRect(&client);
  ::FillRect(dc->GetSafeHdc(), &client, GetSysColorBrush(COLOR_BTNFACE));
  return TRUE;
}

void CPagoraSidePageSorter::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  mis->itemWidth = kSorterItemWidth;
  mis->itemHeight = kSorterItemHeight;
}

// Centres a box of the standard width in the item: an item 20 pixels wider than kSorterItemWidth
// gets 10 pixels on the left. Painting, the insert mark and the page coordinates all use it, so
// they agree on where a thumbnail is. The result is relative to the item.
RECT CPagoraSidePageSorter::ThumbnailBox(int itemWidth, int itemHeight) {
  RECT box{0, kBoxTop, itemWidth, itemHeight};
  box.left += (itemWidth - kSorterItemWidth) / 2;
  box.right = box.left + kSorterItemWidth;
  return box;
}

void CPagoraSidePageSorter::DrawItem(LPDRAWITEMSTRUCT dis) {
  // A list box without items asks for item -1 to be drawn, and there is no page for that.
  if (!dis || dis->itemID == static_cast<UINT>(-1) || !m_document) return;
  const RECT& item = dis->rcItem;
  PaintItem(dis->hDC, static_cast<int>(dis->itemID), item.right - item.left, item.bottom - item.top,
            POINT{item.left, item.top}, true);
}

// Draws the item into m_itemBitmap from its own top left corner and copies it to the target in one
// step, which avoids flicker. The position given in at matters only for that copy and for the
// remembered menu box.
void CPagoraSidePageSorter::PaintItem(HDC dc, int index, int width, int height, POINT at, bool rememberMenuBox) {
  INotePageModel* model = PageModelAt(index);
  if (!model || width <= 0 || height <= 0) return;
  IDocumentUIState* state = UIState();
  const bool current = state && CurrentPageIndex() == index;
  // The bitmap is kept between calls and made again when the width changes or it is too low. It is
  // made at least kSorterItemHeight high, so a low drag picture does not leave one too small for
  // the next whole item.
  if (!m_itemBitmap || static_cast<int>(m_itemBitmap->GetWidth()) != width ||
      static_cast<int>(m_itemBitmap->GetHeight()) < height)
    m_itemBitmap = std::make_unique<ZDBitmap>(width, kSorterItemHeight > height ? kSorterItemHeight : height);
  std::unique_ptr<ZDGraphicsContext> context(CreateGraphicsOnBitmap(m_itemBitmap.get()));
  if (!context) return;
  ZDSolidBrush face(SysArgb(COLOR_BTNFACE));
  context->FillRectangleI(&face, 0, 0, width, height);

  const RECT box = ThumbnailBox(width, height);
  RECT thumb = model->GetThumbnailRect(box.left, box.top, box.right);
  // Without a picture the item still gets its outline, number and caption.
  if (ZDBitmap* picture = m_thumbnails.Get(PageNameAt(index), model))
    context->DrawImageRectI(picture, thumb.left, thumb.top, thumb.right - thumb.left, thumb.bottom - thumb.top);
  const int thumbWidth = thumb.right - thumb.left;
  const int thumbHeight = thumb.bottom - thumb.top;
  ZDPen outline(Gdiplus::MakeARGB(255, 0, 0, 0), 1, false);
  // The line lies just outside the picture: for a thumbnail from 10 to 110 it is drawn at 9 and at
  // 110, covering none of the thumbnail.
  context->DrawRectangleI(&outline, thumb.left - 1, thumb.top - 1, thumbWidth + 1, thumbHeight + 1);
  if (current) {
    ZDPen frame(Argb(kFrameColor), 2, false);
    context->DrawRectangleI(&frame, thumb.left - 2, thumb.top - 2, thumbWidth + 3, thumbHeight + 3);
    // The part of the page the view shows.
    RECT visible{};
    state->GetVisibleRect(&visible);
    if (visible.right > visible.left && visible.bottom > visible.top && thumbWidth > 0) {
      // A page is 800 units wide. On a thumbnail of 100 pixels the factor is 0.125, so a view that
      // starts at 200 and is 400 wide is framed 25 pixels in and 50 pixels wide.
      const float f = static_cast<float>(thumbWidth) / 800.0f;
      ZDPen view(Argb(kFrameColor), 1, false);
      context->DrawRectangle(&view, thumb.left + visible.left * f, thumb.top + visible.top * f,
                             (visible.right - visible.left) * f, (visible.bottom - visible.top) * f);
    }
  }

  QString face_;
  int points = 8;
  GetDefaultUIFont(false, GetGUILang() && GetGUILang()->IsEastAsian(), face_, points);
  ZDSolidBrush text(SysArgb(COLOR_BTNTEXT));
  // The page number in the thumbnail's lower left corner.
  {
    // At 8 points the number is drawn at 5.6; a 6-point font would give 4.2 and is raised to 5.
    ZDFont font(face_, std::max(5.0f, points * 0.7f), Gdiplus::FontStyleRegular, Gdiplus::UnitPoint);
    const QString number = QString::number(index + 1);
    context->DrawStringAt(reinterpret_cast<LPCWSTR>(number.utf16()), static_cast<INT>(number.size()), &font,
                          Gdiplus::PointF(static_cast<float>(thumb.left + 1), static_cast<float>(thumb.bottom - 12)),
                          &text);
  }
  // The drag picture is 61 high and so gets no caption. For an item 90 high the caption's band is
  // 90 - 1 - 71 = 18 pixels high.
  if (height > kCaptionTop) {
    ZDFont font(face_, points * 0.8f, Gdiplus::FontStyleRegular, Gdiplus::UnitPoint);
    ZDStringFormat format(Gdiplus::StringFormatFlagsNoWrap);
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    const QString caption = model->GetPageTitle();
    const Gdiplus::RectF band(2, kCaptionTop, static_cast<float>(width - 4), static_cast<float>(height - 1 - kCaptionTop));
    context->DrawStringInRect(reinterpret_cast<LPCWSTR>(caption.utf16()), static_cast<INT>(caption.size()), &font,
                              band, &format, &text);
  }

  if (current) {
    // The menu box is 17 by 14 pixels and sits over the thumbnail's upper right corner, 4 pixels
    // beyond it on both sides.
    RECT menu{thumb.right - 13, thumb.top - 4, thumb.right + 4, thumb.top + 10};
    if (IsGUILangRightToLeft()) {
      const int w = menu.right - menu.left;
      // Mirrors the box to the left corner for right-to-left languages. For a thumbnail from 10 to
      // 110 the box from 97 to 114 becomes 6 to 23, again 4 pixels beyond the edge.
      menu.left = thumb.left + (thumb.right - menu.right);
      menu.right = menu.left + w;
    }
    context->FillRectangleI(&face, menu.left, menu.top, menu.right - menu.left, menu.bottom - menu.top);
    // Light lines at the top and left and dark ones at the bottom and right make the box look
    // raised.
    ZDPen light(SysArgb(COLOR_3DHILIGHT), 1, false);
    ZDPen dark(SysArgb(COLOR_BTNSHADOW), 1, false);
    context->DrawLineI(&light, menu.left, menu.top, menu.right - 1, menu.top);
    context->DrawLineI(&light, menu.left, menu.top, menu.left, menu.bottom - 1);
    context->DrawLineI(&dark, menu.left, menu.bottom - 1, menu.right - 1, menu.bottom - 1);
    context->DrawLineI(&dark, menu.right - 1, menu.top, menu.right - 1, menu.bottom - 1);
    // A small arrow: the box opens a menu.
    ZDSolidBrush arrow(SysArgb(COLOR_BTNTEXT));
    const float cx = (menu.left + menu.right) / 2.0f;
    const float cy = (menu.top + menu.bottom) / 2.0f;
    const Gdiplus::PointF triangle[] = {{cx - 3, cy - 1}, {cx + 4, cy - 1}, {cx + 0.5f, cy + 3}};
    context->FillPolygon(&arrow, triangle, 3, Gdiplus::FillModeAlternate);
    // Stored in the window's client coordinates, since OnLButtonDown compares it with the click
    // point.
    if (rememberMenuBox) m_menuBox = RECT{menu.left + at.x, menu.top + at.y, menu.right + at.x, menu.bottom + at.y};
  }
  // The drawing on the bitmap is ended before the bitmap serves as the source of the copy.
  context.reset();

  std::unique_ptr<ZDGraphicsContext> target(CreateGraphicsFromHDC(dc));
  if (target) target->DrawImagePointRect(m_itemBitmap.get(), at.x, at.y, 0, 0, width, height, Gdiplus::UnitPixel);
}

// ---- mouse ----------------------------------------------------------------------------------------

bool CPagoraSidePageSorter::SelectPageAtPoint(POINT point) {
  // A point outside the items returns false, and the callers then do nothing further.
  const int index = ItemFromPoint(point);
  if (index < 0) return false;
  if (m_document) {
    const QString name = PageNameAt(index);
    // The document's view is switched first and the list selection follows, so code that reads
    // either one afterwards finds the same page.
    if (IDocumentUIState* state = UIState(); state && !name.isEmpty()) state->SetCurrentPage(name, true);
    SetCurSel(index);
  }
  return true;
}

void CPagoraSidePageSorter::OnLButtonDown(UINT, CPoint point) {
  m_rename.End();
  // CanCopyPage and CopyPage ask for the focus to be on this window, so a click has to bring it
  // here.
  SetFocus();
  if (!SelectPageAtPoint(point)) return;
  // The menu box is tested before a drag, so a press on it opens the menu and cannot start
  // dragging the page.
  if (GetCurSel() >= 0 && CRect(m_menuBox).PtInRect(point)) {
    POINT screen = point;
    ClientToScreen(&screen);
    ShowPageMenu(screen);
    return;
  }
  if (m_document && m_controller && DetectDrag(m_hWnd)) StartPageDrag();
}

QString CPagoraSidePageSorter::PageItemName(const QString& pageName) const {
  INotePageModel* page = m_pages ? m_pages->GetPageModel(pageName) : nullptr;
  QString lesson;
  if (m_document) m_document->GetDisplayName(&lesson);
  return SorterPageItemName(page ? page->GetPageTitle() : QString(), lesson, m_pages ? m_pages->IndexOfPage(pageName) : -1);
}

// Drags the current page, which SelectPageAtPoint has just made the one under the pointer.
void CPagoraSidePageSorter::StartPageDrag() {
  IDocumentUIState* state = UIState();
  auto create = PageTransferServices().createDataObjectForPages;
  if (!state || !create || !m_dropTarget) return;
  QString name;
  state->GetCurrentPageName(&name);
  IDataObject* data = nullptr;
  if (FAILED(create(m_pages->GetPageModel(name), &data, PageItemName(name))) || !data) return;
  m_dropTarget->StartDragDropOfDataObject(name, data);
  // Gives back the reference received from the create call, once the drag call has returned.
  data->Release();
  // The page list may have changed under the drag; the view shows the dragged page again.
  state->AnnouncePageChange(name, name);
}

void CPagoraSidePageSorter::OnRButtonDown(UINT, CPoint point) {
  m_rename.End();
  if (!SelectPageAtPoint(point)) return;
  // A negative state means the left button is held; no menu is opened then.
  if (GetKeyState(VK_LBUTTON) < 0) return;
  POINT screen = point;
  ClientToScreen(&screen);
  ShowPageMenu(screen);
}

void CPagoraSidePageSorter::OnLButtonDblClk(UINT, CPoint point) {
  // A double click on a thumbnail shows its page, as a click does; the item's own menu and
  // drags need a press of their own.
  SelectPageAtPoint(point);
}

// Selection changes made by the user in the list itself, as with the arrow keys, arrive here and
// switch the page. Other notifications are left to the caller.
BOOL CPagoraSidePageSorter::OnReflectedCommand(WORD code) {
  if (code != LBN_SELCHANGE) return FALSE;
  const QString name = PageNameAt(GetCurSel());
  if (IDocumentUIState* state = UIState(); state && !name.isEmpty()) state->SetCurrentPage(name, true);
  return TRUE;
}

// ---- the page menu --------------------------------------------------------------------------------

UINT CPagoraSidePageSorter::ShowPageMenu(POINT screen) {
  if (!m_document) return 0;
  // A blank page cannot be cloned or added to the gallery, so those two items are grayed.
  const bool blank = IsSelectedPageBlank();
  INotePageModel* selected = GetSelectedPageModel();
  CWinMenu menu;
  menu.CreatePopup();
  menu.AppendItem(MF_STRING, kDeletePage, TrKeys("Delete Page\tDel"));
  menu.AppendItem(MF_STRING, kClearPage, TrKeys("Clear Page\tCtrl+L"));
  menu.AppendItem(MF_STRING, kInsertPage, TrKeys("Insert Blank Page\tCtrl+M"));
  menu.AppendItem(MF_STRING | (blank ? MF_GRAYED : 0), kClonePage, TrKeys("Clone Page\tCtrl+D"));
  menu.AppendItem(MF_STRING, kRenamePage, Tr("Rename Page"));
  menu.AppendItem(MF_SEPARATOR, CWinMenu::kSeparatorId, QString());
  const bool shaded = selected && selected->GetScreenShade(nullptr, nullptr, nullptr, nullptr) != 0;
  menu.AppendItem(MF_STRING | (shaded ? MF_CHECKED : 0), kScreenShade, Tr("Screen Shade"));
  CWnd* main = AfxGetMainWnd();
  bool linksEnabled = false;
  if (main) {
    CEnabledQuery state;
    state.m_nID = kShowAllLinks;
    // The main window is asked in the same way as for a menu update. If nothing handles the
    // question the item stays enabled; without a main window it is grayed.
    linksEnabled = !main->OnCmdMsg(kShowAllLinks, CN_UPDATE_COMMAND_UI, &state, nullptr) || state.enabled;
  }
  menu.AppendItem(MF_STRING | (linksEnabled ? 0 : MF_GRAYED), kShowAllLinks, TrKeys("Show All Links\tAlt+L"));
  menu.AppendItem(MF_SEPARATOR, CWinMenu::kSeparatorId, QString());
  menu.AppendItem(MF_STRING | (blank ? MF_GRAYED : 0), kAddToGallery, Tr("Add Page to Gallery"));
  if (IsGUILangRightToLeft()) SetMenuRightToLeft(menu.GetSafeHmenu(), true);
  // With TPM_RETURNCMD the chosen id comes back as the result and no WM_COMMAND is sent. Closing
  // the menu without a choice gives 0, which RunPageCommand lets pass.
  const UINT chosen = static_cast<UINT>(menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, this));
  Log("i", "", static_cast<int>(chosen));
  RunPageCommand(chosen);
  return chosen;
}

// Runs a command on the current page. Deleting, inserting, cloning and renaming are done here, and
// the rest is handed to the main window as WM_COMMAND.
void CPagoraSidePageSorter::RunPageCommand(UINT id) {
  IDocumentUIState* state = UIState();
  if (!m_document || !state) return;
  QString current;
  state->GetCurrentPageName(&current);
  CWnd* main = AfxGetMainWnd();
  switch (id) {
    case kDeletePage: DeletePage(current); break;
    case kClearPage:
      Log("s", "Clear Page");
      if (main) main->SendMessage(WM_COMMAND, kViewClearPage);
      break;
    case kInsertPage: {
      if (!m_controller) break;
      Log("s", "Insert Page");
      // Recorded before the page is added, so that undo can return to the list as it was.
      m_controller->RecordPageListUndo(44);
      // The new page goes behind the selected one: with item 2 selected it is added at 3, and
      // without a selection, -1, it is added at 0.
      const QString page = m_controller->AddPage(GetCurSel() + 1);
      if (!page.isEmpty()) state->SetCurrentPage(page, true);
      break;
    }
    case kClonePage: ClonePage(); break;
    case kRenamePage: BeginRename(); break;
    case kScreenShade:
      Log("s", "Show/Hide Screen Shade");
      if (main) main->SendMessage(WM_COMMAND, kScreenShade);
      break;
    case kShowAllLinks:
      if (main) main->SendMessage(WM_COMMAND, kShowAllLinks);
      break;
    case kAddToGallery:
      // The main window hands the page to the side bar's gallery pane.
      Log("s", "Add page to gallery");
      if (main) main->SendMessage(WM_COMMAND, kAddToGallery);
      break;
    default: break;
  }
}

// ---- renaming -------------------------------------------------------------------------------------

void CPagoraSidePageSorter::BeginRename() {
  INotePageModel* model = GetSelectedPageModel();
  if (!model || !m_controller) return;
  const int index = GetCurSel();
  const RECT item = GetItemRect(index);
  Log("s", "rename");
  const RECT box{item.left, item.top + kRenameTop, item.right - 1, item.bottom - 1};
  m_rename.Begin(m_controller->GetPageController(PageNameAt(index)), box, this, model->GetPageTitle());
}

void CPagoraSidePageSorter::CommitRename() {
  m_rename.End();
  // The focus goes back to the list, so that keys and page copying work there again.
  if (::IsWindow(m_hWnd)) SetFocus();
}

// A caret without selected text has equal start and end and does not count, so Copy and Cut then
// look at the page instead.
bool CPagoraSidePageSorter::HasEditSelection() const {
  if (m_rename.IsDone() || !::IsWindow(m_rename.GetSafeHwnd())) return false;
  int start = 0;
  int end = 0;
  m_rename.GetSel(start, end);
  return end > start;
}

// ---- page commands --------------------------------------------------------------------------------

INotePageModel* CPagoraSidePageSorter::GetSelectedPageModel() {
  if (!m_pages || !::IsWindow(m_hWnd)) return nullptr;
  return PageModelAt(GetCurSel());
}

// No selected page counts as blank, which switches off the commands that need content.
bool CPagoraSidePageSorter::IsSelectedPageBlank() {
  INotePageModel* model = GetSelectedPageModel();
  return !model || model->IsBlank(true);
}

bool CPagoraSidePageSorter::CanCopyPage() {
  // Text selected in the rename box comes before the page, in the same order CopyPage and CutPage
  // use.
  if (HasEditSelection()) return true;
  return m_document && ::GetFocus() == m_hWnd && !IsSelectedPageBlank();
}

// While a page is being renamed, text on the clipboard is what counts; otherwise it is page data
// put there by this same process. A service that is not set answers no.
bool CPagoraSidePageSorter::CanPaste() {
  IDataObject* data = nullptr;
  if (FAILED(OleGetClipboard(&data)) || !data) return false;
  const CPageTransferServices& services = PageTransferServices();
  bool offered = false;
  if (IsRenaming()) {
    offered = services.richTextFormat ? services.richTextFormat(data) != 0 : false;
    if (!offered) {
      for (const FORMATETC& format : OfferedFormats(data)) offered |= format.cfFormat == CF_UNICODETEXT;
    }
  } else {
    offered = services.privatePageFormatIfSameProcess && services.privatePageFormatIfSameProcess(data) != 0;
  }
  data->Release();
  return offered;
}

// Returns true when the text copy was sent or the page reached the clipboard. A blank page, a
// missing service or the focus elsewhere gives false, and CutPage then deletes nothing.
bool CPagoraSidePageSorter::CopyPage() {
  if (HasEditSelection()) {
    m_rename.SendMessage(WM_COPY);
    return true;
  }
  if (!m_document || ::GetFocus() != m_hWnd || IsSelectedPageBlank()) return false;
  const CPageTransferServices& services = PageTransferServices();
  IDocumentUIState* state = UIState();
  if (!services.createDataObjectForPages || !state) return false;
  QString name;
  state->GetCurrentPageName(&name);
  IDataObject* data = nullptr;
  if (FAILED(services.createDataObjectForPages(m_pages->GetPageModel(name), &data, PageItemName(name))) || !data)
    return false;
  const HRESULT hr = services.setClipboardDataObject ? services.setClipboardDataObject(data) : OleSetClipboard(data);
  // The clipboard holds a reference of its own, so the one from the create call is given back
  // whether or not it succeeded.
  data->Release();
  return SUCCEEDED(hr);
}

bool CPagoraSidePageSorter::CutPage() {
  if (HasEditSelection()) {
    m_rename.SendMessage(WM_CUT);
    return true;
  }
  IDocumentUIState* state = UIState();
  // The page is deleted only after the copy succeeded. If the user answers No to the question
  // about links, the page stays, its copy is still on the clipboard and the result is true.
  if (!state || !CopyPage()) return false;
  // A cut page is a copied page that then goes, with the question when others link to it.
  QString name;
  state->GetCurrentPageName(&name);
  DeletePage(name);
  return true;
}

// Takes page data of this process only, by the test CanPaste makes when no rename is open.
void CPagoraSidePageSorter::PastePages() {
  IDataObject* data = nullptr;
  if (FAILED(OleGetClipboard(&data)) || !data) return;
  const CPageTransferServices& services = PageTransferServices();
  // The pages come in after the current one, as one undo step (the importer records it).
  if (services.privatePageFormatIfSameProcess && services.privatePageFormatIfSameProcess(data) && m_controller)
    ImportAsPages(data, kPastePagesUndo, POINT{0, 0}, GetCurSel());
  data->Release();
}

// Copies the page through a data object that goes straight to the importer, so the clipboard keeps
// what it held.
void CPagoraSidePageSorter::ClonePage() {
  if (!m_document || !m_controller) return;
  Log("s", "Clone Page");
  m_controller->RecordPageListUndo(45);
  IDocumentUIState* state = UIState();
  auto create = PageTransferServices().createDataObjectForPages;
  if (!state || !create) return;
  QString name;
  state->GetCurrentPageName(&name);
  IDataObject* data = nullptr;
  if (FAILED(create(m_pages->GetPageModel(name), &data, QString())) || !data) return;
  if (auto import = PageTransferServices().importAsPages)
    import(m_document, data, 21, POINT{0, 0}, GetCurSel(), m_hWnd, ImportSetup());
  data->Release();
}

// Returns 0 without a page list or controller, 1 when the user declines, and otherwise the
// controller's result.
int CPagoraSidePageSorter::DeletePage(const QString& name) {
  Log("s", "Delete Page");
  if (!m_pages || !m_controller) return 0;
  if (m_pages->IsPageLinked(name)) {
    const QString text = Tr("Other pages in this file link to this page. Are you sure you want to delete this page?");
    const int answer = ShowCustomMessageBox(m_hWnd, reinterpret_cast<LPCWSTR>(kViewerName.utf16()),
                                            reinterpret_cast<LPCWSTR>(text.utf16()), MB_ICONEXCLAMATION, Tr("Yes"),
                                            Tr("No"), QString(), QString());
    if (answer == IDNO) return 1;
  }
  // Recorded after the question, so that declining leaves no undo step behind.
  m_controller->RecordPageListUndo(46);
  return static_cast<int>(m_controller->DeletePage(name));
}

// ---- drop target services -------------------------------------------------------------------------

RECT CPagoraSidePageSorter::GetItemRect(int item) {
  RECT rect{};
  if (::IsWindow(m_hWnd) && item >= 0) CListBox::GetItemRect(item, &rect);
  return rect;
}

// Tests the items' own rectangles one by one, so a point on the empty part of the list gives -1
// instead of the nearest item.
int CPagoraSidePageSorter::ItemFromPoint(POINT point) {
  const int count = ::IsWindow(m_hWnd) ? GetCount() : 0;
  for (int i = 0; i < count; ++i) {
    const RECT rect = GetItemRect(i);
    if (CRect(rect).PtInRect(point)) return i;
  }
  return -1;
}

POINT CPagoraSidePageSorter::PointToPageCoords(int item, POINT point) {
  INotePageModel* model = PageModelAt(item);
  // Without a page the point is returned unchanged, still in window coordinates.
  if (item < 0 || !model) return point;
  const RECT rect = GetItemRect(item);
  RECT box = ThumbnailBox(rect.right - rect.left, rect.bottom - rect.top);
  // ThumbnailBox answers relative to the item, so the item's position is added before the point is
  // compared with it.
  Offset(&box, rect.left, rect.top);
  return SorterPointToPageCoords(point, model->GetThumbnailRect(box.left, box.top, box.right));
}

void CPagoraSidePageSorter::InvalidateItem(int item) {
  if (item < 0 || !::IsWindow(m_hWnd)) return;
  RECT rect = GetItemRect(item);
  // Limits the repaint to the thumbnail part: an item from 100 to 190 is invalidated down to 166,
  // above its caption at 171.
  rect.bottom = std::min<LONG>(rect.bottom, rect.top + kInvalidatedHeight);
  InvalidateRect(&rect, FALSE);
  UpdateWindow();
}

// A position names a gap between items: with 5 items, 0 is before the first and 5 behind the last.
// The old mark is erased by drawing the same shapes in the background colour, before the new one
// is drawn. A position outside that range, such as -1, draws nothing.
void CPagoraSidePageSorter::MoveInsertMark(int oldPosition, int newPosition) {
  if (!::IsWindow(m_hWnd)) return;
  const int count = GetCount();
  HDC dc = ::GetDC(m_hWnd);
  auto draw = [&](int position, COLORREF color) {
    if (position < 0 || position > count || count == 0) return;
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // A gap between two items is marked on both: position 2 draws under item 1 and above item 2.
    if (position > 0) {
      RECT item = GetItemRect(position - 1);
      RECT b = ThumbnailBox(item.right - item.left, item.bottom - item.top);
      Offset(&b, item.left, item.top);
      const POINT below[] = {{b.left + 5, b.bottom - 1}, {b.left, b.bottom - 6},  {b.left, b.bottom - 1},
                             {b.right, b.bottom - 1},   {b.right, b.bottom - 6}, {b.right - 5, b.bottom - 1}};
      Polygon(dc, below, 6);
      if (position == count) {
        // FillRect leaves out the right edge and Polygon includes it, hence the extra pixel: a box
        // from 10 to 110 gets a bar from 10 to 111. Only the last gap needs this bar, as no
        // following item draws one.
        RECT bar{b.left, b.bottom - 1, b.left + (b.right - b.left + 1), b.bottom + 2};
        FillRect(dc, &bar, brush);
      }
    }
    if (position < count) {
      RECT item = GetItemRect(position);
      RECT t = ThumbnailBox(item.right - item.left, item.bottom - item.top);
      Offset(&t, item.left, item.top);
      const POINT above[] = {{t.left + 5, t.top - 8}, {t.left, t.top - 3},  {t.left, t.top - 8},
                             {t.right, t.top - 8},   {t.right, t.top - 3}, {t.right - 5, t.top - 8}};
      Polygon(dc, above, 6);
      RECT bar{t.left, t.top - 10, t.left + (t.right - t.left + 1), t.top - 7};
      FillRect(dc, &bar, brush);
    }
    // The old pen and brush go back first, because objects still selected must not be deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
  };
  draw(oldPosition, GetSysColor(COLOR_BTNFACE));
  draw(newPosition, kInsertMarkColor);
  ::ReleaseDC(m_hWnd, dc);
}

void CPagoraSidePageSorter::DrawDragImageOnItem(int item, ZDBitmap* image, POINT point) {
  if (item < 0 || !::IsWindow(m_hWnd)) return;
  RECT rect = GetItemRect(item);
  HDC dc = ::GetDC(m_hWnd);
  // Repainting the item wipes the drag image from its former place before it is drawn at the new
  // one. The menu box is not stored from this paint.
  PaintItem(dc, item, rect.right - rect.left, kDragFeedbackHeight, POINT{rect.left, rect.top}, false);
  if (image) {
    std::unique_ptr<ZDGraphicsContext> target(CreateGraphicsFromHDC(dc));
    if (target) target->DrawImageAtI(image, point.x, point.y);
  }
  ::ReleaseDC(m_hWnd, dc);
}

int CPagoraSidePageSorter::GetLastVisibleIndex() {
  RECT client;
  GetClientRect(&client);
  // The item height is raised to at least 1, as the list box can report an error value below zero;
  // the last fully visible index is guarded in the same way.
  return SorterLastVisibleIndex(GetTopIndex(), GetCount(), SIZE{client.right, client.bottom},
                                std::max(1, GetItemHeight(0)));
}

int CPagoraSidePageSorter::GetLastFullyVisibleIndex() {
  RECT client;
  GetClientRect(&client);
  return SorterLastFullyVisibleIndex(GetTopIndex(), GetCount(), client.bottom, std::max(1, GetItemHeight(0)));
}

void CPagoraSidePageSorter::ScrollIndexIntoView(int index, bool step) {
  const int top = GetTopIndex();
  const int shown = SorterTopIndexToShow(index, step, top, GetLastFullyVisibleIndex());
  // The list is scrolled only when the top item really changes, which saves a needless redraw.
  if (shown != top) SetTopIndex(shown);
}

// Without the service the data is taken as coming from elsewhere.
bool CPagoraSidePageSorter::IsFromThisProcess(IDataObject* data) {
  auto check = PageTransferServices().isFromThisProcess;
  return check && check(data);
}

// The caller receives the reference and has to release it. The simple source is the fallback when
// the service is missing, fails or hands back nothing.
IDropSource* CPagoraSidePageSorter::CreateGenericDropSource() {
  if (auto create = PageTransferServices().createDropSource) {
    IDropSource* source = nullptr;
    if (SUCCEEDED(create(&source)) && source) return source;
  }
  return new CSimpleDropSource();
}

// Does nothing without a document or an importer. The converters and the board's state are
// collected afresh for every import, so changed settings apply at once.
void CPagoraSidePageSorter::ImportAsPages(IDataObject* data, DWORD flags, POINT pagePoint, int targetIndex) {
  if (auto import = PageTransferServices().importAsPages; import && m_document)
    import(m_document, data, flags, pagePoint, targetIndex, m_hWnd, ImportSetup());
}
