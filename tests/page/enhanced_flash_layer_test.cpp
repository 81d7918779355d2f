// The Flash layer on a real page: strokes that a movie claims and strokes it leaves to the page
// after a second, the pen modes, drags and drops over movies, objects that movies hand over and
// where they land, the geometry reply, window moves, and the files a movie may not name.
#include "page/layers/enhanced_flash_layer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "annotations/annotation.h"
#include "document/interfaces/content_folder_roots.h"
#include "movie_page_fixture.h"
#include "page/layers/movie_content.h"

namespace {

// Drives the Flash layer with pointer calls and with messages raised on `hosts` as if a movie had
// sent them. The outcome is read back from the calls recorded by the movie's container, the
// messages in `hosts->sent`, the objects on the page and the undo steps. Messages name a movie by
// its MovieId, while page lookups use the annotation id that PlaceMovie returns, so the two must
// not be swapped. Time is the variable `now`, which tests set by hand in seconds, and a pen claim
// is raised only after the press it answers. The MovieSvg tests need no page and call the parsing,
// path and packaging functions directly.
constexpr UINT kMouse = 1;

// rfind with start position 0 can match only at the beginning of the line, so "PenDown" finds
// "PenDown 50,50 0 3" but not a line that merely contains the word.
bool Contains(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) return true;
  return false;
}

// Keeps the recorded order and any repeats, so the size counts the calls and element 0 is the
// earliest one. The lines are copies and outlive a later clear of the record.
std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

// Pointer input goes straight to the Flash layer, not through the page's own entry point, so ink
// on the page shows that the layer passed a stroke on. Contact 0 is fixed here, and a test must
// give its tool to that same contact.
class FlashLayerTest : public MoviePageTest {
 protected:
  void Down(LONG x, LONG y) {
    LONG capture = 0;
    FlashLayer()->OnPointerDown(0, nullptr, kMouse, x, y, &capture);
  }
  void MoveTo(LONG x, LONG y) { FlashLayer()->OnPointerMove(0, nullptr, kMouse, x, y); }
  void Up(LONG x, LONG y) { FlashLayer()->OnPointerUp(0, nullptr, kMouse, x, y); }
  // Writes into movieFolder, the folder in which a relative file name from a movie is looked up.
  std::string WriteMovieFile(const std::string& name, const std::string& bytes = "x") {
    return testing_support::WriteFile(movieFolder + "/" + name, bytes);
  }
};

TEST_F(FlashLayerTest, AMovieThatTakesThePenGetsTheWholeStrokeAndThePageNone) {
  const LONG id = PlaceMovie();
  GivePen(0, RGB(0, 0, 200));
  const int undo = UndoCount();
  Down(150, 150);
  hosts->penEvents(MovieId(id), true);  // the movie claims the stroke
  MoveTo(160, 160);
  // Without the claim above, a stroke this old would be handed to the page at its next move.
  now = 5;  // however long it takes
  MoveTo(170, 170);
  Up(180, 170);
  const auto calls = Container(id).calls;
  EXPECT_EQ(Starting(calls, "PenDown").size(), 1u);
  EXPECT_EQ(Starting(calls, "PenMove").size(), 2u);
  ASSERT_EQ(Starting(calls, "PenUp").size(), 1u);
  // The movie gets points relative to its own corner: 150 - 100 = 50 on both axes. The closing 3
  // is the pen mode for a blue pen.
  EXPECT_EQ(Starting(calls, "PenDown")[0], "PenDown 50,50 0 3");
  EXPECT_EQ(Count(), 1);
  // A claimed stroke changes nothing in the document, so it must leave no undo step behind.
  EXPECT_EQ(UndoCount(), undo);
}

