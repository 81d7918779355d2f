// Converting legacy text: runs grouped into lines and paragraphs, measured, written as the current
// text element and read back through the text object, which writes the final element.
#include "Source/Components/PGRFileConverter/legacy_text.h"

#include <tinyxml.h>

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QTransform>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "annotations/annotation_props.h"
#include "annotations/text/text_annotation.h"
#include "annotations/text/text_layout.h"
#include "core/files/streams.h"
#include "core/xml/xml_reader.h"
#include "platform/win/numbers.h"

using platform::CFormat;

namespace {

// 96 pixels to 72 points: 12 points are 16 pixels.
constexpr float kPointsToPixels = 1.3333334f;

// One stretch of text in one format. size is the full size, and reducedSize is 0 unless the span
// states an original size beside its smaller one. A justification of -1 means that the span states
// none.
struct CRun {
  float x = 0, y = 0, size = 0, reducedSize = 0, pointSize = 0, shift = 0, width = 0;
  bool superscript = false, subscript = false, bold = false, italic = false, underline = false;
  QString family, text, shiftText;
  LONG colour = 0;
  const TiXmlElement* element = nullptr;
  bool bulletAttribute = false, bulletValue = false, hasClass = false;
  int justification = -1;
};

struct CLine {
  std::vector<CRun> runs;
};

// justification is an index into the names in WriteParagraphs: 0 left, 1 right, 2 center, 3 full.
struct CParagraph {
  std::vector<CLine> lines;
  int justification = 0;
  bool bullet = false;
};

// The fallback serves for a missing attribute and for an infinite or undefined number, so neither
// reaches the layout arithmetic.
float FloatOf(const TiXmlElement* element, const char* name, float fallback = 0) {
  const char* text = element->Attribute(name);
  if (!text) return fallback;
  const double value = platform::AtoF(text);
  return std::isfinite(value) ? float(value) : fallback;
}

bool IsBulletRun(const CRun& run) { return run.text == u"\u00B7" || run.text == u"\u00B7 "; }

// An empty text counts as a tab run too, since the loop finds nothing against it; WriteParagraphs
// therefore gives the run after it a position of its own.
bool IsTabRun(const CRun& run) {
  for (QChar c : run.text)
    if (c != u'\t') return false;
  return true;
}

// Compares the whole value without regard to case, so a font-weight of "Bold" matches and "700"
// does not. A missing attribute is no match.
bool AttributeIs(const TiXmlElement* element, const char* name, const char* value) {
  const char* text = element->Attribute(name);
  return text && QString::fromUtf8(text).compare(QLatin1String(value), Qt::CaseInsensitive) == 0;
}

CRun ReadRun(const TiXmlElement* span) {
  CRun run;
  run.element = span;
  run.x = FloatOf(span, "x");
  run.y = FloatOf(span, "y");
  run.pointSize = FloatOf(span, "font-size");
  run.size = run.pointSize * kPointsToPixels;
  // For raised or lowered text, font-size is the reduced size and this attribute the full one.
  // Only font-size is converted from points; the full size is taken as it stands.
  if (span->Attribute("supersuboriginalfont")) {
    run.reducedSize = run.size;
    run.size = FloatOf(span, "supersuboriginalfont");
  }
  const float shift = FloatOf(span, "baseline-shift");
  // The text of the shift is kept beside its number, so that it can be written back unchanged.
  if (const char* s = span->Attribute("baseline-shift")) run.shiftText = QString::fromUtf8(s);
  run.shift = -shift;
  run.superscript = shift > 0;
  run.subscript = shift < 0;
  if (const char* f = span->Attribute("font-family")) run.family = QString::fromUtf8(f);
  LONG colour = 0;
  run.colour = SUCCEEDED(GetXmlColorAttribute(span, "fill", colour)) ? colour : 0;
  run.bold = AttributeIs(span, "font-weight", "bold");
  run.italic = AttributeIs(span, "font-style", "italic");
  run.underline = AttributeIs(span, "text-decoration", "underline");
  if (const char* t = span->GetText()) run.text = QString::fromUtf8(t);
  run.width = FloatOf(span, "textLength");
  // Two flags, so that an explicit "false" can be told from a missing attribute: BuildParagraph
  // looks at the text for a bullet only when the attribute is missing.
  if (const char* b = span->Attribute("para-bullet")) {
    run.bulletAttribute = true;
    run.bulletValue = QString::fromUtf8(b).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
  }
  if (const char* style = span->Attribute("style")) {
    const QString s = QString::fromUtf8(style);
    if (s.contains(QLatin1String("text-anchor:middle"))) run.justification = 2;
    if (s.contains(QLatin1String("text-anchor:end"))) run.justification = 1;
  }
  // The mere presence of a class counts, whatever its value; it marks the end of a paragraph.
  run.hasClass = span->Attribute("class") != nullptr;
  return run;
}

QFont RunFont(const CRun& run, float size) {
  QFont font(run.family);
  // Kept within 1 to 2000 pixels. The upper limit is applied before rounding, so a huge size
  // cannot overflow the int, and the lower one because Qt refuses a pixel size of 0.
  font.setPixelSize(std::max(1, int(std::lround(std::min(size, 2000.0f)))));
  font.setBold(run.bold);
  font.setItalic(run.italic);
  font.setUnderline(run.underline);
  return font;
}

// Replaces the width and x that the span stated. Raised and lowered text is measured at its
// reduced size, the size it is shown at.
void MeasureRun(CRun& run, float start) {
  const QFontMetricsF metrics(RunFont(run, run.reducedSize != 0 ? run.reducedSize : run.size));
  run.width = float(metrics.horizontalAdvance(run.text));
  run.x = start;
}

float RunAscentValue(const CRun& run) {
  QFont font = RunFont(run, run.size);
  // Setting a point size replaces the pixel size that RunFont chose, so the metrics below are
  // those of size taken as points.
  font.setPointSizeF(std::max(1.0f, std::min(run.size, 2000.0f)));
  const QFontMetricsF metrics(font);
  const double pixelSize = metrics.height() > 0 ? metrics.height() : 1;
  const double cellAscent = metrics.ascent() / pixelSize * 2048;
  // The result can be negative; ConvertLegacyText starts its maximum at 0, so such a value leaves
  // the text where it is.
  return float(cellAscent * run.size / 9216 - metrics.height() * 96.0 / 72.0);
}

// Builds one paragraph from the runs at index; the index of the next paragraph's first run.
size_t BuildParagraph(CParagraph& paragraph, size_t index, std::vector<CRun>& runs, float* lastY, float* widest) {
  // Runs are taken from index on until one ends the paragraph. A run may be inserted into the list
  // on the way, so the caller must use the returned index and read the list's size afresh each
  // time.
  CLine line;
  float lineStart = 0;
  for (size_t i = index; i < runs.size(); ++i) {
    CRun& run = runs[i];
    if (i == index) lineStart = run.x;
    // Once found, a bullet stays for the whole paragraph; a later run cannot take it back.
    if (!paragraph.bullet) paragraph.bullet = run.bulletAttribute ? run.bulletValue : IsBulletRun(run);
    if (run.justification >= 0) paragraph.justification = run.justification;
    const float previousY = *lastY;
    *lastY = run.y;
    // A new line starts only where y grows: runs at 28, 28 and 56 make two lines. The first run is
    // exempt, as lastY still holds the previous paragraph's value.
    if (i != index && run.y > previousY) {
      paragraph.lines.push_back(std::move(line));
      line = CLine();
      lineStart = run.x;
    }
    bool ends = false;
    if (!run.hasClass) {
      if (run.text.endsWith(QLatin1String("\r\n")))
        run.text.chop(2), ends = true;
      else if (run.text.endsWith(u'\n'))
        run.text.chop(1), ends = true;
    } else {
      // A run with a class ends the paragraph even without a line break in its text. If it does
      // have one, the break becomes a run of its own: that run has no class, so the next call
      // strips its "\r\n" and ends at once, leaving an empty paragraph for the blank line.
      ends = true;
      if (run.text.endsWith(QLatin1String("\r\n"))) {
        run.text.chop(2);
        CRun breakRun;
        breakRun.x = run.x;
        // One font size further down: a run at y 28 of size 16 puts the break at 44.
        breakRun.y = run.y + run.size;
        breakRun.family = run.family;
        breakRun.pointSize = run.pointSize;
        breakRun.size = run.pointSize * kPointsToPixels;
        breakRun.text = QStringLiteral("\r\n");
        runs.insert(runs.begin() + long(i) + 1, breakRun);
      }
    }
    // Fetched again because the insertion may have moved the whole list, which leaves the earlier
    // reference dangling.
    CRun& measured = runs[i];
    // Measured after the line break is cut off, so that it adds no width. Each run then begins
    // where the one before it ended.
    MeasureRun(measured, lineStart);
    lineStart += measured.width;
    *widest = std::max(*widest, lineStart);
    line.runs.push_back(measured);
    if (ends) {
      paragraph.lines.push_back(std::move(line));
      return i + 1;
    }
  }
  // The runs gave out without an ending: the open line is kept, and the size of the list ends the
  // caller's loop.
  paragraph.lines.push_back(std::move(line));
  return runs.size();
}

// Writes three levels of tspan: the paragraph with its justification and bullet, the line, and the
// run with its font and text.
HRESULT WriteParagraphs(IKAVRAXMLWriter* w, const std::vector<CParagraph>& paragraphs) {
  static const char* kJustification[] = {"left", "right", "center", "full"};
  for (const CParagraph& paragraph : paragraphs) {
    w->StartElement("tspan");
    w->WriteAttribute("justification", kJustification[paragraph.justification & 3]);
    w->WriteAttribute("bullet", paragraph.bullet ? "1" : "0");
    for (const CLine& line : paragraph.lines) {
      w->StartElement("tspan");
      bool placed = false;
      for (const CRun& run : line.runs) {
        w->StartElement("tspan");
        // Asks only about the run just before: a position is written for the first run of a line
        // and for each run that follows a tab or bullet run. Other runs simply continue the text.
        if (!placed) {
          w->WriteFloatAttribute("x", run.x);
          w->WriteFloatAttribute("y", run.y);
        }
        placed = !(IsTabRun(run) || IsBulletRun(run));
        w->WriteFloatAttribute("textLength", run.width);
        w->WriteAttributeW("font-family", run.family);
        if (run.superscript || run.subscript) {
          w->WriteFloatAttribute("supersuboriginalfont", run.size);
          w->WriteAttributeW("baseline-shift", run.shiftText);
          w->WriteFloatAttribute("font-size", run.reducedSize);
        } else {
          w->WriteFloatAttribute("font-size", run.size);
        }
        if (run.bold) w->WriteAttribute("font-weight", "bold");
        if (run.italic) w->WriteAttribute("font-style", "italic");
        if (run.underline) w->WriteAttribute("text-decoration", "underline");
        w->WriteColorAttribute("fill", run.colour);
        // The paragraph's bullet attribute already stands for the dot, so the dot itself is left
        // out and only a space after it is kept.
        if (IsBulletRun(run))
          w->WriteText(run.text.size() > 1 ? " " : "");
        else
          w->WriteText(WideToUtf8(run.text));
        w->EndElement("tspan");
      }
      w->EndElement("tspan");
    }
    w->EndElement("tspan");
  }
  return S_OK;
}

// The zoom a layout at the scale runs at: the layout takes it to whole hundredths.
double LayoutZoom(float scale) {
  // Cut off, not rounded: a scale of 1.259 gives 1.25. Scales below 0.01 would give 0 and count as
  // 1, so the zoom can be divided by.
  const int percent = static_cast<int>(double(scale) * 100);
  return percent > 0 ? percent / 100.0 : 1.0;
}

// Counts the lines of the finished layout, so it must be given the text after wrapping; a text
// without paragraphs passes.
bool AllParagraphsSingleLine(const CTextProperties& text) {
  for (const CTextParagraph& paragraph : text.paragraphs)
    if (paragraph.GetLineCount() > 1) return false;
  return true;
}

// The text object read from the intermediate element, its text laid out again in a box of the
// object's inner size (with the same margins the layout has always had), placed so that it keeps
// its box, and written as its own element.
HRESULT NormaliseTextObject(const std::string& intermediate, std::string* result, float scale) {
  IAnnotation4Base* object = nullptr;
  HRESULT hr = ParseAnnotationFromSvgText(intermediate, nullptr, &object);
  if (FAILED(hr) || !object) return FAILED(hr) ? hr : E_FAIL;
  // An object of another kind skips the new layout and is written as it was read.
  auto* text = dynamic_cast<CoAnnotationText*>(object);
  if (text) {
    float l = 0, t = 0, r = 0, b = 0;
    object->GetRect(&l, &t, &r, &b);
    CTextShape frame(ANNPROP_TEXT_SHAPE);
    object->GetProperty(frame);
    // Read before the new layout is set, as the comparison below needs the zoom the object came
    // with.
    const float z0 = text->GetZoom();
    const Gdiplus::RectF inner = MapRelativeRectF(Gdiplus::RectF(l, t, r - l, b - t), frame.layoutX, frame.layoutY,
                                                  frame.layoutWidth, frame.layoutHeight);
    // The box is moved right by 149 for the layout, and the same 149 is taken off again when the
    // object is placed; the 25 stays as extra width. An inner box at X 10 of width 200 is laid out
    // from 159 to 384 and placed from 10 to 235.
    const int left = static_cast<int>(inner.X) + 149, top = static_cast<int>(inner.Y);
    int right = static_cast<int>(inner.Width) + left + 25;
    const int bottom = top + static_cast<int>(inner.Height);
    auto laidOut = CreateTextAnnotationInWindow(text->Text(), left, top, right, bottom, scale);
    const double z1 = LayoutZoom(scale);
    if (z1 > z0) {
      // A zoom above the object's own widens the box, and the text is laid out a second time. From
      // zoom 1 to 2 the width grows by (1 - 0.5) * 205, cut to 102.
      right += static_cast<int>((1 - z0 / z1) * 205);
      laidOut = CreateTextAnnotationInWindow(text->Text(), left, top, right, bottom, scale);
    }
    object->SetProperty(CTextPropertiesPtr(laidOut.get()));
    // Comes after the new text is set, because PlaceTextObject asks the object for its rectangle.
    PlaceTextObject(object, scale, left - 149, top, right - 149, bottom, AllParagraphsSingleLine(*laidOut));
  }
  hr = WriteAnnotationToSvgString(object, result, 0);
  object->Release();
  return hr;
}

}  // namespace

