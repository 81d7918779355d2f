// The rich-text control model over QTextLayout: one layout per paragraph, stacked from the top.
#include "platform/win/rich_edit_control.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/win/fonts.h"
#include "platform/win/rtf.h"

namespace {

// 96 dots per inch: text units are pixels.
QPaintDevice* LayoutDevice() {
  static QImage device = [] {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.setDevicePixelRatio(1);
    return image;
  }();
  return &device;
}

// Sub- and superscript characters take two thirds of the size.
constexpr double kScriptScale = 2.0 / 3.0;

QFont FontOfFormat(const CHARFORMAT2W& f) {
  double pixels = f.yHeight / 15.0;
  if (f.dwEffects & (CFE_SUBSCRIPT | CFE_SUPERSCRIPT)) pixels *= kScriptScale;
  return RichTextFont(f.szFaceName, pixels, f.dwEffects & CFE_BOLD, f.dwEffects & CFE_ITALIC,
                      f.dwEffects & CFE_UNDERLINE, f.dwEffects & CFE_STRIKEOUT);
}

constexpr DWORD kEffectBits = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SUBSCRIPT | CFM_SUPERSCRIPT;
constexpr DWORD kParaBits = PFM_ALIGNMENT | PFM_NUMBERING | PFM_STARTINDENT | PFM_OFFSET;

// The attributes of f that its mask names, set on c.
void ApplyMasked(CHARFORMAT2W& c, const CHARFORMAT2W& f) {
  const DWORD effects = f.dwMask & kEffectBits;
  c.dwEffects = (c.dwEffects & ~effects) | (f.dwEffects & effects);
  if (f.dwMask & CFM_SIZE) c.yHeight = f.yHeight;
  if (f.dwMask & CFM_COLOR) c.crTextColor = f.crTextColor;
  if (f.dwMask & CFM_FACE) {
    c.szFaceName = f.szFaceName;
    c.bPitchAndFamily = f.bPitchAndFamily;
  }
  if (f.dwMask & CFM_CHARSET) c.bCharSet = f.bCharSet;
}

// The mask bits of the attributes in which two formats differ.
DWORD DifferingBits(const CHARFORMAT2W& a, const CHARFORMAT2W& b) {
  DWORD bits = (a.dwEffects ^ b.dwEffects) & kEffectBits;
  if (a.yHeight != b.yHeight) bits |= CFM_SIZE;
  if (a.crTextColor != b.crTextColor) bits |= CFM_COLOR;
  if (a.szFaceName != b.szFaceName || a.bPitchAndFamily != b.bPitchAndFamily) bits |= CFM_FACE;
  if (a.bCharSet != b.bCharSet) bits |= CFM_CHARSET;
  return bits;
}

DWORD DifferingBits(const PARAFORMAT2& a, const PARAFORMAT2& b) {
  DWORD bits = 0;
  if (a.wAlignment != b.wAlignment) bits |= PFM_ALIGNMENT;
  if (a.wNumbering != b.wNumbering) bits |= PFM_NUMBERING;
  if (a.dxStartIndent != b.dxStartIndent) bits |= PFM_STARTINDENT;
  if (a.dxOffset != b.dxOffset) bits |= PFM_OFFSET;
  return bits;
}

// A bulleted paragraph's text starts this far in: the size of its first character, in pixels.
double BulletIndent(const CHARFORMAT2W& first) { return std::round(first.yHeight / 15.0); }

Qt::Alignment AlignmentOf(WORD alignment) {
  switch (alignment) {
    case PFA_RIGHT: return Qt::AlignRight | Qt::AlignAbsolute;
    case PFA_CENTER: return Qt::AlignHCenter;
    case PFA_JUSTIFY: return Qt::AlignJustify;
    default: return Qt::AlignLeft | Qt::AlignAbsolute;
  }
}

// Line feeds and CR LF as the control keeps them: one carriage return.
QString NormalizeBreaks(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    out += text[i] == u'\n' ? QChar(u'\r') : text[i];
  }
  return out;
}