TEST_F(FlashLayerTest, AnUnclaimedStrokeIsHeldForASecondThenBecomesInkFromItsFirstPoint) {
  const LONG id = PlaceMovie();
  GivePen(0, RGB(0, 0, 200));
  // A stroke that ends within the second is still held: nothing of it reaches the page.
  Down(150, 150);
  now = 0.5;
  MoveTo(200, 150);
  Up(210, 150);
  // The one object is the movie itself, so the first ink on the page would raise the count to 2.
  EXPECT_EQ(Count(), 1);

  // A fresh start time: the move at 10.5 is half a second into the stroke and is still held, the
  // one at 11.2 is 1.2 seconds in and hands the stroke to the page.
  now = 10;
  Down(150, 150);
  now = 10.5;
  MoveTo(200, 150);
  now = 11.2;
  MoveTo(250, 150);
  MoveTo(260, 200);
  Up(260, 200);
  // A movie that did not claim the stroke hears of neither its moves nor its end, even after the
  // page has taken it over.
  EXPECT_TRUE(Starting(Container(id).calls, "PenMove").empty());
  EXPECT_TRUE(Starting(Container(id).calls, "PenUp").empty());
  ASSERT_EQ(Count(), 2);
  CComPtr<IAnnotation4Base> ink = Top();
  EXPECT_NE(ink->GetKind(), ANNKIND_FLASH);
  RECT bounds{};
  ink->GetBounds(&bounds, false, 1.0f);
  // The hand-over happens at x = 250, so a left edge near 150 proves that the held points were
  // replayed. The two units of slack on each side allow for line width and smoothing.
  EXPECT_LE(bounds.left, 152) << "the ink starts where the stroke started";
  EXPECT_GE(bounds.right, 258);
  EXPECT_LE(bounds.top, 152);
  EXPECT_GE(bounds.bottom, 198);
}

TEST_F(FlashLayerTest, PenModesFollowTheColourAndTheEraserSendsOne) {
  const LONG id = PlaceMovie();
  // A single non-zero channel picks the mode whatever its strength: blue 3 (even at 1 of 255), red
  // 4, green 5. Black, magenta and the dark grey, which have no single leading channel, get 2.
  struct Case {
    COLORREF colour;
    std::string mode;
  } cases[] = {
      {RGB(0, 0, 255), "3"}, {RGB(0, 0, 1), "3"},     {RGB(255, 0, 0), "4"},  {RGB(0, 128, 0), "5"},
      {RGB(0, 0, 0), "2"},   {RGB(255, 0, 255), "2"}, {RGB(10, 10, 10), "2"},
  };
  for (const Case& c : cases) {
    GivePen(0, static_cast<LONG>(c.colour));
    // The container's record keeps growing, so without this the size check and element 0 below
    // would see the previous colour's calls.
    Container(id).calls.clear();
    Down(150, 150);
    hosts->penEvents(MovieId(id), true);
    MoveTo(151, 151);
    Up(152, 152);
    const auto calls = Container(id).calls;
    ASSERT_EQ(Starting(calls, "PenUp").size(), 1u) << c.mode;
    EXPECT_EQ(Starting(calls, "PenUp")[0], "PenUp 52,52 " + c.mode);
    EXPECT_EQ(Starting(calls, "PenMove")[0], "PenMove 51,51 " + c.mode);
  }
  // Replaces the pen of contact 0. The eraser's strokes are claimed in the same way as a pen's and
  // differ in the mode they carry.
  tools->SetEraserTool(0, 10);
  Container(id).calls.clear();
  Down(150, 150);
  hosts->penEvents(MovieId(id), true);
  Up(155, 155);
  const std::string down = Starting(Container(id).calls, "PenDown").at(0);
  // The space belongs to the comparison: it makes the last field exactly 1 and not a longer number
  // that ends in 1.
  EXPECT_EQ(down.substr(down.size() - 2), " 1");
  EXPECT_EQ(Starting(Container(id).calls, "PenUp")[0], "PenUp 55,55 1");
}

TEST_F(FlashLayerTest, StrokesOffTheMovieAndOtherToolsPassOn) {
  const LONG id = PlaceMovie();
  GivePen(0, RGB(0, 0, 200));
  // The press misses the movie, so nothing is held: the ink is there without `now` being moved on.
  Down(500, 400);
  MoveTo(550, 420);
  Up(560, 430);
  EXPECT_FALSE(Contains(Container(id).calls, "PenDown"));
  EXPECT_EQ(Count(), 2) << "ink on the empty page";
}

