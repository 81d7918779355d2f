// The process-wide gallery model of the store.
#include "gallery/store/gallery_model.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <atomic>
#include <mutex>

#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_languages.h"
#include "gallery/store/gallery_name_value_list.h"
#include "gallery/store/gallery_string_list.h"

namespace {

// Keeps the gallery's shared state in one static object and reaches it through free functions.
// Text comparison runs through a collator kept per thread, which is rebuilt when a generation
// counter shows that the locale has changed. The accessors take no lock themselves, so code that
// changes the model holds a CGalleryLockScope around the calls. Of the pointers held here, the
// model releases the two lists, while nodes, observers and the lock stay the property of whoever
// registered them.
constexpr char16_t kDefaultLanguage[] = u"en";

struct CGalleryModel {
  std::u16string language = kDefaultLanguage;
  uint16_t comparisonLcid = kGalleryDefaultLcid;
  // Tells the threads' collators that the comparison locale changed.
  std::atomic<unsigned> collationGeneration = 0;
  CGalleryOrganization* myContentOrganization = nullptr;
  CGalleryFolder* myContentFolder = nullptr;
  CGalleryNameValueList* installedPrograms = nullptr;
  CGalleryStringList* recentSearches = nullptr;
  std::vector<IGalleryObserver*> observers;
  IGalleryLock* lock = nullptr;
  // Empty means not set; GetGalleryCacheFolder then asks the environment for the default.
  std::u16string cacheFolder;
};

// The one model of the process (the gallery's content is shared by the pane and every task).
CGalleryModel& Model() {
  static CGalleryModel model;
  return model;
}

// QCollator is not safe to share between threads; each thread keeps one for the comparison locale.
QCollator& CollatorForComparisonLocale() {
  thread_local QCollator collator;
  // The counter starts at 0, so this value differs from it and the first call in each thread
  // builds the collator.
  thread_local unsigned generation = ~0u;
  // The counter is read before the LCID. If the locale changes in between, the older number is
  // stored below and the next call rebuilds.
  const unsigned current = Model().collationGeneration.load();
  if (generation != current) {
    collator = QCollator(QLocale(LocaleNameForGalleryLcid(Model().comparisonLcid)));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(true);
    generation = current;
  }
  return collator;
}

}  // namespace

// The pointer leads into the model's own string, so it must not be kept across SetGalleryLanguage
// or a reset.
const char16_t* GetGalleryLanguage() { return Model().language.c_str(); }

void SetGalleryLanguage(std::u16string_view language) {
  Model().language = language.empty() ? std::u16string(kDefaultLanguage) : std::u16string(language);
}

uint16_t GetGalleryComparisonLcid() { return Model().comparisonLcid; }

void SetGalleryComparisonLcid(uint16_t lcid) {
  Model().comparisonLcid = lcid;
  // Raised after the LCID is stored: a thread that sees the new number also finds the new locale.
  // The other way round it could keep the old order under the new number.
  ++Model().collationGeneration;
}

