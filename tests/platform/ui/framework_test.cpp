// The application object's framework pieces: the recent-file list and its menu, the profile and
// the command line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/command_line.h"
#include "platform/ui/menu.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/recent_files.h"
#include "platform/ui/rect_tracker.h"
#include "platform/ui/script.h"
#include "platform/win/gdi.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "support/ui_test.h"

namespace {

using platform::WStr;
using testing_support::WidgetOf;

// Every slot is copied, unused ones included, so a comparison checks the fixed length of the list
// as well as its order.
std::vector<QString> Entries(const CRecentFileList& list) {
  std::vector<QString> v;
  for (int i = 0; i < list.GetSize(); ++i) v.push_back(list[i]);
  return v;
}

// Both vectors name all four slots, with "" for an unused one. The test indexes before from 0 to
// 3, so a shorter row would read past its end.
struct CRecentCase {
  const char* name;
  std::vector<QString> before;
  QString added;
  std::vector<QString> after;
};

TEST(RecentFiles, AddMovesToTheFrontAndDropsTheLast) {
  const std::vector<CRecentCase> cases = {
      {"into an empty list", {"", "", "", ""}, "/a", {"/a", "", "", ""}},
      {"pushes the others down", {"/a", "/b", "", ""}, "/c", {"/c", "/a", "/b", ""}},
      {"a full list drops the last", {"/a", "/b", "/c", "/d"}, "/e", {"/e", "/a", "/b", "/c"}},
      {"an entry moves to the front", {"/a", "/b", "/c", "/d"}, "/c", {"/c", "/a", "/b", "/d"}},
      {"the first stays first", {"/a", "/b", "/c", "/d"}, "/a", {"/a", "/b", "/c", "/d"}},
      // The last entry is not searched: it drops out and comes back at the front.
      {"the last comes to the front", {"/a", "/b", "/c", "/d"}, "/d", {"/d", "/a", "/b", "/c"}},
      {"names differ by case", {"/a", "/b", "", ""}, "/A", {"/A", "/a", "/b", ""}},
      {"an empty path changes nothing", {"/a", "", "", ""}, "", {"/a", "", "", ""}},
  };
  for (const CRecentCase& c : cases) {
    // Each row gets its own list of four slots, so no row depends on another. SetEntry puts the
    // paths straight into their slots; only the one Add below may reorder them.
    CRecentFileList list(0, "Recent File List", "File%d", 4);
    for (int i = 0; i < 4; ++i) list.SetEntry(i, c.before[static_cast<size_t>(i)]);
    list.Add(c.added);
    EXPECT_EQ(Entries(list), c.after) << c.name;
  }
}

TEST(RecentFiles, MenuTextsNumberTheEntriesAndDoubleAmpersands) {
  // The single ampersand before the number marks the menu's access key, so an ampersand in the
  // name has to be doubled to show as itself.
  EXPECT_EQ(CRecentFileList::MenuText(1, "Tom & Jerry.pagora"), "&1 Tom && Jerry.pagora");
  // Entry 10 is numbered by its last digit, 0, since an access key is one character. Both
  // ampersands of the name are doubled, which makes four.
  EXPECT_EQ(CRecentFileList::MenuText(10, "a&&b"), "&0 a&&&&b");
}

TEST(RecentFiles, DisplayNamesAreShortNearTheCurrentFolder) {
  // The last argument is the longest display name wanted, 30 characters. Entry 0 has 27 and fits;
  // entry 1 has 49 and must be shortened.
  CRecentFileList list(0, "Recent File List", "File%d", 4, 30);
  list.SetEntry(0, "/home/ann/notes/week.pagora");
  list.SetEntry(1, "/home/ann/a/very/deep/folder/of/notes/week.pagora");
  EXPECT_EQ(list.GetDisplayName(0, "/home/ann/notes", 30), "week.pagora");
  EXPECT_EQ(list.GetDisplayName(0, "/tmp", 30), "/home/ann/notes/week.pagora");
  QString shortened = list.GetDisplayName(1, "/tmp", 30);
  // Leading folders give way to "..." and the file name stays whole. The result has 25 characters;
  // keeping "/folder" as well would make 32, over the limit of 30.
  EXPECT_EQ(shortened, "/.../of/notes/week.pagora");
  EXPECT_LE(shortened.size(), 30);
  // Slot 2 was never set, and an unused slot yields an empty name.
  EXPECT_EQ(list.GetDisplayName(2, "/tmp", 30), "");
}

class RecentFileMenu : public testing_support::UiTest {};

TEST_F(RecentFileMenu, EntriesReplaceThePlaceholderItems) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  // The placeholder stands between two fixed items, so the checks can tell whether the item after
  // it survives the insertion in its place.
  menu.AppendMenu(MF_STRING, 57600, u"&New");
  menu.AppendMenu(MF_STRING, ID_FILE_MRU_FILE1, u"Recent File");
  menu.AppendMenu(MF_STRING, 57665, u"E&xit");

  CRecentFileList list(0, "Recent File List", "File%d", 4);
  // The command state is filled in by hand the way a frame does it for each item: the menu, the
  // item's position and its id.
  CCmdUI item;
  item.m_pMenu = &menu;
  item.m_nIndex = 1;
  item.m_nID = ID_FILE_MRU_FILE1;
  list.UpdateMenu(&item);
  EXPECT_EQ(menu.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED) << "an empty list disables its item";

