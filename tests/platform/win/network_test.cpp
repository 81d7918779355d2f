/*
 * Tests drive types, universal names and the enumeration of network connections.
 * CNetworkConnectionsScope supplies the connections of a test, so no real share is needed. The
 * calls that fill buffers are used in two steps: a buffer that is too small makes them answer the
 * size needed, and the second call gets that much.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/errors.h"
#include "platform/win/network.h"
#include "platform/win/text.h"
#include "support/environment.h"

namespace {

using platform::CNetworkConnectionsScope;
using Connections = std::vector<platform::CNetworkConnection>;

TEST(Network, WithoutConnectionsNoDriveIsRemote) {
  EXPECT_EQ(GetDriveTypeW(u"Q:\\"), DRIVE_NO_ROOT_DIR);
  // An ordinary path that exists counts as lying on a fixed drive, and one that does not exist as
  // having no root.
  EXPECT_EQ(GetDriveTypeW(platform::Utf8ToUtf16(testing_support::TestRoot()).c_str()), DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeW(u"/no/such/folder"), DRIVE_NO_ROOT_DIR);
  BYTE buffer[256];
  DWORD size = sizeof buffer;
  EXPECT_EQ(WNetGetUniversalNameW(u"Q:\\Data", UNIVERSAL_NAME_INFO_LEVEL, buffer, &size), ERROR_NOT_CONNECTED);
}

TEST(Network, ConnectedDrivesAnswerTheirShares) {
  CNetworkConnectionsScope scope(Connections{{u"Q:", u"\\\\srv\\share"}});
  // The connection was given as "Q:", so drive letters match in either case.
  EXPECT_EQ(GetDriveTypeW(u"q:\\"), DRIVE_REMOTE);
  DWORD size = 4;
  std::vector<BYTE> buffer(size);
  ASSERT_EQ(WNetGetUniversalNameW(u"q:\\Data\\x.txt", UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size),
            ERROR_MORE_DATA);
  // The failed call has put the size it needs into size.
  buffer.resize(size);
  ASSERT_EQ(WNetGetUniversalNameW(u"q:\\Data\\x.txt", UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size), NO_ERROR);
  // The text lies in the same buffer as the structure that points to it. The share replaces only
  // "q:", and the rest of the path follows unchanged.
  EXPECT_EQ(std::u16string(reinterpret_cast<UNIVERSAL_NAME_INFOW*>(buffer.data())->lpUniversalName),
            u"\\\\srv\\share\\Data\\x.txt");
}

TEST(Network, EnumerationFillsAsManyRecordsAsFit) {
  CNetworkConnectionsScope scope(Connections{{u"P:", u"\\\\a\\one"}, {u"Q:", u"\\\\b\\two"}});
  HANDLE enumeration = nullptr;
  ASSERT_EQ(WNetOpenEnumW(RESOURCE_CONNECTED, RESOURCETYPE_DISK, 0, nullptr, &enumeration), NO_ERROR);
  // This count asks for as many entries as the buffer can hold.
  DWORD count = 0xFFFFFFFF;
  DWORD size = 8;
  std::vector<BYTE> buffer(size);
  ASSERT_EQ(WNetEnumResourceW(enumeration, &count, buffer.data(), &size), ERROR_MORE_DATA);
  // Room for one record: the first comes alone, then the second.
  buffer.resize(size);
  std::vector<std::u16string> seen;
  for (int call = 0; call < 2; ++call) {
    // Both values are overwritten by each call and must be set again. The second record fits the
    // same buffer, because its names are as long as the first one's.
    count = 0xFFFFFFFF;
    size = static_cast<DWORD>(buffer.size());
    ASSERT_EQ(WNetEnumResourceW(enumeration, &count, buffer.data(), &size), NO_ERROR);
    ASSERT_EQ(count, 1u);
    const auto* record = reinterpret_cast<const NETRESOURCEW*>(buffer.data());
    seen.push_back(std::u16string(record->lpLocalName) + u"=" + record->lpRemoteName);
  }
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"P:=\\\\a\\one", u"Q:=\\\\b\\two"}));
  count = 0xFFFFFFFF;
  EXPECT_EQ(WNetEnumResourceW(enumeration, &count, buffer.data(), &size), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(WNetCloseEnum(enumeration), NO_ERROR);
}

}  // namespace
