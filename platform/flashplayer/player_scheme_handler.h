// CPlayerSchemeHandler: serves every URL of the player page from memory or from the two folders
// a player may read: the host page, the emulator's files and, per movie, the movie's bytes and
// the files of its own folder.
//
// Rules: a name that is absolute, climbs with "..", or resolves (through links too) outside its
// folder is refused; so is any host or path not listed here. Nothing is ever written.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

namespace flashplayer {

class CPlayerSchemeHandler final : public QWebEngineUrlSchemeHandler {
 public:
  CPlayerSchemeHandler(QString emulatorFolder, QObject* parent);

  // The movie served as "movie/<id>/movie.swf" and the folder behind "movie/<id>/<name>".
  void AddMovie(int id, const QByteArray& swf, const QString& folder);
  void RemoveMovie(int id);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  struct Movie {
    QByteArray swf;
    QString folder;
  };
  // The bytes and type for the URL path; false when it is not ours to serve.
  bool Resolve(const QString& path, QByteArray* data, QByteArray* type) const;

  QString m_emulatorFolder;
  QHash<int, Movie> m_movies;
};

// The file of the folder that the relative name names, or empty when the name leaves it.
QString ConfinedFile(const QString& folder, const QString& name);

}  // namespace flashplayer
