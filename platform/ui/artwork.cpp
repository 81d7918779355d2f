// The program's artwork: the table of ids and sizes, and the drawings.
#include "platform/ui/artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/ui/resources.h"
#include "platform/win/double_size_resources.h"
#include "platform/win/resources.h"

namespace platform::ui {
namespace {

using G = CGlyph;
using K = CArtworkKind;
using L = CArtworkLook;

// Table helpers: a picture, the three looks of a toolbar picture, an icon, a cursor, a bitmap.
CArtworkEntry Png(WORD id, G glyph, int w, int h, L look = L::Normal, int variant = 0) {
  // The fields are filled by position: id, kind, glyph, look, size, icon sizes, hot spot, variant.
  // The two empty braces are the icon sizes and the hot spot, which a PNG doesn't have. A change
  // in the order of CArtworkEntry's members has to be followed in all these helpers.
  return {id, K::Png, glyph, look, QSize(w, h), {}, {}, variant};
}
// The ids come in the order normal, disabled, hot and needn't be consecutive, as 1031, 1032 and
// 1063 of the select tool show.
void Three(std::vector<CArtworkEntry>& t, WORD normal, WORD disabled, WORD hot, G glyph, int size = 24) {
  t.push_back(Png(normal, glyph, size, size, L::Normal));
  t.push_back(Png(disabled, glyph, size, size, L::Disabled));
  t.push_back(Png(hot, glyph, size, size, L::Hot));
}
CArtworkEntry Icon(WORD id, G glyph, std::vector<int> sizes, int variant = 0) {
  // The sizes must not be empty and must ascend, because the last one becomes the entry's nominal
  // size. It is read before the vector is moved into the entry.
  const int largest = sizes.back();
  return {id, K::Icon, glyph, L::Normal, QSize(largest, largest), std::move(sizes), {}, variant};
}
CArtworkEntry Cursor(WORD id, G glyph, QPoint hot, int variant = 0) {
  // The hot spot is given in the same 32 x 32 space the cursor is drawn in. For the pen-like
  // cursors it also decides where the drawing goes, see CursorGlyph.
  return {id, K::Cursor, glyph, L::Normal, QSize(32, 32), {}, hot, variant};
}
CArtworkEntry Bitmap(WORD id, G glyph, int w, int h) {
  return {id, K::Bitmap, glyph, L::Normal, QSize(w, h), {}, {}, 0};
}

std::vector<CArtworkEntry> MakeTable() {
  // An id may appear again under another kind, as FindArtwork and the resource registration tell
  // pictures apart by kind and id together.
  std::vector<CArtworkEntry> t;
  // The main toolbar: normal, disabled, hot, 24 x 24.
  Three(t, 1074, 1075, 1076, G::PreviousPage);
  Three(t, 1067, 1068, 1069, G::NextPage);
  Three(t, 1060, 1061, 1062, G::BlankPage);
  Three(t, 1095, 1096, 1097, G::Open);
  Three(t, 1092, 1093, 1094, G::Undo);
  Three(t, 1077, 1078, 1079, G::Redo);
  Three(t, 1064, 1065, 1066, G::Delete);
  Three(t, 1086, 1087, 1088, G::ScreenShade);
  t.push_back(Png(1058, G::FullScreen, 24, 24, L::Normal));
  t.push_back(Png(1059, G::FullScreen, 24, 24, L::Disabled));
  t.push_back(Png(1057, G::FullScreen, 24, 24, L::Hot));
  Three(t, 1031, 1032, 1063, G::Select);
  Three(t, 1037, 1038, 1033, G::Pen);
  Three(t, 1034, 1035, 1036, G::CreativePen);
  Three(t, 1048, 1049, 1050, G::Eraser);
  Three(t, 1051, 1052, 1053, G::Line);
  Three(t, 1039, 1040, 1041, G::Shape);
  Three(t, 1042, 1043, 1044, G::Text);
  // The move button: at the top it moves the bar down, at the bottom up (normal = disabled).
  t.push_back(Png(1070, G::MoveToBottom, 24, 24, L::Normal));
  t.push_back(Png(1100, G::MoveToBottom, 24, 24, L::Hot));
  t.push_back(Png(1098, G::MoveToTop, 24, 24, L::Normal));
  t.push_back(Png(1099, G::MoveToTop, 24, 24, L::Hot));
  // The full-screen toolbar's exit button.
  t.push_back(Png(990, G::ExitFullScreen, 24, 24, L::Normal));
  t.push_back(Png(991, G::ExitFullScreen, 24, 24, L::Disabled));
  t.push_back(Png(989, G::ExitFullScreen, 24, 24, L::Hot));
  t.push_back(Icon(5931, G::MoreOptions, {16, 24, 32}));
  // The tool manager's pictures: the customise entry, the tools of the two menus, three more.
  t.push_back(Png(1027, G::Customize, 24, 24));
  // Column i of both arrays becomes variant i + 1, an index into PenColor: 1116 is drawn with
  // variant 1, black, and 1115 with variant 6, yellow. Variant 0 remains for the toolbar's pen.
  for (int i = 0; i < 6; ++i) {
    const WORD pens[] = {1116, 1117, 1118, 1119, 1120, 1115};
    const WORD highlighters[] = {1102, 1107, 1108, 1109, 1110, 1111};
    t.push_back(Png(pens[i], G::Pen, 24, 24, L::Normal, i + 1));
    t.push_back(Png(highlighters[i], G::Highlighter, 24, 24, L::Normal, i + 1));
  }
  // The small, medium and large erasers of the eraser menu, each drawn at its size.
  t.push_back(Png(1030, G::Eraser, 24, 24, L::Normal, 1));
  t.push_back(Png(1028, G::Eraser, 24, 24, L::Normal, 2));
  t.push_back(Png(1029, G::Eraser, 24, 24, L::Normal, 3));
  // Marks on the page: links (18 x 18), the close box and the pin of the second page.
  t.push_back(Png(1024, G::Globe, 18, 18));
  t.push_back(Png(752, G::PageLink, 18, 18));
  t.push_back(Png(1018, G::PaperClip, 18, 18));
  t.push_back(Png(1178, G::Speaker, 18, 18));
  // The tabs of the link dialog: web page, page of this file, attachment, file on this computer.
  t.push_back(Png(1174, G::Globe, 24, 24));
  t.push_back(Png(1175, G::PageLink, 24, 24));
  t.push_back(Png(1177, G::PaperClip, 24, 24));
  t.push_back(Png(1026, G::Open, 24, 24));
  t.push_back(Png(1142, G::CloseBox, 16, 16));
  t.push_back(Png(1213, G::Pin, 16, 16));
  // The side bar: tab icons (16 x 16) and the dock-side marks.
  t.push_back(Png(1130, G::PageSorter, 16, 16));
  t.push_back(Png(1131, G::AttachmentsNone, 16, 16));
  t.push_back(Png(1134, G::AttachmentsFew, 16, 16));
  t.push_back(Png(1133, G::AttachmentsMany, 16, 16));
  t.push_back(Png(1132, G::Gallery, 16, 16));
  t.push_back(Png(1113, G::DockLeft, 16, 16));
  t.push_back(Png(1114, G::DockRight, 16, 16));
  // The rich-text toolbar (icons shown at 16 x 16) and its eight symbol groups (48 x 48).
  const std::pair<WORD, G> textIcons[] = {
      {392, G::Bold},       {394, G::Italic},  {397, G::Underline},  {398, G::AlignLeft},    {395, G::AlignCenter},
      {396, G::AlignRight}, {393, G::Bullets}, {1570, G::Subscript}, {1571, G::Superscript}, {1572, G::Symbols}};
  for (const auto& [id, glyph] : textIcons) t.push_back(Icon(id, glyph, {16, 32}));
  // The group number is both the offset of the id, 1574 to 1581, and the variant that picks the
  // sign in Glyph.
  for (int g = 0; g < 8; ++g) t.push_back(Icon(static_cast<WORD>(1574 + g), G::SymbolGroup, {16, 32, 48}, g));
  // Icons: the program's, the About box's, the lock and cloner marks and the notes mark.
  t.push_back(Icon(13053, G::Program, {16, 32, 48}));
  t.push_back(Icon(100, G::Program, {16, 32}));
  t.push_back(Icon(772, G::Lock, {16, 32}));
  t.push_back(Icon(773, G::Cloner, {16, 32}));
  t.push_back(Icon(783, G::Notes, {16, 32}));
  // The gallery's content-locations list: a read-only folder and a writable collection.
  t.push_back(Icon(13041, G::Open, {16, 32}));
  t.push_back(Icon(13044, G::Gallery, {16, 32}));
  // The print dialog's layouts: pages per sheet, portrait and landscape (shown at 64 x 64).
  const std::tuple<WORD, WORD, int> layouts[] = {{5909, 5915, 1}, {5910, 5914, 2}, {5911, 5913, 4}, {739, 5912, 6}};
  // The variant carries two facts, the pages per sheet and, by adding 100, the landscape
  // orientation. 5910 gets variant 2 and 5914 gets 102; PrintLayoutGlyph takes them apart again.
  for (const auto& [portrait, landscape, pages] : layouts) {
    t.push_back(Icon(portrait, G::PrintLayout, {32, 64}, pages));
    t.push_back(Icon(landscape, G::PrintLayout, {32, 64}, pages + 100));
  }
  // Cursors (32 x 32) of the cursor types, with the three chosen by colour depth.
  t.push_back(Cursor(775, G::CursorSizeNS, {15, 15}));
  t.push_back(Cursor(154, G::CursorHand, {10, 2}));
  t.push_back(Cursor(774, G::CursorSizeWE, {15, 15}));
  t.push_back(Cursor(776, G::CursorMove, {15, 15}));
  t.push_back(Cursor(159, G::CursorText, {15, 15}));
  t.push_back(Cursor(156, G::CursorCross, {15, 15}));
  t.push_back(Cursor(160, G::CursorRotate, {15, 15}));
  t.push_back(Cursor(153, G::CursorSelect, {1, 1}));
  t.push_back(Cursor(158, G::CursorClone, {1, 1}));
  t.push_back(Cursor(161, G::CursorHighlighter, {2, 29}));
  // Each of these three loops gives three ids the same drawing and the same hot spot.
  for (WORD id : {155, 1206, 168}) t.push_back(Cursor(id, G::CursorPen, {2, 29}));
  for (WORD id : {152, 1205, 170}) t.push_back(Cursor(id, G::CursorHighlighter, {2, 29}));
  for (WORD id : {151, 1207, 169}) t.push_back(Cursor(id, G::CursorEraser, {6, 26}));
  t.push_back(Cursor(1497, G::CursorPicker, {2, 29}));
  // Bitmaps.
  t.push_back(Bitmap(800, G::FlashPlaceholder, 160, 120));
  t.push_back(Bitmap(963, G::MissingPlugin, 160, 120));
  t.push_back(Bitmap(441, G::TrueType, 11, 11));
  t.push_back(Bitmap(1179, G::Splash, 400, 300));
  // Sorting by id and then kind gives the table a fixed order, whatever the grouping above.
  // FindArtwork searches from front to back and doesn't depend on it.
  std::sort(t.begin(), t.end(), [](const CArtworkEntry& a, const CArtworkEntry& b) {
    return a.id != b.id ? a.id < b.id : a.kind < b.kind;
  });
  return t;
}

// --- Drawing, in a design space of 24 x 24 units. ---

const QColor kInk(0x2B, 0x3A, 0x55);
const QColor kBlue(0x1F, 0x6F, 0xC5);
const QColor kGreen(0x2E, 0x9D, 0x4A);
const QColor kRed(0xD0, 0x33, 0x2B);
const QColor kYellow(0xF2, 0xC0, 0x1E);
const QColor kPaper(0xFF, 0xFF, 0xFF);

QColor PenColor(int variant) {
  // The order of the colours is tied to the variants in MakeTable and to the three dots of the
  // creative pen, so inserting one in the middle recolours those pictures.
  static const QColor colors[] = {kInk, Qt::black, kBlue, kRed, kGreen, QColor(0x8E, 0x44, 0xAD), kYellow};
  // Out-of-range variants take the nearest end: -1 gives the ink colour and 9 gives yellow.
  return colors[std::clamp(variant, 0, 6)];
}

// The width is in units of the painter's current space and grows with its scale: 1.6 units make
// 1.6 pixels in a 24-pixel picture and 3.2 in a 48-pixel one.
QPen Line(QColor c, double w = 1.6) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

void Arrow(QPainter& p, bool right, QColor c) {
  QPainterPath a;
  // The sign mirrors the arrow about x = 12. To the right the tail starts at x = 6 and the tip is
  // at 20; to the left they are at 18 and 4.
  const double s = right ? 1 : -1;
  a.moveTo(12 - 6 * s, 9);
  a.lineTo(12, 9);
  a.lineTo(12, 4);
  a.lineTo(12 + 8 * s, 12);
  a.lineTo(12, 20);
  a.lineTo(12, 15);
  a.lineTo(12 - 6 * s, 15);
  a.closeSubpath();
  p.setPen(Line(c.darker(140), 1.2));
  p.setBrush(c);
  p.drawPath(a);
}

void Sheet(QPainter& p, QRectF r) {
  QPainterPath s;
  s.moveTo(r.left(), r.top());
  // The upper right corner is cut off by 4 units, so the rectangle has to be larger than that both
  // ways. QRectF(5, 2, 14, 19) is cut from (15, 2) to (19, 6).
  s.lineTo(r.right() - 4, r.top());
  s.lineTo(r.right(), r.top() + 4);
  s.lineTo(r.right(), r.bottom());
  s.lineTo(r.left(), r.bottom());
  s.closeSubpath();
  p.setPen(Line(kInk, 1.2));
  p.setBrush(kPaper);
  p.drawPath(s);
}

void Curve(QPainter& p, bool redo) {
  QPainterPath c;
  // Undo is the basic shape and redo its mirror image about x = 12. For undo the stroke runs from
  // (19, 18) to (6, 11), and the head has its corners at (3, 6), (7, 14) and (11, 9).
  const double s = redo ? -1 : 1;
  c.moveTo(12 + 7 * s, 18);
  c.cubicTo(12 + 8 * s, 6, 12 - 4 * s, 5, 12 - 6 * s, 11);
  p.setPen(Line(kBlue, 2.4));
  // The curve is an open path, which a brush would fill as if it were closed.
  p.setBrush(Qt::NoBrush);
  p.drawPath(c);
  QPainterPath head;
  head.moveTo(12 - 9 * s, 6);
  head.lineTo(12 - 5 * s, 14);
  head.lineTo(12 - 1 * s, 9);
  head.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  p.drawPath(head);
}

void Pencil(QPainter& p, QColor body, double width = 4) {
  // The pencil is built lying along the x axis around the origin, with its point at x = -11. The
  // turn by -45 degrees puts that point at the lower left, at about (4, 20). Save and restore keep
  // the turn away from whatever the caller draws next.
  p.save();
  p.translate(12, 12);
  p.rotate(-45);
  p.setPen(Line(kInk, 1));
  p.setBrush(body);
  p.drawRect(QRectF(-7, -width / 2, 12, width));
  QPainterPath tip;
  tip.moveTo(-7, -width / 2);
  tip.lineTo(-11, 0);
  tip.lineTo(-7, width / 2);
  tip.closeSubpath();
  p.setBrush(QColor(0xF3, 0xD9, 0xA4));
  p.drawPath(tip);
  p.restore();
}

void Letter(QPainter& p, const QString& text, QRectF r, bool bold, bool italic, QColor c = kInk, double px = 16) {
  QFont f(QStringLiteral("Liberation Serif"));
  // The pixel size is counted in the painter's scaled units, so 16 means two thirds of the
  // picture's height at any size. A fraction is cut off.
  f.setPixelSize(static_cast<int>(px));
  f.setBold(bold);
  f.setItalic(italic);
  p.setFont(f);
  // The font and this pen stay set on the painter after the call, so a caller that goes on to draw
  // lines has to set its own pen, as the underline glyph does.
  p.setPen(c);
  p.drawText(r, Qt::AlignCenter, text);
}

void Rows(QPainter& p, Qt::Alignment align) {
  p.setPen(Line(kInk, 1.8));
  const double lengths[] = {16, 11, 16, 9};
  for (int i = 0; i < 4; ++i) {
    const double y = 5 + i * 4.5, w = lengths[i];
    // Left-aligned rows start at 4 and right-aligned ones end at 20; other alignments are centred
    // on 12. The row of length 11 starts at 4, 9 or 6.5.
    const double x = align == Qt::AlignLeft ? 4 : align == Qt::AlignRight ? 20 - w : 12 - w / 2;
    p.drawLine(QPointF(x, y), QPointF(x + w, y));
  }
}

void Clip(QPainter& p, QColor c) {
  QPainterPath clip;
  clip.moveTo(9, 16);
  clip.lineTo(9, 6);
  // In Qt a negative sweep runs clockwise, so this arc passes over the top from (9, 5) to (15, 5).
  // The next one passes under the bottom from (15, 18) to (7, 18), and the wire stays one unbroken
  // stroke.
  clip.arcTo(QRectF(9, 2, 6, 6), 180, -180);
  clip.lineTo(15, 18);
  clip.arcTo(QRectF(7, 14, 8, 8), 0, -180);
  clip.lineTo(7, 8);
  p.setPen(Line(c, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawPath(clip);
}

void Badge(QPainter& p, const QString& text, QColor c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  // The badge fills the lower right quarter of the picture and hides what is under it, so it has
  // to be drawn after the main glyph.
  p.drawEllipse(QRectF(12, 12, 12, 12));
  Letter(p, text, QRectF(12, 12, 12, 12), true, false, Qt::white, 9);
}

// A sheet of paper with its pages laid out on it, in the 24-unit square.
void PrintLayoutGlyph(QPainter& p, int variant) {
  // This undoes the coding of MakeTable: 102 is landscape with 2 pages, 6 is portrait with 6.
  const bool landscape = variant >= 100;
  const int pages = variant % 100;
  const QRectF sheet = landscape ? QRectF(1, 4, 22, 16) : QRectF(4, 1, 16, 22);
  Sheet(p, sheet);
  const int columns = pages == 1 ? 1 : 2;
  // The division rounds up: 6 pages in 2 columns give 3 rows, and a single page gives 1.
  const int rows = (pages + columns - 1) / columns;
  // Landscape sheets turn the grid: the pages stand side by side.
  const int across = landscape ? rows : columns;
  const int down = landscape ? columns : rows;
  // A margin of 2 units remains on each side of the sheet. Six portrait pages get cells of (16 -
  // 4) / 2 = 6 by (22 - 4) / 3 = 6; in landscape the grid is 3 by 2 on a 22 x 16 sheet and the
  // cells are again 6 by 6.
  const double w = (sheet.width() - 4) / across, h = (sheet.height() - 4) / down;
  p.setPen(Line(kBlue, 0.8));
  p.setBrush(QColor(0xDD, 0xE8, 0xF8));
  for (int i = 0; i < pages; ++i) {
    // Pages fill a row from left to right before the next row starts.
    const int x = i % across, y = i / across;
    // Each page is 0.6 units smaller than its cell on every side, which leaves a gap of 1.2
    // between neighbours; a 6-unit cell holds a box of 4.8.
    p.drawRect(QRectF(sheet.left() + 2 + x * w + 0.6, sheet.top() + 2 + y * h + 0.6, w - 1.2, h - 1.2));
  }
}

void Glyph(QPainter& p, const CArtworkEntry& e) {
  // The caller has already scaled the painter so that the picture is 24 x 24 units. Pen and brush
  // carry over from one call to the next, so each case sets what it uses, directly or through a
  // helper. A glyph without a case here, such as the cursor glyphs, draws nothing.
  switch (e.glyph) {
    case G::PreviousPage: Arrow(p, false, kBlue); break;
    case G::NextPage: Arrow(p, true, kBlue); break;
    case G::BlankPage:
      Sheet(p, QRectF(5, 2, 14, 19));
      p.setPen(Line(kGreen, 2.4));
      p.drawLine(QPointF(17, 14), QPointF(17, 22));
      p.drawLine(QPointF(13, 18), QPointF(21, 18));
      break;
    case G::Open: {
      p.setPen(Line(QColor(0x9A, 0x6B, 0x12), 1.2));
      p.setBrush(kYellow);
      QPainterPath f;
      f.moveTo(2, 6);
      f.lineTo(9, 6);
      f.lineTo(11, 8);
      f.lineTo(21, 8);
      f.lineTo(21, 19);
      f.lineTo(2, 19);
      f.closeSubpath();
      p.drawPath(f);
      break;
    }
    case G::Undo: Curve(p, false); break;
    case G::Redo: Curve(p, true); break;
    case G::Delete:
      p.setPen(Line(kRed, 3.2));
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      break;
    case G::ScreenShade:
      p.setPen(Line(kInk, 1.2));
      p.setBrush(kPaper);
      p.drawRect(QRectF(3, 3, 18, 18));
      p.setBrush(QColor(0x55, 0x5F, 0x6E));
      p.drawRect(QRectF(3, 3, 18, 11));
      break;
    case G::FullScreen:
    case G::ExitFullScreen: {
      p.setPen(Line(kInk, 1.2));
      p.setBrush(QColor(0xDD, 0xE8, 0xF6));
      p.drawRect(QRectF(2, 4, 20, 16));
      // One loop draws both glyphs; this flag only decides which end of each diagonal is the
      // arrow's head.
      const bool out = e.glyph == G::FullScreen;
      p.setPen(Line(kBlue, 2));
      for (QPointF corner : {QPointF(5, 7), QPointF(19, 7), QPointF(19, 17), QPointF(5, 17)}) {
        // The corners lie 7 units across and 5 down from the centre, so dividing by these leaves
        // only the sign, and the step is 3 units inward on both axes.
        const QPointF toward((12 - corner.x()) / 7 * 3, (12 - corner.y()) / 5 * 3);
        // The line runs from a to its head b. At the corner (5, 7) the outward arrow goes from (8,
        // 10) to (5, 7), the inward one from (5, 7) to (8, 10).
        const QPointF a = out ? corner + toward : corner, b = out ? corner : corner + toward;
        p.drawLine(a, b);
        // Each head has a single barb of 1.5 units: at the first corner it points down from (5, 7)
        // for the outward arrow and left from (8, 10) for the inward one.
        p.drawLine(b, b + QPointF(out ? 0 : -toward.x() / 2, out ? toward.y() / 2 : 0));
      }
      break;
    }
    case G::Select: {
      QPainterPath a;
      a.moveTo(6, 3);
      a.lineTo(6, 19);
      a.lineTo(10, 15);
      a.lineTo(13, 21);
      a.lineTo(15, 20);
      a.lineTo(12, 14);
      a.lineTo(18, 14);
      a.closeSubpath();
      p.setPen(Line(Qt::black, 1.2));
      p.setBrush(Qt::white);
      p.drawPath(a);
      break;
    }
    case G::Pen: Pencil(p, PenColor(e.variant)); break;
    case G::Highlighter: {
      Pencil(p, PenColor(e.variant).lighter(150), 6);
      break;
    }
    case G::CreativePen:
      Pencil(p, kGreen);
      p.setPen(Qt::NoPen);
      for (int i = 0; i < 3; ++i) {
        // The dots take colours 2, 3 and 4 of PenColor, that is blue, red and green, and climb
        // slightly to the right from (5, 20) to (11, 18).
        p.setBrush(PenColor(i + 2));
        p.drawEllipse(QPointF(5 + i * 3, 20 - i), 1.6, 1.6);
      }
      break;
    // Variant 1 is scaled by 0.5 and variant 2 by 0.7, while 0 and 3 keep the full size. The
    // origin is moved to the centre before that, so the smaller erasers stay centred.
    case G::Eraser:
      p.save();
      p.translate(12, 12);
      p.rotate(-35);
      // The toolbar's eraser (variant 0) and the large one fill the picture; the smaller ones
      // are smaller.
      if (e.variant == 1 || e.variant == 2) p.scale(0.5 + 0.2 * (e.variant - 1), 0.5 + 0.2 * (e.variant - 1));
      p.setPen(Line(kInk, 1));
      p.setBrush(QColor(0xF2, 0x9D, 0xB2));
      p.drawRoundedRect(QRectF(-9, -4.5, 18, 9), 1.5, 1.5);
      p.setBrush(QColor(0x6F, 0x9F, 0xD8));
      // This band is painted over the left 7 units of the body drawn just before, so the order of
      // the two rectangles matters.
      p.drawRoundedRect(QRectF(-9, -4.5, 7, 9), 1.5, 1.5);
      p.restore();
      break;
    case G::Line:
      p.setPen(Line(kInk, 2.4));
      p.drawLine(QPointF(4, 20), QPointF(20, 4));
      break;
    case G::Shape:
      p.setPen(Line(kInk, 1.4));
      p.setBrush(QColor(0xDD, 0xE8, 0xF6));
      p.drawRect(QRectF(3, 8, 11, 11));
      p.setBrush(QColor(0xFD, 0xE6, 0x9B));
      p.drawEllipse(QRectF(10, 3, 11, 11));
      break;
    case G::Text: Letter(p, QStringLiteral("A"), QRectF(0, 0, 24, 24), true, false, kInk, 20); break;
    case G::MoveToBottom:
    case G::MoveToTop: {
      // The bar is drawn where it is now and the arrow points to where it goes: for the move to
      // the bottom the bar is at y = 3 to 8, otherwise at 16 to 21.
      const bool down = e.glyph == G::MoveToBottom;
      p.setPen(Line(kInk, 1.2));
      p.setBrush(QColor(0xC9, 0xD6, 0xE8));
      p.drawRect(QRectF(3, down ? 3 : 16, 18, 5));
      p.save();
      // Moving the origin to the centre and back makes the turn happen about (12, 12). There is
      // only a horizontal arrow to reuse; a positive angle turns it clockwise, so 90 points it
      // down and -90 up.
      p.translate(12, 12);
      p.rotate(down ? 90 : -90);
      p.translate(-12, -12);
      Arrow(p, true, kBlue);
      p.restore();
      break;
    }
    case G::MoreOptions:
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(6 + i * 6, 12), 2, 2);
      break;
    case G::Globe:
      p.setPen(Line(kBlue.darker(130), 1.4));
      p.setBrush(QColor(0x8C, 0xC4, 0xF0));
      p.drawEllipse(QRectF(2, 2, 20, 20));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(8, 2, 8, 20));
      p.drawLine(QPointF(2, 12), QPointF(22, 12));
      break;
    case G::PageLink:
      Sheet(p, QRectF(4, 2, 16, 20));
      p.setPen(Line(kBlue, 1.4));
      for (int i = 0; i < 3; ++i) p.drawLine(QPointF(7, 9 + i * 4), QPointF(17, 9 + i * 4));
      break;
    case G::PaperClip: Clip(p, kInk); break;
    case G::Speaker: {
      QPainterPath s;
      s.moveTo(3, 9);
      s.lineTo(8, 9);
      s.lineTo(14, 3);
      s.lineTo(14, 21);
      s.lineTo(8, 15);
      s.lineTo(3, 15);
      s.closeSubpath();
      p.setPen(Line(kInk, 1.2));
      p.setBrush(kInk);
      p.drawPath(s);
      p.setBrush(Qt::NoBrush);
      // QPainter counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
      // Both waves run from -60 to 60 degrees and so open towards the loudspeaker on the left.
      p.drawArc(QRectF(13, 7, 6, 10), -60 * 16, 120 * 16);
      p.drawArc(QRectF(13, 4, 10, 16), -60 * 16, 120 * 16);
      break;
    }
    case G::CloseBox:
      p.setPen(Line(kInk, 1.2));
      p.setBrush(QColor(0xE8, 0xEC, 0xF2));
      p.drawRect(QRectF(2, 2, 20, 20));
      p.setPen(Line(kInk, 2.8));
      p.drawLine(QPointF(7, 7), QPointF(17, 17));
      p.drawLine(QPointF(17, 7), QPointF(7, 17));
      break;
    case G::Pin:
      p.setPen(Line(kInk, 1.6));
      p.drawLine(QPointF(12, 14), QPointF(12, 23));
      p.setBrush(kRed);
      p.drawEllipse(QRectF(6, 2, 12, 12));
      break;
    case G::AttachmentsNone: Clip(p, QColor(0x80, 0x80, 0x80)); break;
    case G::AttachmentsFew:
      Clip(p, kInk);
      // The digit is a fixed part of the picture and isn't the real number of attachments, as is
      // the 5 of the next glyph.
      Badge(p, QStringLiteral("1"), kBlue);
      break;
    case G::AttachmentsMany:
      Clip(p, kInk);
      Badge(p, QStringLiteral("5"), kRed);
      break;
    case G::PageSorter:
      // Each sheet lies 3 units further right and down and covers part of the one before, so the
      // last one is in front.
      for (int i = 0; i < 3; ++i) Sheet(p, QRectF(3 + i * 3, 2 + i * 3, 12, 14));
      break;
    case G::Gallery:
      p.setPen(Line(QColor(0x8B, 0x5A, 0x2B), 2));
      p.setBrush(QColor(0xCF, 0xE8, 0xFF));
      p.drawRect(QRectF(3, 4, 18, 16));
      p.setPen(Qt::NoPen);
      p.setBrush(kGreen);
      p.drawPolygon(QPolygonF({QPointF(5, 18), QPointF(11, 10), QPointF(15, 15), QPointF(17, 13), QPointF(19, 18)}));
      break;
    case G::DockLeft:
    case G::DockRight: {
      const bool left = e.glyph == G::DockLeft;
      p.setPen(Line(kInk, 1.2));
      p.setBrush(kPaper);
      p.drawRect(QRectF(2, 4, 20, 16));
      p.setBrush(kBlue);
      // The band is 7 units wide. On the right it starts at 15 so that it ends at 22, flush with
      // the edge of the frame drawn above.
      p.drawRect(QRectF(left ? 2 : 15, 4, 7, 16));
      break;
    }
    case G::Bold: Letter(p, QStringLiteral("B"), QRectF(0, 0, 24, 24), true, false, kInk, 19); break;
    case G::Italic: Letter(p, QStringLiteral("I"), QRectF(0, 0, 24, 24), false, true, kInk, 20); break;
    case G::Underline:
      // The letter's box is shifted up by 2 units to make room for the line at y = 21.
      Letter(p, QStringLiteral("U"), QRectF(0, -2, 24, 22), false, false, kInk, 17);
      p.setPen(Line(kInk, 1.6));
      p.drawLine(QPointF(6, 21), QPointF(18, 21));
      break;
    case G::AlignLeft: Rows(p, Qt::AlignLeft); break;
    case G::AlignCenter: Rows(p, Qt::AlignHCenter); break;
    case G::AlignRight: Rows(p, Qt::AlignRight); break;
    case G::Bullets:
      for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(5, 6 + i * 6), 1.8, 1.8);
        p.setPen(Line(kInk, 1.8));
        p.drawLine(QPointF(9, 6 + i * 6), QPointF(20, 6 + i * 6));
      }
      break;
    case G::Subscript:
    case G::Superscript: {
      Letter(p, QStringLiteral("x"), QRectF(0, 2, 16, 20), false, false, kInk, 17);
      const bool sub = e.glyph == G::Subscript;
      // The small 2 is centred in a box from y = 12 to 23 as a subscript and from 1 to 12 as a
      // superscript.
      Letter(p, QStringLiteral("2"), QRectF(13, sub ? 12 : 1, 10, 11), true, false, kBlue, 10);
      break;
    }
    case G::Symbols: Letter(p, QString(QChar(0x03A9)), QRectF(0, 0, 24, 24), false, false, kInk, 19); break;
    case G::SymbolGroup: {
      // One sign of each group: Greek, mathematics, arrows, currency, fractions, accents,
      // punctuation and shapes.
      static const char16_t signs[] = {0x03B1, 0x221A, 0x2192, 0x20AC, 0x00BD, 0x00E9, 0x00A7, 0x25C6};
      p.setPen(Line(kInk, 1));
      p.setBrush(QColor(0xF4, 0xF6, 0xFA));
      p.drawRoundedRect(QRectF(1, 1, 22, 22), 3, 3);
      // The variant is the group number MakeTable gave the icon, so the signs have to stay in the
      // order of its ids: 1576 has variant 2 and shows the arrow. The clamp keeps the index inside
      // the eight signs.
      Letter(p, QString(QChar(signs[std::clamp(e.variant, 0, 7)])), QRectF(0, 0, 24, 24), false, false, kInk, 15);
      break;
    }
    case G::Lock:
      p.setPen(Line(kInk, 2.2));
      p.setBrush(Qt::NoBrush);
      // The half circle ends at y = 9; the two short lines carry it down to 11, where the body
      // begins.
      p.drawArc(QRectF(7, 3, 10, 12), 0, 180 * 16);
      p.drawLine(QPointF(7, 9), QPointF(7, 11));
      p.drawLine(QPointF(17, 9), QPointF(17, 11));
      p.setPen(Line(kInk, 1));
      p.setBrush(kYellow);
      p.drawRoundedRect(QRectF(4, 11, 16, 11), 2, 2);
      break;
    case G::Cloner:
      Sheet(p, QRectF(3, 3, 12, 14));
      Sheet(p, QRectF(9, 7, 12, 14));
      p.setPen(Line(kGreen, 2));
      p.drawLine(QPointF(15, 14), QPointF(15, 20));
      p.drawLine(QPointF(12, 17), QPointF(18, 17));
      break;
    case G::Notes:
      Sheet(p, QRectF(4, 2, 16, 20));
      p.setPen(Line(kYellow.darker(120), 1.4));
      for (int i = 0; i < 3; ++i) p.drawLine(QPointF(7, 9 + i * 4), QPointF(17, 9 + i * 4));
      break;
    case G::Program: {
      // A board on its stand with a stroke of ink.
      p.setPen(Line(QColor(0x5B, 0x65, 0x73), 1.4));
      p.setBrush(kPaper);
      p.drawRoundedRect(QRectF(2, 3, 20, 14), 1.5, 1.5);
      p.drawLine(QPointF(12, 17), QPointF(12, 21));
      p.drawLine(QPointF(7, 22), QPointF(17, 22));
      QPainterPath ink;
      ink.moveTo(5, 13);
      ink.cubicTo(8, 5, 11, 15, 14, 8);
      ink.cubicTo(15, 6, 17, 7, 19, 6);
      p.setPen(Line(kBlue, 1.8));
      p.setBrush(Qt::NoBrush);
      p.drawPath(ink);
      break;
    }
    case G::Customize:
      p.setPen(Line(kInk, 1.4));
      p.setBrush(QColor(0xC9, 0xD6, 0xE8));
      p.drawEllipse(QRectF(5, 5, 14, 14));
      p.setBrush(kPaper);
      p.drawEllipse(QRectF(9, 9, 6, 6));
      for (int i = 0; i < 8; ++i) {
        // Eight teeth stand 45 degrees apart, each from radius 7, the rim of the disc, out to
        // radius 10.
        const double a = i * M_PI / 4;
        p.drawLine(QPointF(12 + 7 * std::cos(a), 12 + 7 * std::sin(a)),
                   QPointF(12 + 10 * std::cos(a), 12 + 10 * std::sin(a)));
      }
      break;
    case G::PrintLayout: PrintLayoutGlyph(p, e.variant); break;
    default: break;
  }
}

