// The update check against a web server of the test's own: the offer and what "Install" does
// with an installer that does not verify (and, with a test verifier, one that does), the answers
// that mean "no update" in the verbose and the silent check, the 14-day rule, the manifest's
// reading, and the progress window's texts in its two modes.
#include "services/auto_updater.h"

#include <gtest/gtest.h>

#include <QFile>
#include <ctime>

#include "platform/net/wininet.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/script.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"
#include "platform/win/trust.h"
#include "services/interfaces/update_check.h"
#include "services/kinto_progress_dialog.h"
#include "services/update_manifest.h"
#include "support/local_http_server.h"
#include "support/ui_test.h"

namespace {

using platform::ui::CUiScript;
using testing_support::CLocalHttpServer;

// What the verbose check says when there is nothing to offer; the silent check shows no box in
// that case.
constexpr char kNoUpdates[] = "No updates available at this time";

// Settings held in memory. Save copies the current values into the saved ones, so a test can tell
// a value that was merely set from one that had been set by the time of the save. A savedLast of
// -1 is no day of the year and means nothing was saved.
struct CFakeSettings final : IUpdateCheckSettings {
  std::string UpdateUri() const override { return uri; }
  std::string CurrentVersionId() const override { return current; }
  void SetCurrentVersionId(const std::string& versionId) override { current = versionId; }
  int LastAutoUpdate() const override { return last; }
  void SetLastAutoUpdate(int day) override { last = day; }
  void Save() override {
    ++saves;
    savedLast = last;
    savedCurrent = current;
  }
  std::string uri, current = "1.0.0.0";
  int last = 0, saves = 0, savedLast = -1;
  std::string savedCurrent;
};

// A message box as the script sees it: its caption and the texts of its children.
struct CBox {
  QString caption, texts;
};

// Puts a bar after each child's text, so a test can look for "|Install|" and match a whole button
// text rather than a part of a longer one. A text longer than 1023 characters is cut to the
// buffer.
CBox Read(HWND box) {
  CBox read;
  char16_t text[1024] = {};
  ::GetWindowTextW(box, text, 1024);
  read.caption = QString::fromUtf16(text);
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // Emptied first, so a child whose text cannot be read does not repeat the text of the one
    // before.
    text[0] = 0;
    ::GetWindowTextW(child, text, 1024);
    read.texts += QString::fromUtf16(text) + u'|';
  }
  return read;
}

// Midday UTC of a day of the year (0 for 1 January).
LONGLONG DayOfYear(int year, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  // The month stays January and timegm carries the surplus days over: day 113 becomes 114 January,
  // which is 24 April in a common year. The factor 1000 below turns seconds into milliseconds.
  t.tm_mday = day + 1;
  t.tm_hour = 12;
  return static_cast<LONGLONG>(timegm(&t)) * 1000;
}

// The mac entry comes first and has another address and version, so a reader that took the first
// child instead of the first win would fail the tests.
QByteArray Manifest(const QByteArray& installer, const QByteArray& versionId) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<updates><mac uri=\"http://x/mac\" versionId=\"0\"/>"
         "<win uri=\"" +
         installer + "\" versionId=\"" + versionId + "\"/></updates>";
}

