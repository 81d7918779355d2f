// The capture printer's settings over the spooler calls of platform/print, and the captured
// page's conversion.
#include "exchange/print_capture_settings.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/files/file_system.h"
#include "core/files/path.h"
#include "core/settings/settings_store.h"
#include "platform/capture/capture_simulator.h"
#include "platform/win/text.h"

namespace {

// The capture defaults.
constexpr LONG kCaptureDpi = 90;
// Agrees with colour mode 3, for which SetCaptureValue stores 24 bits per pixel.
constexpr LONG kCaptureBits = 24;
constexpr LONG kCapturePanningWidth = 11;
constexpr LONG kCaptureImageFormat = 18;
constexpr LONG kCaptureColorMode = 3;
// The part of the device mode the defaults are written back with.
constexpr size_t kDefaultsWriteBytes = 528;
// ConvertCapturedPageToPng holds this width a second time as the factor 0.0011111111, about 1 /
// 900, so the two change together.
constexpr int kMaxPngWidth = 900;
// With this paper size the page's pixels are read from the driver's block instead of being worked
// out from paper and resolution.
constexpr LONG kCustomPaperSize = 259;

// ---- raw fields -----------------------------------------------------------------------------------

LONG Read16(const BYTE* mode, size_t at) {
  // Fields are copied out, not read through a cast pointer, because some are unaligned: 6626 is no
  // multiple of 4. The type is signed, so a stored 0xFFFF reads as -1.
  int16_t v;
  std::memcpy(&v, mode + at, sizeof v);
  return v;
}
void Write16(BYTE* mode, size_t at, LONG value) {
  // Only the low 16 bits are kept: 70000 would be stored as 4464.
  const auto v = static_cast<int16_t>(value);
  std::memcpy(mode + at, &v, sizeof v);
}
LONG Read32(const BYTE* mode, size_t at) {
  int32_t v;
  std::memcpy(&v, mode + at, sizeof v);
  return v;
}
void Write32(BYTE* mode, size_t at, LONG value) {
  const auto v = static_cast<int32_t>(value);
  std::memcpy(mode + at, &v, sizeof v);
}

// ---- the tables -------------------------------------------------------------------------------------

struct CPublicField {
  size_t offset;
  int width;  // bytes
  // The answer when there is no device mode; a value found in a buffer is never replaced by it.
  LONG absent;
};
// Row indexes this table by the enumerator's number, so the rows stand in the order of
// CapturePublicField. A row added or moved without its enumerator makes the fields after it read
// the wrong offsets.
constexpr CPublicField kPublicFields[] = {
    {66, 2, 0},    // driver version
    {76, 2, 1},    // orientation
    {78, 2, 1},    // paper size
    {80, 2, 1},    // paper length
    {82, 2, 1},    // paper width
    {90, 2, 300},  // horizontal resolution (print quality)
    {96, 2, 300},  // vertical resolution
    {168, 4, 0},   // bits per pixel
    {212, 4, 0},   // panning width
};

// HasBit refuses bits outside the mask, so the flag accessors neither report nor change them.
struct CFlagWord {
  size_t offset;
  DWORD bits;  // the bits the word has
};
constexpr CFlagWord kFlagWords[] = {
    {220, 0x03FFEFFC},   // A: bits 2-11 and 13-25
    {776, 0x0000007F},   // B: bits 0-6
    {6010, 0x000003FF},  // C: bits 0-9
    {6622, 0x01FFFFFF},  // D: bits 0-24
};

// The kRead rules limit a value only when it is read, so the buffer may hold more than the getter
// answers. kImageFormat and kAngle act only on writing; kColorMode, kAtMost99 and kBelow7 act on
// both.
enum class Rule {
  kPlain,
  kImageFormat,
  kColorMode,
  kAtMost99,
  kReadAtMost199,
  kBelow7,
  kReadAtMost100,
  kRead1To100,
  kAngle
};
struct CValueField {
  size_t offset;
  int width;
  LONG absent;
  Rule rule;
};
// In the order of CaptureValue, which indexes it. The last field ends at 7166 + 4 = 7170, exactly
// kCaptureDevModeBytes, so a buffer of that size holds every row.
constexpr CValueField kValueFields[] = {
    {224, 4, 4, Rule::kImageFormat},     {228, 4, 0, Rule::kColorMode},    {232, 4, 0, Rule::kPlain},
    {236, 4, 0, Rule::kAtMost99},        {240, 4, 0, Rule::kPlain},        {244, 4, 0, Rule::kReadAtMost199},
    {248, 4, 0, Rule::kPlain},           {252, 4, 0, Rule::kPlain},        {780, 4, 0, Rule::kBelow7},
    {6014, 2, 30, Rule::kReadAtMost100}, {6016, 2, 30, Rule::kRead1To100}, {6626, 4, 0, Rule::kPlain},
    {6630, 4, 0, Rule::kPlain},          {6634, 4, 0, Rule::kAngle},       {6638, 4, 0, Rule::kPlain},
    {7162, 4, 0, Rule::kPlain},          {7166, 4, 0, Rule::kPlain},
};

struct CTextField {
  size_t offset;
  int chars;  // with the terminator
};
// In the order of CaptureText. A character takes two bytes: the text at 256 has 260 of them and
// ends at 776, where flag word B begins, so a longer count here would let a text overwrite the
// flags.
constexpr CTextField kTextFields[] = {
    {256, 260},  {784, 260},  {1304, 260}, {1824, 9},   {1842, 4},   {1850, 260}, {2370, 260}, {2890, 260},
    {3410, 260}, {3930, 260}, {4970, 260}, {5490, 260}, {6018, 128}, {6274, 128}, {6642, 260},
};
// A LOGFONTW takes 92 bytes, so the font ends at 6622, where flag word D begins.
constexpr size_t kFontOffset = 6530;

// There is no range check: the field must be one of the enumerators the table has a row for.
template <class Table, class Enum>
const auto& Row(const Table& table, Enum field) {
  return table[static_cast<size_t>(field)];
}

LONG ReadField(const BYTE* mode, size_t offset, int width) {
  return width == 2 ? Read16(mode, offset) : Read32(mode, offset);
}
void WriteField(BYTE* mode, size_t offset, int width, LONG value) {
  if (width == 2) {
    Write16(mode, offset, value);
  } else {
    Write32(mode, offset, value);
  }
}

// The range is tested before the shift, since shifting a 32-bit value by a negative count or by 32
// and more is undefined. Bit 12 of flags A is in range but not in the mask, so it is refused.
bool HasBit(CaptureFlags flags, int bit) { return bit >= 0 && bit < 32 && (Row(kFlagWords, flags).bits & (1u << bit)); }

// ---- the spooler ------------------------------------------------------------------------------------

// Opens the capture printer; false when there is none or it does not open.
class CCapturePrinter {
 public:
  CCapturePrinter(DWORD access, const QString& dataType) {
    const QString name = FindPrintCapturePrinters();
    if (name.isEmpty()) return;
    // The defaults point into this string, so it has to live until OpenPrinterW returns.
    std::u16string type = platform::U16(dataType);
    PRINTER_DEFAULTSW defaults;
    defaults.pDatatype = dataType.isEmpty() ? nullptr : type.data();
    defaults.DesiredAccess = access;
    // A failed open leaves the handle null, which callers test and the destructor relies on.
    if (!OpenPrinterW(platform::WStr(name), &m_handle, &defaults)) m_handle = nullptr;
  }
  ~CCapturePrinter() {
    if (m_handle) ClosePrinter(m_handle);
  }
  // A copy would close the same handle a second time.
  CCapturePrinter(const CCapturePrinter&) = delete;
  CCapturePrinter& operator=(const CCapturePrinter&) = delete;
  HANDLE Handle() const { return m_handle; }

