// Scroll bars: a window's own (WS_HSCROLL, WS_VSCROLL) and scroll-bar controls (SB_CTL).
// Clicks and drags report WM_HSCROLL and WM_VSCROLL; the position moves only when the program
// sets it, as the system's scroll bars do. A bar shows or hides with ShowScrollBar only;
// SIF_DISABLENOSCROLL disables a bar whose range does not scroll.
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "platform/ui/window_impl.h"

namespace platform::ui::detail {
namespace {

// The window that gets the scroll messages of a bar, and the lParam it carries.
struct CBarOwner {
  HWND target;
  LPARAM control;
  UINT message;
};

// A scroll-bar control reports to its parent with its own handle in lParam; a window's own bar
// reports to the window itself with lParam 0. The vertical argument counts for SB_CTL alone, since
// SB_HORZ and SB_VERT already name the direction. A control that is gone or has no parent gives a
// null target, and Send then sends nothing.
CBarOwner OwnerOf(HWND window, int bar, bool vertical) {
  if (bar == SB_CTL) {
    CWindow* w = Find(window);
    return {w ? w->parent : nullptr, reinterpret_cast<LPARAM>(window), vertical ? WM_VSCROLL : WM_HSCROLL};
  }
  return {window, 0, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL};
}

// The position travels in the high word of wParam, so just its low 16 bits arrive: 70000 is
// received as 4464. A program with longer ranges reads the full value with GetScrollInfo and
// SIF_TRACKPOS while the slider is held.
void Send(HWND window, int bar, bool vertical, WORD code, int pos) {
  CBarOwner o = OwnerOf(window, bar, vertical);
  if (o.target) SendMessageW(o.target, o.message, MAKEWPARAM(code, static_cast<WORD>(pos)), o.control);
}

// Reports the end of a press on the arrows or the track.
class CReleaseWatcher final : public QObject {
 public:
  // The bar owns its watcher, so both go together.
  CReleaseWatcher(HWND window, int bar, QScrollBar* owner) : QObject(owner), m_window(window), m_bar(bar) {}

 protected:
  bool eventFilter(QObject* object, QEvent* e) override {
    auto* sb = static_cast<QScrollBar*>(object);
    // The filter sees the release before the bar does, so a dragged thumb still counts as down
    // here; its end is reported by the sliderReleased handler instead. The queued call lets the
    // bar finish its own release first, and it is dropped when the watcher dies before it runs.
    if (e->type() == QEvent::MouseButtonRelease && !sb->isSliderDown())
      QMetaObject::invokeMethod(this, [this, vertical = sb->orientation() == Qt::Vertical] {
        Send(m_window, m_bar, vertical, SB_ENDSCROLL, 0);
      }, Qt::QueuedConnection);
    return false;
  }

