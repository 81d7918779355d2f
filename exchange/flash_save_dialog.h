// The hidden wait before a document holding Flash objects is written: every movie is asked to
// write its state into the document, and the dialog, never shown, polls twice a second until all
// have done so or ten polls (five seconds) have passed.
//
// Rules: DoModal answers 1 when every Flash object reported its state written, 3 when the time
// ran out first (1 wins when both hold at the tenth poll); objects that are no Flash annotation
// count as done. The objects are held (one reference each) until the dialog goes. The modal loop
// keeps messages flowing while the movies answer. UI thread only.
#pragma once

#include <vector>

#include "platform/com/unknown.h"
#include "platform/ui/dialog.h"

inline constexpr UINT kFlashSaveDialogTemplateId = 235;
inline constexpr INT_PTR kFlashSaveAllWritten = 1;
inline constexpr INT_PTR kFlashSaveTimedOut = 3;

// Registers template 235 with the program's resources (once).
void RegisterFlashSaveDialogTemplate();

class CFlashSaveDialog : public CDialog {
 public:
  CFlashSaveDialog(const std::vector<IUnknown*>& flashObjects, CWnd* parent = nullptr);
  ~CFlashSaveDialog() override;
  CFlashSaveDialog(const CFlashSaveDialog&) = delete;
  CFlashSaveDialog& operator=(const CFlashSaveDialog&) = delete;

  int TickCount() const { return m_ticks; }

 protected:
  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnWindowPosChanging(WINDOWPOS* position);

 private:
  bool AllWritten();

  std::vector<IUnknown*> m_objects;
  int m_ticks = 0;
  UINT_PTR m_timer = 0;
};
