// The clipboard holder: one process-wide reference to the program's own clipboard object.
#include "exchange/clipboard_holder.h"

#include <cstring>
#include <string>

#include "exchange/clipboard_formats.h"
#include "exchange/data_object_formats.h"
#include "platform/ui/ole.h"
#include "platform/win/text.h"

namespace {

// Remembers the data object the program last put on the clipboard and keeps one reference to it.
// SetClipboardDataObject replaces it, ReleaseClipboardHolderIfLast drops it once nobody else holds
// the object, and RenderClipboardOnExit copies its text to the clipboard as plain blocks. The
// pointer is cleared before its reference is released, because that release can come back into
// this code.
IDataObject* g_clipboardDataObject = nullptr;

void ClearHolder() {
  IDataObject* held = g_clipboardDataObject;
  g_clipboardDataObject = nullptr;
  if (held) held->Release();
}

}  // namespace

IDataObject* ClipboardHolder() { return g_clipboardDataObject; }

HRESULT SetClipboardDataObject(IDataObject* object) {
  // The old object leaves the clipboard first. That may already drop the holder through
  // ReleaseClipboardHolderIfLast, in which case ClearHolder finds null.
  OleSetClipboard(nullptr);
  ClearHolder();
  if (object) {
    object->AddRef();
    g_clipboardDataObject = object;
  }
  return OleSetClipboard(object);
}

// With the holder and the clipboard as owners the count is 2; when the clipboard lets go it is 1
// and the holder gives up too. After true the caller must not touch the object.
bool ReleaseClipboardHolderIfLast(IDataObject* object, ULONG count) {
  if (count != 1 || !object || object != g_clipboardDataObject) return false;
  g_clipboardDataObject = nullptr;
  object->Release();
  return true;
}

void RenderClipboardOnExit(HWND window) {
  IDataObject* held = g_clipboardDataObject;
  if (!held) return;
  // Emptying the clipboard can drop its reference and with it the holder's; this one keeps the
  // object alive for the reads below.
  held->AddRef();
  if (OpenClipboard(window)) {
    EmptyClipboard();
    for (UINT format :
         {GetRtfFormat(), GetRtfWithoutObjectsFormat(), GetRichEditTextAndObjectsFormat(), UINT{CF_TEXT}}) {
      const QString text = GetRichTextFromDataObject(format, held);
      if (text.isEmpty()) continue;
      const std::string bytes = platform::Utf16ToAnsi(text.toStdU16String());
      // One byte more than the text for the closing zero: "abc" takes 4.
      HGLOBAL block = CopyBytesToGlobal(bytes.c_str(), bytes.size() + 1);
      // An accepted block belongs to the system, so only a refused one is freed.
      if (block && !SetClipboardData(format, block)) GlobalFree(block);
    }
    // Wide text as well, which Windows-1252 alone would lose for most scripts.
    const QString wide = GetRichTextFromDataObject(CF_UNICODETEXT, held);
    if (!wide.isEmpty()) {
      // Two bytes for each UTF-16 unit and the closing zero: "abc" takes (3 + 1) * 2 = 8.
      HGLOBAL block = CopyBytesToGlobal(wide.utf16(), (static_cast<size_t>(wide.size()) + 1) * 2);
      if (block && !SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
    }
    // Metafiles are not carried by this clipboard, so nothing further is rendered.
    CloseClipboard();
  }
  held->Release();
}
