// The display resources: texts, colours, the thumbnail cache and the shared drawing services.
#include "gallery/display/gallery_display_resources.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/files/file_system.h"
#include "core/lang/resource_manager.h"
#include "core/zd/zd_graphics.h"
#include "document/gallery_item.h"
#include "gallery/store/gallery_content_location.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_file_time.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_organization.h"
#include "gallery/store/gallery_text.h"
#include "gallery/tasks/gallery_search_results.h"
#include "platform/win/clock.h"

namespace {

// Answers the gallery displays' requests for texts, colours, icons and item thumbnails, and does
// the pixel work they share. GetThumbnail looks in m_cache first, then in the set of known
// failures, then asks m_loader; MakeThumbnail scales the preview on the worker, and a later
// GetThumbnail call takes the result and hands it to Remember. ForgetImage clears those three
// places together, so a changed item starts afresh. Icons are chosen by walking from a node up
// through its owners. The drawing functions at the end keep no state and work on the caller's
// bitmaps.
struct CDisplayText {
  int id;
  // Also the key handed to the translator, so changing the wording changes what is looked up.
  const char* english;
};

// Text 7 is the help file's path and is made, not translated.
constexpr CDisplayText kDisplayTexts[] = {
    {1, "Did you mean:"},
    {2, "See Also"},
    {3, "0 items"},
    {4, "Search Results for %s"},
    {5, "Repeat your original search online"},
    {6, "Gallery Tips and Tricks"},
    {8, "Could not connect to the Internet"},
    {9, "Please check your Internet connection and try again."},
    {10, "My Content"},
    {11,
     "Gallery content from earlier versions of Pagora software must be converted before you can use it with "
     "this version."},
    {12, "Convert now"},
    {13, "%d items"},
    {14, "Related Folders"},
    {15, "Pictures and Backgrounds"},
    {16, "Interactive and Multimedia"},
    {17, "Lesson Activities"},
    {18, "Pagora Files and Pages"},
    {19, "Websites"},
    {20, "1 item"},
    {21, "Online Resources"},
    {22, "Untitled"},
    {23, "A system administrator can add links to this section."},
    {24, "Earlier Pagora Content"},
    {25, "File attachments are not preserved in the Gallery.\nYour file attachment will be lost."},
    {26, "Error"},
    {27, "OK"},
    {28, "Cancel"},
    {29, "Username:"},
    {30, "Password:"},
    {31, "Password Required"},
    {32, "Your network settings require a username and password to access the Internet."},
    {33, "Not Connected"},
};
static_assert(std::size(kDisplayTexts) == 32, "texts 1 to 33 without the help path");
// GetText finds its entry by binary search, which needs ascending ids. Equal ids would pass this
// check.
static_assert(std::is_sorted(std::begin(kDisplayTexts), std::end(kDisplayTexts),
                             [](const CDisplayText& a, const CDisplayText& b) { return a.id < b.id; }));

// Each channel must be 0 to 255, as a larger value would spill into its neighbour. Opaque(14, 70,
// 141) gives 0xFF0E468D.
constexpr Gdiplus::ARGB Opaque(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

// In the order of EGalleryColour. A colour added to the enum but not here would compile and read
// as 0, fully transparent.
constexpr std::array<Gdiplus::ARGB, static_cast<size_t>(EGalleryColour::kCount)> kColours = {
    Opaque(240, 240, 240), Opaque(236, 233, 216), Opaque(78, 137, 230),  Opaque(0, 0, 0),
    Opaque(14, 70, 141),   Opaque(238, 235, 232), Opaque(196, 196, 196),
};

// DrawBusyIndicator's angle step of pi / 6 and its shading steps are written for twelve spokes and
// must change with this.
constexpr int kSpokes = 12;
// One less than a power of two, so masking works as a remainder: tick 1024 is phase 0 again.
constexpr DWORD kPhaseMask = 0x3FF;
// Distances from the centre in drawing units: the ring is 24 across whatever the rectangle's size.
constexpr float kSpokeInner = 6.0f;
constexpr float kSpokeOuter = 12.0f;

// An unknown folder gives no path rather than one from the file system's root.
QString HelpPathIn(const CFolderPath& folder) {
  if (folder.ToString().isEmpty()) return {};
  return CFilePath(folder.ToString() + QStringLiteral("/Help/Pagora/PGUsing_the_Gallery.htm")).ToString();
}

// The thumbnail of a package file: its preview scaled into the 68 × 68 square, keeping its
// aspect, centred on white; null when it has no preview. Runs on the thumbnail worker.
std::unique_ptr<ZDBitmap> MakeThumbnail(const std::function<ZDImage*(const CFilePath&)>& loadPreview,
                                        const CFilePath& file) {
  // The reader's image is owned here and deleted on return.
  std::unique_ptr<ZDImage> preview(loadPreview ? loadPreview(file) : LoadPackagePreviewImage(file, false, 1.0f));
  if (!preview || !preview->GetNativeImage()) return nullptr;
  auto bitmap = std::make_unique<ZDBitmap>(kGalleryThumbnailSize, kGalleryThumbnailSize, Gdiplus::PixelFormat32bppARGB);
  ZDGraphicsContext graphics(bitmap.get());
  ZDSolidBrush white(Opaque(255, 255, 255));
  graphics.FillRectangle(&white, 0, 0, kGalleryThumbnailSize + 1, kGalleryThumbnailSize + 1);
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  const UINT pw = preview->GetWidth();
  const UINT ph = preview->GetHeight();
  // An empty preview would divide by zero below; it gives a plain white square instead.
  if (pw != 0 && ph != 0) {
    // Each side is scaled as if the other filled the square, then capped. A 136 × 68 preview gets
    // w = min(136, 68) = 68 and h = min(34, 68) = 34, and is drawn 17 pixels down. Small previews
    // are enlarged in the same way.
    const UINT w = std::min<UINT>(pw * kGalleryThumbnailSize / ph, kGalleryThumbnailSize);
    const UINT h = std::min<UINT>(ph * kGalleryThumbnailSize / pw, kGalleryThumbnailSize);
    graphics.DrawImageRectI(preview.get(), static_cast<INT>((kGalleryThumbnailSize - w) / 2),
                            static_cast<INT>((kGalleryThumbnailSize - h) / 2), static_cast<INT>(w),
                            static_cast<INT>(h));
  }
  return bitmap;
}

}  // namespace

// The entry owns madeAt, which is null unless a time was taken in Remember. The unique_ptr member
// rules out copies, so no two entries release the same time.
CGalleryThumbnailCacheEntry::~CGalleryThumbnailCacheEntry() { ReleaseGalleryFileTime(&madeAt); }

// m_services is filled before the loader is made, because both callbacks and the job runner are
// taken from it.
CGalleryDisplayResources::CGalleryDisplayResources(CGalleryDisplayServices services)
    : m_services(std::move(services)), m_colours(kColours) {
  // The worker sees only its own copy of the preview reader, never this object.
  m_loader = std::make_unique<CGalleryThumbnailLoader>(
      [loadPreview = m_services.loadPreview](const CFilePath& file) { return MakeThumbnail(loadPreview, file); },
      [this] {
        if (m_services.thumbnailsReady) m_services.thumbnailsReady();
      },
      m_services.runThumbnailJob);
}

CGalleryDisplayResources::~CGalleryDisplayResources() {
  // The worker first: it may be decoding with the services this object holds.
  m_loader.reset();
  // The cache holds only bitmaps it made, never the fallback thumbnail.
  m_cache.clear();
}

DWORD CGalleryDisplayResources::GetTickCount() const {
  return m_services.tickCount ? m_services.tickCount() : ::GetTickCount();
}

CGalleryDisplayAttributes CGalleryDisplayResources::GetDisplayAttributes(const char16_t* format) const {
  return m_services.formatAttributes ? m_services.formatAttributes(format) : CGalleryDisplayAttributes{};
}

bool CGalleryDisplayResources::ContentCreatorTools() const {
  return m_services.contentCreatorTools && m_services.contentCreatorTools();
}

// When neither file exists the first path is returned all the same, so the result does not prove
// that there is a help file.
QString CGalleryDisplayResources::HelpFilePath() const {
  if (m_services.helpFilePath) return m_services.helpFilePath();
  const QString first = HelpPathIn(GetBoardSoftwareFolder());
  if (FileExists(CFilePath(first))) return first;
  const QString fallback = HelpPathIn(GetDefaultBoardSoftwareFolder());
  return FileExists(CFilePath(fallback)) ? fallback : first;
}

QString CGalleryDisplayResources::GetText(int id) {
  if (id == kTextHelpFile) return HelpFilePath();
  const auto* it = std::lower_bound(std::begin(kDisplayTexts), std::end(kDisplayTexts), id,
                                    [](const CDisplayText& entry, int value) { return entry.id < value; });
  // lower_bound gives the first id not below the one asked for: 34 reaches the end and 0 lands on
  // text 1, so both checks are needed. Placeholders such as %d are left for the caller to fill.
  if (it == std::end(kDisplayTexts) || it->id != id) return {};
  if (m_services.translator) return m_services.translator->Translate(it->english);
  return QString::fromUtf8(it->english);
}

// Whether a cached thumbnail may still be shown. The file's time is compared only with
// content-creator tools on and a time in the entry; otherwise, or when no time object can be made,
// the entry counts. Equal times count as fresh, and so does a missing file, which reads as zero.
bool CGalleryDisplayResources::EntryCounts(const CGalleryThumbnailCacheEntry& entry, const CGalleryItem* item) const {
  if (!ContentCreatorTools() || !entry.madeAt) return true;
  CGalleryFileTime* written = nullptr;
  if (FAILED(CreateGalleryFileTime(&written))) return true;
  written->Read(item->GetFilePath());  // a missing file reads as time zero
  const bool fresh = written->Compare(entry.madeAt) <= 0;
  ReleaseGalleryFileTime(&written);
  return fresh;
}

// The bitmap may be deleted by a later call that adds a thumbnail or by ForgetImage, so callers
// should ask again for each paint rather than keep the pointer.
ZDBitmap* CGalleryDisplayResources::GetThumbnail(const CGalleryItem* item) {
  if (!item) return nullptr;
  const std::u16string identifier(CGalleryObject::GetIdentifier(item));
  const uint32_t hash = HashGalleryPath(identifier);
  // Newest first, as recently drawn items are the likeliest to be asked for. The hash spares most
  // string comparisons, but the identifier decides.
  for (size_t i = m_cache.size(); i-- > 0;) {
    CGalleryThumbnailCacheEntry& entry = *m_cache[i];
    if (entry.hash != hash || entry.identifier != identifier || !EntryCounts(entry, item)) continue;
    // Moving the hit to the end keeps the vector in order of use, which Remember relies on when it
    // evicts from the front.
    if (i + 1 != m_cache.size()) {
      auto moved = std::move(m_cache[i]);
      m_cache.erase(m_cache.begin() + static_cast<ptrdiff_t>(i));
      m_cache.push_back(std::move(moved));
    }
    return m_cache.back()->bitmap.get();
  }
  // Checked before the loader, or every paint of such an item would queue another decode.
  if (m_withoutPreview.count(identifier)) return nullptr;
  std::unique_ptr<ZDBitmap> bitmap;
  // Take answers two things: false means no result yet, while true with a null bitmap means the
  // decode ended without a picture.
  if (!m_loader->Take(identifier, bitmap)) {
    m_loader->Request(identifier, item->GetFilePath());
    // A loader that ran the job at once has the answer already.
    if (!m_loader->Take(identifier, bitmap)) return nullptr;
  }
  if (!bitmap) {
    // Not decoded again on every paint: forgetting the image (the item changed) tries again.
    m_withoutPreview.insert(identifier);
    return nullptr;
  }
  return Remember(identifier, hash, std::move(bitmap));
}

ZDBitmap* CGalleryDisplayResources::Remember(const std::u16string& identifier, uint32_t hash,
                                             std::unique_ptr<ZDBitmap> bitmap) {
  // An entry the file has outdated gives way to the new one.
  std::erase_if(m_cache, [&](const auto& entry) { return entry->hash == hash && entry->identifier == identifier; });
  auto entry = std::make_unique<CGalleryThumbnailCacheEntry>();
  entry->hash = hash;
  entry->identifier = identifier;
  entry->bitmap = std::move(bitmap);
  // If no time is made, madeAt stays null and EntryCounts keeps the entry until it is evicted or
  // forgotten.
  if (ContentCreatorTools()) CreateGalleryFileTime(&entry->madeAt);
  m_cache.push_back(std::move(entry));
  // One entry is added at a time, so dropping one is enough: the 217th pushes out the least
  // recently used.
  if (m_cache.size() > kGalleryThumbnailCacheLimit) m_cache.erase(m_cache.begin());
  return m_cache.back()->bitmap.get();
}

// Waiting does not itself fill m_cache; GetThumbnail must still be called to take each result.
void CGalleryDisplayResources::WaitForPendingThumbnails() { m_loader->WaitUntilIdle(); }

// Works by the identifier the node has now. If that changes, whatever was stored under the old one
// is not reached. The loader must forget too, or an earlier decode could be taken as the new
// picture.
void CGalleryDisplayResources::ForgetImage(const CGalleryObject* node) {
  if (!node) return;
  const std::u16string identifier(CGalleryObject::GetIdentifier(node));
  const uint32_t hash = HashGalleryPath(identifier);
  std::erase_if(m_cache, [&](const auto& entry) { return entry->hash == hash && entry->identifier == identifier; });
  m_withoutPreview.erase(identifier);
  m_loader->Forget(identifier);
}

void CGalleryDisplayResources::ForgetFolderImages(const CGalleryFolder* folder) {
  if (!folder) return;
  auto items = GetGalleryListIterator(folder->GetItems());
  while (items.Next()) ForgetImage(items.Current());
  auto subfolders = GetGalleryListIterator(folder->GetSubfolders());
  while (subfolders.Next()) ForgetFolderImages(subfolders.Current());
}

// With inherit, a folder takes the icon of its topmost owner: a nested folder in a writable
// standard manifest gets kSmallMyContent, and one in another manifest gets kSmallRepository.
// Without it, a nested folder is a plain folder.
EGalleryImage CGalleryDisplayResources::SmallIconRole(const CGalleryObject* node, bool inherit) const {
  using enum EGalleryImage;
  switch (CGalleryObject::GetType(node)) {
    case kGalleryFolderNode: {
      const auto* folder = static_cast<const CGalleryFolder*>(node);
      if (folder->GetParent()) return inherit ? SmallIconRole(folder->GetParent(), inherit) : kSmallFolder;
      // A root folder asks its organization even without inherit, so the top folder of My Content
      // keeps its special icon.
      return folder->GetOrganization() ? SmallIconRole(folder->GetOrganization(), inherit) : kSmallFolder;
    }
    case kGalleryOrganizationNode: {
      const auto* organization = static_cast<const CGalleryOrganization*>(node);
      const CGalleryManifest* manifest = organization->GetManifest();
      // Standard manifests are settled here and never reach the manifest case from an
      // organization; a read-only one looks like a plain folder.
      if (manifest && m_services.isStandardManifest && m_services.isStandardManifest(manifest))
        return organization->IsReadOnly() ? kSmallFolder : kSmallMyContent;
      return inherit && manifest ? SmallIconRole(manifest, inherit) : kSmallFolder;
    }
    case kGalleryManifestNode: return inherit ? kSmallRepository : kSmallFolder;
    case kGalleryContentLocationNode:
      return !inherit && static_cast<const CGalleryContentLocation*>(node)->parent ? kSmallFolder : kSmallRepository;
    case kGallerySearchResultsNode: return kSmallSearch;
    case kGalleryOnlineResourcesNode: return kSmallOnlineResources;
    default: return kSmallFolder;
  }
}

ZDImage* CGalleryDisplayResources::GetNodeIcon(const CGalleryObject* node, bool inherit) {
  return GetImage(SmallIconRole(node, inherit));
}

ZDImage* CGalleryDisplayResources::GetNodeLargeIcon(const CGalleryObject* node, bool inherit) {
  using enum EGalleryImage;
  switch (SmallIconRole(node, inherit)) {
    case kSmallMyContent: return GetImage(kLargeMyContent);
    case kSmallSearch:
      // The cast relies on kSmallSearch coming from the node's own type. Letting another type give
      // that role in SmallIconRole would break it.
      return GetImage(static_cast<const CGallerySearchResults*>(node)->HasResults() ? kLargeSearch
                                                                                    : kLargeUnsuccessfulSearch);
    case kSmallOnlineResources: return GetImage(kLargeOfflineResources);
    case kSmallRepository: return GetImage(kLargeRepository);
    default: return GetImage(kLargeFolder);
  }
}

namespace {

// A whole bitmap locked in 32-bit ARGB; unlocked when it goes.
class CLockedPixels {
 public:
  // The bitmap is borrowed and must outlive the lock. After a failed lock m_data holds nothing
  // usable, so check Locked() before calling Row.
  CLockedPixels(ZDBitmap* bitmap, UINT mode) : m_bitmap(bitmap) {
    const Gdiplus::RectF all(0, 0, static_cast<float>(bitmap->GetWidth()), static_cast<float>(bitmap->GetHeight()));
    m_locked = SUCCEEDED(bitmap->LockBits(&all, mode, Gdiplus::PixelFormat32bppARGB, &m_data));
  }
  ~CLockedPixels() {
    if (m_locked) m_bitmap->UnlockBits(&m_data);
  }
  // A copy would unlock the same bitmap twice.
  CLockedPixels(const CLockedPixels&) = delete;
  CLockedPixels& operator=(const CLockedPixels&) = delete;
  bool Locked() const { return m_locked; }
  uint32_t* Row(UINT y) const {
    // Stride counts bytes, so the offset is added before the cast to pixels.
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(m_data.Scan0) + y * m_data.Stride);
  }

