// The choice of a package's translation files: the whole table for an install, the languages made
// newer for an update (repeats folded, mapped onto the table), and the language filter.
#include "gallery/tasks/gallery_translation_choice.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using Versions = std::map<QString, QString>;

struct CChoiceCase {
  const char* what;
  EGalleryPackageAction action;
  Versions catalogue, installed;  // string versions of the package's one file
  QStringList table;              // languages of the translation table
  QStringList filter;
  QStringList chosen;
};

std::vector<QString> List(const QStringList& list) { return {list.begin(), list.end()}; }

TEST(GalleryTranslationChoiceTest, LanguagesFollowTheActionTheVersionsAndTheFilter) {
  const EGalleryPackageAction install = EGalleryPackageAction::kInstallWithTranslations;
  const EGalleryPackageAction update = EGalleryPackageAction::kUpdate;
  const CChoiceCase cases[] = {
      {"an install takes the whole table", install, {{"fr", "2"}}, {}, {"de", "fr"}, {}, {"de", "fr"}},
      {"the filter keeps its languages", install, {}, {}, {"de", "fr-CA"}, {"fr"}, {"fr-CA"}},
      {"the filter wants more than the language", install, {}, {}, {"fr-CA"}, {"fr-FR"}, {}},
      {"an update takes a language made newer", update, {{"fr", "2"}}, {{"fr", "1"}}, {"de", "fr"}, {}, {"fr"}},
      {"an update of the same version takes it again", update, {{"fr", "2"}}, {{"fr", "2"}}, {"fr"}, {}, {"fr"}},
      {"a newer installed version is left", update, {{"fr", "2"}}, {{"fr", "3"}}, {"fr"}, {}, {}},
      {"a newer installed regional version is left", update, {{"fr", "2"}}, {{"fr-CA", "3"}}, {"fr"}, {}, {}},
      {"a regional catalogue language maps onto the table", update, {{"fr-CA", "2"}}, {}, {"fr"}, {}, {"fr"}},
      {"a language the table lacks is dropped", update, {{"it", "2"}}, {}, {"fr"}, {}, {}},
      {"another region of the table does not stand in", update, {{"fr-CA", "2"}}, {}, {"fr-FR"}, {}, {}},
      {"an update without string versions takes none", update, {}, {}, {"fr"}, {}, {}},
      {"any other action takes the whole table", EGalleryPackageAction::kInstall, {}, {}, {"fr"}, {}, {"fr"}},
  };
  for (const CChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    CGalleryDataPackage package;
    package.action = c.action;
    CGalleryDataFile file;
    file.stringVersions = c.catalogue;
    file.installedStringVersions = c.installed;
    package.files.push_back(file);
    for (const QString& language : c.table) package.translationFiles[language] = language + ".xml";
    EXPECT_EQ(ChooseGalleryTranslationLanguages(package, List(c.filter)), List(c.chosen));
  }
}

TEST(GalleryTranslationChoiceTest, AnUpdateFoldsRepeatsOfOneLanguage) {
  CGalleryDataPackage package;
  package.action = EGalleryPackageAction::kUpdate;
  // Two files ask for French: one as fr-CA, one plainly; the table has fr and fr-CA.
  CGalleryDataFile regional, plain;
  regional.stringVersions = {{"fr-CA", "2"}};
  plain.stringVersions = {{"fr", "2"}, {"de", "2"}};
  package.files = {regional, plain};
  package.translationFiles = {{"de", "de.xml"}, {"fr", "fr.xml"}, {"fr-CA", "fr-ca.xml"}};
  // fr-CA came first and had a region, so the plain fr takes its place; de follows.
  EXPECT_EQ(ChooseGalleryTranslationLanguages(package, {}), List({"fr", "de"}));
}

}  // namespace
