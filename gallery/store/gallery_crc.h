// The CRC-32 of the binary cache (the ZIP/zlib one: reflected polynomial 0xEDB88320, starting
// from all ones, the complement as the result).
#pragma once

#include <array>
#include <cstdint>

#include "platform/com/hresult.h"

class CGalleryCacheStream;

struct CGalleryCrc {
  std::array<uint32_t, 256> table;
  uint32_t value;

  void Update(const void* bytes, size_t count);
  // From the stream's position to its end, in blocks of 4096 bytes; then back to where it began.
  HRESULT UpdateFromStream(CGalleryCacheStream& stream);
  uint32_t GetValue() const { return ~value; }
};

HRESULT CreateGalleryCrc(CGalleryCrc** out);
void ReleaseGalleryCrc(CGalleryCrc** crc);