void CursorGlyph(QPainter& p, const CArtworkEntry& e) {
  // Cursors are drawn in their own 32 x 32 space: black with a white edge.
  auto outlined = [&](const QPainterPath& path) {
    // The wide white stroke comes first and the black one goes over its middle, which leaves a rim
    // of (2.5 - 1.2) / 2 = 0.65 units on each side. That keeps the cursor visible on dark and
    // light pages alike.
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
  };
  auto twoHeads = [&](QPointF a, QPointF b) {
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    // d points along the line and n across it, both 5 units long, so the barbs stand at 45
    // degrees. For (15, 3) to (15, 27) the upper barbs end at (10, 8) and (20, 8). The two points
    // must differ, or the length divided by is zero.
    const QPointF d = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y()) * 5, n(-d.y(), d.x());
    for (QPointF tip : {a, b}) {
      // The step back from a tip has to run into the line, so it changes direction at the second
      // end.
      const QPointF in = tip == a ? d : -d;
      path.moveTo(tip + in + n);
      path.lineTo(tip);
      path.lineTo(tip + in - n);
    }
    outlined(path);
  };
  // Only the pen-like cursors place themselves by this point. The others have fixed coordinates
  // that must be kept in step with the hot spots in MakeTable by hand.
  const QPointF hot(e.hotSpot);
  switch (e.glyph) {
    case G::CursorSizeNS: twoHeads({15, 3}, {15, 27}); break;
    case G::CursorSizeWE: twoHeads({3, 15}, {27, 15}); break;
    case G::CursorMove:
      twoHeads({15, 3}, {15, 27});
      twoHeads({3, 15}, {27, 15});
      break;
    case G::CursorCross:
    case G::CursorText: {
      QPainterPath path;
      if (e.glyph == G::CursorCross) {
        path.moveTo(15, 4), path.lineTo(15, 26), path.moveTo(4, 15), path.lineTo(26, 15);
      } else {
        path.moveTo(12, 5), path.lineTo(18, 5), path.moveTo(15, 5), path.lineTo(15, 25), path.moveTo(12, 25),
            path.lineTo(18, 25);
      }
      outlined(path);
      break;
    }
    case G::CursorSelect:
    // Both cursors share the pointer, whose tip at (1, 1) is also their hot spot. The clone cursor
    // adds a box with a plus sign at its lower right.
    case G::CursorClone: {
      QPainterPath a;
      a.moveTo(1, 1), a.lineTo(1, 18), a.lineTo(5, 14), a.lineTo(8, 21), a.lineTo(10, 20), a.lineTo(7, 13),
          a.lineTo(13, 13);
      a.closeSubpath();
      p.setPen(QPen(Qt::white, 1.2));
      p.setBrush(Qt::black);
      p.drawPath(a);
      if (e.glyph == G::CursorClone) {
        p.setBrush(Qt::white);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(QRectF(16, 16, 10, 10));
        p.drawLine(QPointF(21, 18), QPointF(21, 24));
        p.drawLine(QPointF(18, 21), QPointF(24, 21));
      }
      break;
    }
    case G::CursorHand: {
      QPainterPath h;
      h.addRoundedRect(QRectF(8, 1, 5, 16), 2.5, 2.5);
      h.addRoundedRect(QRectF(6, 12, 17, 14), 4, 4);
      p.setPen(QPen(Qt::black, 1.2));
      p.setBrush(Qt::white);
      // Merging the finger and the palm gives them one common outline; drawn as they are, their
      // edges would show where they overlap.
      p.drawPath(h.simplified());
      break;
    }
    case G::CursorRotate: {
      QPainterPath r;
      // Moving to the start of the arc first avoids a line from the origin. The arc then runs
      // anticlockwise from 110 degrees through 290 more and ends at 40, leaving a gap at the top
      // for the arrow.
      r.arcMoveTo(QRectF(6, 6, 18, 18), 110);
      r.arcTo(QRectF(6, 6, 18, 18), 110, 290);
      outlined(r);
      twoHeads({22, 6}, {24, 11});
      break;
    }
    case G::CursorPen:
    case G::CursorHighlighter:
    case G::CursorEraser:
    case G::CursorPicker: {
      p.save();
      // With the origin on the hot spot, the tip drawn at (0, 0) below is exactly the point that
      // clicks, and the turn leads the body away to the upper right. Moving the hot spot in the
      // table moves the whole drawing with it.
      p.translate(hot);
      p.rotate(-45);
      const double w = e.glyph == G::CursorHighlighter ? 6 : e.glyph == G::CursorEraser ? 9 : 4;
      p.setPen(QPen(Qt::white, 1));
      const QColor body = e.glyph == G::CursorHighlighter ? kYellow
                          : e.glyph == G::CursorEraser    ? QColor(0xF2, 0x9D, 0xB2)
                          : e.glyph == G::CursorPicker    ? QColor(0x80, 0x80, 0x80)
                                                          : Qt::black;
      p.setBrush(body);
      p.drawRect(QRectF(3, -w / 2, 22, w));
      QPainterPath tip;
      tip.moveTo(3, -w / 2), tip.lineTo(0, 0), tip.lineTo(3, w / 2);
      tip.closeSubpath();
      p.setBrush(Qt::black);
      p.drawPath(tip);
      p.restore();
      break;
    }
    default: break;
  }
}

