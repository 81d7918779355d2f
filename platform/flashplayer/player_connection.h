// CPlayerConnection: one movie in the player page. It keeps the movie's place in the page, hands
// the host's grabs of its rectangle to its events as frames (only when they changed, at most at
// its frame interval), and turns the play controls and calls into page scripts.
//
// Rules: made and deleted by its user through the host; its commands are fire-and-forget. What
// it reports about the player (playing or not) is the last the page said.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QRect>

#include "platform/flashplayer/flash_player_api.h"

namespace flashplayer {

class CFlashPlayerHost;

class CPlayerConnection final : public IPlayerConnection {
 public:
  CPlayerConnection(CFlashPlayerHost* host, int id, const MovieSpec& movie, IPlayerEvents* events);
  ~CPlayerConnection() override;

  void Play() override;
  void Stop() override;
  void Rewind() override { CallControl("rewind"); }
  void Forward() override { CallControl("forward"); }
  void Back() override { CallControl("back"); }
  void SetLoop(bool loop) override;
  void SetMenu(bool shown) override { m_menu = shown; }
  bool IsPlaying() const override { return m_playing; }
  void SetSize(QSize size) override;
  void SendInput(const InputEvent& event) override;
  void CallMovieFunction(const QString& name, const QStringList& arguments) override;
  void SetFrameInterval(int milliseconds) override { m_interval = milliseconds; }
  int DroppedCommands() const override { return m_dropped; }

  // For the host.
  int Id() const { return m_id; }
  QSize Size() const { return m_size; }
  void Place(QPoint origin);
  QString OpenScript(const MovieSpec& movie) const;
  void TakeGrab(const QImage& page);
  void TakeCommand(const QString& command, const QString& arguments) { m_events->OnFlashCommand(command, arguments); }
  void TakeFailure(const QString& reason) { m_events->OnPlayerFailed(reason); }
  void TakeState(bool playing, int dropped);

 private:
  // The host's own timeline callbacks, which the rewrite of a movie registers under these names
  // (flash/player/avm1_host_callbacks.h); the loop's variable has its callback's name.
  static QString ControlName(const char* control) { return QStringLiteral("pagora_") + QLatin1String(control); }
  void CallControl(const char* control) { CallMovieFunction(ControlName(control), {}); }

  CFlashPlayerHost* m_host;
  int m_id;
  IPlayerEvents* m_events;
  QSize m_size;
  QRect m_rect;
  bool m_menu = true;
  bool m_playing = true;
  int m_dropped = 0;
  int m_interval = 0;
  QElapsedTimer m_sinceFrame;
  QImage m_last;
};

}  // namespace flashplayer
