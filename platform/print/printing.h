// Printers in the manner of the Win32 spooler and printer device contexts, over QPrinter and
// QPrinterInfo (CUPS where it runs).
//
// The printers are the test printers a caller has added (in the order added) followed by the
// system's own. A test printer writes its job as a PDF file and needs no print service, so
// printing is tested anywhere; the system's printers are whatever QPrinterInfo finds (none when
// no print service runs). EnumPrintersW fills the caller's buffer as the spooler does: the
// records first, their texts after them, ERROR_INSUFFICIENT_BUFFER with the size needed.
//
// A printer device context (CreateDCW with the printer's name as driver or device) answers the
// printer's GetDeviceCaps: HORZRES/VERTRES the printable area in device pixels,
// LOGPIXELSX/Y its resolution, PHYSICALWIDTH/HEIGHT the paper and PHYSICALOFFSETX/Y the
// printable area's distance from the paper's edge. Its origin is the printable area's corner.
// GDI draws on it between StartDocW and EndDoc (StartPage … EndPage per sheet); AbortDoc
// throws the job away (a test printer then leaves no file). Everything runs on the UI thread.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/win/types.h"

constexpr DWORD PRINTER_ENUM_DEFAULT = 0x00000001;
constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;
constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x00000004;
constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;
constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;
constexpr int SP_ERROR = -1;

constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_COLOR = 0x00000800;
constexpr DWORD DM_YRESOLUTION = 0x00002000;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMCOLOR_MONOCHROME = 1;
constexpr short DMCOLOR_COLOR = 2;
constexpr short DMPAPER_A4 = 9;
constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;

// A printer's device mode: these 220 bytes, then the driver's own block of dmDriverExtra bytes.
// What printing honours: the orientation, the copies and the colour.
struct DEVMODEW {
  WCHAR dmDeviceName[CCHDEVICENAME] = {};
  WORD dmSpecVersion = 0;
  WORD dmDriverVersion = 0;
  WORD dmSize = 220;
  WORD dmDriverExtra = 0;
  DWORD dmFields = 0;
  short dmOrientation = DMORIENT_PORTRAIT;
  short dmPaperSize = 0;
  short dmPaperLength = 0;  // tenths of a millimetre
  short dmPaperWidth = 0;
  short dmScale = 0;
  short dmCopies = 1;
  short dmDefaultSource = 0;
  short dmPrintQuality = 0;  // the horizontal resolution when positive
  short dmColor = 0;
  short dmDuplex = 0;
  short dmYResolution = 0;
  short dmTTOption = 0;
  short dmCollate = 0;
  WCHAR dmFormName[CCHFORMNAME] = {};
  WORD dmLogPixels = 0;
  DWORD dmBitsPerPel = 0;
  DWORD dmPelsWidth = 0;
  DWORD dmPelsHeight = 0;
  DWORD dmDisplayFlags = 0;
  DWORD dmDisplayFrequency = 0;
  DWORD dmICMMethod = 0;
  DWORD dmICMIntent = 0;
  DWORD dmMediaType = 0;
  DWORD dmDitherType = 0;
  DWORD dmReserved1 = 0;
  DWORD dmReserved2 = 0;
  DWORD dmPanningWidth = 0;
  DWORD dmPanningHeight = 0;
};
static_assert(sizeof(DEVMODEW) == 220);
static_assert(offsetof(DEVMODEW, dmDriverVersion) == 66 && offsetof(DEVMODEW, dmOrientation) == 76 &&
              offsetof(DEVMODEW, dmPaperWidth) == 82 && offsetof(DEVMODEW, dmPrintQuality) == 90 &&
              offsetof(DEVMODEW, dmYResolution) == 96 && offsetof(DEVMODEW, dmBitsPerPel) == 168 &&
              offsetof(DEVMODEW, dmPanningWidth) == 212);

struct PRINTER_INFO_2W {
  LPWSTR pServerName = nullptr;
  LPWSTR pPrinterName = nullptr;
  LPWSTR pShareName = nullptr;
  LPWSTR pPortName = nullptr;
  LPWSTR pDriverName = nullptr;
  LPWSTR pComment = nullptr;
  LPWSTR pLocation = nullptr;
  DEVMODEW* pDevMode = nullptr;
  LPWSTR pSepFile = nullptr;
  LPWSTR pPrintProcessor = nullptr;
  LPWSTR pDatatype = nullptr;
  LPWSTR pParameters = nullptr;
  void* pSecurityDescriptor = nullptr;
  DWORD Attributes = 0;
  DWORD Priority = 0;
  DWORD DefaultPriority = 0;
  DWORD StartTime = 0;
  DWORD UntilTime = 0;
  DWORD Status = 0;
  DWORD cJobs = 0;
  DWORD AveragePPM = 0;
};

struct PRINTER_INFO_5W {
  LPWSTR pPrinterName = nullptr;
  LPWSTR pPortName = nullptr;
  DWORD Attributes = 0;
  DWORD DeviceNotSelectedTimeout = 0;
  DWORD TransmissionRetryTimeout = 0;
};

