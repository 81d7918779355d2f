// The OLE clipboard and OLE drag and drop, over Qt's clipboard and drags: OleSetClipboard,
// OleGetClipboard, OleFlushClipboard, OleIsCurrentClipboard; the drop source and drop target
// interfaces, RegisterDragDrop and RevokeDragDrop per window, and DoDragDrop.
//
// Rules: only the UI thread calls these. The clipboard holds a reference to the data object set
// on it and renders each format only when a reader asks (platform/com/mime_data_object.h says
// which MIME types other programs see: files as text/uri-list, pictures as image/png). Within
// this process OleGetClipboard and a drop answer the very data object that was set or dragged,
// so private formats stay exact and never need a MIME form; from other programs they answer a
// read-only data object over what was offered, which a target may keep. A drop reaches the
// registered target of the window under the cursor or of its nearest ancestor that has one. A
// drag on a window system runs Qt's drag loop; while a CDragScript lives, and on Qt's offscreen
// and minimal platforms (where no drag can run), DoDragDrop instead drops where the script says or
// is cancelled at once.
#pragma once

#include <vector>

#include "platform/com/data_object.h"
#include "platform/ui/winuser.h"

// Effects of a drop; DROPEFFECT_SCROLL is the target's own (it scrolls), never a result.
constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;
constexpr DWORD DROPEFFECT_SCROLL = 0x80000000;

constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102u);
constexpr HRESULT CLIPBRD_E_CANT_OPEN = static_cast<HRESULT>(0x800401D0u);

// The key state of drag and drop: MK_LBUTTON, MK_RBUTTON, MK_SHIFT, MK_CONTROL, MK_MBUTTON and
// MK_ALT (0x20).
constexpr DWORD MK_ALT = 0x0020;

struct IDropSource : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{00000121-0000-0000-C000-000000000046}");
  // S_OK goes on, DRAGDROP_S_DROP drops, DRAGDROP_S_CANCEL cancels.
  virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
  // DRAGDROP_S_USEDEFAULTCURSORS, or S_OK when the source set the cursor itself.
  virtual HRESULT GiveFeedback(DWORD effect) = 0;
};

// Points are screen coordinates; effect holds the source's allowed effects on the way in and the
// target's choice on the way out.
struct IDropTarget : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{00000122-0000-0000-C000-000000000046}");
  virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
};

// Puts the data object on the clipboard (null empties it if the clipboard is ours).
HRESULT OleSetClipboard(IDataObject* data);
// The clipboard's content as a data object (a new reference); S_OK with an empty object when the
// clipboard is empty.
HRESULT OleGetClipboard(IDataObject** data);
// Renders every format of our data object onto the clipboard and lets the object go, so that
// its content stays when the object (or the program) is gone.
HRESULT OleFlushClipboard();
// S_OK when the data object is the one on the clipboard, else S_FALSE.
HRESULT OleIsCurrentClipboard(IDataObject* data);

// The Win32 clipboard calls over the same clipboard, for global-memory formats. Between
// OpenClipboard and CloseClipboard, EmptyClipboard starts new content that SetClipboardData fills
// (the clipboard owns the block from then on; other handles are refused with null) and
// CloseClipboard publishes it rendered, as OleFlushClipboard leaves content; GetClipboardData
// answers a block the clipboard owns until CloseClipboard.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

// The window's drops go to the target (a reference is held until RevokeDragDrop or the window's
// end).
HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
HRESULT RevokeDragDrop(HWND window);
// Runs a drag of the data; *effect is what the target did (DROPEFFECT_NONE when cancelled).
// DRAGDROP_S_DROP or DRAGDROP_S_CANCEL. In Qt's drag loop the source is asked QueryContinueDrag
// once before it starts (Qt watches the button and Escape itself) and GiveFeedback whenever the
// effect changes; a drop that the target refuses reads as cancelled there.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowedEffects, DWORD* effect);

// A scripted drop: the window it lands on, the screen point and the key state held (without
// MK_LBUTTON, which the drag adds while it moves).
struct CScriptedDrop {
  HWND window = nullptr;
  POINT point{};
  DWORD keyState = 0;
  bool escape = false;  // the person presses Escape instead of dropping
};
// While one lives, each DoDragDrop takes the next scripted drop; with none left it is cancelled
// and counted.
class CDragScript {
 public:
  explicit CDragScript(std::vector<CScriptedDrop> drops);
  ~CDragScript();
  CDragScript(const CDragScript&) = delete;
  CDragScript& operator=(const CDragScript&) = delete;
  int Unanswered() const { return m_unanswered; }

 private:
  friend HRESULT DoDragDrop(IDataObject*, IDropSource*, DWORD, DWORD*);
  std::vector<CScriptedDrop> m_drops;
  size_t m_next = 0;
  int m_unanswered = 0;
  CDragScript* m_previous;
};
