// The printer list, printer device contexts and print jobs over QPrinter.
#include "platform/print/printing.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

#include "platform/win/errors.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

namespace platform {
namespace {

// DocumentPropertiesW's answers (the dialog results of the same meaning).
constexpr LONG kDocumentPropertiesOk = 1;
constexpr LONG kDocumentPropertiesCancel = 2;

// The margins of a test printer's sheet: the printable area starts this far from the edge.
constexpr double kTestMarginMm = 6.35;
constexpr int kColourDepth = 24;

// The list is allocated once and never freed, as are the other maps here, so no static destructor
// can take it away while late clean-up at program exit still uses it.
std::vector<TestPrinter>& TestPrinters() {
  static auto* printers = new std::vector<TestPrinter>;
  return *printers;
}
bool g_systemHidden = false;

// The device modes test printers keep, by name without case.
std::map<QString, std::vector<BYTE>>& StoredModes() {
  static auto* modes = new std::map<QString, std::vector<BYTE>>;
  return *modes;
}
// Counts the DM_UPDATE writes under the lower-cased name. An entry is dropped together with the
// one in StoredModes, so a printer added again starts at 0 with its initial mode.
std::map<QString, int>& ModeWrites() {
  static auto* writes = new std::map<QString, int>;
  return *writes;
}

// An open printer handle: the printer's name and the access it was opened with.
struct CPrinterHandle {
  // The name is kept rather than a PrinterEntry, because entries live only as long as one
  // Printers() list. DocumentPropertiesW looks the name up again on each call, so a printer
  // removed after opening gives ERROR_INVALID_PRINTER_NAME.
  QString name;
  DWORD access = 0;
};
std::map<HANDLE, CPrinterHandle>& Handles() {
  static auto* handles = new std::map<HANDLE, CPrinterHandle>;
  return *handles;
}

// One listed printer, whether a test printer or the system's. It is a snapshot taken for the
// duration of one call.
struct PrinterEntry {
  QString name;
  QString port;
  QString driver;
  QString comment;
  QString location;
  bool isDefault = false;
  // Null for a system printer. Otherwise it points into TestPrinters(), so it is valid only until
  // a test printer is added or removed; copy the TestPrinter to keep it longer, as CreateDCW does.
  const TestPrinter* test = nullptr;
};

// Builds a fresh list on each call, so the system's printers are asked for anew. At most one entry
// comes out as default: the first test printer that claims it, and the system's own default only
// when no test printer does.
std::vector<PrinterEntry> Printers() {
  std::vector<PrinterEntry> list;
  bool haveDefault = false;
  for (const TestPrinter& t : TestPrinters()) {
    const bool isDefault = t.isDefault && !haveDefault;
    haveDefault = haveDefault || isDefault;
    list.push_back(
        {t.name, QStringLiteral("PDF:"), t.driver.isEmpty() ? t.name : t.driver, t.comment, {}, isDefault, &t});
  }
  if (g_systemHidden) return list;
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
    const bool isDefault = info.isDefault() && !haveDefault;
    haveDefault = haveDefault || isDefault;
    list.push_back({info.printerName(), info.printerName(), info.makeAndModel(), info.description(), info.location(),
                    isDefault, nullptr});
  }
  return list;
}

// Returns the first match without regard to case. Test printers come first in the list, so one of
// them hides a system printer of the same name. The pointer belongs to the list, which the caller
// must keep alive while using it.
const PrinterEntry* FindPrinter(const std::vector<PrinterEntry>& list, const QString& name) {
  for (const PrinterEntry& p : list) {
    if (p.name.compare(name, Qt::CaseInsensitive) == 0) return &p;
  }
  return nullptr;
}

// Lays out records and their texts in one caller buffer.
class CRecordBuffer {
 public:
  // Texts start right after the whole array of records, so the offset begins at record size times
  // count. That offset grows in Text() even when nothing is written, which is what makes the same
  // class usable for measuring.
  CRecordBuffer(LPBYTE buffer, DWORD bytes, size_t recordBytes, size_t records)
      : m_buffer(buffer), m_bytes(bytes), m_text(recordBytes * records) {}
  // Reserves a text and answers where it goes (null while only measuring).
  LPWSTR Text(const QString& text) {
    // Sizes are in bytes with the terminator counted: "PDF:" takes (4 + 1) * 2 = 10.
    const size_t bytes = (static_cast<size_t>(text.size()) + 1) * sizeof(WCHAR);
    LPWSTR at = Fits() && m_text + bytes <= m_bytes ? reinterpret_cast<LPWSTR>(m_buffer + m_text) : nullptr;
    if (at) {
      std::memcpy(at, text.utf16(), bytes - sizeof(WCHAR));
      at[text.size()] = 0;
    }
    m_text += bytes;
    return at;
  }
  // Tells only whether there is a buffer at all; whether a text has room is checked in Text().
  bool Fits() const { return m_buffer != nullptr; }
  size_t Needed() const { return m_text; }

