/*
 * Checks a registry whose Windows-style calls keep their keys in files below folders named by
 * environment variables. The fixture points the user and machine stores at fresh temporary folders
 * before a test runs, and its helpers wrap the open, use and close steps so that tests can write,
 * read and list in one call. Loaded keys stay in process memory, so a test that wants to see what
 * reached the disk calls ForgetLoadedRegistry and reads again. Other tests prepare the store file
 * by hand, or look at its bytes, inode or mode, to check what a save does.
 */
#include "platform/win/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/errors.h"
#include "support/environment.h"

namespace {

// The stores of one test live in folders of their own.
class Registry : public ::testing::Test {
 protected:
  // The variables have to be set before ForgetLoadedRegistry runs: keys loaded by an earlier test
  // in the same process would otherwise still answer, and the new folders would go unread.
  void SetUp() override {
    std::string root = testing_support::MakeTempFolder("registry");
    ::setenv("PAGORA_USER_REGISTRY", (root + "/user").c_str(), 1);
    ::setenv("PAGORA_MACHINE_REGISTRY", (root + "/machine").c_str(), 1);
    m_machine = root + "/machine";
    platform::ForgetLoadedRegistry();
  }

  // Creates the key, with any parents it lacks, and returns the first code that is not zero, so a
  // test can compare a refusal from either the create or the set call. The access asked for is
  // just KEY_SET_VALUE, which is enough to write.
  static LONG SetString(HKEY root, const char16_t* key, const char16_t* name, std::u16string text) {
    HKEY k;
    LONG r = RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr);
    if (r) return r;
    // The size is in bytes and counts the ending null: "Deutsch" has 7 units, so (7 + 1) * 2 = 16
    // bytes are stored.
    r = RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * 2));
    RegCloseKey(k);
    return r;
  }
  // Asks for the size first, then reads into a buffer of that size. A missing key and a missing
  // value both give an empty text, so a test that has to tell them from a stored empty text passes
  // result. The type is read but not checked, so REG_EXPAND_SZ data comes back as well.
  static std::u16string GetString(HKEY root, const char16_t* key, const char16_t* name, LONG* result = nullptr) {
    HKEY k;
    LONG r = RegOpenKeyExW(root, key, 0, KEY_QUERY_VALUE, &k);
    std::u16string out;
    if (r == 0) {
      DWORD size = 0, type = 0;
      r = RegQueryValueExW(k, name, nullptr, &type, nullptr, &size);
      if (r == 0) {
        std::vector<BYTE> data(size);
        r = RegQueryValueExW(k, name, nullptr, &type, data.data(), &size);
        // Turns bytes back into units and drops one ending null: 16 bytes become 8 units, then the
        // 7 of "Deutsch".
        out.assign(reinterpret_cast<const char16_t*>(data.data()), size / 2);
        if (!out.empty() && out.back() == 0) out.pop_back();
      }
      RegCloseKey(k);
    }
    if (result) *result = r;
    return out;
  }
  // Lists the direct subkeys in the order the enumeration gives them. A key that cannot be opened
  // gives the same empty list as a key without subkeys.
  static std::vector<std::u16string> Subkeys(HKEY root, const char16_t* key) {
    std::vector<std::u16string> names;
    HKEY k;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &k)) return names;
    // The index grows until the call returns a code other than zero, normally the one for no more
    // items. The size has to be set to 256 again in each round, because the call replaces it with
    // the length of the name it wrote, without the null.
    for (DWORD i = 0;; ++i) {
      WCHAR name[256];
      DWORD chars = 256;
      if (RegEnumKeyExW(k, i, name, &chars, nullptr, nullptr, nullptr, nullptr)) break;
      names.emplace_back(name, chars);
    }
    RegCloseKey(k);
    return names;
  }

  // Folder of the machine store, kept so that a test can take away its write bits.
  std::string m_machine;
};

