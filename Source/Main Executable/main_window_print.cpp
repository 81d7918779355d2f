// The main window's printing: a printer chosen by the print mode, one, two, four or six pages a
// sheet, each page rendered at 800 units wide, stretched into its cell with a frame and its name,
// the sheets numbered, with the print progress window shown meanwhile. A job goes in three steps:
// the printer is chosen (its context made), the pages are laid out on the sheets, and rendered.
//
// Rules: the whole job runs inside the call on the UI thread. Whatever keeps the job from
// printing is said (no printers, an unreadable printer list, a printer that does not open, a
// page range that selects nothing, a job that does not start); a page whose bitmap cannot be
// made is said once and leaves its cell empty. A sheet the printer refuses ends the job
// (AbortDoc). The printer's context and the progress window belong to objects, released on every
// way out. Only the pages per sheet and the copies outlive the call (in the settings).
#include <QFileInfo>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/page_bitmap.h"
#include "Source/Main Executable/print_layout.h"
#include "Source/Main Executable/printer_dc.h"
#include "core/files/rounding.h"
#include "core/lang/resource_manager.h"
#include "core/ui/message_box.h"
#include "dialogs/print_progress_dialog.h"
#include "document/page_list.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "exchange/interfaces/document_exports.h"
#include "platform/print/printing.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

QString Tr(const char* english) {
  IKavraResourceManager* manager = GetResourceManager();
  return manager ? manager->Translate(english) : QString::fromUtf8(english);
}

void PrinterWarning(HWND owner, const char* text) {
  ShowWarningMessageBox(owner, kViewerName, Tr(text), Tr("OK"), HRESULT_FROM_WIN32(GetLastError()));
}

constexpr const char* kStartFailed = "Printer error.  Unable to start printing.";

// The printers of the machine (level 2); false when the list cannot be read.
bool CountPrinters(DWORD* count) {
  DWORD needed = 0;
  *count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, count);
  if (needed == 0) return true;
  std::vector<BYTE> buffer(needed);
  return EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, buffer.data(), needed, &needed,
                       count) != FALSE;
}

// The port of the printer of that name from the level-5 list; empty when it is not there.
bool FindPrinterPort(const QString& name, QString* port) {
  DWORD needed = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 5, nullptr, 0, &needed, &count);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 5, buffer.data(), needed, &needed, &count))
    return false;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_5W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    if (printers[i].pPrinterName && platform::QStr(printers[i].pPrinterName) == name) {
      *port = printers[i].pPortName ? platform::QStr(printers[i].pPortName) : QString();
      return true;
    }
  }
  return false;
}

QString DefaultPrinterName() {
  WCHAR name[512] = {};
  DWORD size = 512;
  return GetDefaultPrinterW(name, &size) ? platform::QStr(name) : QString();
}

// The job's drawing tools, released with it.
class CPrintTools {
 public:
  explicit CPrintTools(HDC dc) : m_dc(dc) {
    m_pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    font.lfHeight = MulDiv(12, GetDeviceCaps(dc, LOGPIXELSY), 72);
    font.lfWeight = 400;
    m_font = CreateFontIndirectW(&font);
  }
  ~CPrintTools() {
    if (m_pen) DeleteObject(m_pen);
    if (m_font) DeleteObject(m_font);
  }
  CPrintTools(const CPrintTools&) = delete;
  CPrintTools& operator=(const CPrintTools&) = delete;

