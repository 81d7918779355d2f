// Icons, cursors and bitmaps from the program's resources, and the system's own.
#include "platform/ui/resources.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/win/display_facts.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

// The object behind a cursor handle. It is either a plain Qt shape, or Qt::BitmapCursor together
// with an icon that carries the picture and the hot spot; QtCursorOf tells the two apart by the
// shape.
struct HCURSOR__ {
  Qt::CursorShape shape = Qt::ArrowCursor;
  HICON image = nullptr;  // a cursor of the program's
  // Decides what DestroyCursor does: a shared cursor stays in LoadCursorW's cache and must outlive
  // its callers, while any other is freed together with its image.
  bool shared = true;     // LoadCursor's; LoadImage's are the caller's
};

namespace {

// Keeps the low 16 bits of the pointer value, which is an id only when IS_INTRESOURCE holds for
// the name, so callers test that first.
WORD IdOf(LPCWSTR name) { return static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)); }

// The system's icons, drawn at any size: an error, a question, a warning, information and the
// plain application icon.
QImage DrawSystemIcon(WORD id, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The measures below are fractions of the size, so the drawing scales: at 32 the outline is 1
  // pixel wide and the font 19 pixels high (19.84 cut down).
  const double s = size;
  QFont font("Liberation Sans");
  font.setBold(true);
  // The floor of 1 matters for a size of 1, where 0.62 would be cut to 0 and Qt accepts only pixel
  // sizes above zero.
  font.setPixelSize(std::max(1, static_cast<int>(s * 0.62)));
  p.setFont(font);
  auto disc = [&](QColor color, const QString& mark) {
    p.setPen(QPen(color.darker(130), s / 32.0));
    p.setBrush(color);
    p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, mark);
  };
  switch (id) {
    case 32513: {  // error: a red disc with a white cross
      // The mark is empty because the cross is drawn as two lines over the disc, not as text.
      disc(QColor(0xD0, 0x21, 0x21), QString());
      p.setPen(QPen(Qt::white, s * 0.11, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(s * 0.33, s * 0.33), QPointF(s * 0.67, s * 0.67));
      p.drawLine(QPointF(s * 0.67, s * 0.33), QPointF(s * 0.33, s * 0.67));
      break;
    }
    case 32514:
      disc(QColor(0x2A, 0x6E, 0xC9), QStringLiteral("?"));
      break;
    case 32515: {  // warning: a yellow triangle with an exclamation mark
      QPainterPath triangle;
      triangle.moveTo(s * 0.5, s * 0.06);
      triangle.lineTo(s * 0.95, s * 0.92);
      triangle.lineTo(s * 0.05, s * 0.92);
      triangle.closeSubpath();
      p.setPen(QPen(QColor(0x9A, 0x7A, 0x00), s / 32.0));
      p.setBrush(QColor(0xF5, 0xC5, 0x18));
      p.drawPath(triangle);
      p.setPen(Qt::black);
      p.drawText(QRectF(0, s * 0.16, s, s * 0.8), Qt::AlignCenter, QStringLiteral("!"));
      break;
    }
    case 32516:
      disc(QColor(0x2A, 0x6E, 0xC9), QStringLiteral("i"));
      break;
    // Reached by 32512 and also by 32517, which SystemIcon lets through and which has no case of
    // its own.
    default: {  // the application: a small window
      p.setPen(QPen(QColor(0x40, 0x40, 0x40), s / 32.0));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(s * 0.1, s * 0.16, s * 0.8, s * 0.68));
      p.setBrush(QColor(0x2A, 0x6E, 0xC9));
      p.drawRect(QRectF(s * 0.1, s * 0.16, s * 0.8, s * 0.16));
      break;
    }
  }
  return image;
}

// Guards the icon maps of SystemIcon and LoadIconW and the cursor map of LoadCursorW. It is not
// recursive, so LoadIconW must call SystemIcon before it takes the lock itself; calling it under
// the lock would deadlock.
std::mutex g_mutex;

HICON SystemIcon(WORD id) {
  // Shared icons and cursors live as long as the process.
  static auto& icons = *new std::map<WORD, HICON>();
  std::lock_guard lock(g_mutex);
  auto it = icons.find(id);
  if (it != icons.end()) return it->second;
  if (id < 32512 || id > 32517) return nullptr;
  // The icon is made from a drawing function, not from one image, so each size is drawn afresh
  // instead of scaled. The id is captured by value because the function may run after this call
  // has returned.
  HICON icon = platform::CreateDrawnIcon([id](int size) { return DrawSystemIcon(id, size); }, true);
  icons[id] = icon;
  return icon;
}