  list.Add("/srv/Tom & Jerry.pagora");
  list.Add("/srv/b.pagora");
  // UpdateMenu moves the index on as it inserts, so position and id are set again before the
  // second call. One placeholder gives way to two entries: 3 - 1 + 2 = 4 items.
  item.m_nIndex = 1;
  item.m_nID = ID_FILE_MRU_FILE1;
  list.UpdateMenu(&item);
  ASSERT_EQ(menu.GetMenuItemCount(), 4);
  EXPECT_EQ(menu.GetMenuItemID(1), ID_FILE_MRU_FILE1);
  EXPECT_EQ(menu.GetMenuString(1, MF_BYPOSITION), "&1 /srv/b.pagora");
  EXPECT_EQ(menu.GetMenuItemID(2), ID_FILE_MRU_FILE1 + 1);
  EXPECT_EQ(menu.GetMenuString(2, MF_BYPOSITION), "&2 /srv/Tom && Jerry.pagora");
  EXPECT_EQ(menu.GetMenuItemID(3), 57665u);
  // Position 2 is the last inserted entry, so a loop that adds one continues at "E&xit" and does
  // not visit the new entries again.
  EXPECT_EQ(item.m_nIndex, 2u) << "the frame's loop goes on after the inserted items";
}

// An application whose command-state handler for the whole range of recent-file ids keeps the
// File menu's entries current, as the viewer's does; its command handler opens entry id - first.
class CRecentApp : public CWinApp {
 public:
  std::vector<QString> opened;

 protected:
  // The map is tried first, and the base class sees only what the map did not handle. Both the
  // command and the update request for an id come through here, told apart by the code.
  BOOL OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    using Map = CCommandMap<CRecentApp>;
    // The map is static because it holds only ids and member pointers; the object is passed to
    // Dispatch. The range spans four ids, one for each slot that the test asks
    // LoadStdProfileSettings for.
    static const Map map{
        Map::CommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + 3, &CRecentApp::OnOpenRecentFile),
        Map::UpdateRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + 3, &CRecentApp::OnUpdateRecentFileMenu)};
    return map.Dispatch(this, id, code, extra, info) || CWinApp::OnCommandMap(id, code, extra, info);
  }
  // The distance from the first id is the slot: the first id opens slot 0, the next one slot 1.
  // The list must exist by then, so LoadStdProfileSettings has to run before any of these ids
  // arrives.
  void OnOpenRecentFile(UINT id) { opened.push_back((*m_pRecentFileList)[static_cast<int>(id - ID_FILE_MRU_FILE1)]); }
  void OnUpdateRecentFileMenu(CCmdUI* item) { m_pRecentFileList->UpdateMenu(item); }
};

TEST_F(RecentFileMenu, AnUpdateRangeFillsTheMenuWhenItOpensAndTheRangeOpensTheEntries) {
  CRecentApp app;
  app.LoadStdProfileSettings(4);
  // Loading takes in whatever the profile already holds. Clearing the four slots keeps stored
  // paths from changing the item counts below.
  for (int i = 0; i < 4; ++i) app.m_pRecentFileList->SetEntry(i, QString());
  // Each call puts its path at the front, so the files are added in reverse: c, b, a leaves a in
  // slot 0.
  app.AddToRecentFileList("/srv/c.pagora");
  app.AddToRecentFileList("/srv/b.pagora");
  app.AddToRecentFileList("/srv/a.pagora");
  auto* frame = new CFrameWnd();  // frames delete themselves with their window
  ASSERT_TRUE(frame->Create(nullptr, u"Frame", WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 300}));
  CMenu bar, file;
  ASSERT_TRUE(bar.CreateMenu());
  ASSERT_TRUE(file.CreatePopupMenu());
  file.AppendMenu(MF_STRING, ID_FILE_MRU_FILE1, u"Recent File");
  file.AppendMenu(MF_SEPARATOR);
  file.AppendMenu(MF_STRING, 57665, u"E&xit");
  bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.GetSafeHmenu()), u"&File");
  ASSERT_TRUE(frame->SetMenu(&bar));
  for (int open = 0; open < 2; ++open) {  // a second opening replaces the entries, it does not add
    // This is the message a menu sends its owner before it opens. The frame answers it by asking
    // for the state of the popup's items, which leads to OnUpdateRecentFileMenu in the
    // application.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file.GetSafeHmenu()), 0);
    // Three entries, the separator and "E&xit" make five. The fourth slot is empty and gets no
    // item, although its id is in the range.
    ASSERT_EQ(file.GetMenuItemCount(), 5) << open;
    EXPECT_EQ(file.GetMenuString(0, MF_BYPOSITION), "&1 /srv/a.pagora");
    EXPECT_EQ(file.GetMenuString(2, MF_BYPOSITION), "&3 /srv/c.pagora");
    EXPECT_EQ(file.GetMenuItemID(2), ID_FILE_MRU_FILE1 + 2);
    EXPECT_EQ(file.GetMenuState(2, MF_BYPOSITION) & MF_GRAYED, 0u) << "the entries are enabled";
    EXPECT_EQ(file.GetMenuItemID(3), 0u) << "the separator follows";
  }
  // A zero high word marks a command from a menu. The second id of the range maps to slot 1, which
  // holds "/srv/b.pagora".
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_MRU_FILE1 + 1, 0), 0);
  EXPECT_EQ(app.opened, (std::vector<QString>{"/srv/b.pagora"}));
  // The frame is never deleted here, because destroying its window does that; the pointer is dead
  // after this call.
  frame->DestroyWindow();
}

