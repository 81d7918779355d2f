// The application object's framework pieces: the recent-file list and its menu, the profile and
// the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/command_line.h"
#include "platform/ui/menu.h"
#include "platform/ui/rect_tracker.h"
#include "platform/ui/recent_files.h"
#include "platform/win/gdi.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "support/ui_test.h"

namespace {

using platform::WStr;

std::vector<QString> Entries(const CRecentFileList& list) {
  std::vector<QString> v;
  for (int i = 0; i < list.GetSize(); ++i) v.push_back(list[i]);
  return v;
}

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
    CRecentFileList list(0, "Recent File List", "File%d", 4);
    for (int i = 0; i < 4; ++i) list.SetEntry(i, c.before[static_cast<size_t>(i)]);
    list.Add(c.added);
    EXPECT_EQ(Entries(list), c.after) << c.name;
  }
}

TEST(RecentFiles, MenuTextsNumberTheEntriesAndDoubleAmpersands) {
  EXPECT_EQ(CRecentFileList::MenuText(1, "Tom & Jerry.pagora"), "&1 Tom && Jerry.pagora");
  EXPECT_EQ(CRecentFileList::MenuText(10, "a&&b"), "&0 a&&&&b");
}

TEST(RecentFiles, DisplayNamesAreShortNearTheCurrentFolder) {
  CRecentFileList list(0, "Recent File List", "File%d", 4, 30);
  list.SetEntry(0, "/home/ann/notes/week.pagora");
  list.SetEntry(1, "/home/ann/a/very/deep/folder/of/notes/week.pagora");
  EXPECT_EQ(list.GetDisplayName(0, "/home/ann/notes", 30), "week.pagora");
  EXPECT_EQ(list.GetDisplayName(0, "/tmp", 30), "/home/ann/notes/week.pagora");
  QString shortened = list.GetDisplayName(1, "/tmp", 30);
  EXPECT_EQ(shortened, "/.../of/notes/week.pagora");
  EXPECT_LE(shortened.size(), 30);
  EXPECT_EQ(list.GetDisplayName(2, "/tmp", 30), "");
}

class RecentFileMenu : public testing_support::UiTest {};

TEST_F(RecentFileMenu, EntriesReplaceThePlaceholderItems) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 57600, u"&New");
  menu.AppendMenu(MF_STRING, ID_FILE_MRU_FILE1, u"Recent File");
  menu.AppendMenu(MF_STRING, 57665, u"E&xit");

  CRecentFileList list(0, "Recent File List", "File%d", 4);
  CCmdUI item;
  item.m_pMenu = &menu;
  item.m_nIndex = 1;
  item.m_nID = ID_FILE_MRU_FILE1;
  list.UpdateMenu(&item);
  EXPECT_EQ(menu.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED) << "an empty list disables its item";

  list.Add("/srv/Tom & Jerry.pagora");
  list.Add("/srv/b.pagora");
  item.m_nIndex = 1;
  item.m_nID = ID_FILE_MRU_FILE1;
  list.UpdateMenu(&item);
  ASSERT_EQ(menu.GetMenuItemCount(), 4);
  EXPECT_EQ(menu.GetMenuItemID(1), ID_FILE_MRU_FILE1);
  EXPECT_EQ(menu.GetMenuString(1, MF_BYPOSITION), "&1 /srv/b.pagora");
  EXPECT_EQ(menu.GetMenuItemID(2), ID_FILE_MRU_FILE1 + 1);
  EXPECT_EQ(menu.GetMenuString(2, MF_BYPOSITION), "&2 /srv/Tom && Jerry.pagora");
  EXPECT_EQ(menu.GetMenuItemID(3), 57665u);
  EXPECT_EQ(item.m_nIndex, 2u) << "the frame's loop goes on after the inserted items";
}

TEST(Profile, ValuesAndTheRecentListLiveUnderTheRegistryKey) {
  CWinApp app("Profile Test Viewer");
  app.SetRegistryKey("Test Maker\\Viewer");
  EXPECT_EQ(app.GetProfileInt("Settings", "Zoom", 77), 77u);
  EXPECT_EQ(app.GetProfileString("Settings", "Face", "none"), "none");
  EXPECT_TRUE(app.WriteProfileInt("Settings", "Zoom", 150));
  EXPECT_TRUE(app.WriteProfileString("Settings", "Face", "Liberation Sans"));
  EXPECT_EQ(app.GetProfileInt("Settings", "Zoom", 77), 150u);
  EXPECT_EQ(app.GetProfileString("Settings", "Face"), "Liberation Sans");
  EXPECT_TRUE(app.WriteProfileString("Settings", "Face", QString()));
  EXPECT_EQ(app.GetProfileString("Settings", "Face", "gone"), "gone");

  app.LoadStdProfileSettings(4);
  ASSERT_TRUE(app.m_pRecentFileList);
  app.AddToRecentFileList("/x/one.pagora");
  app.AddToRecentFileList("/x/two.pagora");
  app.SaveStdProfileSettings();
  EXPECT_EQ(app.GetProfileString("Recent File List", "File1"), "/x/two.pagora");
  EXPECT_EQ(app.GetProfileString("Recent File List", "File2"), "/x/one.pagora");

  // The values sit where the framework's scheme puts them.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Test Maker\\Viewer\\Profile Test Viewer\\Recent File List", 0,
                          KEY_READ, &key),
            0);
  RegCloseKey(key);

  CWinApp again("Profile Test Viewer");
  again.SetRegistryKey("Test Maker\\Viewer");
  again.LoadStdProfileSettings(4);
  EXPECT_EQ(Entries(*again.m_pRecentFileList), (std::vector<QString>{"/x/two.pagora", "/x/one.pagora", "", ""}));
}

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
  const std::vector<std::pair<const char*, QStringList>> cases = {
      {"a b\tc", {"a", "b", "c"}},
      {"  \"a b\"  c ", {"a b", "c"}},
      {"a\\\\b", {"a\\\\b"}},          // backslashes before no quote stay
      {"\"a\\\\\" b", {"a\\", "b"}},   // 2n backslashes before a quote: n, and the quote ends the part
      {"a\\\"b", {"a\"b"}},            // 2n + 1: n and a literal quote
      {"\"a\"\"b\"", {"a\"b"}},        // "" inside quotes is a quote
      {"\"\"", {""}},                  // an empty quoted argument counts
      {"\"open", {"open"}},            // an unclosed quote runs to the end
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
  for (const CCase& c : cases) EXPECT_EQ(TextFrame(c.rect).GetHandleMask(), c.mask) << c.rect.right << "x" << c.rect.bottom;
}

