// The update program of a "TeamContent" record.
#include "gallery/pane/dialogs/gallery_update_application.h"

#include <QStringList>

#include "dialogs/translated_text.h"
#include "gallery/store/gallery_command_line.h"
#include "platform/ui/common_dialogs.h"
#include "platform/win/process.h"
#include "platform/win/window_constants.h"

namespace {

// Builds and starts the command line of an update program and shows a message when that fails.
// RunGalleryUpdateApplication gets the command from GalleryUpdateCommand, which puts the program
// first and adds what ExpandGalleryUpdateArguments returns. That splits the template and runs Fill
// on each argument, with Value supplying the text for a placeholder of the table. An empty command
// is the sign that nothing may be started.
struct CPlaceholder {
  const char16_t* name;
  QString CGalleryUpdateRecord::*field;  // null: the language or the version
};

// In the order the template's placeholders are looked for.
const CPlaceholder kPlaceholders[] = {
    {u"%LANG%", nullptr},
    {u"%VER%", nullptr},
    {u"%IMSMANIFESTXML%", &CGalleryUpdateRecord::imsManifestXml},
    {u"%GUID%", &CGalleryUpdateRecord::name},
    {u"%METADATAXML%", &CGalleryUpdateRecord::metadataXml},
};

// With a field set, the record's member is the value; of the two entries without one, %LANG% is
// told apart by name and the other gives the version.
QString Value(const CPlaceholder& p, const CGalleryUpdateRecord& record, const QString& language) {
  if (p.field) return record.*(p.field);
  return QString::fromUtf16(p.name) == u"%LANG%" ? language : QString::fromUtf16(kGalleryUpdateVersion);
}

// One pass over the argument: at each position the first placeholder that matches is replaced;
// what a value brings in is not looked at again.
QString Fill(const QString& argument, const CGalleryUpdateRecord& record, const QString& language) {
  QString out;
  for (qsizetype i = 0; i < argument.size();) {
    bool replaced = false;
    for (const CPlaceholder& p : kPlaceholders) {
      const QString name = QString::fromUtf16(p.name);
      // Near the end mid() returns fewer characters, so a cut-off placeholder does not match and
      // is copied as it stands.
      if (argument.mid(i, name.size()) != name) continue;
      out += Value(p, record, language);
      // The step is the placeholder's length, not the value's: in "v=%VER%" i goes from 2 to 7 and
      // the result is "v=9.5".
      i += name.size();
      replaced = true;
      break;
    }
    if (!replaced) out += argument[i++];
  }
  return out;
}

}  // namespace

std::vector<std::u16string> ExpandGalleryUpdateArguments(const CGalleryUpdateRecord& record, const QString& language) {
  QStringList arguments;
  SplitCommandLine(record.args, arguments);
  std::vector<std::u16string> out;
  // An argument that fills to nothing stays as an empty string, so the arguments after it keep
  // their positions.
  for (const QString& a : arguments) out.push_back(Fill(a, record, language).toStdU16String());
  return out;
}

std::vector<std::u16string> GalleryUpdateCommand(const CGalleryUpdateRecord& record, const QString& language) {
  // An empty path fails this test too.
  if (!record.appPath.startsWith(u'/')) return {};
  std::vector<std::u16string> command{record.appPath.toStdU16String()};
  for (std::u16string& a : ExpandGalleryUpdateArguments(record, language)) command.push_back(std::move(a));
  return command;
}

HRESULT RunGalleryUpdateApplication(const CGalleryUpdateRecord& record, const QString& language, HWND owner,
                                    const CGalleryProgramStarter& start) {
  const std::vector<std::u16string> command = GalleryUpdateCommand(record, language);
  bool started = false;
  // An empty command skips the starter and ends in the same message as a failed start.
  if (!command.empty()) {
    if (start) {
      started = start(command);
    } else {
      platform::CProcess process;
      started = process.Start(command);
    }
  }
  if (started) return S_OK;
  const QString text = TranslatedText(
                           "The update application %s failed to launch. Please check with the publisher for more "
                           "information.")
                           .replace(QStringLiteral("%s"), record.appPath);
  const QString caption = TranslatedText("Check for Updates...");
  // Both strings are locals because the box gets pointers into their buffers, which must live
  // until it closes.
  MessageBoxW(owner, reinterpret_cast<LPCWSTR>(text.utf16()), reinterpret_cast<LPCWSTR>(caption.utf16()),
              MB_OK | MB_ICONHAND);
  return E_FAIL;
}
