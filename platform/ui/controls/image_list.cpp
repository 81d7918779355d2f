// Image lists: strips of equally sized images that list and tree views draw from.
#include <QImage>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/live_set.h"
#include "platform/win/gdi.h"

namespace {

// Stores equally sized images behind HIMAGELIST handles. A handle is the address of a CImageList
// kept in one shared live set, and the functions look it up there before using it, so a handle not
// in the set ends in a failure value. Images are added by cutting up a bitmap strip or from an
// icon, and are addressed by their position in the vector. Drawing fetches a copy through
// ImageListImage and goes by way of a temporary icon.
struct CImageList {
  int cx = 16;
  int cy = 16;
  std::vector<QImage> images;
};

// Created on first use and not deleted, so lookups during program shutdown still find the set.
platform::CLiveSet<CImageList>& Lists() {
  static auto* live = new platform::CLiveSet<CImageList>();
  return *live;
}

CImageList* ListOf(HIMAGELIST h) { return Lists().Find(h); }

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto* l = new CImageList();
  l->cx = cx;
  l->cy = cy;
  return reinterpret_cast<HIMAGELIST>(Lists().Insert(l));
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  CImageList* l = ListOf(list);
  if (!l) return FALSE;
  // Taken out of the set before it is deleted, so no lookup can return a freed list.
  Lists().Erase(l);
  delete l;
  return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  CImageList* l = ListOf(list);
  const QImage* strip = platform::BitmapImage(image);
  if (!l || !strip) return -1;
  const QImage* maskImage = platform::BitmapImage(mask);
  int first = static_cast<int>(l->images.size());
  // Only whole images are cut: a strip 50 wide with cx 16 gives pieces at 0, 16 and 32, and the
  // last 2 columns are dropped. A strip narrower than cx adds nothing and returns -1.
  for (int x = 0; x + l->cx <= strip->width(); x += l->cx) {
    // The masking below writes 0, which is transparent only in a format with an alpha channel.
    QImage piece = strip->copy(x, 0, l->cx, l->cy).convertToFormat(QImage::Format_ARGB32);
    if (maskImage) {
      // White in the mask is transparent.
      for (int row = 0; row < piece.height(); ++row)
        for (int col = 0; col < piece.width(); ++col)
          if ((maskImage->pixel(x + col, row) & 0xFFFFFF) == 0xFFFFFF) piece.setPixel(col, row, 0);
    }
    l->images.push_back(piece);
  }
  return static_cast<int>(l->images.size()) > first ? first : -1;
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  CImageList* l = ListOf(list);
  QImage image = platform::IconImageOfSize(icon, l ? l->cx : 0, l ? l->cy : 0);
  if (!l || image.isNull()) return -1;
  // A negative index appends and returns the new position; otherwise the index must name an
  // existing image.
  if (index < 0) {
    l->images.push_back(image);
    return static_cast<int>(l->images.size()) - 1;
  }
  if (static_cast<size_t>(index) >= l->images.size()) return -1;
  l->images[static_cast<size_t>(index)] = image;
  return index;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
  CImageList* l = ListOf(list);
  if (!l) return FALSE;
  if (index < 0) {
    l->images.clear();
    return TRUE;
  }
  if (static_cast<size_t>(index) >= l->images.size()) return FALSE;
  // Later images move down by one, so indexes held elsewhere for them now name their neighbours.
  l->images.erase(l->images.begin() + index);
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  CImageList* l = ListOf(list);
  return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  CImageList* l = ListOf(list);
  if (!l || !cx || !cy) return FALSE;
  *cx = l->cx;
  *cy = l->cy;
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT) {
  QImage image = platform::ui::ImageListImage(list, index);
  if (image.isNull()) return FALSE;
  HICON icon = platform::CreateIconFromImages({image});
  BOOL ok = DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
  // The icon exists only for this call and must be released whether or not drawing succeeded.
  DestroyIcon(icon);
  return ok;
}

namespace platform::ui {
QImage ImageListImage(HIMAGELIST list, int index) {
  CImageList* l = ListOf(list);
  if (!l || index < 0 || static_cast<size_t>(index) >= l->images.size()) return {};
  // Returned by value, so the caller's image stays usable after the list changes or is destroyed.
  return l->images[static_cast<size_t>(index)];
}
}  // namespace platform::ui