 private:
  HANDLE m_handle = nullptr;
};

// A view of the vector's own bytes, valid only until the vector is resized or destroyed.
DEVMODEW* AsDevMode(std::vector<BYTE>& bytes) { return reinterpret_cast<DEVMODEW*>(bytes.data()); }

}  // namespace

// ---- the printer ----------------------------------------------------------------------------------

QString FindPrintCapturePrinters() {
  DWORD needed = 0, count = 0;
  // Asked with no buffer, the call only reports the bytes needed, so its failure is expected and
  // not tested.
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  if (needed == 0) return {};
  // Sized in bytes, not records: the strings the records point to lie in the same buffer, which
  // must outlive the loop.
  std::vector<BYTE> buffer(needed, 0);
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) return {};
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    if (platform::QStr(printers[i].pDriverName).compare(kPrintCaptureDriverName, Qt::CaseInsensitive) == 0)
      return platform::QStr(printers[i].pPrinterName);
  }
  return {};
}

std::vector<BYTE> GetPrintCaptureDevMode() {
  CCapturePrinter printer(PRINTER_READ, QString());
  if (!printer.Handle()) return {};
  // With mode 0 the call answers the size of the whole device mode, the driver's private part
  // included, or a negative number on failure, which the next test also catches.
  const LONG size = DocumentPropertiesW(nullptr, printer.Handle(), nullptr, nullptr, nullptr, 0);
  // Smaller than the capture layout, a device mode is no capture driver's: its fields are not read.
  if (size < static_cast<LONG>(kCaptureDevModeBytes)) return {};
  std::vector<BYTE> mode(static_cast<size_t>(size), 0);
  if (DocumentPropertiesW(nullptr, printer.Handle(), nullptr, AsDevMode(mode), nullptr, DM_OUT_BUFFER) < 0) return {};
  // Tested before the defaults are applied, so nothing is written into a block laid out by another
  // driver version. The cast undoes the sign that the 16-bit read gives.
  if (static_cast<WORD>(GetCapturePublicField(mode.data(), CapturePublicField::kDriverVersion)) !=
      kPrintCaptureDriverVersion)
    return {};
  // Changes this buffer only; the printer's own settings stay as they are.
  ApplyPrintCaptureDevModeDefaults(mode.data());
  return mode;
}

