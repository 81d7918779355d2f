// The "RichEdit20W" control through its messages: formats and their masks across runs, undo
// depth and typing in a row, positions and zoom, lines, notifications, text and RTF in and out,
// the clipboard, the shared model and the input-method answers. Typing comes as Qt key events.
#include "platform/ui/controls/rich_edit.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/imm.h"
#include "platform/win/rich_edit_control.h"
#include "support/ui_test.h"

namespace {

using testing_support::SendKey;
using testing_support::WidgetOf;

// A parent that keeps the notifications of its controls.
class CParent : public CWnd {
 public:
  // Counts EN_CHANGE from any child, so a test reads the total after each step rather than a flag.
  int changes = 0;
  std::vector<RECT> resizes;

 protected:
  // Notes the notification and then passes it on, so normal handling still takes place.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) ++changes;
    // For WM_NOTIFY lParam points to an NMHDR, which is also the first member of REQRESIZE. The
    // code is checked first because only then is the cast to the larger structure valid.
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == EN_REQUESTRESIZE)
      resizes.push_back(reinterpret_cast<REQRESIZE*>(lParam)->rc);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The mask names the fields that count, so setting this format leaves colour and size of the text
// as they are. The two helpers below work the same way.
CHARFORMAT2W Bold() {
  CHARFORMAT2W f;
  f.dwMask = CFM_BOLD;
  f.dwEffects = CFE_BOLD;
  return f;
}
// A COLORREF holds red in its lowest byte: 0x0000FF is red and 0x00FF00 green.
CHARFORMAT2W Colour(COLORREF colour) {
  CHARFORMAT2W f;
  f.dwMask = CFM_COLOR;
  f.crTextColor = colour;
  return f;
}
// The height is in twips; unformatted text in these tests has 240.
CHARFORMAT2W Size(LONG twips) {
  CHARFORMAT2W f;
  f.dwMask = CFM_SIZE;
  f.yHeight = twips;
  return f;
}

class RichEdit : public testing_support::UiTest {
 protected:
  // The parent must exist before its child control. ES_WANTRETURN lets the Return key type a
  // break, which the tests that type "\r" need.
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"Parent", WS_POPUP | WS_VISIBLE, RECT{0, 0, 500, 400}, nullptr, 0));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, RECT{0, 0, 400, 300}, &parent, 155));
  }
  // Destroying the parent also destroys the edit control, and it has to happen before the base
  // class tears down.
  void TearDown() override {
    parent.DestroyWindow();
    UiTest::TearDown();
  }
  void SetText(const QString& text) { edit.SetWindowText(text); }
  QString Text() const { return edit.GetWindowText(); }
  // Leaves the range selected. An empty range sets the format at the caret and changes no text.
  void Format(LONG start, LONG end, CHARFORMAT2W format) {
    edit.SetSel(start, end);
    ASSERT_TRUE(edit.SetSelectionCharFormat(format));
  }
  // Moves the selection to the range it asks about, so a test that goes on typing or pasting has
  // to set the caret again. With start equal to end it answers for the caret.
  CHARFORMAT2W FormatOf(LONG start, LONG end) {
    edit.SetSel(start, end);
    CHARFORMAT2W f;
    edit.GetSelectionCharFormat(f);
    return f;
  }
  // Sends one key event per character. The key code is Key_A for everything but Return, since the
  // text carried by the event decides what is inserted. The control needs the focus first.
  void Type(const QString& text) {
    for (QChar c : text) SendKey(WidgetOf(edit), c == u'\r' ? Qt::Key_Return : Qt::Key_A, Qt::NoModifier, c);
  }
  // The rich edit form of EM_POSFROMCHAR: wParam points to the point to fill and lParam is the
  // character index.
  POINTL Pos(int index) {
    POINTL p;
    edit.SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), index);
    return p;
  }

  // Declared before edit and therefore destroyed after it.
  CParent parent;
  CRichEditCtrl edit;
};

