// The print-capture printer's settings: finding the printer, its device mode (the public 220
// bytes followed by the driver's block), the capture defaults (90 dpi, 24 bits per pixel, image
// format 18), null-safe accessors over the device mode, and a captured page made a PNG for
// insertion.
//
// Rules: a device mode is a byte buffer of at least kCaptureDevModeBytes; every field lies at
// its fixed offset, little-endian, texts UTF-16 with a terminating zero. Every accessor takes the
// buffer first and, given none, does nothing and answers the field's default. Setters keep the
// field's limits; text setters store only what fits with its terminator. The driver's data type,
// needed to change the printer's own defaults, is a setting ("DataType" of kPrintCaptureKey,
// machine-wide) whose default is the driver's. UI thread only.
#pragma once

#include <QString>
#include <cstddef>
#include <vector>

#include "platform/print/printing.h"
#include "platform/win/gdi.h"
#include "platform/win/types.h"

inline constexpr size_t kCaptureDevModeBytes = 7170;
inline const QString kPrintCaptureKey = QStringLiteral("Software\\KAVRA Technologies Inc.\\Print Capture");
inline const QString kPrintCaptureDriverName = QStringLiteral("KAVRA Print Capture Driver");
inline constexpr WORD kPrintCaptureDriverVersion = 0x600;

// ---- the printer ----------------------------------------------------------------------------------

// The first printer whose driver is the capture driver (letter case aside); empty when none.
QString FindPrintCapturePrinters();
// The capture printer's device mode with the capture defaults applied; empty when there is no
// capture printer, it cannot be read, or its driver is of another version.
std::vector<BYTE> GetPrintCaptureDevMode();
// Makes the capture printer's own settings 90 by 90 dpi, 24 bits per pixel and 11 in the field
// at byte 212, written back only when one of them differs.
void EnsurePrintCaptureDefaults();
void ApplyPrintCaptureDevModeDefaults(BYTE* mode);
// The image as a PNG beside it (".png" for its extension), at most 900 pixels wide on white;
// empty when it cannot be read or the PNG cannot be saved.
QString ConvertCapturedPageToPng(const QString& imagePath);

// ---- public fields --------------------------------------------------------------------------------

enum class CapturePublicField {
  kDriverVersion,
  kOrientation,
  kPaperSize,
  kPaperLength,
  kPaperWidth,
  kHorizontalResolution,
  kVerticalResolution,
  kBitsPerPixel,
  kPanningWidth
};
LONG GetCapturePublicField(const BYTE* mode, CapturePublicField field);
// The resolutions take the codes of SetCaptureResolution's rules; others are stored as given.
void SetCapturePublicField(BYTE* mode, CapturePublicField field, LONG value);
// A positive value as it is; -1 to -4: 100, 200, 300, 600; -5 and -6 the fax resolutions (by the
// orientation); any other negative value its absolute value.
void SetCaptureResolution(BYTE* mode, bool horizontal, LONG value);
// The page in pixels: the custom size for paper size 259, else resolution × paper size / 254.
LONG GetCapturePageWidth(const BYTE* mode);
LONG GetCapturePageHeight(const BYTE* mode);
// 1 or 2: 8; 3: 24; anything else 1.
int CaptureBitsPerPixelOfColorMode(LONG colorMode);

// ---- the driver's block ---------------------------------------------------------------------------

enum class CaptureFlags { kA, kB, kC, kD };
// 1 when the bit is set (always 1 without a device mode); 0 for a bit the word does not have.
int TestCaptureFlag(const BYTE* mode, CaptureFlags flags, int bit);
// Bits 3 and 5 of flags A: the masked value (8, 32), so 8 or 32 without a device mode.
DWORD MaskCaptureFlag(const BYTE* mode, CaptureFlags flags, int bit);
// Bit 6 of flags B, inverted: true without a device mode or when the bit is clear.
bool TestCaptureFlagBClear6(const BYTE* mode);
void SetCaptureFlag(BYTE* mode, CaptureFlags flags, int bit);
void ClearCaptureFlag(BYTE* mode, CaptureFlags flags, int bit);

enum class CaptureValue {
  kImageFormat,
  kColorMode,
  kValue232,
  kValue236,
  kValue240,
  kValue244,
  kCustomWidth,
  kCustomHeight,
  kValue780,
  kValue6014,
  kValue6016,
  kValue6626,
  kValue6630,
  kAngle6634,
  kValue6638,
  kValue7162,
  kValue7166
};
LONG GetCaptureValue(const BYTE* mode, CaptureValue field);
void SetCaptureValue(BYTE* mode, CaptureValue field, LONG value);

enum class CaptureText {
  kText256,
  kText784,
  kText1304,
  kText1824,
  kText1842,
  kMessageName,
  kText2370,
  kText2890,
  kText3410,
  kText3930,
  kText4970,
  kText5490,
  kText6018,
  kText6274,
  kText6642
};
// The text in the buffer, or null without a device mode.
const char16_t* GetCaptureText(const BYTE* mode, CaptureText field);
// False (nothing stored) when the text does not fit with its terminator.
bool SetCaptureText(BYTE* mode, CaptureText field, const QString& text);

// The font at byte 6530; the default GUI font's without a device mode.
LOGFONTW GetCaptureFont(const BYTE* mode);
void SetCaptureFont(BYTE* mode, const LOGFONTW& font);