void EnsurePrintCaptureDefaults() {
  // The driver's data type is configuration, not a secret built into the program.
  const QString dataType = GetSettingString(0, kPrintCaptureKey, QStringLiteral("DataType"),
                                            QString::fromUtf16(platform::capture::kCaptureDataType));
  // Updating the printer's own settings needs more than read access. A user without that right
  // gets no handle, and the settings are left alone.
  CCapturePrinter printer(PRINTER_ALL_ACCESS, dataType);
  if (!printer.Handle()) return;
  const LONG size = DocumentPropertiesW(nullptr, printer.Handle(), nullptr, nullptr, nullptr, 0);
  if (size <= 0) return;
  // At least 528 bytes, so that the fixed-size copy below stays inside both buffers even when the
  // driver reports a smaller device mode.
  const size_t bytes = std::max(static_cast<size_t>(size), kDefaultsWriteBytes);
  std::vector<BYTE> current(bytes, 0), written(bytes, 0);
  if (DocumentPropertiesW(nullptr, printer.Handle(), nullptr, AsDevMode(current), nullptr, DM_OUT_BUFFER) < 0) return;
  BYTE* mode = current.data();
  using F = CapturePublicField;
  // When all four already match, the printer is not written to at all.
  if (GetCapturePublicField(mode, F::kHorizontalResolution) == kCaptureDpi &&
      GetCapturePublicField(mode, F::kVerticalResolution) == kCaptureDpi &&
      GetCapturePublicField(mode, F::kBitsPerPixel) == kCaptureBits &&
      GetCapturePublicField(mode, F::kPanningWidth) == kCapturePanningWidth)
    return;
  std::memcpy(written.data(), current.data(), kDefaultsWriteBytes);
  SetCapturePublicField(mode, F::kHorizontalResolution, kCaptureDpi);
  SetCapturePublicField(mode, F::kVerticalResolution, kCaptureDpi);
  SetCapturePublicField(mode, F::kBitsPerPixel, kCaptureBits);
  SetCapturePublicField(mode, F::kPanningWidth, kCapturePanningWidth);
  // The changed device mode goes in, the driver's merged result comes out in the second buffer,
  // and DM_UPDATE makes it the printer's stored setting.
  DocumentPropertiesW(nullptr, printer.Handle(), nullptr, AsDevMode(written), AsDevMode(current),
                      DM_IN_BUFFER | DM_OUT_BUFFER | DM_UPDATE);
}

