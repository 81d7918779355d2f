// The LZW codec and the legacy value layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Components/PGRFileConverter/legacy_values.h"
#include "Source/Components/PGRFileConverter/lzw_codec.h"

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> bytes;
  for (int v : values) bytes.push_back(uint8_t(v));
  return bytes;
}

// A block of the decoded format announcing length bytes, with the code words given.
std::vector<uint8_t> Block(uint32_t length, const std::vector<uint8_t>& words) {
  std::vector<uint8_t> block = Bytes({0xA8, 0x50, 0x53, 0x02});
  // The length goes in low byte first: 2 becomes 02 00 00 00. The shift count is 8 * i, as
  // multiplication binds tighter than >>.
  for (int i = 0; i < 4; ++i) block.push_back(uint8_t(length >> 8 * i));
  // Zeros fill the header up to 16 bytes, so the code words start at offset 16.
  block.resize(16, 0);
  block.insert(block.end(), words.begin(), words.end());
  return block;
}

// The codes packed 13 bits each, most significant bit first, into little-endian words.
std::vector<uint8_t> Pack(const std::vector<int>& codes) {
  // All codes form one bit string first, because 13-bit codes straddle the 32-bit words.
  std::vector<bool> bits;
  for (int code : codes)
    for (int bit = 12; bit >= 0; --bit) bits.push_back(code >> bit & 1);
  std::vector<uint8_t> bytes;
  for (size_t at = 0; at < bits.size(); at += 32) {
    uint32_t word = 0;
    // Bits past the last code are zeros. For 'A', 'B' the 26 code bits and 6 zeros give
    // 0x02081080, stored below as 80 10 08 02, the very bytes of the codec's own vector.
    for (size_t i = 0; i < 32; ++i) word = word << 1 | (at + i < bits.size() && bits[at + i]);
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(word >> 8 * i));
  }
  return bytes;
}

// One call of Decompress and what it must give back. The length is checked for refused blocks too,
// since the codec reports the announced length even then.
struct DecodeCase {
  const char* name;
  std::vector<uint8_t> block;
  size_t capacity;
  int result;
  size_t length;
  std::string output;  // the written bytes, when the result is 0
};