  void Frame(const RECT& rect) const {
    const HGDIOBJ oldPen = SelectObject(m_dc, m_pen);
    const HGDIOBJ oldBrush = SelectObject(m_dc, GetStockObject(NULL_BRUSH));
    Rectangle(m_dc, rect.left, rect.top, rect.right, rect.bottom);
    SelectObject(m_dc, oldBrush);
    SelectObject(m_dc, oldPen);
  }
  void Name(const QString& name, RECT box) const {
    const HGDIOBJ oldFont = SelectObject(m_dc, m_font);
    SetTextColor(m_dc, RGB(0, 0, 0));
    SetBkMode(m_dc, TRANSPARENT);
    DrawTextW(m_dc, platform::WStr(name), -1, &box, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(m_dc, oldFont);
  }

 private:
  HDC m_dc;
  HPEN m_pen = nullptr;
  HFONT m_font = nullptr;
};

// ---- choosing -----------------------------------------------------------------------------------

// Whether there is a printer to print on; says why not when there is none.
bool HavePrinter(HWND owner) {
  DWORD printerCount = 0;
  if (!CountPrinters(&printerCount)) {
    PrinterWarning(owner, kStartFailed);
    return false;
  }
  if (printerCount == 0) {
    PrinterWarning(owner,
                   "Unfortunately, no installed printers were detected. Install a printer. Then save your Pagora "
                   "file, restart Pagora software, and try to print your file again.");
    return false;
  }
  return true;
}

// The printer the command line named (print mode 2).
struct CNamedPrinter {
  QString driver, device, port;
};

// The printer a job prints on, its context made, and the pages it prints.
struct CChosenPrinter {
  // False when the person cancelled the print dialog: nothing more is done or said.
  bool chosen = false;
  // The printer's name, and its context: empty when the printer did not open.
  QString printer;
  CPrinterDC dc;
  QString range;
};

// The print dialog's choice; its pages per sheet (and copies with them) kept in the settings.
CChosenPrinter ChooseInDialog(const CDocumentExports& exports, CWnd* owner, int pageCount) {
  CChosenPrinter chosen;
  CAppSettings& settings = AppSettings();
  CPrintDialogChoice choice;
  const auto run = exports.runPrintDialog;
  if (!run || run(owner, settings.printerCopies, pageCount, settings.printerPages, &choice) != IDOK) return chosen;
  chosen.chosen = true;
  if (choice.pagesPerSheet != settings.printerPages) {
    settings.printerPages = choice.pagesPerSheet;
    settings.printerCopies = choice.copies;
    settings.Save();
  }
  chosen.range = choice.pageRange;
  chosen.printer = choice.printer;
  const auto* devMode = choice.devMode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(choice.devMode.data());
  chosen.dc = CPrinterDC(CreateDCW(platform::WStr(choice.printer), platform::WStr(choice.printer),
                                   platform::WStr(choice.port), devMode));
  return chosen;
}

// The printer of the command line (mode 2) or the default one.
CChosenPrinter ChooseWithoutDialog(int mode, const CNamedPrinter& commandLine, const QString& range) {
  CChosenPrinter chosen;
  chosen.chosen = true;
  chosen.range = range;
  if (mode == 2) {
    chosen.printer = commandLine.device;
    chosen.dc = CPrinterDC(CreateDCW(platform::WStr(commandLine.driver), platform::WStr(commandLine.device),
                                     platform::WStr(commandLine.port), nullptr));
  } else {
    chosen.printer = DefaultPrinterName();
    if (!chosen.printer.isEmpty())
      chosen.dc = CPrinterDC(CreateDCW(nullptr, platform::WStr(chosen.printer), nullptr, nullptr));
  }
  return chosen;
}

// The printer of the mode: 0 or 4 the dialog's, 2 the command line's, any other the default one.
CChosenPrinter ChoosePrinter(const CDocumentExports& exports, CWnd* owner, int mode, const CNamedPrinter& commandLine,
                             int pageCount, const QString& range) {
  CChosenPrinter chosen = mode == 0 || mode == 4 ? ChooseInDialog(exports, owner, pageCount)
                                                 : ChooseWithoutDialog(mode, commandLine, range);
  // A printer of a server ("server:name") that did not open by its name opens by its port.
  QString port;
  const QString& printer = chosen.printer;
  if (chosen.chosen && !chosen.dc && printer.contains(u':') && FindPrinterPort(printer, &port))
    chosen.dc = CPrinterDC(CreateDCW(platform::WStr(printer), platform::WStr(printer), platform::WStr(port), nullptr));
  return chosen;
}

// ---- laying out ---------------------------------------------------------------------------------

// The sheets of a job: the printable sheet, its cells in order, and the pages in the range.
struct CPrintJobLayout {
  CPrintSheet sheet;
  std::vector<RECT> cells;
  std::vector<QString> names;
  int logPixelsY = 0;
  int PagesPerSheet() const { return static_cast<int>(cells.size()); }
};

CPrintJobLayout LayOutJob(HDC dc, IPageListModel* pages, const QString& range, int pagesPerSheet) {
  CPrintJobLayout layout;
  layout.sheet =
      ComputePrintSheet(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES), GetDeviceCaps(dc, LOGPIXELSX),
                        GetDeviceCaps(dc, LOGPIXELSY), GetDeviceCaps(dc, PHYSICALOFFSETX),
                        GetDeviceCaps(dc, PHYSICALOFFSETY));
  layout.cells = ComputePrintCells(layout.sheet.area, pagesPerSheet, layout.sheet.landscape);
  std::vector<bool> selected(static_cast<size_t>(pages->GetPageCount()), true);
  if (ParsePageRangeList(range, selected)) {
    std::vector<QString> all;
    pages->CopyPageNames(&all);
    for (size_t i = 0; i < all.size() && i < selected.size(); ++i)
      if (selected[i]) layout.names.push_back(all[i]);
  }
  layout.logPixelsY = GetDeviceCaps(dc, LOGPIXELSY);
  return layout;
}

// ---- rendering ----------------------------------------------------------------------------------

