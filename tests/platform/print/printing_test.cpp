// Printers: the list and its buffer rules, the default printer, and jobs on the test printer read
// back from its PDF with pdftoppm.
#include "platform/print/printing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include "platform/win/errors.h"
#include "platform/win/gdi.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "support/environment.h"

namespace {

using platform::QStr;
using platform::WStr;

// At 72 dots per inch one device pixel is one point, which keeps the expected page sizes easy to
// work out. With failPages set, EndPage reports failure.
platform::TestPrinter Printer(const QString& name, const QString& pdf, bool isDefault = false, bool failPages = false) {
  platform::TestPrinter p;
  p.name = name;
  p.pdfPath = pdf;
  p.resolution = 72;
  p.isDefault = isDefault;
  p.failPages = failPages;
  return p;
}

// Every test starts with exactly two printers, Plain and then Sheets, the default. Tests rely on
// this order and count, so a printer added here changes the expected lists.
class Printing : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = QString::fromStdString(testing_support::MakeTempFolder("print"));
    // The machine's own printers would otherwise enter the lists and could be the default, making
    // results depend on where the test runs.
    platform::SetSystemPrintersHidden(true);
    platform::AddTestPrinter(Printer("Plain", m_dir + "/plain.pdf"));
    platform::AddTestPrinter(Printer("Sheets", m_dir + "/sheets.pdf", true));
  }
  void TearDown() override {
    platform::RemoveTestPrinters();
    platform::SetSystemPrintersHidden(false);
  }

  // The job's pages as pictures (pdftoppm at 36 dots per inch).
  std::vector<QImage> ReadBack(const QString& pdf) {
    // Needs pdftoppm on the path. Page files stay in the folder, so a second call in the same test
    // could also pick up pages of the first.
    platform::CProcess p;
    const QString prefix = m_dir + "/page";
    EXPECT_TRUE(p.Start({u"pdftoppm", u"-r", u"36", u"-png", platform::U16(pdf), platform::U16(prefix)}));
    EXPECT_EQ(p.Wait(30'000), WAIT_OBJECT_0);
    std::vector<QImage> pages;
    // pdftoppm pads page numbers to equal length, so name order is page order.
    for (const QString& name : QDir(m_dir).entryList({"page-*.png"}, QDir::Files, QDir::Name)) {
      pages.push_back(QImage(m_dir + "/" + name).convertToFormat(QImage::Format_RGB32));
    }
    return pages;
  }

  QString m_dir;
};

TEST_F(Printing, ListsThePrintersWithTheSpoolersBufferRules) {
  // The 7 is there to be overwritten: a call that fails for lack of room must still set the count
  // to 0.
  DWORD needed = 0, returned = 7;
  EXPECT_FALSE(
      EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(returned, 0u);
  // The size covers the two records and their texts, so it must exceed the records alone.
  ASSERT_GT(needed, 2 * sizeof(PRINTER_INFO_2W));
  // One byte too few must fail as a whole, not deliver the one printer that would fit.
  std::vector<BYTE> small(needed - 1);
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, small.data(), needed - 1, &needed, &returned));

  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 2u);
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  EXPECT_EQ(QStr(info[0].pPrinterName), "Plain");
  EXPECT_EQ(QStr(info[1].pPrinterName), "Sheets");
  EXPECT_EQ(info[0].Attributes & PRINTER_ATTRIBUTE_DEFAULT, 0u);
  EXPECT_NE(info[1].Attributes & PRINTER_ATTRIBUTE_DEFAULT, 0u);
  // Every text lies inside the caller's buffer, after the records.
  const auto* end = buffer.data() + buffer.size();
  for (LPWSTR text : {info[0].pPortName, info[1].pDriverName, info[1].pLocation}) {
    ASSERT_NE(text, nullptr);
    EXPECT_GE(reinterpret_cast<BYTE*>(text), buffer.data() + 2 * sizeof(PRINTER_INFO_2W));
    EXPECT_LT(reinterpret_cast<BYTE*>(text), end);
  }

  // Level 5 has a different record, so its size is asked for afresh rather than reused from level
  // 2.
  ASSERT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &returned));
  std::vector<BYTE> five(needed);
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, five.data(), needed, &needed, &returned));
  EXPECT_EQ(QStr(reinterpret_cast<PRINTER_INFO_5W*>(five.data())[1].pPrinterName), "Sheets");

  WCHAR name[4];
  // "Sheets" has 6 characters and needs 7 with its terminator, so 4 is too small and the call
  // writes 7 back into size.
  DWORD size = 4;
  EXPECT_FALSE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(size, 7u) << "the size in characters, terminator counted";
  WCHAR full[16];
  size = 16;
  ASSERT_TRUE(GetDefaultPrinterW(full, &size));
  EXPECT_EQ(QStr(full), "Sheets");

  EXPECT_EQ(CreateDCW(nullptr, u"Nobody's printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  // With no printers left there is no default, which is a failure, while listing them succeeds
  // with a count of 0.
  platform::RemoveTestPrinters();
  size = 16;
  EXPECT_FALSE(GetDefaultPrinterW(full, &size));
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned));
  EXPECT_EQ(returned, 0u);
}

