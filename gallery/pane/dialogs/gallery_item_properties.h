// The plain properties window of a gallery node: its title and, for an item, its keywords in the
// gallery language, with a preview picture. Modeless; OK and Cancel hide it, Close destroys it.
//
// Rules: changes are applied under the gallery lock (the polling task walks the same nodes), the
// item's package and the collection's manifest are written there, and the observers hear of the
// change (event 3) after the lock is released. A node that was forgotten (Cancel) gets nothing
// applied. Fields are enabled only when the node's metadata may be edited (operation bit 0x4000).
#pragma once

#include <string>

#include "gallery/pane/dialogs/gallery_dialog_services.h"
#include "gallery/pane/dialogs/gallery_item_properties_interface.h"
#include "platform/ui/dialog.h"

class ZDBitmap;

class CGalleryItemProperties : public CDialog, public IGalleryItemProperties {
 public:
  static constexpr UINT kTemplateId = 982;
  static constexpr int kTitleLabelId = 1521;
  static constexpr int kTitleId = 1517;
  static constexpr int kKeywordsLabelId = 1523;
  static constexpr int kKeywordsId = 1519;
  static constexpr int kPreviewId = 1520;
  static constexpr int kApplyId = 1451;
  // The longest keyword line kept.
  static constexpr int kKeywordLimit = 255;

  CGalleryItemProperties(CGalleryDialogServices services, CWnd* owner);
  ~CGalleryItemProperties() override;

  void Open(CGalleryObject* node) override;
  void Close() override;
  bool IsOpen() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void Apply();

  CGalleryObject* GetNode() const { return m_node; }
  static platform::ui::CDialogTemplate Template();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;

 private:
  void Fill();
  void EnableApply(bool enable);
  bool ApplyToModel();

  CGalleryDialogServices m_services;
  CWnd* m_owner;
  CGalleryObject* m_node = nullptr;  // not owned
  bool m_keywordsModified = false;
  bool m_filling = false;
  ZDBitmap* m_preview = nullptr;  // not owned
  std::u16string m_language;
  QString m_shownKeywords;  // the keywords text as filled in
};
