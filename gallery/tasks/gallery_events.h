// The event codes the gallery's observers receive (OnGalleryEvent); 6, the recent searches, is
// the store's.
#pragma once

inline constexpr int kGalleryEventNodesAdded = 1;
inline constexpr int kGalleryEventNodesRemoved = 2;
inline constexpr int kGalleryEventNodeChanged = 3;
inline constexpr int kGalleryEventInitialized = 4;
inline constexpr int kGalleryEventLanguageChanged = 5;
inline constexpr int kGalleryEventSearchFinished = 7;
inline constexpr int kGalleryEventBrowseFinished = 9;
inline constexpr int kGalleryEventOnlineResourcesFetched = 10;
inline constexpr int kGalleryEventManifestsReloaded = 11;