TEST_F(FlashLayerTest, ToolChangesReachEveryMovie) {
  // Two movies side by side, and no pointer input at all, so a tool change has to be sent to both
  // and not just to a movie under the pointer.
  const LONG first = PlaceMovie(), second = PlaceMovie(400, 100, 500, 200);
  GivePen(0, RGB(1, 2, 3), 7);
  // The call carries no colour, so the pen has to be set in `tools` before it.
  FlashLayer()->OnToolChanged(2, 0);
  tools->SetEraserTool(0, 10);
  FlashLayer()->OnToolChanged(8, 0);
  // `tools` still holds the eraser here. The first argument is what differs from the call before,
  // and NoTool is expected from it.
  FlashLayer()->OnToolChanged(1, 0);
  for (LONG id : {first, second}) {
    const auto calls = Container(id).calls;
    EXPECT_TRUE(Contains(calls, "PenSelect 1 255")) << "red first, opacity last";
    EXPECT_TRUE(Contains(calls, "Eraser"));
    EXPECT_TRUE(Contains(calls, "NoTool"));
  }
}

TEST_F(FlashLayerTest, DragsOverAMovieThatTakesDropsGoToItAndTheDropTooIsItsOwn) {
  const LONG id = PlaceMovie();
  const std::string movie = std::to_string(MovieId(id));
  // The movie registers for drops before the first drag, since the layer offers drags to movies
  // that take them.
  hosts->registerDrop(MovieId(id), QString());
  FlashLayer()->OnDragOver(9, 0, 150, 150);
  FlashLayer()->OnDragOver(9, 0, 160, 150);
  // The first drag position gives two messages, enter and then over; the second gives only over.
  // Positions are relative to the movie's corner, so 160 becomes 60.
  EXPECT_EQ(hosts->sent, (std::vector<std::string>{"enter " + movie + " [] file", "over " + movie + " 50,50",
                                                   "over " + movie + " 60,50"}));
  hosts->sent.clear();
  FlashLayer()->OnDragOver(9, 0, 600, 500);  // off the movie, still on the page
  EXPECT_EQ(hosts->sent, (std::vector<std::string>{"leave " + movie}));

  hosts->sent.clear();
  // The movie was left just before, so coming back must begin with a new enter.
  FlashLayer()->OnDragOver(9, 0, 150, 150);
  FlashLayer()->OnDragLeave();  // leaving the page only forgets the movie
  EXPECT_EQ(hosts->sent, (std::vector<std::string>{"enter " + movie + " [] file", "over " + movie + " 50,50"}));

  EXPECT_TRUE(FlashLayer()->CanAcceptDrop(9, 150, 150));
  const QString dropped = QString::fromStdString(testing_support::MakeTempFolder("drop") + "/dropped.png");
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(dropped));
  // Set before the drop, so that the copy the movie is to hold has a folder of its own to go to.
  Movie(id)->SetTemporaryFlashFolder(CFolderPath(QString::fromStdString(testing_support::MakeTempFolder("copies"))));
  FlashLayer()->OnDrop(9, 150, 160, {CFilePath(dropped)});
  ASSERT_EQ(Movie(id)->DroppedFiles().size(), 1u) << "the movie holds its copy of the drop";
  // The drop alone puts nothing on the page; that waits for the movie's own message.
  EXPECT_EQ(Count(), 1);

  // The movie then hands the dropped items to the page: they land at the drop point, on top.
  hosts->droppedItems(MovieId(id), QStringLiteral("none"));
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Top()->GetKind(), ANNKIND_PICTURE);
  float l = 0, t = 0, r = 0, b = 0;
  Top()->GetRect(&l, &t, &r, &b);
  // 150, 160 is the drop point in page units, neither the movie's corner at 100, 100 nor the
  // offset 50, 60 inside it.
  EXPECT_FLOAT_EQ(l, 150);
  EXPECT_FLOAT_EQ(t, 160);
  // Whatever the text names, nothing but the drop is taken, and it only once.
  hosts->droppedItems(MovieId(id), QString::fromStdString(movieFolder + "/movie.swf"));
  // The text names a path in the movie's own folder, so the unchanged count cannot come from the
  // folder rule: the drop has already been used up.
  EXPECT_EQ(Count(), 2);
}

