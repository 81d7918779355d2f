#include "Source/Components/pgrthumbs/preview_png.h"

#include <algorithm>
#include <csetjmp>

#include "Source/Components/pgrthumbs/pgrthumbs.h"

namespace pgrthumbs {

namespace {

constexpr int kChannels = 4;  // blue, green, red, alpha: the byte order of ARGB32 in memory

// How the cells of one direction of the picture fall into the cells of the shrunk picture. In
// units where a source cell is `to` long and a shrunk cell `from` long, source cell i covers
// [i * to, (i + 1) * to): it lies in shrunk cell first[i], with weight[i] of its length, and the
// rest (to - weight[i]) in the next one.
struct CSpans {
  CSpans(int from, int to) : to(to), first(static_cast<size_t>(from)), weight(static_cast<size_t>(from)) {
    for (int i = 0; i < from; ++i) {
      const int64_t start = static_cast<int64_t>(i) * to;
      const int64_t cell = start / from;
      const int64_t border = (cell + 1) * from;
      first[static_cast<size_t>(i)] = static_cast<int>(cell);
      weight[static_cast<size_t>(i)] = static_cast<uint32_t>(std::min<int64_t>(to, border - start));
    }
  }
  uint32_t to;
  std::vector<int> first;
  std::vector<uint32_t> weight;
};

// Sums of premultiplied colours, alpha last, over the cells of one shrunk row.
using CRowSums = std::vector<uint64_t>;

// The widest picture shrunk row by row: a weight is at most its width, and 255 * 255 * weight
// must fit 32 bits. Wider ones (only for bitmaps of absurd sizes) are decoded whole.
constexpr int kMaxShrunkWidth = 65535;

// Adds the pixel, premultiplied and weighted, into the sums of one cell.
inline void AddPixel(const png_byte* pixel, uint32_t alpha, uint32_t weight, uint64_t* cell) {
  const uint32_t weighted = alpha * weight;
  cell[0] += pixel[0] * weighted;
  cell[1] += pixel[1] * weighted;
  cell[2] += pixel[2] * weighted;
  cell[3] += 255u * weighted;
}

// The source row (BGRA bytes) added into the sums of the shrunk row, each pixel by its weight.
void AddRow(const png_byte* row, const CSpans& columns, CRowSums& sums) {
  std::fill(sums.begin(), sums.end(), 0);
  const size_t width = columns.first.size();
  for (size_t i = 0; i < width; ++i, row += kChannels) {
    const uint32_t alpha = row[3];
    if (alpha == 0) continue;  // adds nothing
    uint64_t* cell = &sums[static_cast<size_t>(columns.first[i]) * kChannels];
    const uint32_t weight = columns.weight[i];
    AddPixel(row, alpha, weight, cell);
    if (weight != columns.to) AddPixel(row, alpha, columns.to - weight, cell + kChannels);
  }
}

void Accumulate(const CRowSums& row, uint64_t weight, CRowSums& into) {
  if (weight == 0) return;
  for (size_t i = 0; i < row.size(); ++i) into[i] += row[i] * weight;
}

// The finished shrunk row: each sum divided by the whole weight of a cell (times 255 for the
// premultiplication), rounded.
void StoreRow(const CRowSums& sums, uint64_t cellWeight, uint32_t* out, int width) {
  const uint64_t total = cellWeight * 255u;
  for (int x = 0; x < width; ++x) {
    const uint64_t* s = &sums[static_cast<size_t>(x) * kChannels];
    const auto channel = [&](int c) { return static_cast<uint32_t>((s[c] + total / 2) / total); };
    out[x] = (channel(3) << 24) | (channel(2) << 16) | (channel(1) << 8) | channel(0);
  }
}

void AppendPngBytes(png_structp png, png_bytep data, size_t length) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

bool WriteRows(png_structp png, png_infop info, const uint32_t* pixels, CPixelSize size, size_t stride,
               std::vector<unsigned char>& bytes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &bytes, AppendPngBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size.width), static_cast<png_uint_32>(size.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);                          // the pixels lie in memory as B, G, R, alpha
  png_set_filler(png, 0, PNG_FILLER_AFTER);  // the alpha byte is left out
  for (int y = 0; y < size.height; ++y)
    png_write_row(png, reinterpret_cast<png_const_bytep>(pixels + static_cast<size_t>(y) * stride));
  png_write_end(png, nullptr);
  return true;
}

// One direction of an enlargement: for each enlarged pixel, the stored pixel at or before its
// centre and how far (in 1/256) the centre lies towards the next one.
struct CSamples {
  CSamples(int from, int to) : first(static_cast<size_t>(to)), towards(static_cast<size_t>(to)) {
    // Centres in 16.16 fixed point: (i + 1/2) * from / to - 1/2.
    int64_t position = (int64_t{0x8000} * from) / to - 0x8000;
    const int64_t step = (int64_t{from} << 16) / to;
    for (size_t i = 0; i < first.size(); ++i, position += step) {
      const int64_t cell = position >> 16;
      const bool inside = cell >= 0 && cell < from - 1;
      first[i] = static_cast<int>(std::clamp<int64_t>(cell, 0, from - 1));
      towards[i] = inside ? static_cast<uint32_t>((position >> 8) & 0xFF) : 0;
    }
  }
  std::vector<int> first;
  std::vector<uint32_t> towards;
};

uint32_t Premultiplied(uint32_t pixel) {
  const uint32_t alpha = pixel >> 24;
  const auto channel = [&](int shift) {
    const uint32_t t = ((pixel >> shift) & 0xFF) * alpha + 128;
    return ((t + (t >> 8)) >> 8) << shift;
  };
  return (alpha << 24) | channel(16) | channel(8) | channel(0);
}

// a * (256 - weight) + b * weight, each channel, in 1/256.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  const uint32_t evenBytes = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  const uint32_t oddBytes = ((((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  return evenBytes | (oddBytes << 8);
}

}  // namespace

