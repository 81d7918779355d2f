// Printing (the sheet, its cells, the fit of a page, the page range, jobs on the test printer read
// back from their PDF with pdftoppm, and what stops a job) and mail (the messages CMapiMail hands
// to the mail program and the results it says).
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/mapi_mail.h"
#include "Source/Main Executable/print_layout.h"
#include "document/page_list.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "exchange/interfaces/document_exports.h"
#include "platform/mail/mapi.h"
#include "platform/print/printing.h"
#include "platform/ui/dialog.h"
#include "platform/ui/script.h"
#include "platform/win/process.h"
#include "support/environment.h"

namespace {

using platform::ui::CUiScript;

std::string Text(const RECT& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "}";
}
std::string Text(const std::vector<RECT>& rects) {
  std::string text;
  for (const RECT& r : rects) text += Text(r);
  return text;
}

QString TextOf(HWND window) {
  WCHAR text[4096] = {};
  ::GetWindowTextW(window, text, 4096);
  return QString::fromUtf16(text);
}

// The longest static text of a box.
QString BoxText(HWND box) {
  QString longest;
  // An id of 0 or below marks static text and leaves out the buttons, whose ids are positive, such
  // as IDOK. On equal lengths the first child wins, and a box without static text gives an empty
  // string.
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (::GetDlgCtrlID(child) <= 0 && TextOf(child).size() > longest.size()) longest = TextOf(child);
  return longest;
}

// Answers every box with OK and keeps its text.
struct CBoxTexts {
  // Queues one answer per expected box. Each answer captures this, so the object must stay where
  // it was built and outlive the boxes.
  explicit CBoxTexts(int count) {
    for (int i = 0; i < count; ++i)
      script.Dialog([this](HWND box) -> INT_PTR {
        texts.push_back(BoxText(box));
        return IDOK;
      });
  }
  CUiScript script;
  std::vector<QString> texts;
};

// Cells run row by row from the left: two pages are stacked on a portrait sheet and side by side
// on a landscape one, six go 2 by 3 or 3 by 2. Sizes are rounded down, so the last cell can stop
// short of the edge: six on portrait get (1300 - 2 * 100) / 3 = 366 down each, and the last row
// ends at 1398, not 1400.
TEST(PrintLayout, CellsOfEachPagesPerSheet) {
  const RECT portrait{100, 100, 1000, 1400};  // gaps 50 across, 100 down
  const RECT landscape{100, 100, 1400, 1000};  // gaps 72 across, 69 down
  const struct {
    int pages;
    bool wide;
    std::vector<RECT> cells;
  } cases[] = {
      {1, false, {{100, 100, 1000, 1400}}},
      {1, true, {{100, 100, 1400, 1000}}},
      {2, false, {{100, 100, 1000, 700}, {100, 800, 1000, 1400}}},
      {2, true, {{100, 100, 714, 1000}, {786, 100, 1400, 1000}}},
      {4, false, {{100, 100, 525, 700}, {575, 100, 1000, 700}, {100, 800, 525, 1400}, {575, 800, 1000, 1400}}},
      {4, true, {{100, 100, 714, 515}, {786, 100, 1400, 515}, {100, 584, 714, 999}, {786, 584, 1400, 999}}},
      {6, false,
       {{100, 100, 525, 466},
        {575, 100, 1000, 466},
        {100, 566, 525, 932},
        {575, 566, 1000, 932},
        {100, 1032, 525, 1398},
        {575, 1032, 1000, 1398}}},
      {6, true,
       {{100, 100, 485, 515},
        {557, 100, 942, 515},
        {1014, 100, 1399, 515},
        {100, 584, 485, 999},
        {557, 584, 942, 999},
        {1014, 584, 1399, 999}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(ComputePrintCells(c.wide ? landscape : portrait, c.pages, c.wide)), Text(c.cells)) << c.pages << c.wide;
  }
}

TEST(PrintLayout, SheetFitAndRange) {
  // The margin is an inch less what the printer cannot reach. Across, 100 - 25 = 75 is taken from
  // both sides of 1000, giving 75 to 925; down, 120 - 130 is negative and becomes 0. The number
  // box starts 10 pixels beyond the area's lower right corner, at 935 and 1410.
  const CPrintSheet sheet = ComputePrintSheet(1000, 1400, 100, 120, 25, 130);
  EXPECT_EQ(Text(sheet.area), Text(RECT{75, 0, 925, 1400}));  // the offset beyond an inch leaves no margin
  EXPECT_EQ(Text(sheet.numberBox), Text(RECT{935, 1410, 958, 1433}));
  EXPECT_FALSE(sheet.landscape);
  EXPECT_TRUE(ComputePrintSheet(1400, 1000, 100, 100, 0, 0).landscape);

  // Both results follow from a page 800 wide: at height 1200 the cell's height limits it, 800 *
  // 300 / 1200 = 200 wide with 100 left on each side; at height 400 the width does, 400 * 400 /
  // 800 = 200 high with 50 above and below.
  const RECT cell{0, 0, 400, 300};
  EXPECT_EQ(Text(FitPageInCell(cell, 1200)), Text(RECT{100, 0, 300, 300})) << "a tall page: full height, centred across";
  EXPECT_EQ(Text(FitPageInCell(cell, 400)), Text(RECT{0, 50, 400, 250})) << "a wide page: full width, centred down";

  // Only mode 3 uses the numbers. With 5 pages, a start outside 1 to 5 becomes 1 and an end
  // outside it becomes 5; an end before the start is then raised to it. So 9 to 2 gives 1-2, but 4
  // to 2 gives 4-4.
  const struct {
    int mode, from, to;
    QString range;
  } ranges[] = {{1, 0, 0, "1-5"}, {2, 3, 4, "1-5"}, {3, 0, 0, "1-5"},  {3, 9, 2, "1-2"},
                {3, 4, 2, "4-4"}, {3, 2, 99, "2-5"}, {3, 5, 5, "5-5"}, {3, 1, 1, "1-1"}};
  for (const auto& r : ranges) EXPECT_EQ(PrintRangeText(r.mode, r.from, r.to, 5), r.range) << r.mode << r.from << r.to;
}

// The print dialog as a test fills it in.
CPrintDialogChoice g_choice;
int g_dialogs = 0;
// Replaces exports.runPrintDialog. An empty printer name stands for Cancel and leaves *choice
// untouched, which is the state SetUp puts g_choice in.
INT_PTR FakePrintDialog(CWnd*, int, int, int, CPrintDialogChoice* choice) {
  ++g_dialogs;
  if (g_choice.printer.isEmpty()) return IDCANCEL;
  *choice = g_choice;
  return IDOK;
}

class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    exchange.exports = ClipboardDocumentExports();
    dir = QString::fromStdString(testing_support::MakeTempFolder("printing"));
    pdf = dir + "/job.pdf";
    // Hiding the system printers keeps jobs off real devices and leaves the test printer as the
    // one PrintDocument can find.
    platform::SetSystemPrintersHidden(true);
    platform::TestPrinter printer;
    printer.name = "Sheets";
    printer.pdfPath = pdf;
    // Matches the 72 that pdftoppm is given in Sheets, so one device pixel is one image pixel and
    // the rectangles from Layout can index the images directly.
    printer.resolution = 72;
    printer.isDefault = true;
    platform::AddTestPrinter(printer);
    frame = new CMainWindow(exchange);
    ASSERT_TRUE(frame->CreateFrame());
    g_choice = CPrintDialogChoice();
    g_dialogs = 0;
    // These settings are process-wide and PrintDocument writes to them, so TearDown puts the old
    // values back.
    savedPages = AppSettings().printerPages;
    savedCopies = AppSettings().printerCopies;
  }
  void TearDown() override {
    AppSettings().printerPages = savedPages;
    AppSettings().printerCopies = savedCopies;
    platform::RemoveTestPrinters();
    platform::SetSystemPrintersHidden(false);
    // The command-line test closes the frame itself, so the window may be gone by now.
    if (::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
  }
  // A current document of red pages.
  void RedDocument(int pages) {
    // An empty path makes a new document that has one page already, so the loop adds pages - 1,
    // each at the end.
    ASSERT_EQ(frame->SetDocument(frame->CreateDocumentFromFile(QString())), S_OK);
    auto* document = dynamic_cast<CPagoraDocument*>(frame->GetDocument());
    for (int i = 1; i < pages; ++i) document->GetPageListController()->AddPage(i);
    CPageListModel* list = document->GetNotePageListModel();
    // A COLORREF keeps red in its low byte, so 0x0000FF is the red that IsRed looks for.
    for (const QString& name : list->GetOrder()) list->GetNotePageModel(name)->SetBackgroundColor(0x0000FF);
  }
  // The sheets of the last job at the printer's resolution.
  std::vector<QImage> Sheets() {
    // Images of an earlier call are deleted first; otherwise a one-sheet job after a two-sheet one
    // would still count two.
    for (const QString& old : QDir(dir).entryList({"sheet-*.png"})) QFile::remove(dir + u'/' + old);
    if (!QFileInfo::exists(pdf)) return {};
    platform::CProcess reader;
    // pdftoppm writes sheet-1.png, sheet-2.png and so on, padding the numbers to equal width, so
    // sorting by name gives page order.
    EXPECT_TRUE(reader.Start({u"pdftoppm", u"-r", u"72", u"-png", pdf.toStdU16String(), (dir + "/sheet").toStdU16String()}));
    EXPECT_EQ(reader.Wait(30'000), WAIT_OBJECT_0);
    std::vector<QImage> sheets;
    for (const QString& name : QDir(dir).entryList({"sheet-*.png"}, QDir::Files, QDir::Name))
      sheets.push_back(QImage(dir + u'/' + name).convertToFormat(QImage::Format_RGB32));
    return sheets;
  }
  // The printer's sheet and cells, in the PDF's pixels (the device origin is the printable corner).
  struct CLayout {
    std::vector<RECT> fitted;
    RECT numberBox;
  };
  // Works out where the pages should land with the same functions the PrintLayout tests check, so
  // the job tests only have to check the drawing. Needs a current document, since the fit uses its
  // first page's height for every cell.
  CLayout Layout(int pagesPerSheet) {
    HDC dc = CreateDCW(nullptr, u"Sheets", nullptr, nullptr);
    const CPrintSheet sheet =
        ComputePrintSheet(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES), GetDeviceCaps(dc, LOGPIXELSX),
                          GetDeviceCaps(dc, LOGPIXELSY), GetDeviceCaps(dc, PHYSICALOFFSETX),
                          GetDeviceCaps(dc, PHYSICALOFFSETY));
    const int dx = GetDeviceCaps(dc, PHYSICALOFFSETX), dy = GetDeviceCaps(dc, PHYSICALOFFSETY);
    DeleteDC(dc);
    const LONG height = frame->GetDocument()->GetPageListModel()->GetPageModel(FirstPage())->GetPageHeight();
    CLayout layout;
    for (const RECT& cell : ComputePrintCells(sheet.area, pagesPerSheet, sheet.landscape)) {
      RECT r = FitPageInCell(cell, height);
      layout.fitted.push_back(RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy});
    }
    layout.numberBox = RECT{sheet.numberBox.left + dx, sheet.numberBox.top + dy, sheet.numberBox.right + dx,
                            sheet.numberBox.bottom + dy};
    return layout;
  }
  QString FirstPage() {
    QString name;
    frame->GetDocument()->GetPageListModel()->GetPageNameAt(0, &name);
    return name;
  }
  static bool IsRed(const QImage& sheet, const RECT& r) {
    const QColor c = sheet.pixelColor((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
  }
  // Pure red has a grey value of 87 and would count as ink, so the rectangle given must lie clear
  // of the red pages.
  static bool HasInk(const QImage& sheet, const RECT& r) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (qGray(sheet.pixel(x, y)) < 128) return true;
    return false;
  }

  CExchangeTables exchange;
  CMainWindow* frame = nullptr;
  QString dir, pdf;
  int savedPages = 0, savedCopies = 0;
};

TEST_F(Printing, SevenPagesAtSixASheetMakeTwoNumberedSheets) {
  RedDocument(7);
  AppSettings().printerPages = 6;
  frame->PrintDocument(1);
  const std::vector<QImage> sheets = Sheets();
  ASSERT_EQ(sheets.size(), 2u);
  const CLayout layout = Layout(6);
  ASSERT_EQ(layout.fitted.size(), 6u);
  for (const RECT& r : layout.fitted) EXPECT_TRUE(IsRed(sheets[0], r)) << Text(r);
  // Page 7 starts the second sheet, in its first cell; the other five cells must stay empty.
  EXPECT_TRUE(IsRed(sheets[1], layout.fitted[0]));
  for (size_t i = 1; i < layout.fitted.size(); ++i) EXPECT_FALSE(IsRed(sheets[1], layout.fitted[i])) << i;
  // The frame: black along the fitted rectangle's edge.
  const RECT& first = layout.fitted[0];
  // The limit is 80 because the red page itself has a grey value of 87; a limit of 128 would pass
  // without a frame.
  EXPECT_LT(qGray(sheets[0].pixel(first.left, (first.top + first.bottom) / 2)), 80);
  // The sheet numbers in their box.
  for (const QImage& sheet : sheets) EXPECT_TRUE(HasInk(sheet, layout.numberBox));
}

TEST_F(Printing, TheCurrentPageOnlyFillsTheFirstCellOfOneSheet) {
  RedDocument(3);
  AppSettings().printerPages = 4;
  const CLayout layout = Layout(4);
  for (int page : {1, 3}) {
    frame->PrintDocument(3, page, page);
    const std::vector<QImage> sheets = Sheets();
    ASSERT_EQ(sheets.size(), 1u) << page;
    EXPECT_TRUE(IsRed(sheets[0], layout.fitted[0])) << page;
    EXPECT_FALSE(IsRed(sheets[0], layout.fitted[1])) << page;
  }
}

TEST_F(Printing, TheDialogsChoiceIsPrintedAndItsPagesPerSheetKept) {
  RedDocument(2);
  AppSettings().printerPages = 6;
  AppSettings().printerCopies = 1;
  // Set after the frame was built, so the frame has to read this table itself, not a copy taken at
  // construction.
  exchange.exports.runPrintDialog = FakePrintDialog;
  frame->PrintDocument(0);  // cancelled: nothing
  EXPECT_EQ(g_dialogs, 1);
  EXPECT_FALSE(QFileInfo::exists(pdf));
  g_choice.printer = "Sheets";
  g_choice.pageRange = "2";
  g_choice.pagesPerSheet = 1;
  g_choice.copies = 3;
  frame->PrintDocument(0);
  EXPECT_EQ(AppSettings().printerPages, 1);
  EXPECT_EQ(AppSettings().printerCopies, 3);
  // Page 2 alone, one to a sheet, is in the PDF once even though three copies were asked for.
  EXPECT_EQ(Sheets().size(), 1u);
}

TEST_F(Printing, WhatStopsAJobIsSaid) {
  RedDocument(2);
  exchange.exports.runPrintDialog = FakePrintDialog;
  const QString startFailed = "Printer error.  Unable to start printing.";
  {
    // A range that selects no page of the document.
    CBoxTexts boxes(1);
    g_choice.printer = "Sheets";
    g_choice.pageRange = "5-9";
    frame->PrintDocument(0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].startsWith(startFailed)) << boxes.texts[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
  }
  {
    CBoxTexts boxes(1);
    g_choice.printer = "Nobody's printer";
    // A valid range, kept for the next block too, so that only the printer can be what stops these
    // two jobs.
    g_choice.pageRange = "1";
    frame->PrintDocument(0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].startsWith("Unable to connect to the specified printer."));
  }
  {
    // A printer that goes away during the job: the job is thrown away, nothing is said.
    platform::TestPrinter failing;
    failing.name = "Failing";
    failing.pdfPath = dir + "/failing.pdf";
    failing.failPages = true;
    platform::AddTestPrinter(failing);
    CBoxTexts boxes(0);
    g_choice.printer = "Failing";
    frame->PrintDocument(0);
    EXPECT_TRUE(boxes.script.Requests().empty());
    EXPECT_FALSE(QFileInfo::exists(dir + "/failing.pdf"));
  }
  {
    // With the system printers hidden as well, none is left. This block comes last because the
    // earlier ones need theirs.
    platform::RemoveTestPrinters();
    CBoxTexts boxes(1);
    frame->PrintDocument(1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].startsWith(
        "Unfortunately, no installed printers were detected. Install a printer. Then save your Pagora file, restart "
        "Pagora software, and try to print your file again."));
  }
}