TEST_F(RichEdit, ARangesFormatKeepsInItsMaskOnlyWhatEveryRunShares) {
  SetText(QStringLiteral("abcdef"));
  // These three calls leave four runs: 0 to 2 bold, 2 to 3 bold and red, 3 to 4 red, and 4 to 6 at
  // size 480.
  Format(0, 3, Bold());
  Format(2, 4, Colour(0x0000FF));
  Format(4, 6, Size(480));
  struct Case {
    LONG start, end;
    DWORD missing;  // mask bits that must be cleared
    bool bold;
    COLORREF colour;
    LONG size;
  };
  // Where a mask bit is missing, the value still checked is that of the range's first character.
  // For 2 to 4 bold is true because character 2 is bold, and for 0 to 6 colour and size are those
  // of character 0.
  const Case cases[] = {
      {0, 2, 0, true, 0, 240},                                // one run
      {0, 3, CFM_COLOR, true, 0, 240},                        // colour changes at 2
      {2, 4, CFM_BOLD, true, 0x0000FF, 240},                  // bold ends at 3
      {0, 6, CFM_BOLD | CFM_COLOR | CFM_SIZE, true, 0, 240},  // all three differ
      {3, 3, 0, true, 0x0000FF, 240},                         // the caret: the format before it
      {6, 6, 0, false, 0, 480},
  };
  for (const Case& c : cases) {
    const CHARFORMAT2W f = FormatOf(c.start, c.end);
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
    // Together the two mask checks fix every bit: those in missing must be clear, and the others
    // must be exactly the rest of CFM_KEPT.
    EXPECT_EQ(f.dwMask & c.missing, 0u);
    EXPECT_EQ(f.dwMask | c.missing, CFM_KEPT);
    EXPECT_EQ((f.dwEffects & CFE_BOLD) != 0, c.bold);
    EXPECT_EQ(f.crTextColor, c.colour);
    EXPECT_EQ(f.yHeight, c.size);
    EXPECT_EQ(f.cbSize, 116u) << "the caller's size stays";
  }
}

TEST_F(RichEdit, FormatsGoToTheSelectionTheWholeTextOrTheDefault) {
  SetText(QStringLiteral("one two"));
  // The caret stands inside "two", which covers 4 to 7, and nothing is selected.
  edit.SetSel(5, 5);
  CHARFORMAT2W bold = Bold();
  ASSERT_TRUE(edit.SendMessage(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, reinterpret_cast<LPARAM>(&bold)));
  EXPECT_EQ(FormatOf(4, 7).dwMask & CFM_BOLD, CFM_BOLD) << "the word at the caret";
  // A set mask bit with a clear effect means that the whole range is evenly not bold, which
  // differs from a cleared mask bit.
  EXPECT_EQ(FormatOf(0, 4).dwMask & CFM_BOLD, CFM_BOLD);
  EXPECT_EQ(FormatOf(0, 4).dwEffects & CFE_BOLD, 0u);

  CHARFORMAT2W red = Colour(0x0000FF);
  // FormatOf has left 0 to 4 selected, but SCF_ALL has to reach the whole text regardless.
  edit.SendMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&red));
  EXPECT_EQ(FormatOf(0, 7).crTextColor, 0x0000FFu);
  EXPECT_TRUE(FormatOf(0, 7).dwMask & CFM_COLOR);

  // A format set at the caret is what typing there takes; typing goes on in it.
  edit.SetSel(7, 7);
  Format(7, 7, Size(400));
  edit.SetFocus();
  Type(QStringLiteral("xy"));
  EXPECT_EQ(Text(), QStringLiteral("one twoxy"));
  // Both typed letters have the new size, since the mask bit is set for the whole range. The
  // letter before them keeps 240.
  EXPECT_EQ(FormatOf(7, 9).yHeight, 400);
  EXPECT_TRUE(FormatOf(7, 9).dwMask & CFM_SIZE);
  EXPECT_EQ(FormatOf(6, 7).yHeight, 240);

  // The default format: new text of an empty control.
  CHARFORMAT2W big = Size(600);
  edit.SetDefaultCharFormat(big);
  CHARFORMAT2W def;
  // The call returns the mask, which is complete although only the size was set: a default format
  // has a value for every field.
  EXPECT_EQ(edit.GetDefaultCharFormat(def), CFM_KEPT);
  EXPECT_EQ(def.yHeight, 600);
  // The text is emptied first so that no earlier run can lend its format to the new text.
  SetText(QString());
  SetText(QStringLiteral("new"));
  EXPECT_EQ(FormatOf(0, 3).yHeight, 600);
}

