// CInsertHyperlink ("Insert Link"): chooses what the link of the selected objects points to (a
// web address, a page of the document, an attachment, a file on this computer) and whether the
// corner icon or the whole object launches it.
//
// Rules:
// - One panel is current at a time; OK stays disabled while it is empty, so an empty link comes
//   only from Remove Link.
// - The initial link chooses the panel: web and mail addresses the web panel, "file://attachments"
//   (without case) the attachments panel, other "file://" links the file panel, page links and
//   page scripts the page panel; anything else leaves the web panel empty.
// - A file link to a program or script is kept only after the program-file question that
//   attaching one asks ("Copy Anyway"); Cancel keeps the dialog open.
// - GetFileToCopy answers the file only when the file panel was current at OK with "Copy of
//   file" chosen, never after Remove Link. UI thread only.
#pragma once

#include <QString>
#include <memory>

#include "core/files/path.h"
#include "dialogs/attachments_link_panel.h"
#include "dialogs/browse_to_file_panel.h"
#include "dialogs/text_icon_button.h"
#include "dialogs/web_link_panel.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/dialog.h"

class CInsertHyperlink : public CDialog {
 public:
  enum : UINT {
    kRemoveId = 1448,
    kPlaceholderId = 1496,
    kLaunchFrameId = 1516,
    kCornerId = 1501,
    kObjectId = 1502,
    kLaunchLabelId = 1507,
    kWebTabId = 1451,
    kPageTabId = 1492,
    kFileTabId = 1495,
    kAttachmentsTabId = 1494,
    kTabFrameId = 1515,
    kHelpId = 9,
  };

  // The page panel is optional: without one its tab is disabled and page links open on the
  // empty web panel.
  CInsertHyperlink(const QString& link, IAttachmentsModel* attachments, int launchArea, bool objectChoiceDisabled,
                   CWnd* parent, CHyperlinkCWndAbstract* pagePanel = nullptr);

  static platform::ui::CDialogTemplate Template();

  const QString& GetLink() const { return m_link; }
  const QString& GetDisplayName() const { return m_displayName; }
  int GetLaunchArea() const { return m_launchArea; }
  bool GetFileToCopy(CFilePath* path) const;

  // OK is enabled exactly when the panel is not empty.
  void EnableOkFor(CHyperlinkCWndAbstract* panel);
  void ShowPanel(CHyperlinkCWndAbstract* panel);
  CHyperlinkCWndAbstract* CurrentPanel() const { return m_current; }
  CHyperlinkCWnd& WebPanel() { return m_web; }
  CAttachmentsCWnd& AttachmentsPanel() { return m_attachments; }
  CBrowseToFileCWnd& FilePanel() { return m_file; }
  // The tab buttons: web page, page in this file, attachments, file on this computer.
  CTextIconButton& Tab(size_t index) { return m_tabs[index]; }
  // The program's last-used folders, for the file panel's Browse (none: no folder is kept).
  void SetLastUsedFolders(ILastUsedFolders* folders) { m_file.SetLastUsedFolders(folders); }

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnHelpInfo(HELPINFO* info) override;

 private:
  void LayOut();
  void CreatePanels();
  void ShowPanelForLink();
  void MarkTab(UINT id);
  void OnRemove();
  bool ConfirmProgramFile(const QString& path);
  int ReadLaunchArea() const;

  QString m_link;
  QString m_displayName;
  int m_launchArea = 0;
  bool m_removed = false;
  bool m_objectChoiceDisabled = false;
  int m_initialLaunchArea = 0;
  CHyperlinkCWndAbstract* m_current = nullptr;
  IAttachmentsModel* m_model = nullptr;
  CHyperlinkCWnd m_web;
  CHyperlinkCWndAbstract* m_page = nullptr;
  CAttachmentsCWnd m_attachments;
  CBrowseToFileCWnd m_file;
  CButton m_remove, m_ok;
  CTextIconButton m_tabs[4];
  std::unique_ptr<ZDBitmap> m_tabImages[4];  // the tabs' icons; a missing resource leaves none
};
