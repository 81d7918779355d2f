// An attachments model of given entries for the export tests: names, kinds and contents as a
// document would hold them, hostile names included.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "document/attachment_files.h"
#include "document/attachments.h"
#include "platform/com/stream.h"

// Serves a fixed list of attachments through the program's attachment interfaces, from memory
// alone. Three helpers build entries for a file copy, a file link and a web link; CAttachmentsFake
// wraps each entry in a CAttachmentInfoFake and makes its key from its position. Callers take a
// key from GetNames and pass it back to reach an entry's details or bytes, so display names may
// repeat or hold anything without disturbing the lookup.
struct CAttachmentFakeEntry {
  QString name;  // the display name
  int kind = kAttachmentFileCopy;
  QByteArray content;  // a file's bytes
  QString target;      // a web address
};

inline CAttachmentFakeEntry FileAttachment(const QString& name, const QByteArray& content) {
  return {name, kAttachmentFileCopy, content, QString()};
}
inline CAttachmentFakeEntry LinkAttachment(const QString& name) { return {name, kAttachmentFileLink, {}, QString()}; }
inline CAttachmentFakeEntry WebAttachment(const QString& name, const QString& address) {
  return {name, kAttachmentWebLink, {}, address};
}

class CAttachmentInfoFake final : public IPublicAttachmentInfo {
 public:
  explicit CAttachmentInfoFake(const CAttachmentFakeEntry& entry) : m_entry(entry) {}
  int GetKind() override { return m_entry.kind; }
  void GetName(QString* displayName) override { *displayName = m_entry.name; }
  void GetTarget(QString* target) override { *target = m_entry.target; }
  // Links report 0; a copied file reports its byte count, so "abc" gives 3.
  LONG GetSize() override {
    return m_entry.kind == kAttachmentFileCopy ? static_cast<LONG>(m_entry.content.size()) : 0;
  }
  HICON GetIcon() override { return nullptr; }
  void GetFilePath(CFilePath* path) override { *path = CFilePath(); }
  HRESULT WriteLegacyXml(IKAVRAXMLWriter*, int) override { return E_NOTIMPL; }
  // Each call builds a new stream with a copy of the bytes. Writing leaves the position at the
  // end, so it is moved back to the start, or a reader would get nothing.
  void OpenStream(CComPtr<IStream>* stream) override {
    // TRUE hands the memory to the stream, which frees it on its last release.
    CreateStreamOnHGlobal(nullptr, TRUE, &*stream);
    ULONG written = 0;
    (*stream)->Write(m_entry.content.constData(), static_cast<ULONG>(m_entry.content.size()), &written);
    (*stream)->Seek(platform::MakeLargeInteger(0), STREAM_SEEK_SET, nullptr);
  }

 private:
  CAttachmentFakeEntry m_entry;
};

class CAttachmentsFake final : public IAttachmentsModel {
 public:
  explicit CAttachmentsFake(std::vector<CAttachmentFakeEntry> entries) {
    for (const CAttachmentFakeEntry& e : entries) m_infos.emplace_back(e);
  }
  void GetNames(std::vector<QString>* names) override {
    for (size_t i = 0; i < m_infos.size(); ++i) names->push_back(Key(i));
  }
  // The info handed out lies inside m_infos and must not be used after the model is gone; an
  // unknown key gives null and E_FAIL.
  HRESULT GetAttachmentInfo(const QString& name, IPublicAttachmentInfo** info) override {
    const int i = Index(name);
    *info = i < 0 ? nullptr : &m_infos[static_cast<size_t>(i)];
    return i < 0 ? E_FAIL : S_OK;
  }
  // An unknown key leaves the stream as it was.
  void OpenAttachmentStream(CComPtr<IStream>* stream, const QString& name) override {
    const int i = Index(name);
    if (i >= 0) m_infos[static_cast<size_t>(i)].OpenStream(stream);
  }
  void FindByDisplayName(QString*, const QString&) override {}
  void FindByDisplayNameAndKind(QString*, const QString&, int) override {}
  void FindByDisplayName2(QString*, const QString&) override {}
  bool AreAllFileLinks() override { return false; }
  int GetCount() override { return static_cast<int>(m_infos.size()); }
  void GetAttachmentsFolder(CFolderPath* folder) override { *folder = CFolderPath(); }

 private:
  static QString Key(size_t i) { return QStringLiteral("attachments/%1").arg(i); }
  int Index(const QString& name) const {
    for (size_t i = 0; i < m_infos.size(); ++i)
      if (Key(i) == name) return static_cast<int>(i);
    return -1;
  }
  std::vector<CAttachmentInfoFake> m_infos;
};
