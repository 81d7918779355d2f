// Filling the layout control from the model and building the model from its lines.
#include "annotations/text/text_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/win/font_helpers.h"
#include "platform/win/rich_edit_control.h"

namespace {

// The class GetDirectionClass gives a space. ReadLine also uses it for a run whose direction is
// not settled yet.
constexpr int kNeutral = 2;
// Sub- and superscript glyphs: the size the control lays them out at, and how far they move.
constexpr float kScriptScale = 2.0f / 3.0f;
// Both offsets are fractions of the full font size, not of the reduced one: at size 20 a
// superscript rises 7 units and a subscript drops 3.
constexpr float kSuperscriptRise = 0.35f;
constexpr float kSubscriptDrop = 0.15f;

CFontInfo FontOfFormat(const CHARFORMAT2W& f) {
  CFontInfo font;
  // yHeight is in twips, 1440 to the inch, and a text unit is 1/96 inch, so 15 twips make one
  // unit: a 12 point font has 240 twips and gets size 16.
  font.size = f.yHeight / 15.0f;
  font.bold = (f.dwEffects & CFE_BOLD) ? 1 : 0;
  font.italic = (f.dwEffects & CFE_ITALIC) ? 1 : 0;
  font.underline = (f.dwEffects & CFE_UNDERLINE) ? 1 : 0;
  font.strikeOut = (f.dwEffects & CFE_STRIKEOUT) ? 1 : 0;
  font.subscript = (f.dwEffects & CFE_SUBSCRIPT) ? 1 : 0;
  font.superscript = (f.dwEffects & CFE_SUPERSCRIPT) ? 1 : 0;
  font.charSet = f.bCharSet;
  font.pitchAndFamily = f.bPitchAndFamily;
  font.faceName = f.szFaceName;
  font.color = f.crTextColor;
  font.mask = FONTINFO_MASK_ALL;
  return font;
}

// The end of the visual line that starts at the position; none at the end of the text.
std::optional<int> EndOfLine(const CRichEditControl& control, int start) {
  const int line = control.LineFromChar(start);
  for (int i = start;; ++i) {
    // The end is exclusive and always past the start, so a caller that moves to it makes progress.
    // With 5 characters and a last line from 3, the answer is 5; asked again at 5, there is none,
    // which ends the reading.
    if (i >= control.GetTextLength()) return i == start ? std::nullopt : std::optional<int>(i);
    if (control.LineFromChar(i) != line) return i;
  }
}

// Script sizes and offsets, and the baseline: every run's y grows by the line's largest ascent.
void SetBaselines(CTextLine& line) {
  double ascent = 0;
  for (CTextRun& run : line.runs) {
    CFontInfo& f = run.font;
    if (f.superscript || f.subscript) {
      f.scriptSize = f.size * kScriptScale;
      f.scriptWidth = f.scriptSize;
      f.scriptOffsetX = 0;
      // Negative is up, since y grows downwards and drawing adds the offset to the top of the
      // text. The offset stays out of y, so a script run keeps the baseline of its line.
      f.baselineOffset = f.superscript ? -f.size * kSuperscriptRise : f.size * kSubscriptDrop;
    }
    const double pixels = std::round(f.scriptSize != 0 ? f.scriptSize : f.size);
    ascent =
        std::max(ascent, RichTextAscent(RichTextFont(f.faceName, pixels, f.bold, f.italic, f.underline, f.strikeOut)));
  }
  // Until here y is the position the control gave for the character. One shared ascent is added to
  // every run, so this must run once per line, after the last run is known; a second call would
  // lower the line again.
  for (CTextRun& run : line.runs) run.y += static_cast<float>(ascent);
}

// One visual line [start, end) into runs; answers whether it ends its paragraph.
bool ReadLine(const CRichEditControl& control, int start, int end, double zoom, CTextLine& line) {
  const float indent = control.GetParaFormat(start).dxStartIndent / 15.0f;
  auto charRun = [&](int i) {
    CTextRun run;
    run.text = control.GetTextRange(i, i + 1);
    const QPointF pos = control.PosFromChar(i);
    run.x = static_cast<float>((pos.x() - indent) / zoom);
    run.y = static_cast<float>(pos.y() / zoom);
    run.font = FontOfFormat(control.GetCharFormat(i));
    return run;
  };
  bool endsParagraph = false;
  CTextRun current = charRun(start);
  int currentClass = kNeutral;
  for (int i = start + 1; i < end; ++i) {
    const QChar c = control.GetTextRange(i, i + 1).at(0);
    // The break at the end of the line only sets the answer and never becomes run text. It still
    // counts in the range, so the next line starts after it.
    if (i == end - 1 && IsLineBreakCharacter(c)) {
      endsParagraph = true;
      continue;
    }
    const int cls = GetDirectionClass(c);
    // A run that is still neutral takes the class of the character being read, so leading spaces
    // do not force a split.
    if (currentClass == kNeutral) currentClass = cls;
    CTextRun next = charRun(i);
    // A space never starts a run by direction; it stays with the text before it if the font
    // allows. Latin letters, a space and Hebrew letters in one font give two runs, the first
    // ending with the space.
    if (currentClass != kNeutral && c != u' ' && cls != currentClass) {
      line.runs.push_back(current);
      current = next;
      currentClass = cls;
    } else if (current.CanMergeWith(next)) {
      current.text += next.text;
      // In right-to-left text each further character lies more to the left, so the left edge of
      // the run is the smallest x seen, not that of its first character.
      current.x = std::min(current.x, next.x);
    } else {
      line.runs.push_back(current);
      current = next;
      currentClass = cls;
    }
  }
  // A line that starts with a break has no text to show. Its run is emptied but kept, so that the
  // blank line still has a position, a font and a height.
  if (!current.text.isEmpty() && IsLineBreakCharacter(current.text[0])) {
    endsParagraph = true;
    current.text.clear();
  }
  line.runs.push_back(current);

  const float lineEnd = static_cast<float>(control.LineTextEnd(control.LineFromChar(start)) / zoom);
  // A run reaches to the nearest run on its right, or to the end of the line: starts at 0, 30 and
  // 70 with the end at 100 give widths 30, 40 and 30. Every run is searched because with mixed
  // directions the next one in character order may lie on the left.
  for (CTextRun& run : line.runs) {
    float limit = lineEnd;
    for (const CTextRun& other : line.runs)
      if (other.x > run.x + 0.5f) limit = std::min(limit, other.x);
    run.width = limit - run.x;
  }
  SetBaselines(line);
  return endsParagraph;
}

// The bullet run that opens a bulleted paragraph's first line.
void AddBullet(CTextParagraph& paragraph) {
  if (paragraph.lines.empty() || paragraph.lines.front().runs.empty()) return;
  CTextLine& line = paragraph.lines.front();
  // This reference points into the vector that the insertion at the end changes, so the bullet
  // must be filled in completely before it is inserted.
  const CTextRun& first = line.runs.front();
  float size = 0;
  for (const CTextRun& run : line.runs) size = std::max(size, run.font.size);
  CTextRun bullet;
  bullet.text = QString(QChar(kBulletCharacter));
  bullet.font = CFontInfo(QStringLiteral("Symbol"), 0, size, false, false, false, first.font.color);
  bullet.width = size / 2;
  // Right-aligned and centered text has the bullet one font size left of its first run: with size
  // 16 and text at 120 it stands at 104. Otherwise it stands at the left edge of the box.
  bullet.x = (paragraph.justification == 1 || paragraph.justification == 2) ? first.x - size : 0.0f;
  // The first run already has its baseline from ReadLine, so the bullet must not go through
  // SetBaselines again.
  bullet.y = first.y;
  line.runs.insert(line.runs.begin(), bullet);
}

// The inverse of the alignments table in FillRichEdit; the two must change together.
int JustificationOf(WORD alignment) {
  switch (alignment) {
    case PFA_RIGHT: return 1;
    case PFA_CENTER: return 2;
    case PFA_JUSTIFY: return 3;
    default: return 0;
  }
}

// One paragraph from the position; false at the end of the text.
bool ReadParagraph(const CRichEditControl& control, int& position, double zoom, CTextParagraph& paragraph) {
  // The format comes from the paragraph's first character, so it is read before the loop moves the
  // position on.
  const PARAFORMAT2 format = control.GetParaFormat(position);
  paragraph.justification = JustificationOf(format.wAlignment);
  paragraph.bullet = format.wNumbering == PFN_BULLET;
  for (bool first = true;; first = false) {
    const std::optional<int> end = EndOfLine(control, position);
    if (!end) {
      // Text may end without a break. If lines were read, they form a complete last paragraph;
      // only a call that finds nothing at all returns false.
      if (!first) break;
      return false;
    }
    CTextLine line;
    const bool ended = ReadLine(control, position, *end, zoom, line);
    paragraph.lines.push_back(std::move(line));
    position = *end;
    if (ended) break;
  }
  if (paragraph.bullet) AddBullet(paragraph);
  return true;
}

// A text that ends with a paragraph break has an empty last paragraph: one empty run at the end.
void ReadTrailingParagraph(const CRichEditControl& control, double zoom, CTextParagraph& paragraph) {
  // The caller makes sure the text is not empty, so length - 1 is a valid character: the final
  // break, whose font the empty run takes.
  const int length = control.GetTextLength();
  const PARAFORMAT2 format = control.GetParaFormat(length);
  paragraph.justification = JustificationOf(format.wAlignment);
  paragraph.bullet = format.wNumbering == PFN_BULLET;
  CTextRun run;
  const QPointF pos = control.PosFromChar(length);
  run.x = static_cast<float>(pos.x() / zoom);
  run.y = static_cast<float>(pos.y() / zoom);
  run.font = FontOfFormat(control.GetCharFormat(length - 1));
  CTextLine line;
  line.runs.push_back(run);
  SetBaselines(line);
  paragraph.lines.push_back(std::move(line));
}

}  // namespace