// The writer receives nothing until the text is complete, so a failure leaves no partial element
// in the output.
HRESULT ConvertLegacyText(TiXmlElement* text, IKAVRAXMLWriter* writer) {
  float tx = -1, ty = -1, angle = 0, cx = 0, cy = 0;
  if (const char* transform = text->Attribute("transform")) {
    // Read part by part in the C locale: "translate(tx,ty) rotate(a,cx,cy)".
    const std::string t = transform;
    // Stops at the first value that is no finite number, keeping those before it and leaving the
    // rest at their defaults.
    const auto numbers = [&](const char* name, float* values[], int count) {
      const size_t at = t.find(name);
      if (at == std::string::npos) return;
      size_t pos = at + std::strlen(name);
      for (int i = 0; i < count; ++i) {
        size_t used = 0;
        const double v = platform::StrToD(std::string_view(t).substr(pos), &used);
        if (!used || !std::isfinite(v)) return;
        *values[i] = float(v);
        pos += used;
        if (pos < t.size() && (t[pos] == ',' || t[pos] == ' ')) ++pos;
      }
    };
    float* translate[] = {&tx, &ty};
    float* rotate[] = {&angle, &cx, &cy};
    numbers("translate(", translate, 2);
    numbers("rotate(", rotate, 3);
  }
  // Without stated sizes the rotation centre is taken as the middle of the box: "rotate(0,100,50)"
  // gives 200 by 100.
  const float width = FloatOf(text, "width", 2 * cx);
  const float height = FloatOf(text, "height", 2 * cy);
  int editWidth = 0;
  // An editwidth marks a text already in the current form, which this function also writes below;
  // it is copied as it is.
  if (SUCCEEDED(GetXmlIntAttribute(text, "editwidth", editWidth))) {
    std::string copy;
    const HRESULT hr = XmlElementToString(text, copy);
    if (SUCCEEDED(hr)) writer->WriteRawText(copy);
    return hr;
  }
  const float nativeWidth = FloatOf(text, "nativewidth");
  // A width of 300 over a nativewidth of 200 scales by 1.5. A missing or non-positive nativewidth
  // gives 1, which also avoids dividing by 0.
  const float scale = nativeWidth > 0 ? width / nativeWidth : 1;

  std::vector<CRun> runs;
  for (const TiXmlElement* span = text->FirstChildElement("tspan"); span; span = span->NextSiblingElement("tspan"))
    runs.push_back(ReadRun(span));
  if (runs.empty()) return E_FAIL;
  std::vector<CParagraph> paragraphs;
  float modelWidth = nativeWidth, lastY = 0;
  // Every call takes at least one run, so the loop ends. lastY passes from one paragraph to the
  // next and finally gives the height of the text.
  for (size_t next = 0; next < runs.size();) {
    float widest = 0;
    paragraphs.emplace_back();
    next = BuildParagraph(paragraphs.back(), next, runs, &lastY, &widest);
    modelWidth = std::max(modelWidth, widest + 2);
  }
  const float modelHeight = lastY + 30;
  float firstLine = 0;
  if (!paragraphs.empty() && !paragraphs[0].lines.empty())
    for (const CRun& run : paragraphs[0].lines[0].runs) firstLine = std::max(firstLine, RunAscentValue(run));

  const float W = modelWidth * scale;
  // The height follows the width's scale: a model of 200 by 100 at 1.5 becomes 300 by 150. Without
  // a width it is 0 rather than a division by 0.
  const float H = modelWidth > 0 ? modelHeight / modelWidth * W : 0;
  if (std::fabs(angle) >= 0.0001f) {
    QTransform a, b;
    a.translate(W / 2, H / 2).rotate(angle).translate(-W / 2, -H / 2);
    // Differs from the first transform only in the height of its centre, so the position shifts
    // only if the new height is not the old one.
    b.translate(W / 2, height / 2).rotate(angle).translate(-W / 2, -height / 2);
    const QPointF p1 = a.map(QPointF(0, 0)), p2 = b.map(QPointF(0, 0));
    tx += float(p1.x() - p2.x());
    ty += float(p1.y() - p2.y());
  }
  CComPtr<IKAVRAXMLWriter> intermediate;
  CreateXmlStringWriter(&intermediate);
  intermediate->StartElement("text");
  bool locked = false;
  // Written only if the source states it, so a missing attribute stays missing.
  if (SUCCEEDED(GetXmlBoolAttribute(text, "locked", locked))) intermediate->WriteBoolAttribute("locked", locked);
  if (const char* shortcut = text->Attribute("shortcut")) intermediate->WriteAttribute("shortcut", shortcut);
  if (text->Attribute("opacity")) intermediate->WriteFloatAttribute("opacity", FloatOf(text, "opacity", 1));
  intermediate->WriteAttribute("transform", CFormat("translate(%.0f,%.0f) rotate(%.0f,%.0f,%.0f) scale(%.3f,%.3f)", tx,
                                                    ty + firstLine * scale, angle, W / 2, H / 2, scale, scale));
  intermediate->WriteFloatAttribute("editwidth", modelWidth);
  intermediate->WriteFloatAttribute("editheight", modelHeight);
  intermediate->WriteAttribute("forcewidth", "0");
  WriteParagraphs(intermediate, paragraphs);
  intermediate->EndElement("text");

  std::string final;
  const HRESULT hr = NormaliseTextObject(intermediate->GetString(), &final, scale);
  if (FAILED(hr)) return hr;
  return writer->WriteRawText(final);
}

