// Writes the movie bench/viewer_movies plays: the tests' moving square (a red square jumping
// between two corners of a green 320 x 240 frame, 12 frames a second), as a file.
//
//   bench_movie FILE
#include <cstdio>

#include "support/swf_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_movie FILE\n");
    return 2;
  }
  constexpr int kWidth = 320, kHeight = 240;
  return swf_test::WriteFile(QString::fromLocal8Bit(argv[1]), swf_test::MovingSquare(kWidth, kHeight)) ? 0 : 1;
}
