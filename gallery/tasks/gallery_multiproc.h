// The change-polling task: while the gallery is initialised it visits one part of the content per
// pass, in the rotation My Content, the registered data-file collections one at a time, the
// installed Gallery, and the registered folders' locations one at a time, reloads what changed on
// disk (another program's save, a collection copied into or deleted from a shared folder, a
// share that became reachable or unreachable) and tells the observers. It waits 15 seconds between
// passes, 9 after a pass that found a change.
//
// Rules: each pass holds the gallery lock and releases it around every manifest read, location
// scan and notification; after such a gap it goes on with the lists as they are then. Failures are
// silent: the old state stays and a later pass tries again. The sleep is a service, so tests run
// the rotation without waiting.
#pragma once

#include <cstdint>
#include <functional>

#include "gallery/store/gallery_progress_observer.h"
#include "gallery/tasks/gallery_thread_base.h"

struct CGalleryObject;
struct CGalleryManifest;
struct CGalleryManifestList;
struct CGalleryContentLocation;

// The wait between passes: 30 or 18 periods of half a second, the cancel request tested before each.
inline constexpr double kGalleryPollPeriodSeconds = 0.5;
inline constexpr int kGalleryPollPeriods = 30;
inline constexpr int kGalleryPollPeriodsAfterChange = 18;

struct CGalleryPollingServices {
  // Sleeps for the seconds; SleepSeconds when empty.
  std::function<void(double seconds)> sleep;
};

class CGalleryMultiproc : public CGalleryThreadBase, public IGalleryProgressObserver {
 public:
  explicit CGalleryMultiproc(CGalleryPollingServices services = {}) : m_services(std::move(services)) {}
  ~CGalleryMultiproc() override = default;
  // The rotation until cancelled; E_ABORT.
  HRESULT Run() override;
  // Answers E_ABORT once cancelled, so a read in progress stops.
  HRESULT OnProgress(double) override { return IsCancelled() ? E_ABORT : S_OK; }
  // One pass of the rotation (the lock held by the caller); true when it found a change.
  bool RunStep(int step);

 private:
  // False when the task was cancelled during the wait.
  bool Wait(bool changed);

  CGalleryPollingServices m_services;
  uint32_t m_dataCounter = 0;
  uint32_t m_locationCounter = 0;
};

// A manifest (My Content, the installed Gallery, a data-file collection) or a content location
// brought up to date; true when it changed.
bool RefreshGalleryNode(CGalleryObject* node);
// The location's folders looked at again: new collections and subfolders added, vanished ones
// removed, changed manifests reloaded. The lock is held on entry and exit; true on a change.
bool RescanContentLocation(CGalleryContentLocation* location);
// The manifest to use from now on: the same one when its file did not change, a reloaded copy
// (taking its place in the list and announced with event 11) when it did and reads as valid,
// null when there is no manifest or no file.
CGalleryManifest* ReloadManifestIfChanged(CGalleryManifest* manifest, CGalleryManifestList* list);
// Checks the installed data-file collections the collection records name (event 11 when any
// changed between reachable and unreachable).
void SyncRegisteredManifests();
// Replaces an unreachable placeholder whose file is back by the real collection, and a collection
// whose file is gone by a placeholder; true when it did.
bool CheckManifestKind(CGalleryManifest* manifest);
// The pane's refresh of one data-file collection.
void RefreshRegisteredManifest(CGalleryManifest* manifest);
