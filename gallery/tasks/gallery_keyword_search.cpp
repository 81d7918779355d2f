// The keyword search: words, phrases, matching, related folders and suggestions.
#include "gallery/tasks/gallery_keyword_search.h"

#include <algorithm>

#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_node_operations.h"
#include "gallery/store/gallery_string_list.h"
#include "gallery/store/gallery_text.h"

namespace {

// One row ties a search word to a piece of an item's format string. Words are compared exactly,
// without case folding, and a keyword may have several rows. The two-word keywords need a search
// word that itself holds the space, as a quoted phrase does.
struct CTypeKeyword {
  const char16_t* keyword;
  const char16_t* fragment;
};

// The packagers write "x-kavratech-..." forms of the sound and lesson-activity formats beside
// the program's own, so each keyword also knows those.
constexpr CTypeKeyword kTypeKeywords[] = {
    {u"flash", u"application/x-shockwave-flash"},
    {u"sound", u"x-pagora-sound-effect=yes"},
    {u"sound", u"x-kavratech-pagora-sound"},
    {u"video", u"flv-application/octet-stream"},
    {u"lesson", u"x-pagora-lesson-activity=yes"},
    {u"activities", u"x-pagora-lesson-activity=yes"},
    {u"activity", u"x-pagora-lesson-activity=yes"},
    {u"lesson activity", u"x-pagora-lesson-activity=yes"},
    {u"lesson activities", u"x-pagora-lesson-activity=yes"},
    {u"lesson", u"x-kavratech-gallery-lessonactivity"},
    {u"activities", u"x-kavratech-gallery-lessonactivity"},
    {u"activity", u"x-kavratech-gallery-lessonactivity"},
    {u"lesson activity", u"x-kavratech-gallery-lessonactivity"},
    {u"lesson activities", u"x-kavratech-gallery-lessonactivity"},
};

// Both ends belong to the range.
struct CCodeRange {
  char16_t first;
  char16_t last;
};
// The test looks at single UTF-16 units. Surrogates lie outside these ranges, so a word with
// characters beyond the basic plane is not treated as CJK, while full-width Latin letters are.
constexpr CCodeRange kCjkRanges[] = {
    {0x1100, 0x11FF}, {0x2E80, 0x2FFB}, {0x3040, 0x31FF}, {0x3400, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7AE}, {0xF900, 0xFAFF}, {0xFF00, 0xFFEF},
};
static_assert(std::size(kCjkRanges) == 8);

constexpr char16_t kQuote = u'"';

// Folds A to Z and leaves other characters alone, so "CELL" equals "cell" but an accented capital
// differs from its small form.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool EqualWithoutCase(std::u16string_view a, std::u16string_view b) {
  // The sizes must be compared first, because std::equal reads as many characters from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return FoldAscii(x) == FoldAscii(y); });
}

