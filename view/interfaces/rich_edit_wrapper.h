// IRichEditWrapper: the view's in-place rich-text editor, as the text editing layer drives it.
//
// Rules: the editor is reference counted and deletes itself at the last Release; the view's
// CreateTextEditor hands its caller one reference. Page points and rectangles are page units;
// MoveTo takes view client coordinates. QueryInterface answers E_NOTIMPL. UI thread only.
#pragma once

#include "core/zd/zd_types.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

class CAnnProp;
class CTextProperties;

struct IRichEditWrapper : public IUnknown {
  // False when the page point misses the frame and its handles; with track set the frame
  // follows the mouse first. The frame's page rectangle goes to pageRect when it is not null.
  virtual bool HandleMouseDown(int x, int y, bool track, RECT* pageRect) = 0;
  // Colour (0), lock flags (4), font (26), bullets (27) and alignment (28) of the selection;
  // E_NOTIMPL for other ids.
  virtual HRESULT GetSelectionProperty(CAnnProp& value) = 0;
  // Colour (0) or font (26) onto the selection; E_NOTIMPL for other ids.
  virtual HRESULT SetSelectionProperty(const CAnnProp& value) = 0;
  virtual void SelectAll() = 0;
  virtual bool CanUndo() = 0;
  virtual bool CanRedo() = 0;
  virtual bool Undo() = 0;
  virtual bool Redo() = 0;
  // Sends the Delete key.
  virtual void DeleteSelection() = 0;
  // Selects the whole text, empties the undo buffer and types the character over it (deletes
  // it for 0).
  virtual void ReplaceTextWithChar(char16_t character) = 0;
  // Hides the editor for good; its page rectangle and scale, and a new rich text owned by the
  // caller, or null when the text is empty.
  virtual CTextProperties* EndEdit(RECT* pageRect, float* scale) = 0;
  // TRUE inside the frame (the control sets its own cursor); else whether the frame set a
  // resize cursor for a handle under the mouse.
  virtual BOOL UpdateCursor() = 0;
  // Moves the editor's window to the client point, keeping its size.
  virtual void MoveTo(int x, int y) = 0;
  // Flashes the caption of the visible toolbar.
  virtual void FlashToolbar() = 0;
  virtual void SetFocus() = 0;
  // Shows the window and gives it the focus.
  virtual void Show() = 0;
};
