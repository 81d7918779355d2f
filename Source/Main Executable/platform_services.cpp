// The platform services for the libraries.
#include "Source/Main Executable/platform_services.h"

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/cursor_table.h"
#include "core/ui/message_box.h"
#include "core/zd/zd_geometry.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/resources.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

namespace {

// Gives the libraries what they need from the running program: icons from its resources, cursors
// chosen by a type number, the shell's opener and the page a link leads to. The link and sound
// icons go through DrawPng, which loads its resource at every call, while the lock and cloner
// icons are loaded once by the constructor and go through DrawFaintIcon. Link lookup and tooltip
// removal run through callbacks that may be empty; the constructor sets only the one for screen
// depth.
const char* const kFlashPlayerAddress = "https://player.pagora.invalid/flash/download";

// LoadIconW returns a shared icon, which must not be destroyed, so the destructor has nothing to
// release. A missing resource gives null, and DrawFaintIcon then draws nothing.
HICON LoadProgramIcon(WORD id) { return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id)); }

}  // namespace

CPlatformSpecificServicesForLibraries::CPlatformSpecificServicesForLibraries()
    : m_lockIcon(LoadProgramIcon(772)), m_clonerIcon(LoadProgramIcon(773)) {
  screenBitsPerPixel = [] { return platform::ScreenBitsPerPixel(); };
}

CPlatformSpecificServicesForLibraries::~CPlatformSpecificServicesForLibraries() = default;

// Only the rectangle's top-left corner is passed on; its width and height have no effect, unlike
// in DrawFaintIcon. The image is freed on return, and one that did not load is skipped.
void CPlatformSpecificServicesForLibraries::DrawPng(ZDGraphicsContext* context, UINT id, const Gdiplus::RectF& rect) {
  std::unique_ptr<ZDBitmap> image(LoadPngResource(id));
  if (context && image) context->DrawImageAt(image.get(), rect.X, rect.Y);
}

void CPlatformSpecificServicesForLibraries::DrawWebLinkIcon(ZDGraphicsContext* context, const Gdiplus::RectF& rect) {
  DrawPng(context, 1024, rect);
}
void CPlatformSpecificServicesForLibraries::DrawPageLinkIcon(ZDGraphicsContext* context, const Gdiplus::RectF& rect) {
  DrawPng(context, 752, rect);
}
void CPlatformSpecificServicesForLibraries::DrawAttachmentLinkIcon(ZDGraphicsContext* context,
                                                                   const Gdiplus::RectF& rect) {
  DrawPng(context, 1018, rect);
}
void CPlatformSpecificServicesForLibraries::DrawSoundIcon(ZDGraphicsContext* context, const Gdiplus::RectF& rect) {
  DrawPng(context, 1178, rect);
}

// The icon stretched into the rectangle through a colour matrix that is the identity but for
// its alpha factor, 64.
void CPlatformSpecificServicesForLibraries::DrawFaintIcon(ZDGraphicsContext* context, HICON icon,
                                                          const Gdiplus::RectF& rect) {
  if (!context || !icon) return;
  ZDBitmap image(icon);
  ZDColorMatrix matrix;
  Gdiplus::REAL* entries = matrix.GetEntries();
  // Index i * 5 + i walks the diagonal of the five-by-five matrix: 0, 6, 12, 18, 24.
  for (int i = 0; i < 5; ++i) entries[i * 5 + i] = 1;
  entries[3 * 5 + 3] = 64;
  ZDImageAttributes attributes;
  attributes.SetColorMatrix(&matrix);
  context->DrawImageRectRect(&image, rect, 0, 0, static_cast<Gdiplus::REAL>(image.GetWidth()),
                             static_cast<Gdiplus::REAL>(image.GetHeight()), Gdiplus::UnitPixel, &attributes);
}

