/*
 * Builds, measures and frees counted strings whose byte length sits just before the characters, so
 * both SysFreeString and SysStringLen step back by one prefix to reach the start of the malloc
 * block.
 */
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

using Prefix = DWORD;

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  UINT length = 0;
  while (text[length]) ++length;
  return SysAllocStringLen(text, length);
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // The limit leaves room for the prefix and the closing null, so neither length + 1 nor the byte
  // count can wrap in 32 bits.
  if (length > (std::numeric_limits<Prefix>::max() - sizeof(Prefix)) / sizeof(OLECHAR) - 1) return nullptr;
  auto* block = static_cast<char*>(std::malloc(sizeof(Prefix) + (length + 1) * sizeof(OLECHAR)));
  if (!block) return nullptr;
  const Prefix bytes = length * sizeof(OLECHAR);
  std::memcpy(block, &bytes, sizeof bytes);
  auto* chars = reinterpret_cast<OLECHAR*>(block + sizeof(Prefix));
  if (text) std::memcpy(chars, text, length * sizeof(OLECHAR));
  chars[length] = 0;
  return chars;
}

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<char*>(text) - sizeof(Prefix));
}

UINT SysStringLen(BSTR text) {
  if (!text) return 0;
  Prefix bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<const char*>(text) - sizeof(Prefix), sizeof bytes);
  return bytes / sizeof(OLECHAR);
}