TEST_F(Registry, NamesIgnoreCaseAndKeepTheirCase) {
  ASSERT_EQ(SetString(HKEY_CURRENT_USER, u"Software\\KAVRA Technologies Inc.\\Language", u"Name", u"Deutsch"), 0);
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"SOFTWARE\\kavra technologies inc.\\LANGUAGE", u"NAME"), u"Deutsch");
  // Software was created on the way to Language, and the company key shows the spelling it was
  // created with although the parent is looked up in lower case.
  EXPECT_EQ(Subkeys(HKEY_CURRENT_USER, u"software"), (std::vector<std::u16string>{u"KAVRA Technologies Inc."}));
  // Writing under another case changes the value, not the names.
  ASSERT_EQ(SetString(HKEY_CURRENT_USER, u"software\\KAVRA TECHNOLOGIES INC.\\language", u"name", u"Fran\u00e7ais"), 0);
  HKEY k;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\KAVRA Technologies Inc.\\Language", 0, KEY_READ, &k), 0);
  WCHAR name[32];
  DWORD chars = 32;
  ASSERT_EQ(RegEnumValueW(k, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(std::u16string(name, chars), u"Name");
  // Index 1 is past the end, which proves that writing "name" changed the value "Name" and did not
  // add a second one beside it.
  EXPECT_EQ(RegEnumValueW(k, 1, name, &chars, nullptr, nullptr, nullptr, nullptr), static_cast<LONG>(ERROR_NO_MORE_ITEMS));
  RegCloseKey(k);
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"Software\\KAVRA Technologies Inc.\\Language", u"Name"), u"Fran\u00e7ais");
}

TEST_F(Registry, KeepsTypesAndAnswersTheSystemCodes) {
  HKEY k;
  DWORD disposition = 0;
  // Both A and B are new here. The disposition describes the last key of the path, and the create
  // call at the end of the test gets the other answer for the same path.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disposition), 0);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  DWORD dword = 0xDEADBEEF;
  const BYTE binary[] = {0, 1, 2, 255};
  // The literal holds 8 written units plus the null the compiler adds, so sizeof gives 18 bytes
  // and the list ends in two nulls, as REG_MULTI_SZ data does.
  const char16_t multi[] = u"one\0two\0";
  const char16_t expand[] = u"%HOME%\\x";
  ASSERT_EQ(RegSetValueExW(k, u"D", 0, REG_DWORD, reinterpret_cast<BYTE*>(&dword), 4), 0);
  ASSERT_EQ(RegSetValueExW(k, u"Bin", 0, REG_BINARY, binary, sizeof binary), 0);
  ASSERT_EQ(RegSetValueExW(k, u"Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi), 0);
  ASSERT_EQ(RegSetValueExW(k, u"Exp", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expand), sizeof expand), 0);
  // A null name means the default value of the key, read back below under the empty name. The 10
  // bytes are the four letters and the null, two bytes each.
  ASSERT_EQ(RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(u"dflt"), 10), 0);
  RegCloseKey(k);

  platform::ForgetLoadedRegistry();  // everything below comes back from the file
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"a\\b", 0, KEY_READ, &k), 0);
  DWORD type = 0, size = 4, got = 0;
  ASSERT_EQ(RegQueryValueExW(k, u"d", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size), 0);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(got, 0xDEADBEEFu);
  BYTE buf[64];
  // Two bytes are too few for the four stored, so the call reports ERROR_MORE_DATA and puts the
  // needed size, 4, into size. As size is both input and output, it is set again before the reads
  // that follow.
  size = 2;
  EXPECT_EQ(RegQueryValueExW(k, u"Bin", nullptr, &type, buf, &size), static_cast<LONG>(ERROR_MORE_DATA));
  EXPECT_EQ(size, 4u);
  size = sizeof buf;
  ASSERT_EQ(RegQueryValueExW(k, u"Bin", nullptr, &type, buf, &size), 0);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(std::memcmp(buf, binary, 4), 0);
  size = sizeof buf;
  ASSERT_EQ(RegQueryValueExW(k, u"Multi", nullptr, &type, buf, &size), 0);
  EXPECT_EQ(type, REG_MULTI_SZ);
  EXPECT_EQ(size, sizeof multi);
  EXPECT_EQ(std::memcmp(buf, multi, sizeof multi), 0);
  size = sizeof buf;
  ASSERT_EQ(RegQueryValueExW(k, u"Exp", nullptr, &type, buf, &size), 0);
  EXPECT_EQ(type, REG_EXPAND_SZ);
  size = sizeof buf;
  ASSERT_EQ(RegQueryValueExW(k, u"", nullptr, &type, buf, &size), 0);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buf)), u"dflt");
  EXPECT_EQ(RegQueryValueExW(k, u"Missing", nullptr, &type, buf, &size), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  // A key opened for reading cannot change values.
  EXPECT_EQ(RegSetValueExW(k, u"D", 0, REG_DWORD, reinterpret_cast<BYTE*>(&dword), 4), static_cast<LONG>(ERROR_ACCESS_DENIED));

  // subkeys starts at 9 so that the expected 0 must have been written by the call.
  DWORD subkeys = 9, values = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, &maxName, &maxData, nullptr,
                             nullptr),
            0);
  EXPECT_EQ(subkeys, 0u);
  // D, Bin, Multi, Exp and the default value.
  EXPECT_EQ(values, 5u);
  EXPECT_EQ(maxName, 5u);  // "Multi"
  // Data is measured in bytes and names in characters. Exp has 8 characters and a null, 18 bytes,
  // which ties with Multi for the longest data.
  EXPECT_EQ(maxData, sizeof expand);
  RegCloseKey(k);
  // A closed handle has to be recognised as such, so closing it a second time gives an error code
  // instead of touching a released key.
  EXPECT_EQ(RegCloseKey(k), static_cast<LONG>(ERROR_INVALID_HANDLE));

  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"A\\Nope", 0, KEY_READ, &k), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  // Creating a key that exists opens it, whatever case the path is written in, and the disposition
  // tells the caller which of the two happened.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"a\\B", 0, nullptr, 0, KEY_READ, nullptr, &k, &disposition), 0);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(k);
}