void CPlatformSpecificServicesForLibraries::DrawLockIcon(ZDGraphicsContext* context, const Gdiplus::RectF& rect) {
  DrawFaintIcon(context, m_lockIcon, rect);
}
void CPlatformSpecificServicesForLibraries::DrawClonerIcon(ZDGraphicsContext* context, const Gdiplus::RectF& rect) {
  DrawFaintIcon(context, m_clonerIcon, rect);
}

// The image is loaded on first use and stays owned by this object, so the caller must not delete
// it. The result is null when loading fails.
ZDImage* CPlatformSpecificServicesForLibraries::GetFlashPlaceholderImage() {
  if (!m_flashPlaceholder) {
    auto image = std::make_unique<ZDBitmap>(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(800));
    // A bitmap without width is dropped rather than kept, so the next call tries to load it again.
    if (image->GetWidth() > 0) m_flashPlaceholder = std::move(image);
  }
  return m_flashPlaceholder.get();
}

void CPlatformSpecificServicesForLibraries::PromptFlashPlayerUpdate() {
  const QString text = QStringLiteral(
      "A newer version of the Macromedia Flash player is available. You must install this player before you can use "
      "the Flash features in Pagora software.\n\nWould you like to download the Flash player now?\n");
  const int answer =
      ShowCustomMessageBox(nullptr, platform::WStr(kViewerName), platform::WStr(text), kMessageBoxInformationIcon,
                           QStringLiteral("OK"), QStringLiteral("Cancel"), QString(), QString());
  // Any answer but 6, the value of IDYES, leaves without opening the address.
  if (answer != 6) return;
  // The desktop's opener takes the address; no program name is built into a command.
  ShellExecuteW(nullptr, u"open", platform::WStr(QString::fromLatin1(kFlashPlayerAddress)), nullptr, nullptr, SW_SHOW);
}

INT_PTR CPlatformSpecificServicesForLibraries::OpenFileWithShell(const CFilePath& file) {
  const QString path = file.ToString();
  // ShellExecuteW reports success as a value above 32; smaller values are error codes, handed to
  // the caller unchanged.
  return reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, u"open", platform::WStr(path), nullptr, nullptr, SW_SHOW));
}

HRESULT CPlatformSpecificServicesForLibraries::GetLinkTargetPage(const QString& link, int currentPage,
                                                                 int* pageNumber) {
  if (!pageNumber) return E_POINTER;
  if (!resolveLinkTargetPage) return E_NOTIMPL;
  // The window answers S_FALSE for a link that names no page, and page 0 for a page name the
  // lesson does not hold; the exports take only a success as a page to point at.
  int page = 0;
  // The test is for S_OK itself because S_FALSE would pass SUCCEEDED. S_OK with page 3 stores 3;
  // S_FALSE, or S_OK with page 0, gives E_FAIL and leaves the caller's number untouched.
  if (resolveLinkTargetPage(link, currentPage, &page) != S_OK || page < 1) return E_FAIL;
  *pageNumber = page;
  return S_OK;
}

void CPlatformSpecificServicesForLibraries::SetCursorType(int type) {
  // Every type but 4 removes the view's tooltip, even one for which no cursor is found below and
  // the pointer stays as it was.
  if (type != 4 && destroyViewToolTip) destroyViewToolTip();
  CCursorChoice choice;
  // Without a depth callback the choice is made as for a 32-bit screen.
  if (!CursorForType(type, screenBitsPerPixel ? screenBitsPerPixel() : 32, &choice)) return;
  switch (choice.kind) {
    case CCursorChoice::NoCursor: ::SetCursor(nullptr); return;
    case CCursorChoice::System: ::SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(choice.id))); return;
    case CCursorChoice::Resource: {
      // A null cursor would hide the pointer, as the NoCursor case does on purpose, so a resource
      // that fails to load falls back to the arrow.
      HCURSOR cursor = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(choice.id));
      ::SetCursor(cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW));
      return;
    }
  }
}
