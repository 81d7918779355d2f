// Multilingual texts and metadata: language matching, the best-language pick, replacing a
// language's texts, the show and hide filters, requirements, copying, the creation-time texts
// (under fixed time zones) and version comparison.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_name_value_list.h"
#include "gallery/store/gallery_string_list.h"
#include "gallery/store/gallery_time.h"
#include "gallery/store/gallery_version.h"
#include "gallery_store_fixture.h"

namespace {

// Gives each test two metadata records made by the factory, one as the subject and one as the
// target of a copy. Both are released before the base fixture tears down.
class GalleryMetadataTest : public GalleryStoreTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreateGalleryMetadataRecord(&m_metadata), S_OK);
    ASSERT_EQ(CreateGalleryMetadataRecord(&m_copy), S_OK);
  }
  void TearDown() override {
    ReleaseGalleryMetadataRecord(&m_metadata);
    ReleaseGalleryMetadataRecord(&m_copy);
    GalleryStoreTest::TearDown();
  }
  CGalleryMultilingualString& Titles() { return *m_metadata->title; }
  // Copies every pair, in list order, into owned strings, so that two lists can be compared by
  // content and order. The iterator stands before the first pair until Next() is called.
  std::vector<std::pair<std::u16string, std::u16string>> Pairs(const CGalleryMultilingualString& text) {
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    for (CGalleryStringPairIterator it = text.GetIterator(); it.Next();)
      pairs.emplace_back(it.GetLanguage(), it.GetText());
    return pairs;
  }

  CGalleryMetadata* m_metadata = nullptr;
  CGalleryMetadata* m_copy = nullptr;
};

