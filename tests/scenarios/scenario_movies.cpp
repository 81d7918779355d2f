// Writes the Flash movies of the movie scenario into a folder, with the tests' own movie writer:
//
//   scenario_movies FOLDER
//
// listener.swf (320 x 240, green): a red square that jumps between the top left and the bottom
// right corner while it plays. On its first frame it greets the host, registers a pen position
// listener on its root timeline (variable "xy") and subscribes to pen down, move and up. Then it
// waits for each of the three in turn, showing what came: a blue bar at the left when a pen went
// down (and it tells the host it consumes the stroke), a magenta bar in the middle when the pen
// moved, a yellow bar at the right when it came up. The square goes on jumping throughout.
// plain.swf (320 x 240, green): the writer's moving square (20 x 20, between the same corners) and
// nothing else; it takes no pen.
#include <QDir>
#include <QString>
#include <cstdio>

#include "support/swf_writer.h"

namespace {
using namespace swf_test;

constexpr int kWidth = 320, kHeight = 240, kSquare = 40;
constexpr int kRed = 1, kBlue = 2, kMagenta = 3, kYellow = 4;
constexpr int kBarWidth = 100, kBarHeight = 40, kBarTop = 100;

QByteArray Shapes() {
  return Background(0, 200, 0) + FilledRect(kRed, kSquare, kSquare, 255, 0, 0) +
         FilledRect(kBlue, kBarWidth, kBarHeight, 0, 0, 255) +
         FilledRect(kMagenta, kBarWidth, kBarHeight, 255, 0, 255) +
         FilledRect(kYellow, kBarWidth, kBarHeight, 255, 255, 0);
}

QByteArray SquareAt(bool corner) {
  return Place(1, kRed, corner ? kWidth - kSquare : 0, corner ? kHeight - kSquare : 0, true);
}

// Three frames of the jumping square that wait for the message, numbered from `first`: they play
// again until "xy" holds the message, then the movie goes on to the next frame. The jump back has
// a frame of its own: a frame whose actions jump away is never drawn, so the square's move in it
// would never show.
QByteArray Wait(int first, const char* message) {
  const QByteArray again = GotoAndPlayAction(first);
  return SquareAt(true) + ShowFrame() + SquareAt(false) + ShowFrame() +
         DoAction(UnlessVariableHolds(QStringLiteral("xy"), QLatin1String(message), again)) + ShowFrame();
}

QByteArray Listener() {
  const QByteArray hello = FsCommandAction(QStringLiteral("FlashInitialized"),
                                           QStringLiteral("<hello vendor=\"tests\" contentid=\"listener\"/>")) +
                           FsCommandAction(QStringLiteral("register"),
                                           QStringLiteral("<register version=\"1.0\"><object>_level0</object>"
                                                          "<type>XYListener</type><variable>xy</variable></register>"));
  QByteArray subscribe;
  for (const char* message : {"OnPenDown", "OnPenMove", "OnPenUp"})
    subscribe += FsCommandAction(QStringLiteral("_level0"),
                                 QStringLiteral("<OnSubscribe>%1</OnSubscribe>").arg(QLatin1String(message)));
  const QByteArray consumed =
      FsCommandAction(QStringLiteral("_level0"), QStringLiteral("<EventConsumed>true</EventConsumed>"));
  // Frames: 0 the start; 1-3 wait for the pen down, 4 shows it; 5-7 wait for a move, 8 shows it;
  // 9-11 wait for the pen up, 12 shows it; 13-15 play on.
  QByteArray tags = Shapes() + Place(1, kRed, 0, 0) + DoAction(hello + subscribe) + ShowFrame();
  tags += Wait(1, "OnPenDown") + Place(2, kBlue, 0, kBarTop) + DoAction(consumed) + ShowFrame();
  tags += Wait(5, "OnPenMove") + Place(3, kMagenta, 110, kBarTop) + ShowFrame();
  tags += Wait(9, "OnPenUp") + Place(4, kYellow, 220, kBarTop) + ShowFrame();
  tags += SquareAt(true) + ShowFrame() + SquareAt(false) + ShowFrame() + DoAction(GotoAndPlayAction(13)) + ShowFrame();
  return Movie(kWidth, kHeight, 12, 16, tags);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scenario_movies FOLDER\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.exists() && !QDir().mkpath(folder.path())) return 1;
  const bool written = WriteFile(folder.filePath(QStringLiteral("listener.swf")), Listener()) &&
                       WriteFile(folder.filePath(QStringLiteral("plain.swf")), MovingSquare(kWidth, kHeight));
  return written ? 0 : 1;
}
