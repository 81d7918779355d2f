// The printer list, printer device contexts and print jobs over QPrinter.
#include "platform/print/printing.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstring>
#include <map>
#include <memory>

#include "platform/win/errors.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

namespace platform {
namespace {

// The margins of a test printer's sheet: the printable area starts this far from the edge.
constexpr double kTestMarginMm = 6.35;
constexpr int kColourDepth = 24;

std::vector<TestPrinter>& TestPrinters() {
  static auto* printers = new std::vector<TestPrinter>;
  return *printers;
}
bool g_systemHidden = false;

struct PrinterEntry {
  QString name;
  QString port;
  QString driver;
  QString comment;
  QString location;
  bool isDefault = false;
  const TestPrinter* test = nullptr;
};

std::vector<PrinterEntry> Printers() {
  std::vector<PrinterEntry> list;
  bool haveDefault = false;
  for (const TestPrinter& t : TestPrinters()) {
    const bool isDefault = t.isDefault && !haveDefault;
    haveDefault = haveDefault || isDefault;
    list.push_back({t.name,
                    QStringLiteral("PDF:"),
                    t.driver.isEmpty() ? t.name : t.driver,
                    QStringLiteral("Test printer"),
                    {},
                    isDefault,
                    &t});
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

const PrinterEntry* FindPrinter(const std::vector<PrinterEntry>& list, const QString& name) {
  for (const PrinterEntry& p : list) {
    if (p.name.compare(name, Qt::CaseInsensitive) == 0) return &p;
  }
  return nullptr;
}

// Lays out records and their texts in one caller buffer.
class CRecordBuffer {
 public:
  CRecordBuffer(LPBYTE buffer, DWORD bytes, size_t recordBytes, size_t records)
      : m_buffer(buffer), m_bytes(bytes), m_text(recordBytes * records) {}
  // Reserves a text and answers where it goes (null while only measuring).
  LPWSTR Text(const QString& text) {
    const size_t bytes = (static_cast<size_t>(text.size()) + 1) * sizeof(WCHAR);
    LPWSTR at = Fits() && m_text + bytes <= m_bytes ? reinterpret_cast<LPWSTR>(m_buffer + m_text) : nullptr;
    if (at) {
      std::memcpy(at, text.utf16(), bytes - sizeof(WCHAR));
      at[text.size()] = 0;
    }
    m_text += bytes;
    return at;
  }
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

template <class Record, class Fill>
BOOL FillRecords(const std::vector<PrinterEntry>& list, LPBYTE buffer, DWORD bytes, LPDWORD needed, LPDWORD returned,
                 Fill fill) {
  // Measure first, then fill only when everything fits.
  CRecordBuffer measure(nullptr, 0, sizeof(Record), list.size());
  Record scratch;
  for (const PrinterEntry& p : list) fill(measure, p, scratch);
  if (needed) *needed = static_cast<DWORD>(measure.Needed());
  if (returned) *returned = 0;
  if (!buffer || bytes < measure.Needed()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  CRecordBuffer out(buffer, bytes, sizeof(Record), list.size());
  auto* records = reinterpret_cast<Record*>(buffer);
  for (size_t i = 0; i < list.size(); ++i) {
    records[i] = Record{};
    fill(out, list[i], records[i]);
  }
  if (returned) *returned = static_cast<DWORD>(list.size());
  return TRUE;
}

// One printer device context's printer and job.
struct CPrintJob {
  std::unique_ptr<QPrinter> printer;
  QPainter painter;
  TestPrinter test;
  bool isTest = false;
  bool inDocument = false;
  bool inPage = false;
  int pagesEnded = 0;
  QString partPath;  // a test printer's job until EndDoc
  QString finalPath;
  HDC hdc = nullptr;
  ~CPrintJob();
};

std::map<HDC, CPrintJob*>& Jobs() {
  static auto* jobs = new std::map<HDC, CPrintJob*>;
  return *jobs;
}

CPrintJob::~CPrintJob() {
  Jobs().erase(hdc);
  if (painter.isActive()) {
    printer->abort();
    painter.end();
  }
  if (!partPath.isEmpty()) QFile::remove(partPath);
}

CPrintJob* JobOf(HDC hdc) {
  auto it = Jobs().find(hdc);
  return it == Jobs().end() ? nullptr : it->second;
}

int JobNumber() {
  static int next = 0;
  return ++next;
}

int DeviceCaps(const QPrinter& printer, int index) {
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
    case HORZSIZE: return static_cast<int>(paintMm.width());
    case VERTSIZE: return static_cast<int>(paintMm.height());
    case BITSPIXEL: return kColourDepth;
    default: return -1;
  }
}

}  // namespace

void AddTestPrinter(const TestPrinter& printer) {
  auto& list = TestPrinters();
  std::erase_if(list, [&](const TestPrinter& t) { return t.name.compare(printer.name, Qt::CaseInsensitive) == 0; });
  list.push_back(printer);
}

void RemoveTestPrinters() { TestPrinters().clear(); }
void SetSystemPrintersHidden(bool hidden) { g_systemHidden = hidden; }

}  // namespace platform

using platform::CPrintJob;
using platform::PrinterEntry;

BOOL EnumPrintersW(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD bufferBytes, LPDWORD needed,
                   LPDWORD returned) {
  if ((name && *name) || (level != 2 && level != 5)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<PrinterEntry> list = platform::Printers();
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
    landscape = job->test.landscape;
  } else {
    job->printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(entry->name), QPrinter::HighResolution);
  }
  if (mode && (mode->dmFields & DM_ORIENTATION)) landscape = mode->dmOrientation == DMORIENT_LANDSCAPE;
  if (mode && (mode->dmFields & DM_COPIES) && mode->dmCopies > 0) job->printer->setCopyCount(mode->dmCopies);
  job->printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);

