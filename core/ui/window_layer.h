// Installs the window layer's calls (core/win/window_layer_calls.h) for the code below it: the
// registered messages, the broadcast to every running instance and the mirroring of windows for
// the UI language; the icons, menus, cursors, bitmaps, accelerators and images of resource
// modules, the framework's resource module, flashing windows, files' shell icons and posting
// messages for the loaders and file queries; and the crash handler's fatal-error box. Called once
// at start-up, before the language settings are made; a subsystem that needs another call of the
// window layer adds a member to the table and fills it here.
#pragma once

void InstallCoreWindowLayer();
