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
constexpr DWORD DM_COPIES = 0x00000100;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr int CCHDEVICENAME = 32;

// The part of a printer's device mode that is honoured: the orientation and the copies.
struct DEVMODEW {
  WCHAR dmDeviceName[CCHDEVICENAME] = {};
  WORD dmSpecVersion = 0;
  WORD dmDriverVersion = 0;
  WORD dmSize = sizeof(DEVMODEW);
  WORD dmDriverExtra = 0;
  DWORD dmFields = 0;
  short dmOrientation = DMORIENT_PORTRAIT;
  short dmCopies = 1;
};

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
};

// Adds a test printer (a printer of the same name is replaced); RemoveTestPrinters takes them all
// away.
void AddTestPrinter(const TestPrinter& printer);
void RemoveTestPrinters();
// Only the test printers are listed (the system's are left out), so tests see a fixed set.
void SetSystemPrintersHidden(bool hidden);

}  // namespace platform
