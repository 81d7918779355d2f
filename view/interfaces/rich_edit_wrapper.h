// IRichEditWrapper: the view's in-place rich-text editor, as the text editing layer drives it.
//
// Rules: rectangles are page rectangles; the editor belongs to the view, which destroys it.
// UI thread only.
#pragma once

#include "core/zd/zd_types.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

class CAnnProp;
class CTextProperties;

struct IRichEditWrapper {
  virtual ~IRichEditWrapper() = default;
  // True when the point lies in the editor; with flag 1 the click is handled and the editor's
  // new page rectangle given.
  virtual bool HandleMouseDown(float x, float y, int flag, RECT* rect) = 0;
  // Colour, font and text-style values of the current character format; E_NOTIMPL for others.
  virtual HRESULT GetCharFormatProperty(CAnnProp& value) = 0;
  virtual HRESULT ApplyProperty(const CAnnProp& value) = 0;
  virtual void SelectAll() = 0;
  virtual bool CanUndo() = 0;
  virtual bool CanRedo() = 0;
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  // Sends the Delete key.
  virtual void DeleteSelection() = 0;
  // Selects the whole text, empties the editor's undo buffer and types the character over it
  // (deletes it for 0).
  virtual void TypeChar(char16_t character) = 0;
  // Hides the editor; its page rectangle, its zoom and, for a text that is not empty, the new
  // text (owned by the caller, else null).
  virtual void EndEdit(RECT* rect, float* zoom, CTextProperties** text) = 0;
  // -1 when the mouse is not over the editor's window, 0 when not handled.
  virtual int UpdateCursor() = 0;
  virtual void ShowToolbarHint() = 0;
  virtual void SetFocus() = 0;
  // Shows the window and gives it the focus.
  virtual void Show() = 0;
};