void BitmapGlyph(QPainter& p, const CArtworkEntry& e, QSize size) {
  // Unlike the other two drawing functions this one gets an unscaled painter and works in pixels,
  // so its measures are derived from the size to fit any picture.
  const QRectF all(0, 0, size.width(), size.height());
  switch (e.glyph) {
    case G::TrueType:
      p.fillRect(all, Qt::white);
      p.setPen(QColor(0x1F, 0x4E, 0x9B));
      {
        QFont f(QStringLiteral("Liberation Serif"));
        // The letter is one pixel smaller than the picture, 10 for the 11-pixel bitmap. The lower
        // bound is there because a font's pixel size must be above zero.
        f.setPixelSize(std::max(1, size.height() - 1));
        f.setBold(true);
        p.setFont(f);
      }
      p.drawText(all, Qt::AlignCenter, QStringLiteral("T"));
      break;
    case G::Splash: {
      QLinearGradient sky(0, 0, 0, size.height());
      sky.setColorAt(0, QColor(0x1F, 0x4E, 0x9B));
      sky.setColorAt(1, QColor(0x6F, 0xA8, 0xE8));
      p.fillRect(all, sky);
      p.save();
      // The symbol takes half of the shorter side: at 400 x 300 the scale is 300 / 24 * 0.5 =
      // 6.25, which makes it 150 pixels wide, placed at x = 200 - 75 = 125 and y = 36.
      const double s = std::min(size.width(), size.height()) / 24.0 * 0.5;
      p.translate(size.width() / 2.0 - 12 * s, size.height() * 0.12);
      p.scale(s, s);
      // Glyph chooses by the entry's glyph and has no case for the splash picture, so it is given
      // a copy that names the program's symbol.
      CArtworkEntry program = e;
      program.glyph = G::Program;
      Glyph(p, program);
      p.restore();
      QFont f(QStringLiteral("Liberation Sans"));
      f.setPixelSize(std::max(8, size.height() / 10));
      f.setBold(true);
      p.setFont(f);
      p.setPen(Qt::white);
      // At a height of 300 the text lies between y = 195 and 255, below the symbol, which ends at
      // 186.
      p.drawText(QRectF(0, size.height() * 0.65, size.width(), size.height() * 0.2), Qt::AlignCenter,
                 QStringLiteral("Pagora"));
      break;
    }
    case G::FlashPlaceholder:
    case G::MissingPlugin: {
      p.fillRect(all, QColor(0xEE, 0xEE, 0xEE));
      p.setPen(QPen(QColor(0x99, 0x99, 0x99), 2));
      // The pen is 2 pixels wide and centred on the rectangle's edge, so the inset of 1 keeps the
      // whole frame inside the picture.
      p.drawRect(all.adjusted(1, 1, -1, -1));
      p.save();
      // At 160 x 120 the scale is 120 / 24 * 0.6 = 3, so the 24-unit symbol is 72 pixels wide and
      // starts at x = 44, y = 24. Only the height counts here, so a narrow picture would cut the
      // symbol at the sides.
      const double s = size.height() / 24.0 * 0.6;
      p.translate(size.width() / 2.0 - 12 * s, size.height() * 0.2);
      p.scale(s, s);
      if (e.glyph == G::FlashPlaceholder) {
        QPainterPath play;
        play.moveTo(8, 5), play.lineTo(19, 12), play.lineTo(8, 19);
        play.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x77, 0x77, 0x77));
        p.drawEllipse(QRectF(1, 1, 22, 22));
        p.setBrush(Qt::white);
        p.drawPath(play);
      } else {
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawEllipse(QRectF(1, 1, 22, 22));
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(17, 7), QPointF(7, 17));
      }
      p.restore();
      break;
    }
    default: break;
  }
}