namespace {
// -2 when either text is empty (the caller orders those), else the locale's -1, 0 or 1.
int CompareByLocale(const char16_t* a, const char16_t* b, int* emptyOrder) {
  const bool emptyA = IsEmptyGalleryText(a), emptyB = IsEmptyGalleryText(b);
  // An empty a against "Dog" gives 1, the reverse gives -1, and two empty texts give 0.
  if (emptyA || emptyB) {
    *emptyOrder = emptyA == emptyB ? 0 : (emptyA ? 1 : -1);
    return -2;
  }
  const std::u16string_view va = GalleryTextView(a), vb = GalleryTextView(b);
  const int order = CollatorForComparisonLocale().compare(QStringView(va.data(), static_cast<qsizetype>(va.size())),
                                                          QStringView(vb.data(), static_cast<qsizetype>(vb.size())));
  // Reduced to the sign, because a raw -2 from the collator would be taken for the marker of empty
  // texts.
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
}  // namespace

int CompareGalleryText(const char16_t* a, const char16_t* b) {
  int emptyOrder = 0;
  const int order = CompareByLocale(a, b, &emptyOrder);
  if (order == -2) return emptyOrder;
  if (order != 0) return order;
  // "Dog" and "dog" tie in the locale, then D (0x44) against d (0x64) gives -1. This keeps sorting
  // stable between runs whatever the input order.
  const int units = GalleryTextView(a).compare(GalleryTextView(b));
  return units < 0 ? -1 : (units > 0 ? 1 : 0);
}

int CompareGalleryTextLoosely(const char16_t* a, const char16_t* b) {
  int emptyOrder = 0;
  const int order = CompareByLocale(a, b, &emptyOrder);
  return order == -2 ? emptyOrder : order;
}

CGalleryOrganization* GetMyContentOrganization() { return Model().myContentOrganization; }
CGalleryFolder* GetMyContentFolder() { return Model().myContentFolder; }

void SetMyContentNodes(CGalleryOrganization* organization, CGalleryFolder* rootFolder) {
  Model().myContentOrganization = organization;
  Model().myContentFolder = rootFolder;
}

CGalleryNameValueList* GetInstalledProgramList() {
  // The first call writes the model, so it counts as a change and needs the same locking as a
  // setter.
  if (!Model().installedPrograms) CreateGalleryNameValueList(&Model().installedPrograms);
  return Model().installedPrograms;
}

CGalleryStringList* GetRecentSearchList() { return Model().recentSearches; }

void SetRecentSearchList(CGalleryStringList* list) {
  // Setting the list already held must not release it, or the pointer stored next would dangle.
  if (Model().recentSearches != list) ReleaseGalleryStringList(&Model().recentSearches);
  Model().recentSearches = list;
}

void AddGalleryObserver(IGalleryObserver* observer) {
  auto& observers = Model().observers;
  // Null and repeated registrations are ignored, so an observer hears each event once.
  if (observer && std::find(observers.begin(), observers.end(), observer) == observers.end())
    observers.push_back(observer);
}

void RemoveGalleryObserver(IGalleryObserver* observer) {
  auto& observers = Model().observers;
  observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void NotifyGalleryObservers(int event, const CGalleryNodeList& nodes) {
  // A copy: an observer may remove itself while it is told.
  const std::vector<IGalleryObserver*> observers = Model().observers;
  // An observer removed during the round is still called from the copy and has to stay alive until
  // the round ends; one added meanwhile hears the next event.
  for (IGalleryObserver* observer : observers) observer->OnGalleryEvent(event, nodes);
}

void ResetGalleryModelForTests() {
  CGalleryModel& model = Model();
  ReleaseGalleryNameValueList(&model.installedPrograms);
  ReleaseGalleryStringList(&model.recentSearches);
  model.language = kDefaultLanguage;
  model.comparisonLcid = kGalleryDefaultLcid;
  // Raised rather than set back to 0: a thread may hold a collator for generation 1, and counting
  // from 0 again would make that stale one look current.
  ++model.collationGeneration;
  model.myContentOrganization = nullptr;
  model.myContentFolder = nullptr;
  model.observers.clear();
  model.lock = nullptr;
  model.cacheFolder.clear();
}

IGalleryLock* GetGalleryLock() { return Model().lock; }
void SetGalleryLock(IGalleryLock* lock) { Model().lock = lock; }

std::u16string GetGalleryCacheFolder() {
  if (!Model().cacheFolder.empty()) return Model().cacheFolder;
  return GetDefaultGalleryCacheFolder().ToString().toStdU16String();
}
void SetGalleryCacheFolder(std::u16string_view folder) { Model().cacheFolder = folder; }

// The lock is remembered here, so the destructor unlocks the one that was taken even if another is
// registered in the meantime.
CGalleryLockScope::CGalleryLockScope() : m_lock(GetGalleryLock()) {
  if (m_lock) m_lock->Lock();
}
CGalleryLockScope::~CGalleryLockScope() {
  if (m_lock) m_lock->Unlock();
}
