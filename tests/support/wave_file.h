// Wave files made by the tests: 16-bit mono at 8000 samples a second, a square tone, optionally
// with an odd-sized chunk before the data (as some writers put there).
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

inline std::string MakeWave(int milliseconds, bool withListChunk = false) {
  const uint32_t rate = 8000, samples = rate * static_cast<uint32_t>(milliseconds) / 1000, dataBytes = samples * 2;
  std::string b = "RIFF";
  auto u32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i));
  };
  auto u16 = [&b](uint16_t v) {
    b += static_cast<char>(v);
    b += static_cast<char>(v >> 8);
  };
  u32(0);  // the RIFF size, set below
  b += "WAVEfmt ";
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  if (withListChunk) {
    b += "LIST";
    u32(3);
    b += std::string("abc\0", 4);  // three bytes and the pad byte
  }
  b += "data";
  u32(dataBytes);
  for (uint32_t i = 0; i < samples; ++i) u16((i / 9) % 2 ? 0x2000 : 0xE000);
  const auto riff = static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>(riff >> (8 * i));
  return b;
}

}  // namespace testing_support