// Sets TZ for one scope.
class CTimeZoneScope {
 public:
  explicit CTimeZoneScope(const char* zone) {
    // The old value is copied before setenv, because the pointer from getenv may not survive a
    // change to the environment.
    if (const char* old = std::getenv("TZ")) m_old = old;
    setenv("TZ", zone, 1);
    // The C library only has to take up a changed TZ for localtime and mktime after tzset, so it
    // is called here and again after the restore.
    tzset();
  }
  ~CTimeZoneScope() {
    // An unset TZ and an empty one are different settings. The optional keeps them apart, so a
    // variable that was not there is removed again instead of being left empty.
    if (m_old)
      setenv("TZ", m_old->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> m_old;
};

// Level 3 is a full match, 2 means that one side has no region, 1 is the same language with
// different regions, and 0 is no match. Case and the choice of "-" or "_" do not count. In
// "en-US-CA" the last part decides, so it matches "en-CA" fully. A null, an empty text and a lone
// U+FEFF all count as no language.
TEST(GalleryLanguageTest, MatchLevels) {
  const struct {
    const char16_t *a, *b;
    int level;
  } cases[] = {
      {u"en", u"en", 3},       {u"en", u"EN", 3},          {u"en", u"en-US", 2},    {u"en_US", u"en", 2},
      {u"en-US", u"en-GB", 1}, {u"en-US-CA", u"en-CA", 3}, {u"zh-TW", u"zh_tw", 3}, {u"fr", u"en", 0},
      {u"", u"en", 0},         {nullptr, u"en", 0},        {u"\uFEFF", u"en", 0},   {u"e", u"en", 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GalleryLanguageMatch(c.a, c.b), c.level)
        << std::string(c.a ? QString::fromUtf16(c.a).toStdString() : "null") << " "
        << QString::fromUtf16(c.b).toStdString();
}

// The best match level wins first: for "fr-CA", "fr" scores 2 and "en" 0, so the text is "Chien".
// For "de", Spanish and Italian both score 0 and there is no English, so "it" wins over "es-MX"
// because it has no region. With "es-MX" and "pt-BR" neither is generic, and the first pair is
// taken. For "en-AU", "en-US" still scores 1, which is enough for "Color".
TEST_F(GalleryMetadataTest, BestTextFallsBackToEnglishThenAGenericLanguageThenTheFirst) {
  const struct {
    std::vector<std::pair<const char16_t*, const char16_t*>> pairs;
    const char16_t* language;
    std::u16string text;
  } cases[] = {
      {{{u"en", u"Dog"}, {u"fr", u"Chien"}}, u"fr-CA", u"Chien"},
      {{{u"en", u"Dog"}, {u"fr", u"Chien"}}, u"de", u"Dog"},
      {{{u"es-MX", u"Perro"}, {u"it", u"Cane"}}, u"de", u"Cane"},
      {{{u"es-MX", u"Perro"}, {u"pt-BR", u"Cao"}}, u"de", u"Perro"},
      {{{u"en-US", u"Color"}, {u"en-GB", u"Colour"}}, u"en-GB", u"Colour"},
      {{{u"en-US", u"Color"}, {u"de", u"Farbe"}}, u"en-AU", u"Color"},
      {{}, u"en", u""},
  };
  for (const auto& c : cases) {
    // The rows share one record, so pairs of the row before would otherwise take part in the pick.
    Titles().Clear();
    for (const auto& [language, text] : c.pairs) ASSERT_EQ(Titles().Add(language, text), S_OK);
    EXPECT_EQ(std::u16string(Titles().GetText(c.language)), c.text);
  }
  // No language: the gallery's.
  Titles().Clear();
  Titles().Add(u"en", u"Dog");
  Titles().Add(u"fr", u"Chien");
  // "fr-CA" matches "fr" at level 2, so the call without an argument must give the French text and
  // not the English fallback.
  SetGalleryLanguage(u"fr-CA");
  EXPECT_EQ(std::u16string(Titles().GetText()), u"Chien");
}

TEST_F(GalleryMetadataTest, AddRefusesAnEmptyLanguageAndKeepsEmptyTexts) {
  EXPECT_EQ(Titles().Add(u"", u"x"), E_INVALIDARG);
  EXPECT_EQ(Titles().Add(nullptr, u"x"), E_INVALIDARG);
  EXPECT_EQ(Titles().GetCount(), 0);
  // Only the language is required. A null text is stored as a pair with an empty text and counts
  // like any other.
  ASSERT_EQ(Titles().Add(u"en", nullptr), S_OK);
  ASSERT_EQ(Titles().Add(u"en", u"second"), S_OK);  // no look-up of an existing pair
  EXPECT_EQ(Titles().GetCount(), 2);
  EXPECT_EQ(std::u16string(Titles().GetTextAt(0)), u"");
  EXPECT_EQ(std::u16string(Titles().GetTextAt(-1)), u"");
  // The text at index 0 is empty as well, so the check of the text at -1 cannot tell "out of
  // range" from "first pair". The language can: it would be "en" if -1 meant the first pair.
  EXPECT_EQ(std::u16string(Titles().GetLanguageAt(-1)), u"");
  EXPECT_EQ(std::u16string(Titles().GetTextAt(5)), u"");
  EXPECT_EQ(Titles().FindLanguage(u"", 0), -1);
  // Index 1 is given twice and 7 does not exist. Exactly one pair may go, so the repeat must not
  // remove the pair at index 0 too.
  const int indices[] = {1, 7, 1};
  Titles().RemoveAtIndices(indices, 3);
  EXPECT_EQ(Titles().GetCount(), 1);
  ASSERT_EQ(Titles().SetTextAt(0, u"set"), S_OK);
  EXPECT_EQ(std::u16string(Titles().GetTextAt(0)), u"set");
  EXPECT_EQ(Titles().SetTextAt(3, u"x"), E_INVALIDARG);
}

// The new pair goes to the end, and the comparison includes the order. Setting "zh-CN" over a
// generic "zh" keeps the old text as "zh-TW", and "pt" likewise becomes "pt-PT" when "pt-BR" is
// set. Setting plain "en" removes "en", "en-US" and "en-GB" alike, while setting "en-GB" leaves
// "en-US" alone.
TEST_F(GalleryMetadataTest, SettingALanguageReplacesItsVariantsAndSplitsGenericChinese) {
  using Pairs_ = std::vector<std::pair<std::u16string, std::u16string>>;
  const struct {
    Pairs_ before;
    const char16_t *language, *text;
    Pairs_ after;
  } cases[] = {
      {{{u"zh", u"old"}, {u"en", u"Dog"}}, u"zh-CN", u"new", {{u"en", u"Dog"}, {u"zh-TW", u"old"}, {u"zh-CN", u"new"}}},
      {{{u"pt", u"velho"}}, u"pt-BR", u"novo", {{u"pt-PT", u"velho"}, {u"pt-BR", u"novo"}}},
      {{{u"en", u"a"}, {u"en-US", u"b"}, {u"fr", u"c"}, {u"en-GB", u"d"}}, u"en", u"e", {{u"fr", u"c"}, {u"en", u"e"}}},
      {{{u"en-US", u"a"}, {u"en-GB", u"b"}}, u"en-GB", u"c", {{u"en-US", u"a"}, {u"en-GB", u"c"}}},
      {{}, u"de", u"Hund", {{u"de", u"Hund"}}},
  };
  for (const auto& c : cases) {
    Titles().Clear();
    for (const auto& [language, text] : c.before) ASSERT_EQ(Titles().Add(language.c_str(), text.c_str()), S_OK);
    // SetText looks for pairs to replace, unlike Add, which would leave the old pair beside the
    // new one.
    ASSERT_EQ(Titles().SetText(c.language, c.text), S_OK);
    EXPECT_EQ(Pairs(Titles()), c.after) << QString::fromUtf16(c.language).toStdString();
  }
}

TEST_F(GalleryMetadataTest, KeywordsOfALanguageAndFilteredIteration) {
  CGalleryMultilingualString& keywords = *m_metadata->keywords;
  keywords.Add(u"en", u"dog");
  keywords.Add(u"fr", u"chien");
  keywords.Add(u"en-US", u"puppy");
  keywords.Add(u"en-GB", u"pup");
  CGalleryStringList* texts = nullptr;
  ASSERT_EQ(CreateGalleryStringList(&texts), S_OK);
  keywords.GetTextsForLanguage(u"en-US", texts);
  ASSERT_EQ(texts->GetCount(), 2u);  // en (2) and en-US (3), not en-GB (1)
  EXPECT_EQ(std::u16string(texts->GetAt(0)), u"dog");
  EXPECT_EQ(std::u16string(texts->GetAt(1)), u"puppy");
  ReleaseGalleryStringList(&texts);
  std::vector<std::u16string> seen;
  // The second argument is the lowest match level let through. Against "en" both "en-US" and
  // "en-GB" score 2, so "pup" is seen here although the look-up for "en-US" above leaves it out.
  // "fr" scores 0 and is skipped.
  for (CGalleryStringPairIterator it = keywords.GetIterator(u"en", 2); it.Next();) seen.emplace_back(it.GetText());
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"dog", u"puppy", u"pup"}));
}

