// A contact cancelled while it holds a movie: the pressed movie gets its release where it last
// saw the pointer, a stroke the movie took ends there, an undecided stroke is dropped without
// ink, and the next press and stroke work as usual.
#include <gtest/gtest.h>

#include "movie_page_fixture.h"
#include "page/interfaces/every_contact.h"

namespace {

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

class MovieCancelTest : public MoviePageTest {};

TEST_F(MovieCancelTest, APressedMovieIsReleasedWhereItLastSawThePointer) {
  tools->SetSelectionTool(0);
  const LONG id = PlaceMovie(100, 100, 300, 250);
  LONG capture = 0;
  for (LONG cancelled : {LONG{0}, kEveryContact}) {
    Container(id).calls.clear();
    page->OnPointerDown(0, nullptr, 1, 200, 200, &capture);
    page->OnPointerMove(0, nullptr, 1, 220, 210, 0);
    page->CancelContact(cancelled);
    const auto ups = Starting(Container(id).calls, "Message 514 ");
    ASSERT_EQ(ups.size(), 1u) << cancelled;
    EXPECT_EQ(ups[0], "Message 514 0 120,110") << "at the last move, in the movie's own pixels";
    // Nothing is left pressed: a later move over the movie is a hover, and a cancel changes nothing.
    page->CancelContact(cancelled);
    EXPECT_EQ(Starting(Container(id).calls, "Message 514 ").size(), 1u);
  }
  // The next press goes to the movie as before, and its own release is the only one.
  Container(id).calls.clear();
  page->OnPointerDown(0, nullptr, 1, 150, 150, &capture);
  page->OnPointerUp(0, nullptr, 1, 150, 150);
  EXPECT_EQ(Starting(Container(id).calls, "Message 513 ").size(), 1u);
  EXPECT_EQ(Starting(Container(id).calls, "Message 514 ").size(), 1u);
}

TEST_F(MovieCancelTest, AStrokeTheMovieTookEndsThereAndAnUndecidedOneLeavesNoInk) {
  const LONG id = PlaceMovie();
  GivePen(0, RGB(0, 0, 200));
  LONG capture = 0;
  page->OnPointerDown(0, nullptr, 1, 150, 150, &capture);
  hosts->penEvents(MovieId(id), true);  // the movie claims the stroke
  page->OnPointerMove(0, nullptr, 1, 160, 170, 0);
  page->CancelContact(0);
  const auto ups = Starting(Container(id).calls, "PenUp");
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].rfind("PenUp 60,70 ", 0), 0u) << ups[0];

  // Unclaimed and cancelled within the second: long after, the next stroke off the movie is
  // ink of its own, and none of the cancelled points joins it.
  Container(id).calls.clear();
  page->OnPointerDown(0, nullptr, 1, 150, 150, &capture);
  page->OnPointerMove(0, nullptr, 1, 200, 150, 0);
  page->CancelContact(0);
  now = 10;
  page->OnPointerDown(0, nullptr, 1, 500, 400, &capture);
  page->OnPointerMove(0, nullptr, 1, 600, 400, 0);
  page->OnPointerUp(0, nullptr, 1, 600, 400);
  EXPECT_TRUE(Starting(Container(id).calls, "PenUp").empty());
  ASSERT_EQ(Count(), 2);
  RECT bounds{};
  Top()->GetBounds(&bounds, false, 1.0f);
  EXPECT_GE(bounds.left, 480) << "the ink holds only the new stroke";
}

}  // namespace
