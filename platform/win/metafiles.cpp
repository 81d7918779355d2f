/*
 * Keeps metafiles as copies of their bytes behind heap-allocated handles and plays them through
 * two replaceable functions. Bytes are checked against their header before a handle is made, and
 * the matching delete call frees it. An enhanced metafile made from Windows records carries those
 * records beside a header built here, and playing picks the player by whether such records are
 * present. The pair of players is shared state, guarded by a mutex and copied out before a player
 * runs.
 */
#include "platform/win/metafiles.h"

#include <emf2svg.h>
#include <locale.h>

#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/win/errors.h"

// windowsRecords is empty when the handle came from SetEnhMetaFileBits; that emptiness alone
// decides which player PlayEnhMetaFile calls.
struct HENHMETAFILE__ {
  ENHMETAHEADER header;
  // For a metafile made from Windows records this holds only the 108-byte header, so asking for
  // its bits yields no drawing records.
  QByteArray records;          // the enhanced records, or
  QByteArray windowsRecords;   // the Windows records it was made from
};

struct HMETAFILE__ {
  QByteArray records;
};

namespace {

constexpr WORD META_SETWINDOWEXT = 0x020C;
constexpr DWORD EMR_CREATEPEN = 38;
constexpr DWORD PS_GEOMETRIC = 0x00010000;

// A pen of CreatePen wider than one unit is a geometric pen, as the system draws it; libemf2svg
// draws every pen without the geometric flag as a hairline, so the flag is set on such records
// before they reach it. Records are walked by their sizes within the bytes.
void MarkWidePensGeometric(QByteArray& records) {
  // Each record starts with its type and its size in bytes, 4 bytes each. memcpy reads them
  // because the bytes need not be aligned for a DWORD.
  qsizetype offset = 0;
  while (offset + 8 <= records.size()) {
    DWORD type, size;
    std::memcpy(&type, records.constData() + offset, 4);
    std::memcpy(&size, records.constData() + offset + 4, 4);
    // A size below 8 could stop the walk from advancing, and one past the end would read outside
    // the bytes. Either ends the walk, leaving the pens marked so far as they are.
    if (size < 8 || size % 4 != 0 || size > static_cast<quint64>(records.size() - offset)) return;
    // The pen's style lies at byte 12 and its width at byte 16, so 28 bytes cover both.
    if (type == EMR_CREATEPEN && size >= 28) {
      DWORD style;
      LONG width;
      std::memcpy(&style, records.constData() + offset + 12, 4);
      std::memcpy(&width, records.constData() + offset + 16, 4);
      if (width > 1 && !(style & PS_GEOMETRIC)) {
        style |= PS_GEOMETRIC;
        std::memcpy(records.data() + offset + 12, &style, 4);
      }
    }
    offset += static_cast<qsizetype>(size);
  }
}

// Enhanced metafiles play through libemf2svg: its SVG drawn into the rectangle. The library
// prints its numbers with the C library, so it runs in the C numeric locale.
BOOL PlayEnhancedThroughSvg(HDC hdc, const QByteArray& records, const RECT& rect) {
  QPainter* painter = platform::DCPainter(hdc);
  if (!painter) return FALSE;
  // The copy shares its bytes with the caller's until the first write, when Qt detaches it. The
  // stored records therefore stay as they were given, and the metafile can be played or read
  // again.
  QByteArray contents = records;
  MarkWidePensGeometric(contents);
  generatorOptions options{};
  options.nameSpace = const_cast<char*>("");
  options.emfplus = true;
  options.svgDelimiter = true;
  char* out = nullptr;
  size_t length = 0;
  const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  // uselocale changes the calling thread only, so other threads keep their number format. If
  // newlocale fails, the conversion runs in the locale already set.
  const locale_t previous = c ? uselocale(c) : nullptr;
  const int converted = emf2svg(contents.data(), static_cast<size_t>(contents.size()), &out, &length, &options);
  if (c) {
    // The previous locale goes back first, because a locale still in use by the thread must not be
    // freed.
    uselocale(previous);
    freelocale(c);
  }
  // The text is copied before the library's buffer is freed; free accepts the null left when
  // nothing was produced.
  const QByteArray svg = out ? QByteArray(out, static_cast<qsizetype>(length)) : QByteArray();
  std::free(out);
  if (!converted || svg.isEmpty()) return FALSE;
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return FALSE;
  painter->save();
  renderer.render(painter, QRectF(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
  painter->restore();
  return TRUE;
}

std::mutex g_playersMutex;
// Callers must hold g_playersMutex while they use the reference. The static starts with the
// libemf2svg player and no Windows player.
platform::MetafilePlayers& Players() {
  static platform::MetafilePlayers players{PlayEnhancedThroughSvg, {}};
  return players;
}

// Answers a copy, so the lock is released before a player runs. A player may then install other
// players without a deadlock, and a replacement does not disturb one already running.
platform::MetafilePlayers CurrentPlayers() {
  std::lock_guard lock(g_playersMutex);
  return Players();
}

// Reads a little-endian word: the bytes 0C 02 give 0x020C. The casts to BYTE keep a byte of 0x80
// or more from being sign-extended. The caller must make sure that both bytes exist.
WORD Word(const QByteArray& bytes, qsizetype offset) {
  return static_cast<WORD>(static_cast<BYTE>(bytes[offset]) | (static_cast<BYTE>(bytes[offset + 1]) << 8));
}
DWORD Dword(const QByteArray& bytes, qsizetype offset) {
  return Word(bytes, offset) | (static_cast<DWORD>(Word(bytes, offset + 2)) << 16);
}

// The window extent the records set, read record by record within the bytes.
bool WindowExtent(const QByteArray& records, SIZE* extent) {
  qsizetype offset = Word(records, 2) * 2;  // the header's size in words
  while (offset + 6 <= records.size()) {
    // Sizes are counted in words and doubled in 64 bits, so a huge count cannot wrap around. Six
    // bytes are the least a record takes: a 4-byte size and a 2-byte function.
    const qint64 size = static_cast<qint64>(Dword(records, offset)) * 2;
    if (size < 6 || offset + size > records.size()) return false;
    const WORD function = Word(records, offset + 4);
    if (function == 0) return false;  // the end record
    if (function == META_SETWINDOWEXT && size >= 10) {
      // The parameters are stored in reverse order, height before width. They are signed, as an
      // extent may be negative to flip an axis. The first such record decides, even when a zero in
      // it makes the answer false.
      extent->cy = static_cast<SHORT>(Word(records, offset + 6));
      extent->cx = static_cast<SHORT>(Word(records, offset + 8));
      return extent->cx != 0 && extent->cy != 0;
    }
    offset += size;
  }
  return false;
}

UINT CopyBytes(const QByteArray& bytes, UINT size, void* data) {
  // A null buffer asks for the size, whatever size was passed. A buffer too small gets nothing
  // rather than a part.
  if (!data) return static_cast<UINT>(bytes.size());
  if (size < static_cast<UINT>(bytes.size())) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(data, bytes.constData(), static_cast<size_t>(bytes.size()));
  return static_cast<UINT>(bytes.size());
}

}  // namespace

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
  ENHMETAHEADER header;
  if (!data || size < kMinEnhMetaHeaderSize) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The header is copied out before its fields are checked, since the caller's bytes may be
  // unaligned. No more than the given size is read.
  std::memcpy(&header, data, std::min<size_t>(size, sizeof header));
  // The sizes must nest: 88 <= nSize <= nBytes <= size. Later reads of the header and the copy of
  // nBytes rely on this.
  if (header.iType != EMR_HEADER || header.dSignature != ENHMETA_SIGNATURE || header.nSize < kMinEnhMetaHeaderSize ||
      header.nSize > size || header.nBytes < header.nSize || header.nBytes > size) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // Fields past the header's own size are not part of it.
  if (header.nSize < sizeof header)
    std::memset(reinterpret_cast<BYTE*>(&header) + header.nSize, 0, sizeof header - header.nSize);
  auto* metafile = new HENHMETAFILE__;
  metafile->header = header;
  // Takes nBytes, not size, so bytes after the metafile's own end are dropped.
  metafile->records = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(header.nBytes));
  return metafile;
}

UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* data) {
  if (!metafile) return 0;
  return CopyBytes(metafile->records, size, data);
}

UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header) {
  if (!metafile) return 0;
  // A header record may be longer than the structure, so the answer is capped at 108 bytes; one of
  // 88 bytes answers 88.
  const UINT full = std::min<UINT>(metafile->header.nSize, sizeof(ENHMETAHEADER));
  if (!header) return full;
  const UINT copied = std::min(size, full);
  std::memcpy(header, &metafile->header, copied);
  return copied;
}

BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE metafile, const RECT* rect) {
  if (!hdc || !metafile || !rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The copy keeps the chosen function alive for the whole call.
  const platform::MetafilePlayers players = CurrentPlayers();
  if (metafile->windowsRecords.isEmpty()) {
    if (!players.enhanced) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
    }
    return players.enhanced(hdc, metafile->records, *rect);
  }
  if (!players.windows) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  // The mapping mode is set first because GDI heeds viewport extents only in the scalable modes.
  // For the same reason the old extent is put back before the old mode.
  const int mode = SetMapMode(hdc, MM_ANISOTROPIC);
  POINT origin;
  SIZE extent;
  SetViewportOrgEx(hdc, rect->left, rect->top, &origin);
  SetViewportExtEx(hdc, rect->right - rect->left, rect->bottom - rect->top, &extent);
  const BOOL played = players.windows(hdc, metafile->windowsRecords);
  SetViewportExtEx(hdc, extent.cx, extent.cy, nullptr);
  SetViewportOrgEx(hdc, origin.x, origin.y, nullptr);
  SetMapMode(hdc, mode);
  return played;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
  if (!metafile) return FALSE;
  delete metafile;
  return TRUE;
}

HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data) {
  // The 18 bytes are the 9 words of the header, which the word reads below and WindowExtent rely
  // on.
  if (!data || size < 18) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const QByteArray records(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const WORD type = Word(records, 0), headerWords = Word(records, 2), version = Word(records, 4);
  if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  auto* metafile = new HMETAFILE__;
  metafile->records = records;
  return metafile;
}

UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID data) {
  if (!metafile) return 0;
  return CopyBytes(metafile->records, size, data);
}

BOOL PlayMetaFile(HDC hdc, HMETAFILE metafile) {
  if (!hdc || !metafile) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const platform::MetafilePlayers players = CurrentPlayers();
  if (!players.windows) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  return players.windows(hdc, metafile->records);
}

BOOL DeleteMetaFile(HMETAFILE metafile) {
  if (!metafile) return FALSE;
  delete metafile;
  return TRUE;
}

HENHMETAFILE SetWinMetaFileBits(UINT size, const BYTE* data, HDC reference, const METAFILEPICT* picture) {
  HMETAFILE windows = SetMetaFileBitsEx(size, data);
  if (!windows) return nullptr;
  // The handle served only to check the header. The byte array shares its data by reference count,
  // so it outlives the deletion.
  const QByteArray records = windows->records;
  DeleteMetaFile(windows);

  SIZE frame;  // hundredths of a millimetre
  SIZE extent;
  if (picture && (picture->mm == MM_ISOTROPIC || picture->mm == MM_ANISOTROPIC) && picture->xExt > 0 &&
      picture->yExt > 0) {
    frame = {picture->xExt, picture->yExt};
  } else if (WindowExtent(records, &extent)) {
    HDC dc = reference ? reference : CreateCompatibleDC(nullptr);
    // Logical units are taken as device pixels and turned into hundredths of a millimetre: an
    // extent of 960 at 96 pixels per inch gives 960 * 2540 / 96 = 25400, or 254 mm. abs drops the
    // sign of a flipped axis.
    frame = {MulDiv(std::abs(extent.cx), 2540, GetDeviceCaps(dc, LOGPIXELSX)),
             MulDiv(std::abs(extent.cy), 2540, GetDeviceCaps(dc, LOGPIXELSY))};
    if (!reference) DeleteDC(dc);
  } else {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  auto* metafile = new HENHMETAFILE__;
  ENHMETAHEADER& h = metafile->header;
  h.iType = EMR_HEADER;
  h.nSize = sizeof h;
  h.rclFrame = RECT{0, 0, frame.cx, frame.cy};
  // A frame of 2540 by 1270 gives 96 by 48 pixels, bounds of 0, 0, 95, 47 as the edges are
  // inclusive, and 25 by 12 millimetres. The 96 is fixed here and does not follow the reference
  // device.
  const SIZE pixels{MulDiv(frame.cx, 96, 2540), MulDiv(frame.cy, 96, 2540)};
  h.rclBounds = RECT{0, 0, std::max(0, pixels.cx - 1), std::max(0, pixels.cy - 1)};
  h.dSignature = ENHMETA_SIGNATURE;
  h.nVersion = 0x10000;
  h.nBytes = sizeof h;
  h.nRecords = 1;
  h.szlDevice = pixels;
  h.szlMillimeters = SIZE{frame.cx / 100, frame.cy / 100};
  // Copied only once the header is filled in, as later changes to h would not reach these bytes.
  metafile->records = QByteArray(reinterpret_cast<const char*>(&h), sizeof h);
  metafile->windowsRecords = records;
  return metafile;
}

namespace platform {

// Swaps under the lock, so the caller gets exactly the pair it replaced and can install it again
// later.
MetafilePlayers SetMetafilePlayers(MetafilePlayers players) {
  std::lock_guard lock(g_playersMutex);
  return std::exchange(Players(), std::move(players));
}

}  // namespace platform