class AutoUpdaterTest : public testing_support::UiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner.CreateTopLevel());
    owner.ShowWindow(SW_SHOW);
    settings.uri = server.Address("/products/updates/pgv.xml").toStdString();
    // The length is given because the text holds a zero byte, which would otherwise end it after
    // "MZ". Thirteen bytes repeated 300 times make 3900.
    installerBody = QByteArray("MZ\0\1installer", 13).repeated(300);  // zero bytes and several pieces
    server.Answer("/setup.bin", 200, installerBody);
    // No earlier test's installer counts.
    QFile::remove(AutoUpdater(&owner, settings).InstallerPath().ToString());
  }
  void TearDown() override {
    // The window goes before the base class takes its own set-up down.
    owner.DestroyWindow();
    UiTest::TearDown();
  }
  // The manifest names the server's own /setup.bin, so a download shows up in the same request
  // list as the check.
  void Offer(const QByteArray& versionId) {
    server.Answer("/products/updates/pgv.xml", 200, Manifest(server.Address("/setup.bin"), versionId));
  }
  // Runs the check, answering each box with the next answer, and answers what the boxes said.
  std::vector<CBox> Check(bool verbose, std::vector<INT_PTR> answers) {
    std::vector<CBox> boxes;
    CUiScript ui;
    for (INT_PTR answer : answers) {
      // Queued before the check starts, because the boxes open while CheckForUpdates runs. Each
      // handler reads its box before giving the answer, while the window still exists.
      ui.Dialog([&boxes, answer](HWND box) {
        boxes.push_back(Read(box));
        return answer;
      });
    }
    AutoUpdater(&owner, settings).CheckForUpdates(verbose);
    EXPECT_EQ(ui.Unanswered(), 0);
    return boxes;
  }
  QByteArray Installer() {
    QFile file(AutoUpdater(&owner, settings).InstallerPath().ToString());
    // A file that cannot be opened gives "(none)", which keeps it apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
  }
  // The paths asked for, so a test can see whether the installer was fetched as well as the
  // manifest.
  std::vector<QByteArray> Paths() const {
    std::vector<QByteArray> paths;
    for (const auto& request : server.Requests()) paths.push_back(request.path);
    return paths;
  }

  testing_support::CRecordingWnd owner;
  CLocalHttpServer server;
  CFakeSettings settings;
  QByteArray installerBody;
  // Lives as long as the test, so a program start that the check asks for appears in its
  // Requests().
  platform::ScopedShellRecorder shell;
};

TEST_F(AutoUpdaterTest, InstallDownloadsTheInstallerButNeverStartsOneThatDoesNotVerify) {
  Offer("2.0.0.0");
  // IDYES is the offer's Install button; IDOK closes the second box, which reports the failed
  // verification. No test verifier is in place here, so the downloaded file cannot pass.
  const std::vector<CBox> boxes = Check(true, {IDYES, IDOK});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, u"KAVRA Pagora Interactive Viewer"_qs);
  EXPECT_TRUE(boxes[0].texts.contains(u"Available updates\n\nKAVRA Pagora Interactive Viewer\n"_qs))
      << boxes[0].texts.toStdString();
  EXPECT_TRUE(boxes[0].texts.contains(u"|Install|"_qs) && boxes[0].texts.contains(u"|Cancel|"_qs));
  EXPECT_TRUE(boxes[1].texts.contains(u"signature could not be verified"_qs)) << boxes[1].texts.toStdString();

  EXPECT_EQ(Paths(), (std::vector<QByteArray>{"/products/updates/pgv.xml", "/setup.bin"}));
  for (const auto& request : server.Requests()) EXPECT_EQ(request.userAgent, "KAVRA Pagora Interactive Viewer");
  // The download itself is complete, zero bytes included; only what would follow it is held back.
  // Nothing is started, the stored version stays, and no quit message is posted.
  EXPECT_EQ(Installer(), installerBody);
  EXPECT_TRUE(shell.Requests().empty());
  EXPECT_EQ(settings.current, "1.0.0.0");
  EXPECT_EQ(settings.saves, 0);
  MSG quit;
  EXPECT_FALSE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(AutoUpdaterTest, AVerifiedInstallerRecordsTheNewVersionStartsAndQuits) {
  QString verified;
  // Stands in for the system's verdict: it notes which path was asked about and answers 0, which
  // means verified. It is declared after `verified`, so it is gone before the string it refers to.
  platform::ScopedTrustVerifier trust([&verified](const QString& path) {
    verified = path;
    return LONG{0};
  });
  Offer("0.9");  // an older build is offered like a newer one
  // One answer is enough, since a verified installer brings up no second box.
  const std::vector<CBox> boxes = Check(false, {IDYES});
  ASSERT_EQ(boxes.size(), 1u);
  const QString installer = AutoUpdater(&owner, settings).InstallerPath().ToString();
  EXPECT_TRUE(installer.endsWith(u"/KAVRA Technologies/KAVRA Pagora Interactive Viewer/TempFiles/updater.exe"_qs));
  EXPECT_EQ(verified, installer);
  EXPECT_EQ(settings.current, "0.9");
  EXPECT_EQ(settings.savedCurrent, "0.9");  // saved before the start
  ASSERT_EQ(shell.Requests().size(), 1u);
  EXPECT_EQ(shell.Requests()[0].target, installer);
  MSG quit;
  // PM_REMOVE also takes the quit message out of the queue, so it cannot end a message loop in a
  // later test.
  ASSERT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 0u);
}

