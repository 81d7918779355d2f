// The properties windows' preview picture.
#include "gallery/pane/dialogs/gallery_node_preview.h"

#include "core/zd/zd_backing_store.h"
#include "core/zd/zd_image.h"
#include "core/zd/zd_pen.h"
#include "dialogs/preview_images.h"
#include "gallery/display/gallery_display_resources.h"
#include "gallery/store/gallery_item.h"
#include "platform/win/gdi.h"

namespace {

// Chooses a node's picture and paints it with its frame through an off-screen buffer. The frame
// lies outside the given rectangle, so a caller must leave five pixels free on each side.
constexpr float kFrameWidth = 5.0f;
constexpr float kFrameAlpha = 128.0f;

Gdiplus::ARGB DarkFrameColour() {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const auto third = [](BYTE channel) { return static_cast<Gdiplus::ARGB>(channel / 3); };
  // A COLORREF keeps red in its lowest byte and ARGB keeps blue there, so the channels are
  // repacked. A face of 240, 240, 240 gives 80 each, hence 0xFF505050.
  return 0xFF000000u | third(GetRValue(face)) << 16 | third(GetGValue(face)) << 8 | third(GetBValue(face));
}

}  // namespace

ZDBitmap* CGalleryNodePreview::Choose(CGalleryDisplayResources* resources, const CGalleryObject* node) {
  if (!resources || !node) return nullptr;
  ZDBitmap* picture = CGalleryObject::GetType(node) == kGalleryItemNode
                          ? resources->GetThumbnail(static_cast<const CGalleryItem*>(node))
                          : resources->GetImage(EGalleryImage::kLargeFolder);
  return picture ? picture : resources->GetImage(EGalleryImage::kFallbackThumbnail);
}

void CGalleryNodePreview::Draw(HDC hdc, const RECT& rect, ZDBitmap* bitmap) {
  const int ring = static_cast<int>(kFrameWidth);
  // A rectangle 100 wide needs a buffer 110 wide, in which the white area starts at 5.
  const RECT area{rect.left - ring, rect.top - ring, rect.right + ring, rect.bottom + ring};
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  CSafeZDGraphicsAndHDCTranslator context(area, true, hdc, &face);
  // In the buffer's own coordinates: the preview rectangle starts at the frame's width.
  const float width = static_cast<float>(rect.right - rect.left), height = static_cast<float>(rect.bottom - rect.top);
  const Gdiplus::RectF inside(kFrameWidth, kFrameWidth, width, height);
  ZDSolidBrush white(0xFFFFFFFFu);
  context.FillRectangleRect(&white, inside);
  DrawFadingFrame(&context, inside, DarkFrameColour(), kFrameWidth, kFrameAlpha);
  if (!bitmap) return;
  const float w = static_cast<float>(bitmap->GetWidth()), h = static_cast<float>(bitmap->GetHeight());
  // The bitmap is drawn at its own size: 40 wide in 100 starts at 5 + 30 = 35. A larger one gets a
  // negative offset and overhangs equally on both sides.
  context.DrawImageRect(bitmap, inside.X + (width - w) / 2, inside.Y + (height - h) / 2, w, h);
}
