// The program's own reading of a Flash movie before any player sees it: the header checked
// against the file, a compressed body inflated to exactly the length the header declares (never
// more), the frame size, rate and count, the tags walked to their end, and what kind of script
// the movie runs. The player is handed only bytes this reader accepted.
//
// Rules: refuse rather than repair. A movie is refused when it is shorter than it declares, its
// compressed body inflates to more or less than it declares, it declares more than the largest
// movie accepted, its frame is not positive, or a tag runs past the movie's end. Movies in the
// LZMA form are refused (no reader of ours takes them).
#pragma once

#include <QByteArray>
#include <QString>

#include "platform/win/types.h"

namespace flash {

// The largest movie, uncompressed, that a page may hold: lessons' movies are a few megabytes.
constexpr quint32 kLargestMovieBytes = 64u * 1024 * 1024;

struct SwfMovie {
  bool accepted = false;
  QString refusal;  // why it was refused, for the log
  int version = 0;
  bool compressed = false;
  QByteArray bytes;  // the whole movie, uncompressed, with an "FWS" header
  int width = 0;     // the frame in pixels
  int height = 0;
  double frameRate = 0;  // frames a second
  int frameCount = 0;
  bool actionScript3 = false;
  DWORD background = 0xFFFFFF;  // 0x00RRGGBB of the first SetBackgroundColor
  int headerLength = 0;         // bytes before the first tag
  int lastShowFrame = 0;        // where the root timeline's last ShowFrame tag starts; 0: none
};

SwfMovie ReadSwfMovie(const QByteArray& file);

}  // namespace flash
