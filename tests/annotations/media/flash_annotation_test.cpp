// The Flash object against a recording container: input in movie coordinates, player commands,
// the title bar and frame, hit codes of the live area, and the host-component signals.
#include "annotations/media/flash_annotation.h"

#include <QFile>
#include <QTemporaryDir>

#include "annotations/annotation_props.h"
#include "annotations/media/flash_test_support.h"
#include "core/zd/zd_graphics.h"
#include "fakes/platform_services_fake.h"
#include "fakes/recording_graphics_context.h"
#include "page/interfaces/redraw_advise.h"

namespace {
using namespace flash_test;

// Adds nothing to FlashTest beyond the suite name. The tests share one pattern: build an object,
// clear the container's log of call strings, act on the object, then compare the log, where order
// counts as much as content.
class FlashObject : public FlashTest {};

// Each row sends one input and compares the text the container logged: message number, first
// value, then the point. Mouse and focus points lose the movie's corner and are scaled by the
// zoom, so a move to (150, 100) at zoom 1 arrives as 50,0. Right-button points and key values skip
// that mapping.
TEST_F(FlashObject, InputReachesThePlayerInMovieCoordinates) {
  Object o = Movie(100, 100, 200, 150);
  CoAnnotationFlash* f = Flash(o);
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string logged;
  } cases[] = {
      // (110, 120) is 10, 20 into the movie; at zoom 2 that is 20, 40 pixels.
      {"focus", [f] { f->SetFocus(true, 110, 120, 2); }, "Message 6 2 20,40"},
      {"blur", [f] { f->SetFocus(false, 110, 120, 2); }, "Message 6 0 20,40"},
      {"left down", [f] { f->OnLeftButtonDown(1, 110, 120, 2); }, "Message 513 1 20,40"},
      {"move", [f] { f->OnMouseMove(0, 150, 100, 1); }, "Message 512 0 50,0"},
      {"left up", [f] { f->OnLeftButtonUp(0, 110, 120, 2); }, "Message 514 0 20,40"},
      {"right down as given", [f] { f->OnRightButtonDown(2, 7, 9); }, "Message 516 2 7,9"},
      {"right up as given", [f] { f->OnRightButtonUp(0, 7, 9); }, "Message 517 0 7,9"},
      {"key down", [f] { f->OnKeyDown(65, 30); }, "Message 256 65 30,0"},
      {"char packs the two values", [f] { f->OnChar(3, 4, 97); }, "Message 258 97 3,4"},
      {"key up", [f] { f->OnKeyUp(65, 30); }, "Message 257 65 30,0"},
  };
  for (const Case& c : cases) {
    // Calls logged while the object was built, or by the row before, would otherwise be taken for
    // this row's answer.
    Container(o).calls.clear();
    c.call();
    // A fatal check, because front() on an empty log is undefined behaviour.
    ASSERT_FALSE(Container(o).calls.empty()) << c.name;
    // Only the first call is compared, so an input may cause further calls without failing its
    // row.
    EXPECT_EQ(Container(o).calls.front(), c.logged) << c.name;
  }
  // Clicks mark the object as changed by the user; writing it clears the mark.
  EXPECT_TRUE(f->GetChangedFlag());
  // Called for its side effect on the changed mark; the text it returns is not needed.
  Write(o);
  EXPECT_FALSE(f->GetChangedFlag());
}

TEST_F(FlashObject, EmptyFrameMapsThroughTheUnitRectangle) {
  Object o = Movie(0, 0, 0, 0);
  CoAnnotationFlash* f = Flash(o);
  // Sets the empty frame on the object itself, since an element read with a zero size comes back
  // 64 wide and high, as the element tests show.
  f->SetRect(0, 0, 0, 0);
  Container(o).calls.clear();
  f->OnLeftButtonDown(0, 0.5f, 0.5f, 4);
  // With no width or height to scale by, the point still maps by zoom alone: 0.5 * 4 = 2 on both
  // axes.
  EXPECT_EQ(Container(o).calls.front(), "Message 513 0 2,2");
}