// A filter applies from match level 2 on. Hiding "fr" therefore hides "fr-CA", but hiding "fr-CA"
// does not touch "fr-FR", which scores only 1. In the same way "de" shows in "de-AT", while
// "de-AT" does not show in "de-CH". With neither filter set, the node shows in any language.
TEST_F(GalleryMetadataTest, ShowAndHideInLanguages) {
  const struct {
    const char16_t *show, *hide, *language;
    bool shown;
  } cases[] = {
      {nullptr, u"fr", u"fr-CA", false},    {nullptr, u"fr", u"en", true},    {nullptr, u"fr-CA", u"fr-FR", true},
      {u"de", nullptr, u"de", true},        {u"de", nullptr, u"de-AT", true}, {u"de", nullptr, u"en", false},
      {u"de-AT", nullptr, u"de-CH", false}, {nullptr, nullptr, u"xx", true},
  };
  for (const auto& c : cases) {
    // Both filters are set in every row, so that a null clears what the previous row left behind.
    m_metadata->SetShowInLanguages(c.show);
    m_metadata->SetHideInLanguages(c.hide);
    EXPECT_EQ(m_metadata->IsShownInLanguage(c.language), c.shown) << QString::fromUtf16(c.language).toStdString();
  }
  m_metadata->SetShowInLanguages(u"de");
  m_metadata->SetHideInLanguages(nullptr);
  // "de-DE" matches the show filter "de" at level 2, so the call without an argument must use the
  // gallery's language.
  SetGalleryLanguage(u"de-DE");
  EXPECT_TRUE(m_metadata->IsShownInLanguage());
}

