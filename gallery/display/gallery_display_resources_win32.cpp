// The display resources from the program's own pictures.
#include "gallery/display/gallery_display_resources_win32.h"

#include "gallery/display/gallery_artwork.h"

namespace {

// Fills the base class's pictures, heading brush and fonts once, in the constructor, from numbered
// PNG resources. The tables below drive the loading: a picture's place in kImageIds is its
// EGalleryImage value, while each font names its own slot.
constexpr float kFontSize = 11.0f;
constexpr UINT kHeadingTexture = 13039;

// By EGalleryImage, in its order.
constexpr UINT kImageIds[] = {
    13003, 13046, 13004, 13005, 13006, 13040,                // small icons
    13019, 13021, 13022, 13020, 13023, 13024, 13019,         // large icons (the repository shares the folder's picture)
    13007, 13011, 13008, 13012, 13009, 13013, 13010, 13014,  // pane buttons and their hot looks
    13015,                                                   // see also
    13016, 13017, 13018, 13048, 13049,                       // badges
    13025, 13029, 13026, 13031, 13027, 13032, 13028, 13033, 13035, 13036,  // backdrops and masks
    13034, 13037, 13038, 13052,
};
// Checks the count only. Two ids in the wrong order would still compile and swap their pictures.
static_assert(std::size(kImageIds) == static_cast<size_t>(EGalleryImage::kCount), "one id for every picture");

struct CFontLook {
  EGalleryFont font;
  INT style;
};
constexpr CFontLook kFonts[] = {
    {EGalleryFont::kRegular, Gdiplus::FontStyleRegular},
    {EGalleryFont::kBold, Gdiplus::FontStyleBold},
    {EGalleryFont::kItalic, Gdiplus::FontStyleItalic},
    {EGalleryFont::kUnderline, Gdiplus::FontStyleUnderline},
};
static_assert(std::size(kFonts) == static_cast<size_t>(EGalleryFont::kCount));

}  // namespace

// The role indexes the table unchecked, so it must be below kCount.
UINT GalleryImageResourceId(EGalleryImage role) { return kImageIds[static_cast<size_t>(role)]; }

CGalleryDisplayResources_Win32::CGalleryDisplayResources_Win32(CGalleryDisplayServices services)
    : CGalleryDisplayResources(std::move(services)) {
  // Comes before the first LoadPngResource call; keep it ahead of the loading.
  RegisterGalleryArtwork();
  for (size_t i = 0; i < std::size(kImageIds); ++i)
    SetImage(static_cast<EGalleryImage>(i), LoadPngResource(kImageIds[i]));
  // Without the texture the heading brush stays null. The bitmap is deleted after this statement,
  // and only the brush is kept.
  if (std::unique_ptr<ZDBitmap> texture{LoadPngResource(kHeadingTexture)})
    SetHeadingBrush(new ZDTextureBrush(texture.get(), Gdiplus::WrapModeTile));
  for (const CFontLook& look : kFonts)
    SetFont(look.font, new ZDFont(QStringLiteral("Verdana"), kFontSize, look.style, Gdiplus::UnitPixel));
}

QString CGalleryDisplayResources_Win32::GetText(int id) { return CGalleryDisplayResources::GetText(id); }
