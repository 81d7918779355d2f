/*
 * Runs the file, version, drive and process queries against real files, the running test binary
 * and a small test library. Each test works in an isolated settings store and a temporary folder,
 * and what the machine cannot supply is put in place by scopes: Windows 98 facts and mapped
 * network drives. Icons and window messages go through a table of window-layer calls that a test
 * installs, records from and then clears. Output variables usually start with a marker value, so
 * that a test can tell a cleared result from an untouched one.
 */
#include "core/win/file_queries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QString>
#include <QStringList>
#include <vector>

#include "core/lang/program_file.h"
#include "core/settings/isolated_settings.h"
#include "core/win/library_loader.h"
#include "core/win/registry_values.h"
#include "core/win/system_facts.h"
#include "core/win/window_layer_calls.h"
#include "platform/win/clock.h"
#include "platform/win/errors.h"
#include "platform/win/network.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "support/child_process.h"
#include "support/environment.h"
#include "tests/core/win/version_file.h"

namespace {

// The build passes the library's path in as a string macro. Its DllGetVersion answers 5.2, build
// 3790, which the version checks below expect.
const QString kTestModule = QStringLiteral(PAGORA_LOADER_TEST_MODULE);
const QString kClsid = QStringLiteral("{12345678-1234-1234-1234-123456789ABC}");

QString Self() { return QString::fromStdString(testing_support::SelfPath()); }

// Put in force through CSystemFactsScope, these facts send the queries down their Windows 9x
// branches. A scope opened halfway through a test leaves the checks above it on the default
// system.
CSystemFacts Windows98() {
  CSystemFacts facts;
  facts.platformId = VER_PLATFORM_WIN32_WINDOWS;
  facts.majorVersion = 4;
  facts.minorVersion = 10;
  return facts;
}

// The test framework builds a new fixture for each test, so registry entries and files made in one
// are not there to help or disturb the next.
class FileQueries : public ::testing::Test {
 protected:
  QString Folder() const { return QString::fromStdString(m_folder); }
  // Writes the server path as the key's default value, where GetComServerPath finds it. A failed
  // assertion here leaves only this helper, not the test that called it.
  void RegisterComServer(const QString& clsid, const QString& server) {
    CRegistryKey key;
    ASSERT_TRUE(
        key.Create(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\%1\\InprocServer32").arg(clsid), QString(), server));
  }

  CIsolatedSettings m_settings;
  std::string m_folder = testing_support::MakeTempFolder("queries");
};

TEST_F(FileQueries, VersionNumbersComeFromTheVersionBlock) {
  const QString tool = QString::fromStdString(WriteVersionedFile(m_folder + "/tool", 10, 1, 462, 7));
  // Neither 9 is a valid result, so the zeros expected after a failure must have been written by
  // the call.
  DWORD ms = 9, ls = 9;
  EXPECT_TRUE(GetFileVersionNumbers(tool, ms, ls));
  // Each number takes one 16-bit word: 10 and 1 give 0x000A0001, and 462 (0x1CE) and 7 give
  // 0x01CE0007.
  EXPECT_EQ(ms, 0x000A0001u);
  EXPECT_EQ(ls, 0x01CE0007u);
  EXPECT_TRUE(GetProductVersionNumbers(tool, ms, ls));
  EXPECT_EQ(ms, 0x000B0002u);
  EXPECT_EQ(ls, 0x01CF0008u);
  QString description = QStringLiteral("unchanged");
  // The block has no description. Unlike the version queries, this one leaves its output alone
  // when it fails.
  EXPECT_FALSE(GetFileDescription(tool, description));
  EXPECT_EQ(description, QStringLiteral("unchanged"));

  const QString text = QString::fromStdString(testing_support::WriteFile(m_folder + "/a.txt", "text"));
  // A file without a version block and a file that does not exist must fail alike, with both
  // halves set to zero.
  for (const QString& path : {text, Folder() + QStringLiteral("/missing")}) {
    ms = ls = 9;
    EXPECT_FALSE(GetFileVersionNumbers(path, ms, ls));
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(ls, 0u);
    ms = ls = 9;
    EXPECT_FALSE(GetProductVersionNumbers(path, ms, ls));
    EXPECT_EQ(ms + ls, 0u);
  }

  // The program's own module is the test binary, which carries the build's version.
  DWORD ownMs = 0, ownLs = 0;
  ASSERT_TRUE(GetModuleVersionFromResource(nullptr, ms, ls));
  GetModuleFileVersion(ownMs, ownLs);
  EXPECT_EQ(ms, ownMs);
  EXPECT_EQ(ls, ownLs);
}

TEST_F(FileQueries, DllVersionAndModuleInformation) {
  HMODULE module = LoadLibraryW(platform::WStr(kTestModule));
  ASSERT_NE(module, nullptr);
  DWORD ms = 9, ls = 9;
  EXPECT_TRUE(GetDllVersion(module, &ms, &ls));
  // Major 5 and minor 2 share the high half as 0x00050002; the build number stands alone in the
  // low half.
  EXPECT_EQ(ms, (5u << 16) + 2);
  EXPECT_EQ(ls, 3790u);
  // Both outputs are required, yet the one that was given is still cleared on failure.
  EXPECT_FALSE(GetDllVersion(module, &ms, nullptr));
  EXPECT_EQ(ms, 0u);
  EXPECT_FALSE(GetDllVersion(nullptr, &ms, &ls));
  FreeLibrary(module);

  RegisterComServer(kClsid, kTestModule);
  QString server;
  EXPECT_TRUE(GetComServerPath(kClsid, server));
  EXPECT_EQ(server, kTestModule);

  // A module may be named by its path or by the CLSID it is registered under; both must lead to
  // the same file and the same answers.
  for (const QString& name : {kTestModule, kClsid}) {
    SCOPED_TRACE(name.toStdString());
    QString description;
    CDateValue date;
    DWORD size = 0;
    ASSERT_TRUE(GetModuleInfo(name, description, ms, ls, &date, size));
    // The library has no description to offer here, so the answer is its file name in lower case.
    EXPECT_EQ(description, kTestModule.mid(kTestModule.lastIndexOf(u'/') + 1).toLower());
    EXPECT_EQ(ms, (5u << 16) + 2);
    EXPECT_EQ(ls, 3790u);
    EXPECT_EQ(date.status, CDateValue::kValid);
    struct stat info;
    ASSERT_EQ(::stat(kTestModule.toStdString().c_str(), &info), 0);
    EXPECT_EQ(size, static_cast<DWORD>(info.st_size));
    // A date later than the year 2000.
    EXPECT_GT(date.date, 36526.0);
  }

  // A file that is no library: its version block, and no date or size when none is asked for.
  const QString tool = QString::fromStdString(WriteVersionedFile(m_folder + "/Tool.BIN", 3, 4, 5, 6));
  QString description;
  DWORD size = 9;
  ASSERT_TRUE(GetModuleInfo(tool, description, ms, ls, nullptr, size));
  EXPECT_EQ(description, QStringLiteral("tool.bin"));
  EXPECT_EQ(ms, 0x00030004u);
  EXPECT_EQ(ls, 0x00050006u);
  EXPECT_EQ(size, 0u);
  // Neither a missing file nor a CLSID without a registered server can be resolved, so both calls
  // fail.
  EXPECT_FALSE(GetModuleInfo(Folder() + QStringLiteral("/missing.so"), description, ms, ls, nullptr, size));
  EXPECT_FALSE(
      GetModuleInfo(QStringLiteral("{00000000-0000-0000-0000-000000000000}"), description, ms, ls, nullptr, size));
}

TEST_F(FileQueries, FileTimesBecomeAutomationDates) {
  // The conversion ignores the day of the week, so that field can stay zero.
  SYSTEMTIME noon{};
  noon.wYear = 2000;
  noon.wMonth = 1;
  noon.wDay = 1;
  noon.wHour = 12;
  FILETIME time;
  ASSERT_TRUE(SystemTimeToFileTime(&noon, &time));
  const CDateValue date = FileTimeToDate(time);
  EXPECT_EQ(date.status, CDateValue::kValid);
  // Automation dates count days from 30 December 1899. The first of January 2000 is day 36526, and
  // noon adds half a day.
  EXPECT_DOUBLE_EQ(date.date, 36526.5);
  // A time beyond the year 9999 has no automation date.
  EXPECT_EQ(FileTimeToDate(FILETIME{0xFFFFFFFF, 0x7FFFFFFF}).status, CDateValue::kInvalid);
}

TEST_F(FileQueries, FileIconsComeFromTheWindowLayer) {
  // Being static, the list can be used by a lambda that captures nothing. It also outlives the
  // test body, hence the clear before use.
  static std::vector<std::pair<QString, BOOL>> asked;
  asked.clear();
  CWindowLayerCalls calls;
  calls.getFileIcon = [](LPCWSTR path, BOOL large) {
    asked.emplace_back(platform::QStr(path), large);
    return reinterpret_cast<HICON>(0x1C0);
  };
  const QString file = QString::fromStdString(testing_support::WriteFile(m_folder + "/doc.pgr", "x"));
  HICON icon = nullptr;
  EXPECT_FALSE(GetFileIcon(file, icon, true));  // no window layer

  SetWindowLayerCalls(calls);
  // The path is registered with backslashes, but the window layer is asked for it with forward
  // slashes.
  RegisterComServer(kClsid, QStringLiteral("C:\\Servers\\x.dll"));
  EXPECT_TRUE(GetFileIcon(file, icon, true));
  EXPECT_EQ(icon, reinterpret_cast<HICON>(0x1C0));
  EXPECT_TRUE(GetFileIcon(kClsid, icon, false));
  EXPECT_FALSE(GetFileIcon(QString(), icon, true));
  EXPECT_FALSE(GetFileIcon(Folder() + QStringLiteral("/missing"), icon, true));
  // A character after the closing brace makes this no CLSID, and no file has that name either.
  EXPECT_FALSE(GetFileIcon(kClsid + QStringLiteral("x"), icon, true));
  // The handle from the earlier success must not survive a failed call.
  EXPECT_EQ(icon, nullptr);
  SetWindowLayerCalls({});
  // Just the two successful queries reached the window layer; the empty, missing and malformed
  // names were turned away before it.
  EXPECT_EQ(asked, (std::vector<std::pair<QString, BOOL>>{{file, TRUE}, {QStringLiteral("C:/Servers/x.dll"), FALSE}}));
}

TEST_F(FileQueries, FileNamesAsTheFileSystemHasThem) {
  testing_support::WriteFile(m_folder + "/Long Folder/Read Me.TXT", "x");
  // The search ignores case and answers with the spelling stored on disk, not the one asked for.
  EXPECT_EQ(FindFileName(Folder() + QStringLiteral("/Long Folder"), QStringLiteral("read me.txt")),
            QStringLiteral("Read Me.TXT"));
  EXPECT_EQ(FindFileName(Folder() + QStringLiteral("/Long Folder"), QStringLiteral("*.txt")),
            QStringLiteral("Read Me.TXT"));
  // The folder's own entry does not count as a file name, although it exists.
  EXPECT_EQ(FindFileName(Folder(), QStringLiteral(".")), QString());
  EXPECT_EQ(FindFileName(Folder(), QStringLiteral("nothing")), QString());

  const QString path = Folder() + QStringLiteral("/Long Folder/Read Me.TXT");
  QString longPath;
  EXPECT_EQ(ExpandToLongPath(path, &longPath), static_cast<DWORD>(path.size()));
  EXPECT_EQ(longPath, path);
  // Success also clears the last error, so callers can tell it from the failures below, which set
  // one.
  EXPECT_EQ(GetLastError(), 0u);
  // The added part is 12 + 3 + 12 = 27 characters, so the parent step is kept and not resolved. A
  // null output just asks for the length.
  EXPECT_EQ(ExpandToLongPath(Folder() + QStringLiteral("/Long Folder/../Long Folder"), nullptr),
            static_cast<DWORD>(Folder().size() + 27));
  EXPECT_EQ(ExpandToLongPath(QStringLiteral("/"), &longPath), 1u);
  EXPECT_EQ(longPath, QStringLiteral("/"));

  // Each failure returns 0 and keeps the old text. The last error tells them apart: an invalid
  // parameter for the missing path and for the one of 301 characters, invalid data for the bare
  // current folder.
  longPath = QStringLiteral("unchanged");
  EXPECT_EQ(ExpandToLongPath(Folder() + QStringLiteral("/missing"), &longPath), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ExpandToLongPath(QStringLiteral("/") + QString(300, u'a'), &longPath), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ExpandToLongPath(QStringLiteral("./"), &longPath), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  EXPECT_EQ(longPath, QStringLiteral("unchanged"));
}

TEST_F(FileQueries, PlainFileNamesAndPrefixes) {
  // Each name holds a path separator, a wildcard or another character that Windows bars from file
  // names.
  for (const char* name : {"a?b", "a/b", "a\\b", "c:d", "x<y", "x>y", "\"q\"", "p|q", "star*"})
    EXPECT_FALSE(IsPlainFileName(QString::fromLatin1(name))) << name;
  EXPECT_TRUE(IsPlainFileName(QStringLiteral("My Notes.pgr")));

  // Every text starts with the empty string, so an empty entry must be skipped or it would match
  // everything. The comparison ignores case.
  const QStringList prefixes = {QString(), QStringLiteral("\\\\SRV\\"), QStringLiteral("http://")};
  EXPECT_TRUE(MatchesAnyPrefix(prefixes, QStringLiteral("\\\\srv\\share")));
  EXPECT_TRUE(MatchesAnyPrefix(prefixes, QStringLiteral("HTTP://host")));
  EXPECT_FALSE(MatchesAnyPrefix(prefixes, QStringLiteral("ftp://host")));
  EXPECT_FALSE(MatchesAnyPrefix({QString()}, QStringLiteral("anything")));
}

TEST_F(FileQueries, WithoutNetworkDrivesPathsStayAsTheyAre) {
  QStringList drives;
  ListNetworkDrives(drives);
  EXPECT_TRUE(drives.isEmpty());
  // The old text shows that a failed lookup empties its output.
  QString universal = QStringLiteral("old");
  EXPECT_EQ(GetUniversalName(QStringLiteral("q:\\Data\\x.txt"), universal), ERROR_NOT_CONNECTED);
  EXPECT_EQ(universal, QString());
  EXPECT_EQ(ReplaceUncWithDrive(QStringLiteral("\\\\srv\\share\\x.txt")), QString());

  CSystemFactsScope scope(Windows98());
  // On Windows 98 a path without a drive letter comes back as it is, and counts as success.
  EXPECT_EQ(GetUniversalName(QStringLiteral("/home/user/x.txt"), universal), 0u);
  EXPECT_EQ(universal, QStringLiteral("/home/user/x.txt"));
}

TEST_F(FileQueries, MappedDrivesAndTheirShares) {
  // The connections are given as Q: before P:, while the list below is expected in drive order and
  // with a trailing backslash.
  platform::CNetworkConnectionsScope connections(
      std::vector<platform::CNetworkConnection>{{u"Q:", u"\\\\srv\\share"}, {u"P:", u"\\\\other\\docs"}});
  QStringList drives;
  ListNetworkDrives(drives);
  EXPECT_EQ(drives, (QStringList{QStringLiteral("P:\\"), QStringLiteral("Q:\\")}));
  EXPECT_TRUE(IsRemoteDrive(QStringLiteral("Q:\\")));
  EXPECT_FALSE(IsRemoteDrive(QStringLiteral("R:\\")));

  QString universal;
  EXPECT_TRUE(GetUniversalNameFromConnections(universal, QStringLiteral("q:\\Data\\x.txt")));
  // This lookup puts the whole name in upper case, share and path alike.
  EXPECT_EQ(universal, QStringLiteral("\\\\SRV\\SHARE\\DATA\\X.TXT"));
  universal = QStringLiteral("unchanged");
  EXPECT_FALSE(GetUniversalNameFromConnections(universal, QStringLiteral("r:\\Data")));
  // Without a backslash after the colon the path is relative to the drive's current folder, so it
  // is not translated. Both failures leave the output as it was.
  EXPECT_FALSE(GetUniversalNameFromConnections(universal, QStringLiteral("q:Data")));
  EXPECT_EQ(universal, QStringLiteral("unchanged"));

  EXPECT_EQ(GetUniversalName(QStringLiteral("q:\\Data\\x.txt"), universal), 0u);
  // Here the share keeps the spelling of the connection and the rest that of the caller.
  EXPECT_EQ(universal, QStringLiteral("\\\\srv\\share\\Data\\x.txt"));
  // The way back compares the share without regard to case but copies the remaining path
  // unchanged.
  EXPECT_EQ(ReplaceUncWithDrive(QStringLiteral("\\\\SRV\\Share\\Data\\x.txt")), QStringLiteral("Q:\\Data\\x.txt"));
  EXPECT_EQ(ReplaceUncWithDrive(QStringLiteral("\\\\other\\docs\\a")), QStringLiteral("P:\\a"));
  EXPECT_EQ(ReplaceUncWithDrive(QStringLiteral("\\\\third\\x")), QString());
  EXPECT_EQ(ReplaceUncWithDrive(QStringLiteral("Q:\\Data")), QString());

  CSystemFactsScope scope(Windows98());
  EXPECT_EQ(GetUniversalName(QStringLiteral("q:\\Data\\x.txt"), universal), 0u);
  // Windows 98 gives the upper-case form, the same result as GetUniversalNameFromConnections
  // above.
  EXPECT_EQ(universal, QStringLiteral("\\\\SRV\\SHARE\\DATA\\X.TXT"));
}

TEST_F(FileQueries, RunningProgramsByPathAndByName) {
  const QString self = Self();
  const QString name = self.mid(self.lastIndexOf(u'/') + 1);
  // At least one, not exactly one, because other copies of the test binary may run at the same
  // time.
  EXPECT_GE(CountProcessesByModulePath(self), 1);
  // The folder that holds the program counts as a match too, not only the full path.
  EXPECT_GE(CountProcessesByModulePath(self.left(self.lastIndexOf(u'/'))), 1);
  EXPECT_EQ(CountProcessesByModulePath(self + QStringLiteral(".missing")), 0);
  EXPECT_EQ(CountProcessesByModulePath(self.toUpper()), 0);  // the path is compared with case
  EXPECT_NE(IsProcessRunning(self), 0);

  EXPECT_TRUE(FindProcessByExeName(name.toStdString()));
  // Unlike the path comparison above, the search by file name ignores case.
  EXPECT_TRUE(FindProcessByExeName(name.toUpper().toStdString()));
  // The whole file name must match, not only its ending.
  EXPECT_FALSE(FindProcessByExeName(name.mid(1).toStdString()));
  EXPECT_FALSE(FindProcessByExeName(("x" + name).toStdString()));

  CSystemFactsScope scope(Windows98());
  // On Windows 98 a bare file name is enough, again without regard to case but only as a whole
  // name.
  EXPECT_NE(IsProcessRunning(name.toUpper()), 0);
  EXPECT_EQ(IsProcessRunning(name.mid(1)), 0);
}

TEST_F(FileQueries, CloseIsPostedThroughTheWindowLayer) {
  static std::vector<std::tuple<HWND, UINT, WPARAM, LPARAM>> posted;
  posted.clear();
  CWindowLayerCalls calls;
  calls.postMessage = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
    posted.emplace_back(window, message, wParam, lParam);
    return TRUE;
  };
  SetWindowLayerCalls(calls);
  // A null window posts nothing, and neither does the call made after the window layer is taken
  // away, so one entry is expected: window 0x42 with both parameters zero.
  PostCloseToWindow(nullptr);
  PostCloseToWindow(reinterpret_cast<HWND>(0x42));
  SetWindowLayerCalls({});
  PostCloseToWindow(reinterpret_cast<HWND>(0x43));
  EXPECT_EQ(posted,
            (std::vector<std::tuple<HWND, UINT, WPARAM, LPARAM>>{{reinterpret_cast<HWND>(0x42), 0x0010u, 0, 0}}));
}

}  // namespace
