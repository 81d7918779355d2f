// The display resources: texts, the thumbnail, its cache and its worker, the masked blend, the
// spinner, the grey bitmap, node icons and the pictures of the program's own resources.
#include "gallery/display/gallery_display_resources.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>

#include "core/lang/resource_manager.h"
#include "core/zd/zd_graphics.h"
#include "gallery/display/gallery_artwork.h"
#include "gallery/tasks/gallery_search_results.h"
#include "gallery_display_fixture.h"

namespace {

// Checks the display resources by reading back single pixels, counting preview loads and comparing
// picture pointers. A thumbnail request runs from GetThumbnail through the loadPreview service to
// a 68 x 68 bitmap in a cache, which later requests answer from. The fixture's resources make it
// at once on the calling thread, while the worker test sets up its own without runThumbnailJob, so
// the decode happens on another thread and the news comes back through the event loop. The masked
// blend, the busy indicator and the grey conversion are free functions and are tested without a
// gallery tree.
Gdiplus::ARGB PixelAt(ZDBitmap* bitmap, int x, int y) {
  Gdiplus::ARGB colour = 0;
  bitmap->GetPixel(x, y, &colour);
  return colour;
}

// The caller owns the bitmap: the blend and grey tests put it in a unique_ptr, the worker test
// returns it from loadPreview.
ZDBitmap* Filled(int width, int height, Gdiplus::ARGB colour) {
  auto* bitmap = new ZDBitmap(width, height, Gdiplus::PixelFormat32bppARGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap->SetPixel(x, y, colour);
  return bitmap;
}

// The angle brackets show whether a text went through the translator or was passed on as it is.
class FakeTranslator : public IKavraResourceManager {
 public:
  QString Translate(std::string_view english) override {
    return "<" + QString::fromUtf8(english.data(), english.size()) + ">";
  }
  bool ApplyHotkeyText(QString&) override { return false; }
  QString TranslateMenuText(const QStringList& parts) override { return parts.join(""); }
  QString ReverseTranslate(const QString& text) override { return text; }
  QString TranslateKeyNames(const QString& accelerator) override { return accelerator; }
  LANGID GetLanguageId() override { return 1031; }
};

// Text numbers run from 1 to 33; the neighbours 0 and 34 give an empty text rather than an error.
TEST(GalleryDisplayResourcesTextTest, NumberedTextsGoThroughTheTranslator) {
  FakeTranslator translator;
  CGalleryDisplayResources resources(
      {.translator = &translator, .helpFilePath = [] { return QStringLiteral("/h.htm"); }});
  EXPECT_EQ(resources.GetText(1), "<Did you mean:>");
  EXPECT_EQ(resources.GetText(33), "<Not Connected>");
  EXPECT_EQ(resources.GetText(7), "/h.htm");  // a path, not translated
  EXPECT_EQ(resources.GetText(0), "");
  EXPECT_EQ(resources.GetText(34), "");
  // Without a translator the English text itself is returned.
  CGalleryDisplayResources english;
  EXPECT_EQ(english.GetText(25),
            "File attachments are not preserved in the Gallery.\nYour file attachment will be lost.");
  EXPECT_EQ(english.GetImage(EGalleryImage::kLargeFolder), nullptr);  // the plain class loads nothing
  EXPECT_EQ(english.GetFont(EGalleryFont::kBold), nullptr);
}

TEST_F(GalleryDisplayTest, ThumbnailKeepsTheAspectCentredOnWhite) {
  BuildTree();
  CGalleryItem* item = TitledItem(m_top, u"i1", u"wide");
  ZDBitmap* thumbnail = m_resources->GetThumbnail(item);
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(thumbnail->GetWidth(), 68u);
  EXPECT_EQ(thumbnail->GetHeight(), 68u);
  // 200 × 100 becomes 68 × 34 at (0, 17).
  EXPECT_EQ(PixelAt(thumbnail, 34, 5), 0xFFFFFFFFu);
  // The picture takes rows 17 to 50, so row 16 is the last white one above it and row 52 is white
  // again below.
  EXPECT_EQ(PixelAt(thumbnail, 34, 16), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(thumbnail, 34, 20), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(thumbnail, 1, 47), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(thumbnail, 34, 52), 0xFFFFFFFFu);
  EXPECT_EQ(m_resources->GetThumbnail(item), thumbnail);  // cached
  EXPECT_EQ(m_previewLoads, 1);

  m_previewWidth = 0;  // no preview: null, not read again on every paint
  CGalleryItem* bare = TitledItem(m_top, u"i2", u"bare");
  EXPECT_EQ(m_resources->GetThumbnail(bare), nullptr);
  // The failure is remembered as well: the load count goes from 1 to 2 for both calls together.
  EXPECT_EQ(m_resources->GetThumbnail(bare), nullptr);
  EXPECT_EQ(m_previewLoads, 2);
  m_previewWidth = 10;  // until the item's image is forgotten
  // Without this call the remembered failure would still answer and the new preview width would go
  // unnoticed.
  m_resources->ForgetImage(bare);
  EXPECT_NE(m_resources->GetThumbnail(bare), nullptr);
  EXPECT_EQ(m_previewLoads, 3);
}

TEST_F(GalleryDisplayTest, AWorkerDecodesThumbnailsAndTheUiThreadDrawsThemWhenReady) {
  BuildTree();
  CGalleryItem* item = TitledItem(m_top, u"i1", u"wide");
  // Written on the worker and read on the test's thread, hence atomic. toldOn needs no lock as
  // long as thumbnailsReady is called on the test's thread, which is checked below.
  std::atomic<Qt::HANDLE> decodedOn = nullptr;
  std::vector<Qt::HANDLE> toldOn;
  CGalleryDisplayServices services;
  services.loadPreview = [&](const CFilePath&) -> ZDImage* {
    decodedOn = QThread::currentThreadId();
    return Filled(20, 10, 0xFF0000FFu);
  };
  services.thumbnailsReady = [&] { toldOn.push_back(QThread::currentThreadId()); };
  {
    // The services hold references to the locals above, so the resources live in an inner scope
    // and are gone before those are.
    CGalleryDisplayResources resources(services);
    EXPECT_EQ(resources.GetThumbnail(item), nullptr);  // the fallback is drawn meanwhile
    EXPECT_EQ(resources.GetThumbnail(item), nullptr);  // asked for once
    // The ready call arrives through the event loop, so the wait has to process events; just
    // sleeping would never fill toldOn. The deadline turns a lost call into a failure instead of a
    // hang.
    QDeadlineTimer deadline(10000);
    while (toldOn.empty() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // One entry in the list also shows that two requests for the same item led to one ready call.
    ASSERT_EQ(toldOn, std::vector<Qt::HANDLE>{QThread::currentThreadId()});
    EXPECT_NE(decodedOn.load(), QThread::currentThreadId());
    ZDBitmap* thumbnail = resources.GetThumbnail(item);
    ASSERT_NE(thumbnail, nullptr);
    // The middle pixel is inside the centred picture at whatever scale it was drawn, and the blue
    // tells this preview from the fixture's red one.
    EXPECT_EQ(PixelAt(thumbnail, 34, 34), 0xFF0000FFu);
    EXPECT_EQ(resources.GetThumbnail(item), thumbnail);
    EXPECT_EQ(resources.GetCachedThumbnailCount(), 1u);

    // Going away with decodes still queued waits only for the one in hand.
    for (int i = 0; i < 50; ++i)
      resources.GetThumbnail(TitledItem(m_top, (u"q" + QString::number(i).toStdU16String()).c_str(), u"t"));
  }
  QCoreApplication::processEvents();  // a ready call queued for the resources is dropped
  // Still the one call from the first thumbnail: the 50 queued requests must not report once their
  // resources are destroyed.
  EXPECT_EQ(toldOn.size(), 1u);
}

TEST_F(GalleryDisplayTest, CacheEvictsTheLeastRecentlyUsedAtItsLimit) {
  BuildTree();
  std::vector<CGalleryItem*> items;
  for (int i = 0; i < 218; ++i)
    items.push_back(TitledItem(m_top, (u"item" + std::u16string(QString::number(i).toStdU16String())).c_str(), u"t"));
  // Items 0 to 215 fill the cache exactly, with item 0 the next to go.
  for (size_t i = 0; i < kGalleryThumbnailCacheLimit; ++i) m_resources->GetThumbnail(items[i]);
  EXPECT_EQ(m_resources->GetCachedThumbnailCount(), 216u);
  m_resources->GetThumbnail(items[0]);  // used again: now the most recent
  // Taken after the fill, so the counts below tell a cache hit (no change) from a new read (one
  // more).
  const int loads = m_previewLoads;
  m_resources->GetThumbnail(items[216]);  // the 217th evicts item 1, used longest ago
  EXPECT_EQ(m_resources->GetCachedThumbnailCount(), 216u);
  m_resources->GetThumbnail(items[0]);
  // The one extra load belongs to item 216; item 0 was still cached because of its second use.
  EXPECT_EQ(m_previewLoads, loads + 1);
  m_resources->GetThumbnail(items[1]);
  EXPECT_EQ(m_previewLoads, loads + 2);  // made again

  // The items were added to m_top, so forgetting that folder's images empties the cache.
  m_resources->ForgetFolderImages(m_top);
  EXPECT_EQ(m_resources->GetCachedThumbnailCount(), 0u);
}

// Three pixels cover a white, a black and a middle mask value over the same two colours.
TEST(GalleryMaskedBlendTest, MixesThumbnailAndBackdropByTheMask) {
  std::unique_ptr<ZDBitmap> thumbnail(Filled(3, 1, 0xFFC86400u));  // (200, 100, 0)
  std::unique_ptr<ZDBitmap> backdrop(Filled(3, 1, 0xFF0A141Eu));   // (10, 20, 30)
  std::unique_ptr<ZDBitmap> mask(Filled(3, 1, 0xFFFFFFFFu));
  mask->SetPixel(1, 0, 0xFF000000u);
  mask->SetPixel(2, 0, 0xFF808080u);
  std::unique_ptr<ZDBitmap> target(Filled(3, 1, 0));
  {
    // The context ends with its scope, before the pixels are read.
    ZDGraphicsContext graphics(target.get());
    DrawImageMasked(&graphics, {0, 0, 3, 1}, thumbnail.get(), backdrop.get(), mask.get());
  }
  EXPECT_EQ(PixelAt(target.get(), 0, 0), 0xFFC86400u);  // bright mask: the thumbnail
  // The backdrop has to come through exactly: weights of 1 and 255 would turn its blue of 30 into
  // 7650 >> 8 = 29.
  EXPECT_EQ(PixelAt(target.get(), 1, 0), 0xFF0A141Eu);  // dark mask: the backdrop
  // m = 128: (t × 129 + 127 × b) >> 8 per channel.
  EXPECT_EQ(PixelAt(target.get(), 2, 0), 0xFF000000u | (105u << 16) | (60u << 8) | 14u);

  std::unique_ptr<ZDBitmap> small(Filled(2, 1, 0xFFC86400u));  // sizes differ: the backdrop alone
  std::unique_ptr<ZDBitmap> alone(Filled(3, 1, 0));
  {
    ZDGraphicsContext graphics(alone.get());
    DrawImageMasked(&graphics, {0, 0, 3, 1}, small.get(), backdrop.get(), mask.get());
  }
  EXPECT_EQ(PixelAt(alone.get(), 0, 0), 0xFF0A141Eu);
}

TEST(GalleryBusyIndicatorTest, PhaseAndLeadingSpokeFollowTheTicks) {
  // The phase is the tick count modulo 1024: 0x80000000 is a multiple of 1024, so 1030 leaves 6. A
  // count with the top bit set must not give a negative phase. No context is needed when the last
  // argument is true.
  EXPECT_EQ(DrawBusyIndicator(nullptr, {}, 0, 0x80000000u + 1030, true), 6);
  EXPECT_EQ(DrawBusyIndicator(nullptr, {}, 0, 1023, true), 1023);
  // Twelve spokes share 1024 ticks, about 85.3 each, and the phase is rounded to the nearest
  // spoke: 512 gives 6, 1000 gives 11.7 and so 12, which is spoke 0 again, and 1109 has phase 85,
  // which gives 1.
  struct Case {
    DWORD ticks;
    size_t darkest;  // the spoke drawn in grey 50
  } cases[] = {{0, 0}, {512, 6}, {1000, 0}, {1024 + 85, 1}};
  for (const Case& c : cases) {
    CRecordingGraphicsContext graphics(48, 48);
    DrawBusyIndicator(&graphics, {0, 0, 48, 48}, 0xFFFFFFFFu, c.ticks, false);
    std::vector<std::string> lines;
    for (const std::string& call : graphics.Calls())
      if (call.rfind("DrawLine", 0) == 0) lines.push_back(call);
    // An assertion, because the lines are indexed up to 11 below.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_NE(lines[c.darkest].find("#FF323232"), std::string::npos) << c.ticks << ": " << lines[c.darkest];
    // The spoke just before the darkest is the lightest; adding 11 modulo 12 steps back by one
    // without going below 0.
    EXPECT_NE(lines[(c.darkest + 11) % 12].find("#FFCDCDCD"), std::string::npos) << c.ticks;
  }
}

// A plain average without weights: (255 + 48 + 0) / 3 = 101, which is 0x65. The bitmap is changed
// in place and the same pointer returned, so the unique_ptr stays its sole owner.
TEST(GalleryGreyTest, AveragesTheChannelsAndKeepsAlpha) {
  std::unique_ptr<ZDBitmap> bitmap(Filled(1, 1, 0x80FF3000u));
  EXPECT_EQ(MakeGrayscale(bitmap.get()), bitmap.get());
  EXPECT_EQ(PixelAt(bitmap.get(), 0, 0), 0x80656565u);
}

TEST_F(GalleryDisplayTest, ProgramPicturesAndNodeIcons) {
  for (int role = 0; role < static_cast<int>(EGalleryImage::kCount); ++role)
    EXPECT_NE(m_resources->GetImage(static_cast<EGalleryImage>(role)), nullptr) << role;
  // The two pictures must differ, or the large icon check at the end could not tell a repository
  // from a folder.
  EXPECT_NE(m_resources->GetImage(EGalleryImage::kLargeRepository), m_resources->GetImage(EGalleryImage::kLargeFolder));
  EXPECT_EQ(m_resources->GetImage(EGalleryImage::kFolderBackdrop)->GetWidth(), 69u);
  EXPECT_EQ(m_resources->GetImage(EGalleryImage::kDogEarMask)->GetWidth(), 68u);
  EXPECT_NE(m_resources->GetHeadingBrush(), nullptr);
  EXPECT_NE(m_resources->GetFont(EGalleryFont::kUnderline), nullptr);
  EXPECT_TRUE(DrawGalleryArtwork(13050).size() == QSize(18, 18));
  EXPECT_TRUE(DrawGalleryArtwork(13030).isNull());

  BuildTree();
  EXPECT_EQ(m_resources->GetNodeIcon(m_sub, false), m_resources->GetImage(EGalleryImage::kSmallFolder));
  EXPECT_EQ(m_resources->GetNodeIcon(m_sub, true), m_resources->GetImage(EGalleryImage::kSmallRepository));
  // A null node gets the plain folder, even with the flag that gives m_sub the repository icon.
  EXPECT_EQ(m_resources->GetNodeIcon(nullptr, true), m_resources->GetImage(EGalleryImage::kSmallFolder));
  // A search without results, which is what selects the unsuccessful icon.
  CGallerySearchResults search({});
  EXPECT_EQ(m_resources->GetNodeLargeIcon(&search, true),
            m_resources->GetImage(EGalleryImage::kLargeUnsuccessfulSearch));
  EXPECT_EQ(m_resources->GetNodeLargeIcon(m_manifest, true), m_resources->GetImage(EGalleryImage::kLargeRepository));
}

}  // namespace
