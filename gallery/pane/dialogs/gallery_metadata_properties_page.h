// The metadata editor's "Properties" page: the thumbnail with the creation time, and the
// identifier, format, version, sort key and (items only) href fields of the editor's copy.
//
// Rules: fields are read-only unless the node's metadata may be edited; a change that makes a
// field differ from the copy marks the editor modified. The editor reads the fields when it
// applies (FieldText).
#pragma once

#include <QString>

#include "gallery/pane/dialogs/gallery_metadata_page.h"

class CGalleryMetadataEditor;

class CGalleryMetadataPropertiesPage : public CGalleryMetadataPage {
 public:
  static constexpr UINT kTemplateId = 15002;
  static constexpr int kThumbnailId = 15008;
  static constexpr int kCreatedId = 15015;
  static constexpr int kIdentifierLabelId = 15010;
  static constexpr int kIdentifierId = 15016;
  static constexpr int kFormatLabelId = 15017;
  static constexpr int kFormatId = 15005;
  static constexpr int kVersionLabelId = 15011;
  static constexpr int kVersionId = 15006;
  static constexpr int kSortKeyLabelId = 15012;
  static constexpr int kSortKeyId = 15009;
  static constexpr int kHrefLabelId = 15013;
  static constexpr int kHrefId = 15007;
  // The longest field text read back.
  static constexpr int kFieldLimit = 32766;

  explicit CGalleryMetadataPropertiesPage(CGalleryMetadataEditor& editor);

  void Fill();
  QString FieldText(int id) const;
  void OnOK() override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;

 private:
  static platform::ui::CDialogTemplate Template();
  // The copy's value that the field shows ("" for a field without one).
  QString CopyValue(int id) const;

  bool m_filling = false;
};
