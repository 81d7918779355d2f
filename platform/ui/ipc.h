// Window messages between the user's programs.
//
// A program that starts its message endpoint listens on a socket in the user's runtime folder
// ($XDG_RUNTIME_DIR/pagora, mode 0700; the socket 0600). Other programs of the same user find
// its top-level windows there by class and title (FindWindowW), send and post them messages
// (SendMessageW, SendMessageTimeoutW, PostMessageW) and broadcast registered messages to them
// (HWND_BROADCAST). Only a peer with the same user id is served (checked with SO_PEERCRED, both
// ways), and only messages whose parameters are plain numbers cross: registered messages,
// WM_APP and WM_USER messages, WM_CLOSE, WM_NULL and WM_COMMAND without a control. WM_COPYDATA
// is sent (never posted) with its bytes, at most kMaxCopyDataBytes: the receiver gets its own
// copy and a COPYDATASTRUCT pointing at it, and no sender window (wParam 0).
#pragma once

#include <QString>
#include <functional>
#include <sys/types.h>

#include "platform/ui/winuser.h"

namespace platform::ui {

inline constexpr DWORD kMaxCopyDataBytes = 64 * 1024;

}  // namespace platform::ui

// The message that carries bytes to another program's window, and its data: bytes the receiver
// may read only while it handles the message.
constexpr UINT WM_COPYDATA = 0x004A;
struct COPYDATASTRUCT {
  ULONG_PTR dwData = 0;
  DWORD cbData = 0;
  PVOID lpData = nullptr;
};

namespace platform::ui {

// The user's folder for the endpoints and the registered message names, created when missing;
// empty when it is not the user's own (owned by another user, a link, open to others, or in a
// folder that others may write to).
QString RuntimeFolder();

// Starts this program's endpoint (the program's UI thread serves it); false when it cannot.
bool StartMessageEndpoint();
void StopMessageEndpoint();

// Windows of other programs: their handles carry the program and its window.
bool IsRemoteWindow(HWND window);
bool RemoteWindowExists(HWND window);
HWND FindRemoteWindow(LPCWSTR className, LPCWSTR title);
bool SendRemoteMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeout, DWORD_PTR* result);
BOOL PostRemoteMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void BroadcastRemoteMessage(UINT message, WPARAM wParam, LPARAM lParam);

namespace detail {
// The user id of a connected socket's peer; tests replace it to play another user.
using PeerUidSource = std::function<uid_t(int socket)>;
void SetPeerUidSource(PeerUidSource source);
}  // namespace detail

}  // namespace platform::ui
