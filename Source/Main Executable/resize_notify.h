// IResizeNotify: told by a bar of the main window (the toolbar, the side bar) that it moved or
// changed size, so that the window lays out its parts again.
//
// Rules: the main window implements it; callers keep a pointer they do not own. UI thread only.
#pragma once

struct IResizeNotify {
  virtual ~IResizeNotify() = default;
  virtual void OnResizeDone() = 0;
};
