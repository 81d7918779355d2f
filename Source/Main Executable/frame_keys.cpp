// The main window's key decision.
#include "Source/Main Executable/frame_keys.h"

CFrameKeyRoute RouteFrameKey(const CFrameKeyState& state, UINT message, WPARAM key) {
  const bool keyDown = message == WM_KEYDOWN;
  if (state.sideBarHandlesKey && keyDown) return CFrameKeyRoute::Handled;
  // While text is edited only F7 (spelling) and Esc reach the accelerators.
  if (state.editingText) {
    return keyDown && (key == VK_F7 || key == VK_ESCAPE) ? CFrameKeyRoute::TryAccelerators
                                                         : CFrameKeyRoute::NoAccelerators;
  }
  const bool arrow = key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
  if (state.hasSelection && keyDown && arrow) return CFrameKeyRoute::NoAccelerators;
  if (state.flashSelected && keyDown && key == VK_DELETE) return CFrameKeyRoute::NoAccelerators;
  return CFrameKeyRoute::TryAccelerators;
}
