// The process-wide gallery model, as far as the content store needs it: the gallery language
// and its text comparison, the My Content organization and root folder (which get operation
// masks of their own), the list of installed programs the requirement test compares against, and
// the observers the store tells of its changes. The gallery's start-up fills these; tests reset
// them with ResetGalleryModelForTests.
//
// The fields are read by background tasks and changed on the UI thread: like every change of the
// gallery model, changes happen under the gallery lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/hresult.h"

struct CGalleryObject;
struct CGalleryOrganization;
struct CGalleryFolder;
struct CGalleryNameValueList;
struct CGalleryStringList;

// The gallery's key in the settings store (the recent searches lie below it).
inline constexpr char16_t kGallerySettingsKey[] = u"Software\\KAVRA Technologies Inc.\\Gallery";

// A list of node pointers of any kind, as events and node operations pass them.
using CGalleryNodeList = std::vector<CGalleryObject*>;

// Event codes of OnGalleryEvent.
constexpr int kGalleryEventRecentSearchesChanged = 6;

// The gallery's change listener.
class IGalleryObserver {
 public:
  virtual ~IGalleryObserver() = default;
  // nodes is read-only for the callee; the result is ignored.
  virtual HRESULT OnGalleryEvent(int event, const CGalleryNodeList& nodes) = 0;
};

// The language of the content shown; "en" when none is set.
const char16_t* GetGalleryLanguage();
// Sets the language text alone (an empty one means "en"); the order of texts stays as it was.
void SetGalleryLanguage(std::u16string_view language);
// The locale (an LCID of the gallery's language table) whose order CompareGalleryText follows:
// the gallery interface sets it together with the language, the start-up task leaves it alone.
// An LCID outside the table orders as British English.
uint16_t GetGalleryComparisonLcid();
void SetGalleryComparisonLcid(uint16_t lcid);

// -1, 0 or 1. An empty text (null, "" or U+FEFF alone) sorts after every other one. Otherwise the
// comparison locale's order, ignoring case and punctuation; where it calls two texts equal the
// code units decide, so only identical texts compare 0.
int CompareGalleryText(const char16_t* a, const char16_t* b);
// The locale's comparison alone: 0 also for texts that differ only in case or punctuation ("Dog"
// and "dog"); empty texts as above.
int CompareGalleryTextLoosely(const char16_t* a, const char16_t* b);

CGalleryOrganization* GetMyContentOrganization();
CGalleryFolder* GetMyContentFolder();
void SetMyContentNodes(CGalleryOrganization* organization, CGalleryFolder* rootFolder);

// The programs and versions of the requirement test; made on first use, owned by the model.
CGalleryNameValueList* GetInstalledProgramList();

// The recent searches once loaded (null before); the model owns the list it is given.
CGalleryStringList* GetRecentSearchList();
void SetRecentSearchList(CGalleryStringList* list);

void AddGalleryObserver(IGalleryObserver* observer);
void RemoveGalleryObserver(IGalleryObserver* observer);
// Calls every observer in registration order on the calling thread. Callers release the gallery
// lock first.
void NotifyGalleryObservers(int event, const CGalleryNodeList& nodes);

// The gallery lock: recursive per thread, held around every change of the model. It is made by
// the gallery's environment and registered here; until then (the converter, the tests) there is
// none and the scope takes nothing.
class IGalleryLock {
 public:
  virtual ~IGalleryLock() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};
IGalleryLock* GetGalleryLock();
void SetGalleryLock(IGalleryLock* lock);
// Holds the registered lock for its lifetime.
class CGalleryLockScope {
 public:
  CGalleryLockScope();
  ~CGalleryLockScope();
  CGalleryLockScope(const CGalleryLockScope&) = delete;
  CGalleryLockScope& operator=(const CGalleryLockScope&) = delete;

 private:
  IGalleryLock* m_lock;
};

// The folder of the binary manifest caches: the one set for the process, else the environment's
// default (GetDefaultGalleryCacheFolder).
std::u16string GetGalleryCacheFolder();
void SetGalleryCacheFolder(std::u16string_view folder);

// Back to the state before the first initialisation: language "en" ordered as en-GB, no My Content nodes, no
// program list, no recent searches, no observers, no lock, the default cache folder.
void ResetGalleryModelForTests();
