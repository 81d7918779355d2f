// The gallery's language table.
#include "gallery/store/gallery_languages.h"

#include <QRegularExpression>
#include <QStringList>
#include <array>

#include "core/lang/language_ids.h"
#include "core/settings/settings_store.h"

namespace {

struct CGalleryLanguageRow {
  uint16_t lcid;
  const char* primary;
  const char* region;  // empty: any region
  const char* locale;  // the locale that orders the texts
};

// Order matters: a row with a region must stand before the row of the same language without one.
// If "zh" came before "zh" with "TW", zh-TW would already match the general row and give 2052.
constexpr std::array<CGalleryLanguageRow, 35> kLanguages = {{
    {1025, "ar", "", "ar_SA"}, {1069, "eu", "", "eu_ES"},   {1027, "ca", "", "ca_ES"},   {1028, "zh", "TW", "zh_TW"},
    {2052, "zh", "", "zh_CN"}, {1029, "cs", "", "cs_CZ"},   {1030, "da", "", "da_DK"},   {1043, "nl", "", "nl_NL"},
    {1031, "de", "", "de_DE"}, {1033, "en", "US", "en_US"}, {2057, "en", "", "en_GB"},   {1061, "et", "", "et_EE"},
    {1035, "fi", "", "fi_FI"}, {1036, "fr", "", "fr_FR"},   {1110, "gl", "", "gl_ES"},   {1038, "hu", "", "hu_HU"},
    {2108, "ga", "", "ga_IE"}, {1040, "it", "", "it_IT"},   {1041, "ja", "", "ja_JP"},   {1042, "ko", "", "ko_KR"},
    {1063, "lt", "", "lt_LT"}, {1044, "no", "", "nb_NO"},   {2070, "pt", "PT", "pt_PT"}, {1046, "pt", "", "pt_BR"},
    {1048, "ro", "", "ro_RO"}, {3082, "es", "ES", "es_ES"}, {2058, "es", "", "es_MX"},   {1053, "sv", "", "sv_SE"},
    {1055, "tr", "", "tr_TR"}, {1049, "ru", "", "ru_RU"},   {1058, "uk", "", "uk_UA"},   {1106, "cy", "", "cy_GB"},
    {1084, "gd", "", "gd_GB"}, {1032, "el", "", "el_GR"},   {1045, "pl", "", "pl_PL"},
}};
static_assert(kLanguages[10].lcid == kGalleryDefaultLcid);

constexpr uint16_t kPrimaryEnglish = 9;

// The region may stand at any place after the language, so "zh-Hant-TW" matches the TW row through
// its third subtag. Case does not matter.
bool RowMatches(const CGalleryLanguageRow& row, const QStringList& subtags) {
  if (subtags.first().compare(QLatin1String(row.primary), Qt::CaseInsensitive) != 0) return false;
  if (*row.region == 0) return true;
  for (qsizetype i = 1; i < subtags.size(); ++i)
    if (subtags[i].compare(QLatin1String(row.region), Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

uint16_t LcidForGalleryLanguage(const QString& code) {
  // Empty parts are kept, so the list has at least one entry, which RowMatches needs for first().
  const QStringList subtags = code.split(QRegularExpression(QStringLiteral("[-_]")));
  if (code.isEmpty()) return kGalleryDefaultLcid;
  for (const CGalleryLanguageRow& row : kLanguages)
    if (RowMatches(row, subtags)) return row.lcid;
  return kGalleryDefaultLcid;
}

// The reverse lookup on the same table: 1044 gives "nb_NO", although that row's language code is
// "no".
QString LocaleNameForGalleryLcid(uint16_t lcid) {
  for (const CGalleryLanguageRow& row : kLanguages)
    if (row.lcid == lcid) return QLatin1String(row.locale);
  return QStringLiteral("en_GB");
}

QString LanguageCodeFromLcid(uint32_t lcid) {
  const QString english = QStringLiteral("en");
  if (lcid == 0) return english;
  // The cast keeps the low 16 bits, which hold the language identifier.
  QString code = GetLanguageCodeWithCountry(static_cast<LANGID>(lcid));
  // An LCID the system does not know gives no language part.
  if (code.isEmpty() || code.front() == u'_') return english;
  // The low ten bits are the primary language: 1033 (0x409) and 2057 (0x809) both give 9, so both
  // become "en". 1031 (0x407) gives 7 and keeps its country, as in "de-DE".
  if ((lcid & 0x3FF) == kPrimaryEnglish) {
    const qsizetype cut = code.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    const QString primary = cut < 0 ? code : code.left(cut);
    if (!primary.isEmpty()) return primary;
  }
  return code.replace(u'_', u'-');
}

// A stored or default 0 gives "en" as well, through LanguageCodeFromLcid.
QString ReadGalleryLanguageSetting() {
  DWORD error = 0;
  const int lcid =
      GetSettingInt(0, QString::fromUtf16(kBoardLanguageKey), QString::fromUtf16(kBoardLanguageValue), 0, &error);
  return error == 0 ? LanguageCodeFromLcid(static_cast<uint32_t>(lcid)) : QStringLiteral("en");
}
