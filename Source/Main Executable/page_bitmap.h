// CPageBitmap: one page rendered at the fixed print width of 800 page units into a 24-bit bitmap
// selected into a memory device context, as printing uses it.
//
// Rules: the bitmap is 800 x the page's height pixels, 2400 bytes a row; rows run top-down (the
// drawing layer makes no bottom-up sections). A page whose bitmap cannot be made leaves the
// object invalid and nothing drawn. The device context and the bitmap are freed with the object,
// before the next page is rendered. UI thread only.
#pragma once

#include <QImage>

#include "platform/win/gdi.h"

struct INotePageModel;

inline constexpr LONG kPrintPageWidth = 800;

class CPageBitmap {
 public:
  CPageBitmap(INotePageModel* page, LONG height);
  ~CPageBitmap();
  CPageBitmap(const CPageBitmap&) = delete;
  CPageBitmap& operator=(const CPageBitmap&) = delete;

  bool IsValid() const { return m_bitmap != nullptr; }
  HDC DC() const { return m_dc; }
  LONG Height() const { return m_height; }
  // A copy of the pixels.
  QImage ToImage() const;

 private:
  LONG m_height;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
  void* m_bits = nullptr;
};
