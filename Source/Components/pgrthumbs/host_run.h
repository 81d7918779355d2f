// What the host program and its drawing library (loaded only when a thumbnail must be drawn with
// Qt) share: the entry point the host looks up, the name of a run's scratch folder, and writing
// the output in place. Free of Qt: the host includes it without loading any Qt library.
#pragma once

#include <cstddef>
#include <cstdio>

namespace pgrthumbs {

// int PgrthumbsDrawThumbnail(char* program, const char* input, int size, const char* output):
// makes the thumbnail as the server draws it, writes it to output, reports a failure on standard
// error, and answers the program's exit code.
using PFN_DRAW_THUMBNAIL = int (*)(char* program, const char* input, int size, const char* output);
inline constexpr char kDrawThumbnailEntry[] = "PgrthumbsDrawThumbnail";

// A run's scratch folder in $TMPDIR (else /tmp) is named "pgrthumbs-<pid>-" and six characters.
inline constexpr char kRunFolderPrefix[] = "pgrthumbs-";

// Writes the bytes into the file itself (opened by its bytes, truncated, written, flushed): a
// reader that holds it open sees them.
enum class EOutputWrite { kWritten, kNotOpened, kNotWritten };
inline EOutputWrite WriteInPlace(const char* output, const void* bytes, size_t size) {
  std::FILE* file = std::fopen(output, "wb");
  if (!file) return EOutputWrite::kNotOpened;
  const bool written = std::fwrite(bytes, 1, size, file) == size;
  const bool closed = std::fclose(file) == 0;  // flushes
  return written && closed ? EOutputWrite::kWritten : EOutputWrite::kNotWritten;
}

}  // namespace pgrthumbs