// The entries of an icon or cursor file: images and, for a cursor, the hot spots.
struct CIconFile {
  std::vector<QImage> images;
  std::vector<QPoint> hotSpots;
};

// Splits an icon or cursor file into parallel lists of images and hot spots. The hot spots come
// from the 16-byte directory entries after the 6-byte header, the pictures from Qt's "ico" reader.
// Malformed input gives empty lists, which IconFromBytes takes as a sign to try another format.
CIconFile ReadIconFile(const QByteArray& bytes) {
  CIconFile file;
  if (bytes.size() < 6) return file;
  const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
  auto word = [&](int at) { return static_cast<int>(p[at] | (p[at + 1] << 8)); };
  const bool cursor = word(2) == 2;
  const int count = word(4);
  // The whole directory must be present before entries are read: two images need at least 6 + 32 =
  // 38 bytes.
  if (count <= 0 || 6 + 16 * count > bytes.size()) return file;
  for (int i = 0; i < count; ++i) {
    const int entry = 6 + 16 * i;
    // In an icon file these two words hold colour planes and bit depth, so they are read as a
    // point only for a cursor.
    file.hotSpots.push_back(cursor ? QPoint(word(entry + 4), word(entry + 6)) : QPoint());
  }
  // Qt reads the images; a cursor file is an icon file but for its type word.
  QByteArray asIcon = bytes;
  // Writing detaches the copy, so the caller's bytes keep their cursor type.
  asIcon[2] = 1;
  QBuffer buffer(&asIcon);
  QImageReader reader(&buffer, "ico");
  for (int i = 0; i < count; ++i) {
    QImage image = reader.read();
    if (image.isNull()) break;
    file.images.push_back(image);
    if (!reader.jumpToNextImage()) break;
  }
  // Reading may have stopped early, so the hot spots of images that were not decoded are dropped:
  // three entries with two readable images leave two of each.
  file.hotSpots.resize(file.images.size());
  return file;
}

// Copies the resource's bytes out; a resource that is not found gives an empty array, which the
// callers treat as failure.
QByteArray ResourceBytes(HINSTANCE instance, LPCWSTR name, LPCWSTR type) {
  HRSRC res = FindResourceW(instance, name, type);
  if (!res) return {};
  return QByteArray(static_cast<const char*>(LockResource(LoadResource(instance, res))),
                    static_cast<qsizetype>(SizeofResource(instance, res)));
}

// Builds the file that ReadIconFile takes apart: header, directory, then the images as PNG data.
// For a cursor, hotSpots must have a point for each image; for an icon it is never read and may be
// empty.
QByteArray WriteIconFile(const std::vector<QImage>& images, const std::vector<QPoint>& hotSpots, bool cursor) {
  std::vector<QByteArray> pngs;
  for (const QImage& image : images) {
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    pngs.push_back(png);
  }
  QByteArray file;
  auto word = [&](int v) {
    file.append(static_cast<char>(v & 0xFF));
    file.append(static_cast<char>((v >> 8) & 0xFF));
  };
  auto dword = [&](quint32 v) {
    word(static_cast<int>(v & 0xFFFF));
    word(static_cast<int>(v >> 16));
  };
  word(0);
  word(cursor ? 2 : 1);
  word(static_cast<int>(images.size()));
  // Image data starts right after the directory, and each entry moves the offset on by its PNG's
  // size. Two images of 100 and 200 bytes get the offsets 38 and 138.
  quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    // The format has one byte for each dimension and writes 256 as 0.
    file.append(static_cast<char>(images[i].width() >= 256 ? 0 : images[i].width()));
    file.append(static_cast<char>(images[i].height() >= 256 ? 0 : images[i].height()));
    file.append('\0');
    file.append('\0');
    word(cursor ? hotSpots[i].x() : 1);
    word(cursor ? hotSpots[i].y() : 32);
    dword(static_cast<quint32>(pngs[i].size()));
    dword(offset);
    offset += static_cast<quint32>(pngs[i].size());
  }
  for (const QByteArray& png : pngs) file.append(png);
  return file;
}

