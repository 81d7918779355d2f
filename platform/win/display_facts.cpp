/*
 * Answers questions about metrics, colours, settings and monitors from one table of facts.
 * DisplayFacts() picks the table that a CDisplayFactsScope installed, or else the built-in
 * defaults, and Monitors() derives the monitor list from it or from Qt's screens. The monitor
 * calls and the screen metrics share that list: its first entry is the primary monitor, and a
 * handle is a position in it plus one. The list must never be empty, since its front is read
 * without a check. The defaults and the scope see to that.
 */
#include "platform/win/display_facts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

#include "platform/win/errors.h"

namespace {

// Not owned. Null means that no scope is active and the defaults apply.
std::atomic<const platform::CDisplayFacts*> g_installed{nullptr};

const platform::CDisplayFacts& Defaults() {
  static const platform::CDisplayFacts facts = platform::DefaultDisplayFacts();
  return facts;
}

// Qt's own right() and bottom() name the last pixel inside, while a RECT ends one past it: a
// screen 1024 wide at 0 must end at 1024, not 1023.
RECT RectOf(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// The monitors of the table, or of the Qt screens. Screens are read on the GUI thread only;
// other threads see what the GUI thread saw last.
std::vector<platform::CMonitorFacts> Monitors(const platform::CDisplayFacts& facts) {
  if (!facts.monitorsFromScreens) return facts.monitors;
  // Guards `seen`, which the GUI thread writes and other threads copy.
  static std::mutex mutex;
  static std::vector<platform::CMonitorFacts> seen;
  std::lock_guard lock(mutex);
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app && QThread::currentThread() == app->thread()) {
    std::vector<platform::CMonitorFacts> screens;
    // The primary screen is moved to the front wherever Qt lists it, because the first place is
    // what marks the primary monitor here.
    QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* s : QGuiApplication::screens()) {
      platform::CMonitorFacts m{RectOf(s->geometry()), RectOf(s->availableGeometry()), s->devicePixelRatio()};
      if (s == primary)
        screens.insert(screens.begin(), m);
      else
        screens.push_back(m);
    }
    // Should Qt report no screens for a while, the last known ones stay in use.
    if (!screens.empty()) seen = screens;
  }
  // Until the GUI thread has looked once, the table's own monitors stand in, so callers get a
  // usable list at any time.
  return seen.empty() ? facts.monitors : seen;
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// One is added so that the first monitor's handle is not null, the answer for no monitor. A handle
// is only a position: if the list changes, the same handle may name another monitor.
HMONITOR HandleOf(size_t index) { return reinterpret_cast<HMONITOR>(static_cast<ULONG_PTR>(index + 1)); }

// The monitor that shares the largest area with the rectangle, or the nearest one.
HMONITOR Choose(const RECT& rect, DWORD flags) {
  auto monitors = Monitors(platform::DisplayFacts());
  LONGLONG bestArea = 0;
  size_t best = 0;
  bool found = false;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const RECT& m = monitors[i].monitor;
    // Negative or zero when the two do not overlap on this axis; both have to be positive for a
    // shared area.
    LONG w = std::min(rect.right, m.right) - std::max(rect.left, m.left);
    LONG h = std::min(rect.bottom, m.bottom) - std::max(rect.top, m.top);
    // A point (an empty rectangle) lies on a monitor when it is inside it.
    bool inside = rect.left >= m.left && rect.left < m.right && rect.top >= m.top && rect.top < m.bottom;
    // With monitors at 0 to 1024 and 1024 to 2048, a rectangle from 900 to 1200 that is 100 high
    // shares 12,400 pixels with the first and 17,600 with the second, which wins. An empty
    // rectangle has no area, so lying inside counts as 1. The product is taken in 64 bits because
    // two LONGs can overflow.
    LONGLONG area = (w > 0 && h > 0) ? LONGLONG{w} * h : (inside ? 1 : 0);
    // On a tie the earlier monitor stays, so the primary is preferred.
    if (area > bestArea) {
      bestArea = area;
      best = i;
      found = true;
    }
  }
  if (found) return HandleOf(best);
  // Reached only when no monitor is touched. Flags other than the two defaults then give null.
  if (flags == MONITOR_DEFAULTTOPRIMARY) return HandleOf(0);
  if (flags != MONITOR_DEFAULTTONEAREST) return nullptr;
  LONGLONG bestDistance = -1;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const RECT& m = monitors[i].monitor;
    // The gap on this axis, or 0 where the spans meet. From the point (1100, 800) to a monitor of
    // 1024 by 768 the gaps are 76 and 32, which makes a squared distance of 5776 + 1024 = 6800.
    LONGLONG dx = std::max<LONGLONG>({LONGLONG{m.left} - rect.right, 0, LONGLONG{rect.left} - m.right});
    LONGLONG dy = std::max<LONGLONG>({LONGLONG{m.top} - rect.bottom, 0, LONGLONG{rect.top} - m.bottom});
    LONGLONG d = dx * dx + dy * dy;
    // The negative start value marks that nothing was measured yet, so the first monitor is taken
    // at any distance.
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return HandleOf(best);
}

}  // namespace

