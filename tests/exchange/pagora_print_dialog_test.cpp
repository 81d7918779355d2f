// The print dialog on the offscreen platform, worked through the test script: its state for no,
// one and several printers, the colour box by the printer's device mode, pages per sheet with
// their icons, the page range and copies, the driver's property sheet, and what reaches the job.
#include "exchange/pagora_print_dialog.h"

#include <QFile>
#include <functional>
#include <optional>

#include "platform/ui/artwork.h"
#include "platform/ui/controls.h"
#include "platform/ui/script.h"
#include "platform/win/resources.h"
#include "platform/win/text.h"
#include "support/environment.h"
#include "support/ui_test.h"

namespace {

using platform::ui::CUiScript;

// Reads at most 255 characters; a longer text comes back cut off.
QString Text(HWND dialog, int id) {
  WCHAR text[256] = {};
  GetDlgItemTextW(dialog, id, text, 256);
  return platform::QStr(text);
}
// Gives -1 (CB_ERR) when no entry is selected, which the tests for missing and unreadable printers
// check.
int Selected(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)); }
int Count(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0)); }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
// Sends only the notification a button would send to its dialog. The button's own state does not
// change, so a test that needs a box or radio button in a certain state must set it itself.
void Click(HWND dialog, int id) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
// CB_SETCURSEL does not notify the parent, so CBN_SELCHANGE is sent by hand; without it the dialog
// would not react to the new entry.
void Choose(HWND dialog, int id, int index) {
  SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
void Type(HWND dialog, int id, const QString& text) { SetDlgItemTextW(dialog, id, platform::WStr(text)); }

class PrintDialog : public testing_support::UiTest {
 protected:
  // The static makes the artwork registration run once per process, however many tests use the
  // fixture. Hiding the system's printers keeps the counts and the default independent of the
  // machine the tests run on.
  void SetUp() override {
    static const bool artwork = (platform::ui::RegisterArtwork(GetModuleHandleW(nullptr)), true);
    (void)artwork;
    platform::RemoveTestPrinters();
    platform::SetSystemPrintersHidden(true);
  }
  // Both settings reach beyond this fixture, so they are undone here for the tests that follow.
  void TearDown() override {
    platform::RemoveTestPrinters();
    platform::SetSystemPrintersHidden(false);
    UiTest::TearDown();
  }
  // Only queues the printer; Run installs it, so its fields must be set before Run. The reference
  // points into a vector and may dangle after the next Add, so finish with one printer before
  // adding another.
  platform::TestPrinter& Add(const QString& name, bool isDefault = false) {
    platform::TestPrinter printer;
    printer.name = name;
    printer.pdfPath = folder + u'/' + name + QStringLiteral(".pdf");
    printer.comment = name + QStringLiteral(" comment");
    printer.isDefault = isDefault;
    pending.push_back(printer);
    return pending.back();
  }
  // Leaves the queue filled, so each Run installs the same printers again. Loops that run several
  // dialogs therefore call RemoveTestPrinters first, and clear pending too when the printers
  // change.
  void Install() {
    for (const platform::TestPrinter& p : pending) platform::AddTestPrinter(p);
  }
  // Runs the dialog; the action works it and answers how it ends (unless it ended itself).
  INT_PTR Run(CPagoraPrintDialog& dialog, std::function<INT_PTR(HWND)> action, CUiScript* script = nullptr) {
    Install();
    // A script is made only when the caller passes none, and it has to live until DoModal returns.
    // Tests that look at the requests afterwards pass their own.
    std::optional<CUiScript> own;
    if (!script) own.emplace();
    CUiScript& s = script ? *script : *own;
    s.Dialog(std::move(action));
    return dialog.DoModal();
  }
  QString folder = QString::fromStdString(testing_support::MakeTempFolder("print"));
  std::vector<platform::TestPrinter> pending;
};

TEST_F(PrintDialog, NoPrinterLeavesTheListEmptyWithoutADeviceMode) {
  CPagoraPrintDialog dialog(1, 3, 1);
  // The value the action returns becomes the result of the dialog, so IDCANCEL comes back from
  // DoModal.
  EXPECT_EQ(Run(dialog,
                [&](HWND d) {
                  EXPECT_EQ(Count(d, 1452), 0);
                  EXPECT_EQ(Selected(d, 1452), -1);
                  EXPECT_EQ(dialog.GetDevMode(), nullptr);
                  EXPECT_TRUE(Text(d, 1459).isEmpty());
                  return IDCANCEL;
                }),
            IDCANCEL);
}

TEST_F(PrintDialog, ThePrintersAreListedAndTheDefaultOneIsChosen) {
  struct Case {
    std::vector<QString> printers;
    QString defaultName;  // empty: none
    int selected;
  };
  // A default printer is selected wherever it stands in the list; with no default the first entry
  // is taken.
  const Case cases[] = {
      {{QStringLiteral("Only")}, {}, 0},
      {{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")}, QStringLiteral("Second"), 1},
      {{QStringLiteral("First"), QStringLiteral("Second")}, {}, 0}};
  for (const Case& c : cases) {
    platform::RemoveTestPrinters();
    pending.clear();
    // An empty default name matches none of the printers, so the cases without one mark none as
    // default.
    for (const QString& name : c.printers) Add(name, name == c.defaultName);
    CPagoraPrintDialog dialog(1, 3, 1);
    Run(dialog, [&](HWND d) {
      EXPECT_EQ(Count(d, 1452), static_cast<int>(c.printers.size()));
      EXPECT_EQ(Selected(d, 1452), c.selected);
      // The list keeps the order in which the printers were added, so the selected index also
      // finds the expected name.
      const QString chosen = c.printers[static_cast<size_t>(c.selected)];
      EXPECT_EQ(Text(d, 1459), chosen);
      EXPECT_EQ(Text(d, 1460), chosen + QStringLiteral(" comment"));
      EXPECT_EQ(dialog.CurrentPrinter().port, QStringLiteral("PDF:"));
      EXPECT_NE(dialog.GetDevMode(), nullptr);
      EXPECT_TRUE(Checked(d, 1453)) << "All";
      EXPECT_FALSE(Enabled(d, 1457)) << "the page list waits for Pages";
      EXPECT_EQ(Text(d, 1557), QStringLiteral("1"));
      // Another printer: a new device mode, its texts.
      if (c.printers.size() > 1) {
        Choose(d, 1452, 0);
        EXPECT_EQ(Text(d, 1459), c.printers[0]);
      }
      return IDCANCEL;
    });
  }
}

TEST_F(PrintDialog, TheColourBoxFollowsThePrintersDeviceMode) {
  struct Case {
    int bits;
    bool colorField;
    int devModeSize;
    bool ticked, enabled;
    bool haveMode;
  };
  // The box is ticked for 24 bits and unticked for 1 bit, and it can be changed only if the device
  // mode also has the colour field. In the last case a size of 200 leaves no device mode, and the
  // box stays ticked and enabled.
  const Case cases[] = {{24, true, 0, true, true, true},
                        {24, false, 0, true, false, true},
                        {1, false, 0, false, false, true},
                        {1, true, 0, false, false, true},
                        {24, true, 200, true, true, false}};
  for (const Case& c : cases) {
    platform::RemoveTestPrinters();
    pending.clear();
    platform::TestPrinter& p = Add(QStringLiteral("Colour"));
    p.bitsPerPixel = c.bits;
    p.colorField = c.colorField;
    p.devModeSize = c.devModeSize;
    CPagoraPrintDialog dialog(1, 3, 1);
    Run(dialog, [&](HWND d) {
      EXPECT_EQ(Checked(d, 1462), c.ticked) << c.bits << c.colorField << c.devModeSize;
      EXPECT_EQ(Enabled(d, 1462), c.enabled) << c.bits << c.colorField << c.devModeSize;
      EXPECT_EQ(dialog.GetDevMode() != nullptr, c.haveMode);
      // The last case is enabled but has no device mode, so dereferencing it below would crash.
      if (c.enabled && c.haveMode) {
        Click(d, 1462);  // an auto check box: the click has unticked it
        // Click leaves the box as it is, so it is unticked by hand; the Click after it then makes
        // the dialog read the new state and set monochrome.
        SendDlgItemMessageW(d, 1462, BM_SETCHECK, BST_UNCHECKED, 0);
        Click(d, 1462);
        EXPECT_EQ(dialog.GetDevMode()->dmColor, DMCOLOR_MONOCHROME);
      }
      return IDCANCEL;
    });
  }
}

TEST_F(PrintDialog, PrintersThatCannotBeReadLeaveNoDeviceMode) {
  // Each flag is set in the same statement as its Add, before the next one can move the vector.
  // Away becomes entry 0, and Broken becomes entry 1 and the default.
  Add(QStringLiteral("Away")).openFails = true;
  Add(QStringLiteral("Broken"), true).readFails = true;
  CPagoraPrintDialog dialog(1, 3, 1);
  CUiScript script;
  Run(
      dialog,
      [&](HWND d) {
        // The default one cannot give its settings: nothing stays selected.
        EXPECT_EQ(Selected(d, 1452), -1);
        EXPECT_TRUE(dialog.CurrentPrinter().name.isEmpty());
        EXPECT_EQ(dialog.GetDevMode(), nullptr);
        // One that does not open: the texts show it, there is no device mode, and Properties warns.
        Choose(d, 1452, 0);
        EXPECT_EQ(Text(d, 1459), QStringLiteral("Away"));
        EXPECT_EQ(dialog.GetDevMode(), nullptr);
        EXPECT_TRUE(Checked(d, 1462));
        // Without a device mode there is nothing for the property sheet to edit, so the button
        // opens a warning, which the script records as a further request.
        Click(d, 1451);
        return IDCANCEL;
      },
      &script);
  // Request 0 is the print dialog and request 1 the warning. The assertion stops the test here if
  // the second is absent, since it is indexed next.
  ASSERT_EQ(script.Requests().size(), 2u);
  // The warning box (the program's own message box dialog).
  EXPECT_EQ(script.Requests()[1].caption, QStringLiteral("KAVRA Pagora Interactive Viewer"));
}

TEST_F(PrintDialog, PagesPerSheetPickTheirIconsAndTheSheetTurnsThem) {
  platform::TestPrinter& p = Add(QStringLiteral("Turning"));
  // Plays the driver's sheet: it changes the mode in place, and true stands for the user accepting
  // it.
  p.propertySheet = [](DEVMODEW* mode) {
    mode->dmFields |= DM_ORIENTATION;
    mode->dmOrientation = DMORIENT_LANDSCAPE;
    mode->dmCopies = 7;
    return true;
  };
  struct Case {
    int given, entry, kept;
    WORD portrait, landscape;
  };
  // The entries 0 to 3 stand for 1, 2, 4 and 6 pages. Three is not on offer, so the dialog takes
  // entry 3 and keeps 6. Each count has one icon for portrait and one for landscape.
  for (const Case& c : {Case{1, 0, 1, 5909, 5915}, Case{2, 1, 2, 5910, 5914}, Case{4, 2, 4, 5911, 5913},
                        Case{6, 3, 6, 739, 5912}, Case{3, 3, 6, 739, 5912}}) {
    // Only the installed printers go; the queued one stays in pending, and Run installs it afresh
    // for the next case.
    platform::RemoveTestPrinters();
    CPagoraPrintDialog dialog(1, 3, c.given);
    Run(dialog, [&](HWND d) {
      EXPECT_EQ(Selected(d, 1455), c.entry) << c.given;
      EXPECT_EQ(dialog.PagesPerSheet(), c.kept) << c.given;
      EXPECT_EQ(dialog.LayoutIcon(), c.portrait) << c.given;
      EXPECT_NE(SendDlgItemMessageW(d, 1461, STM_GETICON, 0, 0), 0) << "the icon is loaded";
      // The picture shows whole: its control takes the icon's 64 x 64, inside the dialog.
      RECT icon{}, client{};
      ::GetWindowRect(::GetDlgItem(d, 1461), &icon);
      ::MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&icon), 2);
      ::GetClientRect(d, &client);
      EXPECT_EQ(icon.right - icon.left, 64) << c.given;
      EXPECT_EQ(icon.bottom - icon.top, 64) << c.given;
      EXPECT_LE(icon.right, client.right) << c.given;
      EXPECT_LE(icon.bottom, client.bottom) << c.given;
      // Runs the property sheet set above. The accepted mode must turn the layout icon to
      // landscape and put its 7 copies into the edit field.
      Click(d, 1451);
      EXPECT_TRUE(dialog.IsLandscape());
      EXPECT_EQ(dialog.LayoutIcon(), c.landscape) << c.given;
      EXPECT_EQ(Text(d, 1557), QStringLiteral("7")) << "the sheet's copies";
      return IDCANCEL;
    });
  }
}

TEST_F(PrintDialog, CopiesAndThePageRangeComeBackAndReachTheJob) {
  Add(QStringLiteral("Job"));
  struct Case {
    QString copies;
    int kept;
  };
  // Counts from 1 to 100 are kept, with 100 itself still accepted. 0, 101 and a word all fall back
  // to 1 without holding the dialog open.
  for (const Case& c : {Case{QStringLiteral("0"), 1}, Case{QStringLiteral("101"), 1}, Case{QStringLiteral("two"), 1},
                        Case{QStringLiteral("100"), 100}, Case{QStringLiteral("3"), 3}}) {
    platform::RemoveTestPrinters();
    CPagoraPrintDialog dialog(1, 5, 4);
    EXPECT_EQ(Run(dialog,
                  [&](HWND d) {
                    Type(d, 1557, c.copies);
                    // This ends the dialog, so the IDCANCEL returned after it is ignored. The IDOK
                    // expected from Run proves that the button closed it.
                    Click(d, IDOK);
                    return IDCANCEL;
                  }),
              IDOK);
    EXPECT_EQ(dialog.Copies(), c.kept) << c.copies.toStdString();
    EXPECT_EQ(dialog.GetDevMode()->dmCopies, c.kept);
    // With All chosen the range is written out from the first and last page given to the
    // constructor, here 1 and 5.
    EXPECT_EQ(dialog.PageRange(), QStringLiteral("1-5"));
    EXPECT_EQ(dialog.PagesPerSheet(), 4);
  }

  // A page list; an invalid one keeps the dialog open with the text unchanged.
  CUiScript script;
  CPagoraPrintDialog dialog(2, 5, 2);
  EXPECT_EQ(Run(
                dialog,
                [&](HWND d) {
                  // CheckRadioButton changes the buttons without notifying the dialog; the Click
                  // that follows is what enables the page list.
                  CheckRadioButton(d, 1453, 1454, 1454);
                  Click(d, 1454);
                  EXPECT_TRUE(Enabled(d, 1457));
                  // A range running backwards is refused. Reading the text again after OK shows
                  // that the dialog is still open and has not altered it.
                  Type(d, 1457, QStringLiteral("4-2"));
                  Click(d, IDOK);
                  EXPECT_EQ(Text(d, 1457), QStringLiteral("4-2"));
                  Type(d, 1457, QStringLiteral("2,4-5"));
                  Click(d, IDOK);
                  return IDCANCEL;
                },
                &script),
            IDOK);
  // The dialog and one error box: the second OK, with a valid list, raised no further message.
  ASSERT_EQ(script.Requests().size(), 2u);
  EXPECT_EQ(script.Requests()[1].caption, QStringLiteral("KAVRA Pagora Interactive Viewer")) << "the error box";
  EXPECT_EQ(dialog.PageRange(), QStringLiteral("2,4-5"));
  EXPECT_EQ(dialog.PagesPerSheet(), 2);

  // The caller's job on the chosen printer with the dialog's device mode.
  HDC dc = CreateDCW(nullptr, platform::WStr(dialog.CurrentPrinter().name), nullptr, dialog.GetDevMode());
  ASSERT_NE(dc, nullptr);
  DOCINFOW info;
  // These calls return a positive value on success, so each is compared with 0 before the next
  // step of the job relies on it.
  ASSERT_GT(StartDocW(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  // The file name comes from Add, which points each printer's output at its name plus .pdf in the
  // test's folder.
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Job.pdf")));
}

// Does not use the fixture, so it has to hide the system's printers and restore them itself.
TEST(DefaultPrinter, TheNameOrNothing) {
  platform::RemoveTestPrinters();
  platform::SetSystemPrintersHidden(true);
  EXPECT_TRUE(GetDefaultPrinterName().isEmpty());
  platform::TestPrinter printer;
  printer.name = QStringLiteral("Main");
  printer.isDefault = true;
  platform::AddTestPrinter(printer);
  EXPECT_EQ(GetDefaultPrinterName(), QStringLiteral("Main"));
  // "Main" needs five characters with its terminator, so a buffer of three must be refused and not
  // filled with part of the name.
  WCHAR tiny[3] = {};
  EXPECT_FALSE(QueryDefaultPrinter(tiny, 3));
  platform::RemoveTestPrinters();
  platform::SetSystemPrintersHidden(false);
}

}  // namespace