TEST_F(FlashObject, PlayerCommands) {
  Object o = Movie();
  CoAnnotationFlash* f = Flash(o);
  // The position in this list is the command number, so a new command must go in at its own index.
  // Command 0 is the one that makes two calls, and 8 and 9 differ only in the flag value they
  // send.
  const std::vector<std::vector<std::string>> expected = {{"Message 516 2 300,300", "SetMenu"},
                                                          {"Deactivate"},
                                                          {"Play"},
                                                          {"Rewind"},
                                                          {"Forward"},
                                                          {"Back"},
                                                          {"ToggleLoop"},
                                                          {"Activate"},
                                                          {"SetFlag 1"},
                                                          {"SetFlag 0"}};
  for (LONG command = 0; command < 10; ++command) {
    Container(o).calls.clear();
    // The command number itself is the result, whether or not the container was called.
    EXPECT_EQ(f->ExecutePlayerCommand(command), command);
    EXPECT_EQ(Container(o).calls, expected[static_cast<size_t>(command)]) << command;
  }
  Container(o).calls.clear();
  // A number outside the known commands is still returned unchanged, but nothing reaches the
  // container.
  EXPECT_EQ(f->ExecutePlayerCommand(12), 12);
  EXPECT_TRUE(Container(o).calls.empty());

  // The selection menu asks the player's state through properties 39 and 40.
  Container(o).playing = true;
  // Both values are read through GetProperty, the way a caller without the Flash type would. The
  // test switches on only the container's playing state, so a mix-up of the two properties would
  // show.
  CBoolProp playing(ANNPROP_FLASH_STATE_39), looping(ANNPROP_FLASH_STATE_40);
  o->GetProperty(playing);
  o->GetProperty(looping);
  EXPECT_TRUE(playing.Value());
  EXPECT_FALSE(looping.Value());
}

// The movie opens when the page first shows the object, once however often it is shown again.
TEST_F(FlashObject, ActivationOpensTheMovieOnceAndShutdownReachesTheContainer) {
  Object o = Movie();
  CoAnnotationFlash* f = Flash(o);
  // Counts the redraw requests that get through to the page. It is declared after the object and
  // so destroyed before it, which is why the object must have stopped using it by the end of the
  // test.
  struct Advise : IRedrawAdvise {
    void RedrawObject(LONG) override { ++count; }
    int count = 0;
  } advise;
  Container(o).calls.clear();
  f->SetActive(&advise);
  // The second call must add a plain "Activate" and no second "OpenMovie", which gives three log
  // entries in all.
  f->SetActive(&advise);
  const std::vector<std::string>& calls = Container(o).calls;
  ASSERT_EQ(calls.size(), 3u);
  // rfind with position 0 can match only at the start, so a result of 0 means the call begins with
  // this text. The full path is left open, and the next check looks for the file name alone.
  EXPECT_EQ(calls[0].rfind("OpenMovie ", 0), 0u) << calls[0];
  EXPECT_NE(calls[0].find("movie.swf"), std::string::npos) << calls[0];
  EXPECT_EQ(calls[1], "Activate");
  EXPECT_EQ(calls[2], "Activate");
  Container(o).calls.clear();
  f->RequestRedraw(0, 0);
  o->StopActiveContent();
  // Made after the active content was stopped, so it must not be counted; only the request before
  // the stop is, hence the count of 1.
  f->RequestRedraw(0, 0);
  f->Shutdown();
  EXPECT_EQ(advise.count, 1);
  // The whole sequence is compared, so order matters: the container is unregistered and
  // deactivated before it is detached from its parent.
  EXPECT_EQ(Container(o).calls, (std::vector<std::string>{"Deactivate", "Unregister", "Deactivate", "DetachParent"}));
}

