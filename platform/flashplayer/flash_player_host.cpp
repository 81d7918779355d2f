// The process's movie player: profile, gate, hidden view, page and the frame clock.
#include "platform/flashplayer/flash_player_host.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/flashplayer/host_page.h"
#include "platform/flashplayer/player_connection.h"
#include "platform/flashplayer/player_request_interceptor.h"
#include "platform/flashplayer/player_scheme_handler.h"

namespace flashplayer {

namespace {
// The frame clock: the rate a lesson's movies are made for (Flash 8 movies run at 12 to 30).
constexpr int kClockMilliseconds = 40;

// Settings that keep the page to itself: no plugins, no windows, no reach beyond its scheme,
// and software drawing only (there is no GPU to read frames back from).
struct SettingValue {
  QWebEngineSettings::WebAttribute attribute;
  bool on;
};
// The constructor applies these before the page loads. Scripts stay on because the host drives the
// page through them, and scroll bars are off because they would be painted into the grabbed
// frames.
constexpr SettingValue kSettings[] = {
    {QWebEngineSettings::JavascriptEnabled, true},
    {QWebEngineSettings::PluginsEnabled, false},
    {QWebEngineSettings::JavascriptCanOpenWindows, false},
    {QWebEngineSettings::LocalContentCanAccessRemoteUrls, false},
    {QWebEngineSettings::LocalContentCanAccessFileUrls, false},
    {QWebEngineSettings::WebGLEnabled, false},
    {QWebEngineSettings::Accelerated2dCanvasEnabled, false},
    {QWebEngineSettings::AutoLoadIconsForPage, false},
    {QWebEngineSettings::PlaybackRequiresUserGesture, false},
    {QWebEngineSettings::ShowScrollBars, false},
};
// Only the rows are counted: adding or removing one means changing this number too.
static_assert(sizeof(kSettings) / sizeof(kSettings[0]) == 10, "every setting of the player page listed once");

// Takes the folder's last name as the version if it starts with a digit: "x/1.2" gives "1.2",
// while "x/player" or a path ending in a slash gives "0".
QString VersionOf(const QString& folder) {
  const QString name = QFileInfo(folder).fileName();
  return name.isEmpty() || !name.front().isDigit() ? QStringLiteral("0") : name;
}

// The Windows key code as the page's key; letters and digits share their codes.
int QtKeyOf(int virtualKey) {
  if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z')) return virtualKey;
  struct KeyPair {
    int vk;
    int qt;
  };
  static constexpr KeyPair kKeys[] = {{0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},   {0x0D, Qt::Key_Return},
                                      {0x1B, Qt::Key_Escape},    {0x20, Qt::Key_Space}, {0x25, Qt::Key_Left},
                                      {0x26, Qt::Key_Up},        {0x27, Qt::Key_Right}, {0x28, Qt::Key_Down},
                                      {0x2E, Qt::Key_Delete}};
  for (const KeyPair& k : kKeys)
    if (k.vk == virtualKey) return k.qt;
  // Keys outside the table are still sent by SendInput, as an unknown key, and not dropped.
  return Qt::Key_unknown;
}
}  // namespace

bool HasEmulatorFiles(const QString& folder) {
  const QDir dir(folder);
  // QDir takes an empty path as the current directory, so that case has to be ruled out by itself.
  return !folder.isEmpty() && dir.exists(QStringLiteral("ruffle.js")) &&
         !dir.entryList({QStringLiteral("core.ruffle.*.js")}, QDir::Files).isEmpty() &&
         !dir.entryList({QStringLiteral("*.wasm")}, QDir::Files).isEmpty();
}

CFlashPlayerHost* CFlashPlayerHost::Create(const QString& emulatorFolder) {
  if (!qApp || !HasEmulatorFiles(emulatorFolder)) return nullptr;
  return new CFlashPlayerHost(emulatorFolder, VersionOf(emulatorFolder));
}

// The order counts: the scheme handler and the interceptor are on the profile, and loadFinished is
// connected, before the first load starts. The clock is only set up here; Open starts it.
CFlashPlayerHost::CFlashPlayerHost(const QString& emulatorFolder, QString version) : m_version(std::move(version)) {
  // The host is never deleted: connections may outlive the event loop, and the engine's widgets
  // cannot go after the application object. It stays reachable to the end of the process.
  m_profile = new QWebEngineProfile(this);  // no storage name: off the record
  m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  m_schemes = new CPlayerSchemeHandler(emulatorFolder, this);
  m_interceptor = new CPlayerRequestInterceptor(this);
  m_profile->installUrlSchemeHandler(kPlayerScheme, m_schemes);
  m_profile->setUrlRequestInterceptor(m_interceptor);

  m_page = new QWebEnginePage(m_profile, this);
  for (const SettingValue& s : kSettings) m_page->settings()->setAttribute(s.attribute, s.on);
  // Needed together with the view's translucent background, otherwise the grabbed frames would
  // lose the movies' alpha.
  m_page->setBackgroundColor(Qt::transparent);
  QObject::connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool) {
    // Set before the queue is run, so that later scripts go straight to the page. The waiting ones
    // run in the order they were given, which keeps a movie's opening ahead of the commands that
    // followed it.
    m_loaded = true;
    const QStringList waiting = std::exchange(m_waitingScripts, {});
    for (const QString& script : waiting) m_page->runJavaScript(script);
  });

  // A page without a view never advances its movies; this one is never on screen.
  m_view = new QWebEngineView();
  m_view->setAttribute(Qt::WA_DontShowOnScreen);
  m_view->setAttribute(Qt::WA_TranslucentBackground);
  m_view->setPage(m_page);
  m_view->resize(1, 1);
  m_view->show();
  m_page->load(QUrl(QString::fromLatin1(kPlayerOrigin) + QStringLiteral("index.html")));

  // 40 ms gives at most 25 grabs a second.
  m_clock.setInterval(kClockMilliseconds);
  QObject::connect(&m_clock, &QTimer::timeout, this, [this] { Tick(); });
}

