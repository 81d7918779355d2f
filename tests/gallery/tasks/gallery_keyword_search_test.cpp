// The keyword search: words and phrases (with the mended empty and unclosed phrases), the word
// match and its CJK rule, type keywords, related folders, edit distances and suggestions.
#include "gallery/tasks/gallery_keyword_search.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../store/gallery_store_fixture.h"
#include "gallery/tasks/gallery_search_results.h"

namespace {

using Words = std::vector<std::u16string>;

TEST(GalleryKeywordSearchTest, SplitsWordsAndPhrases) {
  struct Case {
    const char16_t* text;
    Words words;
  } cases[] = {
      {u"cat dog", {u"cat", u"dog"}},
      {u"  \"lesson plan\"  maths", {u"lesson plan", u"maths"}},
      {u"\"single\"", {u"single"}},
      {u"\"  spaced   out \"", {u"spaced out"}},  // joined with single spaces, then trimmed
      {u"a \"\" b", {u"a", u"b"}},                // an empty phrase would match every text
      {u"a \" \" b", {u"a", u"b"}},
      {u"x \"open phrase runs", {u"x", u"open phrase runs"}},  // no closing quote: to the end
      {u"\"", {}},
      {u"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitSearchWords(c.text), c.words) << std::string(c.text, c.text + 0);
}

// The first argument is the search word, the second the text it is looked for in. "Cat" is found
// as one of the two words of "black cat", but never inside a longer word such as "Chat".
TEST(GalleryKeywordSearchTest, WordMatchRules) {
  EXPECT_TRUE(GalleryWordMatches(u"Cat", u"black cat"));
  EXPECT_TRUE(GalleryWordMatches(u"CAT", u"cat"));  // the whole text, ASCII case folded
  EXPECT_FALSE(GalleryWordMatches(u"CAT", u"Chat"));
  EXPECT_FALSE(GalleryWordMatches(u"cat", u"cats"));  // one word of its own: only the whole text
  EXPECT_FALSE(GalleryWordMatches(u"lesson plan", u"my lesson plan"));
  EXPECT_TRUE(GalleryWordMatches(u"Lesson Plan", u"lesson plan"));
  // The two characters stand in the middle of a text without spaces, so there are no words to
  // compare. A word made wholly of CJK characters is therefore looked for anywhere in the text.
  EXPECT_TRUE(GalleryWordMatches(u"\u732B\u72AC", u"\u9ED2\u732B\u72AC\u306E\u7D75"));  // CJK: substring
  EXPECT_FALSE(GalleryWordMatches(u"\u00C9t\u00E9", u"\u00E9t\u00E9 chaud"));           // only A-Z fold
  // An empty text has no character that breaks the rule, so the answer is true. One Latin letter
  // is enough to make it false, as the next line shows.
  EXPECT_TRUE(IsAllCjk(u""));
  EXPECT_FALSE(IsAllCjk(u"\u732Ba"));
}

TEST(GalleryKeywordSearchTest, EditDistances) {
  struct Case {
    const char16_t* word;
    const char16_t* text;
    // The rows fit these costs: 1 for swapping two neighbours, 1 for an added letter, 2 for a
    // replaced one. Case is not folded here, so "circel" to "Circle" is a replaced c plus a swap,
    // 2 + 1 = 3.
    int expected;
  } cases[] = {
      {u"circel", u"circle", 1},
      {u"circel", u"Circle", 3},
      {u"elephent", u"elephant", 2},
      {u"dgo", u"dog", 1},
      {u"ab", u"abxyz", 3},
      {u"a", u"a", kGalleryNoMatch},
      {u"kitten", u"sitting", kGalleryNoMatch},
  };
  for (const Case& c : cases) {
    const std::u16string_view word(c.word);
    // The limit is two thirds of the word's length, rounded down: 4 for six letters, 2 for three,
    // 0 for one. "kitten" to "sitting" needs two replacements and one addition, 5 in all, which is
    // over 4. With limit 0 even the identical "a" is no match.
    EXPECT_EQ(GalleryEditDistance(word, c.text, static_cast<int>(2 * word.size() / 3)), c.expected)
        << QString::fromUtf16(c.word).toStdString() << " / " << QString::fromUtf16(c.text).toStdString();
  }
}

TEST(GalleryKeywordSearchTest, QuotesSuggestionsWithSeparators) {
  EXPECT_EQ(QuoteSearchText(u"dog"), u"dog");
  // Without the quotes the suggestion would be split into two words when it is searched for again;
  // with them SplitSearchWords gives back one phrase.
  EXPECT_EQ(QuoteSearchText(u"hot dog"), u"\"hot dog\"");
}

class GallerySearchTreeTest : public GalleryStoreTest {
 protected:
  // A null keyword or format leaves that part of the metadata unset, so a test can tell which part
  // a match came from.
  CGalleryItem* Item(CGalleryFolder* folder, const char16_t* id, const char16_t* title,
                     const char16_t* keyword = nullptr, const char16_t* format = nullptr) {
    CGalleryItem* item = AddItem(folder, id);
    item->metadata->GetTitle()->Add(u"en", title);
    if (keyword) item->metadata->GetKeywords()->Add(u"en", keyword);
    if (format) item->metadata->SetFormat(format);
    return item;
  }
  // Runs the search directly on the calling thread, from m_top down, with a fresh result so that
  // nothing carries over between searches.
  CGalleryKeywordSearchResult Search(const char16_t* text) {
    CGalleryKeywordSearchResult result;
    RunGalleryKeywordSearch(text, {m_top}, {}, result);
    return result;
  }
};

TEST_F(GallerySearchTreeTest, FindsItemsWithEveryWordAndRelatedFolders) {
  BuildTree();
  m_sub->metadata->GetTitle()->Add(u"en", u"Animals");
  // "cat" is in the title and "dog" in the keywords: the words of one search may be matched by
  // different texts of the same item. The next item has "cat" alone and must stay out.
  CGalleryItem* both = Item(m_top, u"i1", u"black cat", u"dog");
  Item(m_top, u"i2", u"black cat");
  CGalleryItem* sound =
      Item(m_sub, u"i3", u"bell", nullptr, u"application/x-kavratech-galleryitem;x-pagora-sound-effect=yes");
  // The formats of these two items spell the sound type differently, and neither title contains
  // "sound", so both can be found through the format alone.
  CGalleryItem* packaged = Item(m_sub, u"i4", u"drum", nullptr, u"application/x;x-kavratech-pagora-sound=yes");

  CGalleryKeywordSearchResult catDog = Search(u"cat dog");
  EXPECT_EQ(catDog.items, std::vector<CGalleryItem*>{both});
  EXPECT_EQ(catDog.folders, std::vector<CGalleryFolder*>{m_top});  // its items cover both words

  CGalleryKeywordSearchResult bySound = Search(u"sound");
  EXPECT_EQ(bySound.items, (std::vector<CGalleryItem*>{sound, packaged}));
  EXPECT_TRUE(bySound.folders.empty());  // a type keyword covers no folder

  CGalleryKeywordSearchResult animals = Search(u"animals");
  // A folder found by its title does not bring its items along: "bell" and "drum" stay out.
  EXPECT_TRUE(animals.items.empty());
  EXPECT_EQ(animals.folders, std::vector<CGalleryFolder*>{m_sub});
  EXPECT_EQ(Search(u"\"\"").items.size(), 0u);  // no word at all
}

TEST_F(GallerySearchTreeTest, SuggestsTheClosestTextsOnlyWhenNothingIsFound) {
  BuildTree();
  Item(m_top, u"i1", u"elephant");
  Item(m_top, u"i2", u"elegant", u"elephants");
  // "elephant" is one replacement away, distance 2, and "elephants" one added letter more,
  // distance 3. The closest text is offered, not everything within the limit.
  EXPECT_EQ(Search(u"elephent").suggestions, Words{u"elephant"});
  EXPECT_TRUE(Search(u"elephant").suggestions.empty());  // found: no suggestion
  EXPECT_TRUE(Search(u"e").suggestions.empty());         // a one-letter word has limit 0

  for (int i = 0; i < 13; ++i) {
    const std::u16string title = u"dog" + std::u16string(1, static_cast<char16_t>(u'a' + i));
    Item(m_sub, (u"d" + title).c_str(), title.c_str());
  }
  EXPECT_TRUE(Search(u"dogg").suggestions.empty());  // more than 12 equally good texts
}

TEST_F(GallerySearchTreeTest, SearchResultsNodeRunsOnItsThreadAndRefusesEmptyText) {
  BuildTree();
  CGalleryItem* item = Item(m_top, u"i1", u"black cat");
  CGallerySearchResults* results = nullptr;
  ASSERT_EQ(CreateSearchResults({.topFolders = [this] { return std::vector<CGalleryFolder*>{m_top}; }}, &results),
            S_OK);
  EXPECT_EQ(CGalleryObject::GetType(results), kGallerySearchResultsNode);
  EXPECT_EQ(results->Restart(u""), E_FAIL);
  // A refused text starts no search, so the node still counts as complete and can be restarted.
  EXPECT_TRUE(results->IsComplete());
  ASSERT_EQ(results->Restart(u"cat"), S_OK);
  // Restart returns before the results can be relied on; they are read after this wait.
  results->WaitWithMessageLoop();
  ASSERT_TRUE(results->IsComplete());
  // The item, and its folder, whose items cover the word.
  CGalleryNodeList found = results->GetResults();
  // Both lists are sorted by pointer, so the comparison does not depend on whether the item or the
  // folder comes first.
  std::sort(found.begin(), found.end());
  CGalleryNodeList expected{item, m_top};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  EXPECT_TRUE(results->HasResults());
  // A second pointer to the same node, not a node of its own, so the single release below is
  // enough.
  CGallerySearchResults* other = results;
  EXPECT_EQ(CreateSearchResults({}, &other), E_INVALIDARG);
  ReleaseSearchResults(&results);
  EXPECT_EQ(results, nullptr);
}

}  // namespace
