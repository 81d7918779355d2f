// Helpers shared by the tests of paths, files, packages and XML.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

#include <QString>
#include <string>

#include "core/files/path.h"

namespace files_test {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline CFilePath P(const std::string& s) { return CFilePath(Q(s)); }
inline CFolderPath F(const std::string& s) { return CFolderPath(Q(s)); }

// The bare zlib stream of the bytes, at level 6.
inline std::string Deflate(const std::string& plain) {
  std::string out(compressBound(static_cast<uLong>(plain.size())), '\0');
  uLongf size = static_cast<uLongf>(out.size());
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
            static_cast<uLong>(plain.size()), 6);
  out.resize(size);
  return out;
}

// Sets a file's modification (and access) time, in milliseconds since 1970.
inline void SetModifiedMs(const std::string& path, long long ms) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(ms / 1000);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

}  // namespace files_test