float TwipsToTextUnits(int twips) { return twips * 0.06666667f; }
// The fraction is cut off, not rounded: 10.05 units are 150.75 twips and give 150.
int TextUnitsToTwips(float units) { return static_cast<int>(units * 15); }

int GetDirectionClass(QChar c) {
  if (c.unicode() == 32) return 2;
  return (c.unicode() >= 0x0590 && c.unicode() <= 0x06FF) ? 1 : 0;
}

// Vertical tab and form feed count as well, so ReadLine ends a paragraph at them too when they
// close a line.
bool IsLineBreakCharacter(QChar c) { return c.unicode() >= 10 && c.unicode() <= 13; }

// Only paragraphs are separated in the control. The visual lines of the model are joined without a
// break, which leaves the control free to wrap them anew at its own width.
void CTextProperties::FillRichEdit(CRichEditControl& control) const {
  int position = 0;
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    const CTextParagraph& paragraph = paragraphs[p];
    const int start = position;
    for (const CTextLine& line : paragraph.lines) {
      for (const CTextRun& run : line.runs) {
        // PFN_BULLET below brings the bullet back, and AddBullet makes a new run for it on
        // reading. Inserted as text, it would appear twice.
        if (run.IsBullet()) continue;
        control.InsertText(position, run.text);
        // Since insertion is at the end of a control that started empty, the range up to the text
        // length is exactly this run.
        control.SetCharFormat(position, control.GetTextLength(), run.font.ToCharFormat());
        position += static_cast<int>(run.text.size());
      }
    }
    // The last paragraph gets no break; one there would make BuildFromRichEdit add an empty
    // paragraph after it.
    if (p + 1 < paragraphs.size()) {
      control.InsertText(position, QStringLiteral("\r"));
      ++position;
    }
    if (paragraph.justification != 0 || paragraph.bullet) {
      PARAFORMAT2 format;
      format.dwMask = PFM_ALIGNMENT | PFM_NUMBERING;
      const WORD alignments[] = {PFA_LEFT, PFA_RIGHT, PFA_CENTER, PFA_JUSTIFY};
      format.wAlignment =
          paragraph.justification >= 0 && paragraph.justification <= 3 ? alignments[paragraph.justification] : PFA_LEFT;
      format.wNumbering = paragraph.bullet ? PFN_BULLET : PFN_NONE;
      control.SetParaFormat(start, position, format);
    }
  }
}

