// Checking a Flash movie's header, body and tags before a player sees it.
#include "flash/player/swf_movie.h"

#include <zlib.h>

#include <algorithm>

namespace flash {

namespace {
// Signature (3 bytes), version (1) and declared length (4); the frame rectangle, or the compressed
// body, starts right after.
constexpr int kFileHeaderBytes = 8;
constexpr int kTagEnd = 0;
constexpr int kTagShowFrame = 1;
constexpr int kTagSetBackgroundColor = 9;
constexpr int kTagFileAttributes = 69;
constexpr int kTagDoAbc = 72;
constexpr int kTagDoAbc2 = 82;
constexpr int kFileAttributeActionScript3 = 0x08;

// Reading through unsigned char keeps bytes above 0x7F from sign-extending; the top byte is
// widened first because shifting it by 24 could overflow an int.
quint32 Little32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<quint32>(b[3]) << 24);
}
int Little16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return b[0] | (b[1] << 8);
}

// Works on a copy, so the fields read so far survive for the caller, while the bytes are emptied
// so that a refused movie carries no body.
SwfMovie Refuse(SwfMovie movie, const char* why) {
  movie.accepted = false;
  movie.refusal = QString::fromLatin1(why);
  movie.bytes.clear();
  return movie;
}

// Inflates exactly `length` bytes; one byte more, or fewer, is a refusal.
bool InflateExactly(const QByteArray& input, int offset, quint32 length, QByteArray* out) {
  // The spare byte exposes an overlong body: it makes the produced count length + 1, while the
  // output stays bounded by the declared length.
  out->resize(static_cast<qsizetype>(length) + 1);
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData() + offset));
  stream.avail_in = static_cast<uInt>(input.size() - offset);
  stream.next_out = reinterpret_cast<Bytef*>(out->data());
  stream.avail_out = static_cast<uInt>(out->size());
  const int status = inflate(&stream, Z_FINISH);
  const uLong produced = stream.total_out;
  inflateEnd(&stream);
  // The count decides. A stream that gives exactly the declared bytes but has no proper end
  // reports Z_BUF_ERROR and passes; corrupt data is refused whatever its count.
  if (produced != length || (status != Z_STREAM_END && status != Z_BUF_ERROR && status != Z_OK)) return false;
  out->resize(static_cast<qsizetype>(length));
  return true;
}

// The frame rectangle, rate and count after the file header; false when they do not fit.
bool ReadFrame(const QByteArray& bytes, SwfMovie* movie) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
  const int size = static_cast<int>(bytes.size());
  if (size < kFileHeaderBytes + 1) return false;
  const int bits = b[kFileHeaderBytes] >> 3;
  // Five bits of field width, then four fields, rounded up to whole bytes: 15-bit fields take 65
  // bits, so 9 bytes.
  const int rectBytes = (5 + 4 * bits + 7) / 8;
  if (kFileHeaderBytes + rectBytes + 4 > size) return false;
  long long fields[4] = {};
  int position = 5;
  for (long long& field : fields) {
    long long value = 0;
    for (int i = 0; i < bits; ++i, ++position) {
      const int bit = (b[kFileHeaderBytes + position / 8] >> (7 - position % 8)) & 1;
      value = (value << 1) | bit;
    }
    // Two's complement: four bits 1111 read as 15 and become 15 - 16 = -1. The zero-width test
    // avoids a shift by -1.
    if (bits > 0 && (value >> (bits - 1)) & 1) value -= (1LL << bits);  // signed fields
    field = value;
  }
  // The fields come as left, right, top, bottom in twentieths of a pixel: 0 to 11000 gives 550. An
  // extent under 20 units becomes 0, which ReadSwfMovie refuses.
  movie->width = static_cast<int>((fields[1] - fields[0]) / 20);
  movie->height = static_cast<int>((fields[3] - fields[2]) / 20);
  const int after = kFileHeaderBytes + rectBytes;
  // Fixed point with the fraction byte first: 0x80, 0x18 is 24.5 frames a second.
  movie->frameRate = b[after + 1] + b[after] / 256.0;
  movie->frameCount = Little16(bytes.constData() + after + 2);
  movie->headerLength = after + 4;
  return true;
}

