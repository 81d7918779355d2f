/*
 * Answers questions about the system from one record of facts that a global pointer selects. A
 * version test passes its condition to On, which reads the record, checks the platform and only
 * then applies the condition. CSystemFactsScope redirects the pointer for its lifetime, which
 * changes the answers of the version, tablet and high-contrast questions at once. IsWow64 and the
 * group check in IsNotAdministrator call the system itself.
 */
#include "core/win/system_facts.h"

#include "core/win/library_loader.h"
#include "platform/win/process.h"
#include "platform/win/resources.h"

namespace {

const CSystemFacts kModernSystem;
const CSystemFacts* g_facts = &kModernSystem;

struct Version {
  DWORD major = 0;
  DWORD minor = 0;
  DWORD build = 0;
  DWORD platform = 0;
  std::u16string servicePack;
};

// The version record as the tests read it: false when it cannot be had. On the Windows 9x
// platform only the low-order word of the build number is the build.
bool ReadVersion(Version& v) {
  const CSystemFacts& facts = GetSystemFacts();
  if (!facts.versionReadable) return false;
  // Filled by position, so the order must match the fields of Version.
  v = {facts.majorVersion, facts.minorVersion, facts.buildNumber, facts.platformId, facts.servicePack};
  // For example 0x040A08AE becomes 0x08AE, which is 2222; unmasked, the high word would pass every
  // build comparison.
  if (v.platform == VER_PLATFORM_WIN32_WINDOWS) v.build &= 0xFFFF;
  return true;
}

// The test on the 9x platform (1) or the NT platform (2).
template <typename Test>
bool On(DWORD platform, Test test) {
  // The platform check is needed because version numbers overlap between the families: major
  // version 4 occurs on both.
  Version v;
  return ReadVersion(v) && v.platform == platform && test(v);
}

// The service-pack texts compare ordinally, unit by unit.
bool ServicePackAtLeast(const Version& v, std::u16string_view pack) {
  // "Service Pack 6a" counts as at least "Service Pack 6", being the longer text with the same
  // start; an empty text never reaches a named pack.
  return pack <= std::u16string_view(v.servicePack);
}

}  // namespace

const CSystemFacts& GetSystemFacts() { return *g_facts; }

// Keeps its own copy of the facts, so the caller's may go away. Nested scopes must end in reverse
// order, because each one restores the pointer it found.
CSystemFactsScope::CSystemFactsScope(const CSystemFacts& facts) : m_previous(g_facts), m_facts(facts) {
  g_facts = &m_facts;
}

CSystemFactsScope::~CSystemFactsScope() { g_facts = m_previous; }

constexpr DWORD kWin9x = VER_PLATFORM_WIN32_WINDOWS;
constexpr DWORD kNT = VER_PLATFORM_WIN32_NT;

bool IsWin9xPlatform() {
  return On(kWin9x, [](const Version& v) { return v.major > 3; });
}
bool IsWindows95() {
  return On(kWin9x, [](const Version& v) { return v.major == 4 && v.minor == 0; });
}
bool IsWindows95OSR2OrLater() {
  return On(kWin9x, [](const Version& v) { return v.major > 4 || (v.major == 4 && (v.minor != 0 || v.build > 1110)); });
}
bool IsWindows98OrLater() {
  return On(kWin9x, [](const Version& v) { return v.major > 4 || (v.major == 4 && v.minor > 9); });
}
bool IsWindows98SEOrLater() {
  return On(kWin9x, [](const Version& v) {
    // 4.10 needs build 2222 or higher, while a higher minor version passes with any build.
    return v.major > 4 || (v.major == 4 && (v.minor > 10 || (v.minor == 10 && v.build > 2221)));
  });
}
bool IsWindowsMeOrLater() {
  return On(kWin9x, [](const Version& v) { return v.major > 4 || (v.major == 4 && v.minor > 89); });
}
bool IsWinNTPlatform() {
  return On(kNT, [](const Version&) { return true; });
}
bool IsWindowsNT4() {
  return On(kNT, [](const Version& v) { return v.major == 4; });
}
bool IsWindowsNT4OrLater() {
  return On(kNT, [](const Version& v) { return v.major > 3; });
}
bool IsWindowsNT4SP6OrLater() {
  return On(kNT, [](const Version& v) {
    // The service pack matters only for major version 4; from 5 on its text is not looked at.
    return v.major > 4 || (v.major == 4 && ServicePackAtLeast(v, u"Service Pack 6"));
  });
}
bool IsWindows2000() {
  return On(kNT, [](const Version& v) { return v.major == 5 && v.minor == 0; });
}
bool IsWindows2000OrLater() {
  return On(kNT, [](const Version& v) { return v.major > 4; });
}
bool IsWindowsXP() {
  return On(kNT, [](const Version& v) { return v.major == 5 && v.minor == 1; });
}
bool IsWindowsXPOrLater() {
  return On(kNT, [](const Version& v) { return v.major > 5 || (v.major == 5 && v.minor != 0); });
}
bool IsWindowsXPSP2OrLater() {
  return On(kNT, [](const Version& v) {
    // 5.1 without a service pack fails, while 6.0 passes without one.
    return v.major > 5 || (v.major == 5 && v.minor != 0 && ServicePackAtLeast(v, u"Service Pack 2"));
  });
}
bool IsWindowsVistaOrLater() {
  return On(kNT, [](const Version& v) { return v.major > 5; });
}

bool IsWow64() {
  // Looked up at run time, so the program does not depend on kernel32 exporting the function.
  HMODULE kernel = GetModuleHandleW(u"kernel32");
  if (!kernel) return false;
  auto* isWow64Process = reinterpret_cast<BOOL (*)(HANDLE, BOOL*)>(GetProcAddress(kernel, "IsWow64Process"));
  if (!isWow64Process) return false;
  BOOL wow64 = FALSE;
  // The pseudo-handle that GetCurrentProcess returns; it needs no closing.
  HANDLE currentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
  return isWow64Process(currentProcess, &wow64) && wow64;
}

BOOL IsTabletPC() { return GetSystemFacts().tabletPC; }

bool IsHighContrastOn() {
  const CSystemFacts& facts = GetSystemFacts();
  return facts.highContrastReadable && facts.highContrastOn;
}

bool IsNotAdministrator() {
  if (!IsWindowsVistaOrLater()) return false;
  // The SID of the built-in Administrators group: revision 1, two sub-authorities, the NT
  // authority (5), then 32 (built-in domain) and 544 (administrators).
  BYTE administrators[] = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 0x02, 0, 0};
  BOOL member = FALSE;
  // A null token means the calling thread's own. A failed check gives false, so true is returned
  // only on a definite answer. An administrator running with a filtered token under User Account
  // Control is not counted as a member.
  if (!GetAdvapi32Loader().CheckTokenMembership(nullptr, administrators, &member)) return false;
  return !member;
}