// Works in place and can be repeated with the same result. The buffer's size is not checked, so
// the caller must have made sure that it reaches past flag word B at 776.
void ApplyPrintCaptureDevModeDefaults(BYTE* mode) {
  if (!mode) return;
  if (!TestCaptureFlag(mode, CaptureFlags::kA, 13)) SetCaptureFlag(mode, CaptureFlags::kA, 13);
  SetCaptureValue(mode, CaptureValue::kImageFormat, kCaptureImageFormat);
  // This also stores 24 bits per pixel, so the depth needs no line of its own.
  SetCaptureValue(mode, CaptureValue::kColorMode, kCaptureColorMode);
  SetCaptureResolution(mode, false, kCaptureDpi);
  SetCaptureResolution(mode, true, kCaptureDpi);
  if (TestCaptureFlag(mode, CaptureFlags::kA, 19)) ClearCaptureFlag(mode, CaptureFlags::kA, 19);
  // Together with the two lines after the loop this leaves the low four bits of flags B at 1101
  // (bits 0, 2 and 3 set, bit 1 clear); bits 4 to 6 keep their values.
  for (int bit : {0, 3}) {
    if (!TestCaptureFlag(mode, CaptureFlags::kB, bit)) SetCaptureFlag(mode, CaptureFlags::kB, bit);
  }
  if (TestCaptureFlag(mode, CaptureFlags::kB, 1)) ClearCaptureFlag(mode, CaptureFlags::kB, 1);
  if (!TestCaptureFlag(mode, CaptureFlags::kB, 2)) SetCaptureFlag(mode, CaptureFlags::kB, 2);
}

QString ConvertCapturedPageToPng(const QString& imagePath) {
  CFilePath target(imagePath);
  target.ReplaceExtension(QStringLiteral(".png"));
  QImageReader reader(imagePath);
  const QImage image = reader.read();
  if (image.isNull()) return {};
  int width = image.width(), height = image.height();
  if (width > kMaxPngWidth) {
    // A factor of single precision throughout, applied at double precision: 1000 × 1400 becomes
    // 899 × 1259 (the factor is just below 0.9).
    const float factor = 1.0f / (static_cast<float>(width) * 0.0011111111f);
    // Both sides are scaled from the image's own size by one factor, which keeps the proportions;
    // the fractions are cut off, not rounded.
    width = static_cast<int>(image.width() * static_cast<double>(factor));
    height = static_cast<int>(image.height() * static_cast<double>(factor));
  }
  // The format has no alpha, so transparent parts of the image come out white.
  QImage page(width, height, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    // The block ends the painter before the page is saved; a page still being painted on is not
    // finished.
    QPainter painter(&page);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, width, height), image);
  }
  // The PNG is encoded in memory first, so a failed encoding never touches the target file.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // A page that was not saved is no page to insert: the path goes back only for a written file.
  if (!page.save(&buffer, "PNG") || png.isEmpty()) return {};
  if (FAILED(WriteBufferToFile(target, png.constData(), static_cast<DWORD>(png.size())))) return {};
  return target.ToString();
}

// ---- public fields --------------------------------------------------------------------------------

LONG GetCapturePublicField(const BYTE* mode, CapturePublicField field) {
  const CPublicField& f = Row(kPublicFields, field);
  return mode ? ReadField(mode, f.offset, f.width) : f.absent;
}

void SetCapturePublicField(BYTE* mode, CapturePublicField field, LONG value) {
  if (!mode) return;
  // Resolutions take a detour so that negative codes become real dpi values before they are
  // stored.
  if (field == CapturePublicField::kHorizontalResolution || field == CapturePublicField::kVerticalResolution) {
    SetCaptureResolution(mode, field == CapturePublicField::kHorizontalResolution, value);
    return;
  }
  const CPublicField& f = Row(kPublicFields, field);
  WriteField(mode, f.offset, f.width, value);
}

