// A working-folder service over a real folder that records what it is asked. It keeps the
// contract's confinement rule: attachment references resolve only to paths inside the
// "attachments" folder, other references only to plain file names of the folder itself.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <vector>

#include "document/interfaces/temp_file_manager.h"

class CTempFileManagerFake : public ITempFileManager {
 public:
  explicit CTempFileManagerFake(QString folder) : m_folder(QDir::cleanPath(std::move(folder))) {}
  virtual ~CTempFileManagerFake() = default;

  CFilePath ResolveFileLink(const QString& reference) override {
    m_resolved.push_back(reference);
    QString text = reference;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QString kAttachments = QStringLiteral("file://attachments");
    if (text.left(kAttachments.size()).compare(kAttachments, Qt::CaseInsensitive) == 0) {
      return Confined(m_folder + QStringLiteral("/attachments"), text.mid(kAttachments.size() + 1));
    }
    if (text.isEmpty() || text.contains(QLatin1Char('/')) || text == QLatin1String(".") ||
        text == QLatin1String("..")) {
      return CFilePath();
    }
    const QString path = m_folder + QLatin1Char('/') + text;
    return QFileInfo::exists(path) ? CFilePath(path) : CFilePath();
  }
  HRESULT AddFile(const CFilePath&, const QString&, QString*, bool) override { return E_NOTIMPL; }
  ZDImage* GetImage(const QString&) override { return nullptr; }
  ZDImage* GetPreviewImage(const QString&) override { return nullptr; }
  HRESULT ImportVideo(const QString&, CFilePath*, QString*, const QString&) override { return E_NOTIMPL; }

  const QString& Folder() const { return m_folder; }
  const std::vector<QString>& Resolved() const { return m_resolved; }

 private:
  // The path of the rest inside the folder, or empty when it would lead outside it (through "..",
  // or through a symbolic link).
  static CFilePath Confined(const QString& folder, const QString& rest) {
    const QString joined = QDir::cleanPath(folder + QLatin1Char('/') + rest);
    if (!joined.startsWith(folder + QLatin1Char('/'))) return CFilePath();
    const QFileInfo file(joined);
    if (file.exists() || file.isSymLink()) {
      const QString real = file.canonicalFilePath();
      const QString realFolder = QFileInfo(folder).canonicalFilePath();
      if (real.isEmpty() || realFolder.isEmpty() || !real.startsWith(realFolder + QLatin1Char('/'))) return CFilePath();
      return CFilePath(real);
    }
    return CFilePath(joined);
  }

  QString m_folder;
  std::vector<QString> m_resolved;
};
