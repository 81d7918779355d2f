// The one object the gallery's displays and pane windows draw with: the numbered display texts,
// four fonts, seven colours, the gallery's pictures and the cache of item thumbnails, with the
// drawing services several displays share (the masked thumbnail, the busy spinner, the grey
// bitmap, a node's icon).
//
// Rules: the plain class loads no picture and makes no font, so every image, font and brush stays
// null and the displays skip what is missing; CGalleryDisplayResources_Win32 fills them from the
// program's resources. Everything it hands out stays owned by it. UI thread only: the thumbnail
// cache is not locked. Thumbnails are decoded by a worker (gallery_thumbnail_loader.h): a miss
// answers null at once (the displays draw the fallback picture), and the host is told through
// the services once decoded thumbnails are ready to be drawn. What it needs from outside (the
// translator, the preview reader, the clock, the content-creator setting, which manifests are
// the standard ones) comes in one services record, so tests drive each of them.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/files/path.h"
#include "core/zd/zd_image.h"
#include "core/zd/zd_pen.h"
#include "core/zd/zd_text.h"
#include "gallery/display/gallery_display_tile.h"
#include "gallery/display/gallery_thumbnail_loader.h"
#include "platform/win/types.h"

class IKavraResourceManager;
class ZDGraphicsContext;
struct CGalleryFileTime;
struct CGalleryFolder;
struct CGalleryItem;
struct CGalleryManifest;
struct CGalleryObject;

struct CGalleryDisplayServices {
  IKavraResourceManager* translator = nullptr;  // null: the English texts
  // The preview picture of a package file, a new image or null; empty: the document model's
  // package preview reader. Called on the thumbnail worker, so it must be safe there.
  std::function<ZDImage*(const CFilePath&)> loadPreview;
  // Called on the UI thread when thumbnails asked for are ready: the host repaints its items.
  std::function<void()> thumbnailsReady;
  // Where thumbnails are decoded; empty: a worker thread of the resources' own. Tests may run
  // each job at once (then GetThumbnail answers a new thumbnail on its first call).
  std::function<void(std::function<void()>)> runThumbnailJob;
  std::function<DWORD()> tickCount;           // empty: the system tick count
  std::function<bool()> contentCreatorTools;  // the setting "EnableContentCreatorTools"; empty: off
  // My Content, the installed Gallery and the installed data-file manifests; empty: none is.
  std::function<bool(const CGalleryManifest*)> isStandardManifest;
  // The help file of text 7; empty: the board software's own folders.
  std::function<QString()> helpFilePath;
  // The tile look of an item format (the gallery's format vocabulary); empty: all zero.
  std::function<CGalleryDisplayAttributes(const char16_t* format)> formatAttributes;
  // Whether the user interface is written right to left; empty: left to right.
  std::function<bool()> rightToLeft;
};

enum class EGalleryFont { kRegular, kBold, kItalic, kUnderline, kCount };

enum class EGalleryColour {
  kBackground,
  kSpinnerBackground,
  kHeading,
  kText,
  kLink,
  kUnused,
  kUnfocusedSelection,
  kCount
};

// The pictures, by role. The ids of the program's resources they are loaded from are in
// gallery_display_resources_win32.cpp.
enum class EGalleryImage {
  kSmallFolder,
  kSmallOpenFolder,
  kSmallOnlineResources,
  kSmallMyContent,
  kSmallSearch,
  kSmallRepository,
  kLargeFolder,
  kLargeMyContent,
  kLargeSearch,
  kLargeOfflineResources,
  kLargeUnsuccessfulSearch,
  kLargeConvert,
  kLargeRepository,
  kOptionsButton,
  kOptionsButtonHot,
  kPenInputButton,
  kPenInputButtonHot,
  kSearchButton,
  kSearchButtonHot,
  kBackButton,
  kBackButtonHot,
  kSeeAlso,
  kFlashBadge,
  kSoundBadge,
  kLinkShortcutBadge,
  kLinkWebBadge,
  kLinkPageBadge,
  kFolderBackdrop,
  kFolderMask,
  kDogEarBackdrop,
  kDogEarMask,
  kCoilBackdrop,
  kCoilMask,
  kMovieBarsBackdrop,
  kMovieBarsMask,
  kTemplateBackdrop,
  kTemplateMask,
  kFallbackThumbnail,
  kExpandWidget,
  kCollapseWidget,
  kSoundFilePicture,
  kCount
};

// The display texts by number.
enum EGalleryText : int {
  kTextDidYouMean = 1,
  kTextSeeAlso = 2,
  kTextNoItems = 3,
  kTextSearchResultsFor = 4,
  kTextRepeatOnline = 5,
  kTextTipsAndTricks = 6,
  kTextHelpFile = 7,
  kTextCouldNotConnect = 8,
  kTextCheckConnection = 9,
  kTextMyContent = 10,
  kTextConvertBody = 11,
  kTextConvertNow = 12,
  kTextItemCount = 13,
  kTextRelatedFolders = 14,
  kTextPictures = 15,
  kTextInteractive = 16,
  kTextLessonActivities = 17,
  kTextPagoraFiles = 18,
  kTextWebsites = 19,
  kTextOneItem = 20,
  kTextOnlineResources = 21,
  kTextUntitled = 22,
  kTextAdministratorLinks = 23,
  kTextEarlierContent = 24,
  kTextNotConnected = 33,
};