// The family a face is laid out with, remembered per thread (asking the font database is slow).
QString LayoutFamily(const QString& face) {
  thread_local std::map<QString, QString> known;
  if (auto it = known.find(face); it != known.end()) return it->second;
  QString family = platform::SubstituteFontFamily(face);
  if (!QFontDatabase::hasFamily(family)) family = platform::SubstituteFontFamily(QStringLiteral("Arial"));
  known.emplace(face, family);
  return family;
}

}  // namespace

QFont RichTextFont(const QString& face, double pixels, bool bold, bool italic, bool underline, bool strikeOut) {
  QFont font(LayoutFamily(face));
  font.setPointSizeF(std::max(pixels, 0.1) * 72.0 / 96.0);
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(underline);
  font.setStrikeOut(strikeOut);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(false);
  return font;
}

double RichTextAscent(const QFont& font) { return QFontMetricsF(font, LayoutDevice()).ascent(); }

CHARFORMAT2W DefaultRichEditFormat() {
  CHARFORMAT2W f;
  f.dwMask = CFM_KEPT;
  f.yHeight = 240;
  f.szFaceName = QStringLiteral("Arial");
  return f;
}

struct CRichEditControl::Paragraph {
  int start = 0;
  int length = 0;  // without the break
  bool hasBreak = false;
  double top = 0;
  double indent = 0;
  std::unique_ptr<QTextLayout> layout;
};

CRichEditControl::CRichEditControl(int width, int height, DWORD style)
    : m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_wrap((style & 0x80) == 0),
      m_default(DefaultRichEditFormat()) {}

CRichEditControl::~CRichEditControl() = default;

void CRichEditControl::SetSize(int width, int height) {
  m_width = std::max(width, 0);
  m_height = std::max(height, 0);
  Invalidate();
}

void CRichEditControl::SetZoom(int numerator, int denominator) {
  m_zoom = (numerator > 0 && denominator > 0) ? double(numerator) / denominator : 1.0;
  Invalidate();
}

void CRichEditControl::Invalidate() {
  m_laidOut = false;
  m_layout.clear();
  m_lines.clear();
}

QString CRichEditControl::GetTextRange(int start, int end) const {
  start = std::clamp(start, 0, GetTextLength());
  end = std::clamp(end, start, GetTextLength());
  return m_content.text.mid(start, end - start);
}

int CRichEditControl::ParagraphOf(int position) const {
  position = std::clamp(position, 0, GetTextLength());
  return static_cast<int>(std::count(m_content.text.begin(), m_content.text.begin() + position, QChar(u'\r')));
}

void CRichEditControl::InsertText(int position, const QString& raw) {
  const QString text = NormalizeBreaks(raw);
  if (text.isEmpty()) return;
  position = std::clamp(position, 0, GetTextLength());
  const CHARFORMAT2W format = NewTextFormat(position);
  m_insertionPoint = -1;
  const int paragraph = ParagraphOf(position);
  const auto breaks = std::count(text.begin(), text.end(), QChar(u'\r'));
  m_content.paragraphs.insert(m_content.paragraphs.begin() + paragraph + 1, breaks, m_content.paragraphs[paragraph]);
  m_content.text.insert(position, text);
  m_content.formats.insert(m_content.formats.begin() + position, text.size(), format);
  Invalidate();
}

CHARFORMAT2W CRichEditControl::InsertionFormat(int position) const {
  CHARFORMAT2W f = NewTextFormat(std::clamp(position, 0, GetTextLength()));
  f.dwMask = CFM_KEPT;
  return f;
}

const CHARFORMAT2W& CRichEditControl::NewTextFormat(int position) const {
  return position == m_insertionPoint ? m_insertionFormat : position > 0 ? m_content.formats[position - 1] : m_default;
}

void CRichEditControl::DeleteText(int start, int end) {
  start = std::clamp(start, 0, GetTextLength());
  end = std::clamp(end, start, GetTextLength());
  if (start == end) return;
  const int first = ParagraphOf(start);
  const auto breaks = std::count(m_content.text.begin() + start, m_content.text.begin() + end, QChar(u'\r'));
  m_content.paragraphs.erase(m_content.paragraphs.begin() + first + 1,
                             m_content.paragraphs.begin() + first + 1 + breaks);
  m_content.text.remove(start, end - start);
  m_content.formats.erase(m_content.formats.begin() + start, m_content.formats.begin() + end);
  Invalidate();
}

