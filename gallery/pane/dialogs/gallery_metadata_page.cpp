// The base of the metadata editor's pages.
#include "gallery/pane/dialogs/gallery_metadata_page.h"

#include "dialogs/translated_text.h"
#include "platform/ui/controls/button.h"
#include "platform/win/window_constants.h"

// Gives each page its translated tab title and decides which keystrokes the page may handle
// itself. Returning FALSE for a key leaves it to the sheet.
CGalleryMetadataPage::CGalleryMetadataPage(CGalleryMetadataEditor& editor,
                                           const platform::ui::CDialogTemplate& dialogTemplate, const char* title)
    : CPropertyPage(dialogTemplate), m_editor(editor) {
  m_strCaption = TranslatedText(title);
  // Without this flag the tab would show the template's own caption, which is untranslated.
  m_psp.dwFlags |= PSP_USETITLE;
}

BOOL CGalleryMetadataPage::PreTranslateMessage(MSG* msg) {
  const bool key = msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR);
  if (key && (msg->wParam == VK_ESCAPE || msg->wParam == 0x1B)) return FALSE;
  if (key && (msg->wParam == VK_RETURN || msg->wParam == u'\r')) {
    const HWND focus = ::GetFocus();
    // A longer class name is cut to 15 characters and so still cannot equal BUTTON.
    char16_t name[16] = {};
    ::GetClassNameW(focus, reinterpret_cast<LPWSTR>(name), 16);
    // With the focus outside the page, or nowhere, IsChild is false and Enter is passed on.
    const bool pageButton = ::IsChild(m_hWnd, focus) &&
                            QString::fromUtf16(name).compare(QStringLiteral("BUTTON"), Qt::CaseInsensitive) == 0;
    if (!pageButton) return FALSE;
  }
  return CPropertyPage::PreTranslateMessage(msg);
}