TEST_F(RichEdit, ParagraphFormatsOfARangeClearWhatTheParagraphsDoNotShare) {
  SetText(QStringLiteral("one\rtwo\rthree"));
  // The paragraphs start at 0, 4 and 8, so a caret at 5 is enough to centre all of "two".
  edit.SetSel(5, 5);
  PARAFORMAT2 centre;
  centre.dwMask = PFM_ALIGNMENT;
  centre.wAlignment = PFA_CENTER;
  ASSERT_TRUE(edit.SetParaFormat(centre));
  PARAFORMAT2 p;
  // A size set by the caller must come back unchanged, which is checked after the query.
  p.cbSize = 156;
  edit.SetSel(4, 7);
  EXPECT_TRUE(edit.GetParaFormat(p) & PFM_ALIGNMENT);
  EXPECT_EQ(p.wAlignment, PFA_CENTER);
  EXPECT_EQ(p.cbSize, 156u);
  // The whole text mixes left and centred paragraphs, so the alignment bit is cleared, while the
  // numbering they share stays in the mask.
  edit.SetSel(0, 13);
  EXPECT_FALSE(edit.GetParaFormat(p) & PFM_ALIGNMENT);
  EXPECT_TRUE(p.dwMask & PFM_NUMBERING) << "every paragraph has no bullet";
  // A range that ends where a paragraph starts does not reach into it.
  edit.SetSel(0, 4);
  EXPECT_TRUE(edit.GetParaFormat(p) & PFM_ALIGNMENT);
  EXPECT_EQ(p.wAlignment, PFA_LEFT);
}

TEST_F(RichEdit, UndoKeepsAsManyStepsAsTheLimitAndTypingInARowIsOne) {
  EXPECT_EQ(edit.SetUndoLimit(3), 3u);
  // Each call is a step of its own. With a limit of 3 the steps for "a" and "b" are dropped, so
  // undoing all that is left stops at "ab".
  for (const char16_t* piece : {u"a", u"b", u"c", u"d", u"e"}) edit.ReplaceSel(QString::fromUtf16(piece), TRUE);
  EXPECT_EQ(Text(), QStringLiteral("abcde"));
  int undone = 0;
  while (edit.CanUndo() && edit.Undo()) ++undone;
  EXPECT_EQ(undone, 3);
  EXPECT_EQ(Text(), QStringLiteral("ab"));
  EXPECT_FALSE(edit.Undo());
  ASSERT_TRUE(edit.CanRedo());
  EXPECT_TRUE(edit.Redo());
  EXPECT_EQ(Text(), QStringLiteral("abc"));
  edit.SetSel(3, 3);
  // After one redo the steps for "d" and "e" could still be redone. This insertion has to discard
  // them.
  edit.ReplaceSel(QStringLiteral("X"), TRUE);
  EXPECT_FALSE(edit.CanRedo()) << "a new step forgets what could be redone";

  // Formatting is a step too.
  Format(0, 1, Bold());
  EXPECT_TRUE(edit.Undo());
  EXPECT_FALSE(FormatOf(0, 1).dwEffects & CFE_BOLD);

  // Keys typed in a row are one step; moving the caret starts another; Ctrl+Z undoes.
  SetText(QString());
  EXPECT_FALSE(edit.CanUndo()) << "new text empties the undo buffer";
  edit.SetFocus();
  Type(QStringLiteral("hello"));
  // Without this move ">" would belong to the same step as "hello". With it, Ctrl+Z removes only
  // ">" and the next undo removes all five letters at once.
  edit.SetSel(0, 0);
  Type(QStringLiteral(">"));
  EXPECT_EQ(Text(), QStringLiteral(">hello"));
  SendKey(WidgetOf(edit), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), QStringLiteral("hello"));
  EXPECT_TRUE(edit.Undo());
  EXPECT_EQ(Text(), QString());
  EXPECT_FALSE(edit.CanUndo());

  edit.SetUndoLimit(0);
  edit.ReplaceSel(QStringLiteral("z"), TRUE);
  EXPECT_FALSE(edit.CanUndo()) << "limit 0: no undo";
}

