// The gallery pane's prompts around adding content.
#include "gallery/pane/dialogs/gallery_pane_prompts.h"

#include "core/ui/message_box.h"
#include "dialogs/translated_text.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/win/window_constants.h"

// Words and shows the two message boxes around adding content, with each text made by a function
// of its own that opens no window. The calling code acts on the results: a bool that lets the copy
// go on, and an HRESULT that is a failure as soon as one file is listed.
QString GalleryCopyQuestion(int count) {
  // The values fill the three %d in order. The division rounds to the nearest ten: 21 items give
  // 26 / 10 = 2 minutes, 25 give 3.
  return TranslatedNumbers(
      "Adding %d items to the Gallery may take as much as %d minutes to complete. During this time, Pagora may appear "
      "unresponsive.\r\n\r\nAre you sure you want to copy these %d objects?",
      {count, (count + 5) / 10, count});
}

bool ConfirmGalleryCopy(int count, HWND owner) {
  if (count < kGalleryCopyQuestionFrom) return true;
  const QString text = GalleryCopyQuestion(count);
  const QString caption = TranslatedText("Pagora Software");
  // Closing the box with Escape returns IDCANCEL, so it also counts as a refusal.
  return MessageBoxW(owner, reinterpret_cast<LPCWSTR>(text.utf16()), reinterpret_cast<LPCWSTR>(caption.utf16()),
                     MB_YESNOCANCEL | MB_ICONEXCLAMATION) == IDYES;
}

QString GalleryUnaddedObjectsText(const std::vector<QString>& files) {
  QString text = TranslatedText("Unable to add the following objects to the Gallery:\n");
  for (const QString& file : files) text += u'\t' + file + u'\n';
  return text;
}

HRESULT ReportUnaddedObjects(const std::vector<QString>& files, HWND owner) {
  if (files.empty()) return S_OK;
  ShowErrorMessageBox(owner, TranslatedText("KAVRA Pagora Interactive Viewer"), GalleryUnaddedObjectsText(files),
                      TranslatedText("OK"));
  return E_FAIL;
}
