// The display resources the viewer uses: every picture from the program's own PNG resources by
// number (the gallery's artwork, gallery_artwork.h), the tiling heading texture and the four
// "Verdana" fonts of 11 pixels.
//
// Rules: a picture that cannot be loaded stays null; the large repository icon is a bitmap of
// its own made from the large folder icon's picture, so each is deleted once.
#pragma once

#include "gallery/display/gallery_display_resources.h"

class CGalleryDisplayResources_Win32 : public CGalleryDisplayResources {
 public:
  explicit CGalleryDisplayResources_Win32(CGalleryDisplayServices services = {});
  ~CGalleryDisplayResources_Win32() override = default;
  QString GetText(int id) override;
};

// The resource number each picture is loaded from.
UINT GalleryImageResourceId(EGalleryImage role);
// The stop button's pictures (normal and hot), which the pane loads itself.
inline constexpr UINT kGalleryStopButtonResource = 13050;
inline constexpr UINT kGalleryStopButtonHotResource = 13051;
