// The host's rewrite of AVM1 movies: where the callbacks go, that the movie stays well formed,
// and which movies are left as they are.
#include "flash/player/avm1_host_callbacks.h"

#include <gtest/gtest.h>

#include "support/swf_writer.h"

namespace {
using namespace swf_test;

// The code of the tag at the offset.
int TagCodeAt(const QByteArray& bytes, qsizetype at) {
  return (static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8)) >> 6;
}
// The length of the whole DoAction tag (long form) at the offset.
qsizetype DoActionLength(const QByteArray& bytes, qsizetype at) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData() + at + 2);
  return 6 + (b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<qsizetype>(b[3]) << 24));
}

// The callbacks go first (after file attributes), the loop test just before the last ShowFrame;
// with both taken out again the movie is byte for byte its own.
TEST(HostCallbacks, AddedAsTheFirstActionsAndTheLoopTestBeforeTheLastFrame) {
  struct Case {
    const char* name;
    QByteArray file;
    int leading;  // bytes of tags that must stay before the actions
    bool loopTest;
  } cases[] = {
      {"plain", MovingSquare(), 0, true},
      {"after its file attributes", Movie(30, 30, 12, 1, Attributes(false) + ShowFrame()), 6, true},
      {"no frame at all", Movie(30, 30, 12, 0, Background(1, 2, 3)), 0, false},
  };
  for (const Case& c : cases) {
    const flash::SwfMovie movie = flash::ReadSwfMovie(c.file);
    ASSERT_TRUE(flash::TakesHostCallbacks(movie)) << c.name;
    const QByteArray rewritten = flash::AddHostCallbacks(movie);
    const flash::SwfMovie again = flash::ReadSwfMovie(rewritten);
    ASSERT_TRUE(again.accepted) << c.name << ": " << again.refusal.toStdString();
    EXPECT_EQ(again.frameCount, movie.frameCount) << c.name;
    EXPECT_EQ(again.background, movie.background) << c.name;
    const qsizetype at = movie.headerLength + c.leading;
    ASSERT_EQ(TagCodeAt(rewritten, at), kDoAction) << c.name;
    QByteArray restored = rewritten;
    restored.remove(at, DoActionLength(rewritten, at));
    if (c.loopTest) {
      // Now where the movie's last ShowFrame was: the loop test, then that ShowFrame.
      const qsizetype test = movie.lastShowFrame;
      ASSERT_EQ(TagCodeAt(restored, test), kDoAction) << c.name;
      EXPECT_TRUE(restored.mid(test).contains(flash::kLoopVariable.toUtf8())) << c.name;
      restored.remove(test, DoActionLength(restored, test));
      EXPECT_EQ(TagCodeAt(restored, test), kShowFrame) << c.name;
    }
    EXPECT_EQ(restored.mid(8), movie.bytes.mid(8)) << c.name;
    for (const QString& name :
         {flash::kSetVariableCallback, flash::kRewindCallback, flash::kLoopCallback, QStringLiteral("addCallback")})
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
