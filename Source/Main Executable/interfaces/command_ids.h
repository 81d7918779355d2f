// The application's command ids: the WM_COMMAND ids of the menus, the accelerators, the toolbars,
// the full-screen toolbar and the view's command table, one name each.
//
// Rules: the values never change (posted messages and other instances' requests carry them); a
// name is given once, here, and every table uses it. Ranges are given
// by their first and last ids and checked below. Included from any floor; includes nothing above
// the platform's types.
#pragma once

#include "platform/win/types.h"

namespace cmd {
// File
constexpr UINT kFileNew = 57600;
constexpr UINT kFileOpen = 57601;
constexpr UINT kFileSave = 57603;
constexpr UINT kFileSaveAs = 30082;
constexpr UINT kSavePageAsGalleryItem = 562;
// The current page added to the gallery's My Content (the page sorter's "Add Page to Gallery").
constexpr UINT kAddPageToGallery = 30416;
constexpr UINT kFileImport = 570;
constexpr UINT kExportWebPage = 567;
constexpr UINT kExportImageFiles = 568;
constexpr UINT kExportPdf = 565;
constexpr UINT kExportPowerPoint = 566;
constexpr UINT kTimedSaves = 569;
constexpr UINT kFilePrint = 57607;
constexpr UINT kMailRecipient = 30375;
constexpr UINT kMailRecipientAsPdf = 30374;
constexpr UINT kExit = 30008;
constexpr UINT kRecentFirst = 57616;
constexpr UINT kRecentLast = 57619;
constexpr UINT kRecentPlaceholder = 30079;

// Edit
constexpr UINT kUndo = 57643;
constexpr UINT kRedo = 57644;
constexpr UINT kUndoAlternate = 30362;
constexpr UINT kRedoAlternate = 30361;
constexpr UINT kClone = 30503;
constexpr UINT kCut = 57635;
constexpr UINT kCopy = 57634;
constexpr UINT kPaste = 57637;
constexpr UINT kDelete = 30030;
constexpr UINT kTextTool = 30498;
constexpr UINT kSelectAll = 30031;
constexpr UINT kSelectAllLocked = 30035;
constexpr UINT kSpellingCheck = 30421;
constexpr UINT kClearPage = 30038;
constexpr UINT kDeletePage = 30088;

// View
constexpr UINT kPageSorter = 563;
constexpr UINT kGallery = 30445;
constexpr UINT kAttachments = 30111;
constexpr UINT kNextPage = 30055;
constexpr UINT kPreviousPage = 30056;
constexpr UINT kFirstPage = 30057;
constexpr UINT kLastPage = 30058;
constexpr UINT kScreenCaptureToolbar = 30134;
constexpr UINT kScreenShade = 715;
constexpr UINT kAutoHide = 30459;
constexpr UINT kFullScreen = 30120;
constexpr UINT kFullScreenToggle = 500;
constexpr UINT kLeaveFullScreen = 108;
constexpr UINT kShowAllLinks = 30546;
constexpr UINT kShowLinksOnOpen = 30547;

// View, Zoom: the seven percentages in order, then the two fitted zooms and the page display.
constexpr UINT kZoom50 = 629;
constexpr UINT kZoom75 = 630;
constexpr UINT kZoom100 = 631;
constexpr UINT kZoom125 = 632;
constexpr UINT kZoom150 = 633;
constexpr UINT kZoom200 = 634;
constexpr UINT kZoom300 = 635;
constexpr UINT kZoomFirst = kZoom50;
constexpr UINT kZoomLast = kZoom300;
constexpr UINT kZoomEntirePage = 640;
constexpr UINT kZoomPageWidth = 638;
constexpr UINT kSinglePageDisplay = 644;
constexpr UINT kDualPageDisplay = 645;
constexpr UINT kPinPage = 646;

// Insert
constexpr UINT kInsertBlankPage = 30039;
constexpr UINT kInsertPictureFile = 30068;
constexpr UINT kInsertFromScanner = 30069;
constexpr UINT kInsertFlashFile = 30490;
constexpr UINT kVideoFile = 30491;  // "Flash Video File..." or "Video File..."
constexpr UINT kInsertGalleryItemFile = 30070;
constexpr UINT kInsertLink = 641;
constexpr UINT kInsertSound = 6024;

// Format
constexpr UINT kBold = 30048;
constexpr UINT kItalic = 30049;
constexpr UINT kUnderline = 547;
constexpr UINT kItemProperties = 30476;
constexpr UINT kPictureTransparency = 30504;
constexpr UINT kUnlock = 20023;
constexpr UINT kLockInPlace = 20021;
constexpr UINT kAllowMove = 20020;
constexpr UINT kAllowMoveAndRotate = 20019;
constexpr UINT kInfiniteCloner = 20027;
constexpr UINT kBackgroundColor = 30457;
// The main toolbar's popups over the selection, and the transparency levels (opaque first).
constexpr UINT kTransparency = 30379;
constexpr UINT kTransparencyLevelFirst = 617;
constexpr UINT kTransparencyLevelLast = 621;
constexpr UINT kLineProperties = 30290;
constexpr UINT kColorButton = 132;

// Draw
constexpr UINT kGroup = 30040;
constexpr UINT kUngroup = 30041;
constexpr UINT kFlipLeftRight = 30033;
constexpr UINT kFlipUpDown = 30034;
constexpr UINT kBringToFront = 30461;
constexpr UINT kSendToBack = 30064;
constexpr UINT kBringForward = 614;
constexpr UINT kSendBackward = 29;
// The order commands' second ids, which do the same.
constexpr UINT kBringToFrontAlternate = 30063;
constexpr UINT kSendToBackAlternate = 30462;
constexpr UINT kBringForwardAlternate = 30463;
constexpr UINT kSendBackwardAlternate = 30464;
constexpr UINT kRecognize = 30017;

// The tool buttons of the main toolbar (and their keys), the toolbar's own buttons.
constexpr UINT kSelectTool = 30042;
constexpr UINT kPensTool = 30291;
constexpr UINT kCreativePensTool = 30292;
constexpr UINT kErasersTool = 1271;
constexpr UINT kLinesTool = 30352;
constexpr UINT kShapesTool = 30293;
constexpr UINT kTextToolButton = 30355;
constexpr UINT kMoveToolbar = 30294;
// The full-screen toolbar's menu button.
constexpr UINT kMoreOptions = 30121;
// The items of the tool menus: one id per position, and the Customize item.
constexpr UINT kToolMenuFirst = 3000;
constexpr UINT kToolCustomize = 3100;

// Help
constexpr UINT kHelpContents = 57667;
constexpr UINT kContextHelp = 57669;
constexpr UINT kDefaultHelp = 57671;
constexpr UINT kCheckForUpdates = 30458;
constexpr UINT kLearnMore = 30549;
constexpr UINT kFeedbackOn = 30542;
constexpr UINT kFeedbackOff = 30545;
constexpr UINT kSubmitFeatureRequest = 30544;
constexpr UINT kAbout = 30029;

// Ids the view takes and does nothing with: the first answers no state, the other two are
// always enabled.
constexpr UINT kNoAction = 30099;
constexpr UINT kNoActionEnabled = 573;
constexpr UINT kNoActionEnabledToo = 30152;

static_assert(kZoomLast - kZoomFirst + 1 == 7, "seven zoom percentages, in one run of ids");
static_assert(kTransparencyLevelLast - kTransparencyLevelFirst + 1 == 5, "five transparency levels");
static_assert(kRecentLast - kRecentFirst + 1 == 4, "four recent files");
static_assert(kToolMenuFirst < kToolCustomize, "the tool menus' positions come before Customize");
}  // namespace cmd