// The disabled look: grey, half as strong.
QImage Greyed(const QImage& image) {
  // The format without premultiplied alpha is needed because colour and alpha are changed
  // separately below; premultiplied colours must not exceed their alpha.
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      // Greys are squeezed into the light range from 128 for black to 128 + 255 / 3 = 213 for
      // white, which removes most of the contrast.
      const int g = 128 + qGray(row[x]) / 3;
      // Transparent pixels stay transparent, and opaque ones go from 255 to 127.
      row[x] = qRgba(g, g, g, qAlpha(row[x]) / 2);
    }
  }
  return out;
}

// A packed DIB: a BITMAPINFOHEADER and bottom-up 32-bit rows.
QByteArray PackedDib(const QImage& image) {
  const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
  // The header takes 40 bytes and each pixel 4, so rows need no padding; 160 x 120 pixels make
  // 76840 bytes. The zero fill also supplies the header fields not written below, among them the
  // compression, where zero means uncompressed.
  QByteArray dib(40 + pixels.width() * pixels.height() * 4, '\0');
  auto* d = reinterpret_cast<uchar*>(dib.data());
  qToLittleEndian<quint32>(40, d);
  qToLittleEndian<qint32>(pixels.width(), d + 4);
  // A positive height declares the rows to be stored from the bottom up, which the loop below has
  // to match by starting with the last row.
  qToLittleEndian<qint32>(pixels.height(), d + 8);
  qToLittleEndian<quint16>(1, d + 12);
  qToLittleEndian<quint16>(32, d + 14);
  qToLittleEndian<quint32>(static_cast<quint32>(pixels.width() * pixels.height() * 4), d + 20);
  uchar* out = d + 40;
  for (int y = pixels.height() - 1; y >= 0; --y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    // A QRgb written in little-endian order gives the bytes blue, green, red, alpha that a 32-bit
    // DIB expects. The output pointer isn't reset between rows and runs through the whole pixel
    // area.
    for (int x = 0; x < pixels.width(); ++x, out += 4) qToLittleEndian<quint32>(row[x], out);
  }
  return dib;
}

}  // namespace

