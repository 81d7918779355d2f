// The update manifest: an XML text whose root (of any name) holds, as its first child element
// named exactly "win", the installer of this platform: its address ("uri") and the version id of
// the build it installs ("versionId", opaque text compared only for equality).
//
// Rules: the text comes from the network and goes through the core library's guarded XML reader.
// Names are compared byte for byte, case included; a "win" deeper than the root's children, and
// every later one, is not read; nothing else of the manifest is read.
#pragma once

#include <string>
#include <string_view>

// Reads the first "win" child of the root: true when there is one. A missing attribute leaves
// its value as it was; on false both are left as they were.
bool ParseUpdateManifest(std::string_view text, std::string* installerUri, std::string* versionId);
