/*
 * Tests window messages that travel between separate programs over a per-user endpoint. The
 * fixture starts the endpoint and opens a parent window whose procedure logs registered messages
 * into a static list. A child program finds that window by its class, posts its process id there,
 * and then serves its own window until it is closed. That first post tells the test that the peer
 * can now be looked up and sent messages. The remaining tests check refusal of other users'
 * programs and the permissions of the runtime folder, which the last one steers through
 * XDG_RUNTIME_DIR.
 */
#include "platform/ui/ipc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <thread>

#include "platform/ui/pump.h"
#include "platform/ui/winuser.h"
#include "platform/win/text.h"
#include "support/child_process.h"
#include "support/environment.h"
#include "support/ui_test.h"

namespace {

using testing_support::WaitFor;

constexpr char16_t kParentClass[] = u"PagoraTestParent";
constexpr char16_t kPeerClass[] = u"PagoraTestPeer";
constexpr char16_t kHello[] = u"PagoraTest.Hello";
constexpr UINT kDouble = WM_USER + 99;

// The peer's window: doubles kDouble's wParam, answers WM_COPYDATA with its tag plus the sum of
// its bytes, quits when closed.
LRESULT PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kDouble) return static_cast<LRESULT>(wParam * 2);
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // The answer starts from the tag and wParam, then adds the bytes as unsigned values, so a byte
    // above 127 cannot lower it. Tag 7, wParam 0 and 300 bytes of 2 give 607. With cbData 0 the
    // loop never touches lpData.
    LRESULT sum = static_cast<LRESULT>(data->dwData) + static_cast<LRESULT>(wParam);
    for (DWORD i = 0; i < data->cbData; ++i) sum += static_cast<const unsigned char*>(data->lpData)[i];
    return sum;
  }
  // WM_CLOSE reaches DefWindowProcW, which destroys the window; this then posts the quit that ends
  // the peer's GetMessageW loop with exit code 0.
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterClassOf(LPCWSTR name, WNDPROC proc) {
  WNDCLASSEXW wc;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) != 0;
}

// A second program: a hidden window of the peer class titled by its argument, found by the test
// program and told the registered message's id, then served until closed.
PAGORA_TEST_CHILD(ipc_peer) {
  // A failed step returns a number of its own, 2 to 5, with endpoint and class sharing 2, so the
  // exit code tells the test where the peer stopped.
  if (!platform::ui::StartMessageEndpoint() || !RegisterClassOf(kPeerClass, &PeerProc)) return 2;
  std::u16string title = platform::Utf8ToUtf16(arguments.empty() ? "Peer" : arguments[0]);
  HWND window = CreateWindowExW(0, kPeerClass, title.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (!window) return 3;
  // The window exists before the peer looks for the parent and posts, so a parent that has
  // received the message can find the window without waiting again.
  UINT hello = RegisterWindowMessageW(kHello);
  HWND parent = nullptr;
  if (!WaitFor([&] { return (parent = FindWindowW(kParentClass, nullptr)) != nullptr; })) return 4;
  // The message id also goes in wParam, so the receiver can compare the numbers both programs got
  // for the name; lParam identifies the sender by process.
  if (!PostMessageW(parent, hello, hello, static_cast<LPARAM>(getpid()))) return 5;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

// A second program that only looks for the test program's window.
PAGORA_TEST_CHILD(ipc_seeker) {
  if (!platform::ui::StartMessageEndpoint()) return 2;
  // Exit code 1 means the search ran its full 1500 ms without a find, and stays distinct from 2, a
  // failed start.
  return WaitFor([] { return FindWindowW(kParentClass, nullptr) != nullptr; }, 1500) ? 0 : 1;
}

// The log is static because the window procedure has no pointer to the fixture. It therefore
// outlives a test, and SetUp empties it before the next window is created.
class BetweenPrograms : public testing_support::UiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::ui::StartMessageEndpoint());
    // The static initializer registers the class once per process; later tests reuse the stored
    // result, since registering the same name again would fail.
    static bool registered = RegisterClassOf(kParentClass, [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      // Registered messages start at 0xC000. Leaving out lower ones, such as those sent on
      // creation, lets the tests expect the peer's message at index 0.
      if (m >= 0xC000) s_received.push_back({m, wp, lp, {}});
      return DefWindowProcW(w, m, wp, lp);
    });
    ASSERT_TRUE(registered);
    s_received.clear();
    window = CreateWindowExW(0, kParentClass, u"Parent", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    // Resetting here also covers a test that an ASSERT ended early, which would otherwise leave
    // the next tests with a false user id.
    platform::ui::detail::SetPeerUidSource(nullptr);
    DestroyWindow(window);
    UiTest::TearDown();
  }
  HWND window = nullptr;
  static inline std::vector<testing_support::CMessageRecord> s_received;
};

