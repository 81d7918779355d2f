// The base of the metadata editor's pages: the editor they work on, and the sheet's keys. A page
// is a child dialog inside the sheet; Escape and Enter (but for a focused button of the page)
// belong to the sheet, so that they cancel or apply and close it as in any property sheet.
#pragma once

#include "platform/ui/property_sheet.h"

class CGalleryMetadataEditor;

class CGalleryMetadataPage : public CPropertyPage {
 public:
  CGalleryMetadataPage(CGalleryMetadataEditor& editor, const platform::ui::CDialogTemplate& dialogTemplate,
                       const char* title);
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  CGalleryMetadataEditor& m_editor;
};