TEST_F(FlashObject, TitleBarAndFrame) {
  Object o = Movie(100, 100, 200, 150);
  CoAnnotationFlash* f = Flash(o);
  // The title bar is found only when the menu handle bit is asked together with the body bit; the
  // pair of checks below shows both cases at one point, y = 80, which lies inside the bar's 72 to
  // 96.
  const DWORD menuAndBody = HIT_MENU_HANDLE | HIT_BODY;
  // The bar lies above the movie: at zoom 1 from y = 100 - 28 + 5 - 5 = 72, 24 high.
  EXPECT_EQ(o->HitTestBody(150, 80, 1, menuAndBody), HIT_BODY);
  EXPECT_EQ(o->HitTestBody(150, 80, 1, HIT_BODY), HIT_NONE);

  // Drawing the selection announces the focus once until it is lost.
  CPlatformServicesFake services;
  ZDBitmap target(400, 400);
  ZDGraphicsContext context(&target);
  Container(o).calls.clear();
  // The two draws in a row log a single "Selected". AnnounceFocusLost resets that state, so the
  // third draw announces it again.
  o->DrawSelection(&context, 1, 0xFF, true);
  o->DrawSelection(&context, 1, 0xFF, true);
  f->AnnounceFocusLost();
  o->DrawSelection(&context, 1, 0xFF, true);
  EXPECT_EQ(Container(o).calls, (std::vector<std::string>{"Selected", "Unselected", "Selected"}));

  // A borderless movie has no bar, frame or handles.
  f->SetWindowType("borderless");
  EXPECT_FALSE(f->ApplyWindowType());
  EXPECT_FALSE(f->IsFrameEnabled());
  EXPECT_EQ(f->TitleBarHeight(), 0);
  // The same point and flags that hit the bar at the start of the test, so the change of window
  // type alone explains the miss.
  EXPECT_EQ(o->HitTestBody(150, 80, 1, menuAndBody), HIT_NONE);
  // The point lies 5 outside the movie's bottom-right corner at (300, 250), and all handle bits
  // are asked, so no handle of any kind may answer there.
  EXPECT_EQ(o->HitTestHandles(305, 255, 1, 0xFFFF), HIT_NONE);

  // A protected one is locked.
  Object locked = Movie();
  Flash(locked)->SetWindowType("protected");
  // The type is set first and then applied; the lock flags are read only after both steps.
  Flash(locked)->ApplyWindowType();
  CLongProp lock(ANNPROP_LOCK_FLAGS);
  locked->GetProperty(lock);
  // 62 is 2 + 4 + 8 + 16 + 32: the lowest bit stays clear and the five above it are set.
  EXPECT_EQ(lock.Value(), 62);
  EXPECT_TRUE(Flash(locked)->CheckWindowTypeParam());
}

