// Writes the Flash movies of the movie scenario into a folder, with the tests' own movie writer:
//
//   scenario_movies FOLDER [OUTSIDE-FILE]
//
// listener.swf (320 x 240, green): a red square that jumps between the top left and the bottom
// right corner while it plays. On its first frame it greets the host, registers a pen position
// listener on its root timeline (variable "xy") and subscribes to pen down, move and up. Then it
// waits for each of the three in turn, showing what came: a blue bar at the left when a pen went
// down (and it tells the host it consumes the stroke), a magenta bar in the middle when the pen
// moved, a yellow bar at the right when it came up. The square goes on jumping throughout.
// plain.swf (320 x 240, green): the writer's moving square (20 x 20, between the same corners) and
// nothing else; it takes no pen.
// activity.swf (320 x 240, green): a lesson's activity. On its first frame it greets the host,
// registers a pen listener ("xy"), a window listener ("win") and a persistence listener (variable
// "PersistenceDispatch"), subscribes to the pen and asks for the zoom; a cyan bar at the top shows
// the program's answer. Then either its state comes back from the lesson (a white bar at the
// bottom) or it waits for the pen as listener.swf does, and once the pen is up hands the program
// its state "pen-used".
// injector.swf and looping.swf (320 x 240, green, with a red square): hostile movies. The injector
// registers an injection listener and asks for a text on the page and for objects made from
// OUTSIDE-FILE, named as it is and through a climb out of the movie's folder. The looping movie's
// first frame runs a script that jumps back on itself for ever.
#include <QDir>
#include <QString>
#include <cstdio>

#include "support/swf_writer.h"