TEST(Profile, ValuesAndTheRecentListLiveUnderTheRegistryKey) {
  CWinApp app("Profile Test Viewer");
  app.SetRegistryKey("Test Maker\\Viewer");
  // With nothing stored, the caller's default comes back. The test therefore needs a profile in
  // which this application has not yet written these values.
  EXPECT_EQ(app.GetProfileInt("Settings", "Zoom", 77), 77u);
  EXPECT_EQ(app.GetProfileString("Settings", "Face", "none"), "none");
  EXPECT_TRUE(app.WriteProfileInt("Settings", "Zoom", 150));
  EXPECT_TRUE(app.WriteProfileString("Settings", "Face", "Liberation Sans"));
  EXPECT_EQ(app.GetProfileInt("Settings", "Zoom", 77), 150u);
  EXPECT_EQ(app.GetProfileString("Settings", "Face"), "Liberation Sans");
  // A null string removes the value instead of storing an empty one, so the next read falls back
  // to its default, "gone".
  EXPECT_TRUE(app.WriteProfileString("Settings", "Face", QString()));
  EXPECT_EQ(app.GetProfileString("Settings", "Face", "gone"), "gone");

  app.LoadStdProfileSettings(4);
  ASSERT_TRUE(app.m_pRecentFileList);
  app.AddToRecentFileList("/x/one.pagora");
  app.AddToRecentFileList("/x/two.pagora");
  // Adding a file changes only the list in memory; this call writes it out. Values are numbered
  // from 1, so File1 is slot 0, the file added last.
  app.SaveStdProfileSettings();
  EXPECT_EQ(app.GetProfileString("Recent File List", "File1"), "/x/two.pagora");
  EXPECT_EQ(app.GetProfileString("Recent File List", "File2"), "/x/one.pagora");

  // The values sit where the framework's scheme puts them.
  HKEY key = nullptr;
  // The path is built from "Software", the registry key, the application's name and the section.
  // Opening it directly checks the layout without going through the profile methods that wrote it.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Test Maker\\Viewer\\Profile Test Viewer\\Recent File List", 0,
                          KEY_READ, &key),
            0);
  RegCloseKey(key);

  // A second object with the same name and registry key shares no memory with the first, so its
  // list can come only from the stored values. Another name or key would lead to another path.
  CWinApp again("Profile Test Viewer");
  again.SetRegistryKey("Test Maker\\Viewer");
  again.LoadStdProfileSettings(4);
  // All four slots are compared: the two that were never filled must come back empty, not
  // disappear.
  EXPECT_EQ(Entries(*again.m_pRecentFileList), (std::vector<QString>{"/x/two.pagora", "/x/one.pagora", "", ""}));
}

// Printer, driver and port default to empty and the splash flag to true, so a row spells out only
// what its switches change.
struct CCommandLineCase {
  const char* text;
  CCommandLineInfo::Command command;
  const char* file;
  const char* printer = "";
  const char* driver = "";
  const char* port = "";
  bool splash = true;
};

TEST(CommandLine, ShellCommandsAndTheirNames) {
  using C = CCommandLineInfo;
  // A leading slash does not make a switch by itself: "/a.pagora" is opened as a file, while
  // "/nonsense" is passed over and the next argument is still the file. Switches may start with a
  // dash and ignore case, as "-P" shows. After "/pt" the names are taken in the order file,
  // printer, driver, port, and those not given stay empty.
  const std::vector<CCommandLineCase> cases = {
      {"", C::FileNew, ""},
      {"/home/ann/week.pagora", C::FileOpen, "/home/ann/week.pagora"},
      {"\"/home/ann/my notes/week.pagora\"", C::FileOpen, "/home/ann/my notes/week.pagora"},
      {"/a.pagora", C::FileOpen, "/a.pagora"},
      {"/p /srv/a.pagora", C::FilePrint, "/srv/a.pagora"},
      {"-P a.pagora", C::FilePrint, "a.pagora"},
      {"/pt \"/srv/a b.pagora\" \"Office Laser\" \"HP PCL\" LPT1:", C::FilePrintTo, "/srv/a b.pagora", "Office Laser",
       "HP PCL", "LPT1:"},
      {"/pt a.pagora Laser", C::FilePrintTo, "a.pagora", "Laser"},
      {"/dde", C::FileDDE, ""},
      {"/Embedding", C::FileNew, "", "", "", "", false},
      {"/Automation a.pagora", C::FileOpen, "a.pagora", "", "", "", false},
      {"/Unregserver", C::AppUnregister, ""},
      {"/Register", C::AppRegister, ""},
      {"/nonsense a.pagora", C::FileOpen, "a.pagora"},
  };
  for (const CCommandLineCase& c : cases) {
    CCommandLineInfo info;
    // Splitting comes first and removes the quotes, so the parser receives "/srv/a b.pagora" as
    // one argument and never looks at spaces.
    platform::ui::ParseCommandLine(info, platform::ui::SplitCommandLine(c.text));
    EXPECT_EQ(info.m_nShellCommand, c.command) << c.text;
    EXPECT_EQ(info.m_strFileName, c.file) << c.text;
    EXPECT_EQ(info.m_strPrinterName, c.printer) << c.text;
    EXPECT_EQ(info.m_strDriverName, c.driver) << c.text;
    EXPECT_EQ(info.m_strPortName, c.port) << c.text;
    EXPECT_EQ(info.m_bShowSplash != FALSE, c.splash) << c.text;
  }
}

