// CWhiteboardCommandHelper: the state of every page-dependent command of the menus, toolbars and
// context menus (enabled, checked, radio-checked or disabled), asked by internal command code 1
// to 57; the view and the main window map their command ids to these codes.
//
// Rules: the helper only answers states; carrying a command out is the view's, the main window's
// and the page's. It keeps no state between queries: each rule reads the page's selection, the
// current tool, the document's pages and undo stacks and the UI state afresh. It owns none of
// what it is given; the main window makes one per current document, the view binds it to the
// page it shows (and rebinds it after a rebuild, or to null before the page goes). Without a
// bound page, and for a code outside 1 to 57, every answer is 3. Property values start at their
// defaults and are read only when the query succeeded. UI thread only.
#pragma once

#include <functional>

#include "platform/com/hresult.h"
#include "platform/win/types.h"
#include "view/interfaces/whiteboard_view_host.h"

class CAnnProp;
struct IDocumentUIState;
struct IPagoraDocument;
struct IToolManager;
struct IWhiteboardPage3;

// 0 enabled, 1 checked, 2 radio-checked, 3 disabled.
enum CommandState : int { kCommandEnabled = 0, kCommandChecked = 1, kCommandRadio = 2, kCommandDisabled = 3 };

class CWhiteboardCommandHelper final : public IWhiteboardCommandHelper {
 public:
  // What the clipboard holds, classified with the sound mask (ClassifyDataObject): its drop kind,
  // 0 for nothing that can be pasted.
  using ClipboardClassifier = std::function<int(DWORD soundMask)>;

  // The sound mask is the clipboard classification's. The UI state gives the zoom and the current
  // page; without it those rules see no current page and zoom 0. Without a classifier nothing
  // can be pasted.
  CWhiteboardCommandHelper(IPagoraDocument* document, IToolManager* tools, DWORD soundMask,
                           IDocumentUIState* uiState = nullptr, ClipboardClassifier clipboard = {});

  // IWhiteboardCommandHelper
  void SetWhiteboard(IWhiteboardPage3* page) override { m_page = page; }
  int GetCommandState(int code) override;

  // Sets the command-state object (a CCmdUI, or anything with its Enable, SetCheck and SetRadio)
  // from the state: 0 enables the item, 1 sets its check mark, 2 its radio mark, 3 disables it;
  // nothing else is touched. A template, so that the page engine links no window library.
  template <class CommandItem>
  void UpdateCommandUI(int code, CommandItem* item) {
    if (!item) return;
    switch (GetCommandState(code)) {
      case kCommandEnabled: item->Enable(TRUE); break;
      case kCommandChecked: item->SetCheck(1); break;
      case kCommandRadio: item->SetRadio(TRUE); break;
      default: item->Enable(FALSE); break;
    }
  }
  // Clears the check mark first.
  template <class CommandItem>
  void UpdateCommandUIUnchecked(int code, CommandItem* item) {
    if (!item) return;
    item->SetCheck(0);
    UpdateCommandUI(code, item);
  }
  // The colours the "Line and Fill Color" button shows: both start at -2; 3 when the current tool
  // is a creative pen or the colour cannot be had unlocked (mask 16), else 0 with the colour and
  // the fill colour (which stays -2 when there is none).
  int GetLineAndFillColor(LONG* lineColour, LONG* fillColour);

  // The selection's value when something is selected, else the current tool's.
  HRESULT GetSelectionOrToolProperty(CAnnProp& value);
  // E_NOTIMPL without a page or when a selected object has any lock bit of the mask; else
  // GetSelectionOrToolProperty. The option is kept for the callers and not read.
  HRESULT GetUnlockedSelectionOrToolProperty(CAnnProp& value, LONG lockMask, int option = 0);

  IWhiteboardPage3* Whiteboard() const { return m_page; }
  IPagoraDocument* Document() const { return m_document; }
  IToolManager* Tools() const { return m_tools; }
  IDocumentUIState* UIState() const { return m_uiState; }
  // The clipboard's drop kind with the helper's sound mask; 0 without a classifier.
  int ClassifyClipboard() const { return m_clipboard ? m_clipboard(m_soundMask) : 0; }

 private:
  IPagoraDocument* m_document;
  IToolManager* m_tools;
  DWORD m_soundMask;
  IDocumentUIState* m_uiState;
  ClipboardClassifier m_clipboard;
  IWhiteboardPage3* m_page = nullptr;
};