 private:
  LPBYTE m_buffer;
  size_t m_bytes;
  size_t m_text;
};

DWORD AttributesOf(const PrinterEntry& p) {
  return PRINTER_ATTRIBUTE_LOCAL | (p.isDefault ? PRINTER_ATTRIBUTE_DEFAULT : 0);
}

// Fill runs twice over the list, once to measure and once to write, so it must ask for the same
// texts both times. For one level 5 record of 32 bytes (64-bit pointers), the name "A" and the
// port "PDF:" need 32 + 4 + 10 = 46 bytes.
template <class Record, class Fill>
BOOL FillRecords(const std::vector<PrinterEntry>& list, LPBYTE buffer, DWORD bytes, LPDWORD needed, LPDWORD returned,
                 Fill fill) {
  // Measure first, then fill only when everything fits.
  CRecordBuffer measure(nullptr, 0, sizeof(Record), list.size());
  // Takes the null pointers of the measuring pass and is thrown away.
  Record scratch;
  for (const PrinterEntry& p : list) fill(measure, p, scratch);
  // Set on success as well as on failure, so a caller can pass a null buffer first, allocate this
  // many bytes and call again.
  if (needed) *needed = static_cast<DWORD>(measure.Needed());
  if (returned) *returned = 0;
  if (!buffer || bytes < measure.Needed()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  CRecordBuffer out(buffer, bytes, sizeof(Record), list.size());
  auto* records = reinterpret_cast<Record*>(buffer);
  for (size_t i = 0; i < list.size(); ++i) {
    // The caller's buffer holds arbitrary bytes. Fields that fill does not set, such as pDevMode,
    // get their null or zero defaults here.
    records[i] = Record{};
    fill(out, list[i], records[i]);
  }
  if (returned) *returned = static_cast<DWORD>(list.size());
  return TRUE;
}

// One printer device context's printer and job.
struct CPrintJob {
  // The printer must stay declared before the painter: members are destroyed in reverse order, and
  // a QPainter has to be gone before the device it paints on.
  std::unique_ptr<QPrinter> printer;
  QPainter painter;
  // A copy, so the job keeps its settings when the test printer is replaced or removed while the
  // device context lives.
  TestPrinter test;
  bool isTest = false;
  bool inDocument = false;
  bool inPage = false;
  // Sheets ended in the current document. StartPage uses it to tell the first sheet from later
  // ones.
  int pagesEnded = 0;
  QString partPath;  // a test printer's job until EndDoc
  QString finalPath;
  HDC hdc = nullptr;
  ~CPrintJob();
};

// Finds the job behind a device context handle. The pointers are not owned; CreateDCW enters a job
// and its destructor takes it out, so no entry outlives its job.
std::map<HDC, CPrintJob*>& Jobs() {
  static auto* jobs = new std::map<HDC, CPrintJob*>;
  return *jobs;
}

// A device context deleted in the middle of a document discards the job: the printer is aborted
// while the painter is still active, and the partial file is removed. After EndDoc or AbortDoc the
// painter is inactive and partPath empty, so only the map entry goes.
CPrintJob::~CPrintJob() {
  Jobs().erase(hdc);
  if (painter.isActive()) {
    printer->abort();
    painter.end();
  }
  if (!partPath.isEmpty()) QFile::remove(partPath);
}

// Null for a handle that is not a printer device context; the job functions turn that into
// SP_ERROR.
CPrintJob* JobOf(HDC hdc) {
  auto it = Jobs().find(hdc);
  return it == Jobs().end() ? nullptr : it->second;
}

// One count for the whole process, not per printer. It starts at 1, since StartDocW must answer
// above 0 on success, and is drawn only once the job has begun.
int JobNumber() {
  static int next = 0;
  return ++next;
}

// Reads the layout at the moment of the question, so the answers follow the printer's current
// orientation and resolution. On a test printer at 300 dpi the 6.35 mm margin, a quarter inch,
// gives a PHYSICALOFFSETX of about 75 pixels.
int DeviceCaps(const QPrinter& printer, int bitsPerPixel, int index) {
  const int dpi = printer.resolution();
  const QPageLayout layout = printer.pageLayout();
  const QRect paint = layout.paintRectPixels(dpi);
  const QRect full = layout.fullRectPixels(dpi);
  const QRectF paintMm = layout.paintRect(QPageLayout::Millimeter);
  switch (index) {
    case HORZRES: return paint.width();
    case VERTRES: return paint.height();
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case PHYSICALWIDTH: return full.width();
    case PHYSICALHEIGHT: return full.height();
    case PHYSICALOFFSETX: return paint.left();
    case PHYSICALOFFSETY: return paint.top();
    // Whole millimetres, with the fraction cut off: portrait A4 with test margins is 210 - 12.7 =
    // 197.3 wide and gives 197.
    case HORZSIZE: return static_cast<int>(paintMm.width());
    case VERTSIZE: return static_cast<int>(paintMm.height());
    case BITSPIXEL: return bitsPerPixel;
    // Marks an index that the printer has no answer for.
    default: return -1;
  }
}

}  // namespace

void AddTestPrinter(const TestPrinter& printer) {
  // A replaced printer must not inherit the settings or the write count of its predecessor, whose
  // name may differ in case.
  StoredModes().erase(printer.name.toLower());
  ModeWrites().erase(printer.name.toLower());
  auto& list = TestPrinters();
  // The old entry is erased and the new one appended, so a replaced printer moves to the end of
  // the list. That matters when several claim to be the default, because the first one wins.
  std::erase_if(list, [&](const TestPrinter& t) { return t.name.compare(printer.name, Qt::CaseInsensitive) == 0; });
  list.push_back(printer);
}

bool AddTestPrinterFromEnvironment() {
  const QString path = qEnvironmentVariable("PAGORA_TEST_PRINTER_PDF");
  if (path.isEmpty()) return false;
  TestPrinter printer;
  printer.name = QString::fromUtf16(kEnvironmentTestPrinterName);
  printer.pdfPath = path;
  printer.isDefault = true;
  AddTestPrinter(printer);
  return true;
}

void RemoveTestPrinters() {
  TestPrinters().clear();
  StoredModes().clear();
  ModeWrites().clear();
}

// Looks up without inserting; an unknown printer, or one never written, gives 0.
int TestPrinterDevModeWrites(const QString& name) {
  auto it = ModeWrites().find(name.toLower());
  return it == ModeWrites().end() ? 0 : it->second;
}

namespace {

// The device mode a printer starts with: its orientation, one copy, A4, its resolution and
// colour, followed by the driver's block.
std::vector<BYTE> InitialDevMode(const PrinterEntry& entry) {
  DEVMODEW mode;
  // A longer name is cut to 31 characters. The array starts zeroed, so its last element remains
  // the terminator.
  const size_t chars = std::min<size_t>(static_cast<size_t>(entry.name.size()), CCHDEVICENAME - 1);
  std::memcpy(mode.dmDeviceName, entry.name.utf16(), chars * sizeof(WCHAR));
  mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION;
  mode.dmPaperSize = DMPAPER_A4;
  const int resolution = entry.test ? entry.test->resolution : 300;
  mode.dmPrintQuality = mode.dmYResolution = static_cast<short>(resolution);
  const int bits = entry.test ? entry.test->bitsPerPixel : kColourDepth;
  mode.dmBitsPerPel = static_cast<DWORD>(bits);
  // Without DM_COLOR, dmColor stays 0 and CreateDCW leaves the printer's colour mode alone when
  // given this mode.
  if (!entry.test || entry.test->colorField) {
    mode.dmFields |= DM_COLOR;
    // One bit per pixel counts as monochrome, anything above as colour.
    mode.dmColor = bits > 1 ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  }
  std::vector<BYTE> block;
  if (entry.test) {
    mode.dmOrientation = entry.test->landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    mode.dmDriverVersion = entry.test->driverVersion;
    block = entry.test->driverBlock;
  }
  // The field is 16 bits wide, so a driver block has to stay below 65536 bytes. A block of 100
  // bytes gives dmDriverExtra 100 and a mode of 220 + 100 = 320 bytes.
  mode.dmDriverExtra = static_cast<WORD>(block.size());
  std::vector<BYTE> bytes(sizeof(DEVMODEW) + block.size());
  std::memcpy(bytes.data(), &mode, sizeof(DEVMODEW));
  if (!block.empty()) std::memcpy(bytes.data() + sizeof(DEVMODEW), block.data(), block.size());
  return bytes;
}

// The settings last written with DM_UPDATE win; until then the mode is built anew from the entry.
// Only test printers ever have stored settings.
std::vector<BYTE> CurrentDevMode(const PrinterEntry& entry) {
  auto it = StoredModes().find(entry.name.toLower());
  return it != StoredModes().end() ? it->second : InitialDevMode(entry);
}

}  // namespace

std::vector<BYTE> TestPrinterDevMode(const QString& name) {
  const std::vector<PrinterEntry> list = Printers();
  const PrinterEntry* entry = FindPrinter(list, name);
  // A system printer gives an empty result too, like an unknown name.
  return entry && entry->test ? CurrentDevMode(*entry) : std::vector<BYTE>();
}
void SetSystemPrintersHidden(bool hidden) { g_systemHidden = hidden; }

}  // namespace platform

