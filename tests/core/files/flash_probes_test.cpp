/*
 * Builds small SWF and FLV files byte by byte and checks what the probes read from their first
 * bytes: frame size, background colour and video size. Bits packs the frame rectangle, MovieBody
 * adds the parts behind it and Swf puts the 8-byte file header in front, while Property and
 * BigEndianDouble make metadata entries. The tests write the bytes to a temp folder and pass the
 * probes a path, so broken, short and missing files go through the same calls as good ones.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "core/files/flash_probes.h"
#include "tests/core/files/file_helpers.h"
#include "support/environment.h"

namespace {

using namespace files_test;
using testing_support::MakeTempFolder;
using testing_support::WriteFile;


// Writes fields of the given bit widths, most significant bit first.
std::string Bits(std::initializer_list<std::pair<int, unsigned>> fields) {
  std::string bytes;
  // Eight means the last byte is full, so the first bit appends a byte and an empty list gives an
  // empty string.
  int used = 8;
  for (auto [width, value] : fields) {
    for (int i = width - 1; i >= 0; --i) {
      if (used == 8) {
        bytes += '\0';
        used = 0;
      }
      // After the 5-bit field 15 the first byte is 01111000, and the next field starts at mask
      // 0x80 >> 5 = 0x04.
      if ((value >> i) & 1) bytes.back() = static_cast<char>(bytes.back() | (0x80 >> used));
      ++used;
    }
  }
  return bytes;
}

// A movie body: the frame rectangle (15-bit fields), frame rate and count, then a
// SetBackgroundColor tag.
std::string MovieBody(unsigned width, unsigned height, const std::string& colour) {
  // Sizes are stored in twentieths of a pixel, so 550 becomes 11000. The format's fields are
  // signed, which leaves 14 bits for the value: widths up to 819 fit.
  std::string body = Bits({{5, 15}, {15, 0}, {15, width * 20}, {15, 0}, {15, height * 20}});
  // The length is given because the literal starts with a zero byte, which would otherwise end it
  // at once.
  body += std::string("\x00\x18\x01\x00", 4);
  // The tag header is little-endian 0x0243: tag code 9 shifted left by 6, plus a length of 3
  // colour bytes.
  body += "\x43\x02" + colour;
  body += std::string(200, '\x11');
  return body;
}

std::string Swf(const char* signature, const std::string& body) {
  std::string length(4, '\0');
  uint32_t total = static_cast<uint32_t>(body.size() + 8);
  std::memcpy(length.data(), &total, 4);
  return std::string(signature) + "\x0a" + length + body;
}

// Shifting from the top byte down gives big-endian order on any machine: 640.0 starts with 0x40
// 0x84.
std::string BigEndianDouble(double value) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  std::string bytes;
  for (int i = 7; i >= 0; --i) bytes += static_cast<char>((bits >> (i * 8)) & 0xFF);
  return bytes;
}

TEST(SwfProbe, FrameSizeAndBackgroundFromPlainAndCompressedMovies) {
  std::string dir = MakeTempFolder();
  std::string body = MovieBody(550, 400, "\x12\x34\x56");
  std::string plain = WriteFile(dir + "/plain.swf", Swf("FWS", body));
  std::string compressed = WriteFile(dir + "/packed.swf", Swf("CWS", Deflate(body)));
  for (const std::string& movie : {plain, compressed}) {
    SIZE size = GetSwfFrameSize(P(movie));
    EXPECT_EQ(size.cx, 550);
    EXPECT_EQ(size.cy, 400);
    EXPECT_EQ(GetSwfBackgroundColor(P(movie)), 0x123456u);
  }
  BYTE header[kSwfHeaderSize];
  ASSERT_TRUE(ReadSwfHeader(P(compressed), header));
  EXPECT_EQ(std::memcmp(header, "CWS\x0a", 4), 0);
  // The signature stays CWS, but the bytes from offset 8 on are already inflated; 24 of them fill
  // the 32-byte header.
  EXPECT_EQ(std::memcmp(header + 8, body.data(), 24), 0);

  // Only the header is decompressed: damage further on does not matter.
  std::string packed = Deflate(body + std::string(100000, 'z'));
  std::string damaged = WriteFile(dir + "/damaged.swf", Swf("CWS", packed.substr(0, packed.size() / 2)));
  EXPECT_EQ(GetSwfFrameSize(P(damaged)).cx, 550);
}

TEST(SwfProbe, FallbacksTable) {
  std::string dir = MakeTempFolder();
  std::string body = MovieBody(100, 50, "\x01\x02\x03");
  // An unreadable size gives 0 and a missing colour gives white. In late.swf the pair sits at 8 +
  // 21 = 29, so the colour would need bytes 31 to 33.
  struct Case {
    std::string name;
    std::string bytes;
    LONG width;
    DWORD colour;
  } cases[] = {
      {"broken.swf", Swf("CWS", "not zlib at all, not at all"), 0, 0xFFFFFF},
      {"nocolour.swf", Swf("FWS", Bits({{5, 15}, {15, 0}, {15, 2000}, {15, 0}, {15, 1000}}) + std::string(30, '\0')), 100,
       0xFFFFFF},
      // The colour pair at byte 29: its colour would lie beyond the 32 header bytes.
      {"late.swf", Swf("FWS", std::string(21, '\0') + "\x43\x02\x01\x02\x03"), 0, 0xFFFFFF},
      {"short.swf", "FWS", 0, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    std::string path = WriteFile(dir + "/" + c.name, c.bytes);
    EXPECT_EQ(GetSwfFrameSize(P(path)).cx, c.width) << c.name;
    EXPECT_EQ(GetSwfBackgroundColor(P(path)), c.colour) << c.name;
  }
  EXPECT_EQ(GetSwfFrameSize(P(dir + "/missing.swf")).cx, 0);
  EXPECT_EQ(GetSwfBackgroundColor(P(dir + "/missing.swf")), 0xFFFFFFu);
  BYTE header[kSwfHeaderSize];
  EXPECT_FALSE(ReadSwfHeader(P(dir + "/missing.swf"), header));
}

TEST(SwfProbe, BitReaderCrossesBytes) {
  const BYTE bytes[] = {0b10100000, 0b01000000};
  int bit = 1, index = 0;
  EXPECT_EQ(ReadSwfBit(bytes, bit, index), 1);
  EXPECT_EQ(ReadSwfBit(bytes, bit, index), 0);
  EXPECT_EQ(ReadSwfBit(bytes, bit, index), 1);
  // Bits count from 1, the highest, to 8, the lowest. Reading bit 8 resets the counter to 1 and
  // moves the index to the next byte.
  bit = 8;
  EXPECT_EQ(ReadSwfBit(bytes, bit, index), 0);
  EXPECT_EQ(bit, 1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(ReadSwfBit(bytes, bit, index), 0);
  EXPECT_EQ(ReadSwfBit(bytes, bit, index), 1);
}

// An AMF property: its name with a 16-bit length, then a number (type 0) as a big-endian double.
std::string Property(const std::string& name, const std::string& number) {
  // The high length byte is fixed at zero, so names must stay below 256 characters. The number
  // goes in as given, which lets a case pass a truncated one.
  return std::string(1, '\0') + static_cast<char>(name.size()) + name + std::string(1, '\0') + number;
}

TEST(FlvProbe, VideoSizeFromMetadata) {
  std::string dir = MakeTempFolder();
  std::string header = std::string("FLV\x01\x05", 5) + std::string(20, '\0') + "onMetaData";
  // Each dimension falls back by itself, to 300 or 225, and fractions are cut: 640.7 gives 640.
  // Only the missing file below gives 0 by 0.
  struct Case {
    std::string name;
    std::string bytes;
    LONG width;
    LONG height;
  } cases[] = {
      {"both.flv", header + Property("width", BigEndianDouble(640.7)) + Property("height", BigEndianDouble(360)), 640, 360},
      {"height.flv", header + Property("height", BigEndianDouble(480)), 300, 480},
      // A value whose bytes run past what was read is not taken.
      {"cut.flv", header + Property("width", BigEndianDouble(640).substr(0, 5)), 300, 225},
      {"nan.flv", header + Property("width", BigEndianDouble(std::nan(""))), 300, 225},
      {"other.mp4", "....ftypisom", 300, 225},
  };
  for (const Case& c : cases) {
    SIZE size = GetFlvVideoSize(P(WriteFile(dir + "/" + c.name, c.bytes)));
    EXPECT_EQ(size.cx, c.width) << c.name;
    EXPECT_EQ(size.cy, c.height) << c.name;
  }
  SIZE missing = GetFlvVideoSize(P(dir + "/missing.flv"));
  EXPECT_EQ(missing.cx, 0);
  EXPECT_EQ(missing.cy, 0);
}

}  // namespace
