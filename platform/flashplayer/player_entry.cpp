// The library's exported entry: prepares the engine the first time (its URL scheme, software
// drawing, the shared GL context it expects) and answers the process's one player host.
#include <unistd.h>

#include <QByteArray>
#include <QOpenGLContext>
#include <QWebEngineUrlScheme>

#include "platform/flashplayer/flash_player_api.h"
#include "platform/flashplayer/flash_player_host.h"
#include "platform/flashplayer/host_page.h"

// The engine looks for the application's shared context, which its own start-up hook would
// have made had the program linked it: a library opened later makes it itself.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace {

void PrepareEngine() {
  QWebEngineUrlScheme scheme(flashplayer::kPlayerScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);

  // No GPU to draw with or read frames back from; the engine's own sandbox cannot start as root.
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--disable-gpu")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --disable-gpu");
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

  if (!qt_gl_global_share_context()) {
    auto* context = new QOpenGLContext();  // lives as long as the process, as the engine expects
    context->create();
    qt_gl_set_global_share_context(context);
  }
}

}  // namespace

extern "C" Q_DECL_EXPORT flashplayer::IPlayerHost* PagoraFlashPlayerHost(int apiVersion, const char* emulatorFolder) {
  static flashplayer::IPlayerHost* host = nullptr;
  static bool prepared = false;
  if (apiVersion != flashplayer::kPlayerApiVersion || !emulatorFolder) return nullptr;
  if (host) return host;
  if (!prepared) {
    PrepareEngine();
    prepared = true;
  }
  host = flashplayer::CFlashPlayerHost::Create(QString::fromUtf8(emulatorFolder));
  return host;
}
