// The gallery's generated identifiers and its language table.
#include "gallery/store/gallery_identifiers.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/settings/settings_store.h"
#include "gallery/store/gallery_languages.h"

namespace {

// Checks three parts of the gallery's naming: the text of generated identifiers, the lookup from
// language code to lcid and back, and the stored language setting. Identifiers hold a GUID that
// differs on each call, so they are compared with patterns, while the language lookups are
// compared with fixed values. The setting test works on the real settings store and so has to
// clear its key before and after.
const QString kGuid = u"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"_qs;

// The pattern is anchored, so the whole text must match; otherwise extra characters before or
// after the GUID would go unnoticed.
bool Matches(const QString& text, const QString& pattern) {
  return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

TEST(GalleryIdentifiersTest, UniqueAndChildIdentifiersLieOnTheGallerysHost) {
  // Escaped because the prefix becomes part of a regular expression, where a dot would match any
  // character.
  const QString prefix = QRegularExpression::escape(QString::fromUtf16(kGalleryIdentifierPrefix));
  EXPECT_TRUE(Matches(MakeUniqueGalleryIdentifier(u"manifest"_qs), prefix + "/uniqueid\\?type=manifest&id=" + kGuid));
  EXPECT_TRUE(Matches(MakeUniqueGalleryIdentifier({}), prefix + "/uniqueid\\?type=unknown&id=" + kGuid));
  EXPECT_NE(MakeUniqueGalleryIdentifier(u"activity"_qs), MakeUniqueGalleryIdentifier(u"activity"_qs));
  const QString folder = QString::fromUtf16(kMyContentFolderId);
  EXPECT_EQ(MakeChildGalleryIdentifier(folder, u"file:///a%20b.galleryitem"_qs), folder + "/file:///a%20b.galleryitem");
  EXPECT_TRUE(Matches(MakeChildGalleryIdentifier(folder, {}), QRegularExpression::escape(folder) + "/" + kGuid));
  // With no parent, a fresh activity identifier is made first and the child's name is appended to
  // it.
  EXPECT_TRUE(
      Matches(MakeChildGalleryIdentifier({}, u"x"_qs), prefix + "/uniqueid\\?type=activity&id=" + kGuid + "/x"));
  EXPECT_TRUE(IsGeneratedGalleryIdentifier(QString::fromUtf16(kMyContentManifestId)));
  // Starting with the prefix is not enough: here the host name merely goes on after it.
  EXPECT_FALSE(IsGeneratedGalleryIdentifier(QString::fromUtf16(kGalleryIdentifierPrefix) + "x.org/a"));
}

TEST(GalleryLanguagesTest, CodesFindTheirRowsRegionsOnlyWhereGiven) {
  const struct {
    QString code;
    uint16_t lcid;
  } cases[] = {
      {u"en-US"_qs, 1033}, {u"en"_qs, 2057},    {u"en-CA"_qs, 2057}, {u"zh-TW"_qs, 1028}, {u"zh_tw"_qs, 1028},
      {u"zh"_qs, 2052},    {u"zh-CN"_qs, 2052}, {u"pt-BR"_qs, 1046}, {u"pt-PT"_qs, 2070}, {u"es"_qs, 2058},
      {u"es-ES"_qs, 3082}, {u"DE"_qs, 1031},    {u"xx"_qs, 2057},    {u""_qs, 2057},      {u"pl"_qs, 1045},
  };
  // Case and the separator do not matter, so "zh_tw" gives 1028. Unknown and empty codes fall back
  // to 2057, the same row as plain "en".
  for (const auto& c : cases) EXPECT_EQ(LcidForGalleryLanguage(c.code), c.lcid) << c.code.toStdString();
  EXPECT_EQ(LocaleNameForGalleryLcid(1031), u"de_DE"_qs);
  EXPECT_EQ(LocaleNameForGalleryLcid(4242), u"en_GB"_qs);
}

TEST(GalleryLanguagesTest, LcidsGiveCodesAndTheSettingDefaultsToEnglish) {
  EXPECT_EQ(LanguageCodeFromLcid(0), u"en"_qs);
  EXPECT_EQ(LanguageCodeFromLcid(1033), u"en"_qs);
  EXPECT_EQ(LanguageCodeFromLcid(2057), u"en"_qs);
  EXPECT_EQ(LanguageCodeFromLcid(1036), u"fr-FR"_qs);
  EXPECT_EQ(LanguageCodeFromLcid(0x7777), u"en"_qs);
  EXPECT_EQ(LanguageCodeFromLcid(1031), u"de-DE"_qs);

  const QString key = QString::fromUtf16(kBoardLanguageKey);
  const QString value = QString::fromUtf16(kBoardLanguageValue);
  // A value left by an earlier run would hide the default that is checked next.
  DeleteSetting(0, key, value);
  EXPECT_EQ(ReadGalleryLanguageSetting(), u"en"_qs);
  ASSERT_EQ(SetSettingInt(0, key, value, 1036), 0u);
  EXPECT_EQ(ReadGalleryLanguageSetting(), u"fr-FR"_qs);
  DeleteSetting(0, key, value);
}

}  // namespace
