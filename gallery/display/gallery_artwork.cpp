// The gallery's pictures, drawn with QPainter.
#include "gallery/display/gallery_artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "platform/win/resources.h"

namespace {

// DrawSketch has one case for each value and no default, so a new value needs its own case there.
// Without one the picture stays blank, or shows the highlight alone for a hot row. Rows of
// kArtwork may share a value at different sizes, as Magnifier does at 16, 18 and 48 pixels.
enum class CGallerySketch {
  Folder,
  OpenFolder,
  Globe,
  MyContent,
  Magnifier,
  Repository,
  Offline,
  NoResult,
  Convert,
  Options,
  PenInput,
  Back,
  Stop,
  SeeAlso,
  FlashBadge,
  SoundBadge,
  ShortcutBadge,
  WebBadge,
  PageBadge,
  FolderBackdrop,
  FolderMask,
  DogEarBackdrop,
  DogEarMask,
  CoilBackdrop,
  CoilMask,
  MovieBackdrop,
  MovieMask,
  TemplateBackdrop,
  TemplateMask,
  Fallback,
  Expand,
  Collapse,
  HeadingTexture,
  SoundFile,
};

// One picture: the resource id it is asked for by, its size in pixels and what to draw in it. Many
// sketches use fixed pixel offsets, so changing a row's size can push their parts out of place.
struct CGalleryArtworkEntry {
  UINT id;
  int width;
  int height;
  CGallerySketch sketch;
  bool hot;  // the pane buttons' hot look: a highlight behind the picture
};

using S = CGallerySketch;
// Rows stand in ascending id order because FindEntry searches by halves. Ids may have gaps (there
// is no 13030, for one), and asking for such an id gives a null image. Each hot row repeats the
// sketch and size of a plain one: 13011 to 13014 those of 13007 to 13010, and 13051 that of 13050.
constexpr CGalleryArtworkEntry kArtwork[] = {
    {13003, 16, 16, S::Folder, false},         {13004, 16, 16, S::Globe, false},
    {13005, 16, 16, S::MyContent, false},      {13006, 16, 16, S::Magnifier, false},
    {13007, 18, 18, S::Options, false},        {13008, 18, 18, S::PenInput, false},
    {13009, 18, 18, S::Magnifier, false},      {13010, 18, 18, S::Back, false},
    {13011, 18, 18, S::Options, true},         {13012, 18, 18, S::PenInput, true},
    {13013, 18, 18, S::Magnifier, true},       {13014, 18, 18, S::Back, true},
    {13015, 16, 16, S::SeeAlso, false},        {13016, 18, 18, S::FlashBadge, false},
    {13017, 18, 18, S::SoundBadge, false},     {13018, 18, 18, S::ShortcutBadge, false},
    {13019, 48, 48, S::Folder, false},         {13020, 48, 48, S::Offline, false},
    {13021, 48, 48, S::MyContent, false},      {13022, 48, 48, S::Magnifier, false},
    {13023, 48, 48, S::NoResult, false},       {13024, 48, 48, S::Convert, false},
    {13025, 69, 68, S::FolderBackdrop, false}, {13026, 68, 68, S::DogEarBackdrop, false},
    {13027, 68, 68, S::CoilBackdrop, false},   {13028, 68, 68, S::MovieBackdrop, false},
    {13029, 69, 68, S::FolderMask, false},     {13031, 68, 68, S::DogEarMask, false},
    {13032, 68, 68, S::CoilMask, false},       {13033, 68, 68, S::MovieMask, false},
    {13034, 68, 68, S::Fallback, false},       {13035, 68, 68, S::TemplateBackdrop, false},
    {13036, 68, 68, S::TemplateMask, false},   {13037, 13, 13, S::Expand, false},
    {13038, 13, 13, S::Collapse, false},       {13039, 1, 26, S::HeadingTexture, false},
    {13040, 16, 16, S::Repository, false},     {13046, 16, 16, S::OpenFolder, false},
    {13048, 18, 18, S::WebBadge, false},       {13049, 18, 18, S::PageBadge, false},
    {13050, 18, 18, S::Stop, false},           {13051, 18, 18, S::Stop, true},
    {13052, 68, 68, S::SoundFile, false},
};
// A row added out of order stops the build here, where otherwise the search in FindEntry could
// miss ids that are in the table.
static_assert(std::is_sorted(std::begin(kArtwork), std::end(kArtwork),
                             [](const CGalleryArtworkEntry& a, const CGalleryArtworkEntry& b) { return a.id < b.id; }),
              "ids in order, each once");

const QColor kInk(40, 60, 90);
const QColor kFolderYellow(236, 196, 84);
const QColor kBlue(60, 120, 210);
const QColor kGreen(70, 160, 90);

// The tab's height is 18% of the rectangle's, and the outline starts one such step below the top.
// For a 48 pixel picture the rectangle is 46 high and begins at 1, so the step is 8.28: the tab's
// upper edge lies at 9.28 and the rest of the upper edge at 17.56.
void DrawFolderShape(QPainter& p, const QRectF& r, bool open) {
  const qreal tab = r.height() * 0.18;
  QPainterPath back;
  back.moveTo(r.left(), r.top() + tab);
  back.lineTo(r.left() + r.width() * 0.4, r.top() + tab);
  back.lineTo(r.left() + r.width() * 0.48, r.top() + tab * 2);
  back.lineTo(r.right(), r.top() + tab * 2);
  back.lineTo(r.right(), r.bottom());
  back.lineTo(r.left(), r.bottom());
  back.closeSubpath();
  // The outline grows with the picture but never gets thinner than one pixel: 46 / 24 gives 1.9,
  // while a 14 wide folder would give 0.6 and takes 1.
  p.setPen(QPen(kFolderYellow.darker(150), std::max(1.0, r.width() / 24)));
  p.setBrush(kFolderYellow);
  p.drawPath(back);
  // The front flap goes over the finished back in a lighter yellow and keeps the back's pen. Its
  // upper edge is shifted to the right of its lower one, which makes it lean open.
  if (open) {
    QPolygonF front({QPointF(r.left() + r.width() * 0.15, r.top() + tab * 3),
                     QPointF(r.right() + 0.0, r.top() + tab * 3), QPointF(r.right() - r.width() * 0.12, r.bottom()),
                     QPointF(r.left(), r.bottom())});
    p.setBrush(kFolderYellow.lighter(120));
    p.drawPolygon(front);
  }
}

void DrawMagnifier(QPainter& p, const QRectF& r, const QColor& lens) {
  const qreal d = r.width() * 0.6;
  p.setPen(QPen(kInk, std::max(1.5, r.width() / 10)));
  p.setBrush(lens);
  p.drawEllipse(QRectF(r.left() + 1, r.top() + 1, d, d));
  // The handle starts about on the lens's rim: along the diagonal a circle reaches some 0.85 of
  // its diameter from the corner of its box, and the pen's width covers the small difference.
  p.drawLine(QPointF(r.left() + d * 0.9, r.top() + d * 0.9), QPointF(r.right() - 1, r.bottom() - 1));
}

// The narrow inner ellipse is the meridian, 40% of the globe's width after 30% is taken off each
// side. The crossing line runs between corners of the surrounding square, so its ends stand out
// beyond the circle.
void DrawGlobe(QPainter& p, const QRectF& r, bool crossed) {
  const QRectF g = r.adjusted(1, 1, -1, -1);
  p.setPen(QPen(kBlue.darker(140), std::max(1.0, r.width() / 16)));
  p.setBrush(kBlue.lighter(130));
  p.drawEllipse(g);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(g.adjusted(g.width() * 0.3, 0, -g.width() * 0.3, 0));
  p.drawLine(QPointF(g.left(), g.center().y()), QPointF(g.right(), g.center().y()));
  if (crossed) {
    p.setPen(QPen(QColor(200, 40, 40), std::max(2.0, r.width() / 10)));
    p.drawLine(g.topLeft(), g.bottomRight());
  }
}

void DrawBadge(QPainter& p, const QRectF& r, const QColor& colour, const QString& letter) {
  p.setPen(QPen(Qt::white, 1.5));
  p.setBrush(colour);
  p.drawEllipse(r.adjusted(1, 1, -1, -1));
  QFont font(QStringLiteral("DejaVu Sans"));
  // The size is in pixels, so the letter follows the badge and not the screen's resolution. The
  // fraction is dropped: 18 * 0.6 = 10.8 gives 10.
  font.setPixelSize(static_cast<int>(r.height() * 0.6));
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(r, Qt::AlignCenter, letter);
}

// All distances, vertical ones too, are shares of the width, so the rectangle should be square.
void DrawSpeaker(QPainter& p, const QRectF& r) {
  const qreal w = r.width();
  QPolygonF cone({QPointF(r.left() + w * 0.15, r.top() + w * 0.38), QPointF(r.left() + w * 0.35, r.top() + w * 0.38),
                  QPointF(r.left() + w * 0.6, r.top() + w * 0.15), QPointF(r.left() + w * 0.6, r.top() + w * 0.85),
                  QPointF(r.left() + w * 0.35, r.top() + w * 0.62), QPointF(r.left() + w * 0.15, r.top() + w * 0.62)});
  p.setPen(QPen(kInk, 1));
  p.setBrush(kInk);
  p.drawPolygon(cone);
  p.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting at
  // -60 and spanning 120 degrees centres the sound wave on the right, facing away from the cone.
  p.drawArc(QRectF(r.left() + w * 0.45, r.top() + w * 0.3, w * 0.35, w * 0.4), -60 * 16, 120 * 16);
}

// A white page with a shadow; the thumbnail area is where its mask is white.
void DrawPage(QPainter& p, const QRectF& r) {
  // The shadow is painted first and reaches the right and lower edges; the page then covers all
  // but a strip of 3 pixels. The half pixels put the one pixel outline on pixel centres, which
  // keeps it sharp under antialiasing. At 68 pixels the page takes up 0 to 65, and the masks are
  // measured against that.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  p.drawRect(r.adjusted(3, 3, 0, 0));
  p.setBrush(Qt::white);
  p.setPen(QPen(QColor(150, 150, 150), 1));
  p.drawRect(r.adjusted(0.5, 0.5, -3.5, -3.5));
}

// Black must go down first, since it covers the whole picture and would wipe out the opening.
void FillMask(QPainter& p, const QRectF& r, const QRectF& open) {
  p.fillRect(r, Qt::black);
  p.fillRect(open, Qt::white);
}

// The ear is the 14 pixel square at the page's upper right corner, cut by a diagonal. The mask
// blackens the outer half, to keep the thumbnail out of it, while the backdrop paints the inner
// half grey as the folded flap. Both halves share the same diagonal, so change the two polygons
// together.
void DrawDogEar(QPainter& p, const QRectF& r, bool mask) {
  const qreal ear = 14;
  QPolygonF corner({QPointF(r.right() - 3 - ear, r.top()), QPointF(r.right() - 3, r.top() + ear),
                    QPointF(r.right() - 3, r.top()), QPointF(r.right() - 3 - ear, r.top())});
  if (mask) {
    FillMask(p, r, r.adjusted(1, 1, -4, -4));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(corner);
    return;
  }
  DrawPage(p, r);
  p.setPen(QPen(QColor(150, 150, 150), 1));
  p.setBrush(QColor(220, 220, 220));
  p.drawPolygon(QPolygonF({QPointF(r.right() - 3 - ear, r.top()), QPointF(r.right() - 3, r.top() + ear),
                           QPointF(r.right() - 3 - ear, r.top() + ear)}));
}

// The rings span 1 to 9 from the left and the 2 pixel pen widens that to 0 to 10, exactly the
// strip the mask keeps closed. At a height of 68 the loop draws ten rings, at 5, 11 and so on up
// to 59.
void DrawCoil(QPainter& p, const QRectF& r, bool mask) {
  if (mask) {
    FillMask(p, r, r.adjusted(10, 1, -4, -4));
    return;
  }
  DrawPage(p, r);
  p.setPen(QPen(QColor(90, 90, 90), 2));
  for (qreal y = r.top() + 5; y < r.bottom() - 5; y += 6) p.drawArc(QRectF(r.left() + 1, y, 8, 4), 0, 360 * 16);
}

// Backdrop and mask use the same bar height, so the opening matches the white middle: 68 by 50
// pixels in a 68 pixel picture. Unlike the page masks it spans the full width. The holes are 4
// wide, 8 apart and inset by 2 in each bar.
void DrawMovie(QPainter& p, const QRectF& r, bool mask) {
  const qreal bar = 9;
  if (mask) {
    FillMask(p, r, r.adjusted(0, bar, 0, -bar));
    return;
  }
  p.fillRect(r, QColor(30, 30, 30));
  p.fillRect(r.adjusted(0, bar, 0, -bar), Qt::white);
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  for (qreal x = r.left() + 3; x < r.right() - 3; x += 8) {
    p.drawRect(QRectF(x, r.top() + 2, 4, bar - 4));
    p.drawRect(QRectF(x, r.bottom() - bar + 2, 4, bar - 4));
  }
}

// The mask opens just inside the frame. At 68 pixels the 3 pixel pen centred on 4 and 61 covers
// 2.5 to 5.5 and 59.5 to 62.5, and the opening runs from 6 to 59.
void DrawTemplate(QPainter& p, const QRectF& r, bool mask) {
  if (mask) {
    FillMask(p, r, r.adjusted(6, 6, -9, -9));
    return;
  }
  DrawPage(p, r);
  p.setPen(QPen(kBlue, 3));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(4, 4, -7, -7));
}

