// A movie player host and connection that record every call as a line of text, so tests of the
// windowless container read what reached the player without playing anything.
//
// Rules: the host keeps the spec and the events of the last movie opened; the connection logs
// "closed" when the container lets it go.
#pragma once

#include <string>
#include <vector>

#include "platform/flashplayer/flash_player_api.h"

namespace flash_test {

// A player connection that records every call as a line of text.
struct RecordingConnection final : flashplayer::IPlayerConnection {
  std::vector<std::string>* log;
  bool playing = true;
  explicit RecordingConnection(std::vector<std::string>* l) : log(l) {}
  ~RecordingConnection() override { log->push_back("closed"); }
  void Play() override { log->push_back("play"); }
  void Stop() override { log->push_back("stop"); }
  void Rewind() override { log->push_back("rewind"); }
  void Forward() override { log->push_back("forward"); }
  void Back() override { log->push_back("back"); }
  void SetLoop(bool loop) override { log->push_back(loop ? "loop on" : "loop off"); }
  void SetMenu(bool) override { log->push_back("menu"); }
  bool IsPlaying() const override { return playing; }
  void SetSize(QSize size) override {
    log->push_back("size " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
  }
  void SendInput(const flashplayer::InputEvent& e) override {
    log->push_back("input " + std::to_string(static_cast<int>(e.kind)) + " " + std::to_string(e.x) + "," +
                   std::to_string(e.y) + " " + std::to_string(e.key));
  }
  void CallMovieFunction(const QString& name, const QStringList& arguments) override {
    log->push_back("call " + name.toStdString() + "(" + arguments.join(QLatin1Char('|')).toStdString() + ")");
  }
  void SetFrameInterval(int ms) override { log->push_back("interval " + std::to_string(ms)); }
  int DroppedCommands() const override { return 0; }
};

struct RecordingHost final : flashplayer::IPlayerHost {
  std::vector<std::string> log;
  flashplayer::MovieSpec opened;
  flashplayer::IPlayerEvents* events = nullptr;
  RecordingConnection* connection = nullptr;
  QString Version() const override { return QStringLiteral("0.6.0"); }
  flashplayer::IPlayerConnection* Open(const flashplayer::MovieSpec& movie, flashplayer::IPlayerEvents* e) override {
    opened = movie;
    events = e;
    log.push_back("open");
    connection = new RecordingConnection(&log);
    return connection;
  }
};

}  // namespace flash_test