// Walks the tags to the End tag or the movie's end; false when one runs past the end.
bool WalkTags(const QByteArray& bytes, SwfMovie* movie) {
  const char* data = bytes.constData();
  const qsizetype size = bytes.size();
  qsizetype at = movie->headerLength;
  bool sawBackground = false;
  while (at + 2 <= size) {
    const qsizetype tagStart = at;
    // Code in the upper ten bits, length in the lower six: 0x0243 is code 9 with 3 bytes. A length
    // of 0x3F means the real one follows in 32 bits.
    const int codeAndLength = Little16(data + at);
    const int code = codeAndLength >> 6;
    qsizetype length = codeAndLength & 0x3F;
    at += 2;
    if (length == 0x3F) {
      if (at + 4 > size) return false;
      length = Little32(data + at);
      at += 4;
    }
    // Compared with what is left rather than added to the position, so the position never passes
    // the end and the body reads below stay inside the movie.
    if (length > size - at) return false;
    if (code == kTagEnd) return true;
    // Overwritten at each ShowFrame, so the last one stays; the offset is that of the tag's
    // header, not its body.
    if (code == kTagShowFrame) movie->lastShowFrame = static_cast<int>(tagStart);
    if (code == kTagFileAttributes && length >= 1 && (data[at] & kFileAttributeActionScript3))
      movie->actionScript3 = true;
    if (code == kTagDoAbc || code == kTagDoAbc2) movie->actionScript3 = true;
    if (code == kTagSetBackgroundColor && length >= 3 && !sawBackground) {
      const auto* c = reinterpret_cast<const unsigned char*>(data + at);
      movie->background = (static_cast<DWORD>(c[0]) << 16) | (c[1] << 8) | c[2];
      sawBackground = true;
    }
    at += length;
  }
  // A single leftover byte cannot hold a tag header and fails the movie.
  return at == size;  // a movie may end without its End tag, not inside a tag header
}
}  // namespace

// Checks run from cheap to costly, and each later step relies on the earlier ones: the length
// limits come before inflating, and ReadFrame sets the header length from which WalkTags starts.
SwfMovie ReadSwfMovie(const QByteArray& file) {
  SwfMovie movie;
  if (file.size() < kFileHeaderBytes) return Refuse(movie, "shorter than a movie header");
  const QByteArray signature = file.left(3);
  if (signature == "ZWS") return Refuse(movie, "LZMA movies are not read");
  if (signature != "FWS" && signature != "CWS") return Refuse(movie, "not a Flash movie");
  movie.compressed = signature == "CWS";
  movie.version = static_cast<unsigned char>(file[3]);
  const quint32 length = Little32(file.constData() + 4);
  if (length > kLargestMovieBytes) return Refuse(movie, "declares a movie larger than accepted");
  // Also keeps the subtraction of the header size below from wrapping around.
  if (length < kFileHeaderBytes + 1) return Refuse(movie, "declares no movie body");
  if (movie.compressed) {
    QByteArray body;
    if (!InflateExactly(file, kFileHeaderBytes, length - kFileHeaderBytes, &body))
      return Refuse(movie, "compressed body does not inflate to its declared length");
    // The version and length bytes are kept, so both forms have the same layout from here on.
    movie.bytes = "FWS" + file.mid(3, 5) + body;
  } else {
    if (static_cast<quint32>(file.size()) < length) return Refuse(movie, "shorter than it declares");
    // Bytes after the declared length are dropped, not refused.
    movie.bytes = file.left(length);
  }
  if (!ReadFrame(movie.bytes, &movie)) return Refuse(movie, "frame header runs past the movie");
  if (movie.width <= 0 || movie.height <= 0) return Refuse(movie, "frame is empty");
  if (!WalkTags(movie.bytes, &movie)) return Refuse(movie, "a tag runs past the movie's end");
  movie.accepted = true;
  return movie;
}

}  // namespace flash
