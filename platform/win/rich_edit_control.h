// The rich-text control model: formatted text (rich_text_content.h) laid out paragraph by
// paragraph with Qt's text layout at the control's width, answering what a rich edit control
// answers — the line of a character, a character's position in pixels, where a line's text ends,
// the formats of a range — with its undo steps and RTF in and out. Two users share it: the hidden
// layout control of the text objects, and the window class "RichEdit20W" (platform/ui), which
// shows it in a QTextDocument (FillTextDocument) and keeps it as the truth of its text.
//
// Units: positions in pixels at 96 dots per inch, multiplied by the zoom; heights in twips (a
// pixel is 15 twips). Faces are drawn with their stand-ins (platform/win/fonts.h). A bulleted
// paragraph's text starts after a bullet indent as wide as the paragraph's first character's size.
// Paragraphs read left to right; right-to-left script inside them is ordered by the bidirectional
// algorithm. Undo keeps whole copies of the content, so it is off (limit 0) until a window turns
// it on; hidden controls never pay for it.
#pragma once

#include <QFont>
#include <QPointF>
#include <QString>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/win/rich_text_content.h"

class QTextCharFormat;
class QTextDocument;
class QTextLayout;

// The style words of a hidden control: wrapping at the window width, or scrolling sideways.
constexpr DWORD kRichEditStyleWrap = 0x1104;
constexpr DWORD kRichEditStyleNoWrap = 0x1184;

class CRichEditControl {
 public:
  CRichEditControl(int width, int height, DWORD style);
  ~CRichEditControl();
  CRichEditControl(const CRichEditControl&) = delete;
  CRichEditControl& operator=(const CRichEditControl&) = delete;

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  void SetSize(int width, int height);
  bool Wraps() const { return m_wrap; }
  // The zoom ratio; a zero or negative part resets it to 1.
  void SetZoom(int numerator, int denominator);
  double GetZoom() const { return m_zoom; }

  // Characters without the hidden end of the text.
  int GetTextLength() const { return static_cast<int>(m_content.text.size()); }
  QString GetTextRange(int start, int end) const;
  const CRichTextContent& Content() const { return m_content; }

  // Inserts at the position (clamped); line feeds and CR LF become paragraph breaks. The new text
  // takes the format of the character before it, or the default format at the start.
  void InsertText(int position, const QString& text);
  void DeleteText(int start, int end);
  // The attributes that the format's mask names, on the characters [start, end).
  void SetCharFormat(int start, int end, const CHARFORMAT2W& format);
  // Alignment and numbering, as the mask says, on every paragraph that touches [start, end].
  void SetParaFormat(int start, int end, const PARAFORMAT2& format);
  // A character's whole format; the format of the end of the text for the text length.
  CHARFORMAT2W GetCharFormat(int position) const;
  PARAFORMAT2 GetParaFormat(int position) const;
  void SetDefaultCharFormat(const CHARFORMAT2W& format) { m_default = format; }
  const CHARFORMAT2W& DefaultCharFormat() const { return m_default; }
  // The attributes the mask names, on the default format (and on new text of an empty control).
  void ApplyDefaultCharFormat(const CHARFORMAT2W& format);
  // The format that text inserted at the position takes.
  CHARFORMAT2W InsertionFormat(int position) const;
  // The format of the characters [start, end), its mask without the attributes in which they
  // differ; an empty range answers the insertion format there, with the whole mask.
  CHARFORMAT2W GetRangeCharFormat(int start, int end) const;
  // Likewise for the paragraphs that touch [start, end].
  PARAFORMAT2 GetRangeParaFormat(int start, int end) const;
  // The characters [start, end) with their formats and the formats of the paragraphs they touch.
  CRichTextContent ContentRange(int start, int end) const;
  // Inserts content at the position: its characters keep their formats, its breaks bring their
  // paragraphs' formats; the paragraph it ends in keeps its own.
  void InsertContent(int position, const CRichTextContent& content);
  // Replaces everything; the last character's format becomes the default.
  void SetContent(CRichTextContent content);

  // The visual line of a character (the text length gives the last line); a paragraph's break
  // lies on its paragraph's last line.
  int LineFromChar(int position) const;
  int GetLineCount() const;
  // The left edge of the character and the top of its line.
  QPointF PosFromChar(int position) const;
  // The x where the text of a line ends: the right edge of its characters, without the paragraph
  // break and, unless the line ends the text, without the spaces at which it wrapped.
  double LineTextEnd(int line) const;
  // The first character of a line and the end of its characters (its break included); -1 for a
  // line that does not exist.
  int LineIndex(int line) const;
  int LineEnd(int line) const;
  // The height of all lines, in pixels times the zoom.
  double ContentHeight() const;

  // The text at the zoom as Qt's document, for showing it: fonts, colours, scripts, alignment,
  // indents and bullets.
  void FillTextDocument(QTextDocument& document) const;

  // Undo steps: Checkpoint before each change keeps the content as it was. Typing checkpoints
  // that follow each other make one step, until StopGroupTyping or any other checkpoint. The
  // oldest steps go once there are more than the limit; a new step forgets what could be redone.
  void SetUndoLimit(int limit);
  int GetUndoLimit() const { return m_undoLimit; }
  void Checkpoint(bool typing = false);
  void StopGroupTyping() { m_typing = false; }
  bool CanUndo() const { return !m_undo.empty(); }
  bool CanRedo() const { return !m_redo.empty(); }
  bool Undo();
  bool Redo();
  void EmptyUndoBuffer();

  // Replaces everything by the RTF; the content stays as it was on failure.
  HRESULT StreamInRtf(std::string_view rtf, std::string* error = nullptr);
  std::string StreamOutRtf() const;

 private:
  struct Paragraph;
  struct Line {
    int paragraph;
    int start, end;  // characters; a paragraph's last line also holds its break
    int layoutLine;  // its line in the paragraph's layout
  };
  struct State {
    CRichTextContent content;
    CHARFORMAT2W defaultFormat;
  };
  void Invalidate();
  void Restore(State state);
  void Layout() const;
  int ParagraphOf(int position) const;
  // The format new text at a position (within the text) takes.
  const CHARFORMAT2W& NewTextFormat(int position) const;
  double CharLeft(const Line& line, int position) const;
  double CharRight(const Line& line, int position) const;

  int m_width;
  int m_height;
  bool m_wrap;
  double m_zoom = 1;
  CRichTextContent m_content;
  CHARFORMAT2W m_default;
  mutable bool m_laidOut = false;
  mutable std::vector<std::unique_ptr<Paragraph>> m_layout;
  mutable std::vector<Line> m_lines;
  mutable double m_contentHeight = 0;
  // A format set on an empty range: the next text inserted there takes it.
  int m_insertionPoint = -1;
  CHARFORMAT2W m_insertionFormat;
  int m_undoLimit = 0;
  bool m_typing = false;
  std::deque<State> m_undo, m_redo;
};

// The stand-in face at a size in pixels, at 96 dots per inch; Arial's stand-in for faces that are
// not installed.
QFont RichTextFont(const QString& face, double pixels, bool bold, bool italic, bool underline, bool strikeOut);
double RichTextAscent(const QFont& font);
// How a character format is shown in Qt's documents, at a zoom.
QTextCharFormat ShownCharFormat(const CHARFORMAT2W& format, double zoom);
// The default format of new controls: Arial, 12 points, black.
CHARFORMAT2W DefaultRichEditFormat();