TEST_F(Printing, PrintOnTheCommandLinePrintsAndEnds) {
  RedDocument(2);
  const QString path = dir + "/to print.pagora";
  ASSERT_EQ(frame->SaveDocument(path), S_OK);
  // As at start-up: the file is not the open one.
  ASSERT_EQ(frame->SetDocument(frame->CreateDocumentFromFile(QString())), S_OK);
  AppSettings().printerPages = 1;
  // Starts as true so that the false checked below must have been written by the call.
  bool opened = true;
  EXPECT_EQ(frame->ProcessCommandLine("/p " + path, &opened), E_ABORT);
  EXPECT_FALSE(opened);
  EXPECT_EQ(Sheets().size(), 2u);
  EXPECT_TRUE(frame->IsClosing());
  // The quit the close posted is not for the tests that follow.
  MSG msg;
  // PeekMessageW returns nonzero for WM_QUIT as well, unlike GetMessageW, so the loop takes it out
  // of the queue and ends when nothing is left.
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

class Mail : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new CMainWindow(exchange);
    ASSERT_TRUE(frame->CreateFrame());
  }
  void TearDown() override {
    if (::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
  }
  CExchangeTables exchange;
  CMainWindow* frame = nullptr;
};

TEST_F(Mail, TheTwoCommandsMessages) {
  platform::mail::CRecordingMailProvider provider;
  const QString path = QString::fromStdString(testing_support::MakeTempFolder("mail")) + "/lesson one.pagora";
  testing_support::WriteFile(path.toStdString(), "PK");
  frame->OnSubmitFeatureRequest();
  frame->MailDocument(path, "lesson one.pagora");
  ASSERT_EQ(provider.Messages().size(), 2u);
  const auto& feature = provider.Messages()[0];
  EXPECT_EQ(feature.subject, "Feature Request");
  ASSERT_EQ(feature.recipients.size(), 1u);
  EXPECT_EQ(feature.recipients[0].kind, MAPI_TO);
  EXPECT_EQ(feature.recipients[0].name, kFeatureRequestName);
  EXPECT_TRUE(feature.attachments.empty());
  const auto& document = provider.Messages()[1];
  EXPECT_EQ(document.subject, "KAVRA Pagora Document");
  EXPECT_TRUE(document.recipients.empty());
  ASSERT_EQ(document.attachments.size(), 1u);
  EXPECT_EQ(document.attachments[0].path, path);
  EXPECT_EQ(document.attachments[0].name, "lesson one.pagora");
}

