// The recognition the movies of a page ask for: sessions, strokes and answers over the ink
// recognizer.
#include "page/layers/movie_recognition.h"

#include <QStringList>

#include "annotations/recognition/recognizer_factory.h"
#include "flash/interfaces/text_recognition_components.h"

namespace {
// The constructor subscribes to four messages of the host component, and these values index the
// connections it keeps. Opening a session creates a movie's entry in m_sessions, strokes are added
// to it in page units, and both kinds of request run Recognize over the whole entry. A stroke that
// comes before its session is opened is dropped. The callbacks hold a plain pointer to this
// object, which is why the destructor disconnects them.
enum Connection { kOpen, kStroke, kText, kOptions };
}

CMovieRecognition::CMovieRecognition(PointLocator locator, RecognizerMaker maker)
    : m_locator(std::move(locator)), m_maker(std::move(maker)) {
  if (!m_maker) m_maker = [] { return CreateInkRecognizer(false); };
  // Without a host nothing is connected, and the object stays idle.
  ITextRecognitionHostComponent* host = m_host.Bind(flash::kTextRecognitionHostGuid) ? m_host.Get() : nullptr;
  if (!host) return;
  m_connections[kOpen] = host->ConnectOpenSession([this](int id, int) {
    // Opening a session again throws away the strokes gathered so far.
    if (Plays(id)) m_sessions[id].clear();
  });
  m_connections[kStroke] =
      host->ConnectAddStroke([this](int id, int, int count, const QString& points) { AddStroke(id, count, points); });
  m_connections[kText] = host->ConnectGetText([this](int id, int timestamp) {
    if (!Plays(id)) return;
    const std::vector<QString> results = Recognize(id);
    // The host is fetched again after the recognition, and the answer is dropped if it is gone.
    if (ITextRecognitionHostComponent* answer = m_host.Get())
      answer->OnRecognizedText(id, kAnswerId, timestamp, results);
  });
  m_connections[kOptions] = host->ConnectGetTextOptions([this](int id, int timestamp) {
    if (!Plays(id)) return;
    const std::vector<QString> results = Recognize(id);
    if (ITextRecognitionHostComponent* answer = m_host.Get())
      answer->OnRecognizedTextOptions(id, kAnswerId, timestamp, results);
  });
}

CMovieRecognition::~CMovieRecognition() {
  ITextRecognitionHostComponent* host = m_host.Get();
  if (!host) return;
  host->DisconnectOpenSession(m_connections[kOpen]);
  host->DisconnectAddStroke(m_connections[kStroke]);
  host->DisconnectGetText(m_connections[kText]);
  host->DisconnectGetTextOptions(m_connections[kOptions]);
}

// Reading stops at the first pair that is no number: "1,2,x,4,5,6" gives only (1,2). An odd last
// value is ignored, so "1,2,3" also gives (1,2), and empty parts are skipped before pairing. A
// count of 0 or less gives no points.
std::vector<Gdiplus::PointF> CMovieRecognition::ReadPoints(const QString& points, int count) {
  std::vector<Gdiplus::PointF> read;
  const QStringList parts = points.split(u',', Qt::SkipEmptyParts);
  for (qsizetype i = 0; i + 1 < parts.size() && static_cast<int>(read.size()) < count; i += 2) {
    bool xOk = false, yOk = false;
    const float x = parts[i].trimmed().toFloat(&xOk), y = parts[i + 1].trimmed().toFloat(&yOk);
    if (!xOk || !yOk) break;
    read.emplace_back(x, y);
  }
  return read;
}

// The origin serves only as a probe: the locator's yes or no matters, and the mapped point is
// discarded.
bool CMovieRecognition::Plays(int movieId) {
  Gdiplus::PointF unused;
  return m_locator && m_locator(movieId, 0, 0, &unused);
}

void CMovieRecognition::AddStroke(int movieId, int count, const QString& points) {
  const auto session = m_sessions.find(movieId);
  // Sessions are opened only after Plays succeeded, so past this line the locator is known to be
  // set.
  if (session == m_sessions.end()) return;
  Stroke stroke = ReadPoints(points, count);
  for (Gdiplus::PointF& point : stroke) {
    // One point that cannot be mapped drops the whole stroke, since it is stored only after the
    // loop.
    if (!m_locator(movieId, point.X, point.Y, &point)) return;
  }
  if (!stroke.empty()) session->second.push_back(std::move(stroke));
}

std::vector<QString> CMovieRecognition::Recognize(int movieId) {
  std::vector<QString> results;
  const auto session = m_sessions.find(movieId);
  if (session == m_sessions.end() || session->second.empty()) return results;
  // The session's strokes are recognised afresh on each request, so that the first reading and
  // the alternatives of one session agree.
  if (!m_recognizer) m_recognizer = m_maker();
  if (!m_recognizer || !m_recognizer->BeginRecognition(false, false)) return results;
  for (const Stroke& stroke : session->second) m_recognizer->AddStroke(stroke);
  m_recognizer->EndRecognition();
  // Readings left by a failed run are not passed on; the strokes stay for a later request.
  if (FAILED(m_recognizer->Recognize(results))) results.clear();
  return results;
}
