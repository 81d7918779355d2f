// PNG previews decoded with libpng straight to the size they are drawn at, the size they are
// drawn at, and thumbnails written as PNG. Free of Qt: the host's quick path uses it without
// loading any Qt library.
//
// A preview shrunk to a thumbnail is read row by row and each row is averaged into the small
// picture as it arrives (an exact box filter over premultiplied colours), so the full picture is
// never held; an interlaced one, whose rows only come whole after the last pass, is decoded whole
// first and then shrunk by the same filter, so every preview shrinks alike. Pictures that are
// enlarged are decoded whole for the caller to scale; Enlarge enlarges them as a picture reader's
// smooth scaling would, to within a few levels of each channel. Every failure of the file gives
// false; what was partly decoded then is the caller's to throw away.
//
// Pixels are 32-bit words, alpha in the top byte and blue in the lowest (in memory: blue, green,
// red, alpha), rows `stride` words apart.
//
// libpng reports errors by longjmp: only the functions that set the jump point call into it, and
// nothing with a destructor lives in a frame it jumps over.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace pgrthumbs {

struct CPixelSize {
  int width = 0;
  int height = 0;
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  bool operator==(const CPixelSize&) const = default;
};

// The size a picture of stored size is drawn at to fit into a bitmap of size fit; empty when it is
// not drawn: it is too large to decode, or 2 pixels or less in a direction.
CPixelSize DrawnSize(CPixelSize stored, CPixelSize fit);

// Whether the bytes start as a PNG file does.
bool IsPngSignature(std::string_view head);

class CPngPreview {
 public:
  // Reads the header of the PNG that file (positioned at its start, kept open by the caller) holds.
  explicit CPngPreview(std::FILE* file);
  // Reads the header of the PNG that read (libpng's read function, given context as its io
  // pointer) brings; read calls png_error when it cannot bring what is asked for.
  CPngPreview(png_rw_ptr read, void* context);
  ~CPngPreview();
  CPngPreview(const CPngPreview&) = delete;
  CPngPreview& operator=(const CPngPreview&) = delete;

  // The size the file says the picture has; empty for a file that is no readable PNG.
  CPixelSize Size() const { return m_size; }
  // Whether DecodeShrunk makes the picture at size drawn: it is not larger than the stored picture
  // and not wider than 65535 pixels.
  bool ShrinksTo(CPixelSize drawn) const;
  // Decode once, by one of the two.
  // The picture at size drawn (ShrinksTo(drawn)), premultiplied.
  bool DecodeShrunk(CPixelSize drawn, uint32_t* pixels, size_t stride);
  // The picture at its stored size, not premultiplied.
  bool DecodeWhole(uint32_t* pixels, size_t stride);

 private:
  void Start();
  bool ReadHeader();
  struct CShrinking;
  bool ReadShrunkRows(CShrinking& shrinking, uint32_t* pixels, size_t stride);
  bool ReadRows(std::vector<png_bytep>& rows);

  png_structp m_png = nullptr;
  png_infop m_info = nullptr;
  CPixelSize m_size;
  bool m_interlaced = false;
};

// Whether a stored picture is enlarged (or kept) to size drawn in both directions.
bool Enlarges(CPixelSize stored, CPixelSize drawn);

// The picture (not premultiplied, as DecodeWhole gives it) enlarged to size drawn, premultiplied:
// each pixel blends the four stored pixels around its centre, by their distance in 1/256 of a
// pixel; pixels past the last centre repeat the edge.
void Enlarge(const uint32_t* pixels, CPixelSize stored, size_t stride, CPixelSize drawn, uint32_t* out,
             size_t outStride);

// An opaque picture as an 8-bit RGB PNG (the alpha byte of each pixel is left out), appended to
// bytes; false when libpng fails.
bool WriteRgbPng(const uint32_t* pixels, CPixelSize size, size_t stride, std::vector<unsigned char>& bytes);

}  // namespace pgrthumbs