TEST_F(Mail, RecipientsAndAttachmentsAreSetOnce) {
  CMapiMail mail(frame->GetSafeHwnd());
  const QString names[] = {"A", "B"};
  const QString addresses[] = {"SMTP:a@example.org", "SMTP:b@example.org"};
  mail.SetRecipients(names, nullptr, 2);
  // Names without addresses set nothing and do not use up the one chance: the next call still
  // takes effect, and the one after it, with a count of 1, is ignored.
  EXPECT_EQ(mail.Message().nRecipCount, 0u);
  mail.SetRecipients(names, addresses, 2);
  mail.SetRecipients(names, addresses, 1);
  ASSERT_EQ(mail.Message().nRecipCount, 2u);
  EXPECT_STREQ(mail.Message().lpRecips[1].lpszAddress, "SMTP:b@example.org");
  const QString files[] = {"\u00e9t\u00e9.pagora"};
  mail.SetAttachments(files, files, 1);
  mail.SetAttachments(names, addresses, 2);
  ASSERT_EQ(mail.Message().nFileCount, 1u);
  // In MAPI a position of -1 means the attachment has no place of its own in the message text.
  EXPECT_EQ(mail.Message().lpFiles[0].nPosition, static_cast<ULONG>(-1));
  // U+00E9 is the single byte E9 in the Western ANSI code page; UTF-8 would give C3 A9.
  EXPECT_STREQ(mail.Message().lpFiles[0].lpszFileName, "\xe9t\xe9.pagora") << "ANSI text";
}

