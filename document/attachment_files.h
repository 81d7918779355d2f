// The files of a document's attachments: CAttachmentFileManager owns the working folder's
// "attachments" folder, places copies, link files (".lnk") and Internet shortcuts (".url") there
// under free names, and keeps one IPublicAttachmentInfo per attachment name.
//
// Rules: an attachment name is "attachments/" and the file's name in the folder. No existing file
// in the folder is ever overwritten: a taken name gets "(n)" from the manager's counter before its
// extension. Infos are never removed one by one (undo may bring an attachment back); the
// destructor empties the folder. Icons come from the icon source the shell installs (this library
// shows no windows); without one they are null. UI thread only.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "core/files/path.h"
#include "platform/com/com_ptr.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct IKAVRAXMLWriter;
struct IStream;

enum AttachmentKind : int {
  kAttachmentFileCopy = 0,
  kAttachmentFileLink = 1,
  kAttachmentWebLink = 2,
};

inline constexpr char16_t kAttachmentNamePrefix[] = u"attachments/";

struct IPublicAttachmentInfo {
  virtual ~IPublicAttachmentInfo() = default;
  virtual int GetKind() = 0;
  virtual void GetName(QString* displayName) = 0;
  // The copy's path, the link's target path or the shortcut's address.
  virtual void GetTarget(QString* target) = 0;
  // The copy's size when registered (-1 when missing); 0 for links.
  virtual LONG GetSize() = 0;
  // Not owned by the caller; may be null.
  virtual HICON GetIcon() = 0;
  // The attachment's own file in the attachments folder.
  virtual void GetFilePath(CFilePath* path) = 0;
  // Mode 1 or 2 of the legacy XML document ("att" element).
  virtual HRESULT WriteLegacyXml(IKAVRAXMLWriter* writer, int mode) = 0;
  // A new read stream over the attachment's file; null when it does not open.
  virtual void OpenStream(CComPtr<IStream>* stream) = 0;
};

// The shell's icon of a file (with the link overlay when asked); the caller keeps it.
using AttachmentIconSource = std::function<HICON(const CFilePath& path, bool linkOverlay)>;
// Installs the icon source of every info made from now on; answers the previous one.
AttachmentIconSource SetAttachmentIconSource(AttachmentIconSource source);

class CPrivateAttachmentInfo final : public IPublicAttachmentInfo {
 public:
  CPrivateAttachmentInfo(int kind, const QString& displayName, const CFilePath& file);

  int GetKind() override { return m_kind; }
  void GetName(QString* displayName) override { *displayName = m_displayName; }
  void GetTarget(QString* target) override { *target = m_target; }
  LONG GetSize() override { return m_size; }
  HICON GetIcon() override { return m_icon; }
  void GetFilePath(CFilePath* path) override { *path = m_file; }
  HRESULT WriteLegacyXml(IKAVRAXMLWriter* writer, int mode) override;
  void OpenStream(CComPtr<IStream>* stream) override;

  // "attachments/" and the file name of the attachment's file.
  QString GetAttachmentName() const;

 private:
  int m_kind;
  QString m_displayName;
  QString m_target;
  LONG m_size = 0;
  HICON m_icon = nullptr;
  CFilePath m_file;
};

class CAttachmentFileManager {
 public:
  // Creates the folder "attachments" in the working folder.
  explicit CAttachmentFileManager(const CFolderPath& workingFolder);
  virtual ~CAttachmentFileManager();
  CAttachmentFileManager(const CAttachmentFileManager&) = delete;
  CAttachmentFileManager& operator=(const CAttachmentFileManager&) = delete;

  // The attachment name, or empty text when the copy failed.
  QString AddFileCopy(const QString& displayName, const CFilePath& source);
  QString AddFileLink(const QString& displayName, const CFilePath& target);
  QString AddWebLink(const QString& displayName, const QString& address);
  // A file already in the attachments folder (a loaded document); replaces an earlier info of the
  // same name.
  QString RegisterExistingFile(const CFilePath& path, const QString& displayName);
  IPublicAttachmentInfo* Find(const QString& attachmentName) const;
  const CFolderPath& GetFolder() const { return m_folder; }

 private:
  // The plain candidate when free, else numbered ones from the counter on; the counter moves
  // before the first candidate and after every taken one.
  CFilePath FreePath(const QString& plainName, const std::function<QString(int)>& numbered);
  QString Store(std::unique_ptr<CPrivateAttachmentInfo> info);

  CFolderPath m_folder;
  int m_counter = 1;
  std::map<QString, std::unique_ptr<CPrivateAttachmentInfo>> m_infos;
};
