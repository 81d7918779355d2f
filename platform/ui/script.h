// The test seam for everything that would wait for a person: modal dialogs, message boxes,
// popup menus and the common dialogs. While a CUiScript lives, each such request takes the next
// answer of its kind from the script (and is recorded); a request with no answer left is
// cancelled and counted as unanswered. Without a script, on Qt's offscreen and minimal
// platforms, every such request is cancelled at once, so nothing waits for a person.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/winuser.h"

namespace platform::ui {

struct CMenuItemSnapshot {
  UINT id = 0;
  QString text;  // empty for owner-drawn items
  bool separator = false;
  bool enabled = true;
  bool checked = false;
  std::vector<CMenuItemSnapshot> items;  // a popup's items
};

struct CUiRequest {
  enum class Kind { Dialog, MessageBox, PopupMenu, OpenFile, SaveFile, Color, Folder };
  Kind kind = Kind::Dialog;
  QString caption;  // the dialog's or box's caption, a file dialog's title
  QString text;     // a message box's text, a file dialog's file name, a folder dialog's title
  UINT type = 0;    // a message box's MB_ flags, a popup's TPM_ flags
  std::vector<CMenuItemSnapshot> menu;  // a popup's items after WM_INITMENUPOPUP
};

class CUiScript {
 public:
  CUiScript();
  ~CUiScript();
  CUiScript(const CUiScript&) = delete;
  CUiScript& operator=(const CUiScript&) = delete;

  // A modal dialog: the action runs after WM_INITDIALOG and may work the dialog's controls;
  // when the dialog has not ended meanwhile it ends with the action's answer.
  CUiScript& Dialog(std::function<INT_PTR(HWND dialog)> action);
  CUiScript& Dialog(INT_PTR result);
  CUiScript& MessageBox(int result);
  // A popup menu's choice: a command id, or 0 for a dismissed menu. A choice that is not an
  // enabled item of the menu counts as dismissed.
  CUiScript& PopupMenu(UINT id);
  CUiScript& PopupMenu(std::function<UINT(const std::vector<CMenuItemSnapshot>&)> choose);
  // File dialogs: the chosen paths (one unless several may be chosen); none cancels.
  CUiScript& OpenFile(std::vector<QString> paths);
  CUiScript& SaveFile(std::optional<QString> path);
  CUiScript& Color(std::optional<COLORREF> color);
  CUiScript& Folder(std::optional<QString> path);

  const std::vector<CUiRequest>& Requests() const { return m_requests; }
  int Unanswered() const { return m_unanswered; }
  // Answers left over.
  size_t Unused() const;

  struct CAnswers {
    std::deque<std::function<INT_PTR(HWND)>> dialogs;
    std::deque<int> boxes;
    std::deque<std::function<UINT(const std::vector<CMenuItemSnapshot>&)>> menus;
    std::deque<std::vector<QString>> openFiles;
    std::deque<std::optional<QString>> saveFiles;
    std::deque<std::optional<COLORREF>> colors;
    std::deque<std::optional<QString>> folders;
  };
  CAnswers m_answers;
  std::vector<CUiRequest> m_requests;
  int m_unanswered = 0;

 private:
  CUiScript* m_previous;
};

namespace detail {

// The script in use, or null.
CUiScript* Script();
// Whether a request without a script may show a real modal window (not on the offscreen and
// minimal platforms); a refused one is reported on the standard error.
bool MayShowModal(const CUiRequest& request);
// Records a request with the script and answers whether an answer of its kind was there.
template <class Queue>
bool TakeAnswer(CUiScript* script, CUiRequest request, Queue& queue, typename Queue::value_type* answer) {
  script->m_requests.push_back(std::move(request));
  if (queue.empty()) {
    ++script->m_unanswered;
    return false;
  }
  *answer = std::move(queue.front());
  queue.pop_front();
  return true;
}

}  // namespace detail
}  // namespace platform::ui