using platform::CPrintJob;
using platform::PrinterEntry;

BOOL EnumPrintersW(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD bufferBytes, LPDWORD needed,
                   LPDWORD returned) {
  // A null name and an empty one both mean this machine.
  if ((name && *name) || (level != 2 && level != 5)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<PrinterEntry> list = platform::Printers();
  // PRINTER_ENUM_DEFAULT takes precedence: combined with PRINTER_ENUM_LOCAL it still gives at most
  // one printer. Flags with none of the three known bits give an empty list, not an error.
  if (flags & PRINTER_ENUM_DEFAULT) {
    std::erase_if(list, [](const PrinterEntry& p) { return !p.isDefault; });
  } else if (!(flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS))) {
    list.clear();
  }
  if (level == 5) {
    return platform::FillRecords<PRINTER_INFO_5W>(list, buffer, bufferBytes, needed, returned,
                                                  [](platform::CRecordBuffer& out, const PrinterEntry& p, auto& r) {
                                                    r.pPrinterName = out.Text(p.name);
                                                    r.pPortName = out.Text(p.port);
                                                    r.Attributes = platform::AttributesOf(p);
                                                  });
  }
  return platform::FillRecords<PRINTER_INFO_2W>(list, buffer, bufferBytes, needed, returned,
                                                [](platform::CRecordBuffer& out, const PrinterEntry& p, auto& r) {
                                                  r.pPrinterName = out.Text(p.name);
                                                  // An empty text still reserves its terminator, so
                                                  // the caller gets a pointer to an empty string
                                                  // rather than null.
                                                  r.pShareName = out.Text(QString());
                                                  r.pPortName = out.Text(p.port);
                                                  r.pDriverName = out.Text(p.driver);
                                                  r.pComment = out.Text(p.comment);
                                                  r.pLocation = out.Text(p.location);
                                                  r.pDatatype = out.Text(QStringLiteral("RAW"));
                                                  r.Attributes = platform::AttributesOf(p);
                                                });
}

