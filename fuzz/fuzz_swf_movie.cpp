// Feeds whole Flash movies to the reader that checks them before the movie player sees them.
// Checks that an accepted movie is what it claims (an uncompressed movie of exactly its declared
// length, a positive frame), that a refused one carries no bytes on to the player, and that the
// host's rewrite of an accepted movie is itself accepted with the same frames.
#include <cstdlib>

#include "flash/player/avm1_host_callbacks.h"
#include "flash/player/swf_movie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const flash::SwfMovie movie = flash::ReadSwfMovie(file);
  if (!movie.accepted) {
    if (!movie.bytes.isEmpty() || movie.refusal.isEmpty()) std::abort();
    return 0;
  }
  const auto* b = reinterpret_cast<const unsigned char*>(movie.bytes.constData());
  const quint32 declared = b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<quint32>(b[7]) << 24);
  if (!movie.bytes.startsWith("FWS") || declared != static_cast<quint32>(movie.bytes.size()) ||
      declared > flash::kLargestMovieBytes || movie.width <= 0 || movie.height <= 0 ||
      movie.headerLength > movie.bytes.size())
    std::abort();
  const QByteArray rewritten = flash::AddHostCallbacks(movie);
  const flash::SwfMovie again = flash::ReadSwfMovie(rewritten);
  if (flash::TakesHostCallbacks(movie) && rewritten.size() <= static_cast<qsizetype>(flash::kLargestMovieBytes) &&
      (!again.accepted || again.frameCount != movie.frameCount || again.width != movie.width))
    std::abort();
  return 0;
}
