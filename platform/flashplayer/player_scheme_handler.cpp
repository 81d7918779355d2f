// The player page's URL scheme: the host page, the emulator's files, and each movie's own files.
#include "platform/flashplayer/player_scheme_handler.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QWebEngineUrlRequestJob>

#include "platform/flashplayer/host_page.h"

namespace flashplayer {

namespace {
struct MimeByExtension {
  const char* extension;
  const char* type;
};
constexpr MimeByExtension kMimeTypes[] = {
    {".js", "text/javascript"}, {".wasm", "application/wasm"},
    {".html", "text/html"},     {".swf", "application/x-shockwave-flash"},
    {".xml", "text/xml"},       {".txt", "text/plain"},
};
static_assert(sizeof(kMimeTypes) / sizeof(kMimeTypes[0]) == 6, "one type per served extension");

// The extension is matched without regard to case, so "A.SWF" gets the Flash type; a name with no
// listed extension is served as plain bytes.
QByteArray MimeTypeOf(const QString& name) {
  for (const MimeByExtension& m : kMimeTypes)
    if (name.endsWith(QLatin1String(m.extension), Qt::CaseInsensitive)) return m.type;
  return "application/octet-stream";
}

// A file of at most this many bytes is served from a folder; a movie's own folder is a lesson's,
// and nothing a lesson holds for its movies comes near it.
constexpr qint64 kLargestServedFile = 256LL * 1024 * 1024;

// An empty path is how ConfinedFile reports a refusal, so it fails here and callers need no check
// of their own. The size is tested before reading, to keep an oversized file out of memory.
bool ReadFile(const QString& path, QByteArray* data) {
  QFile file(path);
  if (path.isEmpty() || file.size() > kLargestServedFile || !file.open(QIODevice::ReadOnly)) return false;
  *data = file.readAll();
  return true;
}
}  // namespace

QString ConfinedFile(const QString& folder, const QString& name) {
  if (folder.isEmpty() || name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
    return {};
  // Refused by text alone, before the disk is asked: "../x", "a/./b" and "a//b" all end here,
  // while "img/a.xml" goes on.
  for (const QString& part : name.split(QLatin1Char('/')))
    if (part.isEmpty() || part == QLatin1String("..") || part == QLatin1String(".")) return {};
  // Canonical paths have their links resolved and are empty for something that does not exist, so
  // a link inside the folder that points out of it fails the prefix test below.
  const QString root = QFileInfo(folder).canonicalFilePath();
  const QString file = QFileInfo(folder + QLatin1Char('/') + name).canonicalFilePath();
  // The added slash matters: without it, root "/data/m1" would also accept "/data/m10/x".
  if (root.isEmpty() || file.isEmpty() || !file.startsWith(root + QLatin1Char('/'))) return {};
  return QFileInfo(file).isFile() ? file : QString();
}

CPlayerSchemeHandler::CPlayerSchemeHandler(QString emulatorFolder, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), m_emulatorFolder(std::move(emulatorFolder)) {}

void CPlayerSchemeHandler::AddMovie(int id, const QByteArray& swf, const QString& folder) {
  m_movies.insert(id, Movie{swf, folder});
}

void CPlayerSchemeHandler::RemoveMovie(int id) { m_movies.remove(id); }

bool CPlayerSchemeHandler::Resolve(const QString& path, QByteArray* data, QByteArray* type) const {
  if (path == QLatin1String("/index.html")) {
    *data = HostPageHtml();
    *type = "text/html";
    return true;
  }
  // "/movie/7/img/a.xml" splits into "", "movie", "7", "img", "a.xml", giving id 7 and the name
  // "img/a.xml". Emulator files need exactly three parts, so none is served from a subfolder.
  const QStringList parts = path.split(QLatin1Char('/'));  // "", "emulator"|"movie", ...
  if (parts.size() == 3 && parts[1] == QLatin1String("emulator")) {
    *type = MimeTypeOf(parts[2]);
    return ReadFile(ConfinedFile(m_emulatorFolder, parts[2]), data);
  }
  if (parts.size() < 4 || parts[1] != QLatin1String("movie")) return false;
  bool numeric = false;
  const auto movie = m_movies.constFind(parts[2].toInt(&numeric));
  // toInt gives 0 for text that is no number; without the numeric test "abc" would find a movie
  // with id 0.
  if (!numeric || movie == m_movies.constEnd()) return false;
  const QString name = parts.mid(3).join(QLatin1Char('/'));
  *type = MimeTypeOf(name);
  // Answered from memory first, so a file called "movie.swf" in the movie's folder is not served
  // in its place.
  if (name == QLatin1String("movie.swf")) {
    *data = movie->swf;
    return true;
  }
  return ReadFile(ConfinedFile(movie->folder, name), data);
}

void CPlayerSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  QByteArray data;
  QByteArray type;
  // The path is decoded before it is checked, so "%2e%2e" reaches ConfinedFile as ".." and is
  // refused there.
  if (url.host() != QLatin1String("host") || !Resolve(url.path(QUrl::FullyDecoded), &data, &type)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // The job reads the buffer after this method has returned, so the buffer is made a child of the
  // job and is deleted with it.
  auto* buffer = new QBuffer(job);
  buffer->setData(data);
  job->reply(type, buffer);
}

}  // namespace flashplayer
