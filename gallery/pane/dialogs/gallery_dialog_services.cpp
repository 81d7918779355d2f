// The defaults of the dialogs' services.
#include "gallery/pane/dialogs/gallery_dialog_services.h"

#include "platform/ui/common_dialogs.h"
#include "platform/win/errors.h"
#include "platform/win/registry.h"

// Each service follows one pattern: an installed callback replaces the default outright. With
// notify set, NotifyGalleryObservers is not called as well.
void CGalleryDialogServices::Notify(int event, const CGalleryNodeList& nodes) const {
  if (notify)
    notify(event, nodes);
  else
    NotifyGalleryObservers(event, nodes);
}

// An empty string means either that the chooser was cancelled or that the choice has no
// file-system path; callers cannot tell the two apart.
QString CGalleryDialogServices::SelectFolder(HWND owner, const QString& title) const {
  if (selectFolder) return selectFolder(owner, title);
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.lpszTitle = reinterpret_cast<LPCWSTR>(title.utf16());
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
  if (!list) return {};
  char16_t path[MAX_PATH + 1] = {};
  const bool ok = SHGetPathFromIDListW(list, reinterpret_cast<LPWSTR>(path)) != FALSE;
  // The caller owns the list, so it is freed before the result is judged; a failed conversion
  // leaks nothing.
  ILFree(list);
  return ok ? QString::fromUtf16(path) : QString();
}

HRESULT CGalleryDialogServices::ExportCollection(const QString& folder, bool create, CGalleryObject* node,
                                                 bool shared) const {
  // E_NOTIMPL is a failure code, so a caller testing with SUCCEEDED treats an absent operation as
  // a failed one.
  return exportCollection ? exportCollection(folder, create, node, shared) : E_NOTIMPL;
}

void CGalleryDialogServices::ForgetTeamContentRecord(const QString& normalizedManifestPath) const {
  if (forgetTeamContentRecord) forgetTeamContentRecord(normalizedManifestPath);
}

HRESULT CGalleryDialogServices::SetMyContentLocation(const QString& folder) const {
  return setMyContentLocation ? setMyContentLocation(folder) : E_NOTIMPL;
}

void CGalleryDialogServices::RestartSearch() const {
  if (restartSearch) restartSearch();
}

bool CGalleryDialogServices::MachineStoreWritable() const {
  return machineStoreWritable ? machineStoreWritable() : CanWriteMachineGalleryStore();
}

bool CanWriteMachineGalleryStore() {
  // The store judges write access from its folder's mode bits, for root too.
  platform::CRegKey key;
  // The open is only a probe and no value is written. Both rights are asked for at once, so a user
  // holding just one of them is refused.
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"", 0, KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &key) == ERROR_SUCCESS;
}