void CTextProperties::BuildFromRichEdit(const CRichEditControl& control, double zoom) {
  if (zoom <= 0) zoom = 1;
  width = static_cast<float>(control.GetWidth() / zoom);
  int position = 0;
  // ReadParagraph moves the position past each paragraph, so the loop ends when the position
  // reaches the end of the text.
  for (;;) {
    CTextParagraph paragraph;
    if (!ReadParagraph(control, position, zoom, paragraph)) break;
    paragraphs.push_back(std::move(paragraph));
  }
  const int length = control.GetTextLength();
  if (length > 0 && IsLineBreakCharacter(control.GetTextRange(length - 1, length).at(0))) {
    CTextParagraph paragraph;
    ReadTrailingParagraph(control, zoom, paragraph);
    paragraphs.push_back(std::move(paragraph));
  }
  ShrinkWidthToContent();
  UpdateHeight();
  ComputeCommonFont();
}

std::string CTextProperties::GetRtf() const {
  CRichEditControl control(static_cast<int>(width), 600, kRichEditStyleWrap);
  FillRichEdit(control);
  return control.StreamOutRtf();
}

std::unique_ptr<CTextProperties> RelayoutTextAtWidth(const CTextProperties& text, float width) {
  CRichEditControl control(static_cast<int>(width), 400, kRichEditStyleWrap);
  text.FillRichEdit(control);
  auto result = std::make_unique<CTextProperties>();
  // Fixed before building, so that right-aligned lines are not moved by a shrink the width undoes.
  result->SetFixedWidth(width);
  result->BuildFromRichEdit(control, 1);
  // Building replaced the width by the control's, which is a whole number. Setting it again
  // restores the exact value, such as 120.7 where the control had 120.
  result->SetFixedWidth(width);
  return result;
}