TEST_F(Registry, EnumeratesSubkeysByNameAndValuesByCreation) {
  for (const char16_t* name : {u"zeta", u"Alpha", u"beta", u"Gamma"}) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::u16string(u"Order\\") + name).c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &k, nullptr),
              0);
    RegCloseKey(k);
  }
  // The order ignores case: comparing plain character codes would put Gamma before beta, since
  // capitals come first there.
  EXPECT_EQ(Subkeys(HKEY_CURRENT_USER, u"Order"), (std::vector<std::u16string>{u"Alpha", u"beta", u"Gamma", u"zeta"}));

  HKEY k;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Order", 0, KEY_ALL_ACCESS, &k), 0);
  for (const char16_t* name : {u"z", u"a", u"m"}) {
    DWORD v = 1;
    RegSetValueExW(k, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
  }
  std::u16string order;
  for (DWORD i = 0;; ++i) {
    WCHAR name[8];
    DWORD chars = 8;
    if (RegEnumValueW(k, i, name, &chars, nullptr, nullptr, nullptr, nullptr)) break;
    order += std::u16string(name, chars);
  }
  // Values keep the order they were first written in, where a sorted list would give "amz".
  EXPECT_EQ(order, u"zam");
  // The first subkey is Alpha, which needs 5 units and a null, so a buffer of 3 must be refused
  // and not filled with a shortened name.
  WCHAR tiny[3];
  DWORD chars = 3;
  EXPECT_EQ(RegEnumKeyExW(k, 0, tiny, &chars, nullptr, nullptr, nullptr, nullptr), static_cast<LONG>(ERROR_MORE_DATA));
  RegCloseKey(k);
}