void CRichEditControl::SetCharFormat(int start, int end, const CHARFORMAT2W& f) {
  start = std::clamp(start, 0, GetTextLength());
  end = std::clamp(end, start, GetTextLength());
  auto apply = [&f](CHARFORMAT2W& c) { ApplyMasked(c, f); };
  if (start == end) {
    if (m_insertionPoint != start) m_insertionFormat = start > 0 ? m_content.formats[start - 1] : m_default;
    apply(m_insertionFormat);
    m_insertionPoint = start;
  }
  for (int i = start; i < end; ++i) apply(m_content.formats[i]);
  if (end == GetTextLength()) apply(m_default);  // the end of the text takes it too, as new text would
  Invalidate();
}

void CRichEditControl::SetParaFormat(int start, int end, const PARAFORMAT2& f) {
  // A range that ends where a paragraph starts does not reach into that paragraph.
  if (start > end) std::swap(start, end);
  const int first = ParagraphOf(start), last = ParagraphOf(end > start ? end - 1 : end);
  for (int p = first; p <= last; ++p) {
    if (f.dwMask & PFM_ALIGNMENT) m_content.paragraphs[p].wAlignment = f.wAlignment;
    if (f.dwMask & PFM_NUMBERING) m_content.paragraphs[p].wNumbering = f.wNumbering;
    if (f.dwMask & PFM_STARTINDENT) m_content.paragraphs[p].dxStartIndent = f.dxStartIndent;
    if (f.dwMask & PFM_OFFSET) m_content.paragraphs[p].dxOffset = f.dxOffset;
  }
  Invalidate();
}

void CRichEditControl::ApplyDefaultCharFormat(const CHARFORMAT2W& f) {
  ApplyMasked(m_default, f);
  m_insertionPoint = -1;
  Invalidate();
}

CHARFORMAT2W CRichEditControl::GetRangeCharFormat(int start, int end) const {
  if (start > end) std::swap(start, end);
  start = std::clamp(start, 0, GetTextLength());
  end = std::clamp(end, start, GetTextLength());
  if (start == end) return InsertionFormat(start);
  CHARFORMAT2W f = m_content.formats[start];
  DWORD differing = 0;
  for (int i = start + 1; i < end; ++i) differing |= DifferingBits(f, m_content.formats[i]);
  f.dwMask = CFM_KEPT & ~differing;
  return f;
}

PARAFORMAT2 CRichEditControl::GetRangeParaFormat(int start, int end) const {
  if (start > end) std::swap(start, end);
  const int first = ParagraphOf(start), last = ParagraphOf(end > start ? end - 1 : end);
  PARAFORMAT2 f = m_content.paragraphs[first];
  DWORD differing = 0;
  for (int p = first + 1; p <= last; ++p) differing |= DifferingBits(f, m_content.paragraphs[p]);
  f.dwMask = kParaBits & ~differing;
  return f;
}

CRichTextContent CRichEditControl::ContentRange(int start, int end) const {
  if (start > end) std::swap(start, end);
  start = std::clamp(start, 0, GetTextLength());
  end = std::clamp(end, start, GetTextLength());
  CRichTextContent part;
  part.text = m_content.text.mid(start, end - start);
  part.formats.assign(m_content.formats.begin() + start, m_content.formats.begin() + end);
  const int first = ParagraphOf(start);
  const auto breaks = std::count(part.text.begin(), part.text.end(), QChar(u'\r'));
  part.paragraphs.assign(m_content.paragraphs.begin() + first, m_content.paragraphs.begin() + first + breaks + 1);
  return part;
}

