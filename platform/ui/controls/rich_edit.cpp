// The "RichEdit20W" control: the rich-text control model (platform/win/rich_edit_control.h) is
// the truth of the text; a QTextEdit shows it (FillTextDocument after every change the program
// makes) and what the user types there goes back into the model as the difference between the
// two texts. Qt's own undo and rich-text pasting are off, so undo steps and pasted formats are
// the model's alone.
#include "platform/ui/controls/rich_edit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui/controls/control_base.h"
#include "platform/ui/imm.h"
#include "platform/win/rich_edit_control.h"
#include "platform/win/rtf.h"
#include "platform/win/text.h"

namespace platform::ui::detail {
namespace {

constexpr int kDefaultUndoLimit = 100;
constexpr int kDefaultTextLimit = 32767;
// Streams from outside stop here: the RTF reader's own bound on text, in bytes of RTF.
constexpr size_t kMaxStreamBytes = size_t{64} << 20;
constexpr const char* kRtfMime = "text/rtf";

// The model counts a break as one unit, outside callers of WM_GETTEXT as two, so lengths differ:
// "a\rb" has 3 units here and 4 after the conversion. Positions in the model must not be used as
// indexes into the converted text.
QString WithCrLf(QString text) { return text.replace(u'\r', QStringLiteral("\r\n")); }

// The text of the document as the model keeps it: paragraph breaks as carriage returns.
QString DocumentText(const QTextDocument& document) {
  // The raw text has one unit for each position of the document, and the loop below swaps
  // separators one for one. That keeps QTextCursor positions and model positions interchangeable,
  // which the selection and caret code relies on.
  QString text = document.toRawText();
  for (QChar& c : text)
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\r';
  return text;
}

// Text in a code page: UTF-16 (1200), UTF-8 (65001) or Windows-1252.
std::string Encode(const QString& text, UINT codePage) {
  if (codePage == 1200) return std::string(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  if (codePage == 65001) return text.toStdString();
  return platform::Utf16ToAnsi(platform::U16(text));
}
QString Decode(std::string_view bytes, UINT codePage) {
  if (codePage == 1200)
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()),
                              static_cast<qsizetype>(bytes.size() / 2));
  if (codePage == 65001) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return platform::QStr(platform::AnsiToUtf16(bytes));
}

// Keeps two copies of the text in step. Changes by the program go to m_model first and then
// through Changed and Show into m_edit; typing goes the other way, from m_edit's contentsChanged
// through UserEdited into m_model. m_quiet marks the first direction, so that filling the document
// is not taken for typing. A new operation that edits the model should call Checkpoint, make the
// change, then call Changed, in that order.
class CRichEdit final : public CControlBase {
 public:
  CRichEdit(CWindow* w, QWidget* parent) : CControlBase(w), m_edit(new QTextEdit(parent)), m_model(0, 0, w->style) {
    const bool framed = (Style() & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE);
    m_edit->setFrameShape(framed ? QFrame::StyledPanel : QFrame::NoFrame);
    m_edit->setAcceptRichText(false);
    // Undo must come from the model alone: a step undone inside the document would reach
    // UserEdited as a fresh edit and be recorded as a new step.
    m_edit->document()->setUndoRedoEnabled(false);
    m_edit->setLineWrapMode(m_model.Wraps() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    m_edit->setVerticalScrollBarPolicy((Style() & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_edit->setHorizontalScrollBarPolicy((Style() & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // A single-line control lets Tab move the focus; a multiline one takes it as text.
    m_edit->setTabChangesFocus(!(Style() & ES_MULTILINE));
    m_model.SetUndoLimit(kDefaultUndoLimit);
    if (!w->title.isEmpty()) m_model.InsertText(0, w->title);
    // The first fill comes before the signals are connected, and the window's title is already in
    // the model, so the initial text is neither an edit by the user nor a reason for EN_CHANGE.
    Show();
    QObject::connect(m_edit->document(), &QTextDocument::contentsChanged, m_edit, [this] { UserEdited(); });
    QObject::connect(m_edit, &QTextEdit::cursorPositionChanged, m_edit, [this] { CaretMoved(); });
    StyleChanged(0);
  }
  QWidget* Widget() const override { return m_edit; }
  std::vector<QWidget*> InputWidgets() override { return {m_edit, m_edit->viewport()}; }
  WORD FocusCode(bool gained) const override { return gained ? EN_SETFOCUS : EN_KILLFOCUS; }
  void StyleChanged(DWORD) override { m_edit->setReadOnly((Style() & ES_READONLY) != 0); }

  // Brings the layout size up to date before handing the model out, so that line and height
  // queries match the widget. A caller that keeps the pointer across a resize sees the old layout
  // until the next message or the next call here.
  const CRichEditControl& Model() {
    SyncSize();
    return m_model;
  }
  // Checkpoint before the callback makes everything the callback does one undo step. The callback
  // gets the bare model, so the view and the parent learn of its work from Changed afterwards.
  void Change(const std::function<void(CRichEditControl&)>& change) {
    m_model.Checkpoint();
    change(m_model);
    Changed();
  }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Lines wrap at the model's width, so line numbers, line starts and positions are right only
    // after the model has the viewport's present size. Doing it here covers every message handled
    // below.
    SyncSize();
    switch (message) {
      case WM_SETTEXT: {
        // The window's default handling gets the text too, before the model does. Put runs through
        // Changed, which sets m_modified, hence the reset after it: text set by the program counts
        // as unmodified.
        DefWindowProcW(Handle(), message, wParam, lParam);
        Put(platform::QStr(reinterpret_cast<LPCWSTR>(lParam)), false, false);
        m_modified = false;
        return TRUE;
      }
      case WM_GETTEXT: return CopyText(WithCrLf(Text()), reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
      case WM_GETTEXTLENGTH: return WithCrLf(Text()).size();
      case EM_GETTEXTEX: return GetTextEx(reinterpret_cast<const GETTEXTEX*>(wParam), reinterpret_cast<LPSTR>(lParam));
      case EM_GETTEXTLENGTHEX: {
        const auto* request = reinterpret_cast<const GETTEXTLENGTHEX*>(wParam);
        return (request && (request->flags & GTL_USECRLF)) ? WithCrLf(Text()).size() : Text().size();
      }
      case EM_SETTEXTEX: return SetTextEx(reinterpret_cast<const SETTEXTEX*>(wParam), reinterpret_cast<LPCSTR>(lParam));
      case EM_GETSEL: {
        auto [start, end] = Selection();
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        // The packed answer has 16 bits for each end, so a position above 65535 comes back whole
        // only through the two pointers. Either pointer may be null.
        return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
      }
      case EM_SETSEL: return SetSelection(static_cast<LONG>(wParam), static_cast<LONG>(lParam));
      case EM_EXGETSEL: {
        auto [start, end] = Selection();
        if (auto* range = reinterpret_cast<CHARRANGE*>(lParam)) *range = CHARRANGE{start, end};
        return 0;
      }
      case EM_EXSETSEL: {
        const auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
        return range ? SetSelection(range->cpMin, range->cpMax) : 0;
      }
      case EM_GETSELTEXT: {
        auto [start, end] = Selection();
        const QString text = m_model.GetTextRange(start, end);
        return CopyText(text, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(text.size()) + 1);
      }
      case EM_GETTEXTRANGE: {
        auto* range = reinterpret_cast<TEXTRANGEW*>(lParam);
        if (!range || !range->lpstrText) return 0;
        // A negative cpMax stands for the end of the text: cpMin 3 and cpMax -1 in a text of 10
        // gives units 3 to 10.
        const LONG end = range->chrg.cpMax < 0 ? m_model.GetTextLength() : range->chrg.cpMax;
        const QString text = m_model.GetTextRange(range->chrg.cpMin, end);
        return CopyText(text, range->lpstrText, static_cast<int>(text.size()) + 1);
      }
      case EM_REPLACESEL: ReplaceSelection(platform::QStr(reinterpret_cast<LPCWSTR>(lParam))); return 0;
      case WM_CLEAR: ReplaceSelection(QString()); return 0;
      case WM_CUT:
        Copy();
        ReplaceSelection(QString());
        return 0;
      case WM_COPY: Copy(); return 0;
      case WM_PASTE: Paste(); return 0;
      case EM_PASTESPECIAL: Paste(); return 0;
      case EM_CANPASTE: {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && (data->hasText() || data->hasFormat(kRtfMime));
      }
      case EM_GETCHARFORMAT: return GetCharFormat(wParam, reinterpret_cast<CHARFORMAT2W*>(lParam));
      case EM_SETCHARFORMAT: return SetCharFormat(wParam, reinterpret_cast<const CHARFORMAT2W*>(lParam));
      case EM_GETPARAFORMAT: {
        auto* format = reinterpret_cast<PARAFORMAT2*>(lParam);
        if (!format) return 0;
        auto [start, end] = Selection();
        // The assignment below overwrites the whole record, cbSize included, so the caller's value
        // is saved and put back. The returned mask tells which attributes hold for the whole
        // selection.
        const UINT size = format->cbSize;
        *format = m_model.GetRangeParaFormat(start, end);
        format->cbSize = size;
        return format->dwMask;
      }
      case EM_SETPARAFORMAT: {
        const auto* format = reinterpret_cast<const PARAFORMAT2*>(lParam);
        if (!format) return FALSE;
        auto [start, end] = Selection();
        m_model.Checkpoint();
        m_model.SetParaFormat(start, end, *format);
        Changed();
        return TRUE;
      }
      case EM_SETEVENTMASK: {
        const DWORD old = m_eventMask;
        m_eventMask = static_cast<DWORD>(lParam);
        return old;
      }
      case EM_GETEVENTMASK: return m_eventMask;
      case EM_UNDO:
      case WM_UNDO: return UndoOrRedo(true);
      case EM_REDO: return UndoOrRedo(false);
      case EM_CANUNDO: return m_model.CanUndo();
      case EM_CANREDO: return m_model.CanRedo();
      case EM_EMPTYUNDOBUFFER: m_model.EmptyUndoBuffer(); return 0;
      case EM_STOPGROUPTYPING: m_model.StopGroupTyping(); return 0;
      case EM_SETUNDOLIMIT:
        // wParam is unsigned and may be wider than int; clamping first keeps a huge limit from
        // turning negative in the cast. The answer is the limit the model then reports.
        m_model.SetUndoLimit(static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)));
        return m_model.GetUndoLimit();
      case EM_POSFROMCHAR: {
        auto* point = reinterpret_cast<POINTL*>(wParam);
        if (!point) return 0;
        const QPointF p = m_model.PosFromChar(static_cast<int>(lParam));
        // The model measures from the top of the content and the caller wants client coordinates,
        // so the scroll offsets come off: a character at y 250 with the view scrolled by 200 is at
        // 50. Characters scrolled out above get negative values.
        point->x = static_cast<LONG>(std::floor(p.x())) - m_edit->horizontalScrollBar()->value();
        point->y = static_cast<LONG>(std::floor(p.y())) - m_edit->verticalScrollBar()->value();
        return 0;
      }
      case EM_CHARFROMPOS: {
        const auto* point = reinterpret_cast<const POINTL*>(lParam);
        return point ? m_edit->cursorForPosition(QPoint(point->x, point->y)).position() : 0;
      }
      case EM_GETLINECOUNT: return m_model.GetLineCount();
      case EM_LINEFROMCHAR: return m_model.LineFromChar(CharOrCaret(static_cast<LONG>(wParam)));
      case EM_EXLINEFROMCHAR: return m_model.LineFromChar(CharOrCaret(static_cast<LONG>(lParam)));
      case EM_LINEINDEX: {
        const LONG line = static_cast<LONG>(wParam);
        // A negative index means the line with the caret, so its number is looked up first.
        return m_model.LineIndex(line < 0 ? m_model.LineFromChar(CaretPosition()) : line);
      }
      case EM_LINELENGTH: {
        const int line = m_model.LineFromChar(CharOrCaret(static_cast<LONG>(wParam)));
        return m_model.LineIndex(line) < 0 ? 0 : LineText(line, false).size();
      }
      case EM_GETLINE: {
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        if (!buffer || static_cast<LONG>(wParam) < 0 || static_cast<int>(wParam) >= m_model.GetLineCount()) return 0;
        const QString text = LineText(static_cast<int>(wParam), true);
        // On entry the buffer's first WORD holds its capacity in units. It has to be read before
        // the copy, which overwrites it; a line of 12 units with a capacity of 8 gives 8.
        const int n = std::min<int>(static_cast<int>(text.size()), *reinterpret_cast<const WORD*>(buffer));
        std::copy(text.utf16(), text.utf16() + n, buffer);  // no terminating zero, as the control does
        return n;
      }
      case EM_GETFIRSTVISIBLELINE: return m_model.LineFromChar(m_edit->cursorForPosition(QPoint(0, 0)).position());
      case EM_SCROLLCARET: m_edit->ensureCursorVisible(); return 0;
      case EM_SETZOOM: return SetZoom(static_cast<int>(wParam), static_cast<int>(lParam));
      case EM_GETZOOM:
        if (wParam) *reinterpret_cast<int*>(wParam) = m_zoom[0];
        if (lParam) *reinterpret_cast<int*>(lParam) = m_zoom[1];
        return TRUE;
      case EM_REQUESTRESIZE:
        // Forgetting the last height sent makes RequestResize notify even when the height has not
        // changed. Without ENM_REQUESTRESIZE in the event mask nothing is sent.
        m_sentHeight = -1;
        RequestResize();
        return 0;
      case EM_STREAMIN: return StreamIn(wParam, reinterpret_cast<EDITSTREAM*>(lParam));
      case EM_STREAMOUT: return StreamOut(wParam, reinterpret_cast<EDITSTREAM*>(lParam));
      case EM_SETREADONLY:
        // The style bit is the one place the read-only state is kept: Paste tests it, and
        // StyleChanged copies it to the widget.
        m_window->style = wParam ? (m_window->style | ES_READONLY) : (m_window->style & ~ES_READONLY);
        StyleChanged(0);
        return TRUE;
      case EM_GETMODIFY: return m_modified;
      case EM_SETMODIFY: m_modified = wParam != 0; return 0;
      // Zero or a negative value selects 65536. The limit is checked in UserEdited, so it holds
      // back typing; text already longer than a new limit stays.
      case EM_EXLIMITTEXT: m_limit = lParam > 0 ? static_cast<int>(lParam) : 65536; return 0;
      case EM_LIMITTEXT: m_limit = wParam ? static_cast<int>(wParam) : 65536; return 0;
      case EM_GETLIMITTEXT: return m_limit;
      case EM_SETBKGNDCOLOR: {
        const COLORREF old = m_background;
        m_background = wParam ? GetSysColor(COLOR_WINDOW) : static_cast<COLORREF>(lParam);
        QPalette palette = m_edit->palette();
        // A COLORREF has red in the low byte, then green, then blue: 0x0000FF is pure red. QColor
        // takes the three in red, green, blue order.
        palette.setColor(QPalette::Base,
                         QColor(m_background & 0xFF, (m_background >> 8) & 0xFF, (m_background >> 16) & 0xFF));
        m_edit->setPalette(palette);
        return old;
      }
      case EM_HIDESELECTION: return 0;
      case EM_SETLANGOPTIONS: m_langOptions = static_cast<DWORD>(lParam); return TRUE;
      case EM_GETLANGOPTIONS: return m_langOptions;
      // The input method's state is the window's input context; nothing more is known of it.
      case EM_GETIMECOMPMODE: {
        HIMC context = ImmGetContext(Handle());
        const BOOL open = ImmGetOpenStatus(context);
        ImmReleaseContext(Handle(), context);
        return open ? ICM_LEVEL3 : ICM_NOTOPEN;
      }
      case EM_SETIMEOPTIONS: return TRUE;
      case EM_GETIMEOPTIONS: return 0;
      case EM_SETIMEMODEBIAS: return static_cast<LRESULT>(wParam);
      case EM_GETIMEMODEBIAS: return 0;
      // Redrawing off keeps the shown text as it is while the program changes it in steps.
      case WM_SETREDRAW:
        m_edit->setUpdatesEnabled(wParam != 0);
        if (wParam) m_edit->viewport()->update();
        return 0;
      case WM_KEYDOWN:
        // The shortcuts are taken before the default handling, so that undo, cut, copy and paste
        // work on the model and its formats instead of on the plain document.
        if (Shortcut(static_cast<UINT>(wParam))) return 0;
        return Default(message, wParam, lParam);
      default: return Default(message, wParam, lParam);
    }
  }

 private:
  QString Text() const { return m_model.GetTextRange(0, m_model.GetTextLength()); }

  // The model lays out at the width the text is shown at.
  void SyncSize() {
    const QSize size = m_edit->viewport()->size();
    if (size.width() != m_model.GetWidth() || size.height() != m_model.GetHeight())
      m_model.SetSize(size.width(), size.height());
  }

  std::pair<LONG, LONG> Selection() const {
    const QTextCursor c = m_edit->textCursor();
    return {c.selectionStart(), c.selectionEnd()};
  }
  int CaretPosition() const { return m_edit->textCursor().position(); }
  int CharOrCaret(LONG index) const { return index < 0 ? CaretPosition() : static_cast<int>(index); }
  // Anchor and position are set separately because the caret may be at either end of the
  // selection. Both are clamped to the model's length, so the document must already show the model
  // when this runs with a new text. The quiet guard keeps CaretMoved from treating the move as the
  // user's.
  void Select(int anchor, int position) {
    CQuiet quiet(m_quiet);
    const int length = m_model.GetTextLength();
    QTextCursor c = m_edit->textCursor();
    c.setPosition(std::clamp(anchor, 0, length));
    c.setPosition(std::clamp(position, 0, length), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(c);
    ShowInsertionFormat();
  }
  // Applies the message's conventions for special values. In a text of 10 units, 0 and -1 select 0
  // to 10, and 4 and 50 select 4 to 10; a negative start collapses the selection to its end. The
  // caret move ends the current run of typing, so the next character starts a new undo step.
  // Answers the end actually used.
  LRESULT SetSelection(LONG start, LONG end) {
    const LONG length = m_model.GetTextLength();
    if (start < 0) {
      start = end = Selection().second;  // no selection: the caret goes to the selection's end
    } else {
      if (end < 0 || end > length) end = length;
      start = std::min(start, length);
    }
    Select(start, end);
    m_model.StopGroupTyping();
    return end;
  }

  // The line's characters; with the break when asked.
  QString LineText(int line, bool withBreak) const {
    const int start = m_model.LineIndex(line);
    int end = m_model.LineEnd(line);
    // A line broken by wrapping has no carriage return at its end, so the last unit is checked
    // before it is dropped; the start check covers an empty line.
    if (!withBreak && end > start && m_model.GetTextRange(end - 1, end) == u"\r") --end;
    return m_model.GetTextRange(start, end);
  }

  // The document shows the model again; the selection stays where it was.
  void Show() {
    CQuiet quiet(m_quiet);
    // Anchor and caret are taken as numbers before the fill, because rewriting the document moves
    // its cursors. If the new text is shorter, Select clamps them.
    const QTextCursor old = m_edit->textCursor();
    const int anchor = old.anchor(), position = old.position();
    m_model.FillTextDocument(*m_edit->document());
    Select(anchor, position);
  }
  // What the user types next at the caret takes the model's format there. (With a selection Qt
  // would set the format on the selected text; typing over it takes the first one's anyway.)
  void ShowInsertionFormat() {
    // Formats are set under the quiet guard below, since a format change on the document can raise
    // the same signals as typing.
    if (m_edit->textCursor().hasSelection()) return;
    CQuiet quiet(m_quiet);
    const CHARFORMAT2W format = m_model.InsertionFormat(Selection().first);
    m_edit->setCurrentCharFormat(ShownCharFormat(format, m_model.GetZoom()));
  }

  // After a change of the model: show it, tell the parent.
  void Changed() {
    // Undo, redo and format changes come through here as well, so they too set the modified flag.
    // The view is refreshed before the parent is told, so a handler of EN_CHANGE that queries the
    // control finds the new state.
    m_modified = true;
    Show();
    if (m_eventMask & ENM_CHANGE) NotifyParentCommand(m_window, EN_CHANGE);
    RequestResize();
  }
  void RequestResize() {
    if (!(m_eventMask & ENM_REQUESTRESIZE)) return;
    const int height = static_cast<int>(std::ceil(m_model.ContentHeight()));
    if (height == m_sentHeight) return;
    // The height is stored before the notification goes out: if the parent answers by resizing or
    // editing and this runs again, an equal height stops at the test above instead of notifying in
    // a loop.
    m_sentHeight = height;
    REQRESIZE request;
    request.nmhdr.code = EN_REQUESTRESIZE;
    request.rc = RECT{0, 0, m_edit->viewport()->width(), height};
    NotifyParent(m_window, &request.nmhdr);
  }

  // The user changed the document: the same change goes into the model.
  void UserEdited() {
    if (m_quiet) return;
    const QString now = DocumentText(*m_edit->document());
    const QString before = Text();
    qsizetype prefix = 0;
    const qsizetype common = std::min(now.size(), before.size());
    while (prefix < common && now[prefix] == before[prefix]) ++prefix;
    // The suffix may not reach into the prefix. From "aa" to "aaa" the prefix is 2; counting 2
    // again from the end would make the removed length -2.
    qsizetype suffix = 0;
    while (suffix < common - prefix && now[now.size() - 1 - suffix] == before[before.size() - 1 - suffix]) ++suffix;
    const int start = static_cast<int>(prefix);
    const int removed = static_cast<int>(before.size() - prefix - suffix);
    const QString added = now.mid(prefix, now.size() - prefix - suffix);
    if (removed == 0 && added.isEmpty()) return;  // formats only: ours
    // Only growth is refused: a text of 40000 units put in by the program can still be shortened
    // by hand under a limit of 32767. Show restores the document from the model, which has not
    // been touched yet.
    if (now.size() > m_limit && now.size() > before.size()) {
      Show();  // over the limit: the typing is refused
      return;
    }
    // One character more is typing; the model joins it to the typing before it.
    const bool typing = removed == 0 && added.size() == 1 && added != u"\r";
    // The checkpoint has to come before the deletion and insertion, so that undo returns to the
    // text as it was before both. The document already shows the result, so Changed, which would
    // refill it, is not called.
    m_model.Checkpoint(typing);
    m_model.DeleteText(start, start + removed);
    m_model.InsertText(start, added);
    // After a typed character the caret stands here, so CaretMoved sees typing in a row and leaves
    // the group open.
    m_typedEnd = start + static_cast<int>(added.size());
    m_modified = true;
    if (m_eventMask & ENM_CHANGE) NotifyParentCommand(m_window, EN_CHANGE);
    RequestResize();
  }
  void CaretMoved() {
    // The caret moves before the document reports a change: the change decides.
    if (m_quiet || m_edit->document()->characterCount() - 1 != m_model.GetTextLength()) return;
    // A caret anywhere but where the last typing ended means the user went elsewhere, so the next
    // character begins a new undo step.
    if (CaretPosition() != m_typedEnd) {
      m_model.StopGroupTyping();
      m_typedEnd = CaretPosition();
    }
    ShowInsertionFormat();
  }

  // The text or content replaces the selection; the caret follows it.
  template <class T>
  void ReplaceSelection(const T& what) {
    auto [start, end] = Selection();
    // The length left once the selection is gone. What was inserted is measured against it
    // afterwards, which works for text and rich content alike: a text of 10 with 2 to 5 selected
    // keeps 7; if it is 11 long after the insertion, 4 units came in and the caret goes to 6.
    const int kept = m_model.GetTextLength() - (end - start);
    m_model.Checkpoint();
    m_model.DeleteText(start, end);
    Insert(start, what);
    const int after = start + (m_model.GetTextLength() - kept);
    Changed();
    // Has to follow Changed: its Show puts the old selection back, and only then does the document
    // have the new length to place the caret in.
    Select(after, after);
  }
  void Insert(int position, const QString& text) { m_model.InsertText(position, text); }
  void Insert(int position, const CRichTextContent& content) { m_model.InsertContent(position, content); }
  // ... or replaces everything, where the undo steps go unless kept.
  template <class T>
  void Put(const T& what, bool selection, bool keepUndo) {
    // Replacing everything is a replacement of a selection that covers the whole text, so both
    // cases share one path.
    if (!selection) Select(0, m_model.GetTextLength());
    ReplaceSelection(what);
    if (selection) return;
    // ReplaceSelection has just recorded a step of its own, so the buffer is emptied after it;
    // emptying it earlier would leave that step behind.
    if (!keepUndo) m_model.EmptyUndoBuffer();
    m_typedEnd = -1;
    Select(0, 0);
  }

  LRESULT GetCharFormat(WPARAM which, CHARFORMAT2W* format) {
    if (!format) return 0;
    const UINT size = format->cbSize;
    if (which & SCF_SELECTION) {
      auto [start, end] = Selection();
      *format = m_model.GetRangeCharFormat(start, end);
    } else {
      *format = m_model.DefaultCharFormat();
      // The default format has no range to compare, so the mask is the fixed set CFM_KEPT and not
      // the attributes shared by a selection.
      format->dwMask = CFM_KEPT;
    }
    format->cbSize = size;
    return format->dwMask;
  }
  LRESULT SetCharFormat(WPARAM which, const CHARFORMAT2W* format) {
    if (!format) return FALSE;
    // SCF_ALL is tested first and wins over SCF_SELECTION. SCF_DEFAULT is 0 and cannot be tested
    // as a bit, so it is what remains when neither is set. SCF_ALL changes the default format too,
    // besides the existing text.
    if (which & SCF_ALL) {
      m_model.Checkpoint();
      m_model.SetCharFormat(0, m_model.GetTextLength(), *format);
      m_model.ApplyDefaultCharFormat(*format);
    } else if (which & SCF_SELECTION) {
      auto [start, end] = Selection();
      // SCF_WORD matters just for a bare caret; a real selection is formatted exactly as it
      // stands.
      if (start == end && (which & SCF_WORD)) std::tie(start, end) = WordAt(start);
      m_model.Checkpoint();
      m_model.SetCharFormat(start, end, *format);
    } else {
      m_model.ApplyDefaultCharFormat(*format);
    }
    Changed();
    return TRUE;
  }
  // Letters and digits on both sides of the position make the word. In "ab cd" position 4 gives 3
  // to 5, and position 2, right behind the "b", gives 0 to 2. Between two other characters the
  // range is empty.
  std::pair<LONG, LONG> WordAt(int position) const {
    const QString text = Text();
    int start = position, end = position;
    while (start > 0 && text[start - 1].isLetterOrNumber()) --start;
    while (end < text.size() && text[end].isLetterOrNumber()) ++end;
    return {start, end};
  }

  LRESULT UndoOrRedo(bool undo) {
    if (!(undo ? m_model.Undo() : m_model.Redo())) return FALSE;
    // No caret position equals -1, so the next caret move by the user closes the typing group and
    // typing does not join a run from before the undo.
    m_typedEnd = -1;
    Changed();
    return TRUE;
  }

  // 0 and 0 turn zooming off: m_zoom keeps the zeros for EM_GETZOOM while the model gets 1 to 1.
  // Both bounds are excluded, so 1 to 64 and 64 to 1 are refused, and 3 to 2 is taken. The
  // products are 64 bits wide, so large ints do not overflow.
  LRESULT SetZoom(int numerator, int denominator) {
    const bool off = numerator == 0 && denominator == 0;
    // The ratio lies between 1/64 and 64.
    if (!off &&
        (numerator <= 0 || denominator <= 0 || numerator * 64LL <= denominator || numerator >= denominator * 64LL))
      return FALSE;
    m_zoom[0] = numerator;
    m_zoom[1] = denominator;
    m_model.SetZoom(off ? 1 : numerator, off ? 1 : denominator);
    Show();
    RequestResize();
    return TRUE;
  }

  LRESULT Shortcut(UINT key) {
    // GetKeyState is negative while a key is down. Ctrl has to be down and Alt up, because AltGr
    // arrives on Windows as Ctrl with Alt and has to stay free for typing characters.
    if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return FALSE;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (key) {
      // The key counts as handled even when there is nothing to undo, so it does not reach the
      // default handling.
      case 'Z': shift ? UndoOrRedo(false) : UndoOrRedo(true); return TRUE;
      case 'Y': UndoOrRedo(false); return TRUE;
      case 'X': Proc(WM_CUT, 0, 0); return TRUE;
      case 'C': Copy(); return TRUE;
      case 'V': Paste(); return TRUE;
      default: return FALSE;
    }
  }

  // The selection as plain text and RTF.
  void Copy() {
    auto [start, end] = Selection();
    // With nothing selected the clipboard keeps what it holds.
    if (start == end) return;
    const CRichTextContent content = m_model.ContentRange(start, end);
    // The clipboard takes ownership in setMimeData, so there is no delete here.
    auto* data = new QMimeData();
    data->setText(QString(content.text).replace(u'\r', u'\n'));
    // Font sizes are rescaled on the way to other programs, and Paste applies the opposite
    // conversion. StreamIn and StreamOut do not rescale, so streamed RTF and clipboard RTF can
    // differ in their sizes.
    const std::string rtf =
        RescaleRtfFontSizes(WriteRtf(content), kRtfSizeToOtherPrograms.numerator, kRtfSizeToOtherPrograms.denominator);
    data->setData(kRtfMime, QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size())));
    QGuiApplication::clipboard()->setMimeData(data);
  }
  // RTF when the clipboard holds it and it can be read, else its text.
  void Paste() {
    if (Style() & ES_READONLY) return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return;
    if (data->hasFormat(kRtfMime)) {
      const QByteArray bytes = data->data(kRtfMime);
      const std::string rtf =
          RescaleRtfFontSizes(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                              kRtfSizeFromOtherPrograms.numerator, kRtfSizeFromOtherPrograms.denominator);
      CRichTextContent content;
      // The RTF is read into a separate content first, so a failure leaves the document untouched
      // and the plain text below still gets its turn.
      if (SUCCEEDED(ReadRtf(rtf, content))) {
        ReplaceSelection(content);
        return;
      }
    }
    if (data->hasText()) ReplaceSelection(data->text());
  }

  LRESULT GetTextEx(const GETTEXTEX* request, LPSTR buffer) {
    if (!request || !buffer || request->cb == 0) return 0;
    QString text = Text();
    if (request->flags & GT_SELECTION) {
      auto [start, end] = Selection();
      text = m_model.GetTextRange(start, end);
    }
    if (request->flags & GT_USECRLF) text = WithCrLf(text);
    const size_t unit = request->codepage == 1200 ? 2 : 1;
    const size_t room = request->cb / unit;
    if (room == 0) return 0;
    std::string bytes = Encode(text, request->codepage);
    // One unit is held back for the terminating zero. With cb 10 and UTF-16 the unit is 2 bytes
    // and the room 5, so at most 8 bytes of text and 2 zero bytes are written, and the answer is
    // 4. The cut falls on a whole unit.
    bytes.resize(std::min(bytes.size(), (room - 1) * unit));
    std::copy(bytes.begin(), bytes.end(), buffer);
    std::fill_n(buffer + bytes.size(), unit, '\0');
    return static_cast<LRESULT>(bytes.size() / unit);
  }
  LRESULT SetTextEx(const SETTEXTEX* request, LPCSTR text) {
    const UINT codePage = request ? request->codepage : 1200;
    const DWORD flags = request ? request->flags : ST_DEFAULT;
    const QString wide = !text              ? QString()
                         : codePage == 1200 ? platform::QStr(reinterpret_cast<LPCWSTR>(text))
                                            : Decode(text, codePage);
    // RTF is recognised by its opening characters after decoding, whatever the code page. An empty
    // string tells PutText that there is no RTF and that the decoded text is to be used.
    return PutText(wide.startsWith(u"{\\rtf") ? wide.toStdString() : std::string(), wide, flags) ? 1 : 0;
  }
  // RTF when there is any, else the text, for the whole text or the selection.
  bool PutText(const std::string& rtf, const QString& text, DWORD flags) {
    const bool selection = flags & ST_SELECTION;
    if (rtf.empty()) {
      Put(text, selection, flags & ST_KEEPUNDO);
      return true;
    }
    CRichTextContent content;
    // Parsing comes before Put, so RTF that cannot be read leaves text, selection and undo steps
    // alone and makes EM_SETTEXTEX answer 0.
    if (FAILED(ReadRtf(rtf, content))) return false;
    Put(content, selection, flags & ST_KEEPUNDO);
    return true;
  }

  // Collects the whole stream before touching the model: an error from the callback, too many
  // bytes or unreadable RTF all answer 0 and leave the text as it was. Zero bytes read without an
  // error is the normal end.
  LRESULT StreamIn(WPARAM format, EDITSTREAM* stream) {
    if (!stream || !stream->pfnCallback) return 0;
    std::string bytes;
    BYTE chunk[4096];
    for (;;) {
      LONG read = 0;
      stream->dwError = stream->pfnCallback(stream->dwCookie, chunk, sizeof chunk, &read);
      if (stream->dwError != 0 || read <= 0) break;
      // The count comes from the callback and is capped at the chunk's size, so the append stays
      // inside the buffer.
      bytes.append(reinterpret_cast<const char*>(chunk), std::min<size_t>(static_cast<size_t>(read), sizeof chunk));
      if (bytes.size() > kMaxStreamBytes) {
        stream->dwError = static_cast<DWORD>(E_OUTOFMEMORY);
        return 0;
      }
    }
    if (stream->dwError != 0) return 0;
    const bool selection = (format & SFF_SELECTION) != 0;
    if (format & SF_RTF) {
      CRichTextContent content;
      const HRESULT hr = ReadRtf(bytes, content);
      if (FAILED(hr)) {
        stream->dwError = static_cast<DWORD>(hr);
        return 0;
      }
      Put(content, selection, false);
      return static_cast<LRESULT>(bytes.size());
    }
    const UINT codePage = (format & SF_UNICODE) ? 1200 : 1252;
    Put(Decode(bytes, codePage), selection, false);
    return static_cast<LRESULT>(bytes.size() / (codePage == 1200 ? 2 : 1));
  }
  // The output is built completely first, then handed over in pieces of at most 4096 bytes: 10000
  // bytes go as 4096, 4096 and 1808 if the callback takes each piece whole.
  LRESULT StreamOut(WPARAM format, EDITSTREAM* stream) {
    if (!stream || !stream->pfnCallback) return 0;
    auto [start, end] = (format & SFF_SELECTION) ? Selection() : std::pair<LONG, LONG>{0, m_model.GetTextLength()};
    std::string bytes;
    if (format & SF_RTF) {
      bytes = WriteRtf(m_model.ContentRange(start, end));
    } else {
      bytes = Encode(WithCrLf(m_model.GetTextRange(start, end)), (format & SF_UNICODE) ? 1200 : 1252);
    }
    size_t done = 0;
    stream->dwError = 0;
    while (done < bytes.size()) {
      const LONG size = static_cast<LONG>(std::min<size_t>(bytes.size() - done, 4096));
      LONG written = 0;
      stream->dwError =
          stream->pfnCallback(stream->dwCookie, reinterpret_cast<LPBYTE>(bytes.data() + done), size, &written);
      if (stream->dwError != 0 || written <= 0) break;
      // The callback may take less than it was offered; the next piece starts behind what it took.
      // A count above the offered size is cut back to it.
      done += static_cast<size_t>(std::min(written, size));
    }
    const bool unicode = !(format & SF_RTF) && (format & SF_UNICODE);
    return static_cast<LRESULT>(unicode ? done / 2 : done);
  }

  QTextEdit* m_edit;
  // The text, formats and undo steps live here; m_edit holds a copy for display and input.
  CRichEditControl m_model;
  DWORD m_eventMask = ENM_NONE;
  DWORD m_langOptions = IMF_AUTOFONT | IMF_DUALFONT;
  COLORREF m_background = 0xFFFFFF;
  int m_limit = kDefaultTextLimit;
  int m_zoom[2] = {0, 0};
  // Last height reported by EN_REQUESTRESIZE; -1 matches no height, so the first report is sent.
  int m_sentHeight = -1;
  int m_typedEnd = -1;  // where typing in a row would continue
  // Non-zero while the program itself changes the document or the caret; UserEdited and CaretMoved
  // then return at once.
  int m_quiet = 0;
  bool m_modified = false;
};

CRichEdit* RichEditOf(HWND window) {
  CWindow* w = Find(window);
  // The factory identifies the window class, and the downcast depends on that test: controls of
  // other classes share the base type. Any other window gives null.
  return w && w->cls && w->cls->factory == &MakeRichEdit ? static_cast<CRichEdit*>(w->control.get()) : nullptr;
}

}  // namespace

std::unique_ptr<CControlBase> MakeRichEdit(CWindow* w, QWidget* parent) {
  return std::make_unique<CRichEdit>(w, parent);
}

}  // namespace platform::ui::detail

const CRichEditControl* GetRichEditModel(HWND richEdit) {
  auto* control = platform::ui::detail::RichEditOf(richEdit);
  return control ? &control->Model() : nullptr;
}

bool ChangeRichEditModel(HWND richEdit, const std::function<void(CRichEditControl&)>& change) {
  auto* control = platform::ui::detail::RichEditOf(richEdit);
  if (!control) return false;
  control->Change(change);
  return true;
}

// The MFC wrapper.

void CRichEditCtrl::ReplaceSel(const QString& text, BOOL canUndo) {
  // The wrapper passes canUndo on in wParam.
  SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(platform::WStr(text)));
}

QString CRichEditCtrl::GetSelText() const {
  CHARRANGE range;
  GetSel(range);
  // Sized from the selection, which counts UTF-16 units, plus one for the terminating zero. An
  // empty selection still gives a buffer of one unit.
  std::u16string buffer(static_cast<size_t>(std::max<LONG>(range.cpMax - range.cpMin, 0)) + 1, u'\0');
  const LRESULT n = SendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()));
  return platform::QStr(std::u16string_view(buffer.data(), static_cast<size_t>(n)));
}

// The buffer serves both ways: its first WORD tells the control the capacity, and the text then
// overwrites it. That WORD caps the capacity at 65535. The text comes without a terminating zero,
// so the caller has to go by the returned count.
int CRichEditCtrl::GetLine(int line, LPWSTR buffer, int maxLength) const {
  if (!buffer || maxLength <= 0) return 0;
  *reinterpret_cast<WORD*>(buffer) = static_cast<WORD>(std::min(maxLength, 0xFFFF));
  return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer)));
}
