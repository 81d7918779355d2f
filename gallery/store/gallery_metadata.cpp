// The metadata record: fields, copying, filters and cache records.
#include "gallery/store/gallery_metadata.h"

#include <algorithm>

#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_cache_reader.h"
#include "gallery/store/gallery_cache_stream.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_name_value_list.h"
#include "gallery/store/gallery_object.h"
#include "gallery/store/gallery_version.h"

namespace {

// Manages a node's metadata record: creation, copying, language and version filters, validity and
// the binary cache form. One table of text fields drives the loops that create, free, save, load
// and check the texts, so these stay in step; the title, keywords and version lists are handled by
// name beside it. In the cache a record is a fixed block whose slots, apart from the time, lead to
// data stored elsewhere in the stream, and loading follows them back.
constexpr uint32_t kRecordSize = 48;
constexpr int kLanguageHidesAt = 2;  // hide-in matching at 2 or 3 hides
constexpr int kLanguageShowsAt = 2;  // show-in matching below 2 hides

// The seven text fields in the order of the cache writer, with their record offsets.
struct CTextField {
  const char16_t* CGalleryMetadata::*field;
  uint32_t offset;
};
// Creation, release, cache writing, loading and the deep check all loop over this table, so a text
// field missing here would be left out of each of them. The offsets skip 16 to 27, where title,
// keywords and time sit.
constexpr CTextField kTextFields[] = {
    {&CGalleryMetadata::identifier, 0},       {&CGalleryMetadata::version, 4},
    {&CGalleryMetadata::sortKey, 8},          {&CGalleryMetadata::format, 12},
    {&CGalleryMetadata::originalId, 28},      {&CGalleryMetadata::showInLanguages, 32},
    {&CGalleryMetadata::hideInLanguages, 36},
};
static_assert(std::size(kTextFields) == 7);
// These five slots fill the gaps in the table above: 7 + 5 fields of 4 bytes make the 48 of
// kRecordSize.
constexpr uint32_t kTitleOffset = 16, kKeywordsOffset = 20, kTimeOffset = 24, kMinimumOffset = 40, kMaximumOffset = 44;

// The worst argument is the comparison result that fails a program: -1 for an installed version
// below the minimum, 1 for one above the maximum. The first failing entry decides.
bool Requirements(const CGalleryNameValueList* required, int worst) {
  if (!required) return true;
  const CGalleryNameValueList* installed = GetInstalledProgramList();
  for (CGalleryNameValueIterator it = required->GetIterator(); it.Next();) {
    const std::u16string_view name = GalleryTextView(it.GetName());
    // A program that is not installed fails the check, for maximum bounds as well as minimum ones.
    if (!installed || !installed->ContainsName(name)) return false;
    if (CompareGalleryVersion(installed->GetValue(name), it.GetValue()) == worst) return false;
  }
  return true;
}

void ReleaseContents(CGalleryMetadata* metadata) {
  for (const CTextField& text : kTextFields) FreeGalleryBuffer(&(metadata->*text.field));
  ReleaseGalleryMultilingualString(&metadata->title);
  ReleaseGalleryMultilingualString(&metadata->keywords);
  ReleaseGalleryNameValueList(&metadata->minimumVersions);
  ReleaseGalleryNameValueList(&metadata->maximumVersions);
}

}  // namespace

HRESULT CGalleryMetadata::SetIdentifier(const char16_t* text) { return SetGalleryText(&identifier, text); }
HRESULT CGalleryMetadata::SetVersion(const char16_t* text) { return SetGalleryText(&version, text); }
HRESULT CGalleryMetadata::SetSortKey(const char16_t* text) { return SetGalleryText(&sortKey, text); }
HRESULT CGalleryMetadata::SetFormat(const char16_t* text) { return SetGalleryText(&format, text); }
HRESULT CGalleryMetadata::SetCreationTime(int32_t time) {
  creationTime = time;
  return S_OK;
}
HRESULT CGalleryMetadata::SetOriginalId(const char16_t* text) { return SetGalleryText(&originalId, text); }
HRESULT CGalleryMetadata::SetShowInLanguages(const char16_t* text) { return SetGalleryText(&showInLanguages, text); }
HRESULT CGalleryMetadata::SetHideInLanguages(const char16_t* text) { return SetGalleryText(&hideInLanguages, text); }