TEST_F(FlashLayerTest, TheGeometryReplyGivesThePageAndTheObject) {
  const LONG id = PlaceMovie(100, 120, 300, 250);
  hosts->geometry(MovieId(id) + 1000);  // no such movie
  EXPECT_FALSE(Contains(Container(id).calls, "DesktopBounds"));
  hosts->geometry(MovieId(id));
  // The fields are the movie's id, then the page as left, top, right, bottom, then the object in
  // the same order. The page height comes from the model and is not fixed in the test.
  const std::string expected = "DesktopBounds " + std::to_string(MovieId(id)) + " 0 0 800 " +
                               std::to_string(model->GetPageHeight()) + " 100 120 300 250";
  // Comparing the whole list also proves that exactly one reply was sent.
  EXPECT_EQ(Starting(Container(id).calls, "DesktopBounds"), (std::vector<std::string>{expected}));
}

TEST_F(FlashLayerTest, MoveRequestsMoveTheMovieUnlessProtectedAndRedrawRepaints) {
  const LONG id = PlaceMovie(100, 100, 300, 250);
  const int undo = UndoCount();
  // The values are offsets, not a position: left 100 + 30 = 130, top 100 - 20 = 80.
  hosts->move(MovieId(id), 30, -20);
  EXPECT_EQ(Rect(id).left, 130);
  EXPECT_EQ(UndoCount(), undo + 1);
  EXPECT_EQ(Rect(id).top, 80);
  Movie(id)->SetWindowType("protected");
  // If this were obeyed, left would become 160 and another undo step would appear.
  hosts->move(MovieId(id), 30, 30);
  EXPECT_EQ(Rect(id).left, 130);
  EXPECT_EQ(UndoCount(), undo + 1);
  // The moves above may have caused redraws of their own, and the count below must cover the size
  // request alone.
  documentParent.redraws.clear();
  hosts->resize(MovieId(id) + 1000, 10, 10);  // a size request of any movie repaints
  ASSERT_EQ(documentParent.redraws.size(), 1u);
  // The redrawn area reaches the page's right and bottom edges rather than those of one movie.
  EXPECT_EQ(documentParent.redraws[0].right, 800);
  EXPECT_EQ(documentParent.redraws[0].bottom, model->GetPageHeight());
}

