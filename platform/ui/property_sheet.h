// Property sheets in the manner of MFC's CPropertySheet and CPropertyPage: a dialog with a tab
// control, one page per tab, and the OK, Cancel, Apply (and Help) buttons.
//
// Rules: pages are dialog templates (a resource id, a resource name or a template built in
// code) shown as child dialogs in the tab control's display area; a page's window is made when
// it is first shown, so its OnInitDialog runs then, and a page that was never shown gets no
// OnOK or OnCancel. The tab of a page reads the page's title, else its template's caption.
// Changing the tab asks the page being left (OnKillActive; FALSE keeps it) and tells the page
// shown (OnSetActive). OK asks the active page to let go, then gives every made page OnOK; Cancel
// gives them OnCancel. The sheet is as large as its largest page.
#pragma once

#include <QString>
#include <vector>

#include "platform/ui/controls/tab_control.h"
#include "platform/ui/dialog.h"

constexpr UINT AFX_IDC_TAB_CONTROL = 0x3020;
constexpr UINT ID_APPLY_NOW = 0x3021;
constexpr UINT ID_WIZBACK = 0x3023;
constexpr UINT ID_WIZNEXT = 0x3024;

constexpr DWORD PSP_USETITLE = 0x0008;
constexpr DWORD PSP_HASHELP = 0x0020;
constexpr DWORD PSH_HASHELP = 0x0200;
constexpr DWORD PSH_NOAPPLYNOW = 0x0080;

struct PROPSHEETPAGEW {
  DWORD dwSize = sizeof(PROPSHEETPAGEW);
  DWORD dwFlags = 0;
  LPCWSTR pszTitle = nullptr;  // with PSP_USETITLE
};
struct PROPSHEETHEADERW {
  DWORD dwSize = sizeof(PROPSHEETHEADERW);
  DWORD dwFlags = 0;
  UINT nStartPage = 0;
};

class CPropertySheet;

class CPropertyPage : public CDialog {
 public:
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);
  explicit CPropertyPage(LPCWSTR templateName, UINT captionId = 0);
  explicit CPropertyPage(const platform::ui::CDialogTemplate& dialogTemplate);

  virtual BOOL OnSetActive() { return TRUE; }
  virtual BOOL OnKillActive() { return TRUE; }
  virtual BOOL OnApply();
  void OnOK() override {}
  void OnCancel() override {}
  void SetModified(BOOL changed = TRUE);
  BOOL IsModified() const { return m_bModified; }
  // The text of the page's tab.
  QString GetTitle() const;
  // The page's template made a child of the sheet; none when the page has no template.
  std::optional<platform::ui::CDialogTemplate> ChildTemplate() const;

  PROPSHEETPAGEW m_psp;
  QString m_strCaption;  // the title of PSP_USETITLE

 protected:
  BOOL OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

 private:
  BOOL m_bModified = FALSE;
};

class CPropertySheet : public CDialog {
 public:
  explicit CPropertySheet(const QString& caption, CWnd* parent = nullptr, UINT selectPage = 0);

  void AddPage(CPropertyPage* page);
  void RemovePage(CPropertyPage* page);
  void RemovePage(int index);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(const CPropertyPage* page) const;
  CPropertyPage* GetActivePage() const { return GetPage(m_active); }
  int GetActiveIndex() const { return m_active; }
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
  CTabCtrl* GetTabControl() { return m_tab.m_hWnd ? &m_tab : nullptr; }
  void SetTitle(const QString& title);

  INT_PTR DoModal() override;
  BOOL Create(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;

  PROPSHEETHEADERW m_psh;

 protected:
  void OnOK() override;
  void OnCancel() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  void OnApplyNow();

 private:
  platform::ui::CDialogTemplate SheetTemplate() const;
  // Makes the page's window when it has none; false when it cannot be made.
  bool EnsurePageWindow(int index);
  void ShowPage(int index);
  CRect DisplayRect();
  void Layout();

  QString m_caption;
  std::vector<CPropertyPage*> m_pages;  // not owned
  int m_active = -1;
  CTabCtrl m_tab;
};
