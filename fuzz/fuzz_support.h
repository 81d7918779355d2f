// What the fuzz targets share: a private scratch folder per process, the environment a reader
// expects (temporary root, key stores and Qt's runtime folder inside that scratch folder), an
// offscreen QtGui for the readers that draw, and a check that stops the run with a message.
//
// Rules: a target never touches files outside its scratch folder; what one input leaves there is
// removed before the next one runs (ClearFolder), and the folder itself goes at exit (a normal
// exit: fuzz/run-smoke fails a run that leaves anything in the temporary folder it gives). A failed
// check aborts, which libFuzzer records as a crash with the input that caused it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// The process's own scratch folder, made on first use below $TMPDIR (else /tmp) and removed at
// exit. The first call also points TMPDIR, the temporary root, the key stores, HOME and the XDG
// folders into it, so no reader reaches the user's real files or the real temporary folder.
const std::filesystem::path& ScratchFolder();

// A folder below the scratch folder, made when missing.
std::filesystem::path ScratchSubfolder(std::string_view name);

// Writes the bytes as the file (replacing it).
void WriteFile(const std::filesystem::path& file, const uint8_t* data, size_t size);
// The file's bytes; empty when it does not read.
std::string ReadText(const std::filesystem::path& file);

// Removes everything inside the folder, keeping the folder; checks that it is empty afterwards.
void ClearFolder(const std::filesystem::path& folder);

// Every entry below the folder as a path relative to it (folders end in "/", links are never
// followed), sorted; the folders in `skip` (inside it) and what they hold are left out.
std::vector<std::string> ListTree(const std::filesystem::path& folder,
                                  const std::vector<std::filesystem::path>& skip = {});

// Checks that nothing below the scratch folder outside the `allowed` folders changed while the
// call ran: what a reader writes must stay inside the folders it was given.
void CheckConfined(const std::vector<std::filesystem::path>& allowed, const std::function<void()>& call);

// Makes the process's QGuiApplication on Qt's offscreen platform (once).
void StartGui();

// Prints the message and aborts when the condition does not hold.
void Check(bool condition, const char* message);

// The input as text of another unit size: the bytes as UTF-8, and the bytes pairwise as UTF-16
// (a last odd byte dropped).
std::string_view AsBytes(const uint8_t* data, size_t size);
std::u16string AsUtf16(const uint8_t* data, size_t size);

}  // namespace fuzz
