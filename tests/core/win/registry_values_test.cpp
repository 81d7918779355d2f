/*
 * Exercises the helpers that read and write registry numbers and strings, store a window
 * placement, pull a stored window back on screen and register a document type. The tests share the
 * RegistryValues fixture, which creates kKey first because the value writers fail on a missing
 * key. Values that the helpers would not produce themselves, such as an unterminated string or an
 * odd byte count, are planted through raw API calls. Results are then read back through the
 * helpers or by enumerating the key.
 */
#include <gtest/gtest.h>

#include <QString>
#include <utility>
#include <vector>

#include "core/settings/isolated_settings.h"
#include "core/win/registry_values.h"
#include "platform/win/display_facts.h"
#include "platform/win/errors.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

using platform::WStr;

namespace {

const QString kKey = QStringLiteral("Software\\KAVRA Technologies Inc.\\Test");

// m_settings is a member, so it is constructed before the constructor body runs and destroyed
// after it. Creating kKey therefore already happens with the isolated settings in place, and the
// order must stay that way.
class RegistryValues : public ::testing::Test {
 protected:
  RegistryValues() {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, WStr(kKey), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegCloseKey(key);
  }

  // Stores the bytes exactly as given. Type and size are separate arguments, so a test can plant a
  // value whose type does not match its data or whose length is wrong. The function has to return
  // void because ASSERT_EQ leaves it with a plain return; that ends only this helper, not the test
  // calling it.
  void SetRaw(const QString& name, DWORD type, const void* data, DWORD bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, WStr(kKey), 0, KEY_SET_VALUE, &key), 0);
    RegSetValueExW(key, WStr(name), 0, type, static_cast<const BYTE*>(data), bytes);
    RegCloseKey(key);
  }
  // The size passed on is in bytes, two for each UTF-16 unit, with one more unit for the
  // terminator. "abc" is stored as 8 bytes, or as 6 when terminated is false.
  void SetText(const QString& name, DWORD type, const QString& text, bool terminated = true) {
    SetRaw(name, type, WStr(text), static_cast<DWORD>((text.size() + (terminated ? 1 : 0)) * 2));
  }

  CIsolatedSettings m_settings;
};

// The values of a key, in the order they were written.
std::vector<std::pair<QString, DWORD>> DwordValues(HKEY root, const QString& path) {
  std::vector<std::pair<QString, DWORD>> values;
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, WStr(path), 0, KEY_READ, &key) != 0) return values;
  // The index grows until RegEnumValueW returns anything but 0, which is how the end of the values
  // shows itself.
  for (DWORD i = 0;; ++i) {
    WCHAR name[64];
    // chars and bytes are both input and output: they carry the buffer sizes in and the actual
    // lengths out, so they must be reset on each pass. On return chars leaves out the terminator,
    // which makes it the right length for fromUtf16.
    DWORD chars = 64, type = 0, data = 0, bytes = sizeof data;
    if (RegEnumValueW(key, i, name, &chars, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &bytes) != 0) break;
    EXPECT_EQ(type, REG_DWORD);
    values.emplace_back(QString::fromUtf16(name, chars), data);
  }
  RegCloseKey(key);
  return values;
}

// The default value of a key, or "<missing>".
QString DefaultValue(HKEY root, const QString& path) {
  // A failed query leaves its output alone, so the marker survives when the value is absent. The
  // empty value name passed below selects the key's default value.
  QString text = QStringLiteral("<missing>");
  RegQueryStringValue(root, path, QString(), text);
  return text;
}

TEST_F(RegistryValues, NumbersAreReadWhateverTheirType) {
  EXPECT_EQ(RegSetDWordValue(HKEY_CURRENT_USER, kKey, QStringLiteral("Number"), 0xDEADBEEF), 0);
  EXPECT_EQ(RegQueryDWordValue(HKEY_CURRENT_USER, kKey, QStringLiteral("Number"), 7), 0xDEADBEEFu);
  // The two bytes are read in little-endian order, 0x34 + 0x12 * 256 = 0x1234. The upper half of
  // the result must be zero, not left over from the default of 7.
  const BYTE two[] = {0x34, 0x12};
  SetRaw(QStringLiteral("Short"), REG_BINARY, two, 2);
  EXPECT_EQ(RegQueryDWordValue(HKEY_CURRENT_USER, kKey, QStringLiteral("Short"), 7), 0x1234u);
  // The low four bytes alone would give 1. Expecting 7 shows that a value wider than a DWORD
  // yields the default instead of being cut down.
  const BYTE eight[8] = {1};
  SetRaw(QStringLiteral("Long"), REG_QWORD, eight, 8);
  EXPECT_EQ(RegQueryDWordValue(HKEY_CURRENT_USER, kKey, QStringLiteral("Long"), 7), 7u);
  EXPECT_EQ(RegQueryDWordValue(HKEY_CURRENT_USER, kKey, QStringLiteral("Missing"), 7), 7u);
  EXPECT_EQ(RegQueryDWordValue(HKEY_CURRENT_USER, kKey + QStringLiteral("\\None"), QStringLiteral("Number"), 7), 7u);
}