BOOL GetDefaultPrinterW(LPWSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (const PrinterEntry& p : platform::Printers()) {
    if (!p.isDefault) continue;
    // The count includes the terminator: "PDF Test Printer" has 16 characters and needs 17. The
    // same count goes back to the caller on success and when the buffer is too small.
    const DWORD chars = static_cast<DWORD>(p.name.size()) + 1;
    if (!buffer || *size < chars) {
      *size = chars;
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(buffer, p.name.utf16(), (chars - 1) * sizeof(WCHAR));
    buffer[chars - 1] = 0;
    *size = chars;
    return TRUE;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return FALSE;
}

HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const DEVMODEW* mode) {
  const QString name = device && *device ? platform::QStr(device) : platform::QStr(driver);
  const std::vector<PrinterEntry> list = platform::Printers();
  const PrinterEntry* entry = name.isEmpty() ? nullptr : platform::FindPrinter(list, name);
  if (!entry) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  // Shared ownership lets the job live as long as the device context, which is handed this pointer
  // below. The local reference ends when the function returns.
  auto job = std::make_shared<CPrintJob>();
  bool landscape = false;
  if (entry->test) {
    job->isTest = true;
    job->test = *entry->test;
    job->printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    job->printer->setOutputFormat(QPrinter::PdfFormat);
    job->printer->setResolution(job->test.resolution);
    job->printer->setPageSize(QPageSize(QPageSize::A4));
    job->printer->setPageMargins(
        QMarginsF(platform::kTestMarginMm, platform::kTestMarginMm, platform::kTestMarginMm, platform::kTestMarginMm),
        QPageLayout::Millimeter);
    // The test printer's own orientation is only the starting point; a mode that carries
    // DM_ORIENTATION replaces it.
    landscape = job->test.landscape;
  } else {
    job->printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(entry->name), QPrinter::HighResolution);
  }
  if (mode && (mode->dmFields & DM_ORIENTATION)) landscape = mode->dmOrientation == DMORIENT_LANDSCAPE;
  // Only fields flagged in dmFields are honoured, and a count of zero or less is ignored.
  if (mode && (mode->dmFields & DM_COPIES) && mode->dmCopies > 0) job->printer->setCopyCount(mode->dmCopies);
  if (mode && (mode->dmFields & DM_COLOR))
    job->printer->setColorMode(mode->dmColor == DMCOLOR_MONOCHROME ? QPrinter::GrayScale : QPrinter::Color);
  const int bits = job->isTest ? job->test.bitsPerPixel : platform::kColourDepth;
  // Has to come before the area is measured, since landscape exchanges width and height.
  job->printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);

  QPrinter* printer = job->printer.get();
  const QSize area = printer->pageLayout().paintRectPixels(printer->resolution()).size();
  // The callback holds a plain pointer to the printer, which the job owns, so it may be called
  // only while the job lives.
  HDC hdc = platform::CreateDeviceDC(
      &job->painter, area, [printer, bits](int index) { return platform::DeviceCaps(*printer, bits, index); }, job);
  job->hdc = hdc;
  // Registering the job is what makes StartDocW and the other job functions accept this handle.
  platform::Jobs()[hdc] = job.get();
  return hdc;
}

