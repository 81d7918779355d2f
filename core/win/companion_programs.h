// The board software's companion programs the launcher knows: for each, the window class by which
// its running instance is found, the base name of its executable in the install folder, the
// arguments of its plain start, and whether a start always makes a new process (a program that
// must never be activated in place of a new run).
//
// Rules: one row per program, in the order of CCompanionProgram (checked below). Executables are
// base names only; the launcher joins them to the install folder of the machine store and never
// looks them up anywhere else.
#pragma once

#include <array>
#include <cstddef>

enum class CCompanionProgram {
  kViewer,
  kOnScreenKeyboard,
  kScreenCapture,
  kOrientation,
  kCombinedTool,
  kFloatingTools,
  kMarker,
  kPointer,
  kSpotlight,
  kMagnifier,
  kCalculator,
  kBoardTools,
  kStartCentre,
  kDiagnostics,
  kConferencing,
  kWebServer,
  kBoardService,
  kCount
};

struct CCompanionProgramInfo {
  CCompanionProgram program;
  const char16_t* windowClass;  // null: the program is never looked for
  const char16_t* executable;
  std::array<const char16_t*, 2> arguments;  // of the plain start; null ends them
  bool newProcessEveryTime;
};

inline constexpr CCompanionProgramInfo kCompanionPrograms[] = {
    {CCompanionProgram::kViewer, u"PagoraUniqueClass", u"Pagora", {}, false},
    {CCompanionProgram::kOnScreenKeyboard, u"KavraKeyboardWindow", u"Keyboard", {}, false},
    {CCompanionProgram::kScreenCapture, u"KavraScreenCaptureWindow", u"ScreenCapture", {}, false},
    {CCompanionProgram::kOrientation, u"KavraOrientWindow", u"Orient", {u"-orient", u"-silent"}, false},
    {CCompanionProgram::kCombinedTool, u"KavraCombinedToolWindow", u"CombinedTool", {}, false},
    {CCompanionProgram::kFloatingTools, u"KavraFloatingToolsWindow", u"FloatingTools", {}, false},
    {CCompanionProgram::kMarker, u"KavraMarkerWindow", u"Marker", {}, false},
    {CCompanionProgram::kPointer, u"KavraPointerWindow", u"Pointer", {}, false},
    {CCompanionProgram::kSpotlight, u"KavraSpotlightWindow", u"Spotlight", {}, false},
    {CCompanionProgram::kMagnifier, u"KavraSpotlightWindow", u"Magnifier", {}, false},
    {CCompanionProgram::kCalculator, u"KavraCalculatorWindow", u"Calculator", {}, false},
    {CCompanionProgram::kBoardTools, u"KavraBoardToolsWindow", u"BoardTools", {}, false},
    {CCompanionProgram::kStartCentre, u"KavraStartCentreWindow", u"StartCentre", {}, false},
    {CCompanionProgram::kDiagnostics, nullptr, u"Diagnostics", {}, true},
    {CCompanionProgram::kConferencing, nullptr, u"Conferencing", {}, true},
    {CCompanionProgram::kWebServer, nullptr, u"WebServer", {u"-start", nullptr}, true},
    {CCompanionProgram::kBoardService, nullptr, u"BoardService", {u"-start", nullptr}, true},
};

// The switches of the windowless services, and the command words of the conferencing program.
enum class CServiceSwitch { kStart, kStop, kInstall, kUninstall };
inline constexpr const char16_t* kWebServerSwitches[] = {u"-start", u"-stop", u"-install", u"-uninstall"};
inline constexpr const char16_t* kBoardServiceSwitches[] = {u"-start", u"-stop", u"-i", u"-u"};
static_assert(std::size(kWebServerSwitches) == 4 && std::size(kBoardServiceSwitches) == 4);
enum class CConferenceCommand { kCreate, kJoin, kSupport };
inline constexpr const char16_t* kConferenceCommands[] = {u"create", u"join", u"support"};
static_assert(std::size(kConferenceCommands) == 3);

// The screen-capture tool's capture commands: the codes that start it with a switch when it does
// not run, the code that always goes to the marker companion, and the registered messages that
// carry a code to the running capture tool and to the marker companion.
struct CCaptureSwitch {
  int code;
  const char16_t* argument;
};
inline constexpr CCaptureSwitch kCaptureSwitches[] = {
    {110, u"-BUT_CAPTURE"}, {113, u"-BUT_AREA_CAPTURE"}, {114, u"-BUT_FREEHAND_CAPTURE"}};
inline constexpr int kMarkerCaptureCode = 111;
inline constexpr char16_t kCapturePasteMessage[] = u"KavraScreenCapturePaste";
inline constexpr char16_t kMarkerCaptureMessage[] = u"KavraMarkerCaptureCommand";

// The update programs, each found through a value "ExePath" of its own key in the machine store:
// the product-update program's folder, and the software-update program's path.
inline constexpr char16_t kProductUpdateKey[] = u"Software\\KAVRA Technologies Inc.\\KAVRA Product Update";
inline constexpr char16_t kProductUpdateExecutable[] = u"KavraProductUpdate";
inline constexpr char16_t kSoftwareUpdateKey[] = u"Software\\KAVRA Technologies Inc.\\KAVRA Software Update";

// The keys whose presence in the machine store means the board software is installed: the board
// software, the board service 7.0 and 6.0, the older board product and the projector control.
inline constexpr const char16_t* kBoardSoftwareKeys[] = {
    u"Software\\KAVRA Technologies Inc.\\KAVRA Board Software",
    u"Software\\KAVRA Technologies Inc.\\KAVRA Board Service\\7.0",
    u"Software\\KAVRA Technologies Inc.\\KAVRA Board Service\\6.0",
    u"Software\\KAVRA Technologies Inc.\\KAVRA Board",
    u"Software\\KAVRA Technologies Inc.\\KAVRA Projector Control",
};
static_assert(std::size(kBoardSoftwareKeys) == 5);

constexpr bool CompanionProgramsInOrder() {
  for (size_t i = 0; i < std::size(kCompanionPrograms); ++i)
    if (static_cast<size_t>(kCompanionPrograms[i].program) != i || !kCompanionPrograms[i].executable) return false;
  return std::size(kCompanionPrograms) == static_cast<size_t>(CCompanionProgram::kCount);
}
static_assert(CompanionProgramsInOrder(), "one row per companion program, in the order of CCompanionProgram");

inline const CCompanionProgramInfo& CompanionProgram(CCompanionProgram program) {
  return kCompanionPrograms[static_cast<size_t>(program)];
}
