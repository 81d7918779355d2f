// The length of a RIFF wave file from its header, for the simulated sound device.
//
// The header is outside data: chunks are walked with their sizes checked against the bytes
// there are, and a file without a "fmt " chunk before its "data" chunk, or with a byte rate of 0,
// has no length.
#pragma once

#include <QByteArray>
#include <optional>

namespace platform {

struct WaveFacts {
  unsigned channels = 0;
  unsigned sampleRate = 0;
  unsigned bitsPerSample = 0;
  unsigned long long dataBytes = 0;  // as the data chunk says (a cut file may hold fewer)
  unsigned long long lengthMs = 0;
};

// The facts of a wave file's first bytes (the header and what follows; the data chunk's own
// bytes need not be there).
std::optional<WaveFacts> ReadWaveHeader(const QByteArray& bytes);

}  // namespace platform
