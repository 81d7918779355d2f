// The rich edit control (window class "RichEdit20W"): its styles, messages, records and
// notifications, and the CRichEditCtrl wrapper (controls/rich_edit.cpp).
//
// Rules: the control's text and formats live in one rich-text control model (CRichEditControl,
// platform/win/rich_edit_control.h), the same model that lays out the text objects; a QTextEdit
// shows it and hands typing back to it. Positions count UTF-16 units, a paragraph break is one
// carriage return; WM_GETTEXT and GT_USECRLF give it as CR LF. Formats are CHARFORMAT2W and
// PARAFORMAT2 of rich_edit_formats.h (CHARFORMAT and PARAFORMAT are the same records here); a
// format read from a range keeps in its mask only the attributes every character (or paragraph)
// of the range shares. Each message that changes the text is one undo step; typing in a row is
// one. EN_CHANGE (ENM_CHANGE) follows every change of text or format, EN_REQUESTRESIZE
// (ENM_REQUESTRESIZE) every change of the content's height. The input method is not asked:
// EM_GETIMECOMPMODE answers from the window's input context (platform/ui/imm.h).
#pragma once

#include <QString>
#include <functional>

#include "platform/ui/controls/common.h"
#include "platform/ui/controls/edit.h"
#include "platform/win/rich_edit_formats.h"

class CRichEditControl;

constexpr const char16_t* RICHEDIT_CLASSW = u"RichEdit20W";

// The edit messages that the rich edit control answers besides those of edit.h.
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_GETLINE = 0x00C4;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;

// The rich edit messages.
constexpr UINT EM_CANPASTE = WM_USER + 50;
constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
constexpr UINT EM_GETPARAFORMAT = WM_USER + 61;
constexpr UINT EM_GETSELTEXT = WM_USER + 62;
constexpr UINT EM_HIDESELECTION = WM_USER + 63;
constexpr UINT EM_PASTESPECIAL = WM_USER + 64;
constexpr UINT EM_REQUESTRESIZE = WM_USER + 65;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
constexpr UINT EM_SETPARAFORMAT = WM_USER + 71;
constexpr UINT EM_STREAMIN = WM_USER + 73;
constexpr UINT EM_STREAMOUT = WM_USER + 74;
constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;
constexpr UINT EM_SETUNDOLIMIT = WM_USER + 82;
constexpr UINT EM_REDO = WM_USER + 84;
constexpr UINT EM_CANREDO = WM_USER + 85;
constexpr UINT EM_STOPGROUPTYPING = WM_USER + 88;
constexpr UINT EM_GETTEXTEX = WM_USER + 94;
constexpr UINT EM_GETTEXTLENGTHEX = WM_USER + 95;
constexpr UINT EM_SETTEXTEX = WM_USER + 97;
constexpr UINT EM_SETIMEOPTIONS = WM_USER + 106;
constexpr UINT EM_GETIMEOPTIONS = WM_USER + 107;
constexpr UINT EM_SETLANGOPTIONS = WM_USER + 120;
constexpr UINT EM_GETLANGOPTIONS = WM_USER + 121;
constexpr UINT EM_GETIMECOMPMODE = WM_USER + 122;
constexpr UINT EM_SETIMEMODEBIAS = WM_USER + 126;
constexpr UINT EM_GETIMEMODEBIAS = WM_USER + 127;
constexpr UINT EM_GETZOOM = WM_USER + 224;
constexpr UINT EM_SETZOOM = WM_USER + 225;

// Notifications: EN_CHANGE (edit.h) as WM_COMMAND, EN_REQUESTRESIZE as WM_NOTIFY with REQRESIZE.
constexpr UINT EN_REQUESTRESIZE = 0x0701;
// EM_SETEVENTMASK bits.
constexpr DWORD ENM_NONE = 0x00000000;
constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_REQUESTRESIZE = 0x00040000;

// EM_SETCHARFORMAT's and EM_GETCHARFORMAT's wParam: the default format, the selection (a word
// at an empty selection with SCF_WORD), or the whole text.
constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_WORD = 0x0002;
constexpr WPARAM SCF_ALL = 0x0004;

// A character range; cpMin 0 and cpMax -1 select everything, cpMin -1 removes the selection.
struct CHARRANGE {
  LONG cpMin = 0;
  LONG cpMax = 0;
};
struct TEXTRANGEW {
  CHARRANGE chrg;
  LPWSTR lpstrText = nullptr;  // room for the range and a zero
};
// EN_REQUESTRESIZE: the rectangle the content needs (the client width, the content's height).
struct REQRESIZE {
  NMHDR nmhdr;
  RECT rc{};
};

// EM_GETTEXTEX: the buffer's size in bytes, GT_ flags and the code page of the text (1200:
// UTF-16, 65001: UTF-8, else Windows-1252); answers the characters copied.
constexpr DWORD GT_DEFAULT = 0;
constexpr DWORD GT_USECRLF = 1;
constexpr DWORD GT_SELECTION = 2;
struct GETTEXTEX {
  DWORD cb = 0;
  DWORD flags = GT_DEFAULT;
  UINT codepage = 1200;
  LPCSTR lpDefaultChar = nullptr;
  BOOL* lpUsedDefChar = nullptr;
};
// EM_GETTEXTLENGTHEX.
constexpr DWORD GTL_DEFAULT = 0;
constexpr DWORD GTL_USECRLF = 1;
struct GETTEXTLENGTHEX {
  DWORD flags = GTL_DEFAULT;
  UINT codepage = 1200;
};
// EM_SETTEXTEX: the text (UTF-16 for code page 1200, else 8-bit; RTF when it starts "{\rtf")
// replaces everything or the selection; the undo steps go unless ST_KEEPUNDO.
constexpr DWORD ST_DEFAULT = 0;
constexpr DWORD ST_KEEPUNDO = 1;
constexpr DWORD ST_SELECTION = 2;
struct SETTEXTEX {
  DWORD flags = ST_DEFAULT;
  UINT codepage = 1200;
};

