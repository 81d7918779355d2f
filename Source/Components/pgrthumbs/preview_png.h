// PNG previews decoded with libpng straight to the size they are drawn at.
//
// A preview shrunk to a thumbnail is read row by row and each row is averaged into the small
// picture as it arrives (an exact box filter over premultiplied colours), so the full picture is
// never held. Pictures that are enlarged, and interlaced ones (whose rows only come whole after
// the last pass), are decoded whole and scaled smoothly, as a picture reader would. Every failure
// of the file gives a null image; nothing partly decoded is ever returned.
//
// libpng reports errors by longjmp: only the functions that set the jump point call into it, and
// nothing with a destructor lives in a frame it jumps over.
#pragma once

#include <png.h>

#include <QImage>
#include <QSize>
#include <cstdio>

namespace pgrthumbs {

class CPngPreview {
 public:
  // Reads the header of the PNG that file (positioned at its start, kept open by the caller) holds.
  explicit CPngPreview(std::FILE* file);
  ~CPngPreview();
  CPngPreview(const CPngPreview&) = delete;
  CPngPreview& operator=(const CPngPreview&) = delete;

  // The size the file says the picture has; invalid for a file that is no readable PNG.
  QSize Size() const { return m_size; }
  // The picture at size drawn (ARGB32, premultiplied or not); a null image when it cannot be
  // decoded. Call once.
  QImage Decode(QSize drawn);

 private:
  bool ReadHeader(std::FILE* file);
  bool DecodeWhole(QImage& image);
  bool DecodeShrunk(QImage& image);
  struct CShrinking;
  bool ReadShrunkRows(CShrinking& shrinking, QImage& image);

  png_structp m_png = nullptr;
  png_infop m_info = nullptr;
  QSize m_size;
  bool m_interlaced = false;
};

}  // namespace pgrthumbs
