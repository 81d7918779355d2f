// IsAnyClipboardFormatAvailable, the one reader that asks the clipboard itself (and so the
// window layer) rather than a data object; the other readers stay free of windows.
#include "exchange/data_object_formats.h"
#include "platform/ui/ole.h"

bool IsAnyClipboardFormatAvailable(const std::vector<UINT>& formats) {
  for (UINT format : formats)
    if (IsClipboardFormatAvailable(format)) return true;
  return false;
}