TEST_F(RichEdit, PositionsFollowTheTextAndTheZoom) {
  SetText(QStringLiteral("abc\rsecond line"));
  // The break counts as one character, so "second" starts at 4. These unzoomed positions are the
  // measure for the zoomed ones below.
  const POINTL a = Pos(0), b = Pos(1), c = Pos(2), second = Pos(4);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.y, 0);
  EXPECT_GT(b.x, a.x);
  EXPECT_GT(c.x, b.x);
  EXPECT_EQ(second.x, 0);
  EXPECT_GT(second.y, 10) << "the second paragraph lies a line lower";

  struct Zoom {
    int numerator, denominator;
    BOOL accepted;
  };
  // The ratio has to lie strictly between 1/64 and 64, so both bounds are refused and 1/63 is
  // taken. 0/0 is accepted as zoom off; it stands last so that the loop leaves the control
  // unzoomed.
  const Zoom zooms[] = {{2, 1, TRUE}, {1, 64, FALSE}, {64, 1, FALSE}, {-1, 2, FALSE}, {1, 63, TRUE}, {0, 0, TRUE}};
  for (const Zoom& z : zooms) {
    EXPECT_EQ(edit.SendMessage(EM_SETZOOM, static_cast<WPARAM>(z.numerator), z.denominator), z.accepted)
        << z.numerator << "/" << z.denominator;
  }
  // Starting from -1 shows that the zeros checked below were written by the call.
  int numerator = -1, denominator = -1;
  EXPECT_TRUE(
      edit.SendMessage(EM_GETZOOM, reinterpret_cast<WPARAM>(&numerator), reinterpret_cast<LPARAM>(&denominator)));
  EXPECT_EQ(numerator, 0) << "zoom off";
  EXPECT_EQ(denominator, 0);
  // Turning the zoom off undoes the accepted 1/63, so the position is the one measured at the
  // start.
  EXPECT_EQ(Pos(2).x, c.x);

  edit.SendMessage(EM_SETZOOM, 2, 1);
  // Positions are whole numbers, so doubling a rounded value may be off by one.
  EXPECT_NEAR(Pos(2).x, 2 * c.x, 1);
  EXPECT_NEAR(Pos(4).y, 2 * second.y, 1);
  edit.SendMessage(EM_GETZOOM, reinterpret_cast<WPARAM>(&numerator), reinterpret_cast<LPARAM>(&denominator));
  EXPECT_EQ(numerator, 2);
  EXPECT_EQ(denominator, 1);
}

