// The administrator's modal dialog of content locations: the folder of My Content, the installed
// Dava Vurevez collections (add an existing one, create a new one, remove), and the address of
// the online resources page. The settings are written when the window goes, however it closes.
//
// Rules: the dialog writes machine-wide records that every user's viewer follows (and that name
// programs to run), so it runs only for a user who may write the machine store (DoModal answers
// -1 and shows nothing otherwise). Removing collections changes the installed list under the
// gallery lock; the observers hear of it after the lock is released.
#pragma once

#include <QString>
#include <vector>

#include "gallery/pane/dialogs/gallery_dialog_services.h"
#include "platform/ui/controls/list_view.h"
#include "platform/ui/dialog.h"

class CGalleryAdministrationContentLocationsDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 981;
  static constexpr int kMyContentGroupId = 1580;
  static constexpr int kMyContentFolderId = 1518;
  static constexpr int kBrowseId = 1577;
  static constexpr int kTeamContentGroupId = 1578;
  static constexpr int kCollectionListId = 1037;
  static constexpr int kRemoveId = 1492;
  static constexpr int kCreateNewId = 1495;
  static constexpr int kAddExistingId = 1451;
  static constexpr int kOnlineResourcesGroupId = 1581;
  static constexpr int kOnlineResourcesId = 1582;
  // The two icons of the rows: a read-only collection and a writable one.
  static constexpr WORD kReadOnlyIconId = 13041;
  static constexpr WORD kWritableIconId = 13044;

  struct CRow {
    QString path;
    bool writable = false;
  };

  explicit CGalleryAdministrationContentLocationsDlg(CWnd* pane, CGalleryDialogServices services = {});
  ~CGalleryAdministrationContentLocationsDlg() override;

  // Whether this user may have the dialog (the "/admin" switch is the caller's part).
  static bool IsAvailable(const CGalleryDialogServices& services) { return services.MachineStoreWritable(); }
  INT_PTR DoModal() override;

  const std::vector<CRow>& Rows() const { return m_rows; }
  CListCtrl& List() { return m_list; }
  static platform::ui::CDialogTemplate Template();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnDestroy() override;

 private:
  void FillList();
  void Browse();
  // create: a new collection in the chosen folder; else an existing one.
  void AddCollection(bool create);
  void RemoveSelected();
  void SaveSettings();
  void Refuse(const char* english, const QString& folder);

  CGalleryDialogServices m_services;
  CListCtrl m_list;
  HIMAGELIST m_images = nullptr;
  std::vector<CRow> m_rows;
};