// The setters open the key but do not create it, and they pass the system's error code back to the
// caller.
TEST_F(RegistryValues, WritesNeedAnExistingKey) {
  const QString missing = kKey + QStringLiteral("\\Missing");
  EXPECT_EQ(RegSetDWordValue(HKEY_CURRENT_USER, missing, QStringLiteral("n"), 1),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegSetStringValue(HKEY_CURRENT_USER, missing, QStringLiteral("s"), QStringLiteral("x")),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegSetStringValue(HKEY_CURRENT_USER, kKey, QStringLiteral("s"), QStringLiteral("text")), 0);
  QString text;
  EXPECT_TRUE(RegQueryStringValue(HKEY_CURRENT_USER, kKey, QStringLiteral("s"), text));
  EXPECT_EQ(text, QStringLiteral("text"));
}

// A string is accepted only if its type is a string type, its bytes form whole UTF-16 units, it
// ends in a terminator and it fits the limit. REG_EXPAND_SZ counts as a string, but its variables
// come back unexpanded.
TEST_F(RegistryValues, StringsMustBeWholeTerminatedAndFit) {
  SetText(QStringLiteral("Expand"), REG_EXPAND_SZ, QStringLiteral("%HOME%/x"));
  SetText(QStringLiteral("Unterminated"), REG_SZ, QStringLiteral("abc"), false);
  // The limit is 1024 units including the terminator: 1023 characters plus one just fit in 2048
  // bytes, while 1024 plus one need 2050 and are refused.
  SetText(QStringLiteral("Longest"), REG_SZ, QString(1023, u'a'));
  SetText(QStringLiteral("TooLong"), REG_SZ, QString(1024, u'a'));
  const DWORD number = 5;
  SetRaw(QStringLiteral("Number"), REG_DWORD, &number, 4);
  // Three bytes cannot be a whole number of two-byte units.
  const BYTE odd[] = {'a', 0, 0};
  SetRaw(QStringLiteral("Odd"), REG_SZ, odd, 3);

  QString text;
  EXPECT_TRUE(RegQueryStringValue(HKEY_CURRENT_USER, kKey, QStringLiteral("Expand"), text));
  EXPECT_EQ(text, QStringLiteral("%HOME%/x"));
  EXPECT_TRUE(RegQueryStringValue(HKEY_CURRENT_USER, kKey, QStringLiteral("Longest"), text));
  EXPECT_EQ(text.size(), 1023);
  for (const char* name : {"Unterminated", "TooLong", "Number", "Odd", "Missing"}) {
    SCOPED_TRACE(name);
    // Filled beforehand so that a failing read which clears or partly writes its output is
    // noticed.
    QString untouched = QStringLiteral("before");
    EXPECT_FALSE(RegQueryStringValue(HKEY_CURRENT_USER, kKey, QString::fromLatin1(name), untouched));
    EXPECT_EQ(untouched, QStringLiteral("before"));
  }
}

// The stored fields all have different values, so two that are swapped on saving or loading show
// up. The negative ones check the passage through unsigned registry numbers.
WINDOWPLACEMENT SamplePlacement() {
  WINDOWPLACEMENT p;
  p.length = sizeof p;
  p.flags = 2;
  p.showCmd = 3;
  p.ptMinPosition = {-1, -2};
  p.ptMaxPosition = {-8, -9};
  p.rcNormalPosition = {-1200, 40, 300, 700};
  return p;
}

TEST_F(RegistryValues, PlacementIsTenValuesUnderPosition) {
  ASSERT_TRUE(SaveWindowPlacementToRegistry(HKEY_CURRENT_USER, kKey, SamplePlacement()));
  // Negative coordinates are stored as their 32-bit two's complement, so -1200 becomes 0xFFFFFB50.
  // Comparing vectors makes the order of writing part of the expectation too.
  const std::vector<std::pair<QString, DWORD>> expected = {
      {"flags", 2},         {"showcmd", 3},  {"minx", 0xFFFFFFFF}, {"miny", 0xFFFFFFFE}, {"maxx", 0xFFFFFFF8},
      {"maxy", 0xFFFFFFF7}, {"bottom", 700}, {"left", 0xFFFFFB50}, {"right", 300},       {"top", 40}};
  EXPECT_EQ(DwordValues(HKEY_CURRENT_USER, kKey + QStringLiteral("\\Position")), expected);

  WINDOWPLACEMENT loaded;
  // The fallback rectangle differs from the sample, so a load that wrongly used it would fail the
  // last check.
  ASSERT_TRUE(LoadWindowPlacementFromRegistry(HKEY_CURRENT_USER, kKey, RECT{1, 2, 3, 4}, loaded));
  const WINDOWPLACEMENT sample = SamplePlacement();
  // 44 bytes are three DWORDs (12), two points (16) and one rectangle (16).
  EXPECT_EQ(loaded.length, 44u);
  EXPECT_EQ(loaded.flags, 2u);
  EXPECT_EQ(loaded.showCmd, 3u);
  EXPECT_EQ(loaded.ptMinPosition, sample.ptMinPosition);
  EXPECT_EQ(loaded.ptMaxPosition, sample.ptMaxPosition);
  EXPECT_EQ(loaded.rcNormalPosition, sample.rcNormalPosition);
}

