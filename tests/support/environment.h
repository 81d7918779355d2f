// The isolated environment every test binary runs in: its own HOME, XDG folders, TMPDIR and
// registry stores below one temporary folder, removed when the binary ends.
#pragma once

#include <string>

namespace testing_support {

// Creates the folders and points the environment at them; called by the test main before
// anything else runs.
void SetUpIsolatedEnvironment();
// Removes the folders (kept when PAGORA_KEEP_TEST_FOLDERS is set).
void TearDownIsolatedEnvironment();

// The temporary folder of this binary.
const std::string& TestRoot();

// A new empty folder below the test root, for one test.
std::string MakeTempFolder(const std::string& hint = "t");

// Writes a file (creating its folder), returns its path.
std::string WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

}  // namespace testing_support