TEST_F(AutoUpdaterTest, CancelOrEscapeInTheOfferDownloadsNothing) {
  Offer("2.0.0.0");
  // IDNO is what the Cancel button gives, IDCANCEL what Escape gives; both must count as a
  // refusal.
  for (INT_PTR answer : {IDNO, IDCANCEL}) {
    ASSERT_EQ(Check(true, {answer}).size(), 1u);
    EXPECT_FALSE(QFile::exists(AutoUpdater(&owner, settings).InstallerPath().ToString()));
  }
  // One manifest request for each of the two refusals, and none for /setup.bin.
  EXPECT_EQ(Paths(), (std::vector<QByteArray>{"/products/updates/pgv.xml", "/products/updates/pgv.xml"}));
  EXPECT_EQ(settings.current, "1.0.0.0");
}

// Each answer of the update service, in the verbose check and in a due silent one.
TEST_F(AutoUpdaterTest, WhatTheServiceAnswersDecidesTheOffer) {
  const QByteArray installer = server.Address("/setup.bin");
  const struct {
    const char* name;
    int status;
    QByteArray body;
    std::string address;  // empty: the server's manifest
    bool offered;
  } cases[] = {
      {"another version", 200, Manifest(installer, "2.0.0.0"), "", true},
      {"the same version", 200, Manifest(installer, "1.0.0.0"), "", false},
      {"no version id", 200, "<u><win uri=\"" + installer + "\"/></u>", "", true},
      {"the first win counts", 200, "<u><win versionId=\"1.0.0.0\"/><win versionId=\"3\"/></u>", "", false},
      {"names are case-sensitive", 200, "<u><Win versionId=\"3\"/><WIN versionId=\"3\"/></u>", "", false},
      {"a win below the root's children", 200, "<u><x><win versionId=\"3\"/></x></u>", "", false},
      {"the root alone", 200, "<win versionId=\"3\"/>", "", false},
      {"not XML", 200, "This is no manifest.", "", false},
      {"an empty body", 200, "", "", false},
      {"a zero byte ends the text", 200, QByteArray("<u><win versionId=\"3\"/></u>\0<", 29), "", true},
      {"an HTTP error with a manifest", 500, Manifest(installer, "2.0.0.0"), "", false},
      {"not found", 404, "", server.Address("/missing.xml").toStdString(), false},
      {"nobody listens", 200, "", CLocalHttpServer::ClosedAddress("/pgv.xml").toStdString(), false},
      {"a reserved name", 200, "", "http://updates.pagora.invalid/products/updates/pgv.xml", false},
      {"not a web address", 200, "", "file:///etc/hostname", false},
      {"no address", 200, "", " ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.Answer("/products/updates/pgv.xml", c.status, c.body);
    settings.uri = c.address.empty() ? server.Address("/products/updates/pgv.xml").toStdString() : c.address;
    const std::vector<CBox> verbose = Check(true, {IDNO});
    ASSERT_EQ(verbose.size(), 1u);
    EXPECT_EQ(verbose[0].texts.contains(u"Available updates"_qs), c.offered) << verbose[0].texts.toStdString();
    EXPECT_EQ(verbose[0].texts.contains(QString::fromUtf8(kNoUpdates)), !c.offered);
    // No day of the year reaches 400, and a stored day later than today counts as due, so this
    // holds on whatever date the test runs. It is set again for each case because a due check
    // stores today's day.
    settings.last = 400;  // due
    EXPECT_EQ(Check(false, c.offered ? std::vector<INT_PTR>{IDNO} : std::vector<INT_PTR>{}).size(),
              c.offered ? 1u : 0u);
  }
  EXPECT_EQ(settings.current, "1.0.0.0");
}

TEST_F(AutoUpdaterTest, AServiceThatNeverAnswersMeansNoUpdate) {
  // Keeps the wait for the silent server short, and only within this test.
  platform::net::ScopedInternetTimeout limit(200);
  server.SetSilent(true);
  const std::vector<CBox> boxes = Check(true, {IDOK});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].texts.contains(QString::fromUtf8(kNoUpdates)));
}

