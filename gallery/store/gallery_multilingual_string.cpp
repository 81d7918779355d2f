// Multilingual texts and the language match.
#include "gallery/store/gallery_multilingual_string.h"

#include <QChar>
#include <algorithm>

#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_cache_reader.h"
#include "gallery/store/gallery_cache_stream.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_packed_pairs.h"
#include "gallery/store/gallery_string_list.h"

namespace {

// Stores texts as language and text pairs in one packed block and picks the text that suits a
// language best. GalleryLanguageMatch rates two codes from 0 to 3, and lookup, filtered iteration
// and replacement all rest on that rating with different thresholds. The gallery_pairs functions
// do the packing. Since an edit can replace the block, indices, iterators and text pointers taken
// earlier must not be used after one, and the editing methods copy what they still need
// beforehand.
constexpr int kExactMatch = 3;
// The levels are compared by size, so a minimum of 2 accepts an exact match as well.
constexpr int kOneSideRegional = 2;
constexpr int kSameLanguage = 1;

// A generic language leaves its text under the regional variants when one of them is replaced.
struct CRegionalSplit {
  const char16_t* generic;
  const char16_t* first;
  const char16_t* second;
};
constexpr CRegionalSplit kRegionalSplits[] = {
    {u"zh", u"zh-CN", u"zh-TW"},
    {u"pt", u"pt-PT", u"pt-BR"},
};
static_assert(std::size(kRegionalSplits) == 2);

bool IsSubtagSeparator(char16_t c) { return c == u'-' || c == u'_'; }

std::u16string_view Primary(std::u16string_view code) {
  // Without a separator the cut falls at the end and the whole code is the primary part.
  const size_t cut = std::find_if(code.begin(), code.end(), IsSubtagSeparator) - code.begin();
  return code.substr(0, cut);
}

// Equal without case over the shorter one's length.
bool PrefixEqualNoCase(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (QChar(a[i]).toCaseFolded() != QChar(b[i]).toCaseFolded()) return false;
  return true;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && PrefixEqualNoCase(a, b);
}

std::vector<std::u16string_view> Subtags(std::u16string_view rest) {
  std::vector<std::u16string_view> tags;
  size_t start = 0;
  // Runs one step past the end to close the last tag. Empty tags from doubled separators are
  // dropped: "Hans--CN" gives "Hans" and "CN".
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || IsSubtagSeparator(rest[i])) {
      if (i > start) tags.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  return tags;
}

const char16_t* LanguageOrGallery(const char16_t* language) {
  return GalleryTextLength(language) == 0 ? GetGalleryLanguage() : language;
}

}  // namespace

// "en" and "EN" rate 3, "en" and "en-US" 2, "en-US" and "en-GB" 1, "en" and "de" 0. An empty code
// matches nothing.
int GalleryLanguageMatch(const char16_t* a, const char16_t* b) {
  if (IsEmptyGalleryText(a) || IsEmptyGalleryText(b)) return 0;
  const std::u16string_view va = GalleryTextView(a), vb = GalleryTextView(b);
  const std::u16string_view pa = Primary(va), pb = Primary(vb);
  // Only the shorter primary part is compared, so "en" and "eng" count as the same language.
  if (!PrefixEqualNoCase(pa, pb)) return 0;
  const bool restA = pa.size() < va.size(), restB = pb.size() < vb.size();
  if (!restA && !restB) return kExactMatch;
  if (restA != restB) return kOneSideRegional;
  // One agreeing pair of subtags is enough, wherever it stands: "zh-Hans-CN" and "zh-CN" share
  // "CN" and rate 3. The + 1 skips the separator, which exists because both codes have a rest.
  for (const auto& tagA : Subtags(va.substr(pa.size() + 1)))
    for (const auto& tagB : Subtags(vb.substr(pb.size() + 1)))
      if (PrefixEqualNoCase(tagA, tagB)) return kExactMatch;
  return kSameLanguage;
}

// Keeps the block pointer and a count taken once, so the list must outlive the iterator and stay
// unedited while it runs. The language is held as a copy.
CGalleryStringPairIterator::CGalleryStringPairIterator(const char16_t* block, std::u16string language, int minimumLevel,
                                                       bool filtered)
    : m_block(block),
      m_language(std::move(language)),
      m_minimumLevel(minimumLevel),
      m_filtered(filtered),
      m_count(gallery_pairs::Count(block)) {}