const std::vector<CArtworkEntry>& ArtworkTable() {
  // The table is built on the first call and not changed afterwards, so pointers to its entries
  // stay valid; FindArtwork returns such pointers and RegisterArtwork keeps them.
  static const std::vector<CArtworkEntry> table = MakeTable();
  return table;
}

// Both id and kind must match, and the result is null when there is no such entry. The entry
// belongs to the table and must not be deleted.
const CArtworkEntry* FindArtwork(WORD id, CArtworkKind kind) {
  for (const CArtworkEntry& e : ArtworkTable())
    if (e.id == id && e.kind == kind) return &e;
  return nullptr;
}

QImage DrawArtwork(const CArtworkEntry& entry, QSize size) {
  // A size with a width or height of zero or less, such as a default QSize, means the entry's own
  // size.
  if (size.isEmpty()) size = entry.size;
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so without this the areas the glyph doesn't cover would
  // hold garbage.
  image.fill(Qt::transparent);
  {
    // The painter lives in a block of its own so that it has finished with the image before the
    // image is converted and returned.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (entry.kind == K::Bitmap) {
      BitmapGlyph(p, entry, size);
    } else if (entry.kind == K::Cursor) {
      // The drawing functions use fixed coordinates, so the scale alone adapts them to the
      // requested size: a cursor at 64 x 64 is drawn with a factor of 2.
      p.scale(size.width() / 32.0, size.height() / 32.0);
      CursorGlyph(p, entry);
    } else {
      if (entry.look == L::Hot) {
        // One pixel of the entry's own size, however large it is drawn.
        const double k = entry.size.width() > 0 ? size.width() / static_cast<double>(entry.size.width()) : 1.0;
        // The highlight is drawn before the painter is scaled because its measures are in pixels.
        // For a 24-pixel entry drawn at 48, k is 2: the border is 2 pixels wide, is inset by 1 to
        // stay inside the picture and has corners of radius 6.
        p.setPen(QPen(QColor(0x3C, 0x7F, 0xD6), k));
        p.setBrush(QColor(0xCC, 0xE4, 0xFF));
        p.drawRoundedRect(QRectF(k / 2, k / 2, size.width() - k, size.height() - k), 3 * k, 3 * k);
      }
      p.scale(size.width() / 24.0, size.height() / 24.0);
      Glyph(p, entry);
    }
  }
  // Both ways return ARGB32 without premultiplied alpha, which PackedDib copies as it stands;
  // Greyed does the conversion itself.
  return entry.look == L::Disabled ? Greyed(image) : image.convertToFormat(QImage::Format_ARGB32);
}