TEST_F(FlashLayerTest, ResizeTitleAndTransparencyRequestsAreEachOneUndoStep) {
  const LONG id = PlaceMovie(100, 100, 300, 250);
  CoAnnotationFlash* movie = Movie(id);
  const int own = MovieId(id);
  struct Case {
    const char* what;
    std::function<void()> request;
    const char* step;  // none: no step, nothing changed
    std::function<bool()> changed;
  };
  // The movie spans 100 to 300 by 100 to 250, so its centre is 200, 175. A size of 100 by 50 round
  // that centre gives left 150, right 250 and top 150. The order of the cases matters: repeating
  // the title is a no-op only because the case before it has set it.
  const Case cases[] = {
      // Without a native size the movie's units are page units: the centre stays.
      {"resize", [&] { hosts->resize(own, 100, 50); }, "Resize",
       [&] { return Rect(id).left == 150 && Rect(id).right == 250 && Rect(id).top == 150; }},
      {"title", [&] { hosts->title(own, QStringLiteral("Quiz 日本")); }, "Property Changes",
       [&] { return movie->Title() == QStringLiteral("Quiz 日本"); }},
      {"the same title again", [&] { hosts->title(own, QStringLiteral("Quiz 日本")); }, nullptr, {}},
      {"transparency", [&] { hosts->transparency(own, true, true); }, "Transparency",
       [&] { return movie->CheckWmodeParam(); }},
      {"another movie's", [&] { hosts->transparency(own + 1000, false, false); }, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken afresh for each case, because the earlier cases leave their own steps and changes
    // behind.
    const int undo = UndoCount();
    const RECT before = Rect(id);
    const QString title = movie->Title();
    const bool transparent = movie->CheckWmodeParam();
    c.request();
    // A case without a step has an empty `changed`, and calling an empty std::function throws, so
    // the loop has to move on before the checks below.
    if (!c.step) {
      EXPECT_EQ(UndoCount(), undo);
      continue;
    }
    EXPECT_TRUE(c.changed());
    ASSERT_EQ(UndoCount(), undo + 1);
    EXPECT_EQ(UndoName(), c.step);
    // Undo gives the movie its rectangle, title and transparency back; redo the change.
    document->UndoManager().Undo();
    EXPECT_EQ(Rect(id).left, before.left);
    EXPECT_EQ(Rect(id).right, before.right);
    // Read through the pointer fetched before the undo, so undo must restore the movie object in
    // place and not put another one in its stead.
    EXPECT_EQ(movie->Title(), title);
    EXPECT_EQ(movie->CheckWmodeParam(), transparent);
    // Leaves the change applied, and the next case starts from that state.
    document->UndoManager().Redo();
    EXPECT_TRUE(c.changed());
  }
}

TEST_F(FlashLayerTest, TextAndFilesFromAMovieLandOnTopAtTheMoviePoint) {
  const LONG id = PlaceMovie(100, 100, 300, 250);
  // The point counts from the movie's corner: 100 + 20 = 120 and 100 + 30 = 130.
  hosts->text(MovieId(id), 20, 30, QStringLiteral("from the movie"));
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Top()->GetKind(), ANNKIND_TEXT);
  float l = 0, t = 0, r = 0, b = 0;
  Top()->GetRect(&l, &t, &r, &b);
  EXPECT_FLOAT_EQ(l, 120);
  EXPECT_FLOAT_EQ(t, 130);

  WriteMovieFile("picture.png", "not really a picture");
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString(movieFolder + "/picture.png")));
  // The type is in capitals here and in small letters further down, so its case does not matter.
  // The relative name is looked up in the movie's folder.
  hosts->content(MovieId(id), 0, 0, QStringLiteral("FILE"), QStringLiteral("picture.png"));
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(Top()->GetKind(), ANNKIND_PICTURE);

  hosts->text(MovieId(id) + 1000, 0, 0, QStringLiteral("no such movie"));
  hosts->content(MovieId(id), 0, 0, QStringLiteral("file"), QStringLiteral("missing.png"));
  // An unknown movie and a missing file are both dropped without adding an object.
  EXPECT_EQ(Count(), 3);
}

TEST_F(FlashLayerTest, CapturedRegionsBecomePicturesPlacedOrDraggedOut) {
  const LONG id = PlaceMovie(100, 100, 300, 250);
  hosts->capture(MovieId(id), 10, 20, 0, 0, 50, 40);
  EXPECT_EQ(Count(), 1) << "a movie without a picture yet gives none";
  // The preview has the movie's own size in page units, 200 by 150.
  Container(id).previewWidth = 200;
  Container(id).previewHeight = 150;
  // The first pair is where the picture goes relative to the movie's corner, giving 110, 120. The
  // last four numbers are the region to cut out.
  hosts->capture(MovieId(id), 10, 20, 0, 0, 50, 40);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Top()->GetKind(), ANNKIND_PICTURE);
  EXPECT_EQ(Rect(GetAnnotationId(Top())).left, 110);
  EXPECT_EQ(Rect(GetAnnotationId(Top())).top, 120);
  tools->SetSelectionTool(0);
  LONG capture = 0;
  // The button stays down from here on, which is what turns the next message into a drag.
  FlashLayer()->OnPointerDown(0, nullptr, kMouse, 600, 500, &capture);
  hosts->dragOutCapture(MovieId(id), RECT{0, 0, 50, 40});
  EXPECT_EQ(parent.draggedOut, 1u);
  // The captured picture went to the drag, so the page gains no object.
  EXPECT_EQ(Count(), 2);
}