// EM_STREAMIN and EM_STREAMOUT (wParam: the format, lParam: the EDITSTREAM): the control calls
// the callback for bytes until it answers an error (non-zero) or no bytes; dwError holds that
// error afterwards. SF_TEXT is Windows-1252, with SF_UNICODE UTF-16. Both answer the characters
// moved (bytes for RTF). Streaming in RTF that cannot be read leaves the text as it was and sets
// dwError to the reader's failure.
constexpr WPARAM SF_TEXT = 0x0001;
constexpr WPARAM SF_RTF = 0x0002;
constexpr WPARAM SF_UNICODE = 0x0010;
constexpr WPARAM SFF_SELECTION = 0x8000;
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* read);
struct EDITSTREAM {
  DWORD_PTR dwCookie = 0;
  DWORD dwError = 0;
  EDITSTREAMCALLBACK pfnCallback = nullptr;
};

// EM_SETLANGOPTIONS bits.
constexpr DWORD IMF_AUTOKEYBOARD = 0x0001;
constexpr DWORD IMF_AUTOFONT = 0x0002;
constexpr DWORD IMF_DUALFONT = 0x0080;
// EM_GETIMECOMPMODE answers.
constexpr LRESULT ICM_NOTOPEN = 0;
constexpr LRESULT ICM_LEVEL3 = 1;

// The model of a rich edit window (null for any other window): readers may keep the pointer
// while the window lives.
const CRichEditControl* GetRichEditModel(HWND richEdit);
// Changes the model of a rich edit window as one undo step, then shows it and notifies the
// parent; false for any other window.
bool ChangeRichEditModel(HWND richEdit, const std::function<void(CRichEditControl&)>& change);

class CRichEditCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(RICHEDIT_CLASSW, u"", style, rect, parent, id);
  }
  void SetSel(LONG start, LONG end) {
    CHARRANGE range{start, end};
    SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  }
  void SetSel(CHARRANGE& range) { SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range)); }
  void GetSel(LONG& start, LONG& end) const {
    CHARRANGE range;
    SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    start = range.cpMin, end = range.cpMax;
  }
  void GetSel(CHARRANGE& range) const { SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range)); }
  void ReplaceSel(const QString& text, BOOL canUndo = FALSE);
  QString GetSelText() const;
  DWORD GetSelectionCharFormat(CHARFORMAT2W& format) const {
    return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
  }
  DWORD GetDefaultCharFormat(CHARFORMAT2W& format) const {
    return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
  }
  BOOL SetSelectionCharFormat(CHARFORMAT2W& format) {
    return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
  }
  BOOL SetDefaultCharFormat(CHARFORMAT2W& format) {
    return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
  }
  DWORD GetParaFormat(PARAFORMAT2& format) const {
    return static_cast<DWORD>(SendMessage(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format)));
  }
  BOOL SetParaFormat(PARAFORMAT2& format) {
    return static_cast<BOOL>(SendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format)));
  }
  DWORD GetEventMask() const { return static_cast<DWORD>(SendMessage(EM_GETEVENTMASK)); }
  DWORD SetEventMask(DWORD mask) { return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, mask)); }
  long GetTextLength() const { return static_cast<long>(SendMessage(WM_GETTEXTLENGTH)); }
  int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
  long LineFromChar(long index) const { return static_cast<long>(SendMessage(EM_EXLINEFROMCHAR, 0, index)); }
  int LineIndex(int line = -1) const { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line))); }
  int LineLength(int index = -1) const {
    return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(index)));
  }
  // The line's text, its break included, in at most maxLength units.
  int GetLine(int line, LPWSTR buffer, int maxLength) const;
  CPoint PosFromChar(UINT index) const {
    POINTL point;
    SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), static_cast<LPARAM>(index));
    return CPoint(point.x, point.y);
  }
  BOOL CanUndo() const { return static_cast<BOOL>(SendMessage(EM_CANUNDO)); }
  BOOL CanRedo() const { return static_cast<BOOL>(SendMessage(EM_CANREDO)); }
  BOOL Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
  BOOL Redo() { return static_cast<BOOL>(SendMessage(EM_REDO)); }
  void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
  UINT SetUndoLimit(UINT limit) { return static_cast<UINT>(SendMessage(EM_SETUNDOLIMIT, limit)); }
  void Cut() { SendMessage(WM_CUT); }
  void Copy() const { SendMessage(WM_COPY); }
  void Paste() { SendMessage(WM_PASTE); }
  void Clear() { SendMessage(WM_CLEAR); }
  BOOL CanPaste(UINT format = 0) const { return static_cast<BOOL>(SendMessage(EM_CANPASTE, format)); }
  BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
  void LimitText(long limit = 0) { SendMessage(EM_EXLIMITTEXT, 0, limit); }
  void RequestResize() { SendMessage(EM_REQUESTRESIZE); }
  long StreamIn(int format, EDITSTREAM& stream) {
    return static_cast<long>(SendMessage(EM_STREAMIN, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&stream)));
  }
  long StreamOut(int format, EDITSTREAM& stream) {
    return static_cast<long>(SendMessage(EM_STREAMOUT, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&stream)));
  }
  BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
  void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, modified); }
};
