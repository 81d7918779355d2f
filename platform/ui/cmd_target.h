// Command routing in the manner of MFC: command targets, command-state queries and command maps.
//
// A command (an id from a menu, an accelerator, a toolbar or a control) travels through
// CCmdTarget::OnCmdMsg. Frames offer it to their active view, then to their own handlers, then
// to the application (CFrameWnd); a class's own handlers are its OnCommandMap, which most classes
// answer from a static CCommandMap and then hand to their base class:
//
//   BOOL CMyView::OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
//     static const CCommandMap<CMyView> map{
//         CCommandMap<CMyView>::Command(30055, &CMyView::OnNextPage),
//         CCommandMap<CMyView>::Update(30055, &CMyView::OnUpdateNextPage),
//         CCommandMap<CMyView>::CommandRange(629, 635, &CMyView::OnZoom)};
//     return map.Dispatch(this, id, code, extra, info) || CWnd::OnCommandMap(id, code, extra, info);
//   }
#pragma once

#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/ui/winuser.h"

class CMenu;
class CWnd;
class CCmdTarget;

// Codes of OnCmdMsg: a command, a command-state query; control notifications pass their own
// code, WM_NOTIFY notifications MAKELONG(code, WM_NOTIFY) with an AFX_NOTIFY as extra.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;
inline int CN_NOTIFY_CODE(UINT notifyCode) { return static_cast<int>(MAKELONG(static_cast<WORD>(notifyCode), WM_NOTIFY)); }

struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget = nullptr;
};

struct AFX_NOTIFY {
  LRESULT* pResult = nullptr;
  NMHDR* pNMHDR = nullptr;
};

// The state of one command item (a menu item, a toolbar button, a control) being asked for.
class CCmdUI {
 public:
  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);  // 0 clear, 1 checked, 2 indeterminate
  virtual void SetRadio(BOOL on = TRUE);
  virtual void SetText(LPCWSTR text);
  void SetText(const QString& text) { SetText(reinterpret_cast<LPCWSTR>(text.utf16())); }
  void ContinueRouting() { m_bContinueRouting = TRUE; }
  // Asks the target for the state; without a handler the item is disabled when asked to
  // (and enabled when a command handler exists).
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

  UINT m_nID = 0;
  UINT m_nIndex = 0;
  CMenu* m_pMenu = nullptr;     // the menu of a menu item
  CMenu* m_pSubMenu = nullptr;  // the popup an item opens
  CWnd* m_pOther = nullptr;     // the toolbar or control of other items
  UINT m_nIndexMax = 0;
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;
};

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  // Routes a command, a command-state query (extra: the CCmdUI) or a notification; with info
  // given, only answers whether a handler exists (and which object has it).
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);
  // This object's own handlers.
  virtual BOOL OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);
};

// A static table of handlers of one class.
template <class T>
class CCommandMap {
 public:
  struct Row {
    UINT first = 0;
    UINT last = 0;
    int code = CN_COMMAND;
    std::function<BOOL(T*, UINT, void*)> handler;  // FALSE: let routing go on
  };

  CCommandMap(std::initializer_list<Row> rows) : m_rows(rows) {}

  static Row Command(UINT id, void (T::*f)()) {
    return {id, id, CN_COMMAND, [f](T* t, UINT, void*) { (t->*f)(); return TRUE; }};
  }
  static Row CommandRange(UINT first, UINT last, void (T::*f)(UINT)) {
    return {first, last, CN_COMMAND, [f](T* t, UINT id, void*) { (t->*f)(id); return TRUE; }};
  }
  // A handler that answers FALSE to let the command go on to the next target.
  static Row CommandEx(UINT first, UINT last, BOOL (T::*f)(UINT)) {
    return {first, last, CN_COMMAND, [f](T* t, UINT id, void*) { return (t->*f)(id); }};
  }
  static Row Update(UINT id, void (T::*f)(CCmdUI*)) {
    return {id, id, CN_UPDATE_COMMAND_UI, [f](T* t, UINT, void* ui) { (t->*f)(static_cast<CCmdUI*>(ui)); return TRUE; }};
  }
  static Row UpdateRange(UINT first, UINT last, void (T::*f)(CCmdUI*)) {
    return {first, last, CN_UPDATE_COMMAND_UI,
            [f](T* t, UINT, void* ui) { (t->*f)(static_cast<CCmdUI*>(ui)); return TRUE; }};
  }
  // A control notification (BN_CLICKED, CBN_SELCHANGE, ...) of one control.
  static Row Control(WORD notifyCode, UINT id, void (T::*f)()) {
    return {id, id, notifyCode, [f](T* t, UINT, void*) { (t->*f)(); return TRUE; }};
  }
  // A WM_NOTIFY notification of one control.
  static Row Notify(UINT notifyCode, UINT id, void (T::*f)(NMHDR*, LRESULT*)) {
    return {id, id, CN_NOTIFY_CODE(notifyCode), [f](T* t, UINT, void* extra) {
              auto* n = static_cast<AFX_NOTIFY*>(extra);
              (t->*f)(n->pNMHDR, n->pResult);
              return TRUE;
            }};
  }

  // Runs the matching row; true when it handled the message (or, with info, when one exists).
  BOOL Dispatch(T* target, UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) const {
    for (const Row& r : m_rows) {
      if (id < r.first || id > r.last || r.code != code) continue;
      if (info) {
        info->pTarget = target;
        return TRUE;
      }
      if (r.handler(target, id, extra)) return TRUE;
    }
    return FALSE;
  }

 private:
  std::vector<Row> m_rows;
};