bool CGalleryStringPairIterator::Next() {
  while (m_index < m_count) {
    // Advances before testing, so a pair just returned is not seen again. At the end the index
    // rests on the count, further calls return false and the getters give the empty text.
    ++m_index;
    if (m_index >= m_count) return false;
    if (!m_filtered ||
        GalleryLanguageMatch(gallery_pairs::FirstAt(m_block, m_index), m_language.c_str()) >= m_minimumLevel)
      return true;
  }
  return false;
}

const char16_t* CGalleryStringPairIterator::GetLanguage() const {
  return m_index >= 0 && m_index < m_count ? gallery_pairs::FirstAt(m_block, m_index) : GetEmptyGalleryText();
}

const char16_t* CGalleryStringPairIterator::GetText() const {
  return m_index >= 0 && m_index < m_count ? gallery_pairs::SecondAt(m_block, m_index) : GetEmptyGalleryText();
}

void CGalleryMultilingualString::Clear() { gallery_pairs::Clear(&buffer); }

int CGalleryMultilingualString::GetCount() const { return gallery_pairs::Count(buffer); }

const char16_t* CGalleryMultilingualString::GetLanguageAt(int index) const {
  return gallery_pairs::FirstAt(buffer, index);
}

const char16_t* CGalleryMultilingualString::GetTextAt(int index) const {
  return gallery_pairs::SecondAt(buffer, index);
}

int CGalleryMultilingualString::FindLanguage(const char16_t* language, int minimumLevel) const {
  if (IsEmptyGalleryText(language)) return -1;
  const int n = GetCount();
  // Levels are the outer loop, so a better match wins over an earlier one: with "en-GB" before
  // "en", a search for "en" returns index 1. Among equals the first wins. The minimum is raised to
  // at least 1, since level 0 means no match.
  for (int level = kExactMatch; level >= std::max(minimumLevel, kSameLanguage); --level)
    for (int i = 0; i < n; ++i)
      if (GalleryLanguageMatch(GetLanguageAt(i), language) == level) return i;
  return -1;
}

const char16_t* CGalleryMultilingualString::GetText(const char16_t* language) const {
  // Any variant of the language will do before falling back: a request for "en-US" can return the
  // "en-GB" text. After that come English, the first code without a hyphen, and finally pair 0.
  int index = FindLanguage(LanguageOrGallery(language), kSameLanguage);
  if (index < 0) index = FindLanguage(u"en", kSameLanguage);
  if (index < 0) {
    const int n = GetCount();
    for (int i = 0; i < n && index < 0; ++i)
      if (GalleryTextView(GetLanguageAt(i)).find(u'-') == std::u16string_view::npos) index = i;
  }
  return GetTextAt(index < 0 ? 0 : index);
}

HRESULT CGalleryMultilingualString::Add(const char16_t* language, const char16_t* text) {
  // Only the language is required. An existing pair for it is no obstacle, as one language may
  // hold several texts.
  if (IsEmptyGalleryText(language)) return E_INVALIDARG;
  return gallery_pairs::Append(&buffer, GalleryTextView(language), GalleryTextView(text));
}

