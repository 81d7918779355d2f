/*
 * Checks which keys and values the server library adds to HKEY_CLASSES_ROOT and takes away again.
 * ClassesRoot has Dump walk the whole tree and turns it into sorted lines of text, so a test
 * compares complete states and notices anything extra as well as anything missing. That works only
 * from an empty start, which is why the fixture clears the current user's classes before and after
 * each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/win/errors.h"
#include "platform/win/registry.h"
#include "tests/Source/Components/pgrthumbs/server_fixture.h"

namespace {

using namespace pgrthumbs_test;

std::string Narrow(const std::u16string& s) { return platform::Utf16ToUtf8(s); }

// Every key below the key of HKEY_CLASSES_ROOT as a line "path", and every string value as
// "path: name = text" ("@" for the default value), in order.
void Dump(const std::u16string& key, std::vector<std::string>& lines) {
  platform::CRegKey handle;
  // A key that cannot be opened adds no lines and raises no failure.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return;
  // The root has an empty path and must not put a backslash before its children: "" leads to
  // "CLSID", and "CLSID" to "CLSID\{...}".
  const std::u16string prefix = key.empty() ? key : key + u"\\";
  if (!key.empty()) lines.push_back(Narrow(key));
  WCHAR name[512];
  BYTE data[4096];
  for (DWORD i = 0;; ++i) {
    // Both lengths are set anew in each round because the call replaces them with the lengths it
    // found. Otherwise a short name would leave too little room for a longer one after it, and the
    // loop would end early.
    DWORD nameChars = std::size(name);
    DWORD bytes = sizeof data;
    DWORD type = 0;
    if (RegEnumValueW(handle, i, name, &nameChars, nullptr, &type, data, &bytes) != ERROR_SUCCESS) break;
    EXPECT_EQ(type, REG_SZ);
    // The byte count includes the terminating zero: "pgrthumbs" takes 20 bytes, and 20 / 2 - 1 = 9
    // characters. It relies on the text being stored with its terminator, as SetDefault does.
    const std::u16string text(reinterpret_cast<const char16_t*>(data), bytes / 2 - 1);
    const std::string valueName = nameChars ? Narrow(std::u16string(name, nameChars)) : "@";
    lines.push_back(Narrow(key) + ": " + valueName + " = " + Narrow(text));
  }
  for (DWORD i = 0;; ++i) {
    DWORD nameChars = std::size(name);
    if (RegEnumKeyExW(handle, i, name, &nameChars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    Dump(prefix + std::u16string(name, nameChars), lines);
  }
}

std::vector<std::string> ClassesRoot() {
  std::vector<std::string> lines;
  Dump(u"", lines);
  // Sorted because the order of enumeration is not that of the finished lines; the expected list
  // is sorted in the same way.
  std::sort(lines.begin(), lines.end());
  return lines;
}

void SetDefault(const std::u16string& key, const std::u16string& text) {
  platform::CRegKey handle;
  // Creates missing parent keys as well, and opens the key if it exists already.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * 2)),
            ERROR_SUCCESS);
}

// The result is ignored, since the key may not exist yet.
void ClearClassesRoot() { RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Classes"); }

class ServerRegistration : public ::testing::Test {
 protected:
  void SetUp() override { ClearClassesRoot(); }
  void TearDown() override { ClearClassesRoot(); }
  // Loaded before SetUp and released after TearDown, when its destructor also checks that no
  // object or lock remains.
  CServerLibrary server;
};

TEST_F(ServerRegistration, RegistersTheClassItsTypeLibraryAndTheModulesAppIdKeys) {
  const std::string path = PGRTHUMBS_LIBRARY;
  const std::string folder = path.substr(0, path.rfind('/'));
  const std::string platformName = sizeof(void*) == 8 ? "win64" : "win32";
  const std::string c = "CLSID\\{CA4FFF82-9B16-443A-898D-4480349A828B}";
  const std::string t = "TypeLib\\{5A522AF3-83AA-4878-AF0F-C5C002120BA8}";
  // A key has a line of its own besides those of its values, so "Programmable", which holds no
  // value, appears only as a path.
  std::vector<std::string> expected = {
      "AppID",
      "AppID: @ = pgrthumbs",
      "AppID\\pgrthumbs.DLL",
      "AppID\\pgrthumbs.DLL: AppID = ",
      "CLSID",
      c,
      c + ": @ = CThumbnailExtractor Object",
      c + ": AppID = ",
      c + "\\InprocServer32",
      c + "\\InprocServer32: @ = " + path,
      c + "\\InprocServer32: ThreadingModel = apartment",
      c + "\\ProgID",
      c + "\\ProgID: @ = pgrthumbs.ThumbnailExtractor.1",
      c + "\\Programmable",
      c + "\\TypeLib",
      c + "\\TypeLib: @ = {5A522AF3-83AA-4878-AF0F-C5C002120BA8}",
      c + "\\VersionIndependentProgID",
      c + "\\VersionIndependentProgID: @ = pgrthumbs.ThumbnailExtractor",
      "TypeLib",
      t,
      t + "\\1.0",
      t + "\\1.0: @ = kavrapagorapgrthumbs 1.0 Type Library",
      t + "\\1.0\\0",
      t + "\\1.0\\0\\" + platformName,
      t + "\\1.0\\0\\" + platformName + ": @ = " + path,
      t + "\\1.0\\FLAGS",
      t + "\\1.0\\FLAGS: @ = 0",
      t + "\\1.0\\HELPDIR",
      t + "\\1.0\\HELPDIR: @ = " + folder,
      "pgrthumbs.ThumbnailExtractor",
      "pgrthumbs.ThumbnailExtractor: @ = CThumbnailExtractor Object",
      "pgrthumbs.ThumbnailExtractor.1",
      "pgrthumbs.ThumbnailExtractor.1: @ = CThumbnailExtractor Object",
      "pgrthumbs.ThumbnailExtractor.1\\CLSID",
      "pgrthumbs.ThumbnailExtractor.1\\CLSID: @ = {CA4FFF82-9B16-443A-898D-4480349A828B}",
      "pgrthumbs.ThumbnailExtractor\\CLSID",
      "pgrthumbs.ThumbnailExtractor\\CLSID: @ = {CA4FFF82-9B16-443A-898D-4480349A828B}",
      "pgrthumbs.ThumbnailExtractor\\CurVer",
      "pgrthumbs.ThumbnailExtractor\\CurVer: @ = pgrthumbs.ThumbnailExtractor.1",
  };
  std::sort(expected.begin(), expected.end());

  ASSERT_EQ(server.RegisterServer(), S_OK);
  EXPECT_EQ(ClassesRoot(), expected);
  ASSERT_EQ(server.RegisterServer(), S_OK);
  EXPECT_EQ(ClassesRoot(), expected) << "registering again changes nothing";

  // The shared keys stay, "AppID" too, and nothing else of the server is left.
  ASSERT_EQ(server.UnregisterServer(), S_OK);
  EXPECT_EQ(ClassesRoot(), (std::vector<std::string>{"AppID", "CLSID", "TypeLib"}));
}

TEST_F(ServerRegistration, UnregistrationLeavesTheKeysOfOthersAlone) {
  SetDefault(u"CLSID\\{00000000-1111-2222-3333-444444444444}\\InprocServer32", u"/opt/other/other.so");
  SetDefault(u"AppID\\{00000000-1111-2222-3333-444444444444}", u"other");
  // The same library under another version: unregistering may remove "1.0" but not the key above
  // it.
  SetDefault(u"TypeLib\\{5A522AF3-83AA-4878-AF0F-C5C002120BA8}\\2.0", u"a later version");
  SetDefault(u".pagora", u"PGIViewer.pagora");
  // Taken after the foreign keys are set, so "AppID", "CLSID" and "TypeLib" are already in it. As
  // unregistering leaves these shared keys in place, the state afterwards can equal this one
  // exactly.
  const std::vector<std::string> others = ClassesRoot();

  ASSERT_EQ(server.RegisterServer(), S_OK);
  ASSERT_EQ(server.UnregisterServer(), S_OK);
  EXPECT_EQ(ClassesRoot(), others);
}

}  // namespace