 private:
  ZDBitmap* m_bitmap;
  Gdiplus::BitmapData m_data;
  bool m_locked = false;
};

// In 32-bit ARGB shift 0 is blue, 8 green, 16 red and 24 alpha.
uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// Blends one pixel, each colour channel weighted by its own mask channel and the thumbnail's
// alpha. The result keeps the backdrop's alpha.
uint32_t BlendMasked(uint32_t thumb, uint32_t back, uint32_t mask) {
  uint32_t k = Channel(thumb, 24);
  // Stretches alpha to 0 to 256, so that an opaque thumbnail leaves the mask value whole after the
  // shift by 8.
  if (k != 0) ++k;
  uint32_t result = back & 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t m = (Channel(mask, shift) * k) >> 8;
    const uint32_t value =
        m != 0 ? std::min<uint32_t>(255, (Channel(thumb, shift) * (m + 1) + (255 - m) * Channel(back, shift)) >> 8)
               : Channel(back, shift);
    result |= value << shift;
  }
  return result;
}

std::unique_ptr<ZDBitmap> BlendThroughMask(ZDBitmap* thumbnail, ZDBitmap* backdrop, ZDBitmap* mask) {
  const UINT width = backdrop->GetWidth();
  const UINT height = backdrop->GetHeight();
  // Pixels are paired by position and nothing is scaled, so all three sizes must agree.
  if (thumbnail->GetWidth() != width || thumbnail->GetHeight() != height || mask->GetWidth() != width ||
      mask->GetHeight() != height)
    return nullptr;
  auto result =
      std::make_unique<ZDBitmap>(static_cast<INT>(width), static_cast<INT>(height), Gdiplus::PixelFormat32bppARGB);
  {
    // The locks live in this inner block so that they are released before the result is handed out
    // for drawing.
    CLockedPixels out(result.get(), Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite);
    CLockedPixels thumb(thumbnail, Gdiplus::ImageLockModeRead);
    CLockedPixels back(backdrop, Gdiplus::ImageLockModeRead);
    CLockedPixels bright(mask, Gdiplus::ImageLockModeRead);
    if (!out.Locked() || !thumb.Locked() || !back.Locked() || !bright.Locked()) return nullptr;
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x) out.Row(y)[x] = BlendMasked(thumb.Row(y)[x], back.Row(y)[x], bright.Row(y)[x]);
  }
  return result;
}

}  // namespace

