// The rich-text model: measuring, shrinking, the common font, the plain text and drawing.
#include "annotations/text/text_properties.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <algorithm>
#include <map>

#include "core/zd/zd_graphics.h"
#include "core/zd/zd_pen.h"
#include "platform/win/fonts.h"

// --- runs and lines ---

bool CTextRun::IsAllTabs() const {
  // True for an empty text, so Draw skips the empty runs of blank lines together with the tabs.
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'\t'; });
}

bool CTextRun::CanMergeWith(const CTextRun& next) const {
  if (!font.Equals(next.font)) return false;
  // ReadLine passes runs of one character here, so testing for a single tab is enough.
  const bool nextIsOneTab = IsSingleCharacter(next.text, QChar(u'\t'));
  // Tabs join only tabs and text joins only text. Drawing stretches a run to its width, so a tab
  // inside a text run would spread the letters over the gap.
  if (IsAllTabs() != nextIsOneTab) return false;
  return true;
}

float CTextLine::GetBottom() const {
  float bottom = 0;
  bool any = false;
  for (const CTextRun& run : runs) {
    // Half the font size stands for the part below the baseline: a baseline at 16 with size 16
    // gives a bottom of 24.
    const float b = run.y + run.font.size / 2;
    if (!any || b > bottom) bottom = b;
    any = true;
  }
  return bottom;
}

float CTextLine::GetExtent() const {
  if (runs.empty()) return -1;
  float right = 0, left = 10000;
  bool any = false;
  for (const CTextRun& run : runs) {
    // One font size is added as room on the right: a single run at 0 with width 84 and size 16 has
    // an extent of 100.
    const float r = run.x + run.width + run.font.size;
    if (!any || r > right) right = r;
    any = true;
    left = std::min(left, run.x);
  }
  return right - left;
}

void CTextLine::ShiftLeft(float amount) {
  for (CTextRun& run : runs)
    if (run.x - amount > 0) run.x -= amount;
}

int CTextLine::SetBaseline(float y) {
  for (CTextRun& run : runs) run.y = y;
  return static_cast<int>(runs.size());
}

// --- paragraphs ---

int CTextParagraph::GetRunCount() const {
  int count = 0;
  for (const CTextLine& line : lines) count += static_cast<int>(line.runs.size());
  return count;
}

int CTextParagraph::ShiftLeft(float amount) {
  for (CTextLine& line : lines) line.ShiftLeft(amount);
  return static_cast<int>(lines.size());
}

bool CTextParagraph::KeepsWidth(bool rightAligned) const {
  // Width matters to wrapped lines and to any alignment that differs from the one asked about.
  // Centered and fully justified paragraphs therefore keep it whatever the flag is.
  return lines.size() > 1 || justification != (rightAligned ? 1 : 0);
}

float CTextParagraph::GetSingleLineExtent(bool rightAligned) const {
  if (lines.size() != 1 || KeepsWidth(rightAligned)) return -1;
  return lines.front().GetExtent();
}

// --- the text ---

std::unique_ptr<CTextProperties> CTextProperties::Clone() const {
  auto copy = std::make_unique<CTextProperties>(*this);
  for (CTextParagraph& paragraph : copy->paragraphs)
    for (CTextLine& line : paragraph.lines)
      for (CTextRun& run : line.runs) run.charIndex = -1;
  return copy;
}

void CTextProperties::UpdateHeight() {
  // Only the last line of the last paragraph counts; a taller line before it does not change the
  // height.
  height = (paragraphs.empty() || paragraphs.back().lines.empty()) ? 0.0f : paragraphs.back().lines.back().GetBottom();
}

void CTextProperties::ComputeCommonFont() {
  // Without paragraphs the common font keeps its earlier value.
  if (paragraphs.empty()) return;
  auto lineFont = [](const CTextLine& line) {
    if (line.runs.empty()) return CFontInfo();
    CFontInfo font = line.runs.front().font;
    for (size_t i = 1; i < line.runs.size(); ++i) font.IntersectWith(line.runs[i].font);
    return font;
  };
  auto paragraphFont = [&](const CTextParagraph& paragraph) {
    if (paragraph.lines.empty()) return CFontInfo();
    CFontInfo font = lineFont(paragraph.lines.front());
    for (size_t i = 1; i < paragraph.lines.size(); ++i) font.IntersectWith(lineFont(paragraph.lines[i]));
    return font;
  };
  // The same fold on three levels: runs into a line, lines into a paragraph, paragraphs into the
  // text. Each starts from its first element, because starting from a default font would bring in
  // attributes the text does not have.
  CFontInfo font = paragraphFont(paragraphs.front());
  for (size_t i = 1; i < paragraphs.size(); ++i) font.IntersectWith(paragraphFont(paragraphs[i]));
  commonFont = font;
}