void CRichEditControl::InsertContent(int position, const CRichTextContent& content) {
  if (content.text.isEmpty()) return;
  position = std::clamp(position, 0, GetTextLength());
  const CHARFORMAT2W fallback = NewTextFormat(position);
  const int paragraph = ParagraphOf(position);
  const auto breaks = std::count(content.text.begin(), content.text.end(), QChar(u'\r'));
  if (breaks > 0 && static_cast<size_t>(breaks) < content.paragraphs.size()) {
    // The paragraph splits: its first part ends at the first inserted break, whose paragraph's
    // format it takes; the part after the last break keeps the old format.
    const PARAFORMAT2 old = m_content.paragraphs[paragraph];
    m_content.paragraphs[paragraph] = content.paragraphs[0];
    auto at = m_content.paragraphs.insert(m_content.paragraphs.begin() + paragraph + 1, content.paragraphs.begin() + 1,
                                          content.paragraphs.begin() + breaks);
    m_content.paragraphs.insert(at + (breaks - 1), old);
  } else if (breaks > 0) {
    m_content.paragraphs.insert(m_content.paragraphs.begin() + paragraph + 1, breaks, m_content.paragraphs[paragraph]);
  }
  m_content.text.insert(position, content.text);
  const size_t count = std::min<size_t>(content.formats.size(), content.text.size());
  m_content.formats.insert(m_content.formats.begin() + position, content.formats.begin(),
                           content.formats.begin() + count);
  // Content without formats for all its characters: the rest take the one before.
  m_content.formats.insert(m_content.formats.begin() + position + count, content.text.size() - count,
                           count ? content.formats[count - 1] : fallback);
  m_insertionPoint = -1;
  Invalidate();
}

void CRichEditControl::SetContent(CRichTextContent content) {
  m_content = std::move(content);
  if (!m_content.formats.empty()) m_default = m_content.formats.back();
  m_insertionPoint = -1;
  Invalidate();
}

CHARFORMAT2W CRichEditControl::GetCharFormat(int position) const {
  CHARFORMAT2W f = (position >= 0 && position < GetTextLength()) ? m_content.formats[position] : m_default;
  f.dwMask = CFM_KEPT;
  return f;
}

PARAFORMAT2 CRichEditControl::GetParaFormat(int position) const {
  PARAFORMAT2 f = m_content.paragraphs[ParagraphOf(position)];
  f.dwMask = kParaBits;
  return f;
}