void SetCaptureResolution(BYTE* mode, bool horizontal, LONG value) {
  if (!mode) return;
  static constexpr LONG kCodes[] = {100, 200, 300, 600};
  LONG dpi = value;
  // The code picks the entry at -value - 1: -1 gives index 0 and 100 dpi, -3 gives index 2 and 300
  // dpi.
  if (value >= -4 && value <= -1) {
    dpi = kCodes[-value - 1];
  } else if (value == -5 || value == -6) {
    // The 204 dpi axis turns with the page. For -6, portrait gives 204 across and 196 down, any
    // other orientation 196 across and 204 down.
    const bool portrait = GetCapturePublicField(mode, CapturePublicField::kOrientation) == DMORIENT_PORTRAIT;
    const LONG fine = value == -5 ? 98 : 196;
    dpi = horizontal ? (portrait ? 204 : fine) : (portrait ? fine : 204);
  } else if (value < 0) {
    dpi = -value;
  }
  const CPublicField& f = Row(
      kPublicFields, horizontal ? CapturePublicField::kHorizontalResolution : CapturePublicField::kVerticalResolution);
  WriteField(mode, f.offset, f.width, dpi);
}

LONG GetCapturePageWidth(const BYTE* mode) {
  if (!mode) return 1728;
  if (GetCapturePublicField(mode, CapturePublicField::kPaperSize) == kCustomPaperSize)
    return GetCaptureValue(mode, CaptureValue::kCustomWidth);
  // Paper sizes are tenths of a millimetre, 254 to the inch: a width of 2100 at 90 dpi is 744.09,
  // so 744 pixels.
  const double pixels = static_cast<double>(GetCapturePublicField(mode, CapturePublicField::kHorizontalResolution)) *
                        GetCapturePublicField(mode, CapturePublicField::kPaperWidth) / 254.0;
  return static_cast<LONG>(std::lround(pixels));
}

LONG GetCapturePageHeight(const BYTE* mode) {
  if (!mode) return 2200;
  if (GetCapturePublicField(mode, CapturePublicField::kPaperSize) == kCustomPaperSize)
    return GetCaptureValue(mode, CaptureValue::kCustomHeight);
  // As for the width, but with the vertical resolution: a length of 2970 at 90 dpi is 1052.36, so
  // 1052 pixels.
  const double pixels = static_cast<double>(GetCapturePublicField(mode, CapturePublicField::kVerticalResolution)) *
                        GetCapturePublicField(mode, CapturePublicField::kPaperLength) / 254.0;
  return static_cast<LONG>(std::lround(pixels));
}

int CaptureBitsPerPixelOfColorMode(LONG colorMode) {
  switch (colorMode) {
    case 1:
    case 2: return 8;
    case 3: return 24;
    default: return 1;
  }
}

// ---- the driver's block ---------------------------------------------------------------------------

int TestCaptureFlag(const BYTE* mode, CaptureFlags flags, int bit) {
  // Comes before the null test, so a bit the word lacks answers 0 even without a device mode.
  if (!HasBit(flags, bit)) return 0;
  if (!mode) return 1;
  return (static_cast<DWORD>(Read32(mode, Row(kFlagWords, flags).offset)) >> bit) & 1;
}

DWORD MaskCaptureFlag(const BYTE* mode, CaptureFlags flags, int bit) {
  if (!HasBit(flags, bit)) return 0;
  const DWORD mask = 1u << bit;
  // The bit stays in its place and is not shifted down: bit 5 answers 32 when set, not 1.
  return mode ? static_cast<DWORD>(Read32(mode, Row(kFlagWords, flags).offset)) & mask : mask;
}

bool TestCaptureFlagBClear6(const BYTE* mode) { return !mode || TestCaptureFlag(mode, CaptureFlags::kB, 6) == 0; }

