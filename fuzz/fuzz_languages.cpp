// Feeds "languages.xml" files (the input as the installation's list of languages, found both
// through the install folder the settings name and through the folder given) to the installed
// languages' reader: the list, the available languages and each listed language's names.
// Checks what the sanitizers check: no read outside the text, no null element followed.
#include <QList>
#include <QString>

#include "core/lang/installed_languages.h"
#include "core/settings/settings_store.h"
#include "fuzz/fuzz_support.h"
#include "platform/win/errors.h"

namespace fs = std::filesystem;

namespace {

const fs::path& InstallFolder() {
  static const fs::path folder = fuzz::ScratchSubfolder("install");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The machine settings name the program's file inside the install folder, so the language
  // folder of the installation is the one this target writes.
  const QString program = QString::fromStdString((InstallFolder() / "Pagora.exe").string());
  fuzz::Check(SetSettingString(0, QStringLiteral("Software\\KAVRA Technologies Inc.\\PGIViewer\\Install Information"),
                               QStringLiteral("PagoraExePath"), program) == ERROR_SUCCESS,
              "cannot name the install folder in the settings");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path languages = InstallFolder() / "Languages";
  fs::create_directories(languages);
  fuzz::WriteFile(languages / "languages.xml", data, size);
  const QString folder = QString::fromStdString(InstallFolder().string());

  QList<CInstalledLanguage> installed;
  LoadInstalledLanguages(folder, installed);
  QList<CInstalledLanguage> available;
  fuzz::Check(GetAvailableLanguages(folder, &available) == available.size(),
              "the count of languages is not the list's");
  GetInstalledLanguageName(0x0409, QStringLiteral("NativeName"));
  for (const CInstalledLanguage& language : installed) {
    GetInstalledLanguageName(language.id, QStringLiteral("EnglishName"));
    GetLanguageDisplayName(language.id);
  }
  fuzz::ClearFolder(languages);
  return 0;
}
