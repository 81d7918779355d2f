// Questions about the running system: the Windows family and version, 64-bit Windows, Tablet PC,
// high contrast and administrator rights. Every answer is read afresh from the system's facts,
// which describe a current NT system unless a test has put others in place.
#pragma once

#include <string>

#include "platform/win/types.h"

constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// What the system reports about itself.
struct CSystemFacts {
  // The version record (GetVersionExW); false when it cannot be read.
  bool versionReadable = true;
  DWORD majorVersion = 10;
  DWORD minorVersion = 0;
  DWORD buildNumber = 19045;
  DWORD platformId = VER_PLATFORM_WIN32_NT;
  std::u16string servicePack;
  // GetSystemMetrics(SM_TABLETPC).
  int tabletPC = 0;
  // SystemParametersInfoW(SPI_GETHIGHCONTRAST): whether the call succeeds, and HCF_HIGHCONTRASTON.
  bool highContrastReadable = true;
  bool highContrastOn = false;
};

// The facts in force.
const CSystemFacts& GetSystemFacts();

// Puts other facts in force for the lifetime of the scope (scopes nest).
class CSystemFactsScope {
 public:
  explicit CSystemFactsScope(const CSystemFacts& facts);
  ~CSystemFactsScope();
  CSystemFactsScope(const CSystemFactsScope&) = delete;
  CSystemFactsScope& operator=(const CSystemFactsScope&) = delete;

 private:
  const CSystemFacts* m_previous;
  CSystemFacts m_facts;
};

// Version tests; each is false when the version cannot be read.
bool IsWin9xPlatform();
bool IsWindows95();
bool IsWindows95OSR2OrLater();
bool IsWindows98OrLater();
bool IsWindows98SEOrLater();
bool IsWindowsMeOrLater();
bool IsWinNTPlatform();
bool IsWindowsNT4();
bool IsWindowsNT4OrLater();
bool IsWindowsNT4SP6OrLater();
bool IsWindows2000();
bool IsWindows2000OrLater();
bool IsWindowsXP();
bool IsWindowsXPOrLater();
bool IsWindowsXPSP2OrLater();
bool IsWindowsVistaOrLater();

// Whether the process runs under 64-bit Windows (IsWow64Process of kernel32); false when the
// function is missing or fails.
bool IsWow64();
// GetSystemMetrics(SM_TABLETPC), as it comes.
BOOL IsTabletPC();
bool IsHighContrastOn();
// True only on Vista and later when the current thread's token is known not to be a member of
// the built-in Administrators group.
bool IsNotAdministrator();