TEST(CommandLine, SplitsAsTheSystemDoes) {
  // The literals carry C++ escapes on top of the quoting under test: "a\\\\b" is an a, two
  // backslashes and a b. In the fourth row two backslashes stand before the closing quote; one is
  // kept, the quote ends the argument, and b becomes the next.
  const std::vector<std::pair<const char*, QStringList>> cases = {
      {"a b\tc", {"a", "b", "c"}},
      {"  \"a b\"  c ", {"a b", "c"}},
      {"a\\\\b", {"a\\\\b"}},         // backslashes before no quote stay
      {"\"a\\\\\" b", {"a\\", "b"}},  // 2n backslashes before a quote: n, and the quote ends the part
      {"a\\\"b", {"a\"b"}},           // 2n + 1: n and a literal quote
      {"\"a\"\"b\"", {"a\"b"}},       // "" inside quotes is a quote
      {"\"\"", {""}},                 // an empty quoted argument counts
      {"\"open", {"open"}},           // an unclosed quote runs to the end
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(platform::ui::SplitCommandLine(text), expected) << text;
}

// The viewer's text frame: a hatched border with the handles outside (style 20), handles of 10.
CRectTracker TextFrame(const CRect& r) {
  CRectTracker t(&r, CRectTracker::hatchedBorder | CRectTracker::resizeOutside);
  t.m_nHandleSize = 10;
  return t;
}

TEST(RectTracker, MiddleHandlesNeedRoom) {
  // Along a side, two corner handles and a middle one take 3 x 10 = 30. The middle one appears
  // when at least 5 remain, so 35 is the first size with room. Width decides about the top and
  // bottom handles, height about the left and right ones.
  struct CCase {
    CRect rect;
    UINT mask;
  };
  const std::vector<CCase> cases = {
      {{0, 0, 20, 20}, 0x0F},    // corners only
      {{0, 0, 34, 20}, 0x0F},    // 34 - 30 = 4: not yet room
      {{0, 0, 35, 20}, 0x5F},    // top and bottom
      {{0, 0, 20, 35}, 0xAF},    // left and right
      {{0, 0, 200, 100}, 0xFF},  // all eight
      {{200, 100, 0, 0}, 0xFF},  // an inverted rectangle by its size
  };
  for (const CCase& c : cases)
    EXPECT_EQ(TextFrame(c.rect).GetHandleMask(), c.mask) << c.rect.right << "x" << c.rect.bottom;
}

TEST(RectTracker, HitsFindHandlesBorderAndInside) {
  CRectTracker frame = TextFrame({100, 100, 300, 200});
  CRect truth;
  frame.GetTrueRect(&truth);
  // A handle of 10 overlaps the rectangle's edge by one, so it reaches 9 beyond it: 100 - 9 = 91
  // on the left and 300 + 9 = 309 on the right.
  EXPECT_EQ(truth, CRect(91, 91, 309, 209)) << "border and handles lie outside";
  struct CCase {
    CPoint point;
    int hit;
  };
  // The points lie close to the limits of the true rectangle. The left limit 91 belongs to it, so
  // 90 misses; the right limit 309 is itself outside, as usual for a rectangle, while 307 still
  // hits.
  const std::vector<CCase> cases = {
      {{92, 92}, CRectTracker::hitTopLeft},       {{307, 92}, CRectTracker::hitTopRight},
      {{307, 207}, CRectTracker::hitBottomRight}, {{92, 207}, CRectTracker::hitBottomLeft},
      {{200, 93}, CRectTracker::hitTop},          {{307, 150}, CRectTracker::hitRight},
      {{200, 207}, CRectTracker::hitBottom},      {{93, 150}, CRectTracker::hitLeft},
      {{150, 95}, CRectTracker::hitMiddle},  // the hatched border between handles
      {{200, 150}, CRectTracker::hitMiddle},      {{90, 150}, CRectTracker::hitNothing},
      {{309, 150}, CRectTracker::hitNothing},     {{50, 50}, CRectTracker::hitNothing},
  };
  for (const CCase& c : cases) EXPECT_EQ(frame.HitTest(c.point), c.hit) << c.point.x << "," << c.point.y;

  // Without a hatched border the ring between outside handles is no part of the tracker.
  CRect r(100, 100, 300, 200);
  CRectTracker plain(&r, CRectTracker::solidLine | CRectTracker::resizeOutside);
  plain.m_nHandleSize = 10;
  // The point lies within the reach of the handles but between two of them, and a solid line
  // leaves that ring empty. With the hatched border the same point is hitMiddle.
  EXPECT_EQ(plain.HitTest({150, 95}), CRectTracker::hitNothing);
  EXPECT_EQ(plain.HitTest({150, 99}), CRectTracker::hitMiddle) << "the line itself";
  EXPECT_EQ(plain.HitTest({92, 92}), CRectTracker::hitTopLeft);
  // Inside handles lie within the rectangle.
  CRectTracker inside(&r, CRectTracker::solidLine | CRectTracker::resizeInside);
  // These points are just within the corners of the rectangle, where outside handles would hardly
  // reach. The handle size is left at the tracker's default here.
  EXPECT_EQ(inside.HitTest({101, 101}), CRectTracker::hitTopLeft);
  EXPECT_EQ(inside.HitTest({298, 198}), CRectTracker::hitBottomRight);
}

// Track runs its own message loop and returns only when the drag ends. The tests therefore queue
// the whole drag first and then call Track, which takes the messages from the queue.
class RectTracking : public testing_support::UiTest {
 protected:
  void SetUp() override {
    testing_support::UiTest::SetUp();
    ASSERT_TRUE(window.CreateTopLevel(RECT{50, 50, 650, 450}));
  }
  void TearDown() override {
    // The window goes before the base class tears down, the reverse of SetUp, so it is never left
    // without the environment it was made in.
    window.DestroyWindow();
    testing_support::UiTest::TearDown();
  }
  // Posting matters: a sent message would be handled at once by the window, before Track is
  // listening. The coordinates are relative to the client area, as mouse messages have them.
  void Post(UINT message, int x, int y, WPARAM wParam = 0) {
    ::PostMessageW(window.m_hWnd, message, wParam, MAKELPARAM(x, y));
  }
  testing_support::CRecordingWnd window;
};

TEST_F(RectTracking, HandlesAndTheMiddleMoveTheEdgesTheyHold) {
  struct CCase {
    const char* name;
    CPoint press;
    CPoint release;
    CRect after;
    BOOL changed;
  };
  // A side handle moves one edge along one axis: the right handle goes 40 across and 20 down, and
  // only the right edge changes, 300 + 40 = 340. The corner moves two edges, by -20 and -10. For
  // the left edge the pointer asks for 507, but the smallest width of 4 stops it at 300 - 4 = 296.
  const std::vector<CCase> cases = {
      {"the middle moves all", {200, 150}, {230, 140}, {130, 90, 330, 190}, TRUE},
      {"the right handle", {307, 150}, {347, 170}, {100, 100, 340, 200}, TRUE},
      {"the top-left corner", {92, 92}, {72, 82}, {80, 90, 300, 200}, TRUE},
      {"no move, no change", {200, 150}, {200, 150}, {100, 100, 300, 200}, FALSE},
      // Without inversion an edge dragged past the other stops at the smallest size.
      {"the left edge stops", {93, 150}, {500, 150}, {296, 100, 300, 200}, TRUE},
  };
  for (const CCase& c : cases) {
    CRectTracker frame = TextFrame({100, 100, 300, 200});
    frame.m_sizeMin = CSize(4, 4);
    // The pointer first stops halfway and is released at the end point. The result must follow
    // from the whole distance since the press, not from the last step.
    Post(WM_MOUSEMOVE, (c.press.x + c.release.x) / 2, (c.press.y + c.release.y) / 2);
    Post(WM_LBUTTONUP, c.release.x, c.release.y);
    // The return value tells whether the rectangle changed, not whether the drag was completed: a
    // press and release at one point gives FALSE.
    EXPECT_EQ(frame.Track(&window, c.press), c.changed) << c.name;
    EXPECT_EQ(frame.m_rect, c.after) << c.name;
    // Tracking takes the mouse capture for the drag. If it were still held afterwards, later mouse
    // input would keep going to this window.
    EXPECT_EQ(::GetCapture(), nullptr) << c.name;
    EXPECT_TRUE(platform::ScreenOverlayShapes().empty()) << c.name << ": the outline is erased";
  }
}

// A tracker that notes where the screen overlay shows its outline while it is dragged.
class COutlineWatcher : public CRectTracker {
 public:
  using CRectTracker::CRectTracker;
  std::vector<QRect> outlines;

 protected:
  // The overlay is read during the callback because the outline is gone once Track returns. Each
  // shape becomes its bounding rectangle, so the exact order of its points does not matter.
  void OnChangedRect(const CRect&) override {
    for (const platform::COverlayShape& shape : platform::ScreenOverlayShapes()) {
      QPolygon polygon;
      for (const QPoint& p : shape.points) polygon << p;
      outlines.push_back(polygon.boundingRect());
    }
  }
};

TEST_F(RectTracking, TheOutlineShowsInTheOverlayWhereTheRectangleIsOnTheScreen) {
  CRect r(100, 100, 300, 200);
  COutlineWatcher frame(&r, CRectTracker::hatchedBorder | CRectTracker::resizeOutside);
  frame.m_nHandleSize = 10;
  // The release is at the same point as the move, so the rectangle changes once and one outline is
  // noted. A second entry would mean another change or an old shape still in the overlay.
  Post(WM_MOUSEMOVE, 210, 160);
  Post(WM_LBUTTONUP, 210, 160);
  ASSERT_TRUE(frame.Track(&window, CPoint(200, 150)));
  ASSERT_EQ(frame.outlines.size(), 1u) << "one outline at a time";
  // The overlay uses screen coordinates, the tracker those of the client area, so the client
  // origin is added. The far corner is 309, not 310, because a QRect built from two points
  // includes the second: 300 + 10 - 1.
  POINT origin{0, 0};
  ::ClientToScreen(window.m_hWnd, &origin);
  // The rectangle moved by (10, 10), in screen coordinates; the outline's corners are its edges.
  const QRect expected(QPoint(origin.x + 110, origin.y + 110), QPoint(origin.x + 309, origin.y + 209));
  EXPECT_EQ(frame.outlines[0], expected);
  EXPECT_TRUE(platform::ScreenOverlayShapes().empty());
}

TEST_F(RectTracking, EscapeAndTheRightButtonCancel) {
  for (UINT cancel : {static_cast<UINT>(WM_KEYDOWN), static_cast<UINT>(WM_RBUTTONDOWN)}) {
    CRectTracker frame = TextFrame({100, 100, 300, 200});
    // The move comes before the cancel, so the rectangle has already been dragged by (60, 30) when
    // the drag is given up, and Track must bring the old one back.
    Post(WM_MOUSEMOVE, 260, 180);
    if (cancel == WM_KEYDOWN)
      ::PostMessageW(window.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    else
      Post(WM_RBUTTONDOWN, 260, 180);
    EXPECT_FALSE(frame.Track(&window, CPoint(200, 150)));
    EXPECT_EQ(frame.m_rect, CRect(100, 100, 300, 200));
  }
  CRectTracker missed = TextFrame({100, 100, 300, 200});
  // No message is queued for this call, so Track has to return from the hit test alone; entering
  // its loop would leave it waiting.
  EXPECT_FALSE(missed.Track(&window, CPoint(10, 10))) << "a press beside the tracker tracks nothing";
}

TEST_F(RectTracking, ARubberBandSpansThePressAndTheRelease) {
  CRectTracker band;
  // The pointer first goes to the lower right of the press and is then released at its upper left.
  // The band crosses over its starting point, and the smaller coordinates must still end up as
  // left and top.
  Post(WM_MOUSEMOVE, 150, 120);
  Post(WM_LBUTTONUP, 40, 30);
  EXPECT_TRUE(band.TrackRubberBand(&window, CPoint(100, 80)));
  EXPECT_EQ(band.m_rect, CRect(40, 30, 100, 80)) << "dragged up and left, normalised";
}

// A parent that records the tab control's notifications and may refuse a change.
class CTabParent : public testing_support::CRecordingWnd {
 public:
  std::vector<UINT> codes;
  bool refuse = false;

 protected:
  // Returning TRUE says the notification was handled, and the answer travels in *result. A nonzero
  // answer to TCN_SELCHANGING forbids the change; other codes get 0.
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    auto* h = reinterpret_cast<NMHDR*>(lParam);
    // The code is noted before the answer is given, so a refused change leaves its TCN_SELCHANGING
    // in the list.
    codes.push_back(h->code);
    *result = h->code == TCN_SELCHANGING && refuse;
    return TRUE;
  }
};

class TabControl : public testing_support::UiTest {};

TEST_F(TabControl, ItemsSelectionAndTheParentsConsent) {
  CTabParent parent;
  ASSERT_TRUE(parent.CreateTopLevel());
  CTabCtrl tab;
  ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 310, 210}, &parent, 77));
  // Without items there is no selection, which is reported as -1.
  EXPECT_EQ(tab.GetCurSel(), -1);
  EXPECT_EQ(tab.InsertItem(0, "&Description"), 0);
  EXPECT_EQ(tab.InsertItem(5, "Licence"), 1) << "past the end: appended";
  // Inserting in the middle moves the later items up: the order is now Description, Legal,
  // Licence, with Licence at 2.
  EXPECT_EQ(tab.InsertItem(1, "Legal"), 1);
  EXPECT_EQ(tab.GetItemCount(), 3);
  EXPECT_EQ(tab.GetCurSel(), 0) << "the first item is selected";
  TCITEMW item;
  // The mask says which members count. Text and value are both set here; the read further down
  // asks for the value alone and so needs no text buffer.
  item.mask = TCIF_TEXT | TCIF_PARAM;
  // pszText is a pointer to writable characters, so the text sits in a string that outlives the
  // SetItem call.
  std::u16string text = u"Intellectual Property";
  item.pszText = text.data();
  item.lParam = 42;
  EXPECT_TRUE(tab.SetItem(1, &item));
  EXPECT_EQ(tab.GetItemText(1), "Intellectual Property");
  EXPECT_EQ(tab.GetItemText(2), "Licence");
  TCITEMW read;
  read.mask = TCIF_PARAM;
  EXPECT_TRUE(tab.GetItem(1, &read));
  EXPECT_EQ(read.lParam, 42);
  // Three items have the indexes 0 to 2, so 3 is refused; unlike InsertItem, SetItem does not
  // append.
  EXPECT_FALSE(tab.SetItem(3, &item));

  // The result is the previous selection, item 0, not the new one.
  EXPECT_EQ(tab.SetCurSel(2), 0);
  EXPECT_TRUE(parent.codes.empty()) << "TCM_SETCURSEL tells nobody";
  // Setting the focus asks the parent first and reports the change afterwards; SetCurSel above
  // does neither.
  tab.SetCurFocus(1);
  EXPECT_EQ(parent.codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  EXPECT_EQ(tab.GetCurSel(), 1);
  parent.codes.clear();
  parent.refuse = true;
  tab.SetCurFocus(0);
  EXPECT_EQ(parent.codes, (std::vector<UINT>{TCN_SELCHANGING}));
  EXPECT_EQ(tab.GetCurSel(), 1) << "the parent kept the selection";

  // FALSE turns the control's rectangle into the display area and TRUE goes the other way, so the
  // two calls in a row must give back the starting rectangle.
  RECT area{0, 0, 300, 200};
  tab.AdjustRect(FALSE, &area);
  EXPECT_GT(area.top, 15) << "the row of tabs is above the display area";
  RECT back = area;
  tab.AdjustRect(TRUE, &back);
  EXPECT_EQ(CRect(back), CRect(0, 0, 300, 200));
  // A click on a tab asks the parent as TCM_SETCURFOCUS does.
  parent.refuse = false;
  parent.codes.clear();
  RECT third;
  ASSERT_TRUE(tab.GetItemRect(2, &third));
  testing_support::Click(WidgetOf(tab.m_hWnd), QPoint((third.left + third.right) / 2, (third.top + third.bottom) / 2));
  EXPECT_EQ(parent.codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  EXPECT_EQ(tab.GetCurSel(), 2);
  // Item 1 is selected so that deleting item 0 shifts it: the index drops from 1 to 0 while the
  // same tab stays selected.
  tab.SetCurSel(1);

  EXPECT_TRUE(tab.DeleteItem(0));
  EXPECT_EQ(tab.GetCurSel(), 0) << "the selection follows its item";
  EXPECT_EQ(tab.GetItemText(0), "Intellectual Property");
  parent.DestroyWindow();
}

// A page that records what the sheet asks of it.
class CRecordingPage : public CPropertyPage {
 public:
  CRecordingPage(const char16_t* caption, short cx, short cy, std::vector<std::string>* log)
      : CPropertyPage(Template(caption, cx, cy)), m_log(log), m_name(QString::fromUtf16(caption).toStdString()) {}
  bool keep = false;  // refuses to be left

  BOOL OnInitDialog() override {
    Note("init");
    return TRUE;
  }
  BOOL OnSetActive() override {
    Note("active");
    return TRUE;
  }
  // The attempt is noted even when it is refused, so one refusal and a later success show as two
  // "leave" entries.
  BOOL OnKillActive() override {
    Note("leave");
    return !keep;
  }
  void OnOK() override { Note("ok"); }
  void OnCancel() override { Note("cancel"); }

 private:
  // The function is static because it runs while the base class is being constructed, before this
  // object's own members exist. Sizes are in dialog units, not pixels.
  static platform::ui::CDialogTemplate Template(const char16_t* caption, short cx, short cy) {
    platform::ui::CDialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.caption = caption;
    t.fontFace = u"MS Shell Dlg";
    t.cx = cx;
    t.cy = cy;
    platform::ui::CDialogItem edit;
    edit.id = 1007;
    edit.className = u"EDIT";
    edit.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    edit.x = 7;
    edit.y = 7;
    edit.cx = 100;
    edit.cy = 12;
    t.items.push_back(edit);
    return t;
  }
  void Note(const char* what) { m_log->push_back(m_name + ":" + what); }
  std::vector<std::string>* m_log;
  std::string m_name;
};

class PropertySheet : public testing_support::UiTest {};

TEST_F(PropertySheet, NamedPagesAreMadeWhenShownAndAskedBeforeTheyAreLeft) {
  std::vector<std::string> log;
  CRecordingPage description(u"Description", 200, 120, &log);
  CRecordingPage legal(u"Legal", 250, 100, &log);
  CRecordingPage support(u"Support", 180, 150, &log);
  // The flag is added to those already set. Without it pszTitle is ignored and the tab shows the
  // template's caption, "Support".
  support.m_psp.dwFlags |= PSP_USETITLE;
  support.m_psp.pszTitle = u"Technical Support";
  CPropertySheet sheet("About");
  sheet.AddPage(&description);
  sheet.AddPage(&legal);
  sheet.AddPage(&support);
  EXPECT_EQ(sheet.GetPageCount(), 3);

  platform::ui::CUiScript script;
  // The script is registered before DoModal, which blocks; it runs once the sheet is open, and its
  // checks work on the live dialog.
  script.Dialog([&](HWND dialog) -> INT_PTR {
    CTabCtrl* tab = sheet.GetTabControl();
    EXPECT_TRUE(tab);
    // An ASSERT cannot be used in a lambda that returns a value, so the missing tab is handled by
    // hand: the sheet is cancelled before the pointer is used.
    if (!tab) return IDCANCEL;
    EXPECT_EQ(tab->GetItemCount(), 3);
    EXPECT_EQ(tab->GetItemText(0), "Description");
    EXPECT_EQ(tab->GetItemText(2), "Technical Support") << "the page's own title";
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(description.m_hWnd);
    EXPECT_FALSE(legal.m_hWnd) << "a page is made when first shown";
    EXPECT_TRUE(::GetDlgItem(dialog, ID_APPLY_NOW));

    // The sheet holds its largest page: 250 units wide, 150 high.
    RECT largest{0, 0, 250, 150};
    ::MapDialogRect(dialog, &largest);
    // Description's own template is only 200 by 120, so it must have been stretched to the sheet's
    // area, whose width comes from Legal and whose height from Support.
    RECT page;
    description.GetClientRect(&page);
    EXPECT_GE(page.right, largest.right);
    EXPECT_GE(page.bottom, largest.bottom);

    tab->SetCurFocus(1);  // as a click on the tab does
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_TRUE(legal.GetStyle() & WS_VISIBLE) << "shown (the scripted sheet itself is not)";
    EXPECT_FALSE(description.GetStyle() & WS_VISIBLE);
    legal.keep = true;
    tab->SetCurFocus(0);
    EXPECT_EQ(sheet.GetActiveIndex(), 1) << "the page refused to be left";
    EXPECT_EQ(tab->GetCurSel(), 1);
    // The refusal must be lifted first, since SetActivePage asks the current page just as a click
    // does.
    legal.keep = false;
    EXPECT_TRUE(sheet.SetActivePage(&description));
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
    return IDCANCEL;  // not used: OK ended the sheet
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  // Legal is asked twice, once refusing and once agreeing. Description becomes active again
  // without a second "init", because its window is kept while the sheet is open. OK asks the
  // active page first, and then OnOK reaches the made pages in page order.
  EXPECT_EQ(log, (std::vector<std::string>{"Description:init", "Description:active", "Description:leave", "Legal:init",
                                           "Legal:active", "Legal:leave", "Legal:leave", "Description:active",
                                           "Description:leave", "Description:ok", "Legal:ok"}))
      << "the support page was never shown: no OnOK";
}

TEST_F(PropertySheet, CancelReachesTheMadePagesAndTheStartPageIsShownFirst) {
  std::vector<std::string> log;
  CRecordingPage one(u"One", 100, 60, &log);
  CRecordingPage two(u"Two", 100, 60, &log);
  // The last argument is the index of the start page, so Two opens first and One is never made.
  CPropertySheet sheet("Sheet", nullptr, 1);
  sheet.AddPage(&one);
  sheet.AddPage(&two);
  platform::ui::CUiScript script;
  script.Dialog([&](HWND dialog) -> INT_PTR {
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // This answer differs from the expected IDCANCEL on purpose: the result must come from the
    // Cancel command, which ended the sheet before the lambda returned.
    return IDOK;
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  // Cancel does not ask the active page for permission to leave, so there is no "Two:leave", and
  // One has no window to be told.
  EXPECT_EQ(log, (std::vector<std::string>{"Two:init", "Two:active", "Two:cancel"}));
  // The sheet runs again with fresh page windows.
  log.clear();
  // A script answers one dialog, so the second run needs its own. A new "Two:init" shows that the
  // page's window was made again.
  script.Dialog([&](HWND) -> INT_PTR {
    CTabCtrl* tab = sheet.GetTabControl();
    EXPECT_TRUE(tab && tab->GetItemCount() == 2);
    return IDOK;
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(log, (std::vector<std::string>{"Two:init", "Two:active"}))
      << "a scripted answer ends the sheet as the system ends a dialog, without OnOK";
  CPropertySheet empty("Empty");
  // No script is waiting, so the call has to fail before any dialog opens.
  EXPECT_EQ(empty.DoModal(), -1) << "a sheet without pages does not open";
}

// The properties dialog's template: built in memory, 26 bytes, no items and no font, 4000 x 400
// dialog units; a dialog procedure sizes it afterwards.
INT_PTR RecordInit(HWND dialog, UINT message, WPARAM, LPARAM param) {
  // The caller passes the address of its window handle as the creation parameter, and it arrives
  // only with WM_INITDIALOG. For other messages lParam means something else and must not be
  // written through; FALSE leaves them to the default handling.
  if (message != WM_INITDIALOG) return FALSE;
  *reinterpret_cast<HWND*>(param) = dialog;
  return TRUE;
}

TEST_F(PropertySheet, AnInMemoryTemplateWithoutItemsRunsModally) {
  // A dialog template must start on a four-byte boundary, which a plain byte array does not
  // promise. The zeros after the header serve as the menu, class and title fields.
  alignas(4) unsigned char bytes[26] = {};
  DLGTEMPLATE head{WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 50, 50, 4000, 400};
  ASSERT_EQ(head.style, 0x90C80080u);
  std::memcpy(bytes, &head, sizeof head);  // then no menu, the default class and an empty title
  HWND seen = nullptr;
  platform::ui::CUiScript script;
  script.Dialog([&](HWND dialog) -> INT_PTR {
    RECT r{0, 0, 4000, 400};
    ::MapDialogRect(dialog, &r);
    // Four horizontal units are one average character width, so 4000 units exceed 4000 pixels just
    // when that width is more than 4 pixels.
    EXPECT_GT(r.right, 4000) << "dialog units in pixels of the stand-in for the system's dialog font";
    return IDOK;
  });
  // The address of seen may be passed because the call is modal and returns only after the dialog
  // has ended.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes), nullptr, &RecordInit,
                                    reinterpret_cast<LPARAM>(&seen)),
            IDOK);
  EXPECT_NE(seen, nullptr);
}

}  // namespace