// What the model answers is where the QTextEdit shows the text: a click at a character's position
// puts the caret before it, also zoomed and after a bullet.
TEST_F(RichEdit, AClickAtACharactersPositionPutsTheCaretThere) {
  SetText(QStringLiteral("abcdef\rsecond"));
  // The larger run puts index 3 inside it and index 5 behind it, so the clicks depend on widths
  // summed over different sizes.
  Format(2, 4, Size(480));
  // "second" starts at 7, so the bullet goes to its paragraph. Index 9 is the one clicked there.
  edit.SetSel(8, 8);
  PARAFORMAT2 bullet;
  bullet.dwMask = PFM_NUMBERING;
  bullet.wNumbering = PFN_BULLET;
  edit.SetParaFormat(bullet);  // its text starts after the bullet
  // A QTextEdit receives its mouse events through the viewport, a child widget with this name, so
  // the clicks must go there.
  QWidget* viewport = WidgetOf(edit)->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"));
  ASSERT_NE(viewport, nullptr);
  for (int zoom : {1, 2}) {
    edit.SendMessage(EM_SETZOOM, static_cast<WPARAM>(zoom), 1);
    for (int index : {1, 3, 5, 9}) {
      const POINTL p = Pos(index);
      // One unit to the right of the character's left edge is nearer to its start than to the next
      // character's. The step down grows with the zoom and stays within the line.
      testing_support::Click(viewport, QPoint(p.x + 1, p.y + 4 * zoom));
      LONG start = -1, end = -1;
      edit.GetSel(start, end);
      EXPECT_EQ(start, index) << "zoom " << zoom;
      EXPECT_EQ(end, index);
    }
  }
}

TEST_F(RichEdit, LinesAnswerTheirStartLengthAndTextWithTheBreak) {
  SetText(QStringLiteral("hello\r\nworld"));
  EXPECT_EQ(Text(), QStringLiteral("hello\r\nworld"));
  // The window text counts the break as two characters, 5 + 2 + 5 = 12, while positions count it
  // as one. A position is therefore not an index into the string that Text() returns.
  EXPECT_EQ(edit.GetTextLength(), 12);
  EXPECT_EQ(edit.GetLineCount(), 2);
  EXPECT_EQ(edit.LineIndex(0), 0);
  EXPECT_EQ(edit.LineIndex(1), 6) << "the break is one character";
  // A line past the end has no start and answers -1.
  EXPECT_EQ(edit.LineIndex(2), -1);
  // LineLength takes a character position, not a line number: 7 lies in "world" and 2 in "hello".
  // The break is not counted.
  EXPECT_EQ(edit.LineLength(7), 5);
  EXPECT_EQ(edit.LineLength(2), 5);
  EXPECT_EQ(edit.LineFromChar(8), 1);
  WCHAR buffer[16] = {};
  // Unlike LineLength, GetLine includes the break: 5 + 1 = 6. The strings below are built with an
  // explicit count, so they need no terminating zero.
  EXPECT_EQ(edit.GetLine(0, buffer, 16), 6);
  EXPECT_EQ(QString::fromUtf16(buffer, 6), QStringLiteral("hello\r"));
  EXPECT_EQ(edit.GetLine(1, buffer, 3), 3) << "no more than the buffer holds";
  EXPECT_EQ(QString::fromUtf16(buffer, 3), QStringLiteral("wor"));
  EXPECT_EQ(edit.GetLine(5, buffer, 16), 0);

  // A long paragraph wraps at the window's width into lines without breaks.
  SetText(QString(QStringLiteral("word ")).repeated(60));
  ASSERT_GT(edit.GetLineCount(), 2);
  // The line is longer than the buffer, so all 16 places are filled and no break is among them.
  EXPECT_EQ(edit.GetLine(0, buffer, 16), 16);
  EXPECT_NE(buffer[15], u'\r');
  EXPECT_GT(edit.LineIndex(1), 0);
}

