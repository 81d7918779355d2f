#include "core/ui/window_layer.h"

#include <QString>

#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/message_box.h"
#include "core/win/crash_handler.h"
#include "core/win/library_loader.h"
#include "platform/ui/app.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/shell_icons.h"
#include "platform/win/text.h"

namespace {

class CWindowLayer final : public IGUILangWindowLayer {
 public:
  UINT RegisterWindowMessage(const QString& name) override { return RegisterWindowMessageW(platform::WStr(name)); }
  void BroadcastMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    PostMessageW(HWND_BROADCAST, message, wParam, lParam);
  }
  void SetWindowRightToLeft(HWND window, bool rightToLeft, bool scrollBarOnly) override {
    ::SetWindowRightToLeft(window, rightToLeft, scrollBarOnly);
  }
};

HICON FileIcon(LPCWSTR path, BOOL large) {
  SHFILEINFOW info;
  return SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_ICON | (large ? SHGFI_LARGEICON : SHGFI_SMALLICON))
             ? info.hIcon
             : nullptr;
}

// The crash handler's texts are UTF-8; the box has no owner and one "OK" button.
void ShowFatalErrorBox(const char* title, const char* text) {
  ShowWarningMessageBox(nullptr, QString::fromUtf8(title), QString::fromUtf8(text), QStringLiteral("OK"), 0);
}

}  // namespace

void InstallCoreWindowLayer() {
  static CWindowLayer layer;
  SetGUILangWindowLayer(&layer);

  static const CWindowLayerCalls calls = [] {
    CWindowLayerCalls c;
    c.loadIcon = &LoadIconW;
    c.loadMenu = &LoadMenuW;
    c.loadCursor = &LoadCursorW;
    c.loadBitmap = &LoadBitmapW;
    c.loadAccelerators = &LoadAcceleratorsW;
    c.loadImage = &LoadImageW;
    c.setResourceHandle = &AfxSetResourceHandle;
    c.flashWindow = &FlashWindow;
    c.getFileIcon = &FileIcon;
    c.postMessage = &PostMessageW;
    return c;
  }();
  SetWindowLayerCalls(&calls);

  SetFatalErrorBox(&ShowFatalErrorBox);
}
