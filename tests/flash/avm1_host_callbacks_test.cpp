// The host's rewrite of AVM1 movies: where the callbacks go, that the movie stays well formed,
// and which movies are left as they are.
#include "flash/player/avm1_host_callbacks.h"

#include <gtest/gtest.h>

#include "support/swf_writer.h"

namespace {
using namespace swf_test;

TEST(HostCallbacks, AddedAsTheFirstActionsOfTheMovieWhichStaysWellFormed) {
  struct Case {
    const char* name;
    QByteArray file;
    int leading;  // bytes of tags that must stay before the actions
  } cases[] = {
      {"plain", MovingSquare(), 0},
      {"after its file attributes", Movie(30, 30, 12, 1, Attributes(false) + ShowFrame()), 6},
  };
  for (const Case& c : cases) {
    const flash::SwfMovie movie = flash::ReadSwfMovie(c.file);
    ASSERT_TRUE(flash::TakesHostCallbacks(movie)) << c.name;
    const QByteArray rewritten = flash::AddHostCallbacks(movie);
    const flash::SwfMovie again = flash::ReadSwfMovie(rewritten);
    ASSERT_TRUE(again.accepted) << c.name << ": " << again.refusal.toStdString();
    EXPECT_EQ(again.frameCount, movie.frameCount) << c.name;
    EXPECT_EQ(again.background, movie.background) << c.name;
    // The movie's own tags follow the added DoAction unchanged.
    const int at = movie.headerLength + c.leading;
    EXPECT_EQ(rewritten.left(at).mid(8), movie.bytes.left(at).mid(8)) << c.name;
    EXPECT_EQ((static_cast<unsigned char>(rewritten[at]) | (static_cast<unsigned char>(rewritten[at + 1]) << 8)) >> 6,
              kDoAction)
        << c.name;
    EXPECT_TRUE(rewritten.endsWith(movie.bytes.mid(at))) << c.name;
    for (const QString& name : {flash::kSetVariableCallback, flash::kRewindCallback, QStringLiteral("addCallback")})
      EXPECT_TRUE(rewritten.contains(name.toUtf8())) << c.name;
  }
}

TEST(HostCallbacks, ActionScript3OldAndRefusedMoviesAreLeftAlone) {
  const QByteArray as3 = Movie(20, 20, 24, 1, Attributes(true) + ShowFrame(), 10);
  const QByteArray version5 = Movie(20, 20, 12, 1, ShowFrame(), 5);
  for (const QByteArray& file : {as3, version5, MovingSquare().left(20)}) {
    const flash::SwfMovie movie = flash::ReadSwfMovie(file);
    EXPECT_FALSE(flash::TakesHostCallbacks(movie));
    EXPECT_EQ(flash::AddHostCallbacks(movie), movie.bytes);
  }
}

}  // namespace
