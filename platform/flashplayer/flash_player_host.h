// CFlashPlayerHost: the one movie player of the process. It owns an off-the-record web profile
// whose only reachable URLs are its own scheme, one hidden translucent view with the player page,
// and the frame clock; every movie is one player element in that page, laid out in a column so
// one grab of the view gives every movie's frame.
//
// Rules: UI thread only. Nothing waits for the page: scripts are queued until it has loaded and
// are never answered synchronously; at most one collection of the movies' reports is in flight,
// so a page that stops answering stops the reports and never the caller. The host lives to the
// end of the process (the engine cannot be stopped and started again) and outlives every
// connection.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <map>
#include <memory>

#include "platform/flashplayer/flash_player_api.h"

class QWebEngineProfile;
class QWebEnginePage;
class QWebEngineView;

namespace flashplayer {

class CPlayerConnection;
class CPlayerSchemeHandler;
class CPlayerRequestInterceptor;

class CFlashPlayerHost final : public QObject, public IPlayerHost {
 public:
  // Null when the emulator's files are not all in the folder.
  static CFlashPlayerHost* Create(const QString& emulatorFolder);
  ~CFlashPlayerHost() override;

  QString Version() const override { return m_version; }
  IPlayerConnection* Open(const MovieSpec& movie, IPlayerEvents* events) override;

  // For the connections.
  void RunScript(const QString& script);
  void Relayout();
  void Forget(CPlayerConnection* connection);
  void SendInput(const QRect& movie, const InputEvent& event);

 private:
  CFlashPlayerHost(const QString& emulatorFolder, QString version);
  void Tick();
  void TakeReports(const QString& json);

  QString m_version;
  QWebEngineProfile* m_profile = nullptr;
  CPlayerSchemeHandler* m_schemes = nullptr;
  CPlayerRequestInterceptor* m_interceptor = nullptr;
  QWebEnginePage* m_page = nullptr;
  QPointer<QWebEngineView> m_view;
  QTimer m_clock;
  bool m_loaded = false;
  bool m_collecting = false;
  QStringList m_waitingScripts;
  std::map<int, CPlayerConnection*> m_connections;
  int m_nextId = 1;
};

// Whether the folder holds the emulator's script, a core chunk and its wasm modules.
bool HasEmulatorFiles(const QString& folder);

}  // namespace flashplayer