TEST_F(RichEdit, ChangesAndContentHeightAreReportedWhenTheMaskAsks) {
  SetText(QStringLiteral("a"));
  edit.ReplaceSel(QStringLiteral("b"));
  EXPECT_EQ(parent.changes, 0) << "no mask, no notification";
  edit.SetEventMask(ENM_CHANGE | ENM_REQUESTRESIZE);
  EXPECT_EQ(edit.GetEventMask(), ENM_CHANGE | ENM_REQUESTRESIZE);
  edit.SetFocus();
  // The mask is set by now, so this key is the first change that counts.
  Type(QStringLiteral("c"));
  EXPECT_EQ(parent.changes, 1);
  ASSERT_EQ(parent.resizes.size(), 1u) << "the first report";
  // Kept as the height of a single line, to compare with after the break.
  const LONG oneLine = parent.resizes.back().bottom;
  EXPECT_GT(oneLine, 10);
  EXPECT_EQ(parent.resizes.back().right, WidgetOf(edit)->width());
  Type(QStringLiteral("d"));
  EXPECT_EQ(parent.changes, 2);
  EXPECT_EQ(parent.resizes.size(), 1u) << "the height did not change";
  // Two keys mean two changes, from 2 to 4, but only the Return adds a line, so the height is
  // reported once more.
  Type(QStringLiteral("\re"));
  EXPECT_EQ(parent.changes, 4);
  ASSERT_EQ(parent.resizes.size(), 2u);
  EXPECT_GT(parent.resizes.back().bottom, oneLine + 10);
  // Selecting the range is no change; only the format counts, so the total rises by exactly one.
  Format(0, 1, Bold());
  EXPECT_EQ(parent.changes, 5) << "formats change the text too";
  edit.RequestResize();
  EXPECT_EQ(parent.resizes.size(), 3u) << "asked for: reported even when unchanged";
}

TEST_F(RichEdit, TextInAndOutAsUtf16AndRtf) {
  // The emoji takes two UTF-16 units, so with the break as one the text has 1 + 1 + 1 + 2 + 1 + 1
  // = 7, the count EM_GETTEXTEX returns below.
  const QString text = QStringLiteral("A\u00e9\u4e2d") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("\r\nz");
  SetText(text);
  EXPECT_EQ(Text(), text);
  WCHAR buffer[32] = {};
  GETTEXTEX request;
  // The size is in bytes, not characters, and includes room for the terminating zero.
  request.cb = sizeof buffer;
  EXPECT_EQ(edit.SendMessage(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request), reinterpret_cast<LPARAM>(buffer)), 7);
  // Without a flag asking for it, the break comes out as a lone "\r", unlike in the window text.
  EXPECT_EQ(QString::fromUtf16(buffer), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\r")));
  request.flags = GT_SELECTION;
  edit.SetSel(1, 3);
  edit.SendMessage(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request), reinterpret_cast<LPARAM>(buffer));
  EXPECT_EQ(QString::fromUtf16(buffer), QStringLiteral("\u00e9\u4e2d"));
  // Six bytes hold three units, one of which is the zero, so the text is cut to two and the call
  // returns 2.
  request.cb = 6;  // two units and the zero
  request.flags = GT_DEFAULT;
  EXPECT_EQ(edit.SendMessage(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request), reinterpret_cast<LPARAM>(buffer)), 2);

  // RTF out of one control and into another keeps the formats.
  Format(0, 1, Bold());
  Format(1, 2, Colour(0x00FF00));
  std::string rtf;
  EDITSTREAM out;
  // The cookie is handed back to the callback unchanged. It carries the address of the string
  // because a lambda used as a plain function pointer cannot capture.
  out.dwCookie = reinterpret_cast<DWORD_PTR>(&rtf);
  // Takes each piece whole, reports its size as done and returns 0 to go on. The pieces add up to
  // the count that StreamOut returns.
  out.pfnCallback = [](DWORD_PTR cookie, LPBYTE bytes, LONG size, LONG* done) -> DWORD {
    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    *done = size;
    return 0;
  };
  const long written = edit.StreamOut(SF_RTF, out);
  EXPECT_EQ(written, static_cast<long>(rtf.size()));
  ASSERT_EQ(rtf.rfind("{\\rtf", 0), 0u);

  // Keeps the read position between calls, since the control may fetch the bytes in several
  // pieces.
  struct CReader {
    std::string bytes;
    size_t at = 0;
  } reader{rtf + '\0'};  // with the zero that callers streaming a C string send along
  EDITSTREAM in;
  in.dwCookie = reinterpret_cast<DWORD_PTR>(&reader);
  // Hands out at most size bytes. Once everything has been read done becomes 0, which ends the
  // stream.
  in.pfnCallback = [](DWORD_PTR cookie, LPBYTE bytes, LONG size, LONG* done) -> DWORD {
    auto* r = reinterpret_cast<CReader*>(cookie);
    *done = static_cast<LONG>(std::min<size_t>(static_cast<size_t>(size), r->bytes.size() - r->at));
    std::copy_n(r->bytes.data() + r->at, *done, bytes);
    r->at += static_cast<size_t>(*done);
    return 0;
  };
  CRichEditCtrl other;
  ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, RECT{0, 300, 400, 400}, &parent, 156));
  EXPECT_GT(other.StreamIn(SF_RTF, in), 0);
  EXPECT_EQ(in.dwError, 0u);
  EXPECT_EQ(other.GetWindowText(), text);
  CHARFORMAT2W f;
  other.SetSel(0, 1);
  other.GetSelectionCharFormat(f);
  EXPECT_TRUE(f.dwEffects & CFE_BOLD);
  other.SetSel(1, 2);
  other.GetSelectionCharFormat(f);
  EXPECT_EQ(f.crTextColor, 0x00FF00u);

  // RTF that cannot be read leaves the text and says why.
  reader = CReader{"{\\rtf1 {unbalanced"};
  EXPECT_EQ(other.StreamIn(SF_RTF, in), 0);
  EXPECT_NE(in.dwError, 0u);
  EXPECT_EQ(other.GetWindowText(), text);

  // Plain text streams in at the selection.
  reader = CReader{"\xe9!"};  // Windows-1252
  other.SetSel(0, 1);
  EXPECT_EQ(other.StreamIn(SF_TEXT | SFF_SELECTION, in), 2);
  EXPECT_TRUE(other.GetWindowText().startsWith(QStringLiteral("\u00e9!\u00e9")));
}

