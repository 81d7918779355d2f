#include "dialogs/splash.h"

#include "core/zd/zd_graphics.h"
#include "platform/ui/app.h"
#include "platform/ui/resources.h"

namespace {

constexpr const char16_t* kSplashClass = u"KAVRA_PAGORA_SPLASH";

// The splash picture: the PNG resource, else the bitmap of the same number among the program's
// artwork; null when neither is there.
// A bitmap that holds no picture (a resource that is missing or cannot be read) counts as none.
ZDBitmap* PictureOrNull(ZDBitmap* bitmap) {
  if (bitmap && (bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0)) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}

ZDBitmap* LoadSplashImage(UINT id) {
  if (ZDBitmap* png = PictureOrNull(LoadPngResource(id))) return png;
  HINSTANCE module = AfxGetResourceHandle();
  if (!FindResourceW(module, MAKEINTRESOURCEW(static_cast<WORD>(id)), RT_BITMAP)) return nullptr;
  return PictureOrNull(new ZDBitmap(module, MAKEINTRESOURCEW(static_cast<WORD>(id))));
}

// The splash's class; null (the layer's default class) when it cannot be registered, as when
// an earlier splash of the process registered it.
LPCWSTR SplashClass() {
  WNDCLASSEXW wc;
  wc.style = 0;
  wc.lpfnWndProc = &DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(CSplash::kIconResource));
  wc.hIconSm = static_cast<HICON>(
      LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(CSplash::kSmallIconResource), IMAGE_ICON, 16, 16, 0));
  wc.lpszClassName = kSplashClass;
  if (RegisterClassExW(&wc)) return kSplashClass;  // the class keeps its small icon
  if (wc.hIconSm) DestroyIcon(wc.hIconSm);
  return nullptr;
}

}  // namespace

CSplash::CSplash(UINT imageResourceId, HMONITOR monitor) : m_image(LoadSplashImage(imageResourceId)) {
  if (!monitor) return;
  const int m = GetSystemMetrics(SM_CXDLGFRAME);
  MONITORINFO info;
  if (!GetMonitorInfoW(monitor, &info)) return;
  const CRect area(info.rcMonitor);
  int x = 0, y = 0, w = 0, h = 0;
  if (m_image) {
    w = static_cast<int>(m_image->GetWidth());
    h = static_cast<int>(m_image->GetHeight());
    x = (area.Width() - 2 * m - w) / 2 + area.left;
    y = (area.Height() - 2 * m - h) / 2 + area.top;
  }
  if (!CreateEx(WS_EX_TOOLWINDOW, SplashClass(), u"", WS_POPUP | WS_VISIBLE,
                CRect(x, y, x + 2 * m + w, y + 2 * m + h + 4), nullptr, 0))
    return;
  SetForegroundWindow();
  Invalidate(TRUE);
  UpdateWindow();
}

CSplash::~CSplash() {
  if (m_hWnd) DestroyWindow();
}

int CSplash::OnCreate(LPCREATESTRUCTW cs) {
  const int result = CWnd::OnCreate(cs);
  SetTimer(kTimerId, kTimerPeriod);
  return result;
}

void CSplash::OnPaint() {
  CPaintDC dc(this);
  if (!m_image) return;
  ZDGraphicsContext context(dc.GetSafeHdc());
  context.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  context.DrawImageAtI(m_image.get(), 0, 0);
}

void CSplash::OnTimer(UINT_PTR id) {
  if (id != kTimerId) {
    CWnd::OnTimer(id);
    return;
  }
  // Every window of the layer is the UI thread's, so any window that follows counts.
  if (::GetWindow(m_hWnd, GW_HWNDNEXT)) {
    ShowWindow(SW_HIDE);
    KillTimer(kTimerId);
  }
}