TEST_F(BetweenPrograms, ARegisteredMessageFromAnotherProgramArrivesWithTheSameId) {
  platform::CProcess peer;
  ASSERT_TRUE(testing_support::StartChild(peer, "ipc_peer", {"Board 1"}));
  const UINT hello = RegisterWindowMessageW(kHello);
  EXPECT_GE(hello, 0xC000u);
  ASSERT_TRUE(WaitFor([] { return !s_received.empty(); })) << "the peer's message came";
  EXPECT_EQ(s_received[0].message, hello);
  EXPECT_EQ(s_received[0].wParam, hello) << "the same id for the same name in both programs";
  EXPECT_EQ(s_received[0].lParam, static_cast<LPARAM>(peer.Id()));

  // The peer's window is found by class and title, and answers sent messages.
  HWND remote = FindWindowW(kPeerClass, u"Board 1");
  ASSERT_NE(remote, nullptr);
  EXPECT_TRUE(platform::ui::IsRemoteWindow(remote));
  EXPECT_EQ(FindWindowW(kPeerClass, u"Board 2"), nullptr);
  EXPECT_EQ(FindWindowW(kPeerClass, nullptr), remote) << "by class alone";
  EXPECT_TRUE(IsWindow(remote));
  EXPECT_EQ(SendMessageW(remote, kDouble, 21, 0), 42);
  DWORD_PTR result = 0;
  // Here the return value only tells whether the call succeeded; the peer's answer, 5 * 2, comes
  // back through result.
  EXPECT_TRUE(SendMessageTimeoutW(remote, kDouble, 5, 0, SMTO_NORMAL, 2000, &result));
  EXPECT_EQ(result, 10u);
  EXPECT_FALSE(SendMessageTimeoutW(remote, WM_SETTEXT, 0, 0, SMTO_NORMAL, 2000, &result))
      << "messages that carry pointers do not cross";

  // WM_COPYDATA carries its bytes (the peer gets its own copy), but only when sent and not too many.
  std::string bytes(300, '\x02');
  COPYDATASTRUCT data;
  data.dwData = 7;
  data.cbData = static_cast<DWORD>(bytes.size());
  data.lpData = bytes.data();
  EXPECT_EQ(SendMessageW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 7 + 600);
  data.cbData = 0;
  EXPECT_EQ(SendMessageW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 7) << "no bytes at all";
  // One byte over the limit is the smallest block that must be refused.
  std::string tooMany(platform::ui::kMaxCopyDataBytes + 1, 'x');
  data.cbData = static_cast<DWORD>(tooMany.size());
  data.lpData = tooMany.data();
  EXPECT_FALSE(
      SendMessageTimeoutW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 2000, &result));
  EXPECT_FALSE(PostMessageW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)))
      << "posted, it would point nowhere";
  EXPECT_TRUE(PostMessageW(remote, WM_CLOSE, 0, 0));
  EXPECT_EQ(peer.Wait(10000), 0u);
  // The peer does not return 99, so a GetExitCode that wrote nothing would show up in the
  // comparison below.
  DWORD code = 99;
  ASSERT_TRUE(peer.GetExitCode(&code));
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(IsWindow(remote)) << "gone with its program";
}

