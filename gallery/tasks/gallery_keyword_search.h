// The keyword search over gallery folders: the search text split into words and quoted phrases,
// the type keywords that match an item's format, the word match with its CJK substring rule, the
// related folders, and the spelling suggestions chosen by a bounded edit distance.
//
// Rules: every comparison is on UTF-16 code units; "without case" folds only A to Z. The search
// reads the nodes as they are: the caller holds the gallery lock. The cancel test, when given, is
// checked before every text and every folder; what was found so far is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/hresult.h"

struct CGalleryFolder;
struct CGalleryItem;

// The answer of GalleryEditDistance when the cost reaches the limit.
inline constexpr int kGalleryNoMatch = 0x7FFFFFFF;
// More equally good suggestions than this and none is offered.
inline constexpr size_t kGalleryMaxSuggestions = 12;

// The words of a search text: separators split, quoted phrases joined into one word each. An
// empty phrase is dropped; a phrase whose closing quote never comes runs to the end of the text.
std::vector<std::u16string> SplitSearchWords(std::u16string_view text);
// Whether every character lies in a CJK range; "" counts as all CJK.
bool IsAllCjk(std::u16string_view text);
bool GalleryWordMatches(std::u16string_view word, std::u16string_view text);
// The format fragment whose presence in an item's format matches the word, or null.
const char16_t* GalleryTypeKeywordFragment(std::u16string_view word);
// The cost of turning the word into the text (an extra character 1, a substitution 2), or
// kGalleryNoMatch once the cost reaches the limit.
int GalleryEditDistance(std::u16string_view word, std::u16string_view text, int limit);
// The text in double quotes when it holds a separator, else itself.
std::u16string QuoteSearchText(std::u16string_view text);

struct CGalleryKeywordSearchResult {
  std::vector<CGalleryItem*> items;
  std::vector<CGalleryFolder*> folders;
  std::vector<std::u16string> suggestions;  // only when nothing was found
};

// S_FALSE when the text holds no word; S_OK otherwise.
HRESULT RunGalleryKeywordSearch(std::u16string_view text, const std::vector<CGalleryFolder*>& topFolders,
                                const std::function<bool()>& cancelled, CGalleryKeywordSearchResult& result);