TEST_F(RegistryValues, APartialOrMistypedPlacementDoesNotLoad) {
  WINDOWPLACEMENT loaded;
  const RECT fallback{10, 20, 30, 40};
  // Even when it returns false, the loader fills in the length and the fallback rectangle, so the
  // caller still gets a usable position.
  EXPECT_FALSE(LoadWindowPlacementFromRegistry(HKEY_CURRENT_USER, kKey, fallback, loaded));
  EXPECT_EQ(loaded.length, 44u);
  EXPECT_EQ(loaded.rcNormalPosition, fallback);

  ASSERT_TRUE(SaveWindowPlacementToRegistry(HKEY_CURRENT_USER, kKey, SamplePlacement()));
  const QString position = kKey + QStringLiteral("\\Position");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, WStr(position), 0, KEY_SET_VALUE, &key), 0);
  RegDeleteValueW(key, u"top");
  RegCloseKey(key);
  EXPECT_FALSE(LoadWindowPlacementFromRegistry(HKEY_CURRENT_USER, kKey, fallback, loaded));

  // Saving again restores the deleted "top", so the next failure can come only from the changed
  // "maxx".
  ASSERT_TRUE(SaveWindowPlacementToRegistry(HKEY_CURRENT_USER, kKey, SamplePlacement()));
  // "5" with its terminator takes four bytes, as many as a DWORD, so only the type gives it away.
  // The placement loader is stricter here than RegQueryDWordValue, which accepts other types.
  ASSERT_EQ(RegSetStringValue(HKEY_CURRENT_USER, position, QStringLiteral("maxx"), QStringLiteral("5")), 0);
  EXPECT_FALSE(LoadWindowPlacementFromRegistry(HKEY_CURRENT_USER, kKey, fallback, loaded));
}

TEST_F(RegistryValues, AStoredPlacementIsKeptOnScreen) {
  // Two monitors; the second has its task bar along the top.
  platform::CDisplayFacts facts = platform::DefaultDisplayFacts();
  // The monitor list is set by hand, so it must not be taken from the real screens. The scope
  // keeps these facts in force until the test ends.
  facts.monitorsFromScreens = false;
  facts.monitors = {{RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 994}},
                    {RECT{1280, 0, 2560, 1024}, RECT{1280, 30, 2560, 1024}}};
  platform::CDisplayFactsScope scope(facts);
  const RECT onScreen{5, 10, 775, 575};
  // The 50 by 20 window grows to 200 by 200 from its top left corner. In the third case 1280 -
  // 1080 = 200 pixels remain on the first monitor, which is just enough. The lost 800 by 600
  // window keeps its size and moves to the fallback's corner, ending at 805, 610. With the
  // fallback unusable as well, it lands five pixels in from the second monitor's own corner (1280,
  // 0), not from its work area, which starts at 30.
  const struct {
    const char* what;
    RECT stored;
    RECT fallback;
    RECT expected;
  } cases[] = {
      {"visible: kept", {100, 100, 900, 700}, onScreen, {100, 100, 900, 700}},
      {"too small: grown to the minimum", {100, 100, 150, 120}, onScreen, {100, 100, 300, 300}},
      {"exactly the visible minimum on its monitor", {1080, 100, 1380, 500}, onScreen, {1080, 100, 1380, 500}},
      {"on a monitor that is gone: at the default's corner", {3000, 100, 3800, 700}, onScreen, {5, 10, 805, 610}},
      {"and the default is off screen too: inside the nearest monitor's corner", {3000, 100, 3800, 700},
       {2500, 900, 2600, 1000}, {1285, 5, 2085, 605}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WINDOWPLACEMENT stored;
    stored.showCmd = 1;
    stored.rcNormalPosition = c.stored;
    ASSERT_TRUE(SaveWindowPlacementToRegistry(HKEY_CURRENT_USER, kKey, stored));
    WINDOWPLACEMENT loaded;
    ASSERT_TRUE(ClampWindowRectToWorkArea(HKEY_CURRENT_USER, kKey, loaded, -200, 200, 200, c.fallback));
    EXPECT_EQ(loaded.rcNormalPosition, c.expected);
    EXPECT_EQ(loaded.showCmd, 1u);
  }

  WINDOWPLACEMENT loaded;
  // Without a stored placement the call reports failure, even though the fallback is on screen.
  EXPECT_FALSE(ClampWindowRectToWorkArea(HKEY_CURRENT_USER, kKey + QStringLiteral("\\None"), loaded, 200, 200, 200,
                                         onScreen));
}

