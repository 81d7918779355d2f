// The rich text of a text box: paragraphs of visual lines of runs, each run a piece of text in one
// font at a fixed position in text units (origin at the top-left of the box, one unit a pixel at
// 96 dots per inch). Line breaks and positions come from laying the text out (text_layout.h);
// this model only holds, measures, stores and draws them unchanged.
//
// Special runs: a bullet run is the single character U+00B7 that starts a bulleted paragraph; a
// tab run holds only tabs, is never drawn and never merged; a line that holds only a paragraph
// break keeps one empty run with the break's position and font.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "annotations/font_info.h"
#include "core/zd/zd_types.h"
#include "platform/com/hresult.h"

class CRichEditControl;
class ZDGraphicsContext;
class TiXmlElement;
struct IKAVRAXMLWriter;

constexpr char16_t kBulletCharacter = 0x00B7;

class CTextRun {
 public:
  bool IsBullet() const { return IsSingleCharacter(text, QChar(kBulletCharacter)); }
  // True for an empty text too.
  bool IsAllTabs() const;
  // Whether the character of the next run may join this run.
  bool CanMergeWith(const CTextRun& next) const;
  CFontInfo& GetFont() { return font; }
  const CFontInfo& GetFont() const { return font; }

  float x = 0;  // left edge
  float y = 0;  // baseline
  CFontInfo font;
  QString text;
  int charIndex = -1;  // index in a source; never set by the program, not cloned
  float width = 0;     // drawing stretches or squeezes the text to this advance
};

class CTextLine {
 public:
  // The largest baseline + size / 2; 0 without runs.
  float GetBottom() const;
  // Right end (x + width + size) of the furthest run minus the leftmost x; -1 without runs.
  float GetExtent() const;
  // Moves left by the amount every run that stays right of 0.
  void ShiftLeft(float amount);
  int SetBaseline(float y);
  int Walk() const { return static_cast<int>(runs.size()); }

  std::vector<CTextRun> runs;  // in character order
};

class CTextParagraph {
 public:
  int GetJustification() const { return justification; }
  bool HasBullet() const { return bullet; }
  int GetLineCount() const { return static_cast<int>(lines.size()); }
  int GetRunCount() const;
  int ShiftLeft(float amount);
  float GetBottom() const { return lines.empty() ? 0.0f : lines.back().GetBottom(); }
  // The one line's extent when the paragraph can shrink to it (one line, justified as the flag
  // says: right when set, left when clear); -1 otherwise.
  float GetSingleLineExtent(bool rightAligned) const;
  bool KeepsWidth(bool rightAligned) const;
  int Walk() const { return lines.empty() ? 0 : lines.back().Walk(); }

  HRESULT ReadSvg(TiXmlElement* element);
  HRESULT WriteSvg(IKAVRAXMLWriter* writer) const;
  QString GetHtml() const;

  std::vector<CTextLine> lines;
  int justification = 0;  // 0 left, 1 right, 2 center, 3 full
  bool bullet = false;
};

class CTextProperties {
 public:
  std::unique_ptr<CTextProperties> Clone() const;

  float GetWidth() const { return width; }
  float GetHeight() const { return height; }
  unsigned char GetScaleMode() const { return scaleMode; }
  void SetFixedWidth(float value) {
    width = value;
    forceWidth = true;
  }
  void UpdateHeight();
  void ComputeCommonFont();
  QString GetPlainText() const;
  bool AllParagraphsRightAligned() const;
  bool KeepsWidth() const;
  void ShrinkWidthToContent();
  bool HasOverlappingRuns() const;
  int Walk() const { return static_cast<int>(paragraphs.size()); }

  // Draws into a context already mapped to text units. Runs whose baseline is not above the
  // bottom limit end their line; runs smaller than the greeking threshold are drawn as bars.
  void Draw(ZDGraphicsContext* context, const Gdiplus::RectF& clip, float bottomLimit, BYTE alpha,
            float greekingThreshold) const;

  // Inserts the whole text into an empty control (bullet runs are the control's own).
  void FillRichEdit(CRichEditControl& control) const;
  // Fills this empty text from the control's lines at its zoom, then shrinks it, updates its
  // height and computes its common font.
  void BuildFromRichEdit(const CRichEditControl& control, double zoom);
  std::string GetRtf() const;

  // The attributes and tspan children of the text element the caller has started.
  HRESULT WriteSvg(IKAVRAXMLWriter* writer) const;
  // Into an empty text; S_OK or the first error.
  HRESULT ReadSvg(TiXmlElement* element);
  // Font markup for movies; text and face names are escaped.
  QString GetHtml() const;

  std::vector<CTextParagraph> paragraphs;
  float width = 0;
  float height = 0;
  bool forceWidth = false;
  CFontInfo commonFont;
  unsigned char scaleMode = 0;  // 0 page units, 1 scaled by the zoom
};

// The style bits a run is drawn with: bold, italic, underline; strike-out is not drawn.
INT GetFontStyle(const CFontInfo& font);