// The bar above the movie lifts the frame's top by its height and the handles over it: at zoom 1
// the movie at (100, 100) has its stroke frame from y = 95 and its handle frame from y = 91.5.
TEST_F(FlashObject, HandlesAndFrameTopClearTheTitleBar) {
  // The rotate handle sits 16 above the handle frame, at 91.5 - 16 = 75.5. A shown bar lifts it by
  // a further 5 + 16 to 54.5. A lock on selection gives the same positions as a hidden bar, even
  // though the bar is switched on.
  struct Case {
    const char* name;
    bool barShown;
    LONG lockFlags;
    float rotateY;    // where the rotate handle is hit
    bool menuLifted;  // the menu handle (a square of 32 around its point) is hit 5 higher
  } cases[] = {
      {"bar shown", true, 0, 75.5f - 5 - 16, true},
      {"bar hidden", false, 0, 75.5f, false},
      {"selection locked", true, LOCK_NO_SELECT, 75.5f, false},
  };
  for (const Case& c : cases) {
    Object o = Movie(100, 100, 200, 150);
    CoAnnotationFlash* f = Flash(o);
    f->SetTitleBar(f->GetMovieId(), c.barShown);
    o->SetProperty(CLongProp(ANNPROP_LOCK_FLAGS, c.lockFlags));
    EXPECT_EQ(o->HitTestHandles(200, c.rotateY, 1, HIT_ROTATE_HANDLE), HIT_ROTATE_HANDLE) << c.name;
    // Asks at the position the row does not expect, so a handle that answered at both heights
    // would fail. Comparing floats with == is exact here because 75.5 and 54.5 have exact binary
    // forms.
    EXPECT_EQ(o->HitTestHandles(200, c.rotateY == 75.5f ? 54.5f : 75.5f, 1, HIT_ROTATE_HANDLE), HIT_NONE) << c.name;
    Gdiplus::PointF menu;
    o->GetMenuHandlePos(&menu, 1);
    // The square reaches 16 above its point, so 20 above misses it. Lifted by 5 it reaches 21, and
    // the same place is a hit.
    EXPECT_EQ(o->HitTestMenuHandle(menu.X, menu.Y - 20, 1, HIT_MENU_HANDLE), c.menuLifted ? HIT_MENU_HANDLE : HIT_NONE)
        << c.name;
  }

  // Drawn: the frame grows upwards by the bar's height, the rotate handle sits 5 + 16 higher and
  // the menu handle 5 + 6.5 higher (at zoom 2 all of them by half).
  struct Drawn {
    // The margin of 5 around the movie does not shrink with zoom, but the bar's share does. At
    // zoom 1 the frame's top is 95 - 5 = 90 and its height 160 + 5 = 165; at zoom 2 they are 95 -
    // 2.5 = 92.5 and 160 + 2.5 = 162.5. The rotate circle stays centred on x = 200, the middle of
    // the movie: 192 + 8 and 196 + 4.
    float zoom;
    std::string frame, rotate;
  } drawn[] = {
      {1, "DrawRectangleRect(pen(#FF0000FF w1 dash1) 95,90,210,165)",
       "FillEllipseRect(solid(#FF008000) 192,46.5,16,16)"},
      {2, "DrawRectangleRect(pen(#FF0000FF w0.5 dash1) 95,92.5,210,162.5)",
       "FillEllipseRect(solid(#FF008000) 196,70.75,8,8)"},
  };
  for (const Drawn& d : drawn) {
    Object o = Movie(100, 100, 200, 150);
    CRecordingGraphicsContext context(400, 400);
    o->DrawSelection(&context, d.zoom, HIT_ROTATE_HANDLE, true);
    const auto& calls = context.Calls();
    // Searches for the one call instead of comparing the whole list, because the selection draws
    // other parts too and their order is not at issue here.
    EXPECT_NE(std::find(calls.begin(), calls.end(), d.frame), calls.end()) << d.zoom;
    EXPECT_NE(std::find(calls.begin(), calls.end(), d.rotate), calls.end()) << d.zoom;
    // Prints every recorded call to help find the difference. HasFailure covers the whole test so
    // far, so once one zoom has failed, the later ones are printed as well.
    if (HasFailure()) {
      for (const std::string& call : calls) ADD_FAILURE() << call;
    }
  }
}