// A packed DIB as an image: the file header goes in front and Qt reads the BMP.
QImage ReadPackedDib(const QByteArray& dib) {
  if (dib.size() < 40) return {};
  quint32 headerSize;
  std::memcpy(&headerSize, dib.constData(), 4);
  if (headerSize < 12 || headerSize > static_cast<quint32>(dib.size())) return {};
  BITMAPINFOHEADER h;
  // Copied rather than cast, since the bytes need not be aligned for the structure; a shorter
  // header is never read past the end of the data.
  std::memcpy(&h, dib.constData(), std::min<size_t>(sizeof h, static_cast<size_t>(dib.size())));
  // A zero colour count means the full palette for depths up to 8 bits. With a 40-byte header and
  // 8 bits that is 256 entries, so the pixels start at 14 + 40 + 1024 = 1078. Compression 3 (bit
  // fields) adds three 4-byte masks.
  quint32 colors = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? (1u << h.biBitCount) : 0);
  quint32 offset = 14 + headerSize + colors * 4 + (h.biCompression == 3 ? 12 : 0);
  QByteArray file("BM");
  quint32 size = 14 + static_cast<quint32>(dib.size());
  file.append(reinterpret_cast<const char*>(&size), 4);
  file.append(4, '\0');
  file.append(reinterpret_cast<const char*>(&offset), 4);
  file.append(dib);
  return QImage::fromData(file, "BMP");
}

HICON IconFromBytes(const QByteArray& bytes, bool cursor, bool shared = false) {
  CIconFile file = ReadIconFile(bytes);
  if (file.images.empty()) {
    // A plain image (PNG and the like) serves as a one-size icon.
    QImage image = QImage::fromData(bytes);
    if (image.isNull()) return nullptr;
    file.images.push_back(image);
    // The hot spot list is empty here, so this entry is what front() below relies on; a 32 by 32
    // image gets (16, 16).
    file.hotSpots.emplace_back(image.width() / 2, image.height() / 2);
  }
  return platform::CreateIconFromImages(file.images, file.hotSpots.front(), cursor, shared);
}

}  // namespace

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  if (!instance) return IS_INTRESOURCE(name) ? SystemIcon(IdOf(name)) : nullptr;
  static auto& cache = *new std::map<std::pair<HINSTANCE, QString>, HICON>();
  // Ids become decimal text and names upper case, so names differing only in case share one cache
  // entry.
  QString key = IS_INTRESOURCE(name) ? QString::number(IdOf(name)) : platform::QStr(name).toUpper();
  std::lock_guard lock(g_mutex);
  auto it = cache.find({instance, key});
  if (it != cache.end()) return it->second;
  QByteArray bytes = ResourceBytes(instance, name, RT_GROUP_ICON);
  HICON icon = bytes.isEmpty() ? nullptr : IconFromBytes(bytes, false, true);
  // Only successes are remembered; after a failure the next call looks the resource up again.
  if (icon) cache[{instance, key}] = icon;
  return icon;
}

// Answers one lasting handle per instance and name. Without an instance the id is looked up in the
// table of Qt shapes; with one, the cursor resource becomes an image. An unknown name gives null
// and is not cached.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  static auto& cache = *new std::map<std::pair<HINSTANCE, QString>, HCURSOR>();
  QString key = IS_INTRESOURCE(name) ? QString::number(IdOf(name)) : platform::QStr(name).toUpper();
  {
    std::lock_guard lock(g_mutex);
    auto it = cache.find({instance, key});
    if (it != cache.end()) return it->second;
  }
  auto* c = new HCURSOR__();
  if (!instance) {
    static const std::pair<WORD, Qt::CursorShape> kShapes[] = {
        {32512, Qt::ArrowCursor},    {32513, Qt::IBeamCursor},   {32514, Qt::WaitCursor},
        {32515, Qt::CrossCursor},    {32516, Qt::UpArrowCursor}, {32642, Qt::SizeFDiagCursor},
        {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor}, {32645, Qt::SizeVerCursor},
        {32646, Qt::SizeAllCursor},  {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor},
        {32650, Qt::BusyCursor},     {32651, Qt::WhatsThisCursor}};
    bool known = false;
    for (auto [id, shape] : kShapes)
      if (IS_INTRESOURCE(name) && IdOf(name) == id) {
        c->shape = shape;
        known = true;
      }
    if (!known) {
      delete c;
      return nullptr;
    }
  } else {
    QByteArray bytes = ResourceBytes(instance, name, RT_GROUP_CURSOR);
    c->image = bytes.isEmpty() ? nullptr : IconFromBytes(bytes, true, true);
    if (!c->image) {
      delete c;
      return nullptr;
    }
    c->shape = Qt::BitmapCursor;
  }
  std::lock_guard lock(g_mutex);
  cache[{instance, key}] = c;
  return c;
}