bool Enlarges(CPixelSize stored, CPixelSize drawn) {
  return !stored.IsEmpty() && drawn.width >= stored.width && drawn.height >= stored.height;
}

void Enlarge(const uint32_t* pixels, CPixelSize stored, size_t stride, CPixelSize drawn, uint32_t* out,
             size_t outStride) {
  const CSamples columns(stored.width, drawn.width);
  const CSamples rows(stored.height, drawn.height);
  std::vector<uint32_t> above(static_cast<size_t>(stored.width)), below(above.size());
  for (int y = 0; y < drawn.height; ++y) {
    const size_t row = static_cast<size_t>(rows.first[static_cast<size_t>(y)]);
    const uint32_t down = rows.towards[static_cast<size_t>(y)];
    const uint32_t* top = pixels + row * stride;
    const uint32_t* bottom = down ? top + stride : top;
    std::transform(top, top + stored.width, above.begin(), Premultiplied);
    std::transform(bottom, bottom + stored.width, below.begin(), Premultiplied);
    uint32_t* target = out + static_cast<size_t>(y) * outStride;
    for (int x = 0; x < drawn.width; ++x) {
      const size_t column = static_cast<size_t>(columns.first[static_cast<size_t>(x)]);
      const uint32_t across = columns.towards[static_cast<size_t>(x)];
      const size_t next = across ? column + 1 : column;
      target[x] = Blend(Blend(above[column], above[next], across), Blend(below[column], below[next], across), down);
    }
  }
}

CPixelSize DrawnSize(CPixelSize stored, CPixelSize fit) {
  if (stored.IsEmpty() || static_cast<int64_t>(stored.width) * stored.height > kMaxPreviewPixels) return {};
  const int w = stored.width;
  const int h = stored.height;
  if (w <= 2 || h <= 2) return {};
  const double scale = std::min(static_cast<double>(fit.width) / w, static_cast<double>(fit.height) / h);
  return {static_cast<int>(scale * w), static_cast<int>(scale * h)};
}

bool IsPngSignature(std::string_view head) { return head.starts_with("\x89PNG\r\n\x1a\n"); }

// What shrinking holds while the rows come: set up before libpng is called, so that nothing of
// it lives in the frame that libpng's errors jump back to.
struct CPngPreview::CShrinking {
  CSpans columns;
  CSpans rows;
  std::vector<png_byte> source;  // the row decoded last
  CRowSums rowSums;              // that row, shrunk across
  CRowSums current;              // the shrunk row being summed
  CRowSums next;
  uint64_t cellWeight;  // the weight of one shrunk cell in all
  int width;            // of the shrunk picture
  // An interlaced picture's rows come whole only after its last pass: it is decoded whole into
  // these first, then its rows are shrunk as the others' are.
  std::vector<png_byte> whole;
  std::vector<png_bytep> wholeRows;
};

CPngPreview::CPngPreview(std::FILE* file) {
  Start();
  if (m_info) png_init_io(m_png, file);
  if (m_info && !ReadHeader()) m_size = {};
}

CPngPreview::CPngPreview(png_rw_ptr read, void* context) {
  Start();
  if (m_info) png_set_read_fn(m_png, context, read);
  if (m_info && !ReadHeader()) m_size = {};
}

CPngPreview::~CPngPreview() {
  if (m_png) png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
}

