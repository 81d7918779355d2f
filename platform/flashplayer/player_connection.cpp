// One movie in the player page: its place, its frames and the scripts of its controls.
#include "platform/flashplayer/player_connection.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "platform/flashplayer/flash_player_host.h"
#include "platform/flashplayer/host_page.h"

namespace flashplayer {

namespace {
struct ScaleName {
  ScaleMode mode;
  const char* name;
};
constexpr ScaleName kScaleNames[] = {
    {ScaleMode::ShowAll, "showAll"}, {ScaleMode::NoScale, "noScale"}, {ScaleMode::ExactFit, "exactFit"}};
// This counts the table's rows only: a new ScaleMode needs its own row and a new number here, or
// NameOf answers "showAll" for it.
static_assert(sizeof(kScaleNames) / sizeof(kScaleNames[0]) == 3, "one name per scale mode");

const char* NameOf(ScaleMode mode) {
  for (const ScaleName& s : kScaleNames)
    if (s.mode == mode) return s.name;
  return "showAll";
}
}  // namespace

// A size of 0 by 0 becomes 1 by 1, as in SetSize. The clock starts here because TakeGrab reads it
// before any frame has restarted it.
CPlayerConnection::CPlayerConnection(CFlashPlayerHost* host, int id, const MovieSpec& movie, IPlayerEvents* events)
    : m_host(host), m_id(id), m_events(events), m_size(movie.size.expandedTo(QSize(1, 1))) {
  m_sinceFrame.start();
}

CPlayerConnection::~CPlayerConnection() {
  m_host->RunScript(QStringLiteral("pagora.close(%1)").arg(m_id));
  m_host->Forget(this);
}

// The position is the last one Place stored, or 0, 0 before that. The JSON is filled in last, so a
// "%1" inside a movie's variable is not taken for a placeholder by a later arg().
QString CPlayerConnection::OpenScript(const MovieSpec& movie) const {
  QJsonObject parameters;
  // These go in before the loop entry, which therefore replaces a movie variable of the same name.
  for (const auto& [name, value] : movie.flashVars) parameters.insert(name, value);
  // A movie that is not to loop knows it from its first frame: its callbacks are not there yet.
  if (!movie.loop) parameters.insert(ControlName("loop"), QStringLiteral("false"));
  QJsonObject options;
  options.insert(QStringLiteral("transparent"), movie.transparent);
  options.insert(QStringLiteral("scale"), QLatin1String(NameOf(movie.scale)));
  options.insert(QStringLiteral("menu"), m_menu);
  options.insert(QStringLiteral("vars"), parameters);
  return QStringLiteral("pagora.open(%1, %2, %3, %4, %5, %6)")
      .arg(m_id)
      .arg(m_rect.x())
      .arg(m_rect.y())
      .arg(m_size.width())
      .arg(m_size.height())
      .arg(QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact)));
}

void CPlayerConnection::Place(QPoint origin) {
  const QRect rect(origin, m_size);
  if (rect == m_rect) return;
  m_rect = rect;
  m_host->RunScript(QStringLiteral("pagora.place(%1, %2, %3, %4, %5)")
                        .arg(m_id)
                        .arg(rect.x())
                        .arg(rect.y())
                        .arg(rect.width())
                        .arg(rect.height()));
}

void CPlayerConnection::Play() {
  // Set ahead of the page's answer so that IsPlaying() follows the command at once; the next
  // TakeState overwrites it.
  m_playing = true;
  m_host->RunScript(QStringLiteral("pagora.play(%1)").arg(m_id));
  CallControl("play");
}

void CPlayerConnection::Stop() {
  m_playing = false;
  // The movie's callback is sent before the pause, the reverse of the order in Play.
  CallControl("stop");
  m_host->RunScript(QStringLiteral("pagora.pause(%1)").arg(m_id));
}

void CPlayerConnection::SetLoop(bool loop) {
  CallMovieFunction(ControlName("loop"), {loop ? QStringLiteral("true") : QStringLiteral("false")});
}

void CPlayerConnection::SetSize(QSize size) {
  size = size.expandedTo(QSize(1, 1));
  if (size == m_size) return;
  m_size = size;
  // m_rect keeps the old size until Place runs again, and until then TakeGrab drops its cuts
  // because they differ from m_size.
  m_last = QImage();
  m_host->Relayout();
}

void CPlayerConnection::SendInput(const InputEvent& event) { m_host->SendInput(m_rect, event); }

void CPlayerConnection::CallMovieFunction(const QString& name, const QStringList& arguments) {
  QString list;
  for (const QString& argument : arguments) {
    if (!list.isEmpty()) list += QLatin1Char(',');
    list += JsString(argument);
  }
  // One arg() call fills in both texts in a single pass, so a "%3" inside the name stays plain
  // text.
  m_host->RunScript(QStringLiteral("pagora.call(%1, %2, [%3])").arg(m_id).arg(JsString(name), list));
}

void CPlayerConnection::TakeGrab(const QImage& page) {
  // m_rect is empty until the first Place. With an interval of 100, a grab 40 ms after the last
  // frame is dropped, not kept for later, and costs no copy or comparison.
  if (m_rect.isEmpty() || (m_interval > 0 && m_sinceFrame.elapsed() < m_interval)) return;
  const QImage frame = page.copy(m_rect);
  if (frame.size() != m_size || frame == m_last) return;
  // Restarted only for a frame that is handed on, so after a still spell longer than the interval
  // the first change goes out with the next grab.
  m_sinceFrame.restart();
  m_last = frame;
  m_events->OnFrame(frame);
}

void CPlayerConnection::TakeState(bool playing, int dropped) {
  m_playing = playing;
  // The count is added to the total, so each report must carry only the commands dropped since the
  // one before.
  m_dropped += dropped;
}

}  // namespace flashplayer
