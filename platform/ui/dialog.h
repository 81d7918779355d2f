// Dialogs from templates: tables of controls in dialog units, converted to pixels with the
// dialog's font (a horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its height); control ids stay as the template gives them.
//
// Templates are the system's DLGTEMPLATE bytes (in memory or as RT_DIALOG resources), which
// platform::ui::CDialogTemplate builds and reads. Modal dialogs run a nested event loop, or, while
// a test script lives, take their answer from it (platform/ui/script.h).
#pragma once

#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/winuser.h"
#include "platform/ui/wnd.h"

#pragma pack(push, 2)
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
};
struct DLGITEMTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
};
#pragma pack(pop)
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDHELP = 9;

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;
constexpr int HELPINFO_WINDOW = 1;

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Tab, Enter, Esc and F1 in a dialog; true when the message was the dialog's.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
BOOL MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits();
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

namespace platform::ui {

struct CDialogItem {
  WORD id = 0;
  std::u16string className;  // "BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX" or any class
  std::u16string text;
  DWORD style = 0;  // as in the system's templates: WS_CHILD | WS_VISIBLE and the control's styles
  DWORD exStyle = 0;
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
  WORD iconResource = 0;  // a static's icon or bitmap resource in place of its text
};

struct CDialogTemplate {
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  DWORD exStyle = 0;
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
  std::u16string caption;
  std::u16string className;  // empty: the dialog class "#32770"
  std::u16string fontFace;   // with DS_SETFONT
  WORD pointSize = 8;
  std::vector<CDialogItem> items;

  // The DLGTEMPLATE bytes (DS_SETFONT is set when a font face is given).
  QByteArray Serialize() const;
  // Reads DLGTEMPLATE bytes, never past size; none when they are not a template.
  static std::optional<CDialogTemplate> Parse(const void* data, size_t size);
};

// The dialog base units of a font: the average character width and the character height.
SIZE DialogBaseUnits(HFONT font);
// A rectangle in dialog units in pixels for base units.
RECT DialogUnitsToPixels(const RECT& units, SIZE baseUnits);

}  // namespace platform::ui

// The MFC dialog: a template (a resource id or one built in code), OnInitDialog, OK and Cancel,
// modal runs and modeless dialogs.
class CDialog : public CWnd {
 public:
  CDialog() = default;
  explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_templateId(templateId), m_pParentWnd(parent) {}
  explicit CDialog(const platform::ui::CDialogTemplate& dialogTemplate, CWnd* parent = nullptr)
      : m_template(dialogTemplate.Serialize()), m_pParentWnd(parent) {}

  virtual INT_PTR DoModal();
  // Modeless.
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  BOOL CreateIndirect(const platform::ui::CDialogTemplate& dialogTemplate, CWnd* parent = nullptr);
  void EndDialog(int result);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  BOOL OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

  void SetDefID(UINT id) { SendMessage(DM_SETDEFID, id); }
  DWORD GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID)); }
  void GotoDlgCtrl(CWnd* control);
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  BOOL CheckDlgButton(int id, UINT check) { return ::CheckDlgButton(m_hWnd, id, check); }
  UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
  void CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }
  void SetDlgItemText(int id, const QString& text);
  QString GetDlgItemText(int id) const;

  UINT m_nIDHelp = 0;

 protected:
  UINT m_templateId = 0;
  QByteArray m_template;  // a template built in code
  CWnd* m_pParentWnd = nullptr;

 private:
  QByteArray TemplateBytes() const;
};
