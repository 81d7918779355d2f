// The gallery's entries in the settings store: collection records (a manifest installed somewhere,
// registered for all users under "TeamContent" or for one user under "PersonalTeamContent"), the
// user's list of folders scanned for collections ("Repositories"), and commands (programs offered
// in the gallery's menus, started with the selected node's paths and identifiers).
//
// Rules: a command's argument template is split into arguments first and each placeholder is then
// filled inside its own argument, so no text of a node (a quote, a blank, a trailing backslash)
// can add, split or end an argument, and programs are started from that argument vector without
// any shell. Records of the command categories name programs to run: they are read only from the
// machine's own key store (never from the per-user INI redirection), and only while that store is
// one that no user but root can write.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/path.h"
#include "platform/com/hresult.h"

struct CGalleryObject;

// The categories (subkeys of the gallery key).
inline constexpr char16_t kTeamContentCategory[] = u"TeamContent";
inline constexpr char16_t kPersonalTeamContentCategory[] = u"PersonalTeamContent";
inline constexpr char16_t kToolsMenuCategory[] = u"ToolsMenu";
// The user's folders scanned for collections, joined with "|".
inline constexpr char16_t kRepositoriesValue[] = u"Repositories";
// The version text of the "%VER%" placeholder.
inline constexpr char16_t kGalleryCommandVersion[] = u"9.5";

struct CGalleryRepositoryInfo {
  QString category;
  QString name;
  QString imsManifestXml;
  QString metadataXml;
  QString appPath;
  QString args;
  bool enabled = false;

  // Reads the record's five values from its category's store; S_OK when it is usable, else S_FALSE.
  HRESULT Load(const QString& category, const QString& name);
  HRESULT Save() const;
  HRESULT DeleteSettings() const;
  // A manifest path, or both a metadata path and a program.
  bool IsUsable() const;
};

using CGalleryRepositoryArray = std::vector<CGalleryRepositoryInfo>;

// The scope of a category's records: 1 (the current user) for "PersonalTeamContent", else 0.
int GalleryRepositoryScope(const QString& category);
// Whether the category's records name programs (the shortcut menus and the tools menu).
bool IsGalleryCommandCategory(const QString& category);
// Whether the machine's key store may be trusted with programs to run: its folder and file belong
// to root and no one else may write them.
bool IsMachineKeyStoreTrusted();

// Appends the category's usable records in the order of their keys; S_OK when the array is not
// empty afterwards, else S_FALSE.
HRESULT ReadGalleryRepositories(const QString& category, CGalleryRepositoryArray& records);
// The first record whose manifest path has the path's comparison key; -1.
int FindGalleryRepository(const CGalleryRepositoryArray& records, const CFilePath& path);
// The first record whose name equals the text without regard to case; -1.
int FindGalleryRepositoryByName(const CGalleryRepositoryArray& records, const QString& name);
// The host of "http://host/rest"; E_FAIL without that prefix (case matters), without a "/" after
// the host, or for the host of the gallery's own identifiers (or a leading part of it).
HRESULT GetIdentifierHost(const QString& identifier, QString* host);

// The existing absolute folders of "Repositories", in their stored order; missing ones are
// skipped (and stay in the setting).
void ReadTeamContentFolders(std::vector<CFolderPath>& folders);
// The parts of "Repositories" as stored, empty ones dropped.
QStringList ReadTeamContentSetting();
void WriteTeamContentSetting(const QStringList& parts);

// The command category of a node by its type; empty for kinds that have none.
QString GetCommandCategory(const CGalleryObject* node);
// A command line's arguments as the Windows rules split it: blanks and tabs separate outside
// double quotes, a quote toggles, 2n backslashes before a quote give n and 2n + 1 give n and the
// quote itself; other backslashes stay.
std::vector<std::u16string> SplitGalleryCommandLine(std::u16string_view text);
// The record's argument template as arguments (split as a command line is: blanks separate,
// double quotes group, backslashes escape a quote), each with the placeholders of the node (null:
// the record's own manifest) filled in.
std::vector<std::u16string> ExpandCommandArguments(const CGalleryRepositoryInfo& record, const CGalleryObject* node);
// Starts a program from its argument vector (the program first) without waiting; false when it
// could not be started.
using CGalleryProgramLauncher = std::function<bool(const std::vector<std::u16string>& arguments)>;
// The launcher that starts the program detached from this one.
CGalleryProgramLauncher DefaultGalleryProgramLauncher();
// The record's program with the expanded arguments; E_FAIL when it cannot be started or the
// record names no program.
HRESULT RunRepositoryCommand(const CGalleryRepositoryInfo& record, const CGalleryObject* node,
                             const CGalleryProgramLauncher& launcher = DefaultGalleryProgramLauncher());