TEST_F(Registry, DeletesValuesKeysAndTrees) {
  // Builds T with a value of its own and a subkey A, which holds B\C and D, so that a key with
  // children, a leaf and a whole tree can each be deleted in turn.
  SetString(HKEY_CURRENT_USER, u"T\\A\\B\\C", u"v", u"1");
  SetString(HKEY_CURRENT_USER, u"T\\A\\D", u"v", u"2");
  SetString(HKEY_CURRENT_USER, u"T", u"keep", u"3");

  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"T\\A"), static_cast<LONG>(ERROR_ACCESS_DENIED)) << "has subkeys";
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"T\\A\\B\\C"), 0);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"T\\A\\B\\C"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));

  // This handle stays open while its key goes away with the tree. Later calls on it must answer
  // ERROR_KEY_DELETED, and it still has to be closed.
  HKEY held;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"T\\A\\D", 0, KEY_READ, &held), 0);
  // With a subkey named, the tree deletion removes A itself along with B and D, but leaves the
  // parent's value "keep" alone.
  EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"t\\a"), 0);
  EXPECT_EQ(Subkeys(HKEY_CURRENT_USER, u"T"), std::vector<std::u16string>{});
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"T", u"keep"), u"3");
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(held, u"v", nullptr, nullptr, nullptr, &size), static_cast<LONG>(ERROR_KEY_DELETED));
  RegCloseKey(held);

  HKEY t;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"T", 0, KEY_ALL_ACCESS, &t), 0);
  // The value was stored as "keep". Deleting it under another case works, and the second attempt
  // shows that it is gone.
  EXPECT_EQ(RegDeleteValueW(t, u"KEEP"), 0);
  EXPECT_EQ(RegDeleteValueW(t, u"keep"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  RegCloseKey(t);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), static_cast<LONG>(ERROR_ACCESS_DENIED)) << "a root stays";
}

TEST_F(Registry, ANullOrEmptySubkeyNeverDeletesTheHandlesOwnKey) {
  SetString(HKEY_CURRENT_USER, u"Leaf", u"v", u"1");
  HKEY leaf;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Leaf", 0, KEY_ALL_ACCESS, &leaf), 0);
  // Leaf has no subkeys and could be deleted by name, so the refusal can only come from the null
  // name.
  EXPECT_EQ(RegDeleteKeyW(leaf, nullptr), static_cast<LONG>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"Leaf", u"v"), u"1");
  RegCloseKey(leaf);

  // A tree deletion of the key itself empties it and keeps it; its handle stays good.
  for (const char16_t* subKey : {static_cast<const char16_t*>(nullptr), u"", u"\\"}) {
    // The lone backslash is also traced as "empty", because it names no subkey either.
    SCOPED_TRACE(subKey ? "empty" : "null");
    SetString(HKEY_CURRENT_USER, u"K\\Sub\\Deeper", u"v", u"1");
    SetString(HKEY_CURRENT_USER, u"K", u"own", u"2");
    HKEY k;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"K", 0, KEY_ALL_ACCESS, &k), 0);
    EXPECT_EQ(RegDeleteTreeW(k, subKey), 0);
    // Both counts start at 9, so zeros show that the call filled them in. That it succeeds at all
    // shows the handle outlived the deletion.
    DWORD subkeys = 9, values = 9;
    EXPECT_EQ(RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              0);
    EXPECT_EQ(subkeys, 0u);
    EXPECT_EQ(values, 0u);
    RegCloseKey(k);
    EXPECT_EQ(Subkeys(HKEY_CURRENT_USER, u""), (std::vector<std::u16string>{u"K", u"Leaf"}));
  }
}

TEST_F(Registry, DuplicateKeysInTheFileAreReadAsOneThatSurvivesASave) {
  const std::string file = platform::RegistryFolder(HKEY_CURRENT_USER) + "/keys.json";
  // Builds one stored value as JSON. Type 1 is REG_SZ, whose data is kept as text. Nothing is
  // escaped, so names and texts must not hold quotes or backslashes.
  auto value = [](const char* name, const char* text) {
    return std::string("{\"name\": \"") + name + "\", \"type\": 1, \"text\": \"" + text + "\"}";
  };
  // Dup and DUP are one key to the calls, with Zed between them so that the twins are not
  // neighbours. Merging has to work on three levels: x and X clash and the first wins, y and B
  // exist only in the second twin, and its subkey "a" adds z to the first twin's A.
  testing_support::WriteFile(file,
                             "{\"format\": \"pagora-registry\", \"version\": 1, \"root\": {\"name\": \"\", \"keys\": ["
                             "{\"name\": \"Dup\", \"values\": [" +
                                 value("x", "first") +
                                 "], \"keys\": [{\"name\": \"A\"}]},"
                                 "{\"name\": \"Zed\"},"
                                 "{\"name\": \"DUP\", \"values\": [" +
                                 value("X", "second") + ", " + value("y", "only here") +
                                 "], \"keys\": [{\"name\": \"B\"}, {\"name\": \"a\", \"values\": [" +
                                 value("z", "merged") +
                                 "]}]}"
                                 "]}}");
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(Subkeys(HKEY_CURRENT_USER, u""), (std::vector<std::u16string>{u"Dup", u"Other", u"Zed"}));
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"dup", u"x"), u"first") << "the first of one name wins";
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"dup", u"y"), u"only here");
    EXPECT_EQ(Subkeys(HKEY_CURRENT_USER, u"Dup"), (std::vector<std::u16string>{u"A", u"B"}));
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"Dup\\A", u"z"), u"merged");
  };
  // Writing an unrelated key forces the merged tree out to the file. The first check then looks at
  // the keys in memory, the second at what the save wrote.
  SetString(HKEY_CURRENT_USER, u"Other", u"v", u"1");  // a save
  check("after a save");
  platform::ForgetLoadedRegistry();
  check("read back");
}