QString CTextProperties::GetPlainText() const {
  QString text;
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    if (p > 0) text += u'\n';
    // Wrapped lines are joined without a separator, so the result does not depend on the width of
    // the layout. Bullet characters are runs like the others and are included.
    for (const CTextLine& line : paragraphs[p].lines)
      for (const CTextRun& run : line.runs) text += run.text;
  }
  return text;
}

bool CTextProperties::AllParagraphsRightAligned() const {
  // Also true without paragraphs, which is why ShrinkWidthToContent tests for an empty text first.
  return std::all_of(paragraphs.begin(), paragraphs.end(),
                     [](const CTextParagraph& p) { return p.justification == 1; });
}

bool CTextProperties::KeepsWidth() const {
  if (forceWidth) return true;
  // One alignment is expected of the whole text. With a left and a right paragraph the flag is
  // false, the right one then differs from it, and the text keeps its width.
  const bool right = AllParagraphsRightAligned();
  return std::any_of(paragraphs.begin(), paragraphs.end(),
                     [right](const CTextParagraph& p) { return p.KeepsWidth(right); });
}

void CTextProperties::ShrinkWidthToContent() {
  // An empty text keeps its box: there is no content to shrink to.
  if (paragraphs.empty() || KeepsWidth()) return;
  const bool right = AllParagraphsRightAligned();
  float content = 0;
  for (const CTextParagraph& paragraph : paragraphs) {
    const float extent = paragraph.GetSingleLineExtent(right);
    // The -1 is returned as it is and never computed, so the exact comparison holds. It also comes
    // from a line without runs, and then the width stays unchanged.
    if (extent == -1) return;
    content = std::max(content, extent);
  }
  // The width only ever gets smaller here.
  if (content >= width) return;
  // Right-aligned runs were placed against the old right edge and must move by the width removed,
  // while the old width is still known. At width 800, a run at 716 with width 84 and size 16 has
  // extent 100; it moves by 700 to 16 and ends at the new edge, 100.
  if (right)
    for (CTextParagraph& paragraph : paragraphs) paragraph.ShiftLeft(width - content);
  width = content;
}

namespace {

struct Box {
  float x, y, w, h;
  // Strict comparisons: boxes that only share an edge, such as 0 to 10 and 10 to 20, do not
  // overlap.
  bool Overlaps(const Box& o) const { return x + w > o.x && o.x + o.w > x && y + h > o.y && o.y + o.h > y; }
  Box United(const Box& o) const {
    const float left = std::min(x, o.x), top = std::min(y, o.y);
    return {left, top, std::max(x + w, o.x + o.w) - left, std::max(y + h, o.y + o.h) - top};
  }
};

}  // namespace

bool CTextProperties::HasOverlappingRuns() const {
  constexpr float kEpsilon = 1.1920929e-7f;
  // One rectangle for the whole text, not reset per line. Each run is tested against the bounds of
  // everything before it, gaps included.
  Box accumulated{0, 0, 0, 0};
  for (const CTextParagraph& paragraph : paragraphs) {
    for (const CTextLine& line : paragraph.lines) {
      bool started = false;
      int start = 0, end = 0;
      for (const CTextRun& run : line.runs) {
        if (run.charIndex == -1 || run.text.isEmpty()) continue;
        const int runEnd = run.charIndex + static_cast<int>(run.text.size());
        if (!started) {
          start = run.charIndex;
          end = runEnd;
          started = true;
        } else {
          // The line's range of characters grows at either end, and a run that starts inside it is
          // skipped. After a run of 5 characters at index 0, one at 3 is ignored and one at 5 is
          // tested.
          if (run.charIndex < start) {
            start = run.charIndex;
          } else if (run.charIndex < end) {
            continue;  // characters taken already
          }
          end = std::max(end, runEnd);
        }
        const Box box{run.x, run.y - run.font.size, run.width, run.font.size};
        if (box.Overlaps(accumulated)) return true;
        // An empty rectangle is replaced, not united, or the origin would be drawn into the bounds
        // of the first run.
        accumulated = (accumulated.w <= kEpsilon || accumulated.h <= kEpsilon) ? box : accumulated.United(box);
      }
    }
  }
  return false;
}

// --- drawing ---