TEST_F(Printing, TheEnvironmentNamesTheDefaultPrintersPdf) {
  // Sheets would otherwise remain the default and hide whether the printer from the environment
  // becomes it.
  platform::RemoveTestPrinters();
  const QString pdf = m_dir + "/environment.pdf";
  struct Case {
    const char* value;
    bool added;
  };
  // The value only chooses between unsetting the variable and setting it to the PDF's path; it is
  // never itself put into the environment.
  for (const Case& c : {Case{"", false}, Case{"set", true}}) {
    if (*c.value)
      qputenv("PAGORA_TEST_PRINTER_PDF", pdf.toLocal8Bit());
    else
      qunsetenv("PAGORA_TEST_PRINTER_PDF");
    EXPECT_EQ(platform::AddTestPrinterFromEnvironment(), c.added) << c.value;
  }
  // Cleared before the first ASSERT, which could leave the test early and pass the variable on to
  // later tests.
  qunsetenv("PAGORA_TEST_PRINTER_PDF");
  WCHAR name[64];
  DWORD size = 64;
  ASSERT_TRUE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(QStr(name), "PDF Test Printer");
  HDC dc = CreateDCW(nullptr, name, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW info;
  ASSERT_GT(StartDocW(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  EXPECT_EQ(ReadBack(pdf).size(), 1u) << "the job went to the file the environment named";
}

TEST_F(Printing, ATwoPageJobReachesTheTestPrintersPagesPixelForPixel) {
  HDC hdc = CreateDCW(u"Sheets", u"Sheets", u"PDF:", nullptr);
  ASSERT_NE(hdc, nullptr);
  EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), 72);
  // A4 at 72 dots per inch, a quarter inch margin on every side.
  EXPECT_EQ(GetDeviceCaps(hdc, PHYSICALWIDTH), 595);
  EXPECT_EQ(GetDeviceCaps(hdc, PHYSICALOFFSETX), 18);
  EXPECT_EQ(GetDeviceCaps(hdc, PHYSICALOFFSETY), 18);
  const int width = GetDeviceCaps(hdc, HORZRES), height = GetDeviceCaps(hdc, VERTRES);
  // The printable width is the paper less both margins: 595 - 2 * 18 = 559.
  EXPECT_EQ(width, 595 - 36);
  EXPECT_GT(height, width);

  DOCINFOW info;
  info.lpszDocName = u"Two pages";
  ASSERT_GT(StartDocW(hdc, &info), 0);
  EXPECT_EQ(StartDocW(hdc, &info), SP_ERROR) << "one job at a time";
  // Different colours on opposite halves show up swapped pages, a mirrored page, or one page's
  // drawing carried over to the next.
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 0, 255)};
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(StartPage(hdc), 0);
    // The left half of page 1, the right half of page 2.
    RECT half{page == 0 ? 0 : width / 2, 0, page == 0 ? width / 2 : width, height};
    HBRUSH brush = CreateSolidBrush(colours[page]);
    FillRect(hdc, &half, brush);
    DeleteObject(brush);
    ASSERT_GT(EndPage(hdc), 0);
  }
  ASSERT_GT(EndDoc(hdc), 0);
  DeleteDC(hdc);
  // Once EndDoc has returned, no partial file may remain beside the finished PDF.
  EXPECT_FALSE(QFile::exists(m_dir + "/sheets.pdf.part"));

  const std::vector<QImage> pages = ReadBack(m_dir + "/sheets.pdf");
  ASSERT_EQ(pages.size(), 2u);
  for (int page = 0; page < 2; ++page) {
    const QImage& image = pages[page];
    // 595 pixels at 72 dots per inch become 297.5 at 36, rounded up to 298.
    ASSERT_EQ(image.width(), 298) << "half the resolution of the job";
    const int y = image.height() / 2;
    const QRgb filled = QColor(page == 0 ? Qt::red : Qt::blue).rgb();
    // The samples lie at x = 74 and 223. The margin is 9 pixels wide here and the halves meet near
    // 148, so both are far from any blurred edge, while x = 2 is inside the margin.
    const QRgb left = image.pixel(image.width() / 4, y), right = image.pixel(image.width() * 3 / 4, y);
    EXPECT_EQ(page == 0 ? left : right, filled) << "page " << page + 1;
    EXPECT_EQ(page == 0 ? right : left, qRgb(255, 255, 255)) << "page " << page + 1;
    EXPECT_EQ(image.pixel(2, y), qRgb(255, 255, 255)) << "the margin stays blank";
  }
}

