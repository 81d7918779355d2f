// IAnnotationResource / IPlatformServices: what page objects ask of the application shell (its
// icons, the Flash placeholder, link targets in the HTML export), and the one test of the
// application settings that they make.
//
// Rules: the shell installs one platform-services object at start-up (SetPlatformServices) and
// removes it at exit; the converter installs none. Callers read it each time they need it and,
// when it is null, draw no icons, write no "onclick" for icon links and show no Flash placeholder.
// The sound-format test is installed the same way (SetConvertibleSoundTest); without it no
// extension is convertible. Both are set and read on the UI thread only.
#pragma once

#include <QString>
#include <functional>
#include <utility>

#include "core/files/path.h"
#include "core/zd/zd_types.h"
#include "platform/com/hresult.h"

class ZDGraphicsContext;
class ZDImage;

struct IAnnotationResource {
  // The 18 by 18 icons, drawn into the rectangle in the context's current units.
  virtual void DrawWebLinkIcon(ZDGraphicsContext* context, const Gdiplus::RectF& rect) = 0;
  virtual void DrawPageLinkIcon(ZDGraphicsContext* context, const Gdiplus::RectF& rect) = 0;
  virtual void DrawAttachmentLinkIcon(ZDGraphicsContext* context, const Gdiplus::RectF& rect) = 0;
  virtual void DrawSoundIcon(ZDGraphicsContext* context, const Gdiplus::RectF& rect) = 0;
  // The 16 by 16 padlock and cloner icons over the menu handle.
  virtual void DrawLockIcon(ZDGraphicsContext* context, const Gdiplus::RectF& rect) = 0;
  virtual void DrawClonerIcon(ZDGraphicsContext* context, const Gdiplus::RectF& rect) = 0;
  // A 64 by 64 Flash logo kept by the shell (the caller does not own it), or null.
  virtual ZDImage* GetFlashPlaceholderImage() = 0;
  // Tells the user the installed movie player is too old and offers its update.
  virtual void PromptFlashPlayerUpdate() = 0;
  // The number of the page a page link ("firstPage();", "lastPage();", "previousPage();",
  // "nextPage();" or "page://" and a page name) points to, counted from the current page; a
  // failure when the page cannot be found.
  virtual HRESULT GetLinkTargetPage(const QString& link, int currentPage, int* pageNumber) = 0;

 protected:
  ~IAnnotationResource() = default;
};

struct IPlatformServices : IAnnotationResource {
  // The mouse cursor: 0 the arrow, 3 the no-entry cursor, 17 none; the others are the program's
  // own. The page engine's layers set it; without a shell (the converter) nothing happens.
  virtual void SetCursorType(int type) { (void)type; }
  // Opens the file with the desktop's program for it ("open", shown normally); the ShellExecuteW
  // result, above 32 for success. Without a shell nothing is opened (0). Callers decide first
  // whether the file may be opened at all.
  virtual INT_PTR OpenFileWithShell(const CFilePath& file) { return (void)file, 0; }

 protected:
  ~IPlatformServices() = default;
};

namespace shell {

namespace detail {
inline IPlatformServices*& PlatformServicesSlot() {
  static IPlatformServices* services = nullptr;
  return services;
}
using ConvertibleSoundTest = std::function<bool(const QString& extension)>;
inline ConvertibleSoundTest& ConvertibleSoundSlot() {
  static ConvertibleSoundTest test;
  return test;
}
}  // namespace detail

// The installed platform-services object, or null; not owned.
inline IPlatformServices* GetPlatformServices() { return detail::PlatformServicesSlot(); }
inline void SetPlatformServices(IPlatformServices* services) { detail::PlatformServicesSlot() = services; }

// The application settings' sound-format test: true when a sound file of the extension (with its
// dot, compared without case) can be converted by the installed sound converter.
using detail::ConvertibleSoundTest;
inline bool IsConvertibleSoundExtension(const QString& extension) {
  const ConvertibleSoundTest& test = detail::ConvertibleSoundSlot();
  return test && test(extension);
}
inline void SetConvertibleSoundTest(ConvertibleSoundTest test) { detail::ConvertibleSoundSlot() = std::move(test); }

}  // namespace shell
