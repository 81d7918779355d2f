// CPlayerRequestInterceptor: the player profile's gate. Every request whose URL is not of the
// player's own scheme is blocked, so a movie that asks for the network or a file gets nothing.
//
// Rules: the count of blocked requests is kept for the host to report; nothing is logged per
// request (a movie may ask in a loop).
#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace flashplayer {

class CPlayerRequestInterceptor final : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;
  int Blocked() const { return m_blocked; }

 private:
  int m_blocked = 0;
};

}  // namespace flashplayer