 private:
  HWND m_window;
  int m_bar;
};

// Shows a state on its bar without reporting anything.
void Apply(CScrollState& s) {
  // A state may be set before its widget exists; BindScrollBar shows it later.
  if (!s.bar) return;
  const SCROLLINFO& i = s.info;
  // Without the blocker the calls below would emit the slider's change signals.
  QSignalBlocker block(s.bar);
  int page = static_cast<int>(std::max<UINT>(i.nPage, 1));
  // Qt's maximum is the last position, not the last unit of content: 0 to 99 with a page of 10
  // becomes 0 to 90. A page longer than the range leaves the single position nMin.
  s.bar->setRange(i.nMin, std::max(i.nMin, i.nMax - std::max(0, page - 1)));
  s.bar->setPageStep(page);
  s.bar->setSingleStep(1);
  s.bar->setValue(i.nPos);
  s.bar->setSliderPosition(i.nPos);
  s.bar->setEnabled(s.enabled);
}

// SB_HORZ and SB_VERT index the window's scroll array directly, so other numbers must be turned
// away before that. Null also stands for a window that no longer exists.
CScrollState* StateOf(HWND window, int bar) {
  CWindow* w = Find(window);
  if (!w) return nullptr;
  if (bar == SB_CTL) return ControlScrollState(w);
  if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
  return &w->scroll[bar];
}

// Uses the same last position as Apply: with 0 to 99 and a page of 10, 95 becomes 90. The inner
// max keeps the upper bound from falling below nMin, which std::clamp requires.
int ClampPos(const SCROLLINFO& i, int pos) {
  int page = static_cast<int>(i.nPage);
  int last = i.nMax - std::max(0, page - 1);
  return std::clamp(pos, i.nMin, std::max(i.nMin, last));
}

}  // namespace

// The handlers keep the window's handle and not the state's address, and look the state up at each
// signal, because the window may be gone by then.
void BindScrollBar(CScrollState& state, QScrollBar* bar, HWND window, int which) {
  state.bar = bar;
  bar->installEventFilter(new CReleaseWatcher(window, which, bar));
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [bar, window, which](int action) {
    CScrollState* s = StateOf(window, which);
    if (!s) return;
    const bool vertical = bar->orientation() == Qt::Vertical;
    WORD code;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd:
        code = SB_LINEDOWN;
        break;
      case QAbstractSlider::SliderSingleStepSub:
        code = SB_LINEUP;
        break;
      case QAbstractSlider::SliderPageStepAdd:
        code = SB_PAGEDOWN;
        break;
      case QAbstractSlider::SliderPageStepSub:
        code = SB_PAGEUP;
        break;
      case QAbstractSlider::SliderToMinimum:
        code = SB_TOP;
        break;
      case QAbstractSlider::SliderToMaximum:
        code = SB_BOTTOM;
        break;
      // A drag leaves the slider where the pointer has it, unlike the steps. The position is
      // stored before the message goes out so that the program can ask for it while handling
      // SB_THUMBTRACK.
      case QAbstractSlider::SliderMove:
        s->info.nTrackPos = bar->sliderPosition();
        Send(window, which, vertical, SB_THUMBTRACK, s->info.nTrackPos);
        return;
      default:
        return;
    }
    // The program moves the bar; the click alone does not.
    bar->setSliderPosition(s->info.nPos);
    // The slider is back in place before the program hears of the click, so a position it sets
    // while handling the message is the one that stays.
    Send(window, which, vertical, code, 0);
  });
  QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [bar, window, which] {
    CScrollState* s = StateOf(window, which);
    if (!s) return;
    const bool vertical = bar->orientation() == Qt::Vertical;
    // The thumb's last place is read first, then the bar snaps back to the program's position, and
    // the messages go last: their handlers may change the state or destroy the window.
    int track = s->info.nTrackPos;
    Apply(*s);
    Send(window, which, vertical, SB_THUMBPOSITION, track);
    Send(window, which, vertical, SB_ENDSCROLL, 0);
  });
  Apply(state);
}

void CreateScrollBars(CWindow* w) {
  for (int which : {SB_HORZ, SB_VERT}) {
    DWORD bit = which == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    CScrollState& s = w->scroll[which];
    // A bar is made once and kept when its style bit is cleared later; LayOutScrollBars then hides
    // it. That makes repeated calls harmless.
    if ((w->style & bit) && !s.bar && w->widget) {
      auto* bar = new QScrollBar(which == SB_VERT ? Qt::Vertical : Qt::Horizontal, w->widget);
      bar->setFocusPolicy(Qt::NoFocus);
      BindScrollBar(s, bar, w->handle, which);
    }
  }
  LayOutScrollBars(w);
}

// The bars lie just outside the client rectangle, which ClientRectInWidget has already made
// smaller by their size.
void LayOutScrollBars(CWindow* w) {
  if (!w->widget || w->control) return;
  QRect client = ClientRectInWidget(w);
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  CScrollState& v = w->scroll[SB_VERT];
  CScrollState& h = w->scroll[SB_HORZ];
  if (v.bar) {
    bool show = (w->style & WS_VSCROLL) && v.shown;
    // QRect's right() is the last column inside: a client area from 0 with width 283 has right()
    // 282, so the bar starts at 283.
    int x = (w->exStyle & WS_EX_LEFTSCROLLBAR) ? client.left() - cx : client.right() + 1;
    v.bar->setGeometry(x, client.top(), cx, client.height());
    v.bar->setVisible(show);
  }
  if (h.bar) {
    bool show = (w->style & WS_HSCROLL) && h.shown;
    h.bar->setGeometry(client.left(), client.bottom() + 1, client.width(), cy);
    h.bar->setVisible(show);
  }
}

}  // namespace platform::ui::detail