TEST_F(FlashLayerTest, FilesOutsideTheMovieFolderAreNeverTaken) {
  const LONG id = PlaceMovie();
  tools->SetSelectionTool(0);
  LONG capture = 0;
  const std::string outside = testing_support::MakeTempFolder("outside");
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  const QString secret = QString::fromStdString(outside + "/secret.png");
  ASSERT_TRUE(picture.save(secret));
  QDir(QString::fromStdString(movieFolder)).mkdir(QStringLiteral("sub"));
  // By its spelling this name lies inside the movie's folder; only following the link shows that
  // the file is outside.
  ASSERT_TRUE(QFile::link(secret, QString::fromStdString(movieFolder + "/sub/link.png")));
  const QString relativeOut = QDir(QString::fromStdString(movieFolder)).relativeFilePath(secret);
  // Four ways out: an absolute path, a relative path to the same file, the link, and a path that
  // enters a subfolder and then climbs one level too far.
  for (const QString& name : {secret, relativeOut, QStringLiteral("sub/link.png"), QStringLiteral("sub/../../x.png")}) {
    hosts->content(MovieId(id), 0, 0, QStringLiteral("file"), name);
    // Each name is tried twice, first as content to place and then, with the button down, as
    // something to drag out. The release keeps the next round's placement from happening during a
    // press.
    FlashLayer()->OnPointerDown(0, nullptr, kMouse, 600, 500, &capture);
    hosts->dragOut(MovieId(id), name, QStringLiteral("file"));
    FlashLayer()->OnPointerUp(0, nullptr, kMouse, 600, 500);
    EXPECT_EQ(Count(), 1) << name.toStdString();
    EXPECT_EQ(parent.draggedOut, 0u) << name.toStdString();
  }
  // A gallery content folder is a root of its own: its files are taken, a link out of it is not.
  struct Gallery final : IContentFolderRoots {
    std::vector<CFolderPath> GetContentFolders() override { return folders; }
    std::vector<CFolderPath> folders;
  } gallery;
  const std::string galleryFolder = testing_support::MakeTempFolder("gallery");
  gallery.folders.push_back(CFolderPath(QString::fromStdString(galleryFolder)));
  const QString shared = QString::fromStdString(galleryFolder + "/shared.png");
  ASSERT_TRUE(picture.save(shared));
  ASSERT_TRUE(QFile::link(secret, QString::fromStdString(galleryFolder + "/escape.png")));
  // Set only now, so the names above were judged with the movie's folder as the root in use.
  page->SetContentFolderRoots(&gallery);
  hosts->content(MovieId(id), 0, 0, QStringLiteral("file"), QString::fromStdString(galleryFolder + "/escape.png"));
  EXPECT_EQ(Count(), 1);
  // This absolute path lies outside the movie's folder and is taken only because the gallery
  // folder counts as a root.
  hosts->content(MovieId(id), 0, 0, QStringLiteral("file"), shared);
  EXPECT_EQ(Count(), 2);
  // `gallery` is a local variable while the page belongs to the fixture, so the page must let go
  // of the pointer before this function returns.
  page->SetContentFolderRoots(nullptr);
}

TEST_F(FlashLayerTest, DragOutWhilePressedStartsADragAndTheFlagIsTakenOnce) {
  const LONG id = PlaceMovie();
  tools->SetSelectionTool(0);
  LONG capture = 0;
  FlashLayer()->OnPointerDown(0, nullptr, kMouse, 600, 500, &capture);
  // With the button down, plain text can be dragged out, although it cannot be placed on the page,
  // as the last part of this test shows.
  hosts->dragOut(MovieId(id), QStringLiteral("dragged text"), QStringLiteral("text"));
  EXPECT_EQ(parent.draggedOut, 1u);
  SelectionLayer()->SelectByIds({id});
  // Reading the flag clears it, so a second call gives false until another drag sets it again.
  EXPECT_TRUE(FlashLayer()->TakeFlashDragFlag());
  EXPECT_FALSE(FlashLayer()->TakeFlashDragFlag());
  FlashLayer()->OnPointerUp(0, nullptr, kMouse, 600, 500);
  // Without a press the same message puts the content on the page at the movie's corner.
  hosts->dragOut(MovieId(id), QStringLiteral("placed text"), QStringLiteral("text"));
  EXPECT_EQ(Count(), 1) << "text is no injected content type";
  hosts->dragOut(MovieId(id), QStringLiteral("<svg><rect x='0' y='0' width='40' height='20'/></svg>"),
                 QStringLiteral("svg"));
  // The same message with a content type that can be placed adds an object, now that the button is
  // up.
  EXPECT_EQ(Count(), 2);
}