TEST_F(RegistryValues, FileAssociationEntries) {
  const QString program = QStringLiteral("/opt/kavra/Pagora");
  CRegistryKey type;
  // The empty value name makes the description the key's default value, which DefaultValue reads
  // back below.
  ASSERT_TRUE(
      type.Create(HKEY_CLASSES_ROOT, QStringLiteral("Pagora.Document"), QString(), QStringLiteral("Pagora Document")));
  EXPECT_TRUE(type.RegisterDefaultIcon(program, 3));
  EXPECT_TRUE(type.RegisterOpenCommand(program));
  EXPECT_TRUE(type.RegisterPrintCommand(program));
  EXPECT_TRUE(type.RegisterPrintToCommand(program));

  const QString root = QStringLiteral("Pagora.Document");
  EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, root), QStringLiteral("Pagora Document"));
  EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, root + QStringLiteral("\\DefaultIcon")),
            QStringLiteral("/opt/kavra/Pagora,3"));
  EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, root + QStringLiteral("\\Shell\\Open\\Command")),
            QStringLiteral("/opt/kavra/Pagora \"%1\""));
  EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, root + QStringLiteral("\\Shell\\Print\\Command")),
            QStringLiteral("/opt/kavra/Pagora /p \"%1\""));
  EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, root + QStringLiteral("\\Shell\\PrintTo\\Command")),
            QStringLiteral("/opt/kavra/Pagora /pt \"%1\" \"%2\" \"%3\" \"%4\""));
  // The classes root is the user's Software\Classes.
  EXPECT_EQ(
      DefaultValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Classes\\") + root + QStringLiteral("\\DefaultIcon")),
      QStringLiteral("/opt/kavra/Pagora,3"));

  // Without an icon number the entry ends in 1, and it replaces the one written above.
  EXPECT_TRUE(type.RegisterDefaultIcon(program));
  EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, root + QStringLiteral("\\DefaultIcon")),
            QStringLiteral("/opt/kavra/Pagora,1"));
  EXPECT_FALSE(type.RegisterOpenCommand(QString()));
  EXPECT_FALSE(type.RegisterPrintCommand(QString()));
  EXPECT_FALSE(type.RegisterPrintToCommand(QString()));
}

TEST_F(RegistryValues, KeyCreationAndNamedStrings) {
  CRegistryKey key;
  // A failed Create leaves the object without a key, and the registration calls then return false
  // instead of writing anywhere.
  EXPECT_FALSE(key.Create(HKEY_CURRENT_USER, QString(), QString(), QStringLiteral("x")));
  EXPECT_EQ(key.GetKey(), nullptr);
  EXPECT_FALSE(key.RegisterDefaultIcon(QStringLiteral("/x")));
  EXPECT_FALSE(key.RegisterOpenCommand(QStringLiteral("/x")));

  CRegistryKeyParameters expand;
  expand.valueType = REG_EXPAND_SZ;
  ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kKey + QStringLiteral("\\Made"), QStringLiteral("Path"),
                         QStringLiteral("%TEMP%"), false, &expand));
  DWORD type = 0;
  // With null data and size pointers the query reports only the type, which must be the one from
  // the parameters and not plain REG_SZ.
  ASSERT_EQ(RegQueryValueExW(key.GetKey(), u"Path", nullptr, &type, nullptr, nullptr), 0);
  EXPECT_EQ(type, REG_EXPAND_SZ);
  // SetString refuses an empty name, unlike Create, where an empty name stands for the default
  // value. It refuses a null text as well.
  EXPECT_FALSE(key.SetString(QString(), QStringLiteral("x")));
  EXPECT_FALSE(key.SetString(QStringLiteral("Name"), QString()));
  EXPECT_TRUE(key.SetString(QStringLiteral("Name"), QStringLiteral("value")));
  QString text;
  EXPECT_TRUE(RegQueryStringValue(HKEY_CURRENT_USER, kKey + QStringLiteral("\\Made"), QStringLiteral("Name"), text));
  EXPECT_EQ(text, QStringLiteral("value"));

  // A key the user may not write cannot be created.
  m_settings.MakeMachineStoreReadOnly();
  CRegistryKey machine;
  EXPECT_FALSE(machine.Create(HKEY_LOCAL_MACHINE, kKey, QString(), QString()));
}

}  // namespace
