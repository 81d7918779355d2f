// IChangeNotifier: how a property panel tells the properties dialog about one edit.
//
// Rules: every edit is reported at once, inside the panel's message handling, as a typed property
// value the receiver copies (the value lives on the panel's stack). Redraw asks the receiver to
// repaint what shows the edited object; the panels always ask. UI thread only.
#pragma once

class CAnnProp;

struct IChangeNotifier {
  virtual void OnChange(const CAnnProp& value, bool redraw) = 0;

 protected:
  ~IChangeNotifier() = default;
};
