// The kept page images: made on demand, dropped by key, page or budget.
#include "view/kept_page_images.h"

#include <cmath>

#include "core/zd/zd_backing_store.h"

namespace {

constexpr size_t kBytesPerPixel = 4;

// The store's size in units: the page through the zoom, rounded up.
INT Units(LONG extent, float zoom) { return static_cast<INT>(std::ceil(static_cast<double>(extent) * zoom)); }

}  // namespace

CKeptPageImages::CKeptPageImages(size_t budgetBytes) : m_budget(budgetBytes) {}

CKeptPageImages::~CKeptPageImages() = default;

void CKeptPageImages::Clear() { m_images.clear(); }

// Rounds up twice, first to whole units and then to device pixels: width 101 at zoom 0.5 and ratio
// 1.5 gives 51 units, then 77 pixels.
QSize CKeptPageImages::PixelSize(const CKey& key, LONG pageWidth) {
  return QSize(static_cast<int>(std::ceil(Units(pageWidth, key.zoom) * key.ratio)),
               static_cast<int>(std::ceil(Units(key.height, key.zoom) * key.ratio)));
}

CKeptPageImages::CImage* CKeptPageImages::Find(const void* page) {
  for (CImage& image : m_images)
    if (image.key.page == page) return &image;
  return nullptr;
}

CKeptPageImages::CImage* CKeptPageImages::Obtain(const CKey& key, LONG pageWidth) {
  for (auto it = m_images.begin(); it != m_images.end(); ++it) {
    if (it->key.page != key.page) continue;
    if (it->key == key) {
      // Splicing relinks the node without moving the image, so pointers to it stay valid.
      m_images.splice(m_images.begin(), m_images, it);
      return &m_images.front();
    }
    // Pointers handed out earlier for this page dangle from here on. The loop must stop because
    // the erase invalidates its iterator.
    m_images.erase(it);
    break;
  }
  const QSize size = PixelSize(key, pageWidth);
  if (size.isEmpty()) return nullptr;
  const size_t bytes = static_cast<size_t>(size.width()) * static_cast<size_t>(size.height()) * kBytesPerPixel;
  // Tested before MakeRoom, which would otherwise empty the whole list for an image that can never
  // fit.
  if (bytes > m_budget) return nullptr;
  MakeRoom(bytes);
  auto pixels =
      std::make_unique<ZDBackingStore>(Units(pageWidth, key.zoom), Units(key.height, key.zoom), false, key.ratio);
  if (!pixels->GetContext()) return nullptr;
  // Parts not drawn yet show the bare page rather than whatever the memory held.
  const COLORREF c = static_cast<COLORREF>(key.background);
  // COLORREF keeps red in the low byte and ARGB keeps blue there, so the channels are reassembled:
  // 0x00102030 becomes 0xFF302010.
  pixels->FillRect(0xFF000000u | (static_cast<Gdiplus::ARGB>(GetRValue(c)) << 16) |
                   (static_cast<Gdiplus::ARGB>(GetGValue(c)) << 8) | GetBValue(c));
  CImage image;
  image.key = key;
  image.bounds = QRect(0, 0, pixels->GetPixelWidth(), pixels->GetPixelHeight());
  image.pixels = std::move(pixels);
  m_images.push_front(std::move(image));
  return &m_images.front();
}

// Evicts from the back of the list until the new image fits: with 200 MB used of 256, a request
// for 100 drops images until at most 156 remain. The caller inserts the image afterwards.
void CKeptPageImages::MakeRoom(size_t bytes) {
  size_t used = 0;
  for (const CImage& image : m_images)
    used += static_cast<size_t>(image.bounds.width()) * static_cast<size_t>(image.bounds.height()) * kBytesPerPixel;
  while (!m_images.empty() && used + bytes > m_budget) {
    const CImage& last = m_images.back();
    // Subtracted before the pop, which destroys the image the reference names.
    used -= static_cast<size_t>(last.bounds.width()) * static_cast<size_t>(last.bounds.height()) * kBytesPerPixel;
    m_images.pop_back();
  }
}

// Only the record of what is drawn shrinks; the old pixels stay in the store until redrawn.
// Recency is unchanged, and a page without an image is ignored.
void CKeptPageImages::Damage(const void* page, const QRect& pixels) {
  if (CImage* image = Find(page)) image->drawn -= pixels;
}

void CKeptPageImages::Drop(const void* page) {
  m_images.remove_if([page](const CImage& image) { return image.key.page == page; });
}