namespace platform {

// Replaces an existing value so that each index appears once; GetSystemMetrics stops at the first
// match and would miss a second entry. Metrics that it works out from the monitors never reach
// this list, so setting them here has no effect there.
void CDisplayFacts::SetMetric(int index, int value) {
  for (auto& [i, v] : metrics)
    if (i == index) {
      v = value;
      return;
    }
  metrics.emplace_back(index, value);
}

CDisplayFacts DefaultDisplayFacts() {
  CDisplayFacts f;
  f.metrics = {{SM_CXVSCROLL, 17}, {SM_CYHSCROLL, 17},  {SM_CYCAPTION, 22},   {SM_CXDLGFRAME, 3},
               {SM_CYDLGFRAME, 3}, {SM_CXICON, 32},     {SM_CYICON, 32},      {SM_SWAPBUTTON, 0},
               {SM_CXEDGE, 2},     {SM_CYEDGE, 2},      {SM_CXSMICON, 16},    {SM_CYSMICON, 16},
               {SM_CXMENUSIZE, 19}, {SM_CYMENUSIZE, 19}, {SM_CXDRAG, 4},      {SM_CYDRAG, 4},
               {SM_CXMENUCHECK, 15}, {SM_CYMENUCHECK, 15}, {SM_CXFRAME, 4},
               {SM_CYFRAME, 4}};
  // The position in this array is the index GetSysColor takes, so the entries must keep their
  // order.
  const COLORREF colors[kSystemColorCount] = {
      RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
      RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
      RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),  RGB(255, 255, 255),
      RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(67, 78, 84),
      RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
      RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
      RGB(240, 240, 240)};
  std::copy(std::begin(colors), std::end(colors), f.colors);
  // The work area is 40 pixels shorter than the monitor, so callers that mix up the two get
  // different heights.
  f.monitors = {{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 728}}};
  f.messageFont = MakeLogFont(u"Arial", -12);
  f.menuFont = MakeLogFont(u"Arial", -12);
  f.captionFont = MakeLogFont(u"Arial", -12, 700);
  return f;
}

// The reference stays valid only while the scope that supplied the table lives, so it should not
// be kept beyond a call.
const CDisplayFacts& DisplayFacts() {
  const CDisplayFacts* f = g_installed.load();
  return f ? *f : Defaults();
}

// Remembers the table that was active before, so scopes can nest. They have to end in the reverse
// order of their start, or the destructor would restore a table that is already gone.
CDisplayFactsScope::CDisplayFactsScope(const CDisplayFacts& facts) : m_facts(facts), m_previous(g_installed.load()) {
  // Changes the scope's own copy, not the caller's facts, and does so before the copy is
  // installed, so no reader meets an empty list.
  if (m_facts.monitors.empty()) m_facts.monitors = Defaults().monitors;
  g_installed = &m_facts;
}

CDisplayFactsScope::~CDisplayFactsScope() { g_installed = m_previous; }

}  // namespace platform

int GetSystemMetrics(int index) {
  const platform::CDisplayFacts& f = platform::DisplayFacts();
  // One copy of the list serves the whole call, so the answer does not mix two states of the
  // screens.
  auto monitors = Monitors(f);
  const platform::CMonitorFacts& primary = monitors.front();
  switch (index) {
    case SM_CXSCREEN:
      return Width(primary.monitor);
    case SM_CYSCREEN:
      return Height(primary.monitor);
    case SM_CXFULLSCREEN:
      return Width(primary.work);
    case SM_CYFULLSCREEN:
      // Asks for the caption height through the table, so a changed metric counts here too. With
      // the defaults this is 728 - 22 = 706.
      return Height(primary.work) - GetSystemMetrics(SM_CYCAPTION);
    case SM_CMONITORS:
      return static_cast<int>(monitors.size());
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CYVIRTUALSCREEN: {
      // Grows from the primary monitor to the box around all of them. A second monitor from -1280
      // to 0 beside one of 1024 gives a left edge of -1280 and a width of 2304.
      RECT all = primary.monitor;
      for (const platform::CMonitorFacts& m : monitors) {
        all.left = std::min(all.left, m.monitor.left);
        all.top = std::min(all.top, m.monitor.top);
        all.right = std::max(all.right, m.monitor.right);
        all.bottom = std::max(all.bottom, m.monitor.bottom);
      }
      const LONG answers[] = {all.left, all.top, Width(all), Height(all)};
      // Works because the four metric numbers follow one another in the order x, y, width, height;
      // the array has to keep that order.
      return answers[index - SM_XVIRTUALSCREEN];
    }
    default:
      for (const auto& [i, v] : f.metrics)
        if (i == index) return v;
      // Unknown metrics give 0 without setting an error, so a caller cannot tell them from a
      // metric whose value is 0.
      return 0;
  }
}

DWORD GetSysColor(int index) {
  // An index out of range gives 0, which is also the value of black.
  if (index < 0 || index >= kSystemColorCount) return 0;
  return platform::DisplayFacts().colors[index];
}

