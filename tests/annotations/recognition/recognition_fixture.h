// Test support for recognition: a board folder laid out with copies of the scripted engine and
// vocabularies that name themselves, and the engine's call log.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdlib>

#include "support/environment.h"
#include "tests/annotations/recognition/board_key.h"

namespace recognition_test {

// A folder with engine libraries (copies of one library) and vocabularies at the given relative
// paths; each vocabulary's text is its own relative path.
class CBoardFolder {
 public:
  explicit CBoardFolder(const QString& name)
      : m_root(QString::fromStdString(testing_support::TestRoot()) + u'/' + name + u'/') {
    QDir().mkpath(m_root + QStringLiteral("Languages"));
  }
  ~CBoardFolder() { QDir(m_root).removeRecursively(); }
  const QString& Root() const { return m_root; }
  void AddLibrary(const QString& relative, const char* from = SCRIPTED_ENGINE_PATH) const {
    QFile::remove(m_root + relative);
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(from), m_root + relative));
  }
  void AddVocabulary(const QString& relative) const {
    QFile file(m_root + relative);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(relative.toUtf8());
  }

 private:
  QString m_root;
};

// The scripted engine's log, emptied when made; the words it is to answer.
class CEngineLog {
 public:
  CEngineLog() : m_path(testing_support::TestRoot() + "/scripted-engine.log") {
    std::remove(m_path.c_str());
    ::setenv("PAGORA_SCRIPTED_LOG", m_path.c_str(), 1);
    ::unsetenv("PAGORA_SCRIPTED_WORDS");
    ::unsetenv("PAGORA_SCRIPTED_DICT");
    ::unsetenv("PAGORA_SCRIPTED_FREE");
  }
  ~CEngineLog() { std::remove(m_path.c_str()); }
  static void Answer(const char* words) { ::setenv("PAGORA_SCRIPTED_WORDS", words, 1); }
  QStringList Lines() const {
    QFile file(QString::fromStdString(m_path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
  // The lines that begin with the word.
  QStringList Lines(const QString& word) const {
    QStringList found;
    for (const QString& line : Lines())
      if (line == word || line.startsWith(word + u' ')) found.append(line);
    return found;
  }
  void Clear() const { std::remove(m_path.c_str()); }

 private:
  std::string m_path;
};

}  // namespace recognition_test
