// CEditSlideName: the small edit box in which a page of the sorter gets a new name in place.
//
// Rules:
// - Begin ends a rename still open, then opens the box with the page's name all selected.
// - Commit (Enter, focus lost, the application deactivated, a press in the sorter) records a
//   page-name undo step on every commit and renames the page only when the text changed.
// - End commits and closes the box; it is safe to call when no rename is open. UI thread only.
#pragma once

#include <QString>

#include "platform/ui/controls/edit.h"

struct INotePageController;

class CEditSlideName : public CEdit {
 public:
  static constexpr UINT kControlId = 100;

  void Begin(INotePageController* target, const RECT& rect, CWnd* parent, const QString& text);
  void Commit();
  void End();
  bool IsDone() const { return m_done != 0; }

 protected:
  void OnKillFocus(CWnd* next) override;
  void OnActivateApp(BOOL active, DWORD threadId) override;

 private:
  QString m_startText;
  INotePageController* m_target = nullptr;
  int m_done = 1;
};