// Supports reading three settings. The second and fourth arguments are ignored; the size is taken
// from the structure's cbSize, which the caller must set beforehand. A wrong size breaks out of
// the switch to the shared failure at the end, and the structure stays as it was.
BOOL SystemParametersInfoW(UINT action, UINT, PVOID data, UINT) {
  const platform::CDisplayFacts& f = platform::DisplayFacts();
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (action) {
    case SPI_GETWORKAREA:
      *static_cast<RECT*>(data) = Monitors(f).front().work;
      return TRUE;
    case SPI_GETHIGHCONTRAST: {
      auto* h = static_cast<HIGHCONTRASTW*>(data);
      if (h->cbSize != sizeof(HIGHCONTRASTW)) break;
      h->dwFlags = HCF_AVAILABLE | (f.highContrast ? HCF_HIGHCONTRASTON : 0);
      // The scheme's name is the system's; callers that read it get an empty text.
      static WCHAR noScheme[1] = {0};
      // Points to static storage that outlives the call and is shared by all callers, who must
      // neither free nor change it.
      h->lpszDefaultScheme = noScheme;
      return TRUE;
    }
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICSW*>(data);
      if (m->cbSize != sizeof(NONCLIENTMETRICSW)) break;
      *m = NONCLIENTMETRICSW();
      m->iBorderWidth = 1;
      m->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
      m->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
      // Derived from the caption metric, so the sizes move together: the default 22 gives 21 here
      // and 17 for small captions.
      m->iCaptionWidth = m->iCaptionHeight = GetSystemMetrics(SM_CYCAPTION) - 1;
      m->iSmCaptionWidth = m->iSmCaptionHeight = GetSystemMetrics(SM_CYCAPTION) - 5;
      m->iMenuWidth = m->iMenuHeight = GetSystemMetrics(SM_CYMENUSIZE);
      m->lfCaptionFont = f.captionFont;
      m->lfSmCaptionFont = f.captionFont;
      m->lfMenuFont = f.menuFont;
      m->lfStatusFont = f.messageFont;
      m->lfMessageFont = f.messageFont;
      return TRUE;
    }
    default:
      break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

UINT GetDoubleClickTime() { return platform::DisplayFacts().doubleClickTime; }

// Passes the point as an empty rectangle, which Choose matches by position instead of area. Right
// and bottom edges are exclusive, so x = 1024 belongs to the neighbour that starts there.
HMONITOR MonitorFromPoint(POINT point, DWORD flags) { return Choose(RECT{point.x, point.y, point.x, point.y}, flags); }

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
  if (!rect) return nullptr;
  return Choose(*rect, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  auto monitors = Monitors(platform::DisplayFacts());
  auto index = reinterpret_cast<ULONG_PTR>(monitor);
  // Refuses null and positions past the end, as when a monitor has gone since the handle was given
  // out. The index is checked before it is used below.
  if (!info || info->cbSize < sizeof(MONITORINFO) || index == 0 || index > monitors.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->rcMonitor = monitors[index - 1].monitor;
  info->rcWork = monitors[index - 1].work;
  info->dwFlags = index == 1 ? MONITORINFOF_PRIMARY : 0;
  // The device name is written only when the caller's size says there is room for the longer
  // structure.
  if (info->cbSize >= sizeof(MONITORINFOEXW)) {
    // "\\.\DISPLAY1" and on, as the system names its displays.
    std::u16string name = u"\\\\.\\DISPLAY" + QString::number(index).toStdU16String();
    auto* ex = static_cast<MONITORINFOEXW*>(info);
    std::fill(std::begin(ex->szDevice), std::end(ex->szDevice), u'\0');
    // At most 31 units go into the array just cleared, so the name keeps its closing zero.
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 31), ex->szDevice);
  }
  return TRUE;
}

BOOL EnumDisplayMonitors(HDC, LPCRECT clip, MONITORENUMPROC proc, LPARAM data) {
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Works on a copy, and Monitors has released its lock by now, so the callback may itself call
  // the monitor functions.
  auto monitors = Monitors(platform::DisplayFacts());
  for (size_t i = 0; i < monitors.size(); ++i) {
    RECT part = monitors[i].monitor;
    if (clip) {
      part = RECT{std::max(part.left, clip->left), std::max(part.top, clip->top), std::min(part.right, clip->right),
                  std::min(part.bottom, clip->bottom)};
      // Monitors that only touch the clip rectangle share no pixels with it and are not reported.
      // For the others the callback gets the shared part, not the full monitor.
      if (part.right <= part.left || part.bottom <= part.top) continue;
    }
    if (!proc(HandleOf(i), nullptr, &part, data)) break;
  }
  return TRUE;
}

namespace platform {

double MonitorDevicePixelRatio(HMONITOR monitor) {
  auto monitors = Monitors(DisplayFacts());
  auto index = reinterpret_cast<ULONG_PTR>(monitor);
  if (index == 0 || index > monitors.size()) return 1.0;
  double ratio = monitors[index - 1].devicePixelRatio;
  // Null, unknown handles and ratios that are not positive all give 1.0, so callers can divide by
  // the result.
  return ratio > 0 ? ratio : 1.0;
}

}  // namespace platform