TEST_F(FlashLayerTest, DestroyingThePageCutsEveryConnection) {
  // The fixture has already built a page, so this count includes that page's connections.
  const size_t before = hosts->MovieConnectionCount();
  MakePage();
  EXPECT_EQ(hosts->MovieConnectionCount(), before) << "the old page gave its connections back";
  page->Destroy();
  page = nullptr;
  // One page holds 19 connections to the hosts. Connecting the page to a further message, or
  // dropping one, means changing this number too.
  EXPECT_EQ(hosts->MovieConnectionCount(), before - 19);
  // No check follows: the test passes if messages raised after the page is gone reach nothing that
  // was destroyed.
  hosts->resize(0, 10, 10);
  hosts->close(0);
}

// --- the movie's SVG ---

TEST(MovieSvg, CdataWrittenInTheMovieFormIsReadAsCdata) {
  // The movie writes a CDATA section with braces where XML has angle brackets. Every section in a
  // text is converted, while a closing mark without an opening one stays as it is.
  struct Case {
    const char* text;
    const char* unescaped;
  } cases[] = {
      {"<svg><text>{![CDATA[a<b]]}</text></svg>", "<svg><text><![CDATA[a<b]]></text></svg>"},
      {"<svg>{![CDATA[1]]}{![CDATA[2]]}</svg>", "<svg><![CDATA[1]]><![CDATA[2]]></svg>"},
      {"{![CDATA[x]]}", "{![CDATA[x]]}"},  // at the very start: left as it is
      {"<svg>]]}</svg>", "<svg>]]}</svg>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UnescapeMovieCdata(QString::fromUtf8(c.text)).toStdString(), c.unescaped) << c.text;

  CMovieSvg svg;
  // The parser does the conversion itself. Outside CDATA, the bare less-than sign and ampersand in
  // this text would make the XML invalid.
  ASSERT_EQ(ParseMovieSvg(QStringLiteral("<svg><text>{![CDATA[a<b & c]]}</text></svg>"), &svg), S_OK);
  EXPECT_NE(svg.body.find("<![CDATA[a<b & c]]>"), std::string::npos) << svg.body;
}

TEST(MovieSvg, DefsGiveTheResourcesAndTheRestIsTheBody) {
  CMovieSvg svg;
  ASSERT_EQ(ParseMovieSvg(QStringLiteral("<svg><rect x=\"1\"/><defs><resource galleryitemfolder=\"images\" "
                                         "xlink:href=\"a.png\"/><RESOURCE xlink:href=\"b.png\"/><other/></defs>"
                                         "<image/></svg>"),
                          &svg),
            S_OK);
  // The outer svg element and the whole defs block are gone, including its unknown child. The
  // space before each closing slash comes from writing the parsed XML out again.
  EXPECT_EQ(svg.body, "<rect x=\"1\" /><image />");
  // The second resource tag is in capitals and still counts, so tag names are matched without
  // regard to case.
  ASSERT_EQ(svg.resources.size(), 2u);
  EXPECT_EQ(svg.resources[0].folder, u"images");
  EXPECT_EQ(svg.resources[0].href, u"a.png");
  // A resource without a folder attribute gives an empty folder name, not an error.
  EXPECT_EQ(svg.resources[1].folder, u"");
  EXPECT_EQ(ParseMovieSvg(QStringLiteral("<svg><unclosed></svg>"), &svg), E_FAIL);
  EXPECT_EQ(ParseMovieSvg(QString(), &svg), E_FAIL);
}

TEST(MovieSvg, OnlyPlainNamesAndFilesBelowTheFolderAreTaken) {
  // A space inside the name and a leading dot are both allowed.
  for (const char* name : {"images", "a.png", "x y", ".hidden"}) EXPECT_TRUE(IsPlainComponentName(name)) << name;
  // Refused are the empty name, the two dot names, and names holding a slash, a backslash or a
  // drive colon, so a plain name cannot lead to another folder.
  for (const char* name : {"", ".", "..", "a/b", "..\\up", "/abs", "C:x"})
    EXPECT_FALSE(IsPlainComponentName(name)) << name;

  const QString root = QString::fromStdString(testing_support::MakeTempFolder("below"));
  const CFolderPath folder(root + QStringLiteral("/movie"));
  testing_support::WriteFile((root + "/movie/a.png").toStdString(), "a");
  testing_support::WriteFile((root + "/movie/sub/b.png").toStdString(), "b");
  testing_support::WriteFile((root + "/secret.txt").toStdString(), "s");
  QFile::link(root + "/secret.txt", root + "/movie/link.txt");
  QFile::link(root + "/movie/a.png", root + "/movie/inner.png");
  // What counts is where a name ends up, not how it is written: either kind of slash, an absolute
  // path, a link within the folder and a detour through ".." all pass if the file lies below the
  // folder. A folder such as "sub" is refused because it is not a file.
  struct Case {
    QString name;
    bool taken;
  } cases[] = {
      {"a.png", true},     {"sub/b.png", true},    {"sub\\b.png", true},     {root + "/movie/a.png", true},
      {"inner.png", true}, {"sub/../a.png", true}, {"../secret.txt", false}, {root + "/secret.txt", false},
      {"link.txt", false}, {"sub", false},         {"missing.png", false},   {"C:\\movie\\a.png", false},
      {"", false},
  };
  // An empty path is how the function says no.
  for (const Case& c : cases) EXPECT_EQ(!FileBelowFolder(folder, c.name).IsEmpty(), c.taken) << c.name.toStdString();
}

TEST(MovieSvg, ThePackageHoldsTheMovieFilesInPrivateScratchAndNothingElse) {
  const QString root = QString::fromStdString(testing_support::MakeTempFolder("package"));
  testing_support::WriteFile((root + "/movie/a.png").toStdString(), "a");
  testing_support::WriteFile((root + "/secret.txt").toStdString(), "s");
  CMovieSvg svg;
  svg.body = "<rect />";
  // Only the first two entries and the last are good. The first is repeated to show that a
  // duplicate does not fail the build; the others have a folder name that is not plain or a file
  // outside the movie's folder, and are skipped while the build still returns S_OK.
  svg.resources = {{"images", "a.png"},       {"images", "a.png"}, {"../escape", "a.png"},
                   {"more", "../secret.txt"}, {"/abs", "a.png"},   {"", "a.png"}};
  CFolderPath scratch;
  CFilePath package;
  ASSERT_EQ(BuildMovieSvgPackage(svg, CFolderPath(root + "/movie"), &scratch, &package), S_OK);
  EXPECT_TRUE(QFileInfo(package.ToString()).isFile());
  // None of these three permission bits may be set on the scratch folder.
  EXPECT_EQ(QFileInfo(scratch.ToString()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
            QFileDevice::Permissions());
  const QString creator = scratch.ToString() + "/AnnCreator";
  EXPECT_TRUE(QFile::exists(creator + "/images/a.png"));
  // Comes from the entry with the empty folder name, whose file goes directly into AnnCreator.
  EXPECT_TRUE(QFile::exists(creator + "/a.png"));
  // The folder name itself was fine, but its file was refused, so the folder must not appear
  // either.
  EXPECT_FALSE(QFile::exists(creator + "/more"));
  // Looked for one level up, since "../escape" seen from AnnCreator would land directly in the
  // scratch folder.
  EXPECT_FALSE(QFile::exists(scratch.ToString() + "/escape"));
  EXPECT_FALSE(QFile::exists(creator + "/abs"));
  QFile page(creator + "/page0.svg");
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  // The body is wrapped in an svg element again, as parsing had taken the outer one off.
  EXPECT_EQ(page.readAll().toStdString(), "<svg><rect /></svg>");

  // Two packages at once never share a folder.
  CFolderPath other;
  CFilePath otherPackage;
  ASSERT_EQ(BuildMovieSvgPackage(svg, CFolderPath(root + "/movie"), &other, &otherPackage), S_OK);
  EXPECT_NE(other.ToString(), scratch.ToString());
  // The build leaves the scratch folder in place for its caller, who has to delete it when done.
  DeleteFolderTree(scratch);
  DeleteFolderTree(other);
}

}  // namespace