// The thumbnail size and the cache's limit.
inline constexpr int kGalleryThumbnailSize = 68;
inline constexpr size_t kGalleryThumbnailCacheLimit = 216;

struct CGalleryThumbnailCacheEntry {
  uint32_t hash;
  std::u16string identifier;
  std::unique_ptr<ZDBitmap> bitmap;
  CGalleryFileTime* madeAt = nullptr;  // only while "EnableContentCreatorTools" is on
  ~CGalleryThumbnailCacheEntry();
};

class CGalleryDisplayResources {
 public:
  explicit CGalleryDisplayResources(CGalleryDisplayServices services = {});
  virtual ~CGalleryDisplayResources();
  CGalleryDisplayResources(const CGalleryDisplayResources&) = delete;
  CGalleryDisplayResources& operator=(const CGalleryDisplayResources&) = delete;

  // The text of the number, translated by its English wording; 7 is the help file's path, not
  // translated; any other number gives "".
  virtual QString GetText(int id);

  // The item's cached thumbnail, or one the worker has finished for it since; otherwise null,
  // and on a miss the item's file is handed to the worker. An item without a preview answers
  // null and is not decoded again until its image is forgotten. The bitmap stays owned by the
  // cache.
  ZDBitmap* GetThumbnail(const CGalleryItem* item);
  // Blocks until the worker has finished every thumbnail asked for (benchmarks, tests).
  void WaitForPendingThumbnails();
  // Drops the node's thumbnail, its pending decode and its remembered failure.
  void ForgetImage(const CGalleryObject* node);
  // Every item of the folder, then each subfolder, depth first.
  void ForgetFolderImages(const CGalleryFolder* folder);
  size_t GetCachedThumbnailCount() const { return m_cache.size(); }

  ZDImage* GetNodeIcon(const CGalleryObject* node, bool inherit);
  ZDImage* GetNodeLargeIcon(const CGalleryObject* node, bool inherit);

  ZDBitmap* GetImage(EGalleryImage role) const { return m_images[static_cast<size_t>(role)].get(); }
  ZDFont* GetFont(EGalleryFont font) const { return m_fonts[static_cast<size_t>(font)].get(); }
  Gdiplus::ARGB GetColour(EGalleryColour colour) const { return m_colours[static_cast<size_t>(colour)]; }
  ZDTextureBrush* GetHeadingBrush() const { return m_headingBrush.get(); }
  DWORD GetTickCount() const;
  CGalleryDisplayAttributes GetDisplayAttributes(const char16_t* format) const;
  bool IsRightToLeft() const { return m_services.rightToLeft && m_services.rightToLeft(); }

 protected:
  void SetImage(EGalleryImage role, ZDBitmap* image) { m_images[static_cast<size_t>(role)].reset(image); }
  void SetFont(EGalleryFont font, ZDFont* value) { m_fonts[static_cast<size_t>(font)].reset(value); }
  void SetHeadingBrush(ZDTextureBrush* brush) { m_headingBrush.reset(brush); }
  QString HelpFilePath() const;

 private:
  bool EntryCounts(const CGalleryThumbnailCacheEntry& entry, const CGalleryItem* item) const;
  ZDBitmap* Remember(const std::u16string& identifier, uint32_t hash, std::unique_ptr<ZDBitmap> bitmap);
  EGalleryImage SmallIconRole(const CGalleryObject* node, bool inherit) const;
  bool ContentCreatorTools() const;

  CGalleryDisplayServices m_services;
  std::array<Gdiplus::ARGB, static_cast<size_t>(EGalleryColour::kCount)> m_colours;
  std::array<std::unique_ptr<ZDBitmap>, static_cast<size_t>(EGalleryImage::kCount)> m_images;
  std::array<std::unique_ptr<ZDFont>, static_cast<size_t>(EGalleryFont::kCount)> m_fonts;
  std::unique_ptr<ZDTextureBrush> m_headingBrush;
  std::vector<std::unique_ptr<CGalleryThumbnailCacheEntry>> m_cache;  // most recently used last
  std::set<std::u16string> m_withoutPreview;                          // identifiers
  std::unique_ptr<CGalleryThumbnailLoader> m_loader;
};

// The thumbnail over the backdrop where the mask is bright; the backdrop alone when a part is
// missing or the sizes differ; the thumbnail alone without a backdrop.
void DrawImageMasked(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect, ZDBitmap* thumbnail, ZDBitmap* backdrop,
                     ZDBitmap* mask);
// The twelve-spoke spinner for the tick count; with phaseOnly only the phase (0 to 1023) is
// computed and nothing drawn.
int DrawBusyIndicator(ZDGraphicsContext* graphics, const Gdiplus::RectF& rect, Gdiplus::ARGB background, DWORD ticks,
                      bool phaseOnly);
// The bitmap itself, turned grey in place (unchanged when it cannot be locked).
ZDBitmap* MakeGrayscale(ZDBitmap* bitmap);