TEST_F(Printing, AnAbortedOrFailedJobLeavesNoPages) {
  // Plain finishes its page and is then aborted; Gone fails at EndPage. Both must end with
  // AbortDoc succeeding and no job left for EndDoc to close.
  platform::AddTestPrinter(Printer("Gone", m_dir + "/gone.pdf", false, true));
  for (const QString& name : {QString("Plain"), QString("Gone")}) {
    HDC hdc = CreateDCW(nullptr, WStr(name), nullptr, nullptr);
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(StartPage(hdc), SP_ERROR) << "no page before the job";
    ASSERT_GT(StartDocW(hdc, nullptr), 0);
    ASSERT_GT(StartPage(hdc), 0);
    const int ended = EndPage(hdc);
    EXPECT_EQ(ended > 0, name == "Plain");
    EXPECT_GT(AbortDoc(hdc), 0);
    EXPECT_EQ(EndDoc(hdc), SP_ERROR);
    DeleteDC(hdc);
  }
  // The folder must be completely empty, so neither a PDF nor a partial file is allowed.
  EXPECT_TRUE(QDir(m_dir).entryList(QDir::Files).isEmpty());

  // Landscape through the device mode.
  DEVMODEW mode;
  // dmFields says which members count; only the orientation is marked here. The lower-case "plain"
  // also shows that printer names match regardless of case.
  mode.dmFields = DM_ORIENTATION;
  mode.dmOrientation = DMORIENT_LANDSCAPE;
  HDC hdc = CreateDCW(nullptr, u"plain", nullptr, &mode);
  ASSERT_NE(hdc, nullptr);
  EXPECT_GT(GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, VERTRES));
  DeleteDC(hdc);
}

TEST_F(Printing, PrinterHandlesReadAndWriteTheDeviceMode) {
  platform::TestPrinter driver = Printer("Driver", m_dir + "/driver.pdf");
  // The driver's private block follows the 220 bytes of DEVMODEW, giving 220 + 16 = 236 bytes,
  // with the first private byte at mode[220].
  driver.driverBlock.assign(16, 0x5A);
  driver.driverVersion = 0x321;
  driver.dataTypes << "OWNTYPE";
  platform::AddTestPrinter(driver);

  HANDLE printer = nullptr;
  EXPECT_FALSE(OpenPrinterW(u"Missing", &printer, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  // The printer name is valid here, so the refusal comes from the data type alone.
  PRINTER_DEFAULTSW wrongType{const_cast<LPWSTR>(u"OTHER"), nullptr, PRINTER_ALL_ACCESS};
  EXPECT_FALSE(OpenPrinterW(u"driver", &printer, &wrongType));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATATYPE);

  // Read access: the size, the settings with the driver's block; no write back.
  ASSERT_TRUE(OpenPrinterW(u"driver", &printer, nullptr));
  // Mode 0 asks only for the size to allocate, which includes the driver's block.
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0), 220 + 16);
  std::vector<BYTE> mode(236);
  auto* dm = reinterpret_cast<DEVMODEW*>(mode.data());
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, dm, nullptr, DM_OUT_BUFFER), 1);
  EXPECT_EQ(dm->dmDriverVersion, 0x321);
  EXPECT_EQ(dm->dmDriverExtra, 16);
  EXPECT_EQ(mode[220], 0x5A);
  EXPECT_EQ(QStr(dm->dmDeviceName), QString("Driver"));
  // This change stays in the caller's buffer. The same buffer is refused now and written later
  // through a handle with full access.
  dm->dmOrientation = DMORIENT_LANDSCAPE;
  EXPECT_LT(DocumentPropertiesW(nullptr, printer, nullptr, nullptr, dm, DM_IN_BUFFER | DM_UPDATE), 0);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // No property sheet: cancelled, nothing changed.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, dm, dm, DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER), 2);
  EXPECT_TRUE(ClosePrinter(printer));
  EXPECT_FALSE(ClosePrinter(printer));

  // Full access with the printer's data type: the settings become the printer's own.
  PRINTER_DEFAULTSW own{const_cast<LPWSTR>(u"OWNTYPE"), nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(u"Driver", &printer, &own));
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, nullptr, dm, DM_IN_BUFFER | DM_UPDATE), 1);
  ClosePrinter(printer);
  // Exactly one write: neither the refused update nor the cancelled prompt may have counted.
  EXPECT_EQ(platform::TestPrinterDevModeWrites("Driver"), 1);
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(platform::TestPrinterDevMode("Driver").data())->dmOrientation,
            DMORIENT_LANDSCAPE);
}

}  // namespace
