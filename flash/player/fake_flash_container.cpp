// The placeholder container.
#include "flash/player/fake_flash_container.h"

#include "Source/Main Executable/interfaces/platform_services.h"
#include "core/files/file_system.h"
#include "core/files/flash_probes.h"
#include "core/zd/zd_geometry.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"

// Takes only the frame size from the movie file and paints the shell's still picture in the
// movie's place. OpenMovie fills the caller's size before judging the frame, so a movie under 10
// pixels either way fails yet reports its size. Draw depends on no earlier OpenMovie, and paints
// nothing without a context or picture.
bool CFakeFlashContainer::OpenMovie(const QString& path, SIZE* size, LONG, LONG) {
  m_path = path;
  const CFilePath file(path);
  if (!FileExists(file)) return false;
  const SIZE frame = GetSwfFrameSize(file);
  if (size) *size = frame;
  if (frame.cx <= 9 || frame.cy <= 9) return false;
  SetRect(frame);
  return true;
}

void CFakeFlashContainer::Draw(ZDGraphicsContext* context, float x, float y, float width, float height, BYTE opacity,
                               bool) {
  if (!context) return;
  IPlatformServices* services = shell::GetPlatformServices();
  ZDImage* picture = services ? services->GetFlashPlaceholderImage() : nullptr;
  if (!picture) return;
  const Gdiplus::RectF target(x, y, width, height);
  if (opacity != 255) {
    // The helper is handed the complement of the opacity: 55 is passed as 200.
    DrawImageWithOpacity(context, picture, 255 - opacity, target);
    return;
  }
  context->DrawImageRectRectI(picture, target, 0, 0, static_cast<INT>(picture->GetWidth()),
                              static_cast<INT>(picture->GetHeight()), Gdiplus::UnitPixel, nullptr);
}