namespace {
using namespace swf_test;

constexpr int kWidth = 320, kHeight = 240, kSquare = 40;
constexpr int kRed = 1, kBlue = 2, kMagenta = 3, kYellow = 4, kCyan = 5, kWhite = 6;
constexpr int kBarWidth = 100, kBarHeight = 40, kBarTop = 100;

QByteArray Shapes() {
  return Background(0, 200, 0) + FilledRect(kRed, kSquare, kSquare, 255, 0, 0) +
         FilledRect(kBlue, kBarWidth, kBarHeight, 0, 0, 255) +
         FilledRect(kMagenta, kBarWidth, kBarHeight, 255, 0, 255) +
         FilledRect(kYellow, kBarWidth, kBarHeight, 255, 255, 0) +
         FilledRect(kCyan, kBarWidth, kBarHeight, 0, 255, 255) +
         FilledRect(kWhite, kBarWidth, kBarHeight, 255, 255, 255);
}

QByteArray SquareAt(bool corner) {
  return Place(1, kRed, corner ? kWidth - kSquare : 0, corner ? kHeight - kSquare : 0, true);
}

// Three frames of the jumping square that wait for the message, numbered from `first`: they play
// again until the variable holds the message, then the movie goes on to the next frame. The jump
// back has a frame of its own: a frame whose actions jump away is never drawn, so the square's
// move in it would never show. `more` runs after the wait's own test.
QByteArray Wait(int first, const char* message, const char* variable = "xy", const QByteArray& more = {}) {
  const QByteArray again = GotoAndPlayAction(first);
  return SquareAt(true) + ShowFrame() + SquareAt(false) + ShowFrame() +
         DoAction(UnlessVariableHolds(QLatin1String(variable), QLatin1String(message), again) + more) + ShowFrame();
}

// Three frames of the jumping square from `first` on, for ever.
QByteArray PlayOn(int first) {
  return SquareAt(true) + ShowFrame() + SquareAt(false) + ShowFrame() + DoAction(GotoAndPlayAction(first)) +
         ShowFrame();
}

QByteArray Command(const QString& arguments) { return FsCommandAction(QStringLiteral("_level0"), arguments); }

QByteArray Register(const char* type, const char* variable) {
  return FsCommandAction(QStringLiteral("register"),
                         QStringLiteral("<register version=\"1.0\"><object>_level0</object><type>%1</type>"
                                        "<variable>%2</variable></register>")
                             .arg(QLatin1String(type), QLatin1String(variable)));
}

QByteArray Hello(const char* content) {
  return FsCommandAction(QStringLiteral("FlashInitialized"),
                         QStringLiteral("<hello vendor=\"tests\" contentid=\"%1\"/>").arg(QLatin1String(content)));
}

QByteArray PenSubscriptions() {
  QByteArray subscribe;
  for (const char* message : {"OnPenDown", "OnPenMove", "OnPenUp"})
    subscribe += Command(QStringLiteral("<OnSubscribe>%1</OnSubscribe>").arg(QLatin1String(message)));
  return subscribe;
}

QByteArray Listener() {
  const QByteArray consumed = Command(QStringLiteral("<EventConsumed>true</EventConsumed>"));
  // Frames: 0 the start; 1-3 wait for the pen down, 4 shows it; 5-7 wait for a move, 8 shows it;
  // 9-11 wait for the pen up, 12 shows it; 13-15 play on.
  QByteArray tags = Shapes() + Place(1, kRed, 0, 0) +
                    DoAction(Hello("listener") + Register("XYListener", "xy") + PenSubscriptions()) + ShowFrame();
  tags += Wait(1, "OnPenDown") + Place(2, kBlue, 0, kBarTop) + DoAction(consumed) + ShowFrame();
  tags += Wait(5, "OnPenMove") + Place(3, kMagenta, 110, kBarTop) + ShowFrame();
  tags += Wait(9, "OnPenUp") + Place(4, kYellow, 220, kBarTop) + ShowFrame();
  tags += PlayOn(13);
  return Movie(kWidth, kHeight, 12, 16, tags);
}

QByteArray Activity() {
  constexpr int kRestored = 20;
  const QByteArray start = Hello("activity") + Register("XYListener", "xy") + Register("WindowListener", "win") +
                           Register("PersistenceListener", "PersistenceDispatch") + PenSubscriptions() +
                           Command(QStringLiteral("<getZoomRatio/>"));
  const QByteArray consumed = Command(QStringLiteral("<EventConsumed>true</EventConsumed>"));
  const QByteArray restored = WhenVariableHolds(QStringLiteral("PersistenceDispatch"), QStringLiteral("pen-used"),
                                                GotoAndPlayAction(kRestored));
  // Frames: 0 the start; 1-3 wait for the zoom, 4 shows it; 5-7 wait for the pen down or the
  // state, 8 shows the pen down; 9-11 wait for a move, 12 shows it; 13-15 wait for the pen up, 16
  // shows it and hands over the state; 17-19 play on. The restored state (20) takes off the pen's
  // bars that the jump forward placed on its way, and plays on (21-23).
  QByteArray tags = Shapes() + Place(1, kRed, 0, 0) + DoAction(start) + ShowFrame();
  tags += Wait(1, "sendZoomRatio", "win") + Place(5, kCyan, 110, 0) + ShowFrame();
  tags += Wait(5, "OnPenDown", "xy", restored) + Place(2, kBlue, 0, kBarTop) + DoAction(consumed) + ShowFrame();
  tags += Wait(9, "OnPenMove") + Place(3, kMagenta, 110, kBarTop) + ShowFrame();
  tags += Wait(13, "OnPenUp") + Place(4, kYellow, 220, kBarTop) +
          DoAction(Command(QStringLiteral("<OnSetState>pen-used</OnSetState>"))) + ShowFrame();
  tags += PlayOn(17);
  tags += Remove(2) + Remove(3) + Remove(4) + Place(6, kWhite, 110, 160) + ShowFrame() + PlayOn(kRestored + 1);
  return Movie(kWidth, kHeight, 12, 24, tags);
}

QByteArray Injector(const QString& outside) {
  const QString xml =
      QStringLiteral("<OnInjectXML><x>20</x><y>20</y><xmltext type=\"file\">%1</xmltext></OnInjectXML>");
  const QByteArray asks =
      Command(QStringLiteral("<OnInjectText><x>10</x><y>150</y><text>Injected</text></OnInjectText>")) +
      Command(xml.arg(outside.toHtmlEscaped())) +
      Command(xml.arg(QStringLiteral("../../../../../../../..") + outside.toHtmlEscaped()));
  const QByteArray tags = Background(0, 200, 0) + FilledRect(kRed, kSquare, kSquare, 255, 0, 0) + Place(1, kRed, 0, 0) +
                          DoAction(Hello("injector") + Register("InjectorEventListener", "inject") + asks) +
                          ShowFrame() + PlayOn(1);
  return Movie(kWidth, kHeight, 12, 4, tags);
}

// The first frame's actions jump back to their own start: ActionJump by minus its own size.
QByteArray Looping() {
  const QByteArray loop = Bytes({0x99, 2, 0}) + U16(-5);
  const QByteArray tags = Background(0, 200, 0) + FilledRect(kRed, kSquare, kSquare, 255, 0, 0) + Place(1, kRed, 0, 0) +
                          DoAction(Hello("looping") + loop) + ShowFrame() + SquareAt(true) + ShowFrame();
  return Movie(kWidth, kHeight, 12, 2, tags);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: scenario_movies FOLDER [OUTSIDE-FILE]\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.exists() && !QDir().mkpath(folder.path())) return 1;
  const bool written = WriteFile(folder.filePath(QStringLiteral("listener.swf")), Listener()) &&
                       WriteFile(folder.filePath(QStringLiteral("plain.swf")), MovingSquare(kWidth, kHeight)) &&
                       WriteFile(folder.filePath(QStringLiteral("activity.swf")), Activity()) &&
                       WriteFile(folder.filePath(QStringLiteral("looping.swf")), Looping()) &&
                       (argc < 3 || WriteFile(folder.filePath(QStringLiteral("injector.swf")),
                                              Injector(QString::fromLocal8Bit(argv[2]))));
  return written ? 0 : 1;
}