// The view lets go of the page before it is deleted, and the page is deleted by hand because it
// must go before its profile. Left to QObject, the children would go in the order they were made,
// profile first.
CFlashPlayerHost::~CFlashPlayerHost() {
  m_clock.stop();
  for (auto& [id, connection] : m_connections) (void)connection;  // their owners delete them
  if (m_view) {
    m_view->setPage(nullptr);
    delete m_view.data();
  }
  delete m_page;
  m_page = nullptr;
}

IPlayerConnection* CFlashPlayerHost::Open(const MovieSpec& movie, IPlayerEvents* events) {
  // Refused before an id is taken or anything is registered, so there is nothing to undo.
  if (!events || movie.swf.isEmpty()) return nullptr;
  // Ids only count up and are not handed out again, so a late report of a closed movie cannot
  // reach a newer one.
  const int id = m_nextId++;
  // The movie is registered before the script that makes the page fetch it. Likewise the
  // connection enters the map before Relayout, so it has its place by the time OpenScript is
  // called.
  m_schemes->AddMovie(id, movie.swf, movie.folder);
  auto* connection = new CPlayerConnection(this, id, movie, events);
  connection->SetMenu(true);
  m_connections.emplace(id, connection);
  Relayout();
  RunScript(connection->OpenScript(movie));
  m_clock.start();
  return connection;
}

// Results are not passed back. Before the page has loaded there is no `pagora` object to call, so
// the script waits for loadFinished.
void CFlashPlayerHost::RunScript(const QString& script) {
  if (!m_page) return;
  if (!m_loaded) {
    m_waitingScripts.append(script);
    return;
  }
  m_page->runJavaScript(script);
}

// Stacks the movies from the top in id order and fits the view around them. Sizes 300x200 and
// 500x100 are placed at y 0 and y 200 in a view of 500x300; with no movies the view shrinks to
// 1x1.
void CFlashPlayerHost::Relayout() {
  int top = 0;
  int width = 1;
  for (auto& [id, connection] : m_connections) {
    connection->Place(QPoint(0, top));
    top += connection->Size().height();
    width = std::max(width, connection->Size().width());
  }
  if (m_view) m_view->resize(width, std::max(top, 1));
}

// Drops the host's records of a connection without deleting it. The movies below it move up, and
// the clock rests until the next Open.
void CFlashPlayerHost::Forget(CPlayerConnection* connection) {
  m_schemes->RemoveMovie(connection->Id());
  m_connections.erase(connection->Id());
  if (m_connections.empty()) m_clock.stop();
  Relayout();
}