// The box is filled with a mostly transparent white, so what lies beneath shows through. The
// triangle has a fixed size, fitted to the 13 pixel pictures.
void DrawWidget(QPainter& p, const QRectF& r, bool expand) {
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(QColor(255, 255, 255, 60));
  p.drawRect(r.adjusted(0.5, 0.5, -1.5, -1.5));
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  const QPointF c = r.center();
  // Expand points right (the collapsed heading opens); collapse points down.
  if (expand)
    p.drawPolygon(
        QPolygonF({QPointF(c.x() - 2, c.y() - 3.5), QPointF(c.x() + 2.5, c.y()), QPointF(c.x() - 2, c.y() + 3.5)}));
  else
    p.drawPolygon(
        QPolygonF({QPointF(c.x() - 3.5, c.y() - 2), QPointF(c.x() + 3.5, c.y() - 2), QPointF(c.x(), c.y() + 2.5)}));
}

// The tip lies 35% of the width left of the centre, the head ends at the centre, and the shaft is
// half as high as the head.
void DrawArrowLeft(QPainter& p, const QRectF& r, const QColor& colour) {
  const QPointF c = r.center();
  const qreal s = r.width() * 0.35;
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPolygon(QPolygonF({QPointF(c.x() - s, c.y()), QPointF(c.x(), c.y() - s), QPointF(c.x(), c.y() - s / 2),
                           QPointF(c.x() + s, c.y() - s / 2), QPointF(c.x() + s, c.y() + s / 2),
                           QPointF(c.x(), c.y() + s / 2), QPointF(c.x(), c.y() + s)}));
}