void DrawImageMasked(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect, ZDBitmap* thumbnail, ZDBitmap* backdrop,
                     ZDBitmap* mask) {
  if (!graphics) return;
  if (!backdrop) {
    if (thumbnail) graphics->DrawImageRectF(thumbnail, rect);
    return;
  }
  // A null blend, whether from a missing part, unequal sizes or a failed lock, falls back to the
  // backdrop alone.
  std::unique_ptr<ZDBitmap> blended = thumbnail && mask ? BlendThroughMask(thumbnail, backdrop, mask) : nullptr;
  graphics->DrawImageRectF(blended ? blended.get() : backdrop, rect);
}

int DrawBusyIndicator(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect, Gdiplus::ARGB background, DWORD ticks,
                      bool phaseOnly) {
  // Worked out before the null check, so a phaseOnly call needs no graphics.
  const int phase = static_cast<int>((ticks & 0x7FFFFFFFu) & kPhaseMask);
  if (phaseOnly || !graphics) return phase;
  // Rounds to the nearest spoke. Phase 512 gives 6; phase 1023 rounds to 12, which the remainder
  // turns back into spoke 0.
  const int lead = static_cast<int>(std::floor(phase / 1023.0 * kSpokes + 0.5)) % kSpokes;
  std::array<int, kSpokes> grey{};
  grey[lead] = 50;
  // From the darkest spoke at 50 the next ten lighten by 12 each, 62 to 170, and the last one
  // takes 205. Together they set all twelve.
  for (int c = 1; c <= 10; ++c) grey[(lead + c) % kSpokes] = 50 + 12 * c;
  grey[(lead + 11) % kSpokes] = 205;
  ZDSolidBrush fill(background);
  graphics->FillRectangleRect(&fill, rect);
  // Restore below undoes the shift of origin and the smoothing mode, so the caller's later drawing
  // is unaffected.
  graphics->Save();
  graphics->TranslateTransform(rect.X + rect.Width / 2, rect.Y + rect.Height / 2);
  graphics->SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  for (int j = 0; j < kSpokes; ++j) {
    // Spokes stand 30 degrees apart, with spoke 0 at 120 degrees.
    const double angle = j * std::numbers::pi / 6 + 2 * std::numbers::pi / 3;
    const auto level = static_cast<uint32_t>(grey[j]);
    ZDPen pen(Opaque(level, level, level), 2.0f, false);
    const auto c = static_cast<float>(std::cos(angle));
    const auto s = static_cast<float>(std::sin(angle));
    graphics->DrawLine(&pen, kSpokeInner * c, kSpokeInner * s, kSpokeOuter * c, kSpokeOuter * s);
  }
  graphics->Restore();
  return phase;
}

// The result is the caller's own pointer, not a new bitmap, so it must not be deleted a second
// time.
ZDBitmap* MakeGrayscale(ZDBitmap* bitmap) {
  if (!bitmap) return bitmap;
  CLockedPixels pixels(bitmap, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite);
  if (!pixels.Locked()) return bitmap;
  for (UINT y = 0; y < bitmap->GetHeight(); ++y) {
    uint32_t* row = pixels.Row(y);
    for (UINT x = 0; x < bitmap->GetWidth(); ++x) {
      const uint32_t p = row[x];
      // A plain average, rounded down: 30, 60 and 120 give 70. Alpha is kept.
      const uint32_t grey = std::min<uint32_t>(255, (Channel(p, 0) + Channel(p, 8) + Channel(p, 16)) / 3);
      row[x] = (p & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
    }
  }
  return bitmap;
}
