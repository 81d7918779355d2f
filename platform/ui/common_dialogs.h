// The system's common dialogs and message box: open and save file dialogs (and MFC's
// CFileDialog), the colour dialog, the folder browser. Under a test script they take the
// script's answers (platform/ui/script.h).
#pragma once

#include <QString>
#include <QStringList>

#include "platform/ui/winuser.h"
#include "platform/ui/wnd.h"

// File dialogs.
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
// The record's sizes on the system: with (88) and without (76) the Windows 2000 fields. The
// layer reads the fields by name, so either size is accepted.
constexpr DWORD OPENFILENAME_SIZE = 88;
constexpr DWORD OPENFILENAME_SIZE_VERSION_400 = 76;

struct OPENFILENAMEW {
  DWORD lStructSize = OPENFILENAME_SIZE;
  HWND hwndOwner = nullptr;
  HINSTANCE hInstance = nullptr;
  LPCWSTR lpstrFilter = nullptr;  // pairs of description and pattern, each ending in a null, then a null
  LPWSTR lpstrCustomFilter = nullptr;
  DWORD nMaxCustFilter = 0;
  DWORD nFilterIndex = 0;  // 1-based
  LPWSTR lpstrFile = nullptr;
  DWORD nMaxFile = 0;
  LPWSTR lpstrFileTitle = nullptr;
  DWORD nMaxFileTitle = 0;
  LPCWSTR lpstrInitialDir = nullptr;
  LPCWSTR lpstrTitle = nullptr;
  DWORD Flags = 0;
  WORD nFileOffset = 0;
  WORD nFileExtension = 0;
  LPCWSTR lpstrDefExt = nullptr;
  LPARAM lCustData = 0;
  void* lpfnHook = nullptr;
  LPCWSTR lpTemplateName = nullptr;
  void* pvReserved = nullptr;
  DWORD dwReserved = 0;
  DWORD FlagsEx = 0;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;

// The chosen file in lpstrFile; several chosen files (OFN_ALLOWMULTISELECT) as the folder and
// the names, each ending in a null, then a null. FALSE when cancelled or the buffer is too
// small (CommDlgExtendedError tells which).
BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);
DWORD CommDlgExtendedError();

// The file-name box of the system's file dialogs.
constexpr int kFileNameBox = 1148;

// MFC's file dialog: the filter is "description|pattern|...||".
class CFileDialog {
 public:
  CFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension = nullptr, LPCWSTR fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr, CWnd* parent = nullptr,
              DWORD size = 0);
  virtual ~CFileDialog() = default;
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  virtual INT_PTR DoModal();
  QString GetPathName() const;
  QString GetFileName() const;
  QString GetFileExt() const;
  QString GetFileTitle() const;
  QString GetFolderPath() const;
  // Several chosen files: the first position, then each path in turn (0 after the last).
  INT_PTR GetStartPosition() const;
  QString GetNextPathName(INT_PTR& position) const;
  OPENFILENAMEW& GetOFN() { return m_ofn; }
  // While the dialog runs: the file name typed in it; otherwise the one it starts or ended with.
  QString GetTypedFileName() const;
  // Sets the text of a control of the dialog; the file-name box (kFileNameBox) is the one kept.
  void SetControlText(int id, const QString& text);

  OPENFILENAMEW m_ofn;

 protected:
  // The user picked another filter (m_ofn.nFilterIndex).
  virtual void OnTypeChange() {}

 private:
  BOOL m_open;
  std::u16string m_filter;
  std::u16string m_file;
  std::u16string m_defExt;
  std::u16string m_title;
  QStringList m_paths;
  class QFileDialog* m_live = nullptr;  // the dialog on screen while DoModal runs
};

// The colour dialog.
constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
constexpr DWORD CC_ANYCOLOR = 0x00000100;
struct CHOOSECOLORW {
  DWORD lStructSize = 36;  // the system's size; any is accepted
  HWND hwndOwner = nullptr;
  HWND hInstance = nullptr;
  COLORREF rgbResult = 0;
  COLORREF* lpCustColors = nullptr;  // 16 colours, read and written
  DWORD Flags = 0;
  LPARAM lCustData = 0;
  void* lpfnHook = nullptr;
  LPCWSTR lpTemplateName = nullptr;
};
BOOL ChooseColorW(CHOOSECOLORW* cc);

// The folder browser. Item lists are the layer's own: a path the caller frees with
// CoTaskMemFree (ILFree).
struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_EDITBOX = 0x0010;
constexpr UINT BIF_VALIDATE = 0x0020;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
struct BROWSEINFOW {
  HWND hwndOwner = nullptr;
  LPCITEMIDLIST pidlRoot = nullptr;  // the folder the browser starts in
  LPWSTR pszDisplayName = nullptr;   // MAX_PATH characters: the chosen folder's name
  LPCWSTR lpszTitle = nullptr;
  UINT ulFlags = 0;
  void* lpfn = nullptr;
  LPARAM lParam = 0;
  int iImage = 0;
};
PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* info);
BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path);
PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR path);
void ILFree(LPITEMIDLIST list);

// The system's message box.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
