// The attachments of a document: CAttachmentsModel keeps their ordered names and owns the file
// manager; CAttachmentsController is the one path by which the user's actions change the list,
// with the questions (overwrite, program files), the name limit, undo and change notification.
// CAttachmentsUndoRedo is the undo step of every such change.
//
// Rules: names are "attachments/" and a file name in the attachments folder; display names are
// compared without case and are at most 100 characters when added through the controller. Undo
// and removal change only the name list: files stay until the document closes. Entries read from
// a package manifest name only plain files inside the attachments folder. UI thread only.
#pragma once

#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "core/files/path.h"
#include "document/attachment_files.h"
#include "document/undo_record.h"
#include "platform/com/hresult.h"

struct IDocumentServicesForSubObjects;
struct IKAVRAXMLWriter;

inline constexpr int kMaxAttachmentDisplayName = 100;

// An entry of a package manifest: (address, description).
using AttachmentManifestEntry = std::pair<QString, QString>;

struct IAttachmentsModel {
  virtual ~IAttachmentsModel() = default;
  virtual void GetNames(std::vector<QString>* names) = 0;
  // E_FAIL and null for an unknown name.
  virtual HRESULT GetAttachmentInfo(const QString& name, IPublicAttachmentInfo** info) = 0;
  virtual void OpenAttachmentStream(CComPtr<IStream>* stream, const QString& name) = 0;
  virtual void FindByDisplayName(QString* name, const QString& displayName) = 0;
  virtual void FindByDisplayNameAndKind(QString* name, const QString& displayName, int kind) = 0;
  virtual void FindByDisplayName2(QString* name, const QString& displayName) = 0;
  // True also for an empty list.
  virtual bool AreAllFileLinks() = 0;
  virtual int GetCount() = 0;
  virtual void GetAttachmentsFolder(CFolderPath* folder) = 0;
};

struct IAttachmentsModelUndoRedoHelper {
  virtual ~IAttachmentsModelUndoRedoHelper() = default;
  virtual void GetNames(std::vector<QString>* names) = 0;
};

struct IAttachmentsController {
  virtual ~IAttachmentsController() = default;
  // The number of files not added; when none was added, what dropping the undo step answered.
  virtual int AddAttachments(const std::vector<CFilePath>& files, bool asLinks) = 0;
  virtual void AddAttachment(QString* name, const CFilePath& file, bool alwaysAdd) = 0;
  virtual void AddWebLink(QString* name, const QString& displayName, const QString& address) = 0;
  // Records no undo step: callers record theirs first.
  virtual HRESULT RemoveAttachment(const QString& name) = 0;
  virtual void RecordUndo(int kind) = 0;
};

struct IAttachmentsControllerUndoRedoHelper {
  virtual ~IAttachmentsControllerUndoRedoHelper() = default;
  virtual void RestoreNames(const std::vector<QString>& names) = 0;
};

class CAttachmentsModel final : public IAttachmentsModel, public IAttachmentsModelUndoRedoHelper {
 public:
  explicit CAttachmentsModel(const CFolderPath& workingFolder);

  // IAttachmentsModel (GetNames serves both bases)
  void GetNames(std::vector<QString>* names) override { *names = m_names; }
  HRESULT GetAttachmentInfo(const QString& name, IPublicAttachmentInfo** info) override;
  void OpenAttachmentStream(CComPtr<IStream>* stream, const QString& name) override;
  void FindByDisplayName(QString* name, const QString& displayName) override;
  void FindByDisplayNameAndKind(QString* name, const QString& displayName, int kind) override;
  void FindByDisplayName2(QString* name, const QString& displayName) override { FindByDisplayName(name, displayName); }
  bool AreAllFileLinks() override;
  int GetCount() override { return static_cast<int>(m_names.size()); }
  void GetAttachmentsFolder(CFolderPath* folder) override { *folder = m_files.GetFolder(); }

  void SetNames(const std::vector<QString>& names) { m_names = names; }
  // The new attachment name, or empty text when its file could not be made.
  QString AddAttachment(int kind, const QString& displayName, const QString& pathOrAddress);
  HRESULT RemoveName(const QString& name);
  // The name of an attachment copy with the file's name whose bytes equal the file's; else empty.
  QString FindIdenticalFile(const CFilePath& path);
  QString AddExistingFile(const CFilePath& path, const QString& displayName);
  CAttachmentFileManager& Files() { return m_files; }

 private:
  // -1 or the kind to match; the first listed name whose display name equals the text without case.
  QString FindDisplayName(const QString& displayName, int kind);

  CAttachmentFileManager m_files;
  std::vector<QString> m_names;
};

class CAttachmentsController final : public IAttachmentsController, public IAttachmentsControllerUndoRedoHelper {
 public:
  CAttachmentsController(IDocumentServicesForSubObjects* services, CAttachmentsModel* model)
      : m_model(model), m_services(services) {}

  int AddAttachments(const std::vector<CFilePath>& files, bool asLinks) override;
  void AddAttachment(QString* name, const CFilePath& file, bool alwaysAdd) override;
  void AddWebLink(QString* name, const QString& displayName, const QString& address) override;
  HRESULT RemoveAttachment(const QString& name) override;
  void RecordUndo(int kind) override;
  void RestoreNames(const std::vector<QString>& names) override;

  // Loading a document: no question, undo step or notification.
  void LoadFromManifest(const CFolderPath& folder, const std::vector<AttachmentManifestEntry>& entries);
  // An imported package's links ("attachments/" entries are skipped); one notification at the end.
  void AddLinksFromManifest(const std::vector<AttachmentManifestEntry>& entries);
  // Element "files" with each listed attachment's legacy element.
  HRESULT WriteLegacyAttachmentList(IKAVRAXMLWriter* writer, int mode);

  QString AddFile(const CFilePath& path, bool alwaysAdd);
  QString AddFileLink(const CFilePath& path);
  // Whether the display name may be added (asks about and removes an attachment of that name).
  bool CheckName(const QString& displayName, int kind);

 private:
  // Adds a manifest entry that is a file link or a web link; false for any other.
  bool AddLinkEntry(const AttachmentManifestEntry& entry);
  QString AddChecked(int kind, const QString& displayName, const QString& pathOrAddress);
  void EndBatch();

  CAttachmentsModel* m_model;
  IDocumentServicesForSubObjects* m_services;
  int m_pending = 0;
  bool m_yesToAll = false;
  bool m_noToAll = false;
};

// The name list before the change (taken when made) and after it (taken at the first undo).
class CAttachmentsUndoRedo final : public CUndoRedoRecord {
 public:
  CAttachmentsUndoRedo(int kind, IAttachmentsModelUndoRedoHelper* model,
                       IAttachmentsControllerUndoRedoHelper* controller);
  void Undo() override;
  void Redo() override;

 private:
  IAttachmentsModelUndoRedoHelper* m_model;
  IAttachmentsControllerUndoRedoHelper* m_controller;
  std::vector<QString> m_before;
  std::vector<QString> m_after;
};
