// Metafiles: enhanced metafiles and Windows metafiles held as their records, with their headers
// read and checked here. Playing the records is the work of players (platform::SetMetafilePlayers):
// enhanced metafiles play through libemf2svg and Qt Svg unless another player is installed;
// Windows metafiles need the program's WMF reader installed as their player, and without one
// playing them fails with ERROR_NOT_SUPPORTED.
#pragma once

#include <QByteArray>
#include <functional>

#include "platform/win/gdi.h"

struct HENHMETAFILE__;
using HENHMETAFILE = HENHMETAFILE__*;
struct HMETAFILE__;
using HMETAFILE = HMETAFILE__*;

using RECTL = RECT;
using SIZEL = SIZE;

constexpr DWORD EMR_HEADER = 1;
constexpr DWORD ENHMETA_SIGNATURE = 0x464D4520;  // " EMF"

// The first record of an enhanced metafile; rclFrame is in hundredths of a millimetre,
// rclBounds in device pixels with both edges inclusive.
struct ENHMETAHEADER {
  DWORD iType = 0;
  DWORD nSize = 0;
  RECTL rclBounds;
  RECTL rclFrame;
  DWORD dSignature = 0;
  DWORD nVersion = 0;
  DWORD nBytes = 0;
  DWORD nRecords = 0;
  WORD nHandles = 0;
  WORD sReserved = 0;
  DWORD nDescription = 0;
  DWORD offDescription = 0;
  DWORD nPalEntries = 0;
  SIZEL szlDevice;
  SIZEL szlMillimeters;
  DWORD cbPixelFormat = 0;
  DWORD offPixelFormat = 0;
  DWORD bOpenGL = 0;
  SIZEL szlMicrometers;
};
static_assert(sizeof(ENHMETAHEADER) == 108);
// The smallest header: up to szlMillimeters.
constexpr DWORD kMinEnhMetaHeaderSize = 88;

// A Windows metafile on the clipboard: its mapping mode and extents (hundredths of a millimetre
// for MM_ISOTROPIC and MM_ANISOTROPIC) with the metafile.
struct METAFILEPICT {
  LONG mm = 0;
  LONG xExt = 0;
  LONG yExt = 0;
  HMETAFILE hMF = nullptr;
};

// An enhanced metafile of the records; null unless they start with a valid header record whose
// sizes lie within them.
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data);
// With data null the size of the records; else copies them when size is large enough.
UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* data);
// With header null the header's size; else copies up to size bytes of it.
UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header);
// Plays the records stretched into the rectangle.
BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE metafile, const RECT* rect);
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);

// A Windows metafile of the records (no placeable header); null unless they start with a valid
// 18-byte header.
HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data);
UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID data);
// Plays the records in the device context's mapping mode.
BOOL PlayMetaFile(HDC hdc, HMETAFILE metafile);
BOOL DeleteMetaFile(HMETAFILE metafile);

// An enhanced metafile of the Windows metafile's records. Its frame comes from the picture's
// extents for MM_ISOTROPIC and MM_ANISOTROPIC when they are positive, else from the metafile's
// window extent at the reference device's resolution (null when it has none). Playing it plays
// the Windows records with the rectangle as viewport (MM_ANISOTROPIC).
HENHMETAFILE SetWinMetaFileBits(UINT size, const BYTE* data, HDC reference, const METAFILEPICT* picture);

namespace platform {

struct MetafilePlayers {
  // Plays enhanced-metafile records into the rectangle, on the device context's painter.
  std::function<BOOL(HDC, const QByteArray& records, const RECT& rect)> enhanced;
  // Plays Windows-metafile records in the device context's mapping mode, window and viewport.
  std::function<BOOL(HDC, const QByteArray& records)> windows;
};
// Installs the players (empty functions remove them); answers the ones in place before.
MetafilePlayers SetMetafilePlayers(MetafilePlayers players);

}  // namespace platform
