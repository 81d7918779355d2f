// Our stand-in for a hidden rich edit control: it holds formatted text (rich_text_content.h),
// lays each paragraph out with Qt's text layout at the control's width, and answers the questions
// that the rich-text layout asks of a control — the line of a character, a character's position
// in pixels, where a line's text ends, the formats — and streams RTF in and out.
//
// Units: positions in pixels at 96 dots per inch, multiplied by the zoom; heights in twips (a
// pixel is 15 twips). Faces are drawn with their stand-ins (platform/win/fonts.h). A bulleted
// paragraph's text starts after a bullet indent as wide as the paragraph's first character's size.
// Paragraphs read left to right; right-to-left script inside them is ordered by the bidirectional
// algorithm.
#pragma once

#include <QFont>
#include <QPointF>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "annotations/text/rich_text_content.h"
#include "platform/com/hresult.h"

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

  // The visual line of a character (the text length gives the last line); a paragraph's break
  // lies on its paragraph's last line.
  int LineFromChar(int position) const;
  int GetLineCount() const;
  // The left edge of the character and the top of its line.
  QPointF PosFromChar(int position) const;
  // The x where the text of a line ends: the right edge of its characters, without the paragraph
  // break and, unless the line ends the text, without the spaces at which it wrapped.
  double LineTextEnd(int line) const;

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
  void Invalidate();
  void Layout() const;
  int ParagraphOf(int position) const;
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
  // A format set on an empty range: the next text inserted there takes it.
  int m_insertionPoint = -1;
  CHARFORMAT2W m_insertionFormat;
};

// The stand-in face at a size in pixels, at 96 dots per inch; Arial's stand-in for faces that are
// not installed.
QFont RichTextFont(const QString& face, double pixels, bool bold, bool italic, bool underline, bool strikeOut);
double RichTextAscent(const QFont& font);
// The default format of new controls: Arial, 12 points, black.
CHARFORMAT2W DefaultRichEditFormat();