// The calls take null-ended names, so a name stored with a null ends there: the key is listed
// under that name, merges with a key of the name, and a save writes the store as it was read.
TEST_F(Registry, StoredNamesEndAtANull) {
  const std::string file = platform::RegistryFolder(HKEY_CURRENT_USER) + "/keys.json";
  // Cut at the null, "A\0b" becomes A and merges with "a", "n\0x" becomes n, and "\0dup" becomes
  // an empty name that must not merge with Dup. Type 4 is REG_DWORD.
  const std::string stored =
      "{\"format\": \"pagora-registry\", \"version\": 1, \"root\": {\"name\": \"\", \"keys\": ["
      "{\"name\": \"Dup\", \"values\": [{\"name\": \"Text\", \"type\": 1, \"text\": \"Hello\"}]},"
      "{\"name\": \"A\\u0000b\", \"values\": [{\"name\": \"n\\u0000x\", \"type\": 4, \"dword\": 42}]},"
      "{\"name\": \"\\u0000dup\"}, {\"name\": \"a\"}]}}";
  testing_support::WriteFile(file, stored);
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(Subkeys(HKEY_CURRENT_USER, u""), (std::vector<std::u16string>{u"", u"A", u"Dup"}));
    HKEY a;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"a", 0, KEY_READ, &a), ERROR_SUCCESS);
    DWORD value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(a, u"N", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 42u);
    RegCloseKey(a);
  };
  check("read");
  // Other is created and deleted again, so the store is saved but its keys end up as they were and
  // the same check holds afterwards.
  SetString(HKEY_CURRENT_USER, u"Other", u"v", u"1");  // a save
  RegDeleteTreeW(HKEY_CURRENT_USER, u"Other");
  const std::string saved = testing_support::ReadFile(file);
  platform::ForgetLoadedRegistry();
  check("read back");
  SetString(HKEY_CURRENT_USER, u"Other", u"v", u"1");
  RegDeleteTreeW(HKEY_CURRENT_USER, u"Other");
  // Sizes are compared rather than bytes, since a new time changes digits but not the length. A
  // name that was cut or merged differently on the second reading would change the size.
  EXPECT_EQ(testing_support::ReadFile(file).size(), saved.size()) << "only the root's time may change";
}

TEST_F(Registry, PersistsAcrossReopenAndSeparatesTheRoots) {
  ASSERT_EQ(SetString(HKEY_LOCAL_MACHINE, u"Software\\M", u"x", u"machine"), 0);
  // The same path and value name as in the machine root, with other text, so a mix-up of the two
  // stores would show.
  ASSERT_EQ(SetString(HKEY_CURRENT_USER, u"Software\\M", u"x", u"user"), 0);
  ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u".pagora", u"", u"Pagora.Document"), 0);
  platform::ForgetLoadedRegistry();
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, u"Software\\M", u"x"), u"machine");
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"Software\\M", u"x"), u"user");
  EXPECT_EQ(GetString(HKEY_CLASSES_ROOT, u".pagora", u""), u"Pagora.Document");
  // What was written under HKEY_CLASSES_ROOT lies in the user store below Software\Classes and is
  // reachable by either path.
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"Software\\Classes\\.PAGORA", u""), u"Pagora.Document");
}

