// The clipboard formats the program registers by name, and the kinds of content that a drop or
// the clipboard can hold.
//
// Rules: each name is registered on the first request and its number cached for the process;
// the names are the ones other programs and earlier versions use, so they never change. What
// each format carries is described beside its getter; every payload comes from outside (another
// program or another instance) and is read as hostile.
#pragma once

#include <QString>

#include "platform/com/data_object.h"

// The kinds of content, in the codes the drop targets choose their effect and paste path by.
enum : int {
  DROPKIND_NONE = 0,
  DROPKIND_PAGES = 1,        // whole pages: private page, template or background item, legacy template
  DROPKIND_OBJECTS = 2,      // page objects: private objects, generic item, anything else importable
  DROPKIND_INK = 3,          // ink only
  DROPKIND_TEXT = 4,         // text
  DROPKIND_SOUND = 5,        // one sound file
  DROPKIND_LINK = 6,         // a URL
  DROPKIND_IMAGE = 7,        // one picture
  DROPKIND_FLASH = 8,        // one Flash movie
  DROPKIND_FLASH_VIDEO = 9,  // one Flash video
};

// UTF-16 decimal id of the writing process, ended by a zero.
UINT GetProcessIdClipboardFormat();
// 8-bit "<clipboard><item xlink:href=... x=... y=.../>...</clipboard>" of gallery item files.
UINT GetPositionedGalleryItemFormat();
// The three RTF formats: 8-bit RTF text.
UINT GetRichEditTextAndObjectsFormat();
UINT GetRtfFormat();
UINT GetRtfWithoutObjectsFormat();
// 8-bit "<svg>" of the copied objects' elements "</svg>", ended by a zero.
UINT GetPrivateClipboardFormat();
// UTF-16 path of a PNG preview of the copied content.
UINT GetPreviewPngPathFormat();
// A marker that every copied object is a pen stroke; its bytes are never read.
UINT GetAllItemsAreInkFormat();
// 8-bit SVG document of one page, ended by a zero.
UINT GetPrivatePageClipboardFormat();
// 8-bit URL.
UINT GetUrlClipboardFormat();
// A PNG picture in a stream.
UINT GetPngClipboardFormat();
// Compared against only.
UINT GetJfifClipboardFormat();
// Recognised only (a request for it comes from one kind of drop target).
UINT GetOfficeDrawingShapeFormat();
// Serialized ink in a stream.
UINT GetInkSerializedFormat();
// The shell's ANSI file-group descriptor; its files come as "FileContents" by index.
UINT GetFileGroupDescriptorFormat();
UINT GetFileContentsFormat();

// The process id as the "PGRProcessID" payload writes it.
QString CurrentProcessIdText();