// Loop and the three flags read their text differently. An absent or empty value means true for
// loop and false for the flags, "1" counts as true for loop alone, and "TRUE" in capitals counts
// for all four. Any other text, such as "yes", is false.
TEST_F(FlashObject, TypedParameters) {
  struct Case {
    const char* name;
    const char* value;
    bool loop, flag;
  } cases[] = {
      {"absent", nullptr, true, false}, {"empty", "", true, false},       {"true", "TRUE", true, true},
      {"one", "1", true, false},        {"false", "false", false, false}, {"other", "yes", false, false},
  };
  for (const Case& c : cases) {
    Object o = Movie();
    CoAnnotationFlash* f = Flash(o);
    // The absent row leaves the parameters untouched, which is not the same input as an empty
    // text.
    if (c.value) {
      // The names are given in mixed case on purpose: the getters must find a parameter however it
      // is spelled.
      for (const char* name : {"Loop", "playing", "MENU", "devicefont"}) f->Params().SetParam(name, c.value);
    }
    EXPECT_EQ(f->GetLoopParam(), c.loop) << c.name;
    EXPECT_EQ(f->GetPlayingParam(), c.flag) << c.name;
    EXPECT_EQ(f->GetMenuParam(), c.flag) << c.name;
    EXPECT_EQ(f->GetDeviceFontParam(), c.flag) << c.name;
  }
  Object o = Movie();
  CoAnnotationFlash* f = Flash(o);
  f->SetLoopParam(false);
  // The typed setter stores plain text, so the value can also be read through the general
  // parameter list.
  EXPECT_EQ(f->Params().GetParam("loop"), "false");
  EXPECT_FALSE(f->GetLoopParam());
  std::string quality, wmode, scale;
  f->GetQualityParam(&quality);
  f->GetWmodeParam(&wmode);
  f->GetScaleModeParam(&scale);
  // Nothing has been set yet, so these are the texts the getters give for missing parameters.
  EXPECT_EQ(quality + "|" + wmode + "|" + scale, "High|Window|Default (Show All)");
  f->Params().SetParam("Quality", "low");
  f->Params().SetParam("wmode", "Opaque");
  f->Params().SetParam("ScaleMode", "noScale");
  f->GetQualityParam(&quality);
  f->GetWmodeParam(&wmode);
  f->GetScaleModeParam(&scale);
  // Values that were set come back in their own spelling, with no change of case.
  EXPECT_EQ(quality + "|" + wmode + "|" + scale, "low|Opaque|noScale");
}

// A point falls through the movie only when three things hold together: wmode is transparent, the
// container calls the point background, and live hit is on. Rows with one of them changed are hits
// again. The area is half open: x = 100 and y = 100 belong to it, x = 300 does not.
TEST_F(FlashObject, HitCodesOfTheLiveArea) {
  struct Case {
    const char* name;
    const char* wmode;
    bool background;
    bool liveHit;
    float x, y;
    DWORD flags;
    LONG hit;
  } cases[] = {
      {"live area", "", false, true, 150, 150, HIT_LIVE_CONTENT | HIT_LINK_ICON, HIT_LIVE_CONTENT},
      {"body by the link bit", "", false, true, 150, 150, HIT_LINK_ICON, HIT_BODY},
      {"neither asked", "", false, true, 150, 150, HIT_BODY, HIT_NONE},
      {"right edge is outside", "", false, true, 300, 150, HIT_LIVE_CONTENT, HIT_NONE},
      {"top-left corner is inside", "", false, true, 100, 100, HIT_LIVE_CONTENT, HIT_LIVE_CONTENT},
      {"transparent background falls through", "TransParent", true, true, 150, 150, HIT_LIVE_CONTENT, HIT_NONE},
      {"opaque pixel of a transparent movie", "transparent", false, true, 150, 150, HIT_LIVE_CONTENT, HIT_LIVE_CONTENT},
      {"without live hit the background is hit", "transparent", true, false, 150, 150, HIT_LIVE_CONTENT,
       HIT_LIVE_CONTENT},
      {"background of a window-mode movie is hit", "window", true, true, 150, 150, HIT_LIVE_CONTENT, HIT_LIVE_CONTENT},
  };
  for (const Case& c : cases) {
    Object o = Movie(100, 100, 200, 150);
    CoAnnotationFlash* f = Flash(o);
    f->Params().SetParam("wmode", c.wmode);
    // The middle argument is false in every row, so the wmode text alone decides whether the movie
    // counts as transparent.
    f->SetTransparency(f->GetMovieId(), false, c.liveHit);
    // A local copy, so that the lambda holds the answer by value. It ignores the coordinates
    // because each row asks about a single point.
    const bool background = c.background;
    Container(o).background = [background](float, float) { return background; };
    EXPECT_EQ(o->HitTestBody(c.x, c.y, 1, c.flags), c.hit) << c.name;
  }
}

