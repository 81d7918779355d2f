// The application object, frame windows and control bars in the manner of MFC.
//
// CWinApp runs the program: InitInstance, the message loop (the Qt event loop) with idle
// processing, ExitInstance. A CFrameWnd routes commands to its active view, then to its own
// handlers, then to the application; it asks command states (CCmdUI) before its menus open and
// on idle for its control bars, and translates its accelerator table. CToolBar is a row of
// image buttons and separators that reports clicks as WM_COMMAND and shows tooltips.
#pragma once

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/wnd.h"

class CRecentFileList;
class CCommandLineInfo;

// The idle update control bars receive (wParam: disable items that have no handler).
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;

class CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(const QString& appName = QString());
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance() { return TRUE; }
  // Saves the standard profile settings (the recent-file list).
  virtual int ExitInstance() {
    SaveStdProfileSettings();
    return m_exitCode;
  }
  // The message loop: runs until PostQuitMessage, with idle processing between messages.
  virtual int Run();
  // Idle work; the default updates the main window's control bars at count 0 and answers false
  // (no more idle work).
  virtual BOOL OnIdle(LONG count);
  // Offers a queued input message to the windows from its target up to the main window.
  virtual BOOL PreTranslateMessage(MSG* msg);

  // The profile (platform/ui/app_profile.cpp): with a registry key in HKEY_CURRENT_USER under
  // "Software\<key>\<profile name>\<section>", else in the INI file "<profile name>.INI". A null
  // entry given to WriteProfileString removes the section, a null value the entry.
  void SetRegistryKey(const QString& key);
  UINT GetProfileInt(const QString& section, const QString& entry, int defaultValue) const;
  QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue = QString()) const;
  BOOL WriteProfileInt(const QString& section, const QString& entry, int value);
  BOOL WriteProfileString(const QString& section, const QString& entry, const QString& value);
  // Reads the recent-file list of that many entries from the profile (none: no list).
  void LoadStdProfileSettings(UINT maxRecentFiles = 4);
  void SaveStdProfileSettings();
  virtual void AddToRecentFileList(const QString& path);
  // The command line (the program's arguments after its name, or those given) into info.
  void ParseCommandLine(CCommandLineInfo& info) const;

  CWnd* m_pMainWnd = nullptr;
  QString m_appName;
  QString m_pszRegistryKey;
  QString m_pszProfileName;  // empty: the application name
  std::unique_ptr<CRecentFileList> m_pRecentFileList;

 protected:
  QString ProfileName() const;
  QString ProfileKeyPath(const QString& section) const;
  QString IniFile() const;

  int m_exitCode = 0;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// Starts the application object: registers the program's artwork (platform/ui/artwork.h), then
// InitInstance, then Run or (when it fails) ExitInstance.
int AfxWinMain(CWinApp* app);

// The module the framework loads dialogs, menus, accelerators, icons and strings from: the
// program's own, or a resource library put in its place (null puts the program back).
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
// The resource module when it holds the resource, else the program.
HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type);
// The same for the string with that number (its string block).
HINSTANCE AfxFindStringResourceHandle(UINT id);

class CFrameWnd : public CWnd {
 public:
  // Creates the frame with the title, menu, accelerators and icon of a resource id when the
  // program has them (string, RT_MENU, RT_ACCELERATOR, RT_GROUP_ICON).
  virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr);
  BOOL Create(LPCWSTR className, LPCWSTR title, DWORD style = WS_OVERLAPPEDWINDOW, const RECT& rect = RECT{},
              CWnd* parent = nullptr, HMENU menu = nullptr);

  CWnd* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CWnd* view) { m_pViewActive = view; }
  // Places the control bars along their edges and the view (or the child with id
  // AFX_IDW_PANE_FIRST) in what remains.
  virtual void RecalcLayout();

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  HACCEL m_hAccelTable = nullptr;
  BOOL m_bAutoMenuEnable = TRUE;

 protected:
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnSetFocus(CWnd* old) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnNcDestroy() override;
  // A frame deletes itself once its window is gone, as MFC's frames do: make frames with new.
  void PostNcDestroy() override;

  CWnd* m_pViewActive = nullptr;
};

constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

// Control bar alignment (m_dwStyle).
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_GRIPPER = 0x00400000;

// A bar the frame docks along an edge. It hands WM_COMMAND and WM_NOTIFY of its children on to
// its owner (the frame) and updates its items on idle.
class CControlBar : public CWnd {
 public:
  DWORD m_dwStyle = CBRS_ALIGN_TOP;
  // The bar's size along its edge; the default keeps its current size.
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
  virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler);
  CFrameWnd* GetParentFrame() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Toolbar buttons.
constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_CHECK = 0x02;
constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr UINT TBBS_SEPARATOR = TBSTYLE_SEP;
constexpr UINT TBBS_CHECKBOX = TBSTYLE_CHECK;
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;
constexpr UINT TB_CHECKBUTTON = WM_USER + 2;
constexpr UINT TB_DELETEBUTTON = WM_USER + 22;
constexpr UINT TB_GETITEMRECT = WM_USER + 29;
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
constexpr UINT TB_SETIMAGELIST = WM_USER + 48;
constexpr UINT TB_HITTEST = WM_USER + 69;
constexpr UINT TB_INSERTBUTTON = WM_USER + 67;
struct TBBUTTON {
  int iBitmap = 0;  // the image, or a separator's width
  int idCommand = 0;
  BYTE fsState = TBSTATE_ENABLED;
  BYTE fsStyle = TBSTYLE_BUTTON;
  BYTE bReserved[6] = {};
  DWORD_PTR dwData = 0;
  INT_PTR iString = -1;
};

class CToolBar : public CControlBar {
 public:
  BOOL CreateEx(CWnd* parent, DWORD controlStyle = TBSTYLE_FLAT, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                const RECT& borders = RECT{}, UINT id = 0xE800);
  void SetSizes(SIZE button, SIZE image);
  // Buttons from ids (ID_SEPARATOR for a separator), images in order.
  BOOL SetButtons(const UINT* ids, int count);
  void SetButtonInfo(int index, UINT id, UINT style, int imageOrWidth);
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
  void GetItemRect(int index, LPRECT rect) const;
  int GetCount() const { return static_cast<int>(m_buttons.size()); }
  // The images of the buttons, left to right (not owned).
  void SetImageList(HIMAGELIST images) { m_images = images; }
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  // A button's command id, else the child windows'.
  INT_PTR OnToolHitTest(CPoint point, UINT* flags) const override;

  struct CButtonState {
    UINT id = 0;
    UINT style = TBSTYLE_BUTTON;
    BYTE state = TBSTATE_ENABLED;
    int image = 0;  // or a separator's width
  };

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  // Draws the bar's background, borders and gripper; the buttons follow.
  virtual void DoPaint(CDC* dc);
  virtual void DrawGripper(CDC* dc, const CRect& rect);
  int HitTest(CPoint point) const;

  std::vector<CButtonState> m_buttons;
  CSize m_buttonSize{24, 22};
  CSize m_imageSize{16, 15};
  HIMAGELIST m_images = nullptr;
  int m_hot = -1;
  int m_pressed = -1;
};
