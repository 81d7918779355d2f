// The main window's printing: a printer chosen by the print mode, one, two, four or six pages a
// sheet, each page rendered at 800 units wide, stretched into its cell with a frame and its name,
// the sheets numbered, with the print progress window shown meanwhile.
//
// Rules: the whole job runs inside the call on the UI thread. Whatever keeps the job from
// printing is said (no printers, an unreadable printer list, a printer that does not open, a
// page range that selects nothing, a job that does not start); a page whose bitmap cannot be
// made is said once and leaves its cell empty. A sheet the printer refuses ends the job
// (AbortDoc). Only the pages per sheet and the copies outlive the call (in the settings).
#include <QFileInfo>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/page_bitmap.h"
#include "Source/Main Executable/print_layout.h"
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

}  // namespace

void CMainWindow::PrintDocument(int mode, int fromPage, int toPage) {
  IPageListModel* pages = m_document ? m_document->GetPageListModel() : nullptr;
  if (!pages) return;
  DWORD printerCount = 0;
  if (!CountPrinters(&printerCount)) {
    PrinterWarning(m_hWnd, kStartFailed);
    return;
  }
  if (printerCount == 0) {
    PrinterWarning(m_hWnd,
                   "Unfortunately, no installed printers were detected. Install a printer. Then save your Pagora "
                   "file, restart Pagora software, and try to print your file again.");
    return;
  }
  const int pageCount = pages->GetPageCount();
  QString range = PrintRangeText(mode, fromPage, toPage, pageCount);
  CAppSettings& settings = AppSettings();

  HDC dc = nullptr;
  QString printer, port;
  if (mode == 0 || mode == 4) {
    CPrintDialogChoice choice;
    const auto run = DocumentExports().runPrintDialog;
    if (!run || run(this, settings.printerCopies, pageCount, settings.printerPages, &choice) != IDOK) return;
    printer = choice.printer;
    port = choice.port;
    if (choice.pagesPerSheet != settings.printerPages) {
      settings.printerPages = choice.pagesPerSheet;
      settings.printerCopies = choice.copies;
      settings.Save();
    }
    range = choice.pageRange;
    const auto* devMode = choice.devMode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(choice.devMode.data());
    dc = CreateDCW(platform::WStr(printer), platform::WStr(printer), platform::WStr(port), devMode);
  } else if (mode == 2) {
    printer = m_printerDevice;
    dc = CreateDCW(platform::WStr(m_printerDriver), platform::WStr(m_printerDevice), platform::WStr(m_printerPort),
                   nullptr);
  } else {
    printer = DefaultPrinterName();
    if (!printer.isEmpty()) dc = CreateDCW(nullptr, platform::WStr(printer), nullptr, nullptr);
  }
  if (!dc && printer.contains(u':') && FindPrinterPort(printer, &port))
    dc = CreateDCW(platform::WStr(printer), platform::WStr(printer), platform::WStr(port), nullptr);
  if (!dc) {
    PrinterWarning(m_hWnd, "Unable to connect to the specified printer.");
    return;
  }

  const CPrintSheet sheet =
      ComputePrintSheet(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES), GetDeviceCaps(dc, LOGPIXELSX),
                        GetDeviceCaps(dc, LOGPIXELSY), GetDeviceCaps(dc, PHYSICALOFFSETX),
                        GetDeviceCaps(dc, PHYSICALOFFSETY));
  const std::vector<RECT> cells = ComputePrintCells(sheet.area, settings.printerPages, sheet.landscape);
  const int pagesPerSheet = static_cast<int>(cells.size());

  std::vector<bool> selected(static_cast<size_t>(pageCount), true);
  std::vector<QString> names;
  if (ParsePageRangeList(range, selected)) {
    std::vector<QString> all;
    pages->CopyPageNames(&all);
    for (size_t i = 0; i < all.size() && i < selected.size(); ++i)
      if (selected[i]) names.push_back(all[i]);
  }
  const int logPixelsY = GetDeviceCaps(dc, LOGPIXELSY);
  DOCINFOW info;
  info.lpszDocName = platform::WStr(kViewerName);
  // A range that selects nothing is said, as a job that does not start is.
  if (names.empty() || StartDocW(dc, &info) <= 0 || StartPage(dc) <= 0) {
    PrinterWarning(m_hWnd, kStartFailed);
    DeleteDC(dc);
    return;
  }

  CPrintProgressDialog progress(this);
  progress.Create();
  const int total = static_cast<int>(names.size());
  progress.m_progress.SetRange32(0, total);
  progress.m_progress.SetPos(0);
  progress.CenterWindow(this);
  progress.ShowWindow(SW_SHOW);

  bool good = true;
  bool bitmapFailed = false;
  {
    const CPrintTools tools(dc);
    for (int i = 0; i < total && good; ++i) {
      progress.m_progress.SetPos(i + 1);
      progress.m_text.SetWindowText(Tr("Page %1 of %2").arg(i + 1).arg(total));
      progress.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

      const RECT& cell = cells[static_cast<size_t>(i) % cells.size()];
      const int sheetNumber = i / pagesPerSheet;
      INotePageModel* page = pages->GetPageModel(names[static_cast<size_t>(i)]);
      const LONG height = page ? page->GetPageHeight() : 0;
      const RECT fitted = FitPageInCell(cell, height);
      {
        const CPageBitmap bitmap(page, height);
        if (bitmap.IsValid()) {
          StretchBlt(dc, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top, bitmap.DC(),
                     0, 0, kPrintPageWidth, height, SRCCOPY);
          GdiFlush();
        } else if (!bitmapFailed) {
          bitmapFailed = true;
          PrinterWarning(m_hWnd, kStartFailed);
        }
      }
      tools.Frame(fitted);
      tools.Name(page ? page->GetPageTitle() : QString(), PageNameBox(cell, logPixelsY));

      if ((i + 1) % pagesPerSheet == 0 || i == total - 1) {
        RECT box = sheet.numberBox;
        DrawTextW(dc, platform::WStr(QString::number(sheetNumber + 1)), -1, &box, DT_LEFT | DT_TOP);
        good = EndPage(dc) > 0;
        if (good && i < total - 1) good = StartPage(dc) > 0;
      }
    }
  }
  if (good) {
    EndDoc(dc);
  } else {
    AbortDoc(dc);
  }
  DeleteDC(dc);
  progress.DestroyWindow();
}