TEST_F(Registry, MachineStoreIsReadOnlyWithoutItsWriteBit) {
  ASSERT_EQ(SetString(HKEY_LOCAL_MACHINE, u"Software\\M", u"x", u"1"), 0);
  // The write bits are taken from the folder after the key exists, so the refusals below cannot be
  // mistaken for a missing key. The loaded keys are not dropped in between, yet the new mode has
  // to count at once.
  ASSERT_EQ(::chmod(m_machine.c_str(), 0555), 0);
  HKEY k;
  // Asking for write access already fails at the open, before any value is set, while the read at
  // the end still succeeds.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\M", 0, KEY_SET_VALUE, &k), static_cast<LONG>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(SetString(HKEY_LOCAL_MACHINE, u"Software\\M", u"x", u"2"), static_cast<LONG>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, u"Software\\M", u"x"), u"1");
  ::chmod(m_machine.c_str(), 0755);
}

// The store file is replaced as every file is: through a link to the file it names (the link
// stays), and never when it is read-only, which refuses the change with the access error. Root is
// not stopped by missing write bits, so the test checks them itself.
TEST_F(Registry, StoreFileIsWrittenThroughALinkAndNeverWhenReadOnly) {
  const std::string folder = platform::RegistryFolder(HKEY_CURRENT_USER);
  const std::string file = folder + "/keys.json";
  ASSERT_EQ(SetString(HKEY_CURRENT_USER, u"Software\\M", u"x", u"1"), 0);
  // The real file moves to a folder apart from the store, so a save that replaced the link would
  // leave this file with the old text.
  const std::string real = testing_support::MakeTempFolder("store") + "/keys.json";
  ASSERT_EQ(std::rename(file.c_str(), real.c_str()), 0);
  ASSERT_EQ(::symlink(real.c_str(), file.c_str()), 0);
  // Makes the next call load the store through the link.
  platform::ForgetLoadedRegistry();

  ASSERT_EQ(SetString(HKEY_CURRENT_USER, u"Software\\M", u"x", u"2"), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(file));
  EXPECT_NE(testing_support::ReadFile(real).find("\"text\": \"2\""), std::string::npos);
  platform::ForgetLoadedRegistry();
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"Software\\M", u"x"), u"2");

  ASSERT_EQ(::chmod(real.c_str(), 0444), 0);
  struct stat st;
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  ASSERT_EQ(st.st_mode & 0222, 0u);
  const std::string before = testing_support::ReadFile(real);
  EXPECT_EQ(SetString(HKEY_CURRENT_USER, u"Software\\M", u"x", u"3"), static_cast<LONG>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software"), static_cast<LONG>(ERROR_ACCESS_DENIED));
  // Removes the link only, not the file it names. The read-only file then takes its place, so the
  // same refusal is checked without a link.
  ASSERT_EQ(std::remove(file.c_str()), 0);
  ASSERT_EQ(std::rename(real.c_str(), file.c_str()), 0);
  EXPECT_EQ(SetString(HKEY_CURRENT_USER, u"Software\\M", u"x", u"3"), static_cast<LONG>(ERROR_ACCESS_DENIED))
      << "the store file itself, read-only";
  EXPECT_EQ(testing_support::ReadFile(file), before);
  // Read without forgetting the loaded keys, so this also shows that the refused calls left the
  // copy in memory at "2".
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"Software\\M", u"x"), u"2") << "the refused change is not kept";
  ::chmod(file.c_str(), 0600);
}

