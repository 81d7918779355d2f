// CSearchComboBoxEx: the gallery's search field, a text field with a drop-down list. While it
// holds no search text it shows the prompt "Type search terms here"; it completes typed text
// from its list and tells its parent after every change whether it holds search text.
//
// Rules:
// - Completion runs only with 1 to 8 entries in the list, after a key other than Delete and
//   Backspace, and never from inside itself. The typed part keeps its case; the completed rest
//   is selected, so typing on replaces it.
// - The parent hears kSearchTextMessage (wParam: holds search text, lParam: the box's handle).
// - The prompt is translated when first needed and again after ClearSearchText, and shown grey;
//   it comes back when editing ends with the field empty.
#pragma once

#include <QString>

#include "platform/ui/controls/combo_box_ex.h"

class CSearchComboBoxEx : public CComboBoxEx {
 public:
  static constexpr UINT kSearchTextMessage = WM_USER + 0x421;  // 0x821
  static constexpr int kMaxCompletionEntries = 8;
  static constexpr int kMaxEntryLength = 256;

  BOOL Create(const RECT& rect, CWnd* parent, UINT id);

  QString GetPromptText();
  void ShowPromptIfEmpty(bool always);
  void ClearSearchText();
  void SelectAllText();
  bool HasSelection() const;
  void SelectPromptText();
  void Complete();
  // The first entry from start (wrapping once) whose text equals the text, with case; -1 for
  // none, an empty list and a start below -1.
  int FindStringExact(int start, const QString& text) const;

  bool IsCompletionOn() const { return m_complete; }
  // The grey the prompt is shown in.
  static constexpr COLORREF kPromptColor = 0x7F7F7F;
  bool ShowsPrompt() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The end of editing shows the prompt again in an empty field.
  BOOL OnReflectedNotify(NMHDR* header, LRESULT* result) override;

 private:
  QString EntryText(int index) const;

  QString m_prompt;
  bool m_complete = false;
  bool m_completing = false;
};
