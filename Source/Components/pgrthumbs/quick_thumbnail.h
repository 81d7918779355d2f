// The thumbnail of a document package made without Qt, for the host's common case: a package
// whose preview is a PNG that is shown shrunk (or at its own size). It gives the very PNG that
// the thumbnail server's bitmap, written by the host, would give: the same entry found the same
// way, the same bounds, the same box filter, the picture over white as a painter lays it.
//
// Whatever it does not make that way (another kind of preview, a picture to enlarge or an
// interlaced one, a package or entry that fails to read, a name it cannot match without Qt's
// case folding) it leaves to the server: it answers nothing, and the caller takes the drawing
// path, which gives the result or the error for it.
#pragma once

#include <optional>
#include <vector>

#include "Source/Components/pgrthumbs/preview_png.h"

namespace pgrthumbs {

// The PNG of the thumbnail of the package at path (bytes, as the system gives them), of the size
// asked for.
std::optional<std::vector<unsigned char>> MakeQuickThumbnail(const char* path, CPixelSize size);

}  // namespace pgrthumbs
