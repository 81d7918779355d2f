// Feeds Flash movies and Flash videos (the input as a file of the scratch folder) to the probes
// that size them before any player runs: the movie header (inflated for compressed movies), its
// frame size and background colour, and the video's size from its metadata. Checks that a frame
// size is never negative and that a header read stays in its 32 bytes (ASan's guard after it).
#include <fcntl.h>
#include <unistd.h>

#include "core/files/flash_probes.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path folder = fuzz::ScratchSubfolder("flash");
  const fs::path file = folder / "movie.swf";
  fuzz::WriteFile(file, data, size);
  const CFilePath path(QString::fromStdString(file.string()));

  BYTE header[kSwfHeaderSize];
  ReadSwfHeader(path, header);
  if (const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    InflateSwfHeader(fd, header);
    ::close(fd);
  }
  const SIZE frame = GetSwfFrameSize(path);
  fuzz::Check(frame.cx >= 0 && frame.cy >= 0, "a movie's frame size is negative");
  GetSwfBackgroundColor(path);
  GetFlvVideoSize(path);
  fuzz::ClearFolder(folder);
  return 0;
}
