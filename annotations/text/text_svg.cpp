// The rich text inside a page file's "text" element — nested tspans of paragraphs, lines and
// runs — and the HTML font markup that movies receive.
#include <tinyxml.h>

#include <charconv>
#include <cstdlib>

#include "annotations/text/text_properties.h"
#include "core/win/font_helpers.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"

namespace {

// ReadSvg maps these names back to the same numbers, so the two have to change together. A value
// outside 1 to 3 is written as "left" and so comes back as 0.
const char* JustificationName(int justification) {
  switch (justification) {
    case 1: return "right";
    case 2: return "center";
    case 3: return "full";
    default: return "left";
  }
}

// The whole text has to match apart from case: "Bold" equals "bold", but "bolder" or a value with
// a blank around it does not.
bool SameWithoutCase(const std::string& a, const char* b) {
  return QString::fromStdString(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A number at the start of the text ("12px" is 12), whatever the locale; 0 when there is none.
float LeadingNumber(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
  // from_chars skips no blanks and takes no plus sign, so both are passed over by hand first. A
  // minus sign it reads itself.
  if (begin < end && *begin == '+') ++begin;
  float value = 0;
  // The result is not looked at because value is left untouched when no number is found or it does
  // not fit a float, which gives the 0. Reading stops at the first character that cannot belong to
  // the number, so "1.5em" gives 1.5.
  std::from_chars(begin, end, value);
  return value;
}

// Runs with equal x still count as ascending, and so does a line with no run or one run. WriteSvg
// uses the answer to decide whether positions may be left out.
bool Ascending(const CTextLine& line) {
  for (size_t i = 1; i < line.runs.size(); ++i)
    if (line.runs[i].x < line.runs[i - 1].x) return false;
  return true;
}

// The attributes have to be written between StartElement and WriteText, since an XML element
// cannot take attributes once its content has begun. ReadRun reads the same names, so a changed
// name here needs the same change there.
HRESULT WriteRun(IKAVRAXMLWriter* w, const CTextRun& run, bool withPosition) {
  w->StartElement("tspan");
  if (withPosition) {
    w->WriteFloatAttribute("x", run.x);
    w->WriteFloatAttribute("y", run.y);
  }
  // The width is written even when the position is not, because ReadSvg adds it to this run's x to
  // place a following run that has no position.
  w->WriteFloatAttribute("textLength", run.width);
  w->WriteAttributeW("font-family", run.font.faceName);
  const bool script = run.font.subscript || run.font.superscript;
  // For a script run "font-size" carries the reduced size and the full size moves to
  // "supersuboriginalfont". With size 12 and scriptSize 8 the file gets font-size 8 and
  // supersuboriginalfont 12, and ReadRun swaps them back.
  if (script) {
    w->WriteFloatAttribute("supersuboriginalfont", run.font.size);
    // The sign turns over between memory and file: a baselineOffset of -4 is written as 4, which
    // ReadRun takes as superscript and stores as -4 again.
    w->WriteFloatAttribute("baseline-shift", -run.font.baselineOffset);
  }
  w->WriteFloatAttribute("font-size", script ? run.font.scriptSize : run.font.size);
  if (run.font.bold) w->WriteAttribute("font-weight", "bold");
  if (run.font.italic) w->WriteAttribute("font-style", "italic");
  if (run.font.underline) w->WriteAttribute("text-decoration", "underline");
  w->WriteColorAttribute("fill", static_cast<LONG>(run.font.color));
  w->WriteText(run.text.toStdString());
  return w->EndElement("tspan");
}

// The style flags are only ever set here, not cleared, so the run has to be a fresh one, as
// ReadSvg passes it.
void ReadRun(TiXmlElement* e, CTextRun& run) {
  GetXmlFloatAttribute(e, "x", run.x);
  GetXmlFloatAttribute(e, "y", run.y);
  GetXmlFloatAttribute(e, "textLength", run.width);
  GetXmlAttributeW(e, "font-family", run.font.faceName);
  if (IsFontFaceInstalled(run.font.faceName)) run.font.charSet = SYMBOL_CHARSET_ID;
  std::string value;
  const float fontSize = SUCCEEDED(GetXmlAttributeA(e, "font-size", value)) ? LeadingNumber(value) : 0.0f;
  run.font.size = fontSize;
  // The presence of this attribute marks a script run. The size just stored was then the reduced
  // one, so it moves to scriptSize and the full size takes its place.
  if (SUCCEEDED(GetXmlAttributeA(e, "supersuboriginalfont", value))) {
    run.font.scriptSize = fontSize;
    run.font.size = LeadingNumber(value);
  }
  // A missing or unreadable shift counts as 0 and sets neither script flag. Above 0 is
  // superscript, below 0 subscript.
  const float shift = SUCCEEDED(GetXmlAttributeA(e, "baseline-shift", value)) ? LeadingNumber(value) : 0.0f;
  if (shift > 0) run.font.superscript = 1;
  if (shift < 0) run.font.subscript = 1;
  run.font.scriptOffsetX = 0;
  run.font.baselineOffset = -shift;
  // Only these exact words switch a style on: a weight of "700" or a list such as "underline
  // overline" leaves the flag as it was.
  if (SUCCEEDED(GetXmlAttributeA(e, "text-decoration", value)) && SameWithoutCase(value, "underline"))
    run.font.underline = 1;
  if (SUCCEEDED(GetXmlAttributeA(e, "font-weight", value)) && SameWithoutCase(value, "bold")) run.font.bold = 1;
  if (SUCCEEDED(GetXmlAttributeA(e, "font-style", value)) && SameWithoutCase(value, "italic")) run.font.italic = 1;
  LONG color = 0;
  // The colour goes through a local variable so that a missing or unreadable fill keeps the run's
  // own default.
  if (SUCCEEDED(GetXmlColorAttribute(e, "fill", color))) run.font.color = static_cast<COLORREF>(color);
  GetXmlElementTextW(e, run.text);
  run.font.mask = FONTINFO_MASK_ALL;
}

// Characters that would end an attribute or start markup.
QString EscapeHtml(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    switch (c.unicode()) {
      // Each source character is replaced once in a single pass, so the "&" of an entity just
      // added is not escaped again.
      case u'&': out += QLatin1String("&amp;"); break;
      case u'<': out += QLatin1String("&lt;"); break;
      case u'>': out += QLatin1String("&gt;"); break;
      // LineHtml puts the font face between single quotes, so an unescaped apostrophe in a face
      // name would end the attribute there.
      case u'\'': out += QLatin1String("&#39;"); break;
      case u'"': out += QLatin1String("&quot;"); break;
      default: out += c;
    }
  }
  return out;
}

// A COLORREF keeps red in its lowest byte while HTML wants red first, so the bytes go out from low
// to high. 0x00FF8000 becomes "0080ff"; the padding to two digits keeps a small value from
// shortening the text.
QString HtmlColor(COLORREF color) {
  return QStringLiteral("%1%2%3")
      .arg(color & 0xFF, 2, 16, QChar(u'0'))
      .arg((color >> 8) & 0xFF, 2, 16, QChar(u'0'))
      .arg((color >> 16) & 0xFF, 2, 16, QChar(u'0'));
}

QString LineHtml(const CTextLine& line, bool bulleted) {
  QString html;
  for (const CTextRun& run : line.runs) {
    const bool bullet = bulleted && run.IsBullet();
    const QString color = HtmlColor(run.font.color);
    // A bullet run in a bulleted paragraph is drawn in a fixed face, bold and one size larger:
    // size 12 gives '13.000000'. In the other branch all three values go into one arg call, which
    // fills the places together, so a "%3" inside a face name is not taken for a place.
    if (bullet)
      html += QStringLiteral("<font size='%1' face='Georgia' color = '#%2'><b>")
                  .arg(QString::number(run.font.size + 1, 'f', 6), color);
    else
      html += QStringLiteral("<font size='%1' face='%2' color = '#%3'>")
                  .arg(QString::number(run.font.size, 'f', 6), EscapeHtml(run.font.faceName), color);
    if (run.font.bold) html += QLatin1String("<b>");
    if (run.font.italic) html += QLatin1String("<i>");
    if (run.font.underline) html += QLatin1String("<u>");
    html += EscapeHtml(run.text);
    // The tags close in the reverse order of opening, with the bullet's own bold outside the run's
    // styles, so the markup stays properly nested.
    if (run.font.underline) html += QLatin1String("</u>");
    if (run.font.italic) html += QLatin1String("</i>");
    if (run.font.bold) html += QLatin1String("</b>");
    if (bullet) html += QLatin1String("</b>");
    html += QLatin1String("</font>");
  }
  return html;
}

}  // namespace

// Three levels of tspan are written: paragraph, line, run. ReadSvg tells them apart by depth
// alone, so a level must not be left out even for a paragraph with one line.
HRESULT CTextParagraph::WriteSvg(IKAVRAXMLWriter* w) const {
  w->StartElement("tspan");
  w->WriteAttribute("justification", JustificationName(justification));
  w->WriteBoolAttribute("bullet", bullet);
  for (const CTextLine& line : lines) {
    w->StartElement("tspan");
    const bool ascending = Ascending(line);
    for (size_t i = 0; i < line.runs.size(); ++i) {
      // A position is left out only where ReadSvg can work it out as the previous run's x plus its
      // width. The first run has no predecessor, a line whose runs step back in x cannot be
      // chained, and a run after tabs or a bullet gets its place written as well.
      const bool position = i == 0 || !ascending || line.runs[i - 1].IsAllTabs() || line.runs[i - 1].IsBullet();
      WriteRun(w, line.runs[i], position);
    }
    w->EndElement("tspan");
  }
  return w->EndElement("tspan");
}

// Lines are added to those already held, so this expects a new paragraph. On failure the lines
// read so far stay in it, and CTextProperties::ReadSvg then throws the whole paragraph away.
HRESULT CTextParagraph::ReadSvg(TiXmlElement* element) {
  std::string value;
  // Set first so that a missing or unknown name means left.
  justification = 0;
  if (SUCCEEDED(GetXmlAttributeA(element, "justification", value))) {
    if (SameWithoutCase(value, "right"))
      justification = 1;
    else if (SameWithoutCase(value, "center"))
      justification = 2;
    else if (SameWithoutCase(value, "full"))
      justification = 3;
  }
  GetXmlBoolAttribute(element, "bullet", bullet);
  std::vector<TiXmlElement*> lineElements;
  HRESULT hr = GetXmlChildElements(element, lineElements);
  if (FAILED(hr)) return hr;
  for (TiXmlElement* lineElement : lineElements) {
    std::vector<TiXmlElement*> runElements;
    hr = GetXmlChildElements(lineElement, runElements);
    if (FAILED(hr)) return hr;
    CTextLine line;
    for (TiXmlElement* runElement : runElements) {
      CTextRun run;
      ReadRun(runElement, run);
      // Both coordinates being 0 stands for a position that was left out. After a run at x 10 with
      // width 30 the next one lands at x 40 on the same y. The first run of a line keeps its 0, 0.
      if (!line.runs.empty() && run.x == 0 && run.y == 0) {
        const CTextRun& previous = line.runs.back();
        run.x = previous.x + previous.width;
        run.y = previous.y;
      }
      line.runs.push_back(std::move(run));
    }
    // A line is stored even when no runs were found in it, which keeps blank lines in their place.
    lines.push_back(std::move(line));
  }
  return S_OK;
}

QString CTextParagraph::GetHtml() const {
  // A paragraph without lines gives no markup at all, not an empty <p>.
  if (lines.empty()) return QString();
  QString inner;
  for (const CTextLine& line : lines) inner += LineHtml(line, bullet);
  // Indexed by justification, in the order JustificationName uses; the file's "full" is "justify"
  // in HTML. The check below keeps the index inside the table and gives other values their text
  // without a <p>.
  static const char* kAlign[] = {"left", "right", "center", "justify"};
  if (justification < 0 || justification > 3) return inner;
  return QStringLiteral("<p align='%1'>").arg(QLatin1String(kAlign[justification])) + inner + QLatin1String("</p>");
}

// The caller must have opened the element and written no content yet, since attributes come first
// and the paragraphs follow as its children.
HRESULT CTextProperties::WriteSvg(IKAVRAXMLWriter* w) const {
  w->WriteFloatAttribute("editwidth", width);
  w->WriteFloatAttribute("editheight", height);
  HRESULT hr = w->WriteBoolAttribute("forcewidth", forceWidth);
  for (const CTextParagraph& paragraph : paragraphs) hr = paragraph.WriteSvg(w);
  return hr;
}

HRESULT CTextProperties::ReadSvg(TiXmlElement* element) {
  GetXmlFloatAttribute(element, "editheight", height);
  GetXmlBoolAttribute(element, "forcewidth", forceWidth);
  // The width is the one attribute that has to be present: without it reading ends before any
  // paragraph, with the height and forceWidth already taken over.
  HRESULT hr = GetXmlFloatAttribute(element, "editwidth", width);
  if (FAILED(hr)) return hr;
  std::vector<TiXmlElement*> children;
  hr = GetXmlChildElements(element, children);
  if (FAILED(hr)) return hr;
  for (TiXmlElement* child : children) {
    CTextParagraph paragraph;
    hr = paragraph.ReadSvg(child);
    if (FAILED(hr)) break;  // the failed paragraph is dropped; those before it stay
    paragraphs.push_back(std::move(paragraph));
  }
  // A stored size with a 0 in it is replaced by a measured one. The width starts again from 800
  // before it is shrunk, and the height is updated last, once the width is settled.
  if (width == 0 || height == 0) {
    width = 800;
    ShrinkWidthToContent();
    UpdateHeight();
  }
  // This runs even when a paragraph failed, so the common font matches the paragraphs that were
  // kept; the failure is still returned.
  ComputeCommonFont();
  return hr;
}

QString CTextProperties::GetHtml() const {
  QString html;
  for (const CTextParagraph& paragraph : paragraphs) html += paragraph.GetHtml();
  return html;
}