TEST_F(AutoUpdaterTest, AManifestIsReadOnlyUpToItsLimit) {
  // The body is 3 MiB of blanks after an opening tag, more than the limit. Reading must stop once
  // the limit is reached, though the last piece may carry the text past it by less than 1024
  // bytes.
  server.Answer("/products/updates/pgv.xml", 200, "<u>" + QByteArray(3 << 20, ' '));
  AutoUpdater updater(&owner, settings);
  EXPECT_FALSE(updater.FetchManifest());
  EXPECT_GE(updater.ManifestText().size(), kMaxManifestBytes);
  EXPECT_LT(updater.ManifestText().size(), kMaxManifestBytes + 1024);
}

// Only the day of the year is stored, not the year, so the rule compares two day numbers: the
// check is due when today is at least 14 days after the stored day, or before it, which means a
// new year has begun.
TEST_F(AutoUpdaterTest, TheSilentCheckAsksOnlyEveryFourteenDays) {
  platform::CManualClock clock;
  platform::CClockScope scope(clock);
  // The stored version is offered, so the silent check has no box to show and the verbose one
  // shows only its "no updates" text.
  Offer("1.0.0.0");
  // Days count from 0. From 100, day 113 is 13 days on and not due, while 114 is 14 and due. From
  // 360 to day 2 of the next year only a week has passed, yet 2 is below 360, so it is due. Day
  // 365 exists only in leap years such as 2028.
  const struct {
    int last, year, today;
    bool due;
  } cases[] = {
      {100, 2026, 100, false}, {100, 2026, 113, false}, {100, 2026, 114, true}, {0, 2026, 349, true},
      {360, 2027, 2, true},    {5, 2027, 10, false},    {20, 2026, 6, true},    {365, 2028, 365, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << c.last << ", today " << c.today);
    clock.SetUnixTimeMilliseconds(DayOfYear(c.year, c.today));
    settings.last = c.last;
    settings.saves = 0;
    // The server's list grows through all cases, so each one counts from where it began.
    const size_t asked = server.Requests().size();
    Check(false, {});
    EXPECT_EQ(server.Requests().size() - asked, c.due ? 1u : 0u);
    // A due check stores today even though it found no update, so the next 14 days stay quiet.
    EXPECT_EQ(settings.last, c.due ? c.today : c.last);
    EXPECT_EQ(settings.saves, c.due ? 1 : 0);
    if (c.due) {
      // The value at the time of the save shows that the day was set first and saved after.
      EXPECT_EQ(settings.savedLast, c.today);
    }
    // The verbose check asks on any day and leaves the day alone.
    settings.last = c.last;
    Check(true, {IDOK});
    // Counts both checks of this case: the verbose one always adds a request, the silent one only
    // when due.
    EXPECT_EQ(server.Requests().size() - asked, c.due ? 2u : 1u);
    EXPECT_EQ(settings.last, c.last);
  }
}