void CRichEditControl::Layout() const {
  if (m_laidOut) return;
  m_laidOut = true;
  const double available = m_width / m_zoom;
  double top = 0;
  int start = 0;
  for (size_t p = 0; p < m_content.paragraphs.size(); ++p) {
    auto paragraph = std::make_unique<Paragraph>();
    const PARAFORMAT2& format = m_content.paragraphs[p];
    int end = static_cast<int>(m_content.text.indexOf(u'\r', start));
    paragraph->hasBreak = end >= 0;
    if (end < 0) end = GetTextLength();
    paragraph->start = start;
    paragraph->length = end - start;
    paragraph->top = top;
    const CHARFORMAT2W mark = m_content.MarkFormat(start, paragraph->length, paragraph->hasBreak, m_default);
    if (format.wNumbering == PFN_BULLET)
      paragraph->indent = BulletIndent(paragraph->length > 0 ? m_content.formats[start] : mark);

    paragraph->layout =
        std::make_unique<QTextLayout>(m_content.text.mid(start, paragraph->length), FontOfFormat(mark), LayoutDevice());
    QList<QTextLayout::FormatRange> ranges;
    for (int i = 0; i < paragraph->length;) {
      int j = i + 1;
      while (j < paragraph->length && m_content.formats[start + j] == m_content.formats[start + i]) ++j;
      QTextLayout::FormatRange range;
      range.start = i;
      range.length = j - i;
      range.format.setFont(FontOfFormat(m_content.formats[start + i]));
      ranges << range;
      i = j;
    }
    paragraph->layout->setFormats(ranges);
    QTextOption option;
    option.setAlignment(AlignmentOf(format.wAlignment));
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(m_wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setTabStopDistance(48);  // half an inch
    paragraph->layout->setTextOption(option);
    paragraph->layout->setCacheEnabled(true);

    const double lineWidth = std::max(1.0, available - paragraph->indent);
    double y = 0;
    paragraph->layout->beginLayout();
    for (int index = 0;; ++index) {
      QTextLine line = paragraph->layout->createLine();
      if (!line.isValid()) break;
      if (m_wrap) {
        line.setLineWidth(lineWidth);
      } else {
        line.setLineWidth(1.0e7);
        line.setLineWidth(std::max(lineWidth, line.naturalTextWidth()));
      }
      line.setPosition(QPointF(paragraph->indent, y));
      y += line.height();
      Line entry{static_cast<int>(p), start + line.textStart(), start + line.textStart() + line.textLength(), index};
      m_lines.push_back(entry);
    }
    paragraph->layout->endLayout();
    if (paragraph->hasBreak && !m_lines.empty()) m_lines.back().end += 1;
    top += y;
    start = end + 1;
    m_layout.push_back(std::move(paragraph));
  }
  m_contentHeight = top;
}

int CRichEditControl::GetLineCount() const {
  Layout();
  return static_cast<int>(m_lines.size());
}

int CRichEditControl::LineFromChar(int position) const {
  Layout();
  position = std::clamp(position, 0, GetTextLength());
  auto it =
      std::upper_bound(m_lines.begin(), m_lines.end(), position, [](int pos, const Line& l) { return pos < l.end; });
  if (it == m_lines.end()) return static_cast<int>(m_lines.size()) - 1;
  return static_cast<int>(it - m_lines.begin());
}

double CRichEditControl::CharLeft(const Line& line, int position) const {
  const Paragraph& p = *m_layout[line.paragraph];
  const QTextLine l = p.layout->lineAt(line.layoutLine);
  int offset = position - p.start;
  if (offset >= p.length) return l.cursorToX(p.length);
  int other = offset;
  const double leading = l.cursorToX(&offset, QTextLine::Leading);
  const double trailing = l.cursorToX(&other, QTextLine::Trailing);
  return std::min(leading, trailing);
}

double CRichEditControl::CharRight(const Line& line, int position) const {
  const Paragraph& p = *m_layout[line.paragraph];
  const QTextLine l = p.layout->lineAt(line.layoutLine);
  int offset = position - p.start, other = offset;
  if (offset >= p.length) return l.cursorToX(p.length);
  const double leading = l.cursorToX(&offset, QTextLine::Leading);
  const double trailing = l.cursorToX(&other, QTextLine::Trailing);
  return std::max(leading, trailing);
}

QPointF CRichEditControl::PosFromChar(int position) const {
  Layout();
  if (m_lines.empty()) return QPointF(0, 0);
  const Line& line = m_lines[LineFromChar(position)];
  const Paragraph& p = *m_layout[line.paragraph];
  const double top = p.top + p.layout->lineAt(line.layoutLine).y();
  return QPointF(CharLeft(line, std::clamp(position, 0, GetTextLength())) * m_zoom, top * m_zoom);
}

double CRichEditControl::LineTextEnd(int index) const {
  Layout();
  if (index < 0 || index >= static_cast<int>(m_lines.size())) return 0;
  const Line& line = m_lines[index];
  int end = line.end;
  if (end > line.start && m_content.text[end - 1] == u'\r') --end;
  const bool endsText = index == static_cast<int>(m_lines.size()) - 1;
  if (!endsText)
    while (end > line.start && m_content.text[end - 1].isSpace()) --end;
  if (end == line.start) return CharLeft(line, line.start) * m_zoom;
  double right = CharRight(line, line.start);
  for (int i = line.start + 1; i < end; ++i) right = std::max(right, CharRight(line, i));
  return right * m_zoom;
}

HRESULT CRichEditControl::StreamInRtf(std::string_view rtf, std::string* error) {
  CRichTextContent content;
  const HRESULT hr = ReadRtf(rtf, content, error);
  if (FAILED(hr)) return hr;
  SetContent(std::move(content));
  return S_OK;
}

std::string CRichEditControl::StreamOutRtf() const { return WriteRtf(m_content); }

int CRichEditControl::LineIndex(int line) const {
  Layout();
  return line >= 0 && line < static_cast<int>(m_lines.size()) ? m_lines[line].start : -1;
}

int CRichEditControl::LineEnd(int line) const {
  Layout();
  return line >= 0 && line < static_cast<int>(m_lines.size()) ? m_lines[line].end : -1;
}

double CRichEditControl::ContentHeight() const {
  Layout();
  return m_contentHeight * m_zoom;
}

QTextCharFormat ShownCharFormat(const CHARFORMAT2W& f, double zoom) {
  QTextCharFormat c;
  // Qt shrinks sub- and superscript itself.
  c.setFont(RichTextFont(f.szFaceName, f.yHeight / 15.0 * zoom, f.dwEffects & CFE_BOLD, f.dwEffects & CFE_ITALIC,
                         f.dwEffects & CFE_UNDERLINE, f.dwEffects & CFE_STRIKEOUT));
  const COLORREF colour = f.crTextColor;
  c.setForeground(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
  if (f.dwEffects & CFE_SUPERSCRIPT) c.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  if (f.dwEffects & CFE_SUBSCRIPT) c.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  return c;
}

namespace {

QTextCharFormat ShownFormat(const CHARFORMAT2W& f, double zoom) { return ShownCharFormat(f, zoom); }

// As the layout places paragraphs: aligned, and a bulleted one's text after its bullet indent
// (start indents and offsets are kept but not laid out).
QTextBlockFormat ShownFormat(const PARAFORMAT2& f, double bulletIndent, double zoom) {
  QTextBlockFormat b;
  b.setAlignment(AlignmentOf(f.wAlignment));
  b.setLeftMargin(bulletIndent * zoom);
  return b;
}

}  // namespace

void CRichEditControl::FillTextDocument(QTextDocument& document) const {
  document.clear();
  document.setDocumentMargin(0);
  QTextCursor cursor(&document);
  const QString& text = m_content.text;
  int start = 0;
  for (size_t p = 0; p < m_content.paragraphs.size(); ++p) {
    int end = static_cast<int>(text.indexOf(u'\r', start));
    const bool hasBreak = end >= 0;
    if (!hasBreak) end = GetTextLength();
    const CHARFORMAT2W markFormat = m_content.MarkFormat(start, end - start, hasBreak, m_default);
    const QTextCharFormat mark = ShownFormat(markFormat, m_zoom);
    const PARAFORMAT2& para = m_content.paragraphs[p];
    const bool bullet = para.wNumbering == PFN_BULLET;
    const double indent = bullet ? BulletIndent(end > start ? m_content.formats[start] : markFormat) : 0;
    if (p == 0) {
      cursor.setBlockFormat(ShownFormat(para, indent, m_zoom));
      cursor.setBlockCharFormat(mark);
    } else {
      cursor.insertBlock(ShownFormat(para, indent, m_zoom), mark);
    }
    if (bullet) {
      // The list draws the bullet in the block's margin and indents nothing itself.
      QTextListFormat list;
      list.setStyle(QTextListFormat::ListDisc);
      list.setIndent(0);
      cursor.createList(list);
    }
    for (int i = start; i < end;) {
      int j = i + 1;
      while (j < end && m_content.formats[j] == m_content.formats[i]) ++j;
      cursor.insertText(text.mid(i, j - i), ShownFormat(m_content.formats[i], m_zoom));
      i = j;
    }
    start = end + 1;
  }
}

void CRichEditControl::Restore(State state) {
  m_content = std::move(state.content);
  m_default = std::move(state.defaultFormat);
  m_insertionPoint = -1;
  m_typing = false;
  Invalidate();
}

void CRichEditControl::SetUndoLimit(int limit) {
  m_undoLimit = std::max(limit, 0);
  while (static_cast<int>(m_undo.size()) > m_undoLimit) m_undo.pop_front();
  if (m_undoLimit == 0) m_redo.clear();
}

void CRichEditControl::Checkpoint(bool typing) {
  if (m_undoLimit == 0) return;
  const bool merge = typing && m_typing && !m_undo.empty();
  m_typing = typing;
  m_redo.clear();
  if (merge) return;
  m_undo.push_back({m_content, m_default});
  while (static_cast<int>(m_undo.size()) > m_undoLimit) m_undo.pop_front();
}

bool CRichEditControl::Undo() {
  if (m_undo.empty()) return false;
  m_redo.push_back({m_content, m_default});
  State state = std::move(m_undo.back());
  m_undo.pop_back();
  Restore(std::move(state));
  return true;
}

bool CRichEditControl::Redo() {
  if (m_redo.empty()) return false;
  m_undo.push_back({m_content, m_default});
  State state = std::move(m_redo.back());
  m_redo.pop_back();
  Restore(std::move(state));
  return true;
}

void CRichEditControl::EmptyUndoBuffer() {
  m_undo.clear();
  m_redo.clear();
  m_typing = false;
}
