// Multilingual texts: (language, text) pairs in one packed buffer (gallery_packed_pairs.h), with
// the language matching every gallery Part uses and the best-language pick of the displays. A
// language is never empty; a text may be; a language may occur more than once (keywords hold
// one pair per keyword). Languages are codes such as en, fr-CA, zh-TW: a primary subtag, then
// subtags separated by "-" or "_".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/hresult.h"

class CGalleryCacheReader;
class CGalleryCacheStream;
struct CGalleryStringList;

// 0 to 3: 0 when either code is empty or the primary subtags differ (compared without case over
// the shorter one's length); 3 when neither has subtags, 2 when exactly one has; with subtags on
// both sides 3 when any subtag of a equals one of b (the same way), else 1.
int GalleryLanguageMatch(const char16_t* a, const char16_t* b);

class CGalleryStringPairIterator {
 public:
  // language null: every pair; else pairs matching it at minimumLevel or better.
  CGalleryStringPairIterator(const char16_t* block, std::u16string language, int minimumLevel, bool filtered);
  bool Next();
  // "" before the first pair and after the last.
  const char16_t* GetLanguage() const;
  const char16_t* GetText() const;

 private:
  const char16_t* m_block;
  std::u16string m_language;
  int m_minimumLevel;
  bool m_filtered;
  int m_index = -1;
  int m_count;
};

struct CGalleryMultilingualString {
  const char16_t* buffer;  // the shared empty text when there is no pair

  void Clear();
  int GetCount() const;
  // Pointers into the buffer; the empty text past the end; -1 gives the empty language and the
  // first pair's text.
  const char16_t* GetLanguageAt(int index) const;
  const char16_t* GetTextAt(int index) const;
  // The first pair matching at level 3, failing that (minimum below 3) at 2, failing that
  // (minimum below 2) at 1; -1 for an empty language.
  int FindLanguage(const char16_t* language, int minimumLevel) const;
  // The best text: the language (the gallery language for null or ""), else "en", else the first
  // generic language (no "-"), else the first pair, else "".
  const char16_t* GetText(const char16_t* language = nullptr) const;
  // Appends; E_INVALIDARG for an empty language; a null text is stored as "".
  HRESULT Add(const char16_t* language, const char16_t* text);
  // E_INVALIDARG for null, S_FALSE when other has no pair.
  HRESULT AddAll(const CGalleryMultilingualString* other);
  void RemoveAt(int index);
  void RemoveAtIndices(const int* indices, int count);
  HRESULT SetTextAt(int index, const char16_t* text);
  // Replaces every text of the language (matches at level 2 or 3); a generic zh or pt pair first
  // leaves its text under zh-CN and zh-TW, or pt-PT and pt-BR.
  HRESULT SetText(const char16_t* language, const char16_t* text);
  HRESULT SetTexts(const char16_t* language, const std::vector<std::u16string>& texts);
  // Appends the texts whose language matches at level 2 or 3, in order.
  void GetTextsForLanguage(const char16_t* language, CGalleryStringList* texts) const;
  CGalleryStringPairIterator GetIterator() const;
  // An empty language means the gallery language.
  CGalleryStringPairIterator GetIterator(const char16_t* language, int minimumLevel) const;

  // A 4-byte record, then the packed buffer with its final 0 (a 4-byte 0 without pairs).
  HRESULT WriteCacheRecord(CGalleryCacheStream& stream) const;
  static HRESULT Relocate(CGalleryCacheReader& reader, uint32_t offset, CGalleryMultilingualString** out);
};

HRESULT CreateGalleryMultilingualString(CGalleryMultilingualString** out);
void ReleaseGalleryMultilingualString(CGalleryMultilingualString** text);
// The record and its buffer exist and the buffer ends properly.
bool IsValidGalleryMultilingualString(const CGalleryMultilingualString* text, bool deep);