std::unique_ptr<CTextProperties> ApplyFontToText(const CTextProperties& text, const CFontInfo& font) {
  int layoutWidth = static_cast<int>(text.width);
  const bool shrink = !text.KeepsWidth();
  // A text that shrinks to its content is laid out in at least 800 units, so that a larger font
  // does not wrap at the old, tight width. A text that keeps its width wraps inside it as before.
  if (shrink) layoutWidth = std::max(layoutWidth, 800);
  CRichEditControl control(layoutWidth, 400, kRichEditStyleWrap);
  text.FillRichEdit(control);
  control.SetCharFormat(0, control.GetTextLength(), font.ToCharFormat());
  auto result = std::make_unique<CTextProperties>();
  // Set before building, since BuildFromRichEdit shrinks the text unless its width is fixed.
  if (text.forceWidth) result->SetFixedWidth(static_cast<float>(layoutWidth));
  result->BuildFromRichEdit(control, 1);
  result->width = static_cast<float>(layoutWidth);
  if (shrink) result->ShrinkWidthToContent();
  return result;
}

std::unique_ptr<CTextProperties> CreateTextAnnotationInWindow(const CTextProperties& text, int left, int top, int right,
                                                              int bottom, double zoom) {
  CRichEditControl control(right - left, bottom - top, kRichEditStyleWrap);
  text.FillRichEdit(control);
  const int percent = static_cast<int>(zoom * 100);
  control.SetZoom(percent, 100);
  auto result = std::make_unique<CTextProperties>();
  // The zoom is read back from the control because the percentage was cut to a whole number: 1.257
  // is laid out at 125 percent, and positions must be divided by the zoom in use.
  result->BuildFromRichEdit(control, control.GetZoom());
  return result;
}

std::unique_ptr<CTextProperties> CreateTextFromString(const QString& string, const CFontInfo& font, int width,
                                                      int height, bool wrap) {
  CRichEditControl control(width, height, wrap ? kRichEditStyleWrap : kRichEditStyleNoWrap);
  control.InsertText(0, string);
  control.SetCharFormat(0, control.GetTextLength(), font.ToCharFormat());
  auto result = std::make_unique<CTextProperties>();
  result->BuildFromRichEdit(control, 1);
  result->ShrinkWidthToContent();
  return result;
}

namespace {

// The RTF laid out in a wrapping control of the width (0: 800) and built at zoom 1.
std::unique_ptr<CTextProperties> BuildRtf(std::string_view rtf, int width, HRESULT& hr) {
  CRichEditControl control(width == 0 ? 800 : width, 400, kRichEditStyleWrap);
  hr = control.StreamInRtf(rtf);
  if (FAILED(hr)) return nullptr;
  auto text = std::make_unique<CTextProperties>();
  text->BuildFromRichEdit(control, 1);
  return text;
}

}  // namespace

std::unique_ptr<CTextProperties> CreateTextFromRtf(std::string_view rtf, int width, HRESULT* result) {
  HRESULT hr = S_OK;
  std::unique_ptr<CTextProperties> built = BuildRtf(rtf, width, hr);
  // The result is stored before the null check, so the caller gets the error code on failure too.
  if (result) *result = hr;
  if (!built) return nullptr;
  // The first layout finds the width of the content, the second places the lines within it. The
  // text returned has its width fixed and so does not shrink later.
  return RelayoutTextAtWidth(*built, built->width);
}

HRESULT GetRtfCommonFont(std::string_view rtf, int width, CFontInfo& font) {
  HRESULT hr = S_OK;
  std::unique_ptr<CTextProperties> built = BuildRtf(rtf, width, hr);
  // On failure the caller's font is left as it was.
  if (built) font = built->commonFont;
  return hr;
}

QString GetSymbolFontEncoding(const QString& face) {
  return IsFontFaceInstalled(face) ? QStringLiteral("builtin") : QStringLiteral("unicode");
}
