// What a gallery item's MIME format text says about its content: the kind of item, the backdrop
// its tile is drawn on, the link kind, the display category and the Flash and sound flags. The
// packagers write the texts (one type for every item package, with parameters naming the original
// content and its role on a page); the displays read them through this record.
//
// Rules: every comparison is exact and case-sensitive; parameters are applied in the order they
// are written, so the original type must come before the parameters that test it; a lesson
// activity's category, once set, is never replaced by a later parameter.
#pragma once

#include <cstdint>

enum EGalleryItemKind : int32_t {
  kGalleryKindOrdinary = 1,
  kGalleryKindBackground = 2,
  kGalleryKindSound = 3,
  kGalleryKindTemplate = 4,
};

enum EGalleryBackdrop : int32_t {
  kGalleryBackdropNone = 0,
  kGalleryBackdropPage = 1,
  kGalleryBackdropTemplate = 2,
  kGalleryBackdropMovie = 3,
  kGalleryBackdropDocument = 4,
};

enum EGalleryLinkKind : int32_t {
  kGalleryLinkNone = 0,
  kGalleryLinkPage = 1,
  kGalleryLinkWeb = 2,
  kGalleryLinkShortcut = 3
};

// The display categories (the browse display's headings; 1, related folders, is the display's).
enum EGalleryCategory : int32_t {
  kGalleryCategoryPictures = 2,
  kGalleryCategoryInteractive = 3,
  kGalleryCategoryPagoraFiles = 4,
  kGalleryCategoryLessonActivities = 5,
  kGalleryCategoryWebsites = 6,
};

struct CGalleryFormatInfo {
  int32_t kind = 0;
  int32_t backdrop = 0;
  int32_t link = 0;
  int32_t category = 0;
  uint8_t flash = 0;
  uint8_t sound = 0;

  CGalleryFormatInfo() = default;
  explicit CGalleryFormatInfo(const char16_t* format) { SetFormat(format); }
  // Interprets the text from scratch; a text that is not "type/subtype[;parameters]" leaves the
  // record all zero.
  void SetFormat(const char16_t* format);
};
