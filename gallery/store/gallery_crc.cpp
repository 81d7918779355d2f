// The cache's CRC-32.
#include "gallery/store/gallery_crc.h"

#include <new>

#include "gallery/store/gallery_cache_stream.h"

namespace {
// Computes a table-driven CRC-32 over memory or over the rest of a stream. Creating the record
// fills the table and sets the running value to all ones; each update continues from that value,
// so data may arrive in pieces.
constexpr uint32_t kPolynomial = 0xEDB88320u;
constexpr uint32_t kBlockSize = 4096;
}  // namespace

void CGalleryCrc::Update(const void* bytes, size_t count) {
  const auto* p = static_cast<const BYTE*>(bytes);
  for (size_t i = 0; p && i < count; ++i) value = table[(value ^ p[i]) & 0xFF] ^ (value >> 8);
}

HRESULT CGalleryCrc::UpdateFromStream(CGalleryCacheStream& stream) {
  const uint32_t start = stream.Tell();
  BYTE block[kBlockSize];
  HRESULT hr = S_OK;
  for (;;) {
    uint32_t read = 0;
    hr = stream.Read(block, kBlockSize, &read, false);
    if (FAILED(hr) || read == 0) break;
    Update(block, read);
  }
  // The position is restored after a failed read too; the read's error then wins over the seek's.
  const HRESULT back = stream.Seek(start);
  return FAILED(hr) ? hr : back;
}

HRESULT CreateGalleryCrc(CGalleryCrc** out) {
  if (!out || *out) return E_INVALIDARG;
  auto* crc = new (std::nothrow) CGalleryCrc;
  if (!crc) return E_OUTOFMEMORY;
  for (uint32_t n = 0; n < crc->table.size(); ++n) {
    uint32_t c = n;
    // Entry 128 is shifted down to 1 in seven steps, and the eighth turns it into 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = c & 1 ? kPolynomial ^ (c >> 1) : c >> 1;
    crc->table[n] = c;
  }
  crc->value = ~0u;
  *out = crc;
  return S_OK;
}

void ReleaseGalleryCrc(CGalleryCrc** crc) {
  if (!crc || !*crc) return;
  delete *crc;
  *crc = nullptr;
}
