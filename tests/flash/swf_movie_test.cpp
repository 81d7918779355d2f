// Our reading of a movie before the player sees it: what is accepted, what it reports, and the
// damaged or hostile movies it refuses.
#include "flash/player/swf_movie.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "support/swf_writer.h"

namespace {
using namespace swf_test;

TEST(SwfMovie, ReadsFrameRateCountBackgroundAndScriptKind) {
  for (const bool compressed : {false, true}) {
    const QByteArray file = MovingSquare(80, 60, compressed);
    const flash::SwfMovie movie = flash::ReadSwfMovie(file);
    ASSERT_TRUE(movie.accepted) << movie.refusal.toStdString();
    EXPECT_EQ(movie.compressed, compressed);
    EXPECT_EQ(movie.width, 80);
    EXPECT_EQ(movie.height, 60);
    EXPECT_EQ(movie.frameRate, 12);
    EXPECT_EQ(movie.frameCount, 2);
    EXPECT_EQ(movie.background, 0x00C800u);
    EXPECT_FALSE(movie.actionScript3);
    // The player is handed the uncompressed movie, whatever the file held.
    EXPECT_TRUE(movie.bytes.startsWith("FWS"));
    EXPECT_EQ(movie.bytes, MovingSquare(80, 60, false));
  }
  const flash::SwfMovie as3 = flash::ReadSwfMovie(Movie(20, 20, 24, 1, Attributes(true) + ShowFrame(), 10));
  ASSERT_TRUE(as3.accepted);
  EXPECT_TRUE(as3.actionScript3);
}

// A compressed body whose inflated length is the given one, declared as `declared`.
QByteArray Compressed(const QByteArray& body, uint32_t declared) {
  uLongf size = compressBound(static_cast<uLong>(body.size()));
  QByteArray packed(static_cast<qsizetype>(size), '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(body.constData()),
            static_cast<uLong>(body.size()), 9);
  packed.resize(static_cast<qsizetype>(size));
  return "CWS" + QByteArray(1, 8) + U32(declared) + packed;
}

TEST(SwfMovie, RefusesDamagedAndHostileMovies) {
  const QByteArray good = MovingSquare();
  const QByteArray body = good.mid(8);
  QByteArray tagPastEnd = Movie(20, 20, 12, 1, Tag(kDefineShape, QByteArray(10, 'x')));
  tagPastEnd.chop(4);  // the shape's bytes and End, cut; the header's length cut to match
  tagPastEnd.replace(4, 4, U32(static_cast<uint32_t>(tagPastEnd.size())));
  QByteArray bomb(8 * 1024 * 1024, '\0');
  bomb.replace(0, body.size(), body);
  struct Case {
    const char* name;
    QByteArray file;
  } cases[] = {
      {"empty", QByteArray()},
      {"not a movie", QByteArray("GIF89a\x01\x00\x01\x00", 10)},
      {"LZMA form", "ZWS" + good.mid(3)},
      {"truncated", good.left(good.size() - 5)},
      {"declares more than accepted", "FWS" + QByteArray(1, 8) + U32(flash::kLargestMovieBytes + 1) + body},
      {"compressed body longer than declared", Compressed(body + QByteArray(100, '\0'), 8 + body.size())},
      {"compressed body shorter than declared", Compressed(body, 8 + body.size() + 100)},
      {"zlib bomb declaring a small movie", Compressed(bomb, 8 + body.size())},
      {"compressed body cut off", Compressed(body, 8 + body.size()).left(20)},
      {"empty frame", Movie(0, 0, 12, 1, ShowFrame())},
      {"tag runs past the end", tagPastEnd},
  };
  for (const Case& c : cases) {
    const flash::SwfMovie movie = flash::ReadSwfMovie(c.file);
    EXPECT_FALSE(movie.accepted) << c.name;
    EXPECT_FALSE(movie.refusal.isEmpty()) << c.name;
    EXPECT_TRUE(movie.bytes.isEmpty()) << c.name;
  }
}

}  // namespace
