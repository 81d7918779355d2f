// The player profile's gate: only the player's own scheme passes.
#include "platform/flashplayer/player_request_interceptor.h"

#include <QUrl>

#include "platform/flashplayer/host_page.h"

namespace flashplayer {

void CPlayerRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
  if (info.requestUrl().scheme() == QLatin1String(kPlayerScheme)) return;
  ++m_blocked;
  info.block(true);
}

}  // namespace flashplayer
