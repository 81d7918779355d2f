// Packed pair buffers, the one form shared by the multilingual texts (language, text) and the
// name/value lists (name, value): one gallery text block "first\0second\0first\0second\0\0", the
// list ending at an empty first text. An empty list is the shared empty text. Every change makes
// a new block (the old one is freed unless it is mapped), so pointers into a buffer are valid
// only until the next change of that list.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/com/hresult.h"

class CGalleryCacheReader;
class CGalleryCacheStream;

namespace gallery_pairs {

// The number of pairs; 0 for null.
int Count(const char16_t* block);
// The first or second text of pair index: a pointer into the block; the shared empty text past
// the end. Index -1 gives the empty text for the first and the first pair's second text.
const char16_t* FirstAt(const char16_t* block, int index);
const char16_t* SecondAt(const char16_t* block, int index);
// Code units of the block up to and including its final terminator (1 for an empty list).
size_t BlockUnits(const char16_t* block);

// Appends one pair. E_INVALIDARG for an empty first text; a null second text is stored as "".
HRESULT Append(const char16_t** block, std::u16string_view first, std::u16string_view second);
// Removes every pair whose index is listed (duplicates and unknown indexes ignored).
HRESULT RemoveIndices(const char16_t** block, std::vector<int> indices);
// Replaces the second text of an existing pair; E_INVALIDARG for an index out of range.
HRESULT SetSecondAt(const char16_t** block, int index, std::u16string_view second);
// Frees the block and stores the shared empty text.
void Clear(const char16_t** block);

// The cache record of a pair list: 4 bytes naming the block, then the block with its final 0
// (a 4-byte 0 for an empty list).
HRESULT WriteCacheRecord(CGalleryCacheStream& stream, const char16_t* block);
// The block of the record at offset, copied into the reader's arena.
HRESULT RelocateRecord(CGalleryCacheReader& reader, uint32_t offset, const char16_t** block);

}  // namespace gallery_pairs
