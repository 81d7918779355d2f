// What the gallery pane's dialogs need of the pane and of the gallery parts beside them, handed
// in as one struct: the display resources for thumbnails and icons, the observers' notification,
// the folder chooser, and the model operations that other parts of the gallery own (registering a
// collection as Dava Vurevez content, forgetting its record, moving My Content, restarting the
// search). An operation left empty does nothing and answers E_NOTIMPL; the notification and the
// folder chooser have the gallery's and the desktop's defaults.
#pragma once

#include <QString>
#include <functional>

#include "gallery/store/gallery_model.h"
#include "platform/ui/winuser.h"

class CGalleryDisplayResources;
struct CGalleryObject;

struct CGalleryDialogServices {
  CGalleryDisplayResources* resources = nullptr;  // not owned; null: no thumbnails
  std::function<void(int event, const CGalleryNodeList& nodes)> notify;
  // The chosen folder, or "" when the user cancelled.
  std::function<QString(HWND owner, const QString& title)> selectFolder;
  // Records the collection in the folder as Dava Vurevez content ("TeamContent"); create makes
  // a new one there.
  std::function<HRESULT(const QString& folder, bool create, CGalleryObject* node, bool shared)> exportCollection;
  // Deletes the "TeamContent" record whose manifest path has this normalised form.
  std::function<void(const QString& normalizedManifestPath)> forgetTeamContentRecord;
  std::function<HRESULT(const QString& folder)> setMyContentLocation;
  // Restarts the keyword search with the empty text.
  std::function<void()> restartSearch;
  // Whether this user may write the machine store; empty: CanWriteMachineGalleryStore.
  std::function<bool()> machineStoreWritable;

  // Sent with the gallery lock released.
  void Notify(int event, const CGalleryNodeList& nodes) const;
  QString SelectFolder(HWND owner, const QString& title) const;
  HRESULT ExportCollection(const QString& folder, bool create, CGalleryObject* node, bool shared) const;
  void ForgetTeamContentRecord(const QString& normalizedManifestPath) const;
  HRESULT SetMyContentLocation(const QString& folder) const;
  void RestartSearch() const;
  bool MachineStoreWritable() const;
};

// The machine store (HKEY_LOCAL_MACHINE) takes changes from this user: the records written there
// name programs that every user's viewer runs, so only those who may write it (the machine's
// administrator) get the content-locations dialog.
bool CanWriteMachineGalleryStore();