// The painter's state is not saved between steps: a sketch may find the highlight's pen and brush
// still set, so each one should choose its own before drawing.
void DrawSketch(QPainter& p, const QRectF& r, S sketch) {
  switch (sketch) {
    case S::Folder: return DrawFolderShape(p, r.adjusted(1, 1, -1, -1), false);
    case S::OpenFolder: return DrawFolderShape(p, r.adjusted(1, 1, -1, -1), true);
    case S::Globe: return DrawGlobe(p, r, false);
    case S::Offline: return DrawGlobe(p, r, true);
    case S::MyContent:
      DrawFolderShape(p, r.adjusted(1, 1, -1, -1), false);
      p.setPen(Qt::NoPen);
      p.setBrush(kGreen);
      // The dot is a third of the picture's size, centred across and a twelfth of the height below
      // the middle, which puts it on the folder's body.
      p.drawEllipse(
          QRectF(r.center().x() - r.width() / 6, r.center().y() - r.height() / 12, r.width() / 3, r.height() / 3));
      return;
    case S::Magnifier: return DrawMagnifier(p, r, QColor(200, 225, 255));
    case S::NoResult:
      DrawMagnifier(p, r, QColor(255, 220, 220));
      p.setPen(QPen(QColor(200, 40, 40), r.width() / 12));
      // Both strokes of the cross stay between 20% and 45% of the width, inside the lens, whose
      // centre lies near 30%.
      p.drawLine(QPointF(r.left() + r.width() * 0.2, r.top() + r.width() * 0.2),
                 QPointF(r.left() + r.width() * 0.45, r.top() + r.width() * 0.45));
      p.drawLine(QPointF(r.left() + r.width() * 0.45, r.top() + r.width() * 0.2),
                 QPointF(r.left() + r.width() * 0.2, r.top() + r.width() * 0.45));
      return;
    case S::Repository:
      p.setPen(QPen(kInk, 1));
      p.setBrush(QColor(170, 180, 200));
      p.drawRect(r.adjusted(1.5, 3.5, -1.5, -1.5));
      p.drawLine(QPointF(r.left() + 2, r.center().y() + 1), QPointF(r.right() - 2, r.center().y() + 1));
      return;
    case S::Convert:
      DrawFolderShape(p, r.adjusted(2, 8, -12, -4), false);
      p.setPen(QPen(kGreen, 4));
      p.setBrush(Qt::NoBrush);
      // Three quarters of a circle, anticlockwise from three o'clock to six o'clock, leaving the
      // lower right quarter open.
      p.drawArc(r.adjusted(16, 2, -2, -16), 0, 270 * 16);
      return;
    case S::Options:
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      for (int i = 0; i < 3; ++i) p.drawRect(QRectF(r.left() + 3, r.top() + 4 + i * 4, r.width() - 6, 2));
      return;
    case S::PenInput:
      p.setPen(QPen(kInk, 2));
      p.drawLine(QPointF(r.left() + 3, r.bottom() - 3), QPointF(r.right() - 4, r.top() + 4));
      p.setPen(QPen(kBlue, 1));
      p.drawLine(QPointF(r.left() + 2, r.bottom() - 2), QPointF(r.right() - 2, r.bottom() - 2));
      return;
    case S::Back: return DrawArrowLeft(p, r, kGreen);
    case S::Stop:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(200, 50, 50));
      p.drawEllipse(r.adjusted(2, 2, -2, -2));
      p.setBrush(Qt::white);
      p.drawRect(r.adjusted(6, 6, -6, -6));
      return;
    case S::SeeAlso:
      p.setPen(QPen(kBlue, 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawRect(r.adjusted(2.5, 4.5, -6.5, -2.5));
      p.drawLine(QPointF(r.center().x(), r.center().y()), QPointF(r.right() - 1, r.top() + 1));
      return;
    case S::FlashBadge: return DrawBadge(p, r, QColor(200, 40, 40), QStringLiteral("f"));
    case S::SoundBadge:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 255, 255, 220));
      p.drawEllipse(r.adjusted(1, 1, -1, -1));
      return DrawSpeaker(p, r);
    case S::ShortcutBadge:
      p.fillRect(r.adjusted(1, 1, -1, -1), Qt::white);
      p.setPen(QPen(kInk, 1));
      // No brush is chosen here. This badge's row is not hot, so the painter still has its default
      // of no brush, and the white fill stays visible inside the frame.
      p.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
      return DrawArrowLeft(p, r.adjusted(2, 2, -2, -2), kBlue);
    case S::WebBadge: return DrawGlobe(p, r, false);
    case S::PageBadge:
      p.setPen(QPen(kInk, 1));
      p.setBrush(Qt::white);
      p.drawRect(r.adjusted(3.5, 1.5, -3.5, -1.5));
      p.setPen(QPen(kBlue, 1));
      for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(r.left() + 6, r.top() + 6 + i * 3), QPointF(r.right() - 6, r.top() + 6 + i * 3));
      return;
    case S::FolderBackdrop: return DrawFolderShape(p, r.adjusted(1, 3, -1, -1), false);
    // The opening starts at 14, about level with the tab's upper edge in the backdrop, which lies
    // at 3 + 0.18 * 64 = 14.5.
    case S::FolderMask: return FillMask(p, r, r.adjusted(6, 14, -6, -6));
    case S::DogEarBackdrop: return DrawDogEar(p, r, false);
    case S::DogEarMask: return DrawDogEar(p, r, true);
    case S::CoilBackdrop: return DrawCoil(p, r, false);
    case S::CoilMask: return DrawCoil(p, r, true);
    case S::MovieBackdrop: return DrawMovie(p, r, false);
    case S::MovieMask: return DrawMovie(p, r, true);
    case S::TemplateBackdrop: return DrawTemplate(p, r, false);
    case S::TemplateMask: return DrawTemplate(p, r, true);
    case S::Fallback:
      DrawPage(p, r);
      p.setPen(QPen(QColor(190, 190, 190), 2));
      // The right margin is 3 larger than the left because the page ends 3 pixels before the
      // picture does. On the 65 pixel page the line runs from 14 to 51, with 14 free on both
      // sides.
      p.drawLine(QPointF(r.left() + 14, r.center().y()), QPointF(r.right() - 17, r.center().y()));
      return;
    case S::Expand: return DrawWidget(p, r, true);
    case S::Collapse: return DrawWidget(p, r, false);
    // The shade changes only from top to bottom, so a picture one pixel wide holds all of it. The
    // braces are needed because a later case label may not jump past the gradient's
    // initialisation.
    case S::HeadingTexture: {
      QLinearGradient shade(r.topLeft(), r.bottomLeft());
      shade.setColorAt(0, QColor(120, 170, 240));
      shade.setColorAt(1, QColor(60, 115, 205));
      p.fillRect(r, shade);
      return;
    }
    case S::SoundFile: DrawPage(p, r); return DrawSpeaker(p, r.adjusted(14, 14, -17, -17));
  }
}

