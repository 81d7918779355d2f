// The core library's calls into the window layer, installed once at start-up (before the language
// settings are made): the registered messages, the broadcast to every running instance and the
// mirroring of windows for the UI language; the icons, menus, cursors, bitmaps, accelerators and
// images of resource modules, the framework's resource module, flashing windows, files' shell
// icons and posting messages for the loaders and file queries; and the crash handler's
// fatal-error box.
#pragma once

void InstallCoreWindowLayer();