TEST_F(RichEdit, CutCopyAndPasteCarryFormatsThroughTheClipboard) {
  SetText(QStringLiteral("bold plain"));
  Format(0, 4, Bold());
  edit.SetSel(0, 4);
  edit.Copy();
  // Copying has to offer both forms: plain text for any program and RTF for those that keep
  // formats.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), QStringLiteral("bold"));
  EXPECT_TRUE(data->hasFormat(QStringLiteral("text/rtf")));
  EXPECT_TRUE(edit.CanPaste());

  // "bold plain" has 10 characters, so this is its end and the pasted word covers 10 to 14.
  edit.SetSel(10, 10);
  edit.Paste();
  EXPECT_EQ(Text(), QStringLiteral("bold plainbold"));
  EXPECT_TRUE(FormatOf(10, 14).dwEffects & CFE_BOLD) << "pasted with its format";
  EXPECT_TRUE(FormatOf(10, 14).dwMask & CFM_BOLD);

  // This range is " plain" with its leading space, which joins the two bold words and replaces
  // what the clipboard held.
  edit.SetSel(4, 10);
  edit.Cut();
  EXPECT_EQ(Text(), QStringLiteral("boldbold"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral(" plain"));

  // Text from elsewhere takes the format at the caret.
  QGuiApplication::clipboard()->setText(QStringLiteral("\u00fcber\nline"));
  edit.SetSel(8, 8);
  SendKey(WidgetOf(edit), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Text(), QStringLiteral("boldbold\u00fcber\r\nline"));
  EXPECT_TRUE(FormatOf(8, 12).dwEffects & CFE_BOLD);
}

// Other programs read RTF sizes as points: a size of 28 (28 x 15 twips in the model, the number the
// Fonts box shows) goes out as 28 points and 28 points come back as 28.
TEST_F(RichEdit, ClipboardRtfCarriesTheSizeTheFontsBoxShows) {
  SetText(QStringLiteral("big"));
  CHARFORMAT2W size;
  size.dwMask = CFM_SIZE;
  size.yHeight = 28 * 15;
  Format(0, 3, size);
  edit.SetSel(0, 3);
  edit.Copy();
  const QByteArray rtf = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf"));
  // RTF counts sizes in half points, so 28 points are written as 56. Converting 28 x 15 = 420
  // twips directly would give 21 points, the 42 that must not appear.
  EXPECT_TRUE(rtf.contains("\\fs56\\")) << rtf.toStdString();
  EXPECT_FALSE(rtf.contains("\\fs42")) << rtf.toStdString();

  // The clipboard takes ownership of this object. It holds RTF alone, so the pasted size can only
  // come from there.
  auto* other = new QMimeData();
  other->setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 small}"));
  QGuiApplication::clipboard()->setMimeData(other);
  edit.SetSel(3, 3);
  edit.Paste();
  EXPECT_EQ(Text(), QStringLiteral("bigsmall"));
  // 24 half points are 12 points, which the model keeps as 12 x 15 = 180 twips.
  EXPECT_EQ(FormatOf(3, 8).yHeight, 12 * 15);
}