void CPngPreview::Start() {
  m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (m_png) m_info = png_create_info_struct(m_png);
}

bool CPngPreview::ReadHeader() {
  if (setjmp(png_jmpbuf(m_png))) return false;
  png_read_info(m_png, m_info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(m_png, m_info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
  // Every kind of PNG pixel becomes 8-bit BGRA.
  png_set_expand(m_png);
  png_set_scale_16(m_png);
  png_set_gray_to_rgb(m_png);
  png_set_bgr(m_png);
  png_set_filler(m_png, 0xFF, PNG_FILLER_AFTER);
  m_interlaced = interlace != PNG_INTERLACE_NONE;
  if (m_interlaced) png_set_interlace_handling(m_png);
  png_read_update_info(m_png, m_info);
  if (png_get_rowbytes(m_png, m_info) != static_cast<size_t>(width) * kChannels) return false;
  m_size = {static_cast<int>(width), static_cast<int>(height)};
  return true;
}

bool CPngPreview::ShrinksTo(CPixelSize drawn) const {
  return !m_size.IsEmpty() && !drawn.IsEmpty() && drawn.width <= m_size.width && drawn.height <= m_size.height &&
         drawn.width <= kMaxShrunkWidth;
}

bool CPngPreview::DecodeWhole(uint32_t* pixels, size_t stride) {
  if (m_size.IsEmpty()) return false;
  std::vector<png_bytep> rows(static_cast<size_t>(m_size.height));
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = reinterpret_cast<png_bytep>(pixels + y * stride);
  return ReadRows(rows);
}

bool CPngPreview::ReadRows(std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(m_png))) return false;
  png_read_image(m_png, rows.data());
  png_read_end(m_png, nullptr);
  return true;
}

bool CPngPreview::DecodeShrunk(CPixelSize drawn, uint32_t* pixels, size_t stride) {
  if (!ShrinksTo(drawn)) return false;
  const int width = m_size.width;
  const int height = m_size.height;
  const size_t sumsSize = static_cast<size_t>(drawn.width + 1) * kChannels;  // a spare cell for the last rest
  CShrinking shrinking{CSpans(width, drawn.width),
                       CSpans(height, drawn.height),
                       std::vector<png_byte>(static_cast<size_t>(width) * kChannels),
                       CRowSums(sumsSize),
                       CRowSums(sumsSize),
                       CRowSums(sumsSize),
                       static_cast<uint64_t>(width) * static_cast<uint64_t>(height),
                       drawn.width,
                       {},
                       {}};
  if (m_interlaced) {
    const size_t rowBytes = static_cast<size_t>(width) * kChannels;
    shrinking.whole.resize(rowBytes * static_cast<size_t>(height));
    shrinking.wholeRows.resize(static_cast<size_t>(height));
    for (size_t y = 0; y < shrinking.wholeRows.size(); ++y) shrinking.wholeRows[y] = &shrinking.whole[y * rowBytes];
  }
  return ReadShrunkRows(shrinking, pixels, stride);
}

bool CPngPreview::ReadShrunkRows(CShrinking& s, uint32_t* pixels, size_t stride) {
  if (setjmp(png_jmpbuf(m_png))) return false;
  const int height = m_size.height;
  if (m_interlaced) png_read_image(m_png, s.wholeRows.data());
  for (int y = 0; y < height; ++y) {
    const png_byte* row = s.source.data();
    if (m_interlaced) {
      row = s.wholeRows[static_cast<size_t>(y)];
    } else {
      png_read_row(m_png, s.source.data(), nullptr);
    }
    AddRow(row, s.columns, s.rowSums);
    const int cell = s.rows.first[static_cast<size_t>(y)];
    const uint32_t weight = s.rows.weight[static_cast<size_t>(y)];
    Accumulate(s.rowSums, weight, s.current);
    // A source row that reaches the end of its shrunk row completes it.
    const bool ends = static_cast<int64_t>(y + 1) * s.rows.to >= static_cast<int64_t>(cell + 1) * height;
    if (!ends) continue;
    StoreRow(s.current, s.cellWeight, pixels + static_cast<size_t>(cell) * stride, s.width);
    s.current.swap(s.next);
    std::fill(s.next.begin(), s.next.end(), 0);
    Accumulate(s.rowSums, s.rows.to - weight, s.current);
  }
  png_read_end(m_png, nullptr);
  return true;
}

bool WriteRgbPng(const uint32_t* pixels, CPixelSize size, size_t stride, std::vector<unsigned char>& bytes) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool written = info && WriteRows(png, info, pixels, size, stride, bytes);
  png_destroy_write_struct(&png, &info);
  return written;
}

}  // namespace pgrthumbs