// The signals go out to all connected objects with a movie id, and an object must act only on its
// own. Other tests may share the same host object, so connections are counted relative to the
// number at the start.
TEST_F(FlashObject, HostSignalsReachOnlyTheirMovie) {
  CFlashHostComponentsFake& hosts = Hosts();
  const size_t before = hosts.ConnectionCount();
  Object o = Movie(100, 100, 200, 150);
  CoAnnotationFlash* f = Flash(o);
  f->SetPersistenceData(QString());
  EXPECT_EQ(hosts.ConnectionCount(), before + 6);
  // Any id that differs from this movie's will do for the foreign signal.
  const int id = f->GetMovieId(), other = id + 1000;

  hosts.registerDrop(other, QStringLiteral("x"));
  EXPECT_FALSE(f->IsAcceptingDrops());
  hosts.registerDrop(id, QStringLiteral("x"));
  EXPECT_TRUE(f->IsAcceptingDrops());
  // Unregistering with an empty text does not end the registration; naming the registered type "x"
  // does.
  hosts.unregisterDrop(id, QString());
  EXPECT_TRUE(f->IsAcceptingDrops());
  hosts.unregisterDrop(id, QStringLiteral("x"));
  EXPECT_FALSE(f->IsAcceptingDrops());

  hosts.penEvents(id, true);
  hosts.smoothInk(id, true);
  EXPECT_TRUE(f->GetPenEventsFlag());
  EXPECT_TRUE(f->IsPenSmoothing());
  // The title and transparency requests are the page's (with their undo steps): the object
  // offers both as properties.
  hosts.title(id, QStringLiteral("Other"));
  // Neither this signal nor the title one may change the object, which the next two checks confirm
  // before the same values are set as properties.
  hosts.transparency(id, true, true);
  EXPECT_TRUE(f->Title().isEmpty());
  EXPECT_FALSE(f->CheckWmodeParam());
  EXPECT_EQ(o->SetProperty(CStringProp(ANNPROP_FLASH_TITLE, QStringLiteral("Quiz 日本"))), S_OK);
  EXPECT_EQ(f->Title(), QStringLiteral("Quiz 日本"));
  EXPECT_EQ(o->SetProperty(CLongProp(ANNPROP_FLASH_TRANSPARENCY, kFlashTransparent | kFlashClickThrough)), S_OK);
  EXPECT_TRUE(f->CheckWmodeParam());
  CLongProp bits(ANNPROP_FLASH_TRANSPARENCY);
  EXPECT_EQ(o->GetProperty(bits), S_OK);
  EXPECT_EQ(bits.Value(), kFlashTransparent | kFlashClickThrough);

  f->OnMouseMove(0, 110, 110, 1.5f);  // pointer events keep the zoom they come with
  Container(o).calls.clear();
  // The signal carries no zoom, so the last pointer event's zoom of 1.5 is used and reported as a
  // percentage, 150.
  hosts.zoom(id);
  EXPECT_EQ(Container(o).calls, (std::vector<std::string>{"ZoomRatio " + std::to_string(id) + " 150"}));

  // A 320 by 240 request for a 160 by 120 movie shown 200 by 150: scale 1.25, same centre.
  Object sized = Read("<flash x=\"100\" y=\"100\" width=\"200\" height=\"150\" xlink:href=\"movie.swf\"/>");
  // The native size comes from the file; without one it is 0 and the scale is 1.
  Flash(sized)->OnResizeRequest(320, 240);
  float l, t, r, b;
  sized->GetRect(&l, &t, &r, &b);
  // With scale 1 the request is taken as it stands, 320 wide, around the old centre: x = (100 +
  // 300) / 2 = 200 and y = (100 + 250) / 2 = 175.
  EXPECT_FLOAT_EQ(r - l, 320);
  EXPECT_FLOAT_EQ((l + r) / 2, 200);
  EXPECT_FLOAT_EQ((t + b) / 2, 175);

  f->Shutdown();
  // This object has connections of its own, so it must be gone before the count can return to
  // where it began.
  sized.reset();
  EXPECT_EQ(hosts.ConnectionCount(), before + 0);
  f->Shutdown();  // a second shutdown disconnects nothing more
  EXPECT_EQ(hosts.ConnectionCount(), before);
}