namespace {

// The share of a line's height below the baseline, for the face in the style. Remembered per
// thread: the gallery draws in worker threads of its own.
float DescentRatio(const QString& face, INT style) {
  thread_local std::map<std::pair<QString, INT>, float> known;
  // Underline is masked out of the key because it does not affect the ratio, so both styles share
  // one entry.
  const auto key = std::make_pair(face, style & (Gdiplus::FontStyleBold | Gdiplus::FontStyleItalic));
  if (auto it = known.find(key); it != known.end()) return it->second;
  QFont font(platform::SubstituteFontFamily(face));
  font.setBold(style & Gdiplus::FontStyleBold);
  font.setItalic(style & Gdiplus::FontStyleItalic);
  font.setPointSizeF(48);
  const QFontMetricsF metrics(font);
  const float ratio = metrics.lineSpacing() > 0 ? static_cast<float>(metrics.descent() / metrics.lineSpacing()) : 0.0f;
  known.emplace(key, ratio);
  return ratio;
}

bool FamilyInstalled(const QString& face) {
  thread_local std::map<QString, bool> known;
  if (auto it = known.find(face); it != known.end()) return it->second;
  const bool installed = QFontDatabase::hasFamily(platform::SubstituteFontFamily(face));
  // The answer is kept as long as the thread lives; a font installed later is not noticed by a
  // thread that has already asked for its face.
  known.emplace(face, installed);
  return installed;
}

void DrawRunText(ZDGraphicsContext* context, const CTextRun& run, BYTE alpha) {
  const float size = run.font.scriptSize != 0 ? run.font.scriptSize : run.font.size;
  if (size <= 0 || run.text.isEmpty()) return;
  const INT style = GetFontStyle(run.font);
  ZDFont font(run.font.faceName, size, style, Gdiplus::UnitPixel);
  ZDStringFormat format(Gdiplus::StringFormatFlagsNoFitBlackBox | Gdiplus::StringFormatFlagsLineLimit |
                        Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  format.SetTrimming(Gdiplus::StringTrimmingNone);
  const auto* text = reinterpret_cast<LPCWSTR>(run.text.utf16());
  const INT length = static_cast<INT>(run.text.size());
  Gdiplus::RectF measured;
  if (FAILED(context->MeasureStringWithFormat(text, length, &font, Gdiplus::PointF(0, 0), &format, &measured))) return;
  if (measured.Width <= 0 || measured.Height <= 0) return;

  const bool installed = FamilyInstalled(run.font.faceName);
  float ratio = installed ? DescentRatio(run.font.faceName, style) : 0.0f;
  // Arial's ratio stands in when the face is not installed or when its descent would take more
  // than half of the height.
  if (!installed || measured.Height * ratio > measured.Height / 2) ratio = DescentRatio(QStringLiteral("Arial"), style);
  const float descent = measured.Height * ratio;

  CSaveTransform saved(context);
  context->TranslateTransform(run.x, 0);
  // The text is fitted to the advance found by the layout: measured at 50 with a run width of 60,
  // it is stretched by 1.2. The translation comes first, so that x itself is not scaled.
  context->ScaleTransform(run.width / measured.Width, 1);
  ZDSolidBrush brush(MakeArgbFromColorRef(alpha, run.font.color));
  // Places the baseline of the drawn text on y: with y 30, a measured top of 0, height 20 and
  // descent 4, the top is 14. A baseline offset of -4 raises it to 10.
  const float top = run.y - (measured.Y + measured.Height - descent) + run.font.baselineOffset;
  context->DrawStringAtWithFormat(text, length, &font, Gdiplus::PointF(0, top), &format, &brush);
}

}  // namespace

INT GetFontStyle(const CFontInfo& font) {
  // Every installed family here has its regular style, so the styles combine freely.
  INT style = (font.bold ? Gdiplus::FontStyleBold : 0) | (font.italic ? Gdiplus::FontStyleItalic : 0);
  if (font.underline) style |= Gdiplus::FontStyleUnderline;
  return style;
}

void CTextProperties::Draw(ZDGraphicsContext* context, const Gdiplus::RectF& clip, float bottomLimit, BYTE alpha,
                           float greekingThreshold) const {
  if (!context) return;
  for (const CTextParagraph& paragraph : paragraphs) {
    for (const CTextLine& line : paragraph.lines) {
      for (const CTextRun& run : line.runs) {
        // Leaves only this line; the lines after it are still looked at. Written as a negation,
        // the test also stops at a baseline that is not a number.
        if (!(run.y < bottomLimit)) break;
        if (run.IsAllTabs()) continue;  // tab runs, and empty runs, show nothing
        const float size = run.font.size;
        const Gdiplus::RectF box(run.x, run.y - size, run.width, size);
        const bool touches = box.X < clip.X + clip.Width && clip.X < box.X + box.Width &&
                             box.Y < clip.Y + clip.Height && clip.Y < box.Y + box.Height;
        // A run without width or size has an empty box that says nothing about the clip, so it is
        // not skipped on that ground.
        if (!touches && run.width > 0 && size > 0) continue;
        if (size < greekingThreshold) {
          ZDSolidBrush bar(MakeArgbFromColorRef(alpha >> 1, run.font.color));
          // The bar stands on the baseline and takes three quarters of the size, at half the
          // opacity: size 4 at baseline 20 fills 17 to 20.
          context->FillRectangle(&bar, run.x, run.y - 0.75f * size, run.width, 0.75f * size);
          continue;
        }
        DrawRunText(context, run, alpha);
      }
    }
  }
}