void CFlashPlayerHost::SendInput(const QRect& movie, const InputEvent& event) {
  // The engine takes input through a child widget that the view names as its focus proxy; events
  // sent to the view itself would not reach the page. Without a proxy the input is dropped.
  QWidget* target = m_view ? m_view->focusProxy() : nullptr;
  if (!target) return;
  // From movie to page pixels: (10, 5) in a movie placed at y 200 becomes (10, 205).
  const QPointF at(movie.x() + event.x, movie.y() + event.y);
  const QPointF global = target->mapToGlobal(at);
  auto mouse = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, at, global, button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
  };
  auto key = [&](QEvent::Type type, int code, const QString& text) {
    QKeyEvent e(type, code, Qt::NoModifier, text);
    QApplication::sendEvent(target, &e);
  };
  switch (event.kind) {
    case InputKind::MouseMove: mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton); break;
    case InputKind::MouseDown: mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton); break;
    case InputKind::MouseUp: mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton); break;
    case InputKind::RightDown: mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton); break;
    case InputKind::RightUp: mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton); break;
    case InputKind::KeyDown: key(QEvent::KeyPress, QtKeyOf(event.key), {}); break;
    case InputKind::KeyUp: key(QEvent::KeyRelease, QtKeyOf(event.key), {}); break;
    // KeyDown and KeyUp carry no text, so typed characters come from here alone, as a press and
    // release holding one UTF-16 unit.
    case InputKind::Char: {
      const QString text(QChar(static_cast<char16_t>(event.key)));
      key(QEvent::KeyPress, Qt::Key_unknown, text);
      key(QEvent::KeyRelease, Qt::Key_unknown, text);
      break;
    }
  }
}

// One beat of the clock: every connection gets the same picture of the whole column, then the page
// is asked for its reports. Frames keep coming even while an earlier request is unanswered.
void CFlashPlayerHost::Tick() {
  if (!m_view || m_connections.empty()) return;
  const QImage page = m_view->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // A connection may be deleted by its frame's receiver: walk a copy of the ids.
  std::vector<int> ids;
  for (const auto& [id, connection] : m_connections) ids.push_back(id);
  for (const int id : ids) {
    const auto found = m_connections.find(id);
    if (found != m_connections.end()) found->second->TakeGrab(page);
  }
  if (!m_loaded || m_collecting) return;
  m_collecting = true;
  // The answer arrives in a later turn of the event loop, when the host may be gone.
  QPointer<CFlashPlayerHost> self(this);
  m_page->runJavaScript(QStringLiteral("pagora.drain()"), [self](const QVariant& result) {
    if (!self) return;
    self->m_collecting = false;
    self->TakeReports(result.toString());
  });
}

// Takes the text made by `pagora.drain`, such as
// {"events":[[3,"fs","next","2"]],"dropped":{"3":4},"playing":{"3":true}}. Text that does not
// parse yields empty objects, so playing states stay as they were and no events are delivered.
void CFlashPlayerHost::TakeReports(const QString& json) {
  const QJsonObject reports = QJsonDocument::fromJson(json.toUtf8()).object();
  const QJsonObject playing = reports.value(QStringLiteral("playing")).toObject();
  const QJsonObject dropped = reports.value(QStringLiteral("dropped")).toObject();
  for (auto& [id, connection] : m_connections) {
    const QString key = QString::number(id);
    // A movie missing from the report keeps its last state and adds no drops. This loop walks the
    // map itself, so TakeState must not cause a connection to be forgotten.
    connection->TakeState(playing.value(key).toBool(connection->IsPlaying()), dropped.value(key).toInt());
  }
  for (const QJsonValue& value : reports.value(QStringLiteral("events")).toArray()) {
    const QJsonArray event = value.toArray();
    // Looked up afresh for each event, because the receiver of an earlier one may have deleted
    // this connection.
    const auto found = m_connections.find(event.at(0).toInt());
    if (found == m_connections.end()) continue;
    const QString kind = event.at(1).toString();
    // The kinds must match the words the page script passes to `queue`.
    if (kind == QLatin1String("fs"))
      found->second->TakeCommand(event.at(2).toString(), event.at(3).toString());
    else if (kind == QLatin1String("fail"))
      found->second->TakeFailure(event.at(2).toString());
  }
}

}  // namespace flashplayer
