/*
 * Checks how typed texts are recognised and repaired as URLs, how file URLs turn into paths, and
 * how shortcut and link files store a target. The URL tables call the functions on plain strings;
 * the shortcut and link tests write real files into a temp folder, read the target back and
 * compare it with what went in. Refused input is checked through the error code and, where it
 * matters, by the absence of a file. The Windows NT check runs against system facts that the test
 * replaces for each case.
 */
#include "core/files/links.h"

#include <gtest/gtest.h>

#include "core/files/file_system.h"
#include "core/win/system_facts.h"
#include "support/environment.h"
#include "tests/core/files/file_helpers.h"

namespace {

using namespace files_test;
using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;


TEST(Links, SchemesTable) {
  // Case does not matter, but the scheme must stand at the very start: one leading space is enough
  // to give kUrlSchemeNone. The schemes mailto and news are recognised without slashes.
  struct Case {
    const char16_t* text;
    int scheme;
  } cases[] = {
      {u"HTTPS://example.org", kUrlSchemeHttps}, {u" https://example.org", kUrlSchemeNone},
      {u"mailto:someone@example.org", kUrlSchemeMailto}, {u"http://x", kUrlSchemeHttp},
      {u"File://c:/a", kUrlSchemeFile}, {u"ftp://h", kUrlSchemeFtp}, {u"gopher://h", kUrlSchemeGopher},
      {u"nntp://h", kUrlSchemeNntp}, {u"telnet://h", kUrlSchemeTelnet}, {u"news:comp.lang", kUrlSchemeNews},
      {u"wais://h", kUrlSchemeWais}, {u"prospero://h", kUrlSchemeProspero}, {u"www.example.org", kUrlSchemeNone},
  };
  for (const Case& c : cases) EXPECT_EQ(GetUrlScheme(QString::fromUtf16(c.text)), c.scheme) << c.scheme;

  EXPECT_EQ(GetUrlSchemePrefix(kUrlSchemeMailto), u"mailto://"_qs);
  EXPECT_EQ(GetUrlSchemePrefix(kUrlSchemeNews), u"news:"_qs);
  EXPECT_EQ(GetUrlSchemePrefix(kUrlSchemeNone), u"http://"_qs);
  // A number that is no known scheme gets the same http prefix as kUrlSchemeNone.
  EXPECT_EQ(GetUrlSchemePrefix(42), u"http://"_qs);

  EXPECT_TRUE(HasUrlSchemeAndTarget(u"http://example.org"_qs));
  EXPECT_FALSE(HasUrlSchemeAndTarget(u"HTTP://"_qs));
  EXPECT_FALSE(HasUrlSchemeAndTarget(u"example.org"_qs));
  EXPECT_TRUE(HasUrlSchemeAndTarget(u"mailto:"_qs));  // its returned prefix is "mailto://"
}

TEST(Links, NormalizeUrlTable) {
  struct Case {
    const char16_t* text;
    bool usable;
    const char16_t* result;
  } cases[] = {
      {u"www.example.org", true, u"http://www.example.org"},
      {u"Www.example.org", false, u"Www.example.org"},
      {u"WWW.EXAMPLE.ORG", true, u"http://WWW.EXAMPLE.ORG"},
      {u"example.org/page.html", true, u"http://example.org/page.html"},
      {u"C:\\dir\\file", true, u"http://C:/dir/file"},
      {u"  http://example.org  ", true, u"http://example.org"},
      {u"http://", false, u"http://"},
      {u"news:comp.lang.c", true, u"news:comp.lang.c"},
      {u"example", false, u"example"},
      {u"x://y/z", false, u"x://y/z"},
      {u"", false, u""},
  };
  for (const Case& c : cases) {
    // NormalizeUrl edits its argument, so each case works on a copy and the failure message prints
    // the text from the table.
    QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(NormalizeUrl(text), c.usable) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(text, QString::fromUtf16(c.result));
  }
}

TEST(Links, PathsFromFileUrls) {
  struct Case {
    const char16_t* text;
    bool found;
    const char16_t* path;
  } cases[] = {
      {u"file://C:/docs/a.pdf", true, u"C:/docs/a.pdf"},
      {u"see file://D|/x", true, u"D:/x"},
      {u"file:///home/u/My%20Notes/a.pdf", true, u"/home/u/My Notes/a.pdf"},
      {u"http://example.org", false, u"/kept"},
      {u"file://", false, u"/kept"},
  };
  for (const Case& c : cases) {
    // The starting value shows that a failed call leaves the path as it was.
    CFilePath path(u"/kept");
    EXPECT_EQ(path.FromFileUrl(QString::fromUtf16(c.text)), c.found);
    EXPECT_EQ(path.ToString(), QString::fromUtf16(c.path));
  }
  EXPECT_TRUE(CFilePath(u"/a/b.LNK").IsShellLink());
  // Only the last extension decides, so "b.url.txt" is no shortcut.
  EXPECT_FALSE(CFilePath(u"/a/b.url.txt").IsInternetShortcut());
  EXPECT_TRUE(CFilePath(u"/a/b.Url").IsInternetShortcut());
}

TEST(Links, InternetShortcutsAreIniFiles) {
  std::string dir = MakeTempFolder();
  CFilePath shortcut = P(dir + "/Example.url");
  EXPECT_EQ(CreateInternetShortcut(u"www.example.org"_qs, shortcut), S_OK);
  // Lines end as a Windows program writes them.
  EXPECT_EQ(ReadFile(shortcut.FsPath()), "[InternetShortcut]\r\nURL=http://www.example.org\r\n");
  EXPECT_EQ(ResolveInternetShortcut(shortcut), u"http://www.example.org"_qs);
  // An existing file is left as it is.
  EXPECT_EQ(CreateInternetShortcut(u"http://other.example.org"_qs, shortcut), S_OK);
  EXPECT_EQ(ResolveInternetShortcut(shortcut), u"http://www.example.org"_qs);

  CFilePath mail = P(dir + "/mail.url");
  EXPECT_EQ(CreateInternetShortcut(u"mailto:a@example.org"_qs, mail), S_OK);
  EXPECT_EQ(ResolveInternetShortcut(mail), u"mailto:a@example.org"_qs);
  CFilePath bare = P(dir + "/bare.url");
  // A single word is not usable for NormalizeUrl, as "example" shows above, but a shortcut still
  // accepts it and adds the http prefix.
  EXPECT_EQ(CreateInternetShortcut(u"intranet"_qs, bare), S_OK);
  EXPECT_EQ(ResolveInternetShortcut(bare), u"http://intranet"_qs);

  EXPECT_EQ(CreateInternetShortcut(u"http://x"_qs, CFilePath()), E_INVALIDARG);
  // The path of an existing folder is refused just like an empty path.
  EXPECT_EQ(CreateInternetShortcut(u"http://x"_qs, CFilePath(QString::fromStdString(dir))), E_INVALIDARG);
  EXPECT_EQ(CreateInternetShortcut(QString(), P(dir + "/empty.url")), E_INVALIDARG);
  // A line break cannot smuggle further entries or sections into the file.
  CFilePath injected = P(dir + "/injected.url");
  EXPECT_EQ(CreateInternetShortcut(u"http://x\r\n[Other]\r\nEvil=1"_qs, injected), E_INVALIDARG);
  // The refusal must come before the file is created, or an empty shortcut would stay behind.
  EXPECT_FALSE(FileExists(injected));
  EXPECT_TRUE(ResolveInternetShortcut(P(dir + "/missing.url")).isEmpty());
  EXPECT_TRUE(ResolveInternetShortcut(CFilePath()).isEmpty());

  // Written elsewhere, with Windows line ends.
  std::string windows = WriteFile(dir + "/win.url", "[InternetShortcut]\r\nURL=http://example.com/a?b=1\r\n");
  // The value runs to the end of the line, so a second equals sign belongs to the URL.
  EXPECT_EQ(ResolveInternetShortcut(P(windows)), u"http://example.com/a?b=1"_qs);
}

TEST(Links, NtSystemsAreNtFourAndLater) {
  EXPECT_TRUE(IsWindowsNT());  // the system the layer stands for
  // Platform and version must both match: major version 4 on the other Windows platform is not NT.
  // Facts that cannot be read give false even for version 10.
  struct Case {
    DWORD platform, major;
    bool readable, expected;
  } cases[] = {{VER_PLATFORM_WIN32_NT, 4, true, true},
               {VER_PLATFORM_WIN32_NT, 3, true, false},
               {VER_PLATFORM_WIN32_WINDOWS, 4, true, false},
               {VER_PLATFORM_WIN32_NT, 10, false, false}};
  for (const Case& c : cases) {
    CSystemFacts facts;
    facts.platformId = c.platform;
    facts.majorVersion = c.major;
    facts.versionReadable = c.readable;
    // The scope lasts until the end of the loop body, so the question has to be asked inside it.
    CSystemFactsScope scope(facts);
    EXPECT_EQ(IsWindowsNT(), c.expected) << c.platform << " " << c.major;
  }
}

TEST(Links, LinkFilesNameTheirTarget) {
  std::string dir = MakeTempFolder();
  CFilePath link = P(dir + "/report.doc.lnk");
  // Spaces at the ends and accented letters must survive the way into the file and back.
  CFilePath target(u"/home/u/ Reports/r\u00e9sum\u00e9.doc ");
  EXPECT_EQ(CreateShellLink(link, target), S_OK);
  EXPECT_EQ(ResolveShellLink(link).ToString(), target.ToString());
  // Unlike CreateInternetShortcut, which keeps an existing file, this call replaces the old
  // target.
  EXPECT_EQ(CreateShellLink(link, CFilePath(u"/other")), S_OK);  // overwritten
  EXPECT_EQ(ResolveShellLink(link).ToString(), u"/other"_qs);

  EXPECT_TRUE(ResolveShellLink(P(dir + "/missing.lnk")).IsEmpty());
  // The explicit length keeps the zero bytes in the string. A file that is no link of this layer's
  // own kind resolves to an empty path, not to an error.
  EXPECT_TRUE(ResolveShellLink(P(WriteFile(dir + "/binary.lnk", std::string("L\0\0\0", 4)))).IsEmpty());
  EXPECT_EQ(CreateShellLink(CFilePath(), target), E_INVALIDARG);
  // A target with a line break is refused, so that the text after it cannot pass for an entry of
  // its own.
  EXPECT_EQ(CreateShellLink(P(dir + "/two.lnk"), CFilePath(u"/a\nTarget=/b"_qs)), E_INVALIDARG);
}

}  // namespace