// The progress window of a job, shown from its first page to its end.
class CJobProgress {
 public:
  CJobProgress(CWnd* owner, int total) : m_dialog(owner), m_total(total) {
    m_dialog.Create();
    m_dialog.m_progress.SetRange32(0, total);
    m_dialog.m_progress.SetPos(0);
    m_dialog.CenterWindow(owner);
    m_dialog.ShowWindow(SW_SHOW);
  }
  ~CJobProgress() { m_dialog.DestroyWindow(); }
  CJobProgress(const CJobProgress&) = delete;
  CJobProgress& operator=(const CJobProgress&) = delete;

  void Show(int index) {
    m_dialog.m_progress.SetPos(index + 1);
    m_dialog.m_text.SetWindowText(Tr("Page %1 of %2").arg(index + 1).arg(m_total));
    m_dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }

 private:
  CPrintProgressDialog m_dialog;
  int m_total;
};

// One page in its cell: its bitmap stretched in, its frame and its name. A bitmap that cannot be
// made is said once a job (bitmapFailed) and leaves the cell empty.
void RenderPage(HDC dc, const CPrintTools& tools, INotePageModel* page, const RECT& cell, int logPixelsY,
                HWND owner, bool* bitmapFailed) {
  const LONG height = page ? page->GetPageHeight() : 0;
  const RECT fitted = FitPageInCell(cell, height);
  {
    const CPageBitmap bitmap(page, height);
    if (bitmap.IsValid()) {
      StretchBlt(dc, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top, bitmap.DC(), 0,
                 0, kPrintPageWidth, height, SRCCOPY);
      GdiFlush();
    } else if (!*bitmapFailed) {
      *bitmapFailed = true;
      PrinterWarning(owner, kStartFailed);
    }
  }
  tools.Frame(fitted);
  tools.Name(page ? page->GetPageTitle() : QString(), PageNameBox(cell, logPixelsY));
}

// The sheet's number, the sheet ended and, unless it was the last, the next one started; false
// when the printer refused either.
bool EndSheet(HDC dc, const RECT& numberBox, int sheetNumber, bool last) {
  RECT box = numberBox;
  DrawTextW(dc, platform::WStr(QString::number(sheetNumber + 1)), -1, &box, DT_LEFT | DT_TOP);
  if (EndPage(dc) <= 0) return false;
  return last || StartPage(dc) > 0;
}

// The job's pages onto its started first sheet; false when a sheet was refused.
bool RenderJob(HDC dc, const CPrintJobLayout& layout, IPageListModel* pages, CJobProgress& progress, HWND owner) {
  const int total = static_cast<int>(layout.names.size());
  const int pagesPerSheet = layout.PagesPerSheet();
  const CPrintTools tools(dc);
  bool bitmapFailed = false;
  for (int i = 0; i < total; ++i) {
    progress.Show(i);
    const RECT& cell = layout.cells[static_cast<size_t>(i) % layout.cells.size()];
    RenderPage(dc, tools, pages->GetPageModel(layout.names[static_cast<size_t>(i)]), cell, layout.logPixelsY,
               owner, &bitmapFailed);
    const bool last = i == total - 1;
    if (((i + 1) % pagesPerSheet == 0 || last) && !EndSheet(dc, layout.sheet.numberBox, i / pagesPerSheet, last))
      return false;
  }
  return true;
}

}  // namespace

void CMainWindow::PrintDocument(int mode, int fromPage, int toPage) {
  IPageListModel* pages = m_document ? m_document->GetPageListModel() : nullptr;
  if (!pages || !HavePrinter(m_hWnd)) return;
  const int pageCount = pages->GetPageCount();
  const CChosenPrinter printer =
      ChoosePrinter(m_exchange.exports, this, mode, CNamedPrinter{m_printerDriver, m_printerDevice, m_printerPort},
                    pageCount, PrintRangeText(mode, fromPage, toPage, pageCount));
  if (!printer.chosen) return;
  if (!printer.dc) {
    PrinterWarning(m_hWnd, "Unable to connect to the specified printer.");
    return;
  }
  const HDC dc = printer.dc.Get();
  const CPrintJobLayout layout = LayOutJob(dc, pages, printer.range, AppSettings().printerPages);
  DOCINFOW info;
  info.lpszDocName = platform::WStr(kViewerName);
  // A range that selects nothing is said, as a job that does not start is.
  if (layout.names.empty() || StartDocW(dc, &info) <= 0 || StartPage(dc) <= 0) {
    PrinterWarning(m_hWnd, kStartFailed);
    return;
  }
  CJobProgress progress(this, static_cast<int>(layout.names.size()));
  if (RenderJob(dc, layout, pages, progress, m_hWnd)) {
    EndDoc(dc);
  } else {
    AbortDoc(dc);
  }
}
