// CPlatformSpecificServicesForLibraries: the shell's one platform-services object, handed to the
// annotation library and the page engine — the marker icons of the program's artwork, the Flash
// placeholder, the Flash player prompt, link targets (asked of the main window) and the cursors
// by number.
//
// Rules: made once at start-up before the main window and deleted at exit; the placeholder image
// is made on first use and owned here. A resource that cannot be loaded gives the arrow cursor
// or no image; nothing is reported. UI thread only.
#pragma once

#include <functional>
#include <memory>

#include "Source/Main Executable/interfaces/platform_services.h"
#include "platform/ui/winuser.h"

class ZDBitmap;

class CPlatformSpecificServicesForLibraries final : public IPlatformServices {
 public:
  CPlatformSpecificServicesForLibraries();
  ~CPlatformSpecificServicesForLibraries();

  void DrawWebLinkIcon(ZDGraphicsContext* context, const Gdiplus::RectF& rect) override;
  void DrawPageLinkIcon(ZDGraphicsContext* context, const Gdiplus::RectF& rect) override;
  void DrawAttachmentLinkIcon(ZDGraphicsContext* context, const Gdiplus::RectF& rect) override;
  void DrawSoundIcon(ZDGraphicsContext* context, const Gdiplus::RectF& rect) override;
  void DrawLockIcon(ZDGraphicsContext* context, const Gdiplus::RectF& rect) override;
  void DrawClonerIcon(ZDGraphicsContext* context, const Gdiplus::RectF& rect) override;
  ZDImage* GetFlashPlaceholderImage() override;
  void PromptFlashPlayerUpdate() override;
  HRESULT GetLinkTargetPage(const QString& link, int currentPage, int* pageNumber) override;
  INT_PTR OpenFileWithShell(const CFilePath& file) override;

  // Sets the cursor of a type (0 to 17); every type but 4 first removes the view's tooltip.
  void SetCursorType(int type);

  // Removes the view's tooltip (set by the view when it exists).
  std::function<void()> destroyViewToolTip;
  // The page a link points to (the main window's answer, set while it exists); without it
  // GetLinkTargetPage answers E_NOTIMPL.
  std::function<HRESULT(const QString& link, int currentPage, int* page)> resolveLinkTargetPage;
  // The screen depth the depth-chosen cursors follow (default: the screen's).
  std::function<int()> screenBitsPerPixel;

 private:
  void DrawPng(ZDGraphicsContext* context, UINT id, const Gdiplus::RectF& rect);
  void DrawFaintIcon(ZDGraphicsContext* context, HICON icon, const Gdiplus::RectF& rect);

  HICON m_lockIcon = nullptr;
  HICON m_clonerIcon = nullptr;
  std::unique_ptr<ZDBitmap> m_flashPlaceholder;
};
