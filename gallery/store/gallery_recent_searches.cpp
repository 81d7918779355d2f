// The recent searches in the settings store.
#include "gallery/store/gallery_recent_searches.h"

#include "core/settings/settings_store.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_text.h"

namespace {

// Holds the recent searches in the model's list and stores them as numbered settings values.
// LoadRecentSearches fills a new list from the settings, while AddRecentSearch and
// ClearRecentSearches change the list first and then write the values. The entry at index i is
// stored under number i + 1, and the first empty value ends the stored list when it is read.
constexpr int kCurrentUser = 1;
constexpr int kEndMarker = kMaxRecentSearches + 1;  // written empty after the list
constexpr char16_t kSubkey[] = u"Recent Search Items";

QString Key() { return QString::fromUtf16(kGallerySettingsKey) + u'\\' + QString::fromUtf16(kSubkey); }

QString ValueName(int number) { return QStringLiteral("Item%1").arg(number); }

// Creates the model's list on first use; null when that fails.
CGalleryStringList* List() {
  if (!GetRecentSearchList()) {
    CGalleryStringList* list = nullptr;
    if (SUCCEEDED(CreateGalleryStringList(&list))) SetRecentSearchList(list);
  }
  return GetRecentSearchList();
}

// Numbers beyond the list's end are written as empty texts, which is how ClearRecentSearches
// blanks every value with an empty list. A failed write does not stop the later ones, but it makes
// the result E_FAIL.
HRESULT WriteAll(const CGalleryStringList& list, int through) {
  HRESULT hr = S_OK;
  for (int number = 1; number <= through; ++number) {
    const auto index = static_cast<uint32_t>(number - 1);
    const QString text = index < list.GetCount() ? GalleryTextToQString(list.GetAt(index)) : QString();
    if (SetSettingString(kCurrentUser, Key(), ValueName(number), text) != 0) hr = E_FAIL;
  }
  return hr;
}

}  // namespace

CGalleryStringList* LoadRecentSearches() {
  CGalleryStringList* list = nullptr;
  // On failure the model keeps the list it had, and the caller gets that one, which may be null.
  if (FAILED(CreateGalleryStringList(&list))) return GetRecentSearchList();
  for (int number = 1; number <= kMaxRecentSearches; ++number) {
    const QString text = GetSettingString(kCurrentUser, Key(), ValueName(number), QString());
    const std::u16string units = text.toStdU16String();
    if (IsEmptyGalleryText(units.c_str())) break;
    list->Add(units.c_str(), true);
  }
  SetRecentSearchList(list);
  return list;
}

HRESULT AddRecentSearch(const char16_t* text) {
  if (IsEmptyGalleryText(text)) return S_FALSE;
  CGalleryStringList* list = List();
  if (!list) return E_OUTOFMEMORY;
  const std::u16string kept(GalleryTextView(text));  // text may be one of the entries
  // Walks backwards so that a removal does not shift entries still to be compared; the test before
  // the decrement ends the unsigned loop at 0.
  for (uint32_t i = list->GetCount(); i-- > 0;)
    if (CompareGalleryTextLoosely(list->GetAt(i), kept.c_str()) == 0) list->RemoveAt(i);
  while (list->GetCount() > static_cast<uint32_t>(kMaxRecentSearches - 1)) list->RemoveAt(list->GetCount() - 1);
  // The list was cut to 39 entries above, so this one brings it to 40 at most.
  HRESULT hr = list->InsertAt(0, kept.c_str(), true);
  if (SUCCEEDED(hr)) hr = WriteAll(*list, static_cast<int>(list->GetCount()));
  if (SUCCEEDED(hr) && SetSettingString(kCurrentUser, Key(), ValueName(kEndMarker), QString()) != 0) hr = E_FAIL;
  // Sent even when a write failed, because the list in memory may have changed already.
  NotifyGalleryObservers(kGalleryEventRecentSearchesChanged, {});
  return hr;
}

HRESULT ClearRecentSearches() {
  if (CGalleryStringList* list = GetRecentSearchList()) list->RemoveAll();
  CGalleryStringList empty{};
  return WriteAll(empty, kEndMarker);
}

void ReleaseRecentSearches() { SetRecentSearchList(nullptr); }

CGalleryStringIterator GetRecentSearchIterator() {
  const CGalleryStringList* list = GetRecentSearchList();
  return list ? list->GetIterator() : CGalleryStringIterator(nullptr, nullptr);
}
