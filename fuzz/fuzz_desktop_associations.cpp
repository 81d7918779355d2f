// Feeds the desktop's association files to the reader that tells whether a program handles a MIME
// type (platform/shell/mime_handlers.h): the input, cut at its zero bytes, is a mimeapps.list, a
// defaults.list, a mimeinfo.cache and the desktop entry "fuzz-app.desktop", in folders of the
// scratch folder that the XDG variables name (no other folder is read).
//
// Checks that reading writes nothing; that no type has a handler once the entry is hidden (and
// no other entry is there); and that an entry that declares a type beside it always counts.
#include <QByteArray>
#include <QList>
#include <QString>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "platform/shell/mime_handlers.h"

namespace fs = std::filesystem;

namespace {

fs::path g_config, g_applications;

const char* const kTypes[] = {"text/html", "x-scheme-handler/mailto", "application/pdf", "image/png", "a/b"};

void Write(const fs::path& file, const QByteArray& bytes) {
  fuzz::WriteFile(file, reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
}

bool AnyHandler() {
  for (const char* type : kTypes) {
    if (platform::DesktopHasHandlerFor(QString::fromLatin1(type))) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fs::path& scratch = fuzz::ScratchFolder();
  g_config = fuzz::ScratchSubfolder("desktop/config");
  g_applications = fuzz::ScratchSubfolder("desktop/data/applications");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(g_config.string()));
  qputenv("XDG_CONFIG_DIRS", QByteArray::fromStdString((scratch / "desktop/no-config").string()));
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString((scratch / "desktop/data").string()));
  qputenv("XDG_DATA_DIRS", QByteArray::fromStdString((scratch / "desktop/no-data").string()));
  qunsetenv("XDG_CURRENT_DESKTOP");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> parts =
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\0');
  const auto part = [&parts](qsizetype i) { return i < parts.size() ? parts[i] : QByteArray(); };
  Write(g_config / "mimeapps.list", part(0));
  Write(g_applications / "defaults.list", part(1));
  Write(g_applications / "mimeinfo.cache", part(2));
  const fs::path entry = g_applications / "fuzz-app.desktop";
  Write(entry, part(3));
  fuzz::CheckConfined({}, [] { AnyHandler(); });

  // Hidden, the one entry there is handles nothing, whatever the lists name.
  Write(entry, "[Desktop Entry]\nHidden=true\n" + part(3));
  fuzz::Check(!AnyHandler(), "a hidden entry handles a type");

  // An entry that declares a type handles it, whatever the lists say.
  Write(g_applications / "fuzz-declared.desktop", "[Desktop Entry]\nMimeType=a/b;\n");
  fuzz::Check(platform::DesktopHasHandlerFor(QStringLiteral("a/b")), "a declared type has no handler");
  fuzz::ClearFolder(g_config);
  fuzz::ClearFolder(g_applications);
  return 0;
}