HRESULT CGalleryMetadata::CopyTo(CGalleryMetadata* target) const {
  if (!target) return E_INVALIDARG;
  // Without this exit a self-copy would clear its own lists before reading them.
  if (target == this) return S_OK;
  target->keywords->Clear();
  HRESULT hr = target->keywords->AddAll(keywords);
  // Steps run until one fails and nothing is rolled back, so after an error the target can hold a
  // mix of old and new values.
  if (SUCCEEDED(hr)) {
    target->title->Clear();
    hr = target->title->AddAll(title);
  }
  if (SUCCEEDED(hr)) hr = target->SetSortKey(sortKey);
  if (SUCCEEDED(hr)) hr = target->SetVersion(version);
  if (SUCCEEDED(hr)) hr = target->SetFormat(format);
  if (SUCCEEDED(hr)) hr = target->SetIdentifier(identifier);
  if (SUCCEEDED(hr)) target->creationTime = creationTime;
  // Keeps the first ancestor through a chain of copies: a record A without an original identifier
  // gives its copy the original A, and when that copy is renamed B and copied again, the new one
  // still gets A.
  if (SUCCEEDED(hr)) hr = target->SetOriginalId(IsEmptyGalleryText(originalId) ? identifier : originalId);
  if (SUCCEEDED(hr)) hr = target->SetShowInLanguages(showInLanguages);
  if (SUCCEEDED(hr)) hr = target->SetHideInLanguages(hideInLanguages);
  if (SUCCEEDED(hr)) hr = target->minimumVersions->AddAll(*minimumVersions);
  if (SUCCEEDED(hr)) hr = target->maximumVersions->AddAll(*maximumVersions);
  return FAILED(hr) ? hr : S_OK;
}

bool CGalleryMetadata::IsShownInLanguage(const char16_t* language) const {
  if (GalleryTextLength(language) == 0) language = GetGalleryLanguage();
  // Hide is tested first and wins: a hide match of 2 returns false even if the show list matches
  // at 3. With both lists empty the record is shown in every language.
  if (!IsEmptyGalleryText(hideInLanguages) && GalleryLanguageMatch(hideInLanguages, language) >= kLanguageHidesAt)
    return false;
  if (!IsEmptyGalleryText(showInLanguages) && GalleryLanguageMatch(showInLanguages, language) < kLanguageShowsAt)
    return false;
  return true;
}

bool CGalleryMetadata::MeetsGalleryRequirements() const {
  // With minimum 3.0 and maximum 5.0, an installed 2.0 fails the first test and 6.0 the second.
  return Requirements(minimumVersions, -1) && Requirements(maximumVersions, 1);
}

void CGalleryMetadata::GetRequirementNames(std::vector<std::u16string>& names) const {
  if (minimumVersions) minimumVersions->AppendNamesTo(names);
  if (!maximumVersions) return;
  std::vector<std::u16string> more;
  maximumVersions->AppendNamesTo(more);
  // Searches the growing vector by exact comparison, so a program with both bounds is named once.
  for (auto& name : more)
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
}

HRESULT CGalleryMetadata::WriteCacheRecord(CGalleryCacheStream& stream) const {
  uint32_t record = 0;
  HRESULT hr = stream.AppendRecord(kRecordSize, &record);
  // Not a pointer: the time goes into its slot as 32 raw bits and Relocate casts it back, so -1
  // survives.
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kTimeOffset, static_cast<uint32_t>(creationTime));
  for (const CTextField& text : kTextFields)
    if (SUCCEEDED(hr)) hr = stream.WriteTextAt(record, text.offset, this->*text.field);
  // Each list's slot is patched before the list is written, while Tell still gives the place where
  // it will begin. If that is 300 and the record is at 100, the slot at 144 receives 300.
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kMaximumOffset, stream.Tell());
  if (SUCCEEDED(hr)) hr = maximumVersions->WriteCacheRecord(stream);
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kMinimumOffset, stream.Tell());
  if (SUCCEEDED(hr)) hr = minimumVersions->WriteCacheRecord(stream);
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kTitleOffset, stream.Tell());
  if (SUCCEEDED(hr)) hr = title->WriteCacheRecord(stream);
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kKeywordsOffset, stream.Tell());
  if (SUCCEEDED(hr)) hr = keywords->WriteCacheRecord(stream);
  return hr;
}

