// The gallery's process-wide model as the pane and the tasks reach it: start-up and shut-down
// with the initialise task that opens every collection in the background, the collections it
// holds, the event codes, the gallery language with its notification, look-ups by identifier and
// the refresh of a collection that changed on disk.
//
// Rules: GalleryInitialize and GalleryUninitialize are counted; only the first and the matching
// last call do anything. They and every function here run on the UI thread; the trees are read
// and changed only under the gallery lock, which senders release before they notify. Until event
// 4 (initialisation finished) the collections may still be null; a failed start sends no event 4.
#pragma once

#include <QString>
#include <vector>

#include "core/files/path.h"
#include "gallery/store/gallery_model.h"
#include "gallery/tasks/gallery_events.h"

struct CGalleryManifest;
struct CGalleryManifestList;
struct CGalleryContentLocationList;
class CGallerySearchResults;

// The user's setting of the My Content manifest's place, and the content-creator flags.
inline constexpr char16_t kDefaultManifestValue[] = u"DefaultManifest";
inline constexpr char16_t kContentCreatorToolsValue[] = u"EnableContentCreatorTools";
inline constexpr char16_t kBrowseChunkingValue[] = u"BrowseChunking";

// asynchronous: the initialise task opens the collections on a worker; otherwise it runs on this
// thread and opens no collection file. The result of starting the task.
HRESULT GalleryInitialize(bool asynchronous);
// The count left; 0 means the gallery was shut down.
int GalleryUninitialize();
// The initialise task's result once it has finished (for the host and tests); S_OK before.
HRESULT GetGalleryInitializeResult();
// Waits, with events running, for the initialise task.
void WaitForGalleryInitialize();

// The opened collection at the path, or null (also when the start is being cancelled); with
// placeholder set, an unreachable collection gives the "Not Connected" placeholder instead.
CGalleryManifest* OpenGalleryManifestFile(const CFilePath& path, bool placeholder);
// The default My Content manifest, or the user's DefaultManifest when that file exists (or when
// the default does not either).
CFilePath GetMyContentManifestPath();

CGalleryManifest* GetMyContentManifest();
CGalleryManifest* GetInstalledGalleryManifest();
CGalleryManifestList* GetInstalledManifestList();
// The locations of the Repositories setting; null before the start-up made the list.
CGalleryContentLocationList* GetTeamContentRepositories();
// The search results node; null before the start-up made it.
CGallerySearchResults* GetSearchResults();
// Empties the search results (a search with no text), when there is a node and no search runs.
void ResetGallerySearchResults();
// The first node of the last AddFilesToGalleryFolder that did not notify, or of the last
// collection imported; the pane shows it. Not owned.
CGalleryObject* GetLastAddedGalleryNode();
void SetLastAddedGalleryNode(CGalleryObject* node);
// My Content, the installed Gallery and every installed data-file manifest, each when present.
void GetAllGalleryManifests(std::vector<CGalleryManifest*>& manifests);
bool IsContentCreatorToolsEnabled();
bool IsBrowseChunkingEnabled();

// Under the lock: stores the language and the comparison locale; after it, event 5 when asked.
HRESULT SetGalleryLanguage(const QString& language, bool notify);

// kind 0 any node, 1 an item, 2 a folder, 3 an organization, 4 a manifest; identifiers compared
// code unit by code unit; the first match of a depth-first walk of the collections.
CGalleryObject* FindGalleryNodeByIdentifier(const char16_t* identifier, int kind);
// 2 for My Content and the installed Gallery, 1 for a member of the installed list, 0 otherwise.
int GetGalleryManifestKind(const CGalleryObject* node);

// With the lock held: reopens My Content or the installed Gallery when its file changed since it
// was read and the new tree is valid; true when a new manifest took the old one's place.
bool RefreshChangedGalleryManifest(CGalleryManifest* manifest);
