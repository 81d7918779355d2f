// CMainToolbarState: what the view tells the main toolbar and asks of it — the screen-shade
// button's check, the colours the colour button shows, the colours it last chose and whether the
// toolbar sits at the bottom — kept by the main window, so the view has an answer while no
// toolbar exists and the toolbar, once there, follows through one listener.
//
// Rules: the frame owns it for its whole life. The listener hears every change the view makes
// (after the value is stored) and is not told about values it sets itself. Colours are 0x00BBGGRR,
// -1 no colour, -2 not applicable; nothing chosen answers false. UI thread only.
#pragma once

#include <functional>

#include "platform/win/types.h"

class CMainToolbarState {
 public:
  // What changed, for the listener.
  enum class Change { ScreenShade, ShownColors };
  using Listener = std::function<void(Change)>;

  // The toolbar listens here (one listener; an empty one stops it).
  void SetListener(Listener listener) { m_listener = std::move(listener); }

  // The view: the screen-shade button's check and the colours the colour button shows.
  void SetScreenShadeChecked(bool checked);
  bool IsScreenShadeChecked() const { return m_screenShade; }
  void ShowColors(LONG outline, LONG fill);
  LONG ShownOutline() const { return m_outline; }
  LONG ShownFill() const { return m_fill; }

  // The toolbar's colour button: the colours it chose, set before it sends its command.
  void SetChosenColors(LONG outline, LONG fill);
  void ClearChosenColors() { m_hasChoice = false; }
  // The chosen colours; false when the button has none to give.
  bool GetChosenColors(LONG* outline, LONG* fill) const;

 private:
  void Tell(Change change) const {
    if (m_listener) m_listener(change);
  }

  Listener m_listener;
  bool m_screenShade = false;
  LONG m_outline = -2;
  LONG m_fill = -2;
  bool m_hasChoice = false;
  LONG m_chosenOutline = -2;
  LONG m_chosenFill = -2;
};
