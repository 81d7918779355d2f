// The edit laid over a list row while its text is edited in place: Enter ends the edit keeping
// the text, Escape ends it dropping the text, and losing the focus keeps it. The owner hears of
// the end once, through the callback.
#pragma once

#include <QString>
#include <functional>

#include "platform/ui/controls/edit.h"

class CGalleryLabelEdit : public CEdit {
 public:
  // keep: the typed text is to be kept.
  using CEnded = std::function<void(bool keep, const QString& text)>;

  // Shows the edit over the rectangle (the parent's client coordinates) with the text selected.
  bool Begin(CWnd* parent, UINT id, const RECT& rect, const QString& text, CEnded ended);
  // Ends an edit in progress; nothing without one.
  void End(bool keep);
  bool IsEditing() const { return m_hWnd != nullptr && static_cast<bool>(m_ended); }

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void OnKillFocus(CWnd* next) override;

 private:
  CEnded m_ended;
};
