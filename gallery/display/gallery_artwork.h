// The gallery's own pictures: every PNG picture the gallery loads by number (icons, buttons,
// badges, thumbnail backdrops and their masks, heading widgets and texture, the fallback
// thumbnail), drawn here in code and registered as resources of the program.
//
// Rules: one table (gallery_artwork.cpp) names each id, its size and what it shows; nothing is
// taken from elsewhere. A mask is white where a thumbnail shows through its backdrop and black
// where the backdrop stays.
#pragma once

#include <QImage>

#include "platform/win/types.h"

// Registers the pictures as "PNG" resources of the program; each is drawn on its first lookup.
// Registering again replaces the earlier registration.
void RegisterGalleryArtwork();
// The picture of the id, or a null image for an id the gallery does not draw.
QImage DrawGalleryArtwork(UINT id);
