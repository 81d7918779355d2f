/*
 * Looks a file up through Qt, draws its icon at the system's small or large icon size and turns
 * that image into an icon handle.
 */
#include "platform/ui/shell_icons.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>

#include "platform/win/display_facts.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD, SHFILEINFOW* info, UINT size, UINT flags) {
  // Requests without SHGFI_ICON, or with a structure that is too small, get 0 and leave info
  // untouched.
  if (!path || !info || size < sizeof(SHFILEINFOW) || !(flags & SHGFI_ICON)) return 0;
  const QFileInfo file(platform::QStr(path));
  if (!file.exists()) return 0;
  const int pixels = GetSystemMetrics((flags & SHGFI_SMALLICON) ? SM_CXSMICON : SM_CXICON);
  const QImage image = QFileIconProvider().icon(file).pixmap(pixels, pixels).toImage();
  if (image.isNull()) return 0;
  info->hIcon = platform::CreateIconFromImage(image.convertToFormat(QImage::Format_ARGB32));
  info->iIcon = 0;
  return info->hIcon ? 1 : 0;
}