void SetCaptureFlag(BYTE* mode, CaptureFlags flags, int bit) {
  if (!mode || !HasBit(flags, bit)) return;
  const size_t at = Row(kFlagWords, flags).offset;
  // The word is read, changed in one bit and written back, so the other bits keep their values,
  // even those outside the mask.
  Write32(mode, at, static_cast<LONG>(static_cast<DWORD>(Read32(mode, at)) | (1u << bit)));
}

void ClearCaptureFlag(BYTE* mode, CaptureFlags flags, int bit) {
  if (!mode || !HasBit(flags, bit)) return;
  const size_t at = Row(kFlagWords, flags).offset;
  Write32(mode, at, static_cast<LONG>(static_cast<DWORD>(Read32(mode, at)) & ~(1u << bit)));
}

LONG GetCaptureValue(const BYTE* mode, CaptureValue field) {
  const CValueField& f = Row(kValueFields, field);
  // The default is answered as it stands, without passing through the rule.
  if (!mode) return f.absent;
  const LONG v = ReadField(mode, f.offset, f.width);
  switch (f.rule) {
    case Rule::kColorMode: return std::min<LONG>(v, 3);
    case Rule::kAtMost99: return std::min<LONG>(v, 99);
    case Rule::kReadAtMost199: return std::min<LONG>(v, 199);
    // Too large a value falls back to 0 and is not cut to 6.
    case Rule::kBelow7: return v >= 7 ? 0 : v;
    case Rule::kReadAtMost100: return v > 100 ? 30 : v;
    case Rule::kRead1To100: return v == 0 || v > 100 ? 30 : v;
    default: return v;
  }
}

void SetCaptureValue(BYTE* mode, CaptureValue field, LONG value) {
  if (!mode) return;
  const CValueField& f = Row(kValueFields, field);
  switch (f.rule) {
    case Rule::kImageFormat:
      if (value >= 22) value = 19;
      break;
    case Rule::kColorMode:
      if (value > 3) value = 3;
      // The bit depth is a field of its own and follows the mode: 0 stores 1 bit, anything else
      // 24, replacing a depth set before.
      SetCapturePublicField(mode, CapturePublicField::kBitsPerPixel, value != 0 ? 24 : 1);
      break;
    case Rule::kAtMost99: value = std::min<LONG>(value, 99); break;
    case Rule::kBelow7:
      if (value >= 7) value = 0;
      break;
    case Rule::kAngle:
      // An angle out of range is dropped and the old one stays, where the other write rules store
      // a substitute.
      if (value < -180 || value > 180) return;
      break;
    // The read-limited fields are stored as given: 150 written to kValue6014 stays 150 in the
    // buffer but reads back as 30.
    default: break;
  }
  WriteField(mode, f.offset, f.width, value);
}

const char16_t* GetCaptureText(const BYTE* mode, CaptureText field) {
  // Points into the caller's buffer, so it lasts no longer than the buffer and shows later changes
  // to the text.
  return mode ? reinterpret_cast<const char16_t*>(mode + Row(kTextFields, field).offset) : nullptr;
}

bool SetCaptureText(BYTE* mode, CaptureText field, const QString& text) {
  const CTextField& f = Row(kTextFields, field);
  // The size counts UTF-16 units without the terminator, so a field of 9 takes at most 8.
  if (!mode || text.size() >= f.chars) return false;
  BYTE* at = mode + f.offset;
  // Clearing the whole field supplies the terminator and removes the tail of a longer old text.
  std::memset(at, 0, static_cast<size_t>(f.chars) * sizeof(char16_t));
  std::memcpy(at, text.utf16(), static_cast<size_t>(text.size()) * sizeof(char16_t));
  return true;
}

LOGFONTW GetCaptureFont(const BYTE* mode) {
  LOGFONTW font;
  if (mode) {
    std::memcpy(&font, mode + kFontOffset, sizeof font);
  } else {
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  }
  return font;
}

void SetCaptureFont(BYTE* mode, const LOGFONTW& font) {
  if (mode) std::memcpy(mode + kFontOffset, &font, sizeof font);
}
