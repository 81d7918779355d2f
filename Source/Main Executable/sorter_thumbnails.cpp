/*
 * Draws page previews into small bitmaps and keeps them in a map by page name, beside a second map
 * holding the tick of each page's last change. Painting asks Get and spare time goes to
 * RenderNext, which itself ends in Get, so NeedsDrawing decides in both cases whether a page is
 * drawn now. Invalidate only restarts a page's settling time and leaves the old bitmap in place.
 */
#include "Source/Main Executable/sorter_thumbnails.h"

#include <algorithm>
#include <unordered_set>

#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "document/page_list.h"
#include "document/page_model.h"
#include "platform/win/clock.h"

namespace {
constexpr int kThumbnailHeight = 60;
}

CSorterThumbnails::CSorterThumbnails() = default;
CSorterThumbnails::~CSorterThumbnails() = default;

std::unique_ptr<ZDBitmap> CSorterThumbnails::Render(INotePageModel* model) {
  if (!model) return nullptr;
  const int width = std::max(1, model->GetThumbnailWidth());
  auto bitmap = std::make_unique<ZDBitmap>(width, kThumbnailHeight);
  std::unique_ptr<ZDGraphicsContext> context(CreateGraphicsOnBitmap(bitmap.get()));
  if (context) model->DrawPage(context.get(), 0, 0, width, kThumbnailHeight);
  return bitmap;
}

bool CSorterThumbnails::NeedsDrawing(const QString& name) const {
  if (!Has(name)) return true;
  const auto stale = m_staleSince.find(name);
  // The unsigned difference stays right when the tick count wraps: stale at 0xFFFFFF00 and asked
  // at 0x100 gives 512, so the page has settled.
  return stale != m_staleSince.end() && GetTickCount() - stale->second >= kSettleMs;
}

ZDBitmap* CSorterThumbnails::Get(const QString& name, INotePageModel* model) {
  // Has was true here, so the index operator finds an entry and adds none; the map keeps ownership
  // of what is returned.
  if (!NeedsDrawing(name)) return m_bitmaps[name].get();
  std::unique_ptr<ZDBitmap> bitmap = Render(model);
  if (!bitmap) return nullptr;
  ZDBitmap* result = bitmap.get();
  m_bitmaps[name] = std::move(bitmap);
  m_staleSince.erase(name);
  return result;
}

bool CSorterThumbnails::Has(const QString& name) const {
  auto found = m_bitmaps.find(name);
  return found != m_bitmaps.end() && found->second;
}

void CSorterThumbnails::Invalidate(const QString& name) {
  m_staleSince[name] = GetTickCount();
  m_nextIndex = 0;
}

void CSorterThumbnails::Clear() {
  m_bitmaps.clear();
  m_staleSince.clear();
  m_nextIndex = 0;
}

bool CSorterThumbnails::RenderNext(IPageListModel* pages) {
  if (!pages) return false;
  const int count = pages->GetPageCount();
  for (; m_nextIndex < count; ++m_nextIndex) {
    QString name;
    if (FAILED(pages->GetPageNameAt(m_nextIndex, &name)) || !NeedsDrawing(name)) continue;
    Get(name, pages->GetPageModel(name));
    // The return skips the loop's own increment, so step past this page here.
    ++m_nextIndex;
    return true;
  }
  return false;
}

void CSorterThumbnails::Prune(IPageListModel* pages) {
  if (!pages) {
    Clear();
    return;
  }
  std::vector<QString> names;
  pages->CopyPageNames(&names);
  const std::unordered_set<QString> present(names.begin(), names.end());
  for (auto it = m_bitmaps.begin(); it != m_bitmaps.end();) {
    it = present.count(it->first) ? std::next(it) : m_bitmaps.erase(it);
  }
  for (auto it = m_staleSince.begin(); it != m_staleSince.end();) {
    it = present.count(it->first) ? std::next(it) : m_staleSince.erase(it);
  }
  // Pages may have moved to other positions, so the next walk starts at the first one.
  m_nextIndex = 0;
}

size_t CSorterThumbnails::MemoryBytes() const {
  size_t bytes = 0;
  for (const auto& [name, bitmap] : m_bitmaps) {
    if (bitmap) bytes += static_cast<size_t>(bitmap->GetWidth()) * bitmap->GetHeight() * 4;
  }
  return bytes;
}
