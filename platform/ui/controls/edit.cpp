// The "EDIT" control: single- and multi-line edits with their selection, limits and EN_
// notifications; and the CEdit wrapper.
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

#include "platform/ui/controls/control_base.h"
#include "platform/win/text.h"

namespace platform::ui::detail {
namespace {

// Answers an edit window's messages through a Qt widget: a QPlainTextEdit if ES_MULTILINE is set
// at creation, otherwise a QLineEdit. Exactly one of the two widget pointers is set, and the
// methods branch on it. Proc applies a message to the widget; the widget's textChanged signal
// comes back through Changed, which holds multi-line text to its limit and sends EN_CHANGE. While
// m_quiet is non-zero, that return path does nothing. The messages see line breaks as \r\n, the
// multi-line widget as \n. The CEdit methods at the end only pack and unpack messages.
class CEditControl final : public CControlBase {
 public:
  CEditControl(CWindow* w, QWidget* parent) : CControlBase(w) {
    const bool framed = (Style() & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE);
    if (Style() & ES_MULTILINE) {
      m_multi = new QPlainTextEdit(parent);
      m_multi->setFrameShape(framed ? QFrame::StyledPanel : QFrame::NoFrame);
      // Either horizontal style leaves long lines unbroken; with neither, text wraps at the
      // widget's width.
      m_multi->setLineWrapMode((Style() & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QPlainTextEdit::NoWrap
                                                                         : QPlainTextEdit::WidgetWidth);
      m_multi->setVerticalScrollBarPolicy((Style() & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
      m_multi->setHorizontalScrollBarPolicy((Style() & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
      m_multi->setTabChangesFocus(true);
      m_multi->setPlainText(w->title);
      // Connected after the initial text is in place, so creating the control sends no EN_CHANGE.
      // The widget as context object ends the connection when it is destroyed.
      QObject::connect(m_multi, &QPlainTextEdit::textChanged, m_multi, [this] { Changed(); });
    } else {
      m_line = new QLineEdit(w->title, parent);
      m_line->setFrame(framed);
      if (Style() & ES_PASSWORD) m_line->setEchoMode(QLineEdit::Password);
      if (Style() & ES_NUMBER)
        m_line->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_line));
      QObject::connect(m_line, &QLineEdit::textChanged, m_line, [this] { Changed(); });
    }
    StyleChanged(0);
  }
  QWidget* Widget() const override { return m_line ? static_cast<QWidget*>(m_line) : m_multi; }
  std::vector<QWidget*> InputWidgets() override {
    // A QPlainTextEdit is a scroll area whose viewport receives the mouse events, so both widgets
    // count as input widgets.
    return m_line ? std::vector<QWidget*>{m_line} : std::vector<QWidget*>{m_multi, m_multi->viewport()};
  }
  WORD FocusCode(bool gained) const override { return gained ? EN_SETFOCUS : EN_KILLFOCUS; }
  // A read-only edit asks for the colours of a static text.
  UINT ColorMessage() const override { return (Style() & ES_READONLY) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT; }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_SETTEXT: {
        // Must run before the widget is filled, because the new text is then read back from
        // m_window->title.
        DefWindowProcW(Handle(), message, wParam, lParam);
        // A multi-line edit does not report text the program set.
        CQuiet quiet(m_multi ? m_quiet : m_unused);
        if (m_line) {
          m_line->setText(m_window->title);
          m_line->setModified(false);
        } else {
          m_multi->setPlainText(QString(m_window->title).replace("\r\n", "\n"));
        }
        return TRUE;
      }
      case WM_GETTEXT: return CopyText(Text(), reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
      case WM_GETTEXTLENGTH: return Text().size();
      case EM_GETSEL: {
        auto [start, end] = Selection();
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        // Each half holds only 16 bits, so positions above 65535 come back whole only through the
        // two pointers.
        return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
      }
      case EM_SETSEL: {
        int start = static_cast<int>(static_cast<LONG>(wParam)), end = static_cast<int>(lParam);
        int length = static_cast<int>(Text().size());
        // A negative start collapses the selection to its end. Otherwise both ends are held to the
        // text: with 5 characters, (0, -1) selects 0 to 5, and (7, 9) becomes an empty selection
        // at 5.
        if (start < 0) {
          start = end = std::get<1>(Selection());  // no selection: the caret stays
        } else {
          if (end < 0 || end > length) end = length;
          start = std::min(start, length);
        }
        Select(start, end);
        return 0;
      }
      case EM_LIMITTEXT:
        // Zero asks for the largest limit. A single-line widget enforces its maximum itself,
        // capped at 32767; for a multi-line one Changed compares against m_limit.
        m_limit = wParam ? static_cast<int>(wParam) : 0x7FFFFFFE;
        if (m_line) m_line->setMaxLength(std::min(m_limit, 32767));
        return 0;
      case EM_GETLIMITTEXT: return m_limit;
      case EM_UNDO:
      case WM_UNDO:
        if (!Proc(EM_CANUNDO, 0, 0)) return FALSE;
        m_line ? m_line->undo() : m_multi->undo();
        return TRUE;
      case EM_CANUNDO: return m_line ? m_line->isUndoAvailable() : m_multi->document()->isUndoAvailable();
      case EM_SETREADONLY:
        // The style bit is stored first, because StyleChanged reads it to set the widget and
        // ColorMessage reads it later to choose the colour message.
        m_window->style = wParam ? (m_window->style | ES_READONLY) : (m_window->style & ~ES_READONLY);
        StyleChanged(0);
        return TRUE;
      // Inserting replaces the selection, or goes in at the caret if there is none. No CQuiet is
      // held here, so unlike WM_SETTEXT this reports EN_CHANGE for multi-line edits too.
      case EM_REPLACESEL:
        if (m_line)
          m_line->insert(platform::QStr(reinterpret_cast<LPCWSTR>(lParam)));
        else
          m_multi->insertPlainText(platform::QStr(reinterpret_cast<LPCWSTR>(lParam)).replace("\r\n", "\n"));
        return 0;
      case EM_GETMODIFY: return m_line ? m_line->isModified() : m_multi->document()->isModified();
      case EM_SETMODIFY:
        m_line ? m_line->setModified(wParam != 0) : m_multi->document()->setModified(wParam != 0);
        return 0;
      case EM_GETLINECOUNT: return m_line ? 1 : m_multi->document()->blockCount();
      case WM_CUT: m_line ? m_line->cut() : m_multi->cut(); return 0;
      case WM_COPY: m_line ? m_line->copy() : m_multi->copy(); return 0;
      case WM_PASTE: m_line ? m_line->paste() : m_multi->paste(); return 0;
      case WM_CLEAR:
        if (m_line)
          m_line->del();
        else
          m_multi->textCursor().removeSelectedText();
        return 0;
      default: return Default(message, wParam, lParam);
    }
  }

  void StyleChanged(DWORD) override {
    const bool readOnly = (Style() & ES_READONLY) != 0;
    Qt::Alignment align = (Style() & ES_RIGHT)    ? Qt::AlignRight
                          : (Style() & ES_CENTER) ? Qt::AlignHCenter
                                                  : Qt::AlignLeft;
    if (m_line) {
      m_line->setReadOnly(readOnly);
      m_line->setAlignment(align | Qt::AlignVCenter);
    } else {
      m_multi->setReadOnly(readOnly);
    }
  }

 private:
  QString Text() const {
    if (m_line) return m_line->text();
    return m_multi->toPlainText().replace("\n", "\r\n");
  }
  std::pair<int, int> Selection() const {
    if (m_line) {
      // Without a selection QLineEdit gives -1 as the start, so the caret is returned as an empty
      // range instead.
      if (!m_line->hasSelectedText()) return {m_line->cursorPosition(), m_line->cursorPosition()};
      return {m_line->selectionStart(), m_line->selectionEnd()};
    }
    QTextCursor c = m_multi->textCursor();
    return {c.selectionStart(), c.selectionEnd()};
  }
  void Select(int start, int end) {
    if (m_line) {
      // QLineEdit takes a length, not an end. A start of 4 and an end of 2 give -2, which selects
      // backwards and leaves the caret at 2.
      m_line->setSelection(start, end - start);
    } else {
      QTextCursor c = m_multi->textCursor();
      c.setPosition(start);
      // KeepAnchor leaves the anchor at start while the caret moves to end; without it nothing
      // would be selected.
      c.setPosition(end, QTextCursor::KeepAnchor);
      m_multi->setTextCursor(c);
    }
  }
  void Changed() {
    if (m_quiet) return;
    if (m_multi && static_cast<int>(m_multi->toPlainText().size()) > m_limit) {
      // The undo changes the text and so calls Changed again; the guard makes that nested call
      // return at once. The parent hears nothing of the rejected edit.
      CQuiet quiet(m_quiet);
      m_multi->undo();
      return;
    }
    NotifyParentCommand(m_window, EN_CHANGE);
  }

  QLineEdit* m_line = nullptr;
  QPlainTextEdit* m_multi = nullptr;
  int m_limit = 30000;
  int m_quiet = 0;
  // Gives the CQuiet in WM_SETTEXT a counter that Changed does not read, so a single-line edit
  // still reports text the program set.
  int m_unused = 0;
};

}  // namespace

std::unique_ptr<CControlBase> MakeEdit(CWindow* w, QWidget* parent) {
  return std::make_unique<CEditControl>(w, parent);
}

}  // namespace platform::ui::detail

// The MFC wrapper.

void CEdit::GetSel(int& start, int& end) const {
  // Reads the positions through the pointers, since the packed answer has only 16 bits for each.
  // Both stay 0 if nothing answers the message.
  DWORD s = 0, e = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  start = static_cast<int>(s);
  end = static_cast<int>(e);
}

void CEdit::ReplaceSel(const QString& text, BOOL canUndo) {
  SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(platform::WStr(text)));
}