TEST(UpdateManifestTest, TheFirstWinChildOfTheRootIsRead) {
  // The outputs start as "kept", which shows what the reader writes: a missing attribute leaves
  // its output alone, an empty one sets it to the empty string, and a failed read changes neither.
  // The win with no closing tag makes the whole text unreadable, so even its complete attributes
  // are not taken.
  const struct {
    const char* text;
    bool found;
    const char* uri;
    const char* versionId;
  } cases[] = {
      {"<r><win uri=\"a\" versionId=\"1\"/><win uri=\"b\" versionId=\"2\"/></r>", true, "a", "1"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?><any><!-- c --><mac/><win uri=\"a\" versionId=\"\"/></any>", true, "a", ""},
      {"<r><win uri=\"a\"/></r>", true, "a", "kept"},
      {"<r><win versionId=\"7\" extra=\"x\">text<uri>no</uri></win></r>", true, "kept", "7"},
      {"<r><Win uri=\"a\" versionId=\"1\"/></r>", false, "kept", "kept"},
      {"<r><x><win uri=\"a\" versionId=\"1\"/></x></r>", false, "kept", "kept"},
      {"<win uri=\"a\" versionId=\"1\"/>", false, "kept", "kept"},
      {"<r><win uri=\"a\" versionId=\"1\"></r>", false, "kept", "kept"},
      {"", false, "kept", "kept"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string uri = "kept", versionId = "kept";
    EXPECT_EQ(ParseUpdateManifest(c.text, &uri, &versionId), c.found);
    EXPECT_EQ(uri, c.uri);
    EXPECT_EQ(versionId, c.versionId);
  }
  // Nesting deeper than the reader's guard is refused before it is parsed.
  std::string deep = "<r>";
  // Five thousand open elements, with a win at the very end that must not be found.
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  std::string uri, versionId;
  EXPECT_FALSE(ParseUpdateManifest(deep + "<win versionId=\"1\"/>", &uri, &versionId));
}

// Adds nothing to the base fixture; it gives these tests a group name of their own.
class KintoProgressDialogTest : public testing_support::UiTest {};

TEST_F(KintoProgressDialogTest, TheTextsOfEachMode) {
  const struct {
    int mode;
    const char16_t* message;
  } cases[] = {{0, u"Checking for updates.  Please wait..."}, {1, u"Please wait..."}};
  for (const auto& c : cases) {
    // A new dialog for each mode, with the mode chosen before its window is created.
    CKintoProgressDialog dialog;
    dialog.SetMode(c.mode);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.GetWindowText(), u"Pagora Interactive Viewer"_qs);
    EXPECT_EQ(dialog.GetDlgItemText(CKintoProgressDialog::kMessageId), QString::fromUtf16(c.message));
    // The member must be bound to the template's own control, or the range and position read below
    // would not be those of the bar on screen.
    ASSERT_EQ(dialog.m_progress.GetSafeHwnd(), ::GetDlgItem(dialog.GetSafeHwnd(), CKintoProgressDialog::kProgressId));
    // Both start at 0, outside the expected range of 1 to 5, so a call that wrote nothing would be
    // noticed. The bar begins at its low end.
    int low = 0, high = 0;
    dialog.m_progress.GetRange(low, high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 5);
    EXPECT_EQ(dialog.m_progress.GetPos(), 1);
    dialog.DestroyWindow();
  }
  // The template can be examined without creating a window; its sizes are in dialog units, not
  // pixels.
  const platform::ui::CDialogTemplate t = CKintoProgressDialog::Template();
  EXPECT_EQ(t.cx, 229);
  EXPECT_EQ(t.cy, 58);
  ASSERT_EQ(t.items.size(), 2u);
  EXPECT_EQ(t.items[1].style & WS_BORDER, static_cast<DWORD>(WS_BORDER));
  ASSERT_NE(CRuntimeClass::FromName("CKintoProgressDialog"), nullptr);
  // The class can be found by name but not created by name: its runtime class has no way to make
  // an object, so CreateObject answers null.
  EXPECT_EQ(CRuntimeClass::FromName("CKintoProgressDialog")->CreateObject(), nullptr);
}

}  // namespace
