// The gallery model's side of the repository records: which collection a node identifier belongs
// to, the folders registered for collections (kept in step with the Repositories setting), and
// preparing a collection in a folder and registering it.
//
// Rules: changes of the model's location and installed lists happen under the gallery lock; the
// observers are told after it is released.
#pragma once

#include <QString>

#include "core/files/path.h"
#include "platform/com/hresult.h"

struct CGalleryManifest;
struct CGalleryContentLocation;

// The installed data-file collection whose "TeamContent" record is named after the identifier's
// host; My Content in every other case.
CGalleryManifest* FindManifestForIdentifier(const QString& identifier);
// Appends the folder to the setting, scans it and adds its location to the model (event 1).
HRESULT AddTeamContentFolder(const CFolderPath& folder);
// Takes the folder out of the setting and its location out of the model (event 2).
HRESULT RemoveTeamContentFolder(const CFolderPath& folder);
// Makes a new collection in the folder (create) or opens the one there, and adds it to the
// location, or registers it ("PersonalTeamContent" when shared, else "TeamContent") and lists it
// among the installed data-file collections; event 1 with the manifest.
HRESULT ExportGalleryCollection(const CFolderPath& folder, bool create, CGalleryContentLocation* location, bool shared);