// Runs of separators give no empty pieces. SplitSearchWords relies on this when it calls front()
// and back() on each word without a check.
std::vector<std::u16string> SplitAtSeparators(std::u16string_view text) {
  std::vector<std::u16string> words;
  const std::u16string_view separators(kGalleryDefaultSeparators);
  size_t start = 0;
  while (start < text.size()) {
    while (start < text.size() && separators.find(text[start]) != std::u16string_view::npos) ++start;
    size_t end = start;
    while (end < text.size() && separators.find(text[end]) == std::u16string_view::npos) ++end;
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return words;
}

std::u16string Trimmed(const std::u16string& text) {
  std::u16string trimmed;
  TrimGalleryText(text.c_str(), &trimmed);
  return trimmed;
}

// Calls visit(text) for every title text, then every keyword text, in every language; stops
// and answers true as soon as visit does.
template <class Visit>
bool ForEachItemText(const CGalleryItem* item, const std::function<bool()>& cancelled, Visit visit) {
  const CGalleryMetadata* metadata = CGalleryObject::GetMetadata(item);
  if (!metadata) return false;
  const CGalleryMultilingualString* lists[] = {metadata->GetTitle(), metadata->GetKeywords()};
  for (int which = 0; which < 2; ++which) {
    if (!lists[which]) continue;
    CGalleryStringPairIterator texts = lists[which]->GetIterator();
    while (texts.Next()) {
      // Cancellation gives the same false as no match, so callers have to ask for it separately.
      if (cancelled && cancelled()) return false;
      if (visit(std::u16string_view(texts.GetText()))) return true;
    }
  }
  return false;
}

// Holds the state of one search: SearchFolder collects hits, and CollectSuggestions is a second
// pass for when there were none. The word list must not be empty, since with no words every item
// and folder would count as a match.
class CKeywordSearch {
 public:
  CKeywordSearch(std::vector<std::u16string> words, const std::function<bool()>& cancelled,
                 CGalleryKeywordSearchResult& result)
      : m_words(std::move(words)), m_cancelled(cancelled), m_result(result) {}

  bool Cancelled() const { return m_cancelled && m_cancelled(); }

  void SearchFolder(CGalleryFolder* folder) {
    // Coverage is gathered over all items of this folder, while a hit needs every word in one
    // item. For "plant cell", one item with the keyword "plant" and another with "cell" give no
    // item hit, yet the folder is listed as related.
    std::vector<bool> covered(m_words.size(), false);
    auto items = GetGalleryListIterator(folder->GetItems());
    while (items.Next() && !Cancelled()) {
      CGalleryItem* item = items.Current();
      size_t matched = 0;
      for (size_t w = 0; w < m_words.size(); ++w) {
        // A type match counts for the item but does not cover the word, so a folder is not related
        // merely because it holds sounds.
        if (MatchesType(item, w)) {
          ++matched;
        } else if (ForEachItemText(item, m_cancelled,
                                   [&](std::u16string_view text) { return GalleryWordMatches(m_words[w], text); })) {
          ++matched;
          covered[w] = true;
        }
      }
      if (matched == m_words.size()) m_result.items.push_back(item);
    }
    // The folder's name covers a word only when the two are equal as a whole; "plant" does not
    // cover a folder named "Plant cells".
    const std::u16string name = GetNodeDisplayName(folder);
    for (size_t w = 0; w < m_words.size(); ++w)
      if (EqualWithoutCase(m_words[w], name)) covered[w] = true;
    if (std::all_of(covered.begin(), covered.end(), [](bool b) { return b; })) m_result.folders.push_back(folder);
    // Subfolders start with their own coverage, so a match below does not make the parent related.
    auto subfolders = GetGalleryListIterator(folder->GetSubfolders());
    while (subfolders.Next() && !Cancelled()) SearchFolder(subfolders.Current());
  }

  void CollectSuggestions(CGalleryFolder* folder) {
    auto subfolders = GetGalleryListIterator(folder->GetSubfolders());
    while (subfolders.Next() && SuggestionsGoOn()) CollectSuggestions(subfolders.Current());
    auto items = GetGalleryListIterator(folder->GetItems());
    while (items.Next() && SuggestionsGoOn()) {
      for (const std::u16string& word : m_words) {
        // CJK words are matched by substring, and the edit distance is not used for them.
        if (IsAllCjk(word)) continue;
        // The limit is two thirds of the word's length, rounded down: 6 letters give 4 and 3
        // letters give 2. A single letter gives 0, which rejects every text.
        const int limit = static_cast<int>(2 * word.size() / 3);
        ForEachItemText(items.Current(), m_cancelled, [&](std::u16string_view text) {
          Consider(text, GalleryEditDistance(word, text, limit));
          // Answering false keeps the iteration going, because a later text may be closer.
          return false;
        });
      }
    }
  }

  // Going on at exactly the maximum lets one more suggestion in, which is how
  // RunGalleryKeywordSearch can tell that there were too many.
  bool SuggestionsGoOn() const { return !Cancelled() && m_result.suggestions.size() <= kGalleryMaxSuggestions; }

 private:
  bool MatchesType(const CGalleryItem* item, size_t w) const {
    const CGalleryMetadata* metadata = CGalleryObject::GetMetadata(item);
    if (!metadata || !metadata->GetFormat()) return false;
    const std::u16string_view format(metadata->GetFormat());
    // The loop goes on after a row whose fragment is absent, because "sound" and the lesson words
    // each have a second row for the other form.
    for (const CTypeKeyword& row : kTypeKeywords)
      if (m_words[w] == row.keyword && format.find(row.fragment) != std::u16string_view::npos) return true;
    return false;
  }

  // Keeps just the closest texts. Distances 3, 2, 2, 3 leave the second and third text: the first
  // 2 clears the list, and the last 3 is ignored. Equal texts are stored once.
  void Consider(std::u16string_view text, int distance) {
    if (distance == kGalleryNoMatch) return;
    auto& list = m_result.suggestions;
    if (distance < m_best) {
      list.clear();
      m_best = distance;
    }
    if (distance == m_best && std::find(list.begin(), list.end(), text) == list.end()) list.emplace_back(text);
  }

  std::vector<std::u16string> m_words;
  // Both references belong to the caller, so the search object must not outlive the call that made
  // it.
  const std::function<bool()>& m_cancelled;
  CGalleryKeywordSearchResult& m_result;
  // The starting value has to be larger than any real distance, or the first candidate would never
  // get in.
  int m_best = kGalleryNoMatch;
};

}  // namespace

