/*
 * Checks the conversion of GUIDs to text and back, in the platform helpers and in the COM-style
 * functions beside them. One constant serves as the expected value of the parsing, formatting and
 * COM cases, so a mistake in building it would show in several tests. The helpers take text with
 * or without braces, while CLSIDFromString refuses bare text.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/com/guid.h"

namespace {

// Being constexpr, this makes the compiler run MakeGuid, and the lone lower-case "e" makes it a
// mixed-case input.
constexpr GUID kSample = platform::MakeGuid("{2A6144C3-BE33-468e-B040-559B52EE5023}");

TEST(Guid, ParsesWithoutRegardToCaseAndFormatsUpperCase) {
  EXPECT_EQ(kSample.Data1, 0x2A6144C3u);
  EXPECT_EQ(kSample.Data2, 0xBE33);
  EXPECT_EQ(kSample.Data3, 0x468E);
  // Data4 holds the last two groups in text order: B0 and 40 fill the first two bytes, and the
  // final group the other six.
  EXPECT_EQ(kSample.Data4[0], 0xB0);
  EXPECT_EQ(kSample.Data4[7], 0x23);
  EXPECT_EQ(platform::FormatGuid(kSample), "{2A6144C3-BE33-468E-B040-559B52EE5023}");
  auto lower = platform::ParseGuid(std::string_view("{2a6144c3-be33-468e-b040-559b52ee5023}"));
  ASSERT_TRUE(lower);
  EXPECT_EQ(*lower, kSample);
  auto bare = platform::ParseGuid(std::u16string_view(u"2A6144C3-BE33-468E-B040-559B52EE5023"));
  ASSERT_TRUE(bare);
  EXPECT_EQ(*bare, kSample);
}

TEST(Guid, RoundTripsRandomGuids) {
  std::set<GUID> seen;
  for (int i = 0; i < 200; ++i) {
    GUID g = platform::NewGuid();
    // The version is the top four bits of the 16-bit Data3: 0x4ABC >> 12 gives 4.
    EXPECT_EQ((g.Data3 >> 12), 4) << "version 4";
    EXPECT_EQ((g.Data4[0] & 0xC0), 0x80) << "RFC 4122 variant";
    auto back = platform::ParseGuid(platform::FormatGuidW(g));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, g);
    seen.insert(g);
  }
  // The set drops duplicates, so 200 entries mean that no two GUIDs were equal.
  EXPECT_EQ(seen.size(), 200u);
}

TEST(Guid, RejectsMalformedTexts) {
  const char* bad[] = {
      "",
      "{2A6144C3-BE33-468E-B040-559B52EE5023",    // missing brace
      "2A6144C3-BE33-468E-B040-559B52EE5023}",    // missing brace
      "{2A6144C3-BE33-468E-B040-559B52EE502G}",   // not hexadecimal
      "{2A6144C3BE33-468E-B040-559B52EE5023-}",   // dash misplaced
      "{2A6144C3-BE33-468E-B040-559B52EE50231}",  // too long
      "(2A6144C3-BE33-468E-B040-559B52EE5023)",
  };
  for (const char* text : bad) EXPECT_FALSE(platform::ParseGuid(std::string_view(text))) << text;
}

TEST(Guid, ComFunctionsFollowTheSystemContract) {
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromString(u"{2a6144c3-be33-468e-b040-559b52ee5023}", &clsid), S_OK);
  EXPECT_EQ(clsid, kSample);
  // The COM form needs its braces.
  EXPECT_EQ(CLSIDFromString(u"2a6144c3-be33-468e-b040-559b52ee5023", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromString(nullptr, &clsid), CO_E_CLASSSTRING);

  char16_t buffer[39];
  // The text has 38 characters, and both the size and the result count the terminator: 38 + 1 =
  // 39.
  EXPECT_EQ(StringFromGUID2(kSample, buffer, 39), 39);
  EXPECT_EQ(std::u16string(buffer), u"{2A6144C3-BE33-468E-B040-559B52EE5023}");
  EXPECT_EQ(StringFromGUID2(kSample, buffer, 38), 0) << "no room for the terminator";
}

TEST(Guid, OrdersAndComparesByValue) {
  GUID a = platform::MakeGuid("{00000001-0000-0000-0000-000000000000}");
  GUID b = platform::MakeGuid("{00000002-0000-0000-0000-000000000000}");
  EXPECT_LT(a, b);
  EXPECT_FALSE(IsEqualGUID(a, b));
  EXPECT_TRUE(IsEqualGUID(GUID_NULL, GUID{}));
}

}  // namespace
