// What the window layer and the viewer ask of the system about the display: metrics, colours,
// monitors with their device pixel ratios, the non-client fonts, high contrast and the
// double-click time. (The Windows version and Tablet PC are core/win/system_facts.h's.)
//
// Every answer comes from one table. By default it describes a current Windows desktop at 96
// dots per inch with the monitors of the Qt screens (one 1024 x 768 monitor without a GUI
// application); tests install a table of their own with CDisplayFactsScope.
#pragma once

#include <vector>

#include "platform/win/gdi.h"
#include "platform/win/types.h"

// GetSystemMetrics indexes.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CXMENUSIZE = 54;
constexpr int SM_CYMENUSIZE = 55;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;

// The system colours (GetSysColor, COLOR_*) are declared in platform/win/gdi.h.

// SystemParametersInfoW actions.
constexpr UINT SPI_GETNONCLIENTMETRICS = 41;
constexpr UINT SPI_SETNONCLIENTMETRICS = 42;  // the WM_SETTINGCHANGE code of a change of those fonts
constexpr UINT SPI_GETWORKAREA = 48;
constexpr UINT SPI_GETHIGHCONTRAST = 66;

constexpr DWORD HCF_HIGHCONTRASTON = 0x00000001;
constexpr DWORD HCF_AVAILABLE = 0x00000002;
struct HIGHCONTRASTW {
  UINT cbSize = sizeof(HIGHCONTRASTW);
  DWORD dwFlags = 0;
  LPWSTR lpszDefaultScheme = nullptr;
};

struct NONCLIENTMETRICSW {
  UINT cbSize = sizeof(NONCLIENTMETRICSW);
  int iBorderWidth = 0;
  int iScrollWidth = 0;
  int iScrollHeight = 0;
  int iCaptionWidth = 0;
  int iCaptionHeight = 0;
  LOGFONTW lfCaptionFont;
  int iSmCaptionWidth = 0;
  int iSmCaptionHeight = 0;
  LOGFONTW lfSmCaptionFont;
  int iMenuWidth = 0;
  int iMenuHeight = 0;
  LOGFONTW lfMenuFont;
  LOGFONTW lfStatusFont;
  LOGFONTW lfMessageFont;
};

// Monitors.
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;
struct MONITORINFO {
  DWORD cbSize = sizeof(MONITORINFO);
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags = 0;
};
using LPMONITORINFO = MONITORINFO*;
// With cbSize of this record GetMonitorInfoW also gives the monitor's device name.
struct MONITORINFOEXW : MONITORINFO {
  MONITORINFOEXW() { cbSize = sizeof(MONITORINFOEXW); }
  WCHAR szDevice[32] = {};
};
using MONITORENUMPROC = BOOL (*)(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM data);

namespace platform {

struct CMonitorFacts {
  RECT monitor;
  RECT work;  // the monitor less the task bar
  // Device pixels per unit of the window system (Qt's device pixel ratio; 1.25, 1.5 and 2 on
  // high-resolution screens). Coordinates of windows and monitors are in units.
  double devicePixelRatio = 1.0;
};

struct CDisplayFacts {
  std::vector<std::pair<int, int>> metrics;  // index, value; the screen metrics follow the monitors
  COLORREF colors[kSystemColorCount] = {};
  std::vector<CMonitorFacts> monitors;  // the first is the primary monitor; never empty
  int dpi = 96;
  UINT doubleClickTime = 500;
  LOGFONTW messageFont;  // message boxes and status texts
  LOGFONTW menuFont;
  LOGFONTW captionFont;
  bool highContrast = false;  // SPI_GETHIGHCONTRAST's HCF_HIGHCONTRASTON
  // The monitors of the Qt screens when a GUI application exists, else one 1024 x 768 monitor.
  bool monitorsFromScreens = true;

  void SetMetric(int index, int value);
};

// The device pixel ratio of a monitor (1 for an unknown one).
double MonitorDevicePixelRatio(HMONITOR monitor);

// The standard metrics and colours of a Windows desktop.
CDisplayFacts DefaultDisplayFacts();

// The table in use.
const CDisplayFacts& DisplayFacts();

// Installs a table for the lifetime of the scope (scopes nest).
class CDisplayFactsScope {
 public:
  explicit CDisplayFactsScope(const CDisplayFacts& facts);
  ~CDisplayFactsScope();
  CDisplayFactsScope(const CDisplayFactsScope&) = delete;
  CDisplayFactsScope& operator=(const CDisplayFactsScope&) = delete;

 private:
  CDisplayFacts m_facts;
  const CDisplayFacts* m_previous;
};

}  // namespace platform

int GetSystemMetrics(int index);
BOOL SystemParametersInfoW(UINT action, UINT param, PVOID data, UINT winIni);
UINT GetDoubleClickTime();

HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);
// Calls proc for each monitor that meets the clip rectangle (all with none), primary first, with
// the part of it inside the clip; stops when proc answers FALSE. The device context is not
// looked at (its coordinates are taken as the screen's).
BOOL EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data);