TEST_F(Mail, OnlyAFailureOfTheMailSystemIsSaid) {
  const struct {
    ULONG result;
    QString text;  // empty: nothing said
  } cases[] = {
      {SUCCESS_SUCCESS, {}},
      {MAPI_USER_ABORT, {}},
      {MAPI_E_LOGIN_FAILURE, {}},
      {MAPI_E_FAILURE, "There was an error when connecting to the mail system.MAPI error returned was 2."},
      {MAPI_E_ATTACHMENT_NOT_FOUND, "There was an error when connecting to the mail system.MAPI error returned was 11."},
  };
  for (const auto& c : cases) {
    // The message is recorded whatever result the provider returns, so one is expected in the
    // failing cases too.
    platform::mail::CRecordingMailProvider provider(c.result);
    CBoxTexts boxes(c.text.isEmpty() ? 0 : 1);
    frame->OnSubmitFeatureRequest();
    EXPECT_EQ(provider.Messages().size(), 1u);
    EXPECT_EQ(boxes.script.Requests().size(), c.text.isEmpty() ? 0u : 1u) << c.result;
    if (!c.text.isEmpty() && !boxes.texts.empty()) EXPECT_EQ(boxes.texts[0], c.text);
  }
  // The recording providers are out of scope here, so this part runs only where no mail system
  // exists; elsewhere the command would hand a real message to it.
  if (!platform::mail::MailSystemPresent()) {
    CBoxTexts boxes(1);
    frame->OnSubmitFeatureRequest();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "There was an error when connecting to the mail system.\nUnable to load MAPI32.DLL");
  }
}

}  // namespace