TEST(RectTracker, HitsFindHandlesBorderAndInside) {
  CRectTracker frame = TextFrame({100, 100, 300, 200});
  CRect truth;
  frame.GetTrueRect(&truth);
  EXPECT_EQ(truth, CRect(91, 91, 309, 209)) << "border and handles lie outside";
  struct CCase {
    CPoint point;
    int hit;
  };
  const std::vector<CCase> cases = {
      {{92, 92}, CRectTracker::hitTopLeft},      {{307, 92}, CRectTracker::hitTopRight},
      {{307, 207}, CRectTracker::hitBottomRight}, {{92, 207}, CRectTracker::hitBottomLeft},
      {{200, 93}, CRectTracker::hitTop},          {{307, 150}, CRectTracker::hitRight},
      {{200, 207}, CRectTracker::hitBottom},      {{93, 150}, CRectTracker::hitLeft},
      {{150, 95}, CRectTracker::hitMiddle},       // the hatched border between handles
      {{200, 150}, CRectTracker::hitMiddle},      {{90, 150}, CRectTracker::hitNothing},
      {{309, 150}, CRectTracker::hitNothing},     {{50, 50}, CRectTracker::hitNothing},
  };
  for (const CCase& c : cases) EXPECT_EQ(frame.HitTest(c.point), c.hit) << c.point.x << "," << c.point.y;

  // Without a hatched border the ring between outside handles is no part of the tracker.
  CRect r(100, 100, 300, 200);
  CRectTracker plain(&r, CRectTracker::solidLine | CRectTracker::resizeOutside);
  plain.m_nHandleSize = 10;
  EXPECT_EQ(plain.HitTest({150, 95}), CRectTracker::hitNothing);
  EXPECT_EQ(plain.HitTest({150, 99}), CRectTracker::hitMiddle) << "the line itself";
  EXPECT_EQ(plain.HitTest({92, 92}), CRectTracker::hitTopLeft);
  // Inside handles lie within the rectangle.
  CRectTracker inside(&r, CRectTracker::solidLine | CRectTracker::resizeInside);
  EXPECT_EQ(inside.HitTest({101, 101}), CRectTracker::hitTopLeft);
  EXPECT_EQ(inside.HitTest({298, 198}), CRectTracker::hitBottomRight);
}

class RectTracking : public testing_support::UiTest {
 protected:
  void SetUp() override {
    testing_support::UiTest::SetUp();
    ASSERT_TRUE(window.CreateTopLevel(RECT{50, 50, 650, 450}));
  }
  void TearDown() override {
    window.DestroyWindow();
    testing_support::UiTest::TearDown();
  }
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
    Post(WM_MOUSEMOVE, (c.press.x + c.release.x) / 2, (c.press.y + c.release.y) / 2);
    Post(WM_LBUTTONUP, c.release.x, c.release.y);
    EXPECT_EQ(frame.Track(&window, c.press), c.changed) << c.name;
    EXPECT_EQ(frame.m_rect, c.after) << c.name;
    EXPECT_EQ(::GetCapture(), nullptr) << c.name;
    EXPECT_TRUE(platform::ScreenOverlayShapes().empty()) << c.name << ": the outline is erased";
  }
}

TEST_F(RectTracking, EscapeAndTheRightButtonCancel) {
  for (UINT cancel : {static_cast<UINT>(WM_KEYDOWN), static_cast<UINT>(WM_RBUTTONDOWN)}) {
    CRectTracker frame = TextFrame({100, 100, 300, 200});
    Post(WM_MOUSEMOVE, 260, 180);
    if (cancel == WM_KEYDOWN)
      ::PostMessageW(window.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    else
      Post(WM_RBUTTONDOWN, 260, 180);
    EXPECT_FALSE(frame.Track(&window, CPoint(200, 150)));
    EXPECT_EQ(frame.m_rect, CRect(100, 100, 300, 200));
  }
  CRectTracker missed = TextFrame({100, 100, 300, 200});
  EXPECT_FALSE(missed.Track(&window, CPoint(10, 10))) << "a press beside the tracker tracks nothing";
}

TEST_F(RectTracking, ARubberBandSpansThePressAndTheRelease) {
  CRectTracker band;
  Post(WM_MOUSEMOVE, 150, 120);
  Post(WM_LBUTTONUP, 40, 30);
  EXPECT_TRUE(band.TrackRubberBand(&window, CPoint(100, 80)));
  EXPECT_EQ(band.m_rect, CRect(40, 30, 100, 80)) << "dragged up and left, normalised";
}

}  // namespace