int StartDocW(HDC hdc, const DOCINFOW* info) {
  CPrintJob* job = platform::JobOf(hdc);
  // One document at a time for each device context: a second StartDocW before EndDoc or AbortDoc
  // fails and leaves the running job alone.
  if (!job || job->inDocument) {
    SetLastError(ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  QPrinter& printer = *job->printer;
  if (info && info->lpszDocName) printer.setDocName(platform::QStr(info->lpszDocName));
  const QString output = info && info->lpszOutput ? platform::QStr(info->lpszOutput) : QString();
  // Output to a file goes to a neighbouring ".part" file first, for example "out.pdf.part", and
  // takes its real name in EndDoc. An output named by the caller wins over the test printer's
  // pdfPath. A system printer without one leaves both paths empty.
  if (job->isTest || !output.isEmpty()) {
    job->finalPath = output.isEmpty() ? job->test.pdfPath : output;
    job->partPath = job->finalPath + QStringLiteral(".part");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(job->partPath);
  }
  if (!job->painter.begin(&printer)) {
    // No job has begun, so the path is dropped; otherwise the destructor would try to remove that
    // file.
    job->partPath.clear();
    SetLastError(ERROR_ACCESS_DENIED);
    return SP_ERROR;
  }
  job->inDocument = true;
  job->pagesEnded = 0;
  return platform::JobNumber();
}

int StartPage(HDC hdc) {
  CPrintJob* job = platform::JobOf(hdc);
  // Pages do not nest: a page must be ended before the next one starts.
  if (!job || !job->inDocument || job->inPage) return SP_ERROR;
  // Beginning the painter opened the first sheet; later sheets are new pages.
  if (job->pagesEnded > 0 && !job->printer->newPage()) return SP_ERROR;
  job->inPage = true;
  return 1;
}

int EndPage(HDC hdc) {
  CPrintJob* job = platform::JobOf(hdc);
  if (!job || !job->inPage) return SP_ERROR;
  job->inPage = false;
  // Counted before a simulated failure is reported, so a caller that carries on still gets a new
  // sheet from the next StartPage.
  ++job->pagesEnded;
  return job->isTest && job->test.failPages ? SP_ERROR : 1;
}

int EndDoc(HDC hdc) {
  CPrintJob* job = platform::JobOf(hdc);
  if (!job || !job->inDocument) return SP_ERROR;
  // A page still open is closed along with the document.
  job->inDocument = job->inPage = false;
  // Ending the painter finishes the output, so it must precede the rename.
  const bool ended = job->painter.end();
  if (!job->partPath.isEmpty()) {
    // QFile::rename does not overwrite, so the file of an earlier job has to go first.
    QFile::remove(job->finalPath);
    const bool moved = ended && QFile::rename(job->partPath, job->finalPath);
    if (!moved) QFile::remove(job->partPath);
    // Cleared so that the destructor has nothing left to remove.
    job->partPath.clear();
    if (!moved) return SP_ERROR;
  }
  return ended ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc) {
  CPrintJob* job = platform::JobOf(hdc);
  if (!job || !job->inDocument) return SP_ERROR;
  job->inDocument = job->inPage = false;
  // The abort comes while the painter is still active; ending the painter first would finish the
  // job instead of discarding it. Only the partial file is deleted, so the result of an earlier
  // job at finalPath stays.
  job->printer->abort();
  job->painter.end();
  if (!job->partPath.isEmpty()) QFile::remove(job->partPath);
  job->partPath.clear();
  return 1;
}

BOOL OpenPrinterW(LPCWSTR name, HANDLE* printer, PRINTER_DEFAULTSW* defaults) {
  if (!printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *printer = nullptr;
  const std::vector<PrinterEntry> list = platform::Printers();
  // A null or empty name finds no printer and fails like an unknown one.
  const PrinterEntry* entry = name && *name ? platform::FindPrinter(list, platform::QStr(name)) : nullptr;
  if (!entry || (entry->test && entry->test->openFails)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  // The data type is checked only when the caller names one. System printers take just RAW here,
  // compared without case.
  if (defaults && defaults->pDatatype && *defaults->pDatatype) {
    const QStringList types = entry->test ? entry->test->dataTypes : QStringList{QStringLiteral("RAW")};
    if (!types.contains(platform::QStr(defaults->pDatatype), Qt::CaseInsensitive)) {
      SetLastError(ERROR_INVALID_DATATYPE);
      return FALSE;
    }
  }
  static std::uintptr_t next = 0x1000;
  // Handles are plain numbers, not addresses: the first is 0x1004 and each later one is 4 higher.
  // None is reused, so a closed handle stays invalid.
  HANDLE handle = reinterpret_cast<HANDLE>(next += 4);
  // Without defaults the handle gets PRINTER_ACCESS_USE, which is enough to read the device mode
  // but not for DM_UPDATE.
  platform::Handles()[handle] = {entry->name, defaults ? defaults->DesiredAccess : PRINTER_ACCESS_USE};
  *printer = handle;
  return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
  // Closing the same handle twice fails the second time, because the first call erased it.
  if (platform::Handles().erase(printer) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

LONG DocumentPropertiesW(HWND, HANDLE printer, LPCWSTR, DEVMODEW* output, const DEVMODEW* input, DWORD mode) {
  auto handle = platform::Handles().find(printer);
  if (handle == platform::Handles().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  const std::vector<PrinterEntry> list = platform::Printers();
  const PrinterEntry* entry = platform::FindPrinter(list, handle->second.name);
  if (!entry) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return -1;
  }
  // A working copy: input, property sheet and output all go through it, and the printer's own
  // settings change only in the DM_UPDATE step.
  std::vector<BYTE> current = platform::CurrentDevMode(*entry);
  const LONG reported =
      entry->test && entry->test->devModeSize != 0 ? entry->test->devModeSize : static_cast<LONG>(current.size());
  // Asks for the size only, so the reported number is returned as it is, even when a test printer
  // sets it negative to play a failing driver.
  if (mode == 0) return reported;
  if (reported <= 0 || (entry->test && entry->test->readFails)) {
    SetLastError(ERROR_INVALID_DATA);
    return -1;
  }
  // The caller's buffers hold the size reported; never more is read or written.
  const size_t size = std::min(current.size(), static_cast<size_t>(reported));
  // With a mode of 220 bytes and a reported size of 300, 220 are copied; with a reported size of
  // 100, only 100 are, and the rest keeps the printer's settings.
  if ((mode & DM_IN_BUFFER) && input) std::memcpy(current.data(), input, size);
  LONG result = platform::kDocumentPropertiesOk;
  if (mode & DM_IN_PROMPT) {
    // For a system printer this is an empty function, which the reference keeps alive, so a prompt
    // ends as cancelled.
    const auto& sheet = entry->test ? entry->test->propertySheet : std::function<bool(DEVMODEW*)>();
    // The sheet edits its own copy, so whatever it changed before a cancel is dropped.
    std::vector<BYTE> edited = current;
    edited.resize(std::max(edited.size(), sizeof(DEVMODEW)));
    if (sheet && sheet(reinterpret_cast<DEVMODEW*>(edited.data()))) {
      std::memcpy(current.data(), edited.data(), current.size());
    } else {
      result = platform::kDocumentPropertiesCancel;
    }
  }
  // Filled after a cancel as well, then with the settings as they were before the prompt.
  if ((mode & DM_OUT_BUFFER) && output) std::memcpy(output, current.data(), size);
  if ((mode & DM_UPDATE) && result == platform::kDocumentPropertiesOk) {
    // Each bit of PRINTER_ALL_ACCESS must have been asked for when the handle was opened; sharing
    // some of them, as PRINTER_ACCESS_USE does, is not enough.
    if ((handle->second.access & PRINTER_ALL_ACCESS) != PRINTER_ALL_ACCESS) {
      SetLastError(ERROR_ACCESS_DENIED);
      return -1;
    }
    // Only test printers keep settings here; for a system printer nothing is stored.
    if (entry->test) {
      platform::StoredModes()[entry->name.toLower()] = current;
      ++platform::ModeWrites()[entry->name.toLower()];
    }
  }
  return result;
}