// Result 0 means decoded, 1 that the announced length exceeds the capacity, 16 the other format's
// signature. Ten bytes are too few for the 16-byte header and are copied as they are. Once the
// words run out, zero bits read as code 0, so 'A', 'B' with length 5 end in three zero bytes.
TEST(LzwCodec, DecodesBlocksAndRefusesWhatDoesNotFit) {
  const DecodeCase cases[] = {
      {"the codec's own vector", Block(2, Bytes({0x80, 0x10, 0x08, 0x02})), 16, 0, 2, "AB"},
      {"length beyond the capacity", Block(40, Bytes({0x80, 0x10, 0x08, 0x02})), 16, 1, 40, ""},
      {"a short block is raw", Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 16, 0, 10,
       "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A"},
      {"the other format", Bytes({0xA8, 0x4D, 0x50, 0xA8, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 16, 16, 4, ""},
      {"a code never assigned is FF", Block(1, Pack({5000})), 16, 0, 1, "\xFF"},
      {"words ending early fill with zeros", Block(5, Pack({'A', 'B'})), 16, 0, 5, std::string("AB\0\0\0", 5)},
      {"a code of two bytes", Block(4, Pack({'A', 'B', 256})), 16, 0, 4, "ABAB"},
      {"a block of its header alone", Block(3, {}), 16, 0, 3, std::string(3, '\0')},
  };
  for (const DecodeCase& c : cases) {
    CLzwCodec codec;
    // The filler 0x55 makes any write by a refused call visible.
    std::string out(c.capacity, '\x55');
    size_t length = 0;
    EXPECT_EQ(codec.Decompress(&length, reinterpret_cast<uint8_t*>(out.data()), out.size(), c.block.data(),
                               c.block.size(), 0),
              c.result)
        << c.name;
    EXPECT_EQ(length, c.length) << c.name;
    if (c.result == 0) {
      // Compares just as many bytes as the case lists; the rest of the buffer is not looked at.
      EXPECT_EQ(out.substr(0, c.output.size()), c.output) << c.name;
    } else {
      EXPECT_EQ(out, std::string(c.capacity, '\x55')) << c.name << ": nothing is written";
    }
  }
}

// After 'A' and 'B' are decoded, their pair takes the first free code, 256, which CodeString must
// expand to two bytes.
TEST(LzwCodec, TwoCodesLeaveTheirPairInTheDictionary) {
  CLzwCodec codec;
  const std::vector<uint8_t> block = Block(3, Pack({'A', 'B', 'C'}));
  uint8_t out[3];
  size_t length = 0;
  ASSERT_EQ(codec.Decompress(&length, out, sizeof out, block.data(), block.size(), 0), 0);
  uint8_t string[CLzwCodec::kMaxString];
  ASSERT_EQ(codec.CodeString(256, string), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(string), 2), "AB");
}

TEST(LzwCodec, AFullDictionaryRecyclesWithoutEnd) {
  // Codes that each extend the dictionary fill it, then force the recycling scan on every code.
  std::vector<int> codes;
  // 8191 is prime, so the multiples of 7919 run through all of 0 to 8190 before repeating, each
  // within 13 bits. The largest product, 19999 * 7919, still fits an int.
  for (int i = 0; i < 20000; ++i) codes.push_back((i * 7919) % 8191);
  const std::vector<uint8_t> block = Block(60000, Pack(codes));
  std::vector<uint8_t> out(60000);
  size_t length = 0;
  CLzwCodec codec;
  // Checks that decoding ends and reports the full length; the decoded bytes themselves are not
  // compared.
  EXPECT_EQ(codec.Decompress(&length, out.data(), out.size(), block.data(), block.size(), 0), 0);
  EXPECT_EQ(length, 60000u);
}

std::string Raw(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes.push_back(char(v));
  return bytes;
}

TEST(LegacyValues, LayoutsReadAsStored) {
  // A long is two little-endian words, the high one first: 3F 3A E0 85 reads as 0x3A3F85E0.
  EXPECT_EQ(CLegacyValueReader(Raw({0, 0, 4, 0})).ReadLong(), 4);
  EXPECT_EQ(uint32_t(CLegacyValueReader(Raw({0x3F, 0x3A, 0xE0, 0x85})).ReadLong()), 0x3A3F85E0u);
  // A signed integer word, then a fraction word that is added: 0x3E80 is 16000 and counts as 0.5,
  // so FFFF with the same fraction is -1 + 0.5 = -0.5.
  EXPECT_FLOAT_EQ(CLegacyValueReader(Raw({2, 0, 0x80, 0x3E})).ReadFixed(), 2.5f);
  EXPECT_FLOAT_EQ(CLegacyValueReader(Raw({0xFF, 0xFF, 0x80, 0x3E})).ReadFixed(), -0.5f);
  EXPECT_EQ(CLegacyValueReader(Raw({0xFF, 0, 0, 0})).ReadColor(), 0x0000FF);
  // The leading word counts all bytes behind it: "ab" takes 2 + 1 zero + 2 mark bytes + 4 wide
  // bytes = 9. In the last case the narrow text is empty, so the result can come only from the
  // wide copy.
  const struct {
    std::string bytes;
    const char* text;
  } strings[] = {
      {Raw({4, 0, 'a', 'b', 'c', 0}), "abc"},
      {Raw({9, 0, 'a', 'b', 0, 0xFF, 0xFE, 'a', 0, 'b', 0}), "ab"},
      {Raw({7, 0, 0, 0xFF, 0xFE, 0xE9, 0, 'x', 0}), "\xC3\xA9x"},
  };
  for (const auto& s : strings) EXPECT_EQ(CLegacyValueReader(s.bytes).ReadString(), QString::fromUtf8(s.text));
  // Two entries of key 7: the second value stays.
  CLegacyValueReader table(
      Raw({2, 0, 0, 0, 7, 0, 1, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 7, 0, 1, 0, 0, 0, 4, 0, 0, 0, 2, 0}));
  EXPECT_EQ(table.ReadPropertyTable().at(7), 2);
}

TEST(LegacyValues, AShortReadFailsInsteadOfReadingGarbage) {
  // True only for a read error with this code; a read that returns normally gives false, and an
  // exception of another type escapes and fails the test.
  const auto fails = [](auto read) {
    try {
      read();
    } catch (const CLegacyReadError& error) {
      return error.code == STG_E_READFAULT;
    }
    return false;
  };
  // Each read asks for more than is there: four bytes of three, 65535 of one, five of two.
  EXPECT_TRUE(fails([] { CLegacyValueReader(Raw({1, 2, 3})).ReadLong(); }));
  EXPECT_TRUE(fails([] { CLegacyValueReader(Raw({0xFF, 0xFF, 'a'})).ReadString(); }));
  EXPECT_TRUE(fails([] { CLegacyValueReader(Raw({1, 0})).Skip(5); }));
}

}  // namespace
