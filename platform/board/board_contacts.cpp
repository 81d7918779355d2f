// The contact seam: one receiver, guarded for contacts reported from any thread.
#include "platform/board/board_contacts.h"

#include <mutex>

namespace platform::board {
namespace {

std::mutex g_mutex;
PointerContactReceiver& Receiver() {
  static auto* receiver = new PointerContactReceiver;
  return *receiver;
}

}  // namespace

void SetPointerContactReceiver(PointerContactReceiver receiver) {
  std::lock_guard lock(g_mutex);
  Receiver() = std::move(receiver);
}

void FeedPointerContact(HWND window, const CPointerContact& contact) {
  PointerContactReceiver receiver;
  {
    std::lock_guard lock(g_mutex);
    receiver = Receiver();
  }
  if (receiver && window) receiver(window, contact);
}

}  // namespace platform::board
