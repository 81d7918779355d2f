// "Check for Updates..." of the gallery's options menu: the update program of a "TeamContent"
// record, started with its argument template filled in from the record and the gallery language.
//
// Rules: the template is split into arguments first (SplitCommandLine), and then each placeholder
// is replaced inside its argument in one pass, so no value (a language, a path, a name) can add,
// split or quote arguments, and a value is never searched for further placeholders. The program
// must be named by an absolute path; it is started from the argument vector, never through a
// shell, and never looked up in PATH.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/ui/winuser.h"

struct CGalleryUpdateRecord {
  QString name;  // the record's key name (its GUID)
  QString imsManifestXml;
  QString metadataXml;
  QString appPath;
  QString args;  // the argument template
};

// The version the update programs are told.
inline constexpr char16_t kGalleryUpdateVersion[] = u"9.5";

// The template's arguments with %LANG%, %VER%, %IMSMANIFESTXML%, %GUID% and %METADATAXML% filled.
std::vector<std::u16string> ExpandGalleryUpdateArguments(const CGalleryUpdateRecord& record, const QString& language);
// The program and its arguments; empty when the program is not named by an absolute path.
std::vector<std::u16string> GalleryUpdateCommand(const CGalleryUpdateRecord& record, const QString& language);

// Starts a program from its argument vector; true when it started.
using CGalleryProgramStarter = std::function<bool(const std::vector<std::u16string>& arguments)>;
// S_OK when started; otherwise the failure box (owned by the owner) and E_FAIL. An empty starter
// starts the process itself.
HRESULT RunGalleryUpdateApplication(const CGalleryUpdateRecord& record, const QString& language, HWND owner,
                                    const CGalleryProgramStarter& start = {});