using namespace platform::ui::detail;

int SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL) {
  CScrollState* s = StateOf(window, bar);
  if (!s || !info) return 0;
  SCROLLINFO& i = s->info;
  // Range, page and position are taken in this order because each is limited by those before it. A
  // maximum below the minimum is raised to it.
  if (info->fMask & SIF_RANGE) {
    i.nMin = info->nMin;
    i.nMax = std::max(info->nMin, info->nMax);
  }
  if (info->fMask & SIF_PAGE) i.nPage = std::min<UINT>(info->nPage, static_cast<UINT>(i.nMax - i.nMin + 1));
  if (info->fMask & SIF_POS) i.nPos = info->nPos;
  // Done even without SIF_POS, since a shorter range or a longer page can leave the old position
  // outside.
  i.nPos = ClampPos(i, i.nPos);
  // A range of 0 to 99 with a page of 100 has nothing to scroll and disables the bar; a page of 99
  // enables it again.
  if (info->fMask & SIF_DISABLENOSCROLL) s->enabled = i.nMax - i.nMin + 1 > static_cast<int>(i.nPage);
  Apply(*s);
  return i.nPos;
}

BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info) {
  CScrollState* s = StateOf(window, bar);
  if (!s || !info) return FALSE;
  const SCROLLINFO& i = s->info;
  if (info->fMask & SIF_RANGE) {
    info->nMin = i.nMin;
    info->nMax = i.nMax;
  }
  if (info->fMask & SIF_PAGE) info->nPage = i.nPage;
  if (info->fMask & SIF_POS) info->nPos = i.nPos;
  // The tracking position has a meaning during a drag alone; otherwise the current position stands
  // in for it.
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->bar && s->bar->isSliderDown() ? i.nTrackPos : i.nPos;
  return TRUE;
}

int SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
  CScrollState* s = StateOf(window, bar);
  if (!s) return 0;
  int old = s->info.nPos;
  SCROLLINFO i;
  i.fMask = SIF_POS;
  i.nPos = pos;
  SetScrollInfo(window, bar, &i, redraw);
  return old;
}

int GetScrollPos(HWND window, int bar) {
  CScrollState* s = StateOf(window, bar);
  return s ? s->info.nPos : 0;
}

BOOL SetScrollRange(HWND window, int bar, int min, int max, BOOL redraw) {
  SCROLLINFO i;
  i.fMask = SIF_RANGE;
  i.nMin = min;
  i.nMax = max;
  return StateOf(window, bar) && SetScrollInfo(window, bar, &i, redraw) >= 0;
}

BOOL GetScrollRange(HWND window, int bar, LPINT min, LPINT max) {
  CScrollState* s = StateOf(window, bar);
  if (!s || !min || !max) return FALSE;
  *min = s->info.nMin;
  *max = s->info.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show) {
  CWindow* w = Find(window);
  if (!w) return FALSE;
  if (bar == SB_CTL) return ShowWindow(window, show ? SW_SHOW : SW_HIDE), TRUE;
  for (int which : {SB_HORZ, SB_VERT}) {
    if (bar != which && bar != SB_BOTH) continue;
    w->scroll[which].shown = show != FALSE;
  }
  // Hiding or showing a bar changes the client area, so the surface and the bars are brought up to
  // date before the program hears of the new size.
  SurfaceResized(w);
  LayOutScrollBars(w);
  NotifySizeAndMove(w);
  return TRUE;
}

BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows) {
  for (int which : {SB_HORZ, SB_VERT, SB_CTL}) {
    // SB_BOTH means the window's two own bars and not a scroll-bar control.
    if (static_cast<int>(bar) != which && !(bar == SB_BOTH && which != SB_CTL)) continue;
    CScrollState* s = StateOf(window, which);
    if (!s) continue;
    // Disabling a single arrow leaves the whole bar enabled.
    s->enabled = arrows != ESB_DISABLE_BOTH;
    Apply(*s);
  }
  return TRUE;
}