// An uncompressed movie whose frame is the given size in pixels.
QByteArray SwfOfSize(int width, int height) {
  // The frame rectangle of an SWF file lists left, right, top and bottom in twips, 20 to the
  // pixel, so 160 pixels become 3200.
  const int fields[] = {0, width * 20, 0, height * 20};
  std::vector<bool> bits;
  // Appends the lowest count bits of the value, highest bit first, as the format packs its bit
  // fields.
  auto put = [&bits](unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
  };
  // The rectangle starts with a 5-bit field that says how wide each of the four numbers is. They
  // are signed, so 15 bits hold up to 16383 twips, about 819 pixels; a larger test movie needs a
  // wider field.
  put(15, 5);
  for (int field : fields) put(static_cast<unsigned>(field), 15);
  // Rounds up to whole bytes: 5 + 4 * 15 = 65 bits take 9 bytes, and the unused bits at the end
  // stay zero.
  QByteArray rect((bits.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i) {
    if (bits[i]) rect[static_cast<int>(i / 8)] = static_cast<char>(rect[static_cast<int>(i / 8)] | (0x80 >> (i % 8)));
  }
  QByteArray body = rect + QByteArray(30, 0);
  // The length in the header counts the whole file, including the 8 bytes of signature, version
  // and length: 9 + 30 + 8 = 47.
  const quint32 total = static_cast<quint32>(body.size() + 8);
  QByteArray swf("FWS\x0a", 4);
  // The length is stored with its lowest byte first.
  for (int i = 0; i < 4; ++i) swf.append(static_cast<char>((total >> (8 * i)) & 0xFF));
  return swf + body;
}

TEST_F(FlashObject, ResizeRequestScalesByTheNativeSize) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/m.swf");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(SwfOfSize(160, 120));
  // Closing flushes the data to disk before the object reads the file.
  file.close();
  Object o =
      Read("<flash x=\"100\" y=\"100\" width=\"200\" height=\"150\" xlink:href=\"" + path.toStdString() + "\"/>");
  // If the size could not be read, the scale would fall back to 1 and every number below would be
  // wrong, so the test stops here.
  ASSERT_EQ(Flash(o)->NativeSize().cx, 160);
  // The movie is shown at 200 / 160 = 1.25, so the request becomes 400 by 300 around the old
  // centre (200, 175). That puts the left edge at 0 and the top at 25.
  Flash(o)->OnResizeRequest(320, 240);
  float l, t, r, b;
  o->GetRect(&l, &t, &r, &b);
  EXPECT_FLOAT_EQ(l, 0);
  EXPECT_FLOAT_EQ(t, 25);
  EXPECT_FLOAT_EQ(r, 400);
  EXPECT_FLOAT_EQ(b, 325);
  // Movie points map to the page by the same scale.
  Gdiplus::PointF page;
  // (80, 60) is the middle of the 160 by 120 movie, so it must land on the centre of the resized
  // frame.
  Flash(o)->MovieToPage(&page, 80, 60);
  EXPECT_FLOAT_EQ(page.X, 200);
  EXPECT_FLOAT_EQ(page.Y, 175);
}

TEST_F(FlashObject, PenInputThroughTheContainer) {
  Object o = Movie(100, 100, 200, 150);
  CoAnnotationFlash* f = Flash(o);
  Container(o).noScale = true;
  Container(o).calls.clear();
  f->SendPenData(110, 120, QStringLiteral("5"), QString(), QString(), QString(), 1);
  f->SendPenMove(111, 121, 1);
  // From here on two moves give three messages, with 12,22 sent twice, whereas the single move
  // before smoothing gave exactly one.
  Hosts().smoothInk(f->GetMovieId(), true);
  f->SendPenMove(112, 122, 1);
  f->SendPenMove(113, 123, 1);
  EXPECT_EQ(Container(o).calls, (std::vector<std::string>{"PenDown 10,20 5 1", "PenMove 11,21 1", "PenMove 12,22 1",
                                                          "PenMove 12,22 1", "PenMove 13,23 1"}));
  EXPECT_TRUE(f->GetChangedFlag());
}