// The search stops at the first row whose id is not below the one asked for, so the id must still
// be compared: 13030 stops at 13031 and gives null. An id above the last row stops at the end,
// which is tested before the row is read.
const CGalleryArtworkEntry* FindEntry(UINT id) {
  const auto* it = std::lower_bound(std::begin(kArtwork), std::end(kArtwork), id,
                                    [](const CGalleryArtworkEntry& e, UINT value) { return e.id < value; });
  return it != std::end(kArtwork) && it->id == id ? it : nullptr;
}

}  // namespace

// Makes the picture anew on each call; an id outside the table gives a null image.
QImage DrawGalleryArtwork(UINT id) {
  const CGalleryArtworkEntry* entry = FindEntry(id);
  if (!entry) return {};
  QImage image(entry->width, entry->height, QImage::Format_ARGB32);
  // A new QImage's pixels are uninitialised, so without this the places no sketch touches would
  // show garbage.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF all(0, 0, entry->width, entry->height);
  // The highlight goes down before the sketch so that it lies behind it.
  if (entry->hot) {
    painter.setPen(QPen(QColor(120, 160, 220), 1));
    painter.setBrush(QColor(200, 220, 250));
    painter.drawRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  }
  DrawSketch(painter, all, entry->sketch);
  return image;
}

// Registers a maker for each row under the running program's own module, so a PNG resource with
// that id is answered by drawing it. The maker holds only a copy of the id, and DrawGalleryArtwork
// looks the row up again when the maker runs.
void RegisterGalleryArtwork() {
  const HMODULE module = GetModuleHandleW(nullptr);
  for (const CGalleryArtworkEntry& entry : kArtwork) {
    const UINT id = entry.id;
    // The cast to WORD loses nothing as long as the table's ids stay below 65536; a larger one
    // would be registered under a different number.
    platform::RegisterResourceMaker(module, u"PNG", MAKEINTRESOURCEW(static_cast<WORD>(id)),
                                    [id] { return platform::PngResourceData(DrawGalleryArtwork(id)); });
  }
}
