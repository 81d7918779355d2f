// The registered clipboard formats: one table of names, one cached number per name.
#include "exchange/clipboard_formats.h"

#include <QCoreApplication>

namespace {

// Turns the program's clipboard format names into the numbers the system gives them. Each getter
// passes its index to Format, which registers the name on first use and keeps the number in a
// static array shared by all getters. The enumerators index both that array and the name table, so
// a new format needs its enumerator and its name at the same position, before kFormatCount.
enum FormatIndex {
  kProcessId,
  kPositionedGalleryItem,
  kRichEditTextAndObjects,
  kRtf,
  kPrivate,
  kRtfWithoutObjects,
  kPreviewPngPath,
  kAllItemsAreInk,
  kPrivatePage,
  kUrl,
  kPng,
  kJfif,
  kOfficeDrawingShape,
  kInkSerialized,
  kFileGroupDescriptor,
  kFileContents,
  kFormatCount
};

// Names pair with enumerators by position alone: kUrl is 9 and finds the tenth string,
// "UniformResourceLocator". A missing name would still compile and leave a null pointer at the
// end.
constexpr const char* kFormatNames[kFormatCount] = {
    "PGRProcessID",
    "PositionedGalleryItem",
    "RichEdit Text and Objects",
    "Rich Text Format",
    "PGR_PRIVATE_CLIPBOARD",
    "Rich Text Format Without Objects",
    "PGR_PREVIEWPNGPATH",
    "PGR_ALLITEMSAREINK",
    "PGR_PRIVATE_PAGE_CLIPBOARD",
    "UniformResourceLocator",
    "PNG",
    "JFIF",
    "Office Drawing Shape Format",
    "Ink Serialized Format",
    "FileGroupDescriptor",
    "FileContents",
};

UINT Format(FormatIndex index) {
  // Registered once; the registry answers the same number for a name ever after.
  static UINT cached[kFormatCount] = {};
  // Zero means "not registered yet". It is also what a failed registration returns, so a failure
  // is not cached and the next call tries again.
  if (!cached[index]) cached[index] = RegisterClipboardFormat(QLatin1String(kFormatNames[index]));
  return cached[index];
}

}  // namespace

UINT GetProcessIdClipboardFormat() { return Format(kProcessId); }
UINT GetPositionedGalleryItemFormat() { return Format(kPositionedGalleryItem); }
UINT GetRichEditTextAndObjectsFormat() { return Format(kRichEditTextAndObjects); }
UINT GetRtfFormat() { return Format(kRtf); }
UINT GetPrivateClipboardFormat() { return Format(kPrivate); }
UINT GetRtfWithoutObjectsFormat() { return Format(kRtfWithoutObjects); }
UINT GetPreviewPngPathFormat() { return Format(kPreviewPngPath); }
UINT GetAllItemsAreInkFormat() { return Format(kAllItemsAreInk); }
UINT GetPrivatePageClipboardFormat() { return Format(kPrivatePage); }
UINT GetUrlClipboardFormat() { return Format(kUrl); }
UINT GetPngClipboardFormat() { return Format(kPng); }
UINT GetJfifClipboardFormat() { return Format(kJfif); }
UINT GetOfficeDrawingShapeFormat() { return Format(kOfficeDrawingShape); }
UINT GetInkSerializedFormat() { return Format(kInkSerialized); }
UINT GetFileGroupDescriptorFormat() { return Format(kFileGroupDescriptor); }
UINT GetFileContentsFormat() { return Format(kFileContents); }

// Plain decimal digits: process 4321 gives "4321".
QString CurrentProcessIdText() { return QString::number(QCoreApplication::applicationPid()); }