TEST_F(BetweenPrograms, ProgramsOfOtherUsersCannotConnectNorBeReached) {
  // This program now sees every peer as another user's.
  platform::ui::detail::SetPeerUidSource([](int) { return geteuid() + 1; });
  // The false user id is in place before either child starts, so neither gets a connection under
  // the real one.
  platform::CProcess seeker;
  ASSERT_TRUE(testing_support::StartChild(seeker, "ipc_seeker"));
  EXPECT_EQ(seeker.Wait(10000), 0u);
  DWORD code = 99;
  ASSERT_TRUE(seeker.GetExitCode(&code));
  EXPECT_EQ(code, 1u) << "our window was not found: the connection was refused";

  // While refused, this peer keeps looking for the parent window. It has to outlast the 300 ms
  // pause, because the same process is looked up again once the real user id is back.
  platform::CProcess peer;
  ASSERT_TRUE(testing_support::StartChild(peer, "ipc_peer", {"Board 3"}));
  // The peer cannot reach us, and we do not talk to it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(FindWindowW(kPeerClass, u"Board 3"), nullptr);
  EXPECT_TRUE(s_received.empty());
  platform::ui::detail::SetPeerUidSource(nullptr);
  HWND remote = nullptr;
  // Only the user id source changed since the failed lookup, so finding the window now shows that
  // the refusal came from the id and not from a peer that was still starting.
  ASSERT_TRUE(WaitFor([&] { return (remote = FindWindowW(kPeerClass, u"Board 3")) != nullptr; }));
  PostMessageW(remote, WM_CLOSE, 0, 0);
  peer.Wait(10000);
}

TEST_F(BetweenPrograms, TheFolderAndTheSocketAreTheUsersAlone) {
  QString folder = platform::ui::RuntimeFolder();
  ASSERT_FALSE(folder.isEmpty());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The process id in the name gives every running program a socket of its own within the shared
  // folder.
  QString socket = folder + QStringLiteral("/ui-%1.sock").arg(getpid());
  ASSERT_EQ(::stat(QFile::encodeName(socket).constData(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(QFile::encodeName(folder + QStringLiteral("/messages")).constData(), &st), 0);
  // Only the bits of group and others are tested; the owner's bits may be anything.
  EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST(RuntimeFolder, IsRefusedWhereOthersCouldReplaceIt) {
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  const std::string root = testing_support::MakeTempFolder("runtime");
  struct Case {
    std::string base;
    mode_t baseMode, folderMode;
    bool usable;
  };
  // The first mode belongs to the base, the second to the folder inside it. Others may read the
  // base (0755) but not write to it, not even with the sticky bit set, while the inner folder must
  // be closed to reading too.
  const Case cases[] = {
      {root + "/private", 0700, 0700, true},     {root + "/readable", 0755, 0700, true},
      {root + "/open", 0777, 0700, false},  // others could swap the folder
      {root + "/group", 0770, 0700, false},      {root + "/sticky", 01777, 0700, false},  // shared, as /tmp is
      {root + "/inner-open", 0700, 0755, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(::mkdir(c.base.c_str(), 0700), 0);
    // Both folders start as 0700 and get their modes by chmod afterwards, because mkdir applies
    // the umask: under 022, a requested 0777 would become 0755 and the case would test something
    // else.
    ASSERT_EQ(::mkdir((c.base + "/pagora").c_str(), 0700), 0);
    ::chmod((c.base + "/pagora").c_str(), c.folderMode);
    ::chmod(c.base.c_str(), c.baseMode);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(c.base));
    EXPECT_EQ(!platform::ui::RuntimeFolder().isEmpty(), c.usable) << c.base;
  }
  // The link points at the base that was accepted above, so only the link itself can cause the
  // refusal.
  ASSERT_EQ(::symlink((root + "/private").c_str(), (root + "/link").c_str()), 0);
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(root + "/link"));
  EXPECT_TRUE(platform::ui::RuntimeFolder().isEmpty()) << "a link in place of the folder";
  qputenv("XDG_RUNTIME_DIR", saved);
  EXPECT_FALSE(platform::ui::RuntimeFolder().isEmpty());
}

}  // namespace