TEST_F(GalleryMetadataTest, VersionComparison) {
  const struct {
    const char16_t *installed, *required;
    int result;
  } cases[] = {
      {u"10.2.7", u"10.*", 0},
      {u"10.2.7", u"10.3", -1},
      {u"10.2.7", u"ms-windows:9;macos:10", 1},
      {u"10.0", u"10.0.1", -1},
      {u"10.0.1", u"10.0", 0},
      {u"10.2.7", u"macos:11", 0},
      {u"", u"1", 0},
      {u"1", u"", 0},
      {u"2b,5", u"2_5", 0},
      {u"9.5", u"10", -1},
      {u"99999999999999999999", u"1", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareGalleryVersion(c.installed, c.required), c.result) << QString::fromUtf16(c.required).toStdString();
}

TEST_F(GalleryMetadataTest, RequirementsCompareAgainstTheInstalledPrograms) {
  CGalleryNameValueList* installed = GetInstalledProgramList();
  ASSERT_NE(installed, nullptr);
  // This is the list that the requirement check reads, so the entry must be in place before the
  // first check.
  ASSERT_EQ(installed->Add(u"x-kavratech-pagora", u"10.2.0.0"), S_OK);
  EXPECT_TRUE(m_metadata->MeetsGalleryRequirements());  // empty lists pass
  const struct {
    const char16_t *minimum, *maximum;
    bool meets;
  } cases[] = {
      {u"10.0", nullptr, true}, {u"10.3", nullptr, false}, {nullptr, u"10.*", true},
      {nullptr, u"9.9", false}, {u"9", u"11", true},
  };
  for (const auto& c : cases) {
    m_metadata->minimumVersions->Clear();
    m_metadata->maximumVersions->Clear();
    if (c.minimum) m_metadata->minimumVersions->Add(u"x-kavratech-pagora", c.minimum);
    if (c.maximum) m_metadata->maximumVersions->Add(u"x-kavratech-pagora", c.maximum);
    EXPECT_EQ(m_metadata->MeetsGalleryRequirements(), c.meets);
  }
  // The minimum 9 and maximum 11 of the last row are still in the lists and are met, so the
  // failure comes from the missing program alone.
  m_metadata->maximumVersions->Add(u"other-program", u"1");  // not installed
  EXPECT_FALSE(m_metadata->MeetsGalleryRequirements());
  std::vector<std::u16string> names;
  m_metadata->GetRequirementNames(names);
  // The first program stands in both the minimum and the maximum list but is named once.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"x-kavratech-pagora", u"other-program"}));
}

TEST_F(GalleryMetadataTest, CopyRemembersTheSourceInOriginalId) {
  m_metadata->SetIdentifier(u"source");
  m_metadata->SetSortKey(u"key");
  m_metadata->creationTime = 42;
  Titles().Add(u"en", u"Dog");
  m_metadata->keywords->Add(u"en", u"pet");
  m_metadata->minimumVersions->Add(u"p", u"1");
  // The target starts with a title of its own, so the comparison of the pairs below fails if
  // copying adds to the old list instead of replacing it.
  m_copy->title->Add(u"en", u"stale");
  ASSERT_EQ(m_metadata->CopyTo(m_copy), S_OK);
  EXPECT_EQ(std::u16string(m_copy->identifier), u"source");
  // The source has no original id yet, so the copy takes the source's identifier for it.
  EXPECT_EQ(std::u16string(m_copy->originalId), u"source");
  EXPECT_EQ(std::u16string(m_copy->sortKey), u"key");
  EXPECT_EQ(m_copy->creationTime, 42);
  EXPECT_EQ(Pairs(*m_copy->title), Pairs(Titles()));
  EXPECT_EQ(m_copy->keywords->GetCount(), 1);
  EXPECT_EQ(std::u16string(m_copy->minimumVersions->GetValue(u"p")), u"1");
  // Once an original id is set it is passed on unchanged, so a copy of a copy still names the
  // first source and not its direct one.
  m_metadata->SetOriginalId(u"first");
  ASSERT_EQ(m_metadata->CopyTo(m_copy), S_OK);
  EXPECT_EQ(std::u16string(m_copy->originalId), u"first");
  EXPECT_EQ(m_metadata->CopyTo(nullptr), E_INVALIDARG);
}

// Zero is the result for a refused text. The range is narrower than the type allows: 1970-06-01
// and 2038-01-01 are real dates that fit in 32 bits, yet both give 0. Days are checked against the
// month and leap year, so 2000-02-29 passes and 2001-02-29 does not. A time of day needs its
// seconds, and hour 24 is refused.
TEST(GalleryTimeTest, ParsesOnlyDatesOfTheAcceptedRange) {
  // The parser reads its text as local time, so the expected numbers hold only in UTC. In Berlin,
  // midnight of 2000-02-29 would come out 3600 lower.
  const CTimeZoneScope utc("UTC");
  const struct {
    const char16_t* text;
    int32_t time;
  } cases[] = {
      {u"2000-02-29", 951782400},
      {u"2004-02-29T10:00:00", 1078048800},
      {u"1971-01-01", 31536000},
      {u"2001-02-29", 0},
      {u"1970-06-01", 0},
      {u"2006-13-01", 0},
      {u"2006-06-01T10:00", 0},
      {u"2006-04-31", 0},
      {u"2006-06-01T24:00:00", 0},
      {u"2038-01-01", 0},
      {u"", 0},
      {nullptr, 0},
      {u"not a date", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseGalleryTime(c.text), c.time) << (c.text ? QString::fromUtf16(c.text).toStdString() : "null");
}

// The first time is 10:00 UTC and shows as 12:00 in Berlin at two hours ahead; the second is 12:00
// UTC and shows as 13:00 at one hour ahead.
TEST(GalleryTimeTest, TextsRoundTripInSummerAndWinter) {
  const CTimeZoneScope berlin("Europe/Berlin");
  const struct {
    int32_t time;
    std::u16string withTime, dateOnly;
  } cases[] = {
      {1151748000, u"2006-07-01T12:00:00", u"2006-07-01"},  // summer time
      {1136116800, u"2006-01-01T13:00:00", u"2006-01-01"},  // winter time
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatGalleryTime(c.time, true), c.withTime);
    EXPECT_EQ(FormatGalleryTime(c.time, false), c.dateOnly);
    // The way back must pick the offset that applies on the date itself. One fixed offset would
    // put one of the two rows 3600 seconds off.
    EXPECT_EQ(ParseGalleryTime(FormatGalleryTime(c.time, true).c_str()), c.time);
  }
  // Today's date changes, so only the length is checked: four digits, two and two, with two
  // hyphens.
  EXPECT_EQ(FormatCurrentGalleryTime(false).size(), 10u);
}

TEST(GalleryNameValueListTest, PairsAddSetRemoveAndParse) {
  CGalleryNameValueList* list = nullptr;
  EXPECT_EQ(CreateGalleryNameValueList(nullptr), E_INVALIDARG);
  ASSERT_EQ(CreateGalleryNameValueList(&list), S_OK);
  EXPECT_EQ(list->Add(u"", u"x"), E_INVALIDARG);
  ASSERT_EQ(list->Add(u"a", u"1"), S_OK);
  // An empty value is accepted; only an empty name is refused.
  ASSERT_EQ(list->Add(u"b", u""), S_OK);
  ASSERT_EQ(list->Add(u"a", u"2"), S_OK);  // duplicates are kept
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(std::u16string(list->GetValue(u"a")), u"1");
  EXPECT_EQ(list->IndexOf(u"A"), -1);
  // Here -1 reads the first pair, whereas the multilingual string gives an empty text for it. An
  // index past the end gives an empty text in both.
  EXPECT_EQ(std::u16string(list->GetValueAt(-1)), u"1");
  EXPECT_EQ(std::u16string(list->GetNameAt(9)), u"");
  // Set drops the first "a" and appends the new pair, so a=1, b, a=2 becomes b, a=2, a=3. That is
  // why "b" is now first and a look-up of "a" finds 2, not the 3 just set.
  ASSERT_EQ(list->Set(u"a", u"3"), S_OK);
  EXPECT_EQ(std::u16string(list->GetNameAt(0)), u"b");
  EXPECT_EQ(std::u16string(list->GetValue(u"a")), u"2");
  // Unlike in the getters, -1 does not stand for the first pair when removing, and the list keeps
  // its three pairs.
  list->RemoveAt(-1);
  EXPECT_EQ(list->GetCount(), 3);
  list->Reset();
  EXPECT_EQ(list->AddFromText(u"ms-windows:9;macos", u":;"), S_OK);  // the odd token is dropped
  EXPECT_EQ(list->GetCount(), 1);
  // One token makes no pair, so nothing is added and the result is S_FALSE. The pair from the call
  // before stays, as the iteration below shows.
  EXPECT_EQ(list->AddFromText(u"lonely", u":;"), S_FALSE);
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  for (CGalleryNameValueIterator it = list->GetIterator(); it.Next();) pairs.emplace_back(it.GetName(), it.GetValue());
  EXPECT_EQ(pairs, (std::vector<std::pair<std::u16string, std::u16string>>{{u"ms-windows", u"9"}}));
  ReleaseGalleryNameValueList(&list);
  EXPECT_EQ(list, nullptr);
}

}  // namespace
