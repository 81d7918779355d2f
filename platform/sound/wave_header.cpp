// RIFF wave headers: "RIFF" size "WAVE", then chunks (four-character id, 32-bit little-endian
// size, the bytes, a pad byte after an odd size).
#include "platform/sound/wave_header.h"

#include <cstdint>

namespace platform {
namespace {

uint32_t Le32(const QByteArray& b, qsizetype at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

uint16_t Le16(const QByteArray& b, qsizetype at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

constexpr qsizetype kRiffHeader = 12;
constexpr qsizetype kChunkHeader = 8;
constexpr uint32_t kFmtBytes = 16;

}  // namespace

std::optional<WaveFacts> ReadWaveHeader(const QByteArray& bytes) {
  if (bytes.size() < kRiffHeader || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") return std::nullopt;
  WaveFacts facts;
  uint32_t byteRate = 0;
  bool haveFormat = false;
  qsizetype at = kRiffHeader;
  while (at <= bytes.size() - kChunkHeader) {
    const QByteArray id = bytes.mid(at, 4);
    const uint32_t size = Le32(bytes, at + 4);
    const qsizetype body = at + kChunkHeader;
    if (id == "fmt ") {
      if (size < kFmtBytes || bytes.size() - body < static_cast<qsizetype>(kFmtBytes)) return std::nullopt;
      facts.channels = Le16(bytes, body + 2);
      facts.sampleRate = Le32(bytes, body + 4);
      byteRate = Le32(bytes, body + 8);
      facts.bitsPerSample = Le16(bytes, body + 14);
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat || byteRate == 0) return std::nullopt;
      facts.dataBytes = size;
      facts.lengthMs = static_cast<unsigned long long>(size) * 1000 / byteRate;
      return facts;
    }
    // The next chunk; sizes near 4 GB cannot reach past the end of a QByteArray's index range.
    const unsigned long long next = static_cast<unsigned long long>(body) + size + (size & 1u);
    if (next > static_cast<unsigned long long>(bytes.size())) return std::nullopt;
    at = static_cast<qsizetype>(next);
  }
  return std::nullopt;
}

}  // namespace platform
