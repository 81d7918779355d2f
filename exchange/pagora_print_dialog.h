// The viewer's print dialog (template 738): one of the machine's printers, its driver's property
// sheet, all pages or a page list, pages per sheet (pages, or handouts of 2, 4 or 6 pages a
// sheet, with their layout icons), copies and colour. It does not print: after IDOK the caller
// reads the printer, its device mode (valid while the dialog lives), the page range, pages per
// sheet and copies, and runs the printing itself.
//
// Rules: the dialog owns the device mode of the printer shown, made afresh whenever another
// printer is chosen (the driver's size plus 100 bytes, zero-filled first); copies come back in
// 1..100 (anything else typed becomes 1) and travel in the device mode with the colour choice; an
// invalid page list keeps the dialog open. The up-down arrows of the copies box are left out: the
// window layer has no such control yet, and the typed number is what counts. UI thread only.
#pragma once

#include <QString>
#include <vector>

#include "platform/print/printing.h"
#include "platform/ui/dialog.h"

inline constexpr UINT kPrintDialogTemplateId = 738;

// The default printer's name; empty when there is none.
QString GetDefaultPrinterName();
// The default printer's name into the buffer of that many characters; false when there is none
// or it does not fit.
bool QueryDefaultPrinter(WCHAR* buffer, DWORD size);

struct PrinterEntry {
  QString name;
  QString port;
  QString comment;
};

// Registers template 738 with the program's resources (once; later calls do nothing).
void RegisterPrintDialogTemplate();

class CPagoraPrintDialog : public CDialog {
 public:
  CPagoraPrintDialog(int copies, int pageCount, int pagesPerSheet, CWnd* parent = nullptr);
  ~CPagoraPrintDialog() override;

  // What the caller reads after IDOK.
  const PrinterEntry& CurrentPrinter() const { return m_current; }
  DEVMODEW* GetDevMode() { return m_devMode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(m_devMode.data()); }
  const QString& PageRange() const { return m_pageRange; }
  int PagesPerSheet() const { return m_pagesPerSheet; }
  int Copies() const { return m_copies; }
  bool IsLandscape() const { return m_landscape; }
  // The resource number of the layout icon shown.
  WORD LayoutIcon() const { return m_layoutIconId; }
  const std::vector<PrinterEntry>& Printers() const { return m_printers; }

 protected:
  void DoDataExchange();
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

  void OnPrinterChanged();
  void OnPrintWhatChanged();
  void OnAllPages();
  void OnPageRange();
  void OnProperties();
  void OnColorClicked();
  void UpdatePrinterInfo();

 private:
  void FillPrinters();
  void SetColorBox(bool ticked, bool enabled);

  int m_copies;
  int m_pageCount;
  int m_pagesPerSheet;
  std::vector<PrinterEntry> m_printers;
  PrinterEntry m_current;
  std::vector<BYTE> m_devMode;  // empty: none
  QString m_pageRange;
  bool m_landscape = false;
  WORD m_layoutIconId = 0;
  HICON m_icon = nullptr;  // the layout icon the control shows, ours to destroy
  // The member controls (DoDataExchange).
  HWND m_printerList = nullptr, m_printWhat = nullptr, m_copiesBox = nullptr, m_layoutIcon = nullptr,
       m_typeText = nullptr, m_commentText = nullptr, m_rangeBox = nullptr, m_colorBox = nullptr;
};
