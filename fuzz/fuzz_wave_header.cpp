// Feeds wave file headers to the simulated sound device's reader.
//
// Checks the facts against the file itself, walked here chunk by chunk: a header is accepted
// exactly when "RIFF....WAVE" is followed by chunks that stay within the bytes up to a "data"
// chunk after a whole "fmt " chunk with a byte rate; then its channels, rate and bits are that
// chunk's, its data bytes the data chunk's size, and its length that size at the byte rate, in
// whole milliseconds. Bytes after the data chunk's header change nothing: the header cut there
// and the header with more bytes after it give the same facts.
#include <QByteArray>
#include <cstdint>
#include <optional>

#include "fuzz/fuzz_support.h"
#include "platform/sound/wave_header.h"

namespace {

uint32_t Little(const QByteArray& bytes, qsizetype at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

struct Expected {
  platform::WaveFacts facts;
  qsizetype dataHeaderEnd = 0;  // just after the data chunk's size field
};

std::optional<Expected> Walk(const QByteArray& bytes) {
  if (bytes.size() < 12 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE") return std::nullopt;
  Expected expected;
  uint32_t byteRate = 0;
  bool format = false;
  for (qsizetype at = 12; at + 8 <= bytes.size();) {
    const QByteArray id = bytes.mid(at, 4);
    const uint64_t size = Little(bytes, at + 4, 4);
    const qsizetype body = at + 8;
    if (id == "data") {
      if (!format || byteRate == 0) return std::nullopt;
      expected.facts.dataBytes = size;
      expected.facts.lengthMs = size * 1000 / byteRate;
      expected.dataHeaderEnd = body;
      return expected;
    }
    if (id == "fmt ") {
      if (size < 16 || bytes.size() - body < 16) return std::nullopt;
      expected.facts.channels = Little(bytes, body + 2, 2);
      expected.facts.sampleRate = Little(bytes, body + 4, 4);
      byteRate = Little(bytes, body + 8, 4);
      expected.facts.bitsPerSample = Little(bytes, body + 14, 2);
      format = true;
    }
    const uint64_t next = static_cast<uint64_t>(body) + size + (size & 1);
    if (next > static_cast<uint64_t>(bytes.size())) return std::nullopt;
    at = static_cast<qsizetype>(next);
  }
  return std::nullopt;
}

bool Same(const platform::WaveFacts& a, const platform::WaveFacts& b) {
  return a.channels == b.channels && a.sampleRate == b.sampleRate && a.bitsPerSample == b.bitsPerSample &&
         a.dataBytes == b.dataBytes && a.lengthMs == b.lengthMs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto facts = platform::ReadWaveHeader(bytes);
  const auto expected = Walk(bytes);
  fuzz::Check(facts.has_value() == expected.has_value(), "a header accepted other than its chunks allow");
  if (!facts || !expected) return 0;
  fuzz::Check(Same(*facts, expected->facts), "a header's facts are not its chunks'");
  const auto cut = platform::ReadWaveHeader(bytes.left(expected->dataHeaderEnd));
  fuzz::Check(cut && Same(*cut, *facts), "the header without its data reads otherwise");
  const auto longer = platform::ReadWaveHeader(bytes + QByteArray("data\xff\xff\xff\xff", 8));
  fuzz::Check(longer && Same(*longer, *facts), "bytes after the data chunk's header change the facts");
  return 0;
}
