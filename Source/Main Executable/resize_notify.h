// IResizeNotify: told by a bar of the main window (the toolbar, the side bar) that it moved or
// changed size, so that the window lays out its parts again.
//
// Rules: the main window implements it; callers keep a pointer they do not own. UI thread only.
#pragma once

struct IResizeNotify {
  virtual ~IResizeNotify() = default;
  // The toolbar moved between the top and the bottom.
  virtual void OnResizeDone() = 0;
  // The side bar changed its width, side or state; 1 also gives the focus back to the view.
  virtual void OnResize(int focusView) = 0;
};