  QPrinter* printer = job->printer.get();
  const QSize area = printer->pageLayout().paintRectPixels(printer->resolution()).size();
  HDC hdc = platform::CreateDeviceDC(
      &job->painter, area, [printer](int index) { return platform::DeviceCaps(*printer, index); }, job);
  job->hdc = hdc;
  platform::Jobs()[hdc] = job.get();
  return hdc;
}

int StartDocW(HDC hdc, const DOCINFOW* info) {
  CPrintJob* job = platform::JobOf(hdc);
  if (!job || job->inDocument) {
    SetLastError(ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  QPrinter& printer = *job->printer;
  if (info && info->lpszDocName) printer.setDocName(platform::QStr(info->lpszDocName));
  const QString output = info && info->lpszOutput ? platform::QStr(info->lpszOutput) : QString();
  if (job->isTest || !output.isEmpty()) {
    job->finalPath = output.isEmpty() ? job->test.pdfPath : output;
    job->partPath = job->finalPath + QStringLiteral(".part");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(job->partPath);
  }
  if (!job->painter.begin(&printer)) {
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
  ++job->pagesEnded;
  return job->isTest && job->test.failPages ? SP_ERROR : 1;
}

int EndDoc(HDC hdc) {
  CPrintJob* job = platform::JobOf(hdc);
  if (!job || !job->inDocument) return SP_ERROR;
  job->inDocument = job->inPage = false;
  const bool ended = job->painter.end();
  if (!job->partPath.isEmpty()) {
    QFile::remove(job->finalPath);
    const bool moved = ended && QFile::rename(job->partPath, job->finalPath);
    if (!moved) QFile::remove(job->partPath);
    job->partPath.clear();
    if (!moved) return SP_ERROR;
  }
  return ended ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc) {
  CPrintJob* job = platform::JobOf(hdc);
  if (!job || !job->inDocument) return SP_ERROR;
  job->inDocument = job->inPage = false;
  job->printer->abort();
  job->painter.end();
  if (!job->partPath.isEmpty()) QFile::remove(job->partPath);
  job->partPath.clear();
  return 1;
}
