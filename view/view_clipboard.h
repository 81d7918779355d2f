// The view's Cut, Copy and Paste: the Edit commands the main window hands the view when the side
// bar does not take them, on the selected objects of the page or, while a text is edited, on the
// editor's text.
//
// Rules: a copy puts the selected objects on the clipboard (the clipboard subsystem's data object
// of them); a cut is a copy and then the removal of the objects, one undo step ("Cut"). A paste
// takes what the clipboard holds onto the current page as one undo step ("Paste"), beside where
// the view last copied from (the page's top-left corner before any copy), and selects what it
// added. While a text is edited the three go to the
// editor's own Cut, Copy and Paste. Without a page object, a document or the clipboard subsystem,
// nothing happens (false). UI thread only.
#pragma once

class CWhiteboardView;

bool CopySelectionToClipboard(CWhiteboardView& view);
bool CutSelectionToClipboard(CWhiteboardView& view);
bool PasteFromClipboard(CWhiteboardView& view);
