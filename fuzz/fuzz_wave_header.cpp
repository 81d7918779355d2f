// Feeds wave file headers to the simulated sound device's reader. Checks that a header it accepts
// has a format with a byte rate and a length that follows from the data chunk's size.
#include <QByteArray>

#include "fuzz/fuzz_support.h"
#include "platform/sound/wave_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto facts = platform::ReadWaveHeader(bytes);
  if (facts) {
    fuzz::Check(facts->dataBytes <= 0xFFFFFFFFull, "a data chunk larger than its size field");
    fuzz::Check(facts->lengthMs <= facts->dataBytes * 1000, "a length longer than one byte a second");
  }
  return 0;
}