// Nothing is cached here, unlike icons and cursors: each call decodes the resource and makes a
// bitmap anew. A missing resource gives empty bytes, which ReadPackedDib turns into a null image.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  if (!instance) return nullptr;
  QImage image = ReadPackedDib(ResourceBytes(instance, name, RT_BITMAP));
  return image.isNull() ? nullptr : platform::CreateBitmapFromImage(image);
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  if (type == IMAGE_BITMAP) {
    if (flags & LR_LOADFROMFILE) {
      QImage image(platform::QStr(name));
      return image.isNull() ? nullptr : platform::CreateBitmapFromImage(image);
    }
    return LoadBitmapW(instance, name);
  }
  if (type != IMAGE_ICON && type != IMAGE_CURSOR) return nullptr;
  QByteArray bytes;
  if (flags & LR_LOADFROMFILE) {
    QFile f(platform::QStr(name));
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
  } else if (!instance) {
    // System cursors come from the cache even without LR_SHARED, and DestroyCursor leaves them
    // alone.
    if (type == IMAGE_CURSOR) return LoadCursorW(nullptr, name);
    HICON system = LoadIconW(nullptr, name);
    if (!system || (flags & LR_SHARED)) return system;
    int size = cx > 0 ? cx : GetSystemMetrics(SM_CXICON);
    // Without LR_SHARED the caller gets an icon of its own, so destroying it cannot harm the
    // cached system icon. A height of 0 follows the width.
    return platform::CreateIconFromImages({platform::IconImageOfSize(system, size, cy > 0 ? cy : size)});
  } else {
    // The shared path answers the cached handle and ignores the requested size.
    if (flags & LR_SHARED) return type == IMAGE_ICON ? static_cast<HANDLE>(LoadIconW(instance, name)) : LoadCursorW(instance, name);
    bytes = ResourceBytes(instance, name, type == IMAGE_ICON ? RT_GROUP_ICON : RT_GROUP_CURSOR);
  }
  HICON icon = bytes.isEmpty() ? nullptr : IconFromBytes(bytes, type == IMAGE_CURSOR);
  if (!icon) return nullptr;
  if (cx == 0 && (flags & LR_DEFAULTSIZE)) cx = GetSystemMetrics(type == IMAGE_ICON ? SM_CXICON : SM_CXICON);
  if (cy == 0 && (flags & LR_DEFAULTSIZE)) cy = GetSystemMetrics(SM_CYICON);
  if (cx > 0 || cy > 0) {
    QImage sized = platform::IconImageOfSize(icon, cx, cy);
    QPoint hot;
    // The picture and the hot spot must be taken before the icon is destroyed, as the replacement
    // is built from them.
    platform::IconHotSpot(icon, &hot);
    DestroyIcon(icon);
    icon = platform::CreateIconFromImages({sized}, hot, type == IMAGE_CURSOR);
  }
  if (type == IMAGE_CURSOR) {
    auto* c = new HCURSOR__();
    c->shape = Qt::BitmapCursor;
    c->image = icon;
    // Marks the caller as owner, so that DestroyCursor frees both this object and its icon.
    c->shared = false;
    return c;
  }
  return icon;
}

BOOL DestroyCursor(HCURSOR cursor) {
  if (!cursor) return FALSE;
  // Reports success without freeing anything, because LoadCursorW will hand out the same handle
  // again.
  if (cursor->shared) return TRUE;
  DestroyIcon(cursor->image);
  delete cursor;
  return TRUE;
}

namespace platform::ui {

QByteArray IconResourceData(const std::vector<QImage>& images) { return WriteIconFile(images, {}, false); }

QByteArray CursorResourceData(const QImage& image, QPoint hotSpot) { return WriteIconFile({image}, {hotSpot}, true); }

void RegisterIconResource(HMODULE module, WORD id, const std::vector<QImage>& images) {
  platform::RegisterResource(module, RT_GROUP_ICON, MAKEINTRESOURCEW(id), IconResourceData(images));
}

void RegisterCursorResource(HMODULE module, WORD id, const QImage& image, QPoint hotSpot) {
  platform::RegisterResource(module, RT_GROUP_CURSOR, MAKEINTRESOURCEW(id), CursorResourceData(image, hotSpot));
}

QCursor QtCursorOf(HCURSOR cursor) {
  if (!cursor) return QCursor(Qt::ArrowCursor);
  // A plain shape needs no picture; only a bitmap cursor with an image goes on to be built from
  // pixels.
  if (cursor->shape != Qt::BitmapCursor || !cursor->image) return QCursor(cursor->shape);
  QPoint hot;
  platform::IconHotSpot(cursor->image, &hot);
  return QCursor(QPixmap::fromImage(platform::IconImageOfSize(cursor->image, 0, 0)), hot.x(), hot.y());
}

}  // namespace platform::ui
