// The movie player library's entry point as its users see it: a player host that opens one
// connection per movie, and the events a connection reports. The library itself (the only code
// that links the web engine) is opened at run time by the Flash integration; this header is all
// the rest of the program knows of it, and it includes nothing of the engine.
//
// Rules: everything here runs on the UI thread. A connection never blocks its caller: commands are
// queued to the player and answered at once; frames, commands from the movie and failures arrive
// later through the events. The host owns every connection it opens until the caller deletes it,
// and the events object must outlive its connection. The entry function answers null when the
// version it is asked for is not the one it was built with, or the emulator's files are missing.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>

namespace flashplayer {

// Raised whenever a structure or an interface below changes shape.
constexpr int kPlayerApiVersion = 1;
// The name of the entry function the library exports.
constexpr char kPlayerEntryName[] = "PagoraFlashPlayerHost";

// How the movie fills its rectangle ("showAll" keeps its aspect, "noScale" its pixels).
enum class ScaleMode { ShowAll, NoScale, ExactFit };

// What the player needs to open one movie: its bytes (already checked, and rewritten when the host
// drives it), the folder it may read further files from, and its start-up settings.
struct MovieSpec {
  QByteArray swf;
  QString folder;
  QSize size;
  bool loop = true;
  bool transparent = true;
  ScaleMode scale = ScaleMode::ShowAll;
  QList<QPair<QString, QString>> flashVars;
};

// Pointer and key input in movie pixels.
enum class InputKind { MouseMove, MouseDown, MouseUp, RightDown, RightUp, KeyDown, KeyUp, Char };
struct InputEvent {
  InputKind kind = InputKind::MouseMove;
  int x = 0;
  int y = 0;
  int key = 0;  // the key code, or the character of a Char event
};

class IPlayerEvents {
 public:
  virtual ~IPlayerEvents() = default;
  // A new frame of the movie at the connection's size, premultiplied ARGB with the movie's alpha.
  virtual void OnFrame(const QImage& frame) = 0;
  // A command the movie sent with fscommand; both texts as the movie wrote them.
  virtual void OnFlashCommand(const QString& command, const QString& arguments) = 0;
  // The movie could not be loaded or the player stopped working; no frames follow.
  virtual void OnPlayerFailed(const QString& reason) = 0;
};

class IPlayerConnection {
 public:
  virtual ~IPlayerConnection() = default;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void Rewind() = 0;
  virtual void Forward() = 0;
  virtual void Back() = 0;
  virtual void SetLoop(bool loop) = 0;
  virtual void SetMenu(bool shown) = 0;
  // The last state the player reported (the player is only ever asked asynchronously).
  virtual bool IsPlaying() const = 0;
  virtual void SetSize(QSize size) = 0;
  virtual void SendInput(const InputEvent& event) = 0;
  // Calls a callback the movie registered for the page (ExternalInterface); the answer is dropped.
  virtual void CallMovieFunction(const QString& name, const QStringList& arguments) = 0;
  // Frames at most every this many milliseconds; 0 lets the player run at its own rate.
  virtual void SetFrameInterval(int milliseconds) = 0;
  // Commands the movie sent beyond the per-frame budget, which were dropped.
  virtual int DroppedCommands() const = 0;
};

class IPlayerHost {
 public:
  virtual ~IPlayerHost() = default;
  // The emulator's version text.
  virtual QString Version() const = 0;
  // A connection for the movie, or null when the host cannot take one; the caller deletes it.
  virtual IPlayerConnection* Open(const MovieSpec& movie, IPlayerEvents* events) = 0;
};

// The library's entry function: the one host of the process, made on the first call (after the
// application object exists), or null (see the rules above).
using PlayerEntryFunction = IPlayerHost* (*)(int apiVersion, const char* emulatorFolder);

}  // namespace flashplayer