struct DOCINFOW {
  int cbSize = sizeof(DOCINFOW);
  LPCWSTR lpszDocName = nullptr;
  LPCWSTR lpszOutput = nullptr;
  LPCWSTR lpszDatatype = nullptr;
  DWORD fwType = 0;
};

// Levels 2 and 5 are known; the name (a server) must be empty.
BOOL EnumPrintersW(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD bufferBytes, LPDWORD needed,
                   LPDWORD returned);
// Printer handles and device modes. A test printer keeps its own device mode (its settings),
// which DocumentPropertiesW reads and, with DM_UPDATE on a handle opened with full access, writes.
constexpr DWORD PRINTER_ACCESS_USE = 0x00000008;
constexpr DWORD PRINTER_READ = 0x00020008;
constexpr DWORD PRINTER_ALL_ACCESS = 0x000F000C;
constexpr DWORD DM_UPDATE = 1;
constexpr DWORD DM_OUT_BUFFER = 2;
constexpr DWORD DM_IN_PROMPT = 4;
constexpr DWORD DM_IN_BUFFER = 8;
constexpr DWORD ERROR_INVALID_DATATYPE = 1804;

struct PRINTER_DEFAULTSW {
  LPWSTR pDatatype = nullptr;
  DEVMODEW* pDevMode = nullptr;
  DWORD DesiredAccess = 0;
};

// A data type the printer does not take fails with ERROR_INVALID_DATATYPE.
BOOL OpenPrinterW(LPCWSTR name, HANDLE* printer, PRINTER_DEFAULTSW* defaults);
BOOL ClosePrinter(HANDLE printer);
// Mode 0: the size of the printer's device mode (220 plus the driver's block). Otherwise IDOK (1)
// after the steps asked: the input buffer's public fields over the printer's settings
// (DM_IN_BUFFER), the driver's property sheet (DM_IN_PROMPT; IDCANCEL when the user cancels or
// the printer has none), the result into the output buffer (DM_OUT_BUFFER), and the result as
// the printer's own settings (DM_UPDATE). A negative number on failure.
LONG DocumentPropertiesW(HWND window, HANDLE printer, LPCWSTR deviceName, DEVMODEW* output, const DEVMODEW* input,
                         DWORD mode);

// The default printer's name; ERROR_FILE_NOT_FOUND when there is none, ERROR_INSUFFICIENT_BUFFER
// (with the size in characters, the terminator counted) when it does not fit.
BOOL GetDefaultPrinterW(LPWSTR buffer, LPDWORD size);

// A device context of the printer named by the device (or, when that is empty, the driver); the
// port is not needed. Null with ERROR_INVALID_PRINTER_NAME for a printer that does not exist.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* mode);

// A job's number (above 0), or SP_ERROR when the device context is no printer's or a job runs.
int StartDocW(HDC hdc, const DOCINFOW* info);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);

namespace platform {

struct TestPrinter {
  QString name;
  QString pdfPath;       // where each job is written (a later job replaces it)
  int resolution = 150;  // dots per inch
  bool landscape = false;
  bool isDefault = false;  // the default printer, before the system's
  bool failPages = false;  // EndPage fails, as a printer that went away
  QString driver;          // the driver's name in the list (the printer's name when empty)
  QString comment = QStringLiteral("Test printer");
  int bitsPerPixel = 24;                         // what the device context reports (BITSPIXEL)
  bool colorField = true;                        // the device mode carries DM_COLOR
  bool openFails = false;                        // OpenPrinterW fails, as a printer that went away
  bool readFails = false;                        // reading its device mode fails
  WORD driverVersion = 0;                        // dmDriverVersion
  std::vector<BYTE> driverBlock;                 // the driver's own block after the public fields
  int devModeSize = 0;                           // the size the driver reports (when not 0; 0 or less: none)
  QStringList dataTypes{QStringLiteral("RAW")};  // the data types OpenPrinterW takes
  // The driver's property sheet: what the user changes in it; false for Cancel. None: no sheet.
  std::function<bool(DEVMODEW* mode)> propertySheet;
};

// The test printer's own device mode as it stands (empty for an unknown printer).
std::vector<BYTE> TestPrinterDevMode(const QString& name);
// How often its device mode was written back (DM_UPDATE).
int TestPrinterDevModeWrites(const QString& name);

// Adds a test printer (a printer of the same name is replaced); RemoveTestPrinters takes them all
// away.
void AddTestPrinter(const TestPrinter& printer);
void RemoveTestPrinters();
// Only the test printers are listed (the system's are left out), so tests see a fixed set.
void SetSystemPrintersHidden(bool hidden);

// The name of the test printer that PAGORA_TEST_PRINTER_PDF sets up.
inline constexpr const char16_t* kEnvironmentTestPrinterName = u"PDF Test Printer";
// When the environment variable PAGORA_TEST_PRINTER_PDF names a file, adds the default test
// printer "PDF Test Printer" that writes each job there, so that a running program prints where
// no print service is; true when it was added. End-to-end tests of the whole program use it.
bool AddTestPrinterFromEnvironment();

}  // namespace platform