// The text red "blue sky" gives the two words red and blue sky. Runs of separators inside a phrase
// shrink to one space.
std::vector<std::u16string> SplitSearchWords(std::u16string_view text) {
  const std::vector<std::u16string> raw = SplitAtSeparators(text);
  std::vector<std::u16string> words;
  for (size_t i = 0; i < raw.size(); ++i) {
    const std::u16string& word = raw[i];
    if (word.front() != kQuote) {
      words.push_back(word);
      continue;
    }
    // The phrase ends at the first later word closing it; without one it runs to the end.
    size_t last = i;
    // The length test stops a lone quote from closing the phrase it opens.
    if (!(word.size() > 1 && word.back() == kQuote)) {
      last = raw.size() - 1;
      for (size_t j = i + 1; j < raw.size(); ++j)
        if (raw[j].back() == kQuote) {
          last = j;
          break;
        }
    }
    std::u16string joined;
    for (size_t j = i; j <= last; ++j) {
      if (j > i) joined += u' ';
      joined += raw[j];
    }
    const bool closed = joined.size() > 1 && joined.back() == kQuote;
    // The count drops the closing quote only if there is one. For "blue sky" with its quotes, 10
    // characters, it takes 8 from position 1; for a lone quote it takes none, which gives an empty
    // phrase.
    std::u16string inner = joined.substr(1, joined.size() - (closed ? 2 : 1));
    inner = Trimmed(inner);
    if (!inner.empty()) words.push_back(std::move(inner));  // an empty phrase would match every text
    // The words joined into the phrase are skipped, so they are not searched again one by one.
    i = last;
  }
  return words;
}

// An empty text counts as all CJK, since no character fails the test. GalleryWordMatches would
// then find it in any text, so empty words must be kept out beforehand.
bool IsAllCjk(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) {
    return std::any_of(std::begin(kCjkRanges), std::end(kCjkRanges),
                       [c](const CCodeRange& range) { return c >= range.first && c <= range.last; });
  });
}

