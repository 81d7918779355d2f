// The choice of a package's translation files; see the header for the rules.
#include "gallery/tasks/gallery_translation_choice.h"

#include <algorithm>
#include <string>

#include "gallery/store/gallery_multilingual_string.h"

namespace {

constexpr int kSameLanguageOtherRegion = 1;
constexpr int kOneSideWithoutRegion = 2;
constexpr int kSameLanguage = 3;

int Match(const QString& a, const QString& b) {
  const std::u16string ua = a.toStdU16String(), ub = b.toStdU16String();
  return GalleryLanguageMatch(ua.c_str(), ub.c_str());
}

bool HasRegion(const QString& language) { return language.contains(u'_') || language.contains(u'-'); }

// An update wants the catalogue's string languages of each file unless the installed copy
// already holds a newer version of that language.
std::vector<QString> LanguagesToUpdate(const CGalleryDataPackage& package) {
  std::vector<QString> wanted;
  for (const CGalleryDataFile& file : package.files) {
    for (const auto& entry : file.stringVersions) {
      // Named references, not a structured binding: clang 14 cannot capture those in the lambda.
      const auto& language = entry.first;
      const auto& version = entry.second;
      const bool newerInstalled =
          std::any_of(file.installedStringVersions.begin(), file.installedStringVersions.end(), [&](const auto& kept) {
            return Match(kept.first, language) >= kOneSideWithoutRegion &&
                   CompareGalleryDataVersions(kept.second, version) > 0;
          });
      if (!newerInstalled) wanted.push_back(language);
    }
  }
  return wanted;
}

// Of two entries for the same language the earlier stays; where one side had no region, the
// one without region is kept in its place.
std::vector<QString> WithoutRepeats(const std::vector<QString>& wanted) {
  std::vector<QString> kept;
  for (const QString& language : wanted) {
    bool repeated = false;
    for (QString& earlier : kept) {
      const int level = Match(earlier, language);
      if (level == kSameLanguage) {
        repeated = true;
      } else if (level == kOneSideWithoutRegion) {
        repeated = true;
        if (HasRegion(earlier)) earlier = language;
      }
      if (repeated) break;
    }
    if (!repeated) kept.push_back(language);
  }
  return kept;
}

// The first language of the package's table that stands for the wanted one; empty when none.
QString TableLanguageFor(const CGalleryDataPackage& package, const QString& wanted) {
  for (const auto& entry : package.translationFiles)
    if (Match(entry.first, wanted) > kSameLanguageOtherRegion) return entry.first;
  return {};
}

bool PassesFilter(const QString& language, const std::vector<QString>& filter) {
  return filter.empty() || std::any_of(filter.begin(), filter.end(), [&](const QString& entry) {
           return Match(language, entry) > kSameLanguageOtherRegion;
         });
}

}  // namespace

std::vector<QString> ChooseGalleryTranslationLanguages(const CGalleryDataPackage& package,
                                                       const std::vector<QString>& filter) {
  std::vector<QString> chosen;
  if (package.action == EGalleryPackageAction::kUpdate) {
    for (const QString& wanted : WithoutRepeats(LanguagesToUpdate(package)))
      if (const QString language = TableLanguageFor(package, wanted); !language.isEmpty()) chosen.push_back(language);
  } else {
    for (const auto& entry : package.translationFiles) chosen.push_back(entry.first);
  }
  std::vector<QString> answer;
  for (const QString& language : chosen)
    if (PassesFilter(language, filter) && std::find(answer.begin(), answer.end(), language) == answer.end())
      answer.push_back(language);
  return answer;
}