// A factory of nullptr leaves new movies without a container, and the object must cope: it keeps a
// null container, asks for the player at most once and still answers draw calls.
TEST_F(FlashObject, MissingPlayerPromptsOnceAndPlaceholderFactoryAnswersNoPlayer) {
  CPlatformServicesFake services;
  shell::SetPlatformServices(&services);
  flash::InstallFlashContainerFactory(nullptr);
  Object a = Movie(), b = Movie();
  // The fake services are a local object, so the shared pointer is cleared once both movies exist.
  // The recorded calls are still read from the local below.
  shell::SetPlatformServices(nullptr);
  EXPECT_EQ(Flash(a)->Container(), nullptr);
  // An upper bound, not an exact count: two movies must not prompt twice, and no prompt at all
  // also passes.
  EXPECT_LE(std::count(services.Calls().begin(), services.Calls().end(), "player update"), 1);
  // Without a container nothing is drawn and the preview is refused.
  ZDBitmap target(10, 10);
  ZDGraphicsContext context(&target);
  EXPECT_EQ(Flash(a)->DrawPreview(&context), E_INVALIDARG);
  // Unlike the preview, a normal draw reports success although there is nothing to show.
  EXPECT_EQ(a->Draw(&context, 0, 0, 800, 600, false, 1), S_OK);
}

TEST_F(FlashObject, MovieTallerThanTheWholeNumberRangeIsSizedAtItsEnd) {
  // A height of 2.4e10 does not fit a 32-bit integer, and converting such a float directly is
  // undefined in C++. The size passed on must therefore stop at 2147483647, which the search below
  // looks for at the end of a "SetRect" call.
  Object o = Movie(0, 0, 320, 2.4e10f);
  Container(o).calls.clear();
  ZDBitmap target(32, 32);
  ZDGraphicsContext context(&target);
  EXPECT_EQ(o->Draw(&context, 0, 0, 32, 32, false, 1), S_OK);
  const std::vector<std::string>& calls = Container(o).calls;
  EXPECT_NE(std::find_if(
                calls.begin(), calls.end(),
                [](const std::string& call) { return call.starts_with("SetRect ") && call.ends_with("x2147483647"); }),
            calls.end());
}

TEST_F(FlashObject, PropertiesAndLinksConfinedToTheMovieFolder) {
  Object o = Read(
      "<flash x=\"0\" y=\"0\" width=\"10\" height=\"10\" xlink:href=\"/work/m/movie.swf\">"
      "<Help xlink:href=\"help/index.html\"/><about xlink:href=\"../../etc/passwd\"/></flash>");
  CStringProp help(ANNPROP_FLASH_HELP_PATH), about(ANNPROP_FLASH_ABOUT_PATH), token(ANNPROP_FILE_TOKEN);
  o->GetProperty(help);
  o->GetProperty(about);
  // A relative link is resolved against the folder of the movie file, here /work/m.
  EXPECT_EQ(help.Value(), QStringLiteral("/work/m/help/index.html"));
  // The link climbs out of the movie folder, so the property gives an empty path instead of the
  // resolved one.
  EXPECT_EQ(about.Value(), QString());
  EXPECT_EQ(o->GetProperty(token), S_OK);
  // A new object that has no movie file has no token to give, so the property fails.
  Object empty(CreateAnnotationOfKind(ANNKIND_FLASH, nullptr));
  EXPECT_EQ(empty->GetProperty(token), E_INVALIDARG);
  CBoolProp fixed(ANNPROP_FLAG_14);
  o->GetProperty(fixed);
  EXPECT_TRUE(fixed.Value());
}

}  // namespace