bool GalleryWordMatches(std::u16string_view word, std::u16string_view text) {
  if (EqualWithoutCase(word, text)) return true;
  // CJK text is commonly written without spaces between words, so a substring is enough. The
  // answer is final and the word walk below is not tried.
  if (IsAllCjk(word)) return text.find(word) != std::u16string_view::npos;
  // The text's words in place, without copies: this runs for every text of every item.
  const std::u16string_view separators(kGalleryDefaultSeparators);
  int words = 0;
  bool found = false;
  for (size_t start = 0; start < text.size();) {
    start = text.find_first_not_of(separators, start);
    if (start == std::u16string_view::npos) break;
    size_t end = text.find_first_of(separators, start);
    if (end == std::u16string_view::npos) end = text.size();
    ++words;
    found = found || EqualWithoutCase(text.substr(start, end - start), word);
    // The whole text was compared above, so a single piece counts only once a second word shows
    // up. In "Cell wall" the word "cell" is found at the first piece and confirmed at the second.
    // A phrase with a separator in it cannot equal a piece.
    if (found && words >= 2) return true;
    start = end;
  }
  return false;
}

// Gives the fragment of the first row, so "sound" yields the program's own form; MatchesType looks
// at all rows.
const char16_t* GalleryTypeKeywordFragment(std::u16string_view word) {
  for (const CTypeKeyword& row : kTypeKeywords)
    if (word == row.keyword) return row.fragment;
  return nullptr;
}

// A greedy walk that looks one character ahead instead of filling a distance table, which keeps it
// cheap for every text. An extra or missing character costs 1, a replacement 2.
int GalleryEditDistance(std::u16string_view a, std::u16string_view b, int limit) {
  const size_t la = a.size();
  const size_t lb = b.size();
  size_t i = 0;
  size_t j = 0;
  int cost = 0;
  for (;;) {
    // Reaching the limit already fails, so a limit of 0 rejects even equal texts. With "cat" and
    // limit 2, "cart" passes at cost 1, but "cut" needs a replacement and is rejected.
    if (cost >= limit) return kGalleryNoMatch;
    while (i < la && j < lb && a[i] == b[j]) ++i, ++j;
    if (i == la && j == lb) return cost;
    if (i == la) return cost + static_cast<int>(lb - la);
    if (j == lb) return cost + static_cast<int>(la - lb);
    // An extra character in b is tried before one in a. For "cat" and "cart" the t is found one
    // place after the r, so only j moves on.
    if (j + 1 < lb && a[i] == b[j + 1]) {
      ++j;
      cost += 1;
    } else if (i + 1 < la && a[i + 1] == b[j]) {
      ++i;
      cost += 1;
    } else {
      ++i, ++j;
      cost += 2;
    }
  }
}

// The quotes make SplitSearchWords read the text back as one phrase instead of several words.
std::u16string QuoteSearchText(std::u16string_view text) {
  const std::u16string_view separators(kGalleryDefaultSeparators);
  if (text.find_first_of(separators) == std::u16string_view::npos) return std::u16string(text);
  return u"\"" + std::u16string(text) + u"\"";
}

HRESULT RunGalleryKeywordSearch(std::u16string_view text, const std::vector<CGalleryFolder*>& topFolders,
                                const std::function<bool()>& cancelled, CGalleryKeywordSearchResult& result) {
  std::vector<std::u16string> words = SplitSearchWords(text);
  // Without words nothing is searched and the result stays untouched. A cancelled search returns
  // S_OK, so the caller must check for cancellation itself.
  if (words.empty()) return S_FALSE;
  CKeywordSearch search(std::move(words), cancelled, result);
  for (CGalleryFolder* folder : topFolders) {
    if (search.Cancelled()) break;
    if (folder) search.SearchFolder(folder);
  }
  if (!result.items.empty() || !result.folders.empty()) return S_OK;
  for (CGalleryFolder* folder : topFolders) {
    if (!search.SuggestionsGoOn()) break;
    if (folder) search.CollectSuggestions(folder);
  }
  // Too many equally close texts are dropped altogether: collecting stopped early, so the list
  // would be an arbitrary part in tree order.
  if (result.suggestions.size() > kGalleryMaxSuggestions) {
    result.suggestions.clear();
  } else {
    std::sort(
        result.suggestions.begin(), result.suggestions.end(),
        [](const std::u16string& a, const std::u16string& b) { return CompareGalleryText(a.c_str(), b.c_str()) < 0; });
  }
  return S_OK;
}
