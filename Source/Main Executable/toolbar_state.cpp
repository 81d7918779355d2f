// The main toolbar's state as the view sets and asks it.
#include "Source/Main Executable/toolbar_state.h"

void CMainToolbarState::SetScreenShadeChecked(bool checked) {
  m_screenShade = checked;
  // Told after the value is stored, so a listener that reads it back gets the new one.
  Tell(Change::ScreenShade);
}

void CMainToolbarState::ShowColors(LONG outline, LONG fill) {
  m_outline = outline;
  m_fill = fill;
  Tell(Change::ShownColors);
}

void CMainToolbarState::SetChosenColors(LONG outline, LONG fill) {
  m_hasChoice = true;
  m_chosenOutline = outline;
  m_chosenFill = fill;
}

bool CMainToolbarState::GetChosenColors(LONG* outline, LONG* fill) const {
  // On false neither output is written, so the caller's values stay as they were.
  if (!m_hasChoice || !outline || !fill) return false;
  *outline = m_chosenOutline;
  *fill = m_chosenFill;
  return true;
}