HRESULT CGalleryMetadata::Relocate(CGalleryCacheReader& reader, uint32_t offset, CGalleryMetadata** out) {
  *out = nullptr;
  // Only S_OK is accepted, so another success code such as S_FALSE is refused as well.
  if (reader.ClaimRecord(offset, kRecordSize) != S_OK) return E_POINTER;
  auto* metadata = reader.New<CGalleryMetadata>();
  if (!metadata) return E_OUTOFMEMORY;
  HRESULT hr = S_OK;
  for (const CTextField& text : kTextFields)
    if (SUCCEEDED(hr)) hr = reader.ReadText(reader.Read32(offset + text.offset), &(metadata->*text.field));
  metadata->creationTime = static_cast<int32_t>(reader.Read32(offset + kTimeOffset));
  // The parts are loaded in another order than they were written, which works because each is
  // found through its slot.
  if (SUCCEEDED(hr))
    hr = CGalleryMultilingualString::Relocate(reader, reader.Read32(offset + kTitleOffset), &metadata->title);
  if (SUCCEEDED(hr))
    hr = CGalleryMultilingualString::Relocate(reader, reader.Read32(offset + kKeywordsOffset), &metadata->keywords);
  if (SUCCEEDED(hr))
    hr = CGalleryNameValueList::Relocate(reader, reader.Read32(offset + kMaximumOffset), &metadata->maximumVersions);
  if (SUCCEEDED(hr))
    hr = CGalleryNameValueList::Relocate(reader, reader.Read32(offset + kMinimumOffset), &metadata->minimumVersions);
  if (FAILED(hr)) return hr;
  *out = metadata;
  return S_OK;
}

HRESULT CreateGalleryMetadataRecord(CGalleryMetadata** out) {
  if (!out || *out) return E_INVALIDARG;
  CGalleryMetadata* metadata = nullptr;
  HRESULT hr = AllocGalleryBuffer(1, &metadata);
  if (FAILED(hr)) return hr;
  for (const CTextField& text : kTextFields) metadata->*text.field = GetEmptyGalleryText();
  hr = CreateGalleryMultilingualString(&metadata->title);
  if (SUCCEEDED(hr)) hr = CreateGalleryMultilingualString(&metadata->keywords);
  if (SUCCEEDED(hr)) hr = CreateGalleryNameValueList(&metadata->minimumVersions);
  if (SUCCEEDED(hr)) hr = CreateGalleryNameValueList(&metadata->maximumVersions);
  if (FAILED(hr)) {
    ReleaseGalleryMetadataRecord(&metadata);
    return hr;
  }
  *out = metadata;
  return S_OK;
}

void ReleaseGalleryMetadataRecord(CGalleryMetadata** metadata) {
  if (!metadata || !*metadata) return;
  // Contents go first, because their pointers live in the block freed next.
  ReleaseContents(*metadata);
  FreeGalleryBuffer(metadata);
}

HRESULT CreateGalleryMetadata(CGalleryObject* node) {
  if (!node || node->metadata) return E_INVALIDARG;
  return CreateGalleryMetadataRecord(&node->metadata);
}

void ReleaseGalleryMetadata(CGalleryObject* node) {
  if (node) ReleaseGalleryMetadataRecord(&node->metadata);
}

bool IsValidGalleryMetadata(const CGalleryMetadata* metadata, bool deep) {
  if (!metadata || metadata->creationTime == kDamagedGalleryTime) return false;
  if (!deep) return true;
  for (const CTextField& text : kTextFields)
    if (!IsGalleryTextPresent(metadata->*text.field)) return false;
  return metadata->minimumVersions && metadata->minimumVersions->IsValid() && metadata->maximumVersions &&
         metadata->maximumVersions->IsValid() && IsValidGalleryMultilingualString(metadata->title, true) &&
         IsValidGalleryMultilingualString(metadata->keywords, true);
}
