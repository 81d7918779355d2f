#include "Source/Components/pgrthumbs/preview_png.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <vector>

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

// The source row (BGRA bytes) added into the sums of the shrunk row, each pixel by its weight.
void AddRow(const png_byte* row, const CSpans& columns, CRowSums& sums) {
  std::fill(sums.begin(), sums.end(), 0);
  const size_t width = columns.first.size();
  for (size_t i = 0; i < width; ++i, row += kChannels) {
    const uint32_t alpha = row[3];
    const uint64_t pixel[kChannels] = {row[0] * alpha, row[1] * alpha, row[2] * alpha, alpha * 255u};
    const size_t cell = static_cast<size_t>(columns.first[i]) * kChannels;
    const uint32_t weight = columns.weight[i];
    const uint32_t rest = columns.to - weight;
    for (int c = 0; c < kChannels; ++c) {
      sums[cell + c] += pixel[c] * weight;
      if (rest) sums[cell + kChannels + c] += pixel[c] * rest;
    }
  }
}

void Accumulate(const CRowSums& row, uint64_t weight, CRowSums& into) {
  if (weight == 0) return;
  for (size_t i = 0; i < row.size(); ++i) into[i] += row[i] * weight;
}

// The finished shrunk row: each sum divided by the whole weight of a cell (times 255 for the
// premultiplication), rounded.
void StoreRow(const CRowSums& sums, uint64_t cellWeight, QRgb* out, int width) {
  const uint64_t total = cellWeight * 255u;
  for (int x = 0; x < width; ++x) {
    const uint64_t* s = &sums[static_cast<size_t>(x) * kChannels];
    const auto channel = [&](int c) { return static_cast<uint32_t>((s[c] + total / 2) / total); };
    out[x] = (channel(3) << 24) | (channel(2) << 16) | (channel(1) << 8) | channel(0);
  }
}

}  // namespace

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
};

CPngPreview::CPngPreview(std::FILE* file) {
  m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (m_png) m_info = png_create_info_struct(m_png);
  if (m_info && !ReadHeader(file)) m_size = QSize();
}

CPngPreview::~CPngPreview() {
  if (m_png) png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
}

bool CPngPreview::ReadHeader(std::FILE* file) {
  if (setjmp(png_jmpbuf(m_png))) return false;
  png_init_io(m_png, file);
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
  m_size = QSize(static_cast<int>(width), static_cast<int>(height));
  return true;
}

QImage CPngPreview::Decode(QSize drawn) {
  if (!m_size.isValid() || drawn.isEmpty()) return {};
  const bool shrunk = drawn.width() <= m_size.width() && drawn.height() <= m_size.height();
  if (shrunk && !m_interlaced) {
    QImage image(drawn, QImage::Format_ARGB32_Premultiplied);
    return !image.isNull() && DecodeShrunk(image) ? image : QImage();
  }
  QImage image(m_size, QImage::Format_ARGB32);
  if (image.isNull() || !DecodeWhole(image)) return {};
  return drawn == m_size ? image : image.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool CPngPreview::DecodeWhole(QImage& image) {
  std::vector<png_bytep> rows(static_cast<size_t>(m_size.height()));
  for (int y = 0; y < m_size.height(); ++y) rows[static_cast<size_t>(y)] = image.scanLine(y);
  if (setjmp(png_jmpbuf(m_png))) return false;
  png_read_image(m_png, rows.data());
  png_read_end(m_png, nullptr);
  return true;
}

bool CPngPreview::DecodeShrunk(QImage& image) {
  const int width = m_size.width();
  const int height = m_size.height();
  const size_t sumsSize = static_cast<size_t>(image.width() + 1) * kChannels;  // a spare cell for the last rest
  CShrinking shrinking{CSpans(width, image.width()),
                       CSpans(height, image.height()),
                       std::vector<png_byte>(static_cast<size_t>(width) * kChannels),
                       CRowSums(sumsSize),
                       CRowSums(sumsSize),
                       CRowSums(sumsSize),
                       static_cast<uint64_t>(width) * static_cast<uint64_t>(height)};
  return ReadShrunkRows(shrinking, image);
}

bool CPngPreview::ReadShrunkRows(CShrinking& s, QImage& image) {
  if (setjmp(png_jmpbuf(m_png))) return false;
  const int height = m_size.height();
  for (int y = 0; y < height; ++y) {
    png_read_row(m_png, s.source.data(), nullptr);
    AddRow(s.source.data(), s.columns, s.rowSums);
    const int cell = s.rows.first[static_cast<size_t>(y)];
    const uint32_t weight = s.rows.weight[static_cast<size_t>(y)];
    Accumulate(s.rowSums, weight, s.current);
    // A source row that reaches the end of its shrunk row completes it.
    const bool ends = static_cast<int64_t>(y + 1) * s.rows.to >= static_cast<int64_t>(cell + 1) * height;
    if (!ends) continue;
    StoreRow(s.current, s.cellWeight, reinterpret_cast<QRgb*>(image.scanLine(cell)), image.width());
    s.current.swap(s.next);
    std::fill(s.next.begin(), s.next.end(), 0);
    Accumulate(s.rowSums, s.rows.to - weight, s.current);
  }
  png_read_end(m_png, nullptr);
  return true;
}

}  // namespace pgrthumbs