// With a frame, the given box is the text area and the outer box is computed from the frame's
// proportions. Without one, the object keeps its own size times the scale, and the box only says
// where it goes.
void PlaceTextObject(IAnnotation4Base* object, float scale, int left, int top, int right, int bottom, bool singleLine) {
  float l = 0, t = 0, r = 0, b = 0;
  object->GetRect(&l, &t, &r, &b);
  CTextShape frame(ANNPROP_TEXT_SHAPE);
  const bool framed = SUCCEEDED(object->GetProperty(frame)) && frame.Shape();
  float x = 0, y = 0, width = 0, height = 0;
  if (framed) {
    const Gdiplus::RectF outer =
        RelativeRectFToOuterBox(Gdiplus::RectF(float(left), float(top), float(right - left), float(bottom - top)),
                                frame.layoutX, frame.layoutY, frame.layoutWidth, frame.layoutHeight);
    x = outer.X, y = outer.Y, width = outer.Width, height = outer.Height;
  } else {
    width = (r - l) * scale;
    height = (b - t) * scale;
    // A single line is set against the right and bottom edges, longer text against the left and
    // top. With a right edge of 235 and a width of 100 at scale 1.5, a single line starts at 85.
    x = singleLine ? right - width : float(left);
    y = singleLine ? bottom - height : float(top);
  }
  if (!singleLine) {
    // A text that moved by less than a few pixels stays where it was.
    if (std::fabs(x - l) <= 3) x = l;
    if (std::fabs(y - t) <= 3) y = t;
  }
  // The far edges are computed from the final x and y, so keeping the old position above does not
  // change the size.
  object->SetRect(x, y, x + width, y + height);
}