TEST_F(RichEdit, TheWindowAndTheLayoutShareOneModel) {
  SetText(QStringLiteral("shared"));
  // The model is found by window handle and is only read through this pointer; changes go through
  // ChangeRichEditModel.
  const CRichEditControl* model = GetRichEditModel(edit.GetSafeHwnd());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetTextRange(0, 6), QStringLiteral("shared"));
  EXPECT_EQ(model->GetWidth(), WidgetOf(edit)->width()) << "laid out at the shown width";
  edit.SetEventMask(ENM_CHANGE);
  // A change made this way has to act like an edit in the window: the text shows it, the parent
  // gets one EN_CHANGE, and it can be undone.
  ASSERT_TRUE(
      ChangeRichEditModel(edit.GetSafeHwnd(), [](CRichEditControl& m) { m.InsertText(0, QStringLiteral(">")); }));
  EXPECT_EQ(Text(), QStringLiteral(">shared"));
  EXPECT_EQ(parent.changes, 1);
  EXPECT_TRUE(edit.Undo());
  EXPECT_EQ(Text(), QStringLiteral("shared"));

  // An ordinary edit control has no such model, so the lookup gives null and the change is
  // refused.
  CEdit plain;
  ASSERT_TRUE(plain.Create(WS_CHILD, RECT{0, 0, 10, 10}, &parent, 3));
  EXPECT_EQ(GetRichEditModel(plain.GetSafeHwnd()), nullptr);
  EXPECT_FALSE(ChangeRichEditModel(plain.GetSafeHwnd(), [](CRichEditControl&) {}));
}

TEST_F(RichEdit, InputMethodQueriesAnswerFromTheWindowsContext) {
  EXPECT_EQ(edit.SendMessage(EM_GETIMECOMPMODE), ICM_NOTOPEN);
  // The open state belongs to the window's input context. Opening it there is enough to change the
  // control's answer; the context is released again after use.
  HIMC context = ImmGetContext(edit.GetSafeHwnd());
  ImmSetOpenStatus(context, TRUE);
  ImmReleaseContext(edit.GetSafeHwnd(), context);
  EXPECT_EQ(edit.SendMessage(EM_GETIMECOMPMODE), ICM_LEVEL3);
  EXPECT_EQ(edit.SendMessage(EM_GETLANGOPTIONS), static_cast<LRESULT>(IMF_AUTOFONT | IMF_DUALFONT));
  // The new options in lParam replace the old ones as a whole, so leaving out IMF_DUALFONT turns
  // it off.
  edit.SendMessage(EM_SETLANGOPTIONS, 0, IMF_AUTOFONT);
  EXPECT_EQ(edit.SendMessage(EM_GETLANGOPTIONS), static_cast<LRESULT>(IMF_AUTOFONT));
}

}  // namespace
