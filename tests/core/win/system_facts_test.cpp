/*
 * Checks the predicates for the Windows version and a few other system properties against made-up
 * systems. A CSystemFacts object has no effect until a CSystemFactsScope puts it in force, and the
 * previous facts return when the scope ends. The administrator test also depends on the shared
 * advapi32 loader, which it points at a test library and unloads again.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/win/library_loader.h"
#include "core/win/system_facts.h"
#include "platform/win/text.h"

namespace {

CSystemFacts Version(DWORD platform, DWORD major, DWORD minor, DWORD build, std::u16string servicePack = {}) {
  CSystemFacts facts;
  facts.platformId = platform;
  facts.majorVersion = major;
  facts.minorVersion = minor;
  facts.buildNumber = build;
  facts.servicePack = std::move(servicePack);
  return facts;
}

// The names of the version tests that pass.
std::set<std::string> PassingTests() {
  // The short names are the ones used in the expected sets below. A predicate added here must also
  // be added to the set of each system for which it holds.
  static const std::pair<const char*, bool (*)()> kTests[] = {
      {"9x", IsWin9xPlatform},          {"95", IsWindows95},          {"95OSR2+", IsWindows95OSR2OrLater},
      {"98+", IsWindows98OrLater},      {"98SE+", IsWindows98SEOrLater}, {"Me+", IsWindowsMeOrLater},
      {"NT", IsWinNTPlatform},          {"NT4", IsWindowsNT4},        {"NT4+", IsWindowsNT4OrLater},
      {"NT4SP6+", IsWindowsNT4SP6OrLater}, {"2000", IsWindows2000},   {"2000+", IsWindows2000OrLater},
      {"XP", IsWindowsXP},              {"XP+", IsWindowsXPOrLater},  {"XPSP2+", IsWindowsXPSP2OrLater},
      {"Vista+", IsWindowsVistaOrLater},
  };
  std::set<std::string> passing;
  for (const auto& [name, test] : kTests)
    if (test()) passing.insert(name);
  return passing;
}

constexpr DWORD k9x = VER_PLATFORM_WIN32_WINDOWS;
constexpr DWORD kNT = VER_PLATFORM_WIN32_NT;

TEST(SystemFacts, VersionTests) {
  struct Case {
    const char* system;
    CSystemFacts facts;
    std::set<std::string> passing;
  };
  const std::set<std::string> kNT4 = {"NT", "NT4", "NT4+"};
  const std::set<std::string> kModern = {"NT", "NT4+", "NT4SP6+", "2000+", "XP+", "XPSP2+", "Vista+"};
  // In 0x040A08AE the high word 0x040A is version 4.10 and the low word 0x08AE is build 2222, so
  // it must be treated like plain 2222. Windows 2000 passes NT4SP6+ and Vista passes XPSP2+
  // without a service pack, but Server 2003, version 5.2, passes XP+ and neither XP nor XPSP2+.
  const Case cases[] = {
      {"Windows 95 retail", Version(k9x, 4, 0, 950), {"9x", "95"}},
      {"Windows 95 OSR2", Version(k9x, 4, 0, 1111), {"9x", "95", "95OSR2+"}},
      {"Windows 98", Version(k9x, 4, 10, 1998), {"9x", "95OSR2+", "98+"}},
      {"Windows 98 SE", Version(k9x, 4, 10, 2222), {"9x", "95OSR2+", "98+", "98SE+"}},
      // On the 9x platform the high word of the build number is the version.
      {"Windows 98 SE, full build word", Version(k9x, 4, 10, 0x040A08AE), {"9x", "95OSR2+", "98+", "98SE+"}},
      {"Windows Me", Version(k9x, 4, 90, 3000), {"9x", "95OSR2+", "98+", "98SE+", "Me+"}},
      {"Windows NT 4 SP5", Version(kNT, 4, 0, 1381, u"Service Pack 5"), kNT4},
      {"Windows NT 4 SP6a", Version(kNT, 4, 0, 1381, u"Service Pack 6a"), {"NT", "NT4", "NT4+", "NT4SP6+"}},
      {"Windows NT 4 without a service pack", Version(kNT, 4, 0, 1381), kNT4},
      {"Windows 2000", Version(kNT, 5, 0, 2195), {"NT", "NT4+", "NT4SP6+", "2000", "2000+"}},
      {"Windows XP SP1", Version(kNT, 5, 1, 2600, u"Service Pack 1"), {"NT", "NT4+", "NT4SP6+", "2000+", "XP", "XP+"}},
      {"Windows XP SP2", Version(kNT, 5, 1, 2600, u"Service Pack 2"),
       {"NT", "NT4+", "NT4SP6+", "2000+", "XP", "XP+", "XPSP2+"}},
      {"Windows Server 2003", Version(kNT, 5, 2, 3790), {"NT", "NT4+", "NT4SP6+", "2000+", "XP+"}},
      {"Windows Vista", Version(kNT, 6, 0, 6000), kModern},
      {"the system in force by default", CSystemFacts(), kModern},
  };
  for (const Case& c : cases) {
    // The scope ends with each pass, so no case sees the facts of the one before.
    CSystemFactsScope scope(c.facts);
    EXPECT_EQ(PassingTests(), c.passing) << c.system;
  }
  CSystemFacts unreadable;
  // When the version cannot be read, even the two platform tests must fail, not just the
  // comparisons of version numbers.
  unreadable.versionReadable = false;
  CSystemFactsScope scope(unreadable);
  EXPECT_TRUE(PassingTests().empty());
}

TEST(SystemFacts, OtherFacts) {
  // There is no kernel32 to ask.
  EXPECT_FALSE(IsWow64());
  CSystemFacts facts;
  // The facts object already exists but is not in force, so these two lines check the defaults.
  EXPECT_EQ(IsTabletPC(), 0);
  EXPECT_FALSE(IsHighContrastOn());
  facts.tabletPC = 1;
  facts.highContrastOn = true;
  {
    CSystemFactsScope scope(facts);
    EXPECT_EQ(IsTabletPC(), 1);
    EXPECT_TRUE(IsHighContrastOn());
  }
  // highContrastOn is still true here; a setting that cannot be read counts as off.
  facts.highContrastReadable = false;
  CSystemFactsScope scope(facts);
  EXPECT_FALSE(IsHighContrastOn());
}

TEST(SystemFacts, NotAdministrator) {
  // Without CheckTokenMembership nobody is known to lack the rights.
  EXPECT_FALSE(IsNotAdministrator());

  // The loader is shared state: what is loaded here changes the answer of IsNotAdministrator until
  // Unload is called. Load returns 0 on success.
  CAdvapi32Loader& advapi = GetAdvapi32Loader();
  ASSERT_EQ(advapi.Load(platform::U16(QStringLiteral(PAGORA_LOADER_TEST_MODULE)).c_str()), 0u);
  // The test library's token belongs to no group.
  EXPECT_TRUE(IsNotAdministrator());
  HMODULE module = advapi.GetModule();
  // The test library hands back the bytes of the group it was last asked about, so this must
  // follow the call above. They form a 16-byte SID: revision, count, six bytes of authority and
  // two little-endian numbers of four bytes, where 0x20, 0x02 is 0x220 = 544, the administrators
  // group.
  auto* lastData = reinterpret_cast<const unsigned char* (*)(unsigned*)>(GetProcAddress(module, "TestLastData"));
  unsigned size = 0;
  const unsigned char* sid = lastData(&size);
  // Revision 1, two sub-authorities, the NT authority, 32 and 544.
  EXPECT_EQ(std::vector<unsigned char>(sid, sid + size),
            (std::vector<unsigned char>{1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 0x02, 0, 0}));
  {
    // Before Vista the question is not asked.
    CSystemFactsScope xp(Version(kNT, 5, 1, 2600, u"Service Pack 3"));
    // The test library is still loaded, so the answer changes because of the version alone.
    EXPECT_FALSE(IsNotAdministrator());
  }
  // Unloading brings back the answer from the start of the test and keeps the test library from
  // affecting later ones.
  advapi.Unload();
  EXPECT_FALSE(IsNotAdministrator());
}

}  // namespace