void RegisterArtwork(HMODULE module) {
  // Each picture is drawn when it is first asked for: drawing and encoding the whole table took
  // a good part of the start-up.
  for (const CArtworkEntry& entry : ArtworkTable()) {
    const CArtworkEntry* e = &entry;  // the table lives as long as the program
    // The resource name is the number itself packed into a pointer, not a text, so a lookup must
    // use MAKEINTRESOURCEW as well.
    const LPCWSTR name = MAKEINTRESOURCEW(e->id);
    switch (e->kind) {
      case K::Png:
        platform::RegisterResourceMaker(module, u"PNG", name,
                                        [e] { return platform::PngResourceData(DrawArtwork(*e, e->size)); });
        // The double-size picture is drawn afresh from the same shapes, 48 x 48 for a 24 x 24
        // entry, and so is sharper than the enlarged small one.
        platform::RegisterResourceMaker(module, kDoubleSizePngType, name,
                                        [e] { return platform::PngResourceData(DrawArtwork(*e, e->size * 2)); });
        break;
      case K::Icon:
        platform::RegisterResourceMaker(module, RT_GROUP_ICON, name, [e] {
          std::vector<QImage> images;
          // Each listed size is a drawing of its own at that size rather than a reduced copy of
          // the largest.
          for (int s : e->icon) images.push_back(DrawArtwork(*e, QSize(s, s)));
          return IconResourceData(images);
        });
        break;
      case K::Cursor:
        // The hot spot is passed on without scaling, which is right because cursors are registered
        // at 32 x 32, the space it is given in.
        platform::RegisterResourceMaker(module, RT_GROUP_CURSOR, name,
                                        [e] { return CursorResourceData(DrawArtwork(*e, e->size), e->hotSpot); });
        break;
      case K::Bitmap:
        // A bitmap resource holds the DIB without the file header of a .bmp file, which is why
        // PackedDib begins with the info header.
        platform::RegisterResourceMaker(module, RT_BITMAP, name, [e] { return PackedDib(DrawArtwork(*e, e->size)); });
        break;
    }
  }
}

}  // namespace platform::ui