// The program writes its settings and file types on every start: a value written again as it is
// leaves the store file alone, any difference of data or type rewrites it.
TEST_F(Registry, AValueWrittenAgainAsItIsDoesNotRewriteTheStore) {
  const std::string file = platform::RegistryFolder(HKEY_CURRENT_USER) + "/keys.json";
  // A save puts a new file in place of the old one, so an unchanged inode number means that
  // nothing was saved. Numbers may be used again once a file is gone, which is why a state is
  // compared only with the one just before it.
  const auto inode = [&] {
    struct stat st {};
    ::stat(file.c_str(), &st);
    return st.st_ino;
  };
  ASSERT_EQ(SetString(HKEY_CURRENT_USER, u"Software\\M", u"x", u"same"), 0);
  const auto first = inode();
  ASSERT_EQ(SetString(HKEY_CURRENT_USER, u"Software\\M", u"x", u"same"), 0);
  EXPECT_EQ(inode(), first);
  ASSERT_EQ(SetString(HKEY_CURRENT_USER, u"Software\\M", u"x", u"other"), 0);
  const auto second = inode();
  EXPECT_NE(second, first);
  HKEY k;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\M", 0, KEY_SET_VALUE, &k), 0);
  const std::u16string text = u"other";
  // Stores the 12 bytes SetString wrote for "other", so that the type is the only difference.
  EXPECT_EQ(RegSetValueExW(k, u"x", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * 2)),
            0);
  RegCloseKey(k);
  EXPECT_NE(inode(), second) << "the same bytes of another type are a change";
  platform::ForgetLoadedRegistry();
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"Software\\M", u"x"), u"other");
}

// Start-up writes dozens of keys: in a batch they reach the file once, at the end, and another
// process that changes the store meanwhile waits for that end rather than losing either change.
TEST_F(Registry, ABatchSavesOnceAtItsEndAndKeepsOtherProcessesChanges) {
  const std::string file = platform::RegistryFolder(HKEY_CURRENT_USER) + "/keys.json";
  ASSERT_EQ(SetString(HKEY_CURRENT_USER, u"Software\\M", u"before", u"1"), 0);
  const std::string before = testing_support::ReadFile(file);
  pid_t child = -1;
  {
    platform::CRegistryBatch outer;
    {
      // The inner batch ends while the outer one is still open, and that must not write the file.
      platform::CRegistryBatch inner;
      ASSERT_EQ(SetString(HKEY_CURRENT_USER, u"Software\\M", u"a", u"2"), 0);
    }
    // HKEY_CLASSES_ROOT belongs to the user store as well, so this change waits in the same batch.
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, u".pagora", u"", u"Pagora.Document"), 0);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"Software\\M", u"a"), u"2") << "the process sees its changes";
    EXPECT_EQ(testing_support::ReadFile(file), before) << "nothing written before the outer batch ends";
    child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child starts with a copy of the parent's memory, unsaved changes included, and has to
      // drop it to act like a separate process. It leaves by _exit so that neither the batch
      // objects nor the test framework's clean-up run a second time.
      platform::ForgetLoadedRegistry();
      _exit(SetString(HKEY_CURRENT_USER, u"Software\\Other", u"b", u"3") == 0 ? 0 : 1);
    }
    ::usleep(200 * 1000);
    int status = 0;
    // With WNOHANG, 0 means the child is still running. The pause before it gives a child that
    // does not wait enough time to finish and be noticed.
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the other process waits for the batch";
    // Ending the batch by hand, before the destructor, gives the test the result of the save.
    EXPECT_EQ(outer.End(), ERROR_SUCCESS);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Zero means that the child exited normally and its write succeeded.
  EXPECT_EQ(status, 0);
  // The parent's loaded keys may predate the child's write, so the store is read again to find
  // both changes.
  platform::ForgetLoadedRegistry();
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"Software\\M", u"a"), u"2");
  EXPECT_EQ(GetString(HKEY_CLASSES_ROOT, u".pagora", u""), u"Pagora.Document");
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"Software\\Other", u"b"), u"3");
}

TEST_F(Registry, LeavesADamagedStoreAlone) {
  std::string file = platform::RegistryFolder(HKEY_CURRENT_USER) + "/keys.json";
  testing_support::WriteFile(file, "{ not json");
  LONG r = 0;
  // Reading treats a store that cannot be parsed as one without the key. Writing is refused with a
  // code of its own, because a save would replace contents that might still be recovered by hand.
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"A", u"x", &r), u"");
  EXPECT_EQ(r, static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(SetString(HKEY_CURRENT_USER, u"A", u"x", u"1"), static_cast<LONG>(ERROR_REGISTRY_CORRUPT));
  EXPECT_EQ(testing_support::ReadFile(file), "{ not json");
}

}  // namespace