HRESULT CGalleryMultilingualString::AddAll(const CGalleryMultilingualString* other) {
  if (!other) return E_INVALIDARG;
  const int n = other->GetCount();
  if (n == 0) return S_FALSE;
  // Copies first: other may be this list, whose buffer every Add replaces.
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  for (int i = 0; i < n; ++i)
    pairs.emplace_back(GalleryTextView(other->GetLanguageAt(i)), GalleryTextView(other->GetTextAt(i)));
  for (const auto& [language, text] : pairs) {
    const HRESULT hr = Add(language.c_str(), text.c_str());
    // Pairs added before the failure stay in the list.
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

void CGalleryMultilingualString::RemoveAt(int index) {
  // Ignoring negative indices lets a failed FindLanguage result of -1 be passed straight in.
  if (index >= 0) gallery_pairs::RemoveIndices(&buffer, {index});
}

void CGalleryMultilingualString::RemoveAtIndices(const int* indices, int count) {
  if (!indices || count <= 0) return;
  gallery_pairs::RemoveIndices(&buffer, std::vector<int>(indices, indices + count));
}

HRESULT CGalleryMultilingualString::SetTextAt(int index, const char16_t* text) {
  // The text may point into this list's own buffer, which the call below changes.
  const std::u16string copy(GalleryTextView(text));
  return gallery_pairs::SetSecondAt(&buffer, index, copy);
}

HRESULT CGalleryMultilingualString::SetText(const char16_t* language, const char16_t* text) {
  return SetTexts(language, {std::u16string(GalleryTextView(text))});
}

// Replaces every pair matching at level 2 or 3, so setting "en-US" also removes a plain "en". With
// no texts given it only removes. Example: "pt" holds "A" and "pt-BR" is set to "B". The first
// pass adds "pt-PT" and "pt-BR" with "A" and drops "pt", the second drops that "pt-BR", and "B" is
// added, leaving "pt-PT" with "A" and "pt-BR" with "B".
HRESULT CGalleryMultilingualString::SetTexts(const char16_t* language, const std::vector<std::u16string>& texts) {
  if (IsEmptyGalleryText(language)) return E_INVALIDARG;
  const std::u16string wanted(GalleryTextView(language));
  // Searched afresh on each pass because adding and removing shift the pairs. When the generic
  // code itself is wanted, both regional copies match at level 2 and are removed too.
  for (int index = FindLanguage(wanted.c_str(), kOneSideRegional); index >= 0;
       index = FindLanguage(wanted.c_str(), kOneSideRegional)) {
    const std::u16string found(GalleryTextView(GetLanguageAt(index))), text(GalleryTextView(GetTextAt(index)));
    for (const CRegionalSplit& split : kRegionalSplits) {
      if (!EqualsNoCase(found, split.generic)) continue;
      for (const char16_t* regional : {split.first, split.second}) {
        // New pairs go behind the existing ones, so index still names the generic pair when it is
        // removed below.
        const HRESULT hr = Add(regional, text.c_str());
        if (FAILED(hr)) return hr;
      }
    }
    // The regional copies match the wanted language only when they are the wanted one, and then
    // at level 3 too; the wanted one is removed again by this loop, the other kept.
    RemoveAt(index);
  }
  for (const std::u16string& text : texts) {
    const HRESULT hr = Add(wanted.c_str(), text.c_str());
    // By now the old pairs are gone; a failure leaves the texts added so far.
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Uses the same threshold as SetTexts, so it lists the texts that call would replace. Results are
// added to what the list already holds, and an empty language finds nothing rather than falling
// back to the gallery's.
void CGalleryMultilingualString::GetTextsForLanguage(const char16_t* language, CGalleryStringList* texts) const {
  if (!texts) return;
  const int n = GetCount();
  for (int i = 0; i < n; ++i)
    if (GalleryLanguageMatch(GetLanguageAt(i), language) >= kOneSideRegional) texts->Add(GalleryTextView(GetTextAt(i)));
}

CGalleryStringPairIterator CGalleryMultilingualString::GetIterator() const {
  // Unfiltered, so the empty language and level 0 are never looked at.
  return CGalleryStringPairIterator(buffer, std::u16string(), 0, false);
}

CGalleryStringPairIterator CGalleryMultilingualString::GetIterator(const char16_t* language, int minimumLevel) const {
  return CGalleryStringPairIterator(buffer, std::u16string(GalleryTextView(LanguageOrGallery(language))), minimumLevel,
                                    true);
}

HRESULT CGalleryMultilingualString::WriteCacheRecord(CGalleryCacheStream& stream) const {
  return gallery_pairs::WriteCacheRecord(stream, buffer);
}

HRESULT CGalleryMultilingualString::Relocate(CGalleryCacheReader& reader, uint32_t offset,
                                             CGalleryMultilingualString** out) {
  *out = nullptr;
  auto* text = reader.New<CGalleryMultilingualString>();
  if (!text) return E_OUTOFMEMORY;
  // The result is handed out only once its pairs are relocated; on failure the caller keeps the
  // null set above.
  const HRESULT hr = gallery_pairs::RelocateRecord(reader, offset, &text->buffer);
  if (FAILED(hr)) return hr;
  *out = text;
  return S_OK;
}

HRESULT CreateGalleryMultilingualString(CGalleryMultilingualString** out) {
  // The target must be null on entry, so a string already held there is not overwritten and lost.
  if (!out || *out) return E_INVALIDARG;
  CGalleryMultilingualString* text = nullptr;
  const HRESULT hr = AllocGalleryBuffer(1, &text);
  if (FAILED(hr)) return hr;
  // A new string points at the shared empty text instead of null, which
  // IsValidGalleryMultilingualString requires.
  text->buffer = GetEmptyGalleryText();
  *out = text;
  return S_OK;
}

void ReleaseGalleryMultilingualString(CGalleryMultilingualString** text) {
  if (!text || !*text) return;
  (*text)->Clear();
  FreeGalleryBuffer(text);
}

// Both depths make the same check, and a freshly created string without pairs passes it.
bool IsValidGalleryMultilingualString(const CGalleryMultilingualString* text, bool /*deep*/) {
  // The buffer's ending was checked when it was read or built; here it must exist.
  return text && text->buffer;
}
