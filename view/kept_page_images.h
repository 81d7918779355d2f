// CKeptPageImages: the rendered content of the pages the view has shown, one image of the whole
// page per page at the zoom and device pixel ratio it was drawn at, with the part of it that is
// drawn and up to date. A page turn or a scroll shows pixels already drawn; a change redraws only
// its damaged pixels.
//
// Rules: an image answers only for the key it was made for (page, zoom, ratio, page height,
// background colour); asked with another key of the same page, it is dropped and made again. New
// images are filled with the page's background colour and hold nothing drawn. Damage marks pixels
// stale; nothing is drawn here (the view draws stale parts through the page and marks them
// drawn). The images together stay within the memory budget: the least recently used go first,
// and a page whose image alone would exceed it gets none (the view then draws it directly).
// The page pointers are keys only, never followed. UI thread only.
#pragma once

#include <QRegion>
#include <cstdint>
#include <list>
#include <memory>

#include "platform/win/types.h"

class ZDBackingStore;

class CKeptPageImages {
 public:
  // The images' pixels together; four pages of a large whiteboard at twice the resolution.
  static constexpr size_t kDefaultBudgetBytes = size_t{256} << 20;

  struct CKey {
    const void* page = nullptr;
    float zoom = 1.0f;
    double ratio = 1.0;
    LONG height = 0;
    LONG background = 0;
    bool operator==(const CKey&) const = default;
  };
  struct CImage {
    CKey key;
    std::unique_ptr<ZDBackingStore> pixels;  // page width x height through the zoom, at the ratio
    QRegion drawn;                           // device pixels up to date
    QRect bounds;                            // all of the image's device pixels
    // The page's change counts when the image was last brought up to date (see the view).
    std::uint64_t versions = 0;
  };

  explicit CKeptPageImages(size_t budgetBytes = kDefaultBudgetBytes);
  ~CKeptPageImages();
  CKeptPageImages(const CKeptPageImages&) = delete;
  CKeptPageImages& operator=(const CKeptPageImages&) = delete;

  // The page's image for the key, made when there is none or the page's has another key; null
  // when it would not fit the budget or could not be made. The image becomes the most recent.
  CImage* Obtain(const CKey& key, LONG pageWidth);
  // The page's image whatever its key; null without one.
  CImage* Find(const void* page);
  // Marks the device pixels of the page's image stale.
  void Damage(const void* page, const QRect& pixels);
  void Drop(const void* page);
  void Clear();
  size_t Count() const { return m_images.size(); }

  // The image's size in device pixels for the key and page width (units through the zoom, then
  // the ratio, rounded up).
  static QSize PixelSize(const CKey& key, LONG pageWidth);

 private:
  void MakeRoom(size_t bytes);

  size_t m_budget;
  std::list<CImage> m_images;  // most recently used first
};
