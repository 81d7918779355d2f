// The LZW codec of legacy raster images; see lzw_codec.h for the block layout and its rules.
#include "Source/Components/PGRFileConverter/lzw_codec.h"

#include <algorithm>
#include <cstring>

namespace {

// Expands 13-bit codes into bytes with a tree of strings, in which each entry adds one character
// to its parent's string. Decompress checks the header, takes codes from CCodeReader and spells
// each one with CodeString. ExtendDictionary then grows the previous code's node by the start of
// the string just decoded. New entries come from TakeCode, which uses up the fresh codes first and
// then recycles leaves. The tree and both allocation cursors outlive a call, so a continued block
// depends on the blocks decoded before it.
uint32_t ReadWord(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Hands out the 13-bit codes of the code stream; once the words are used up every code is 0.
class CCodeReader {
 public:
  CCodeReader(const uint8_t* words, size_t count) : m_words(words), m_count(count) {}

  // Codes may straddle words: one word holds two codes and the first 6 bits of a third, whose
  // other 7 bits come from the next word.
  int Next() {
    int code = 0;
    for (int bit = 0; bit < 13; ++bit) {
      if (m_bitsLeft == 0) {
        if (m_index >= m_count) return code;  // the bits read so far form the code
        m_word = ReadWord(m_words + 4 * m_index++);
        m_bitsLeft = 32;
      }
      --m_bitsLeft;
      code = code << 1 | int(m_word >> m_bitsLeft & 1);
    }
    return code;
  }

 private:
  const uint8_t* m_words;
  size_t m_count;
  size_t m_index = 0;
  uint32_t m_word = 0;
  int m_bitsLeft = 0;
};

}  // namespace

CLzwCodec::CLzwCodec() { ResetDictionary(); }

CLzwCodec& SharedLzwCodec() {
  static CLzwCodec codec;
  return codec;
}

void CLzwCodec::ResetDictionary() {
  // Codes below 256 are the single-byte roots. The others start without a parent, so a code not
  // yet assigned spells the single byte 0xFF.
  for (int code = 0; code < kDictionarySize; ++code)
    m_entries[code] = Entry{uint8_t(code < 256 ? code : 0xFF), -1, -1, -1, -1};
  m_nextFree = 256;
  m_recycle = 256;
}

int CLzwCodec::CodeString(int code, uint8_t* buffer) const {
  uint8_t reversed[kMaxString];
  int length = 0;
  // The walk goes from the last character up to the root, hence the reversal. It yields at least
  // one byte for any 13-bit code, which keeps the loop in Decompress moving.
  for (int c = code; c >= 0 && length < kMaxString; c = m_entries[c].parent)
    reversed[length++] = m_entries[c].character;
  std::reverse_copy(reversed, reversed + length, buffer);
  return length;
}

int CLzwCodec::FindChild(int node, uint8_t character) const {
  for (int child = m_entries[node].firstChild; child >= 0; child = m_entries[child].nextSibling)
    if (m_entries[child].character == character) return child;
  return -1;
}

// Expects a leaf, since children would keep pointing at the recycled code. An entry without
// previous sibling is its parent's first child, so the parent's link moves on instead.
void CLzwCodec::Unlink(int code) {
  Entry& entry = m_entries[code];
  if (entry.previousSibling >= 0)
    m_entries[entry.previousSibling].nextSibling = entry.nextSibling;
  else if (entry.parent >= 0)
    m_entries[entry.parent].firstChild = entry.nextSibling;
  if (entry.nextSibling >= 0) m_entries[entry.nextSibling].previousSibling = entry.previousSibling;
  entry.parent = entry.nextSibling = entry.previousSibling = -1;
}

// A free code, or a recycled leaf other than node; -1 when the dictionary has no leaf to give
// (the scan then gives up instead of circling for ever).
int CLzwCodec::TakeCode(int node) {
  if (m_nextFree <= kLastCode) return m_nextFree++;
  int candidate = m_recycle;
  for (int steps = 0; steps <= 2 * kLastCode; ++steps, ++candidate) {
    if (candidate > kLastCode) candidate = 256;
    // The node is skipped because it is about to become the parent; if it were a leaf and got
    // recycled, it would become its own parent. Wrapping to 256 keeps the single-byte roots out of
    // reach.
    if (candidate == node || m_entries[candidate].firstChild >= 0) continue;
    m_recycle = candidate + 1;
    Unlink(candidate);
    return candidate;
  }
  return -1;
}

// Example: if the previous code spells "a" and the string is "bcd", the tree gains "ab", "abc" and
// "abcd", less whatever prefixes it already has.
void CLzwCodec::ExtendDictionary(int previousCode, const uint8_t* string, int length, int previousLength) {
  if (previousCode < 0 || previousCode >= kDictionarySize) return;
  unsigned n = unsigned(std::min(length, 4));
  // A previous length of 98 leaves room for 2 characters and 100 for none. The comparison is
  // unsigned, so 101 wraps to a huge value and does not lower n.
  if (unsigned(100 - previousLength) < n) n = unsigned(100 - previousLength);
  int node = previousCode;
  bool matching = true;
  for (unsigned i = 0; i < n; ++i) {
    const uint8_t c = string[i];
    if (matching) {
      const int child = FindChild(node, c);
      if (child >= 0) {
        node = child;
        continue;
      }
      // An entry just created has no children, so the remaining characters need no search.
      matching = false;
    }
    const int code = TakeCode(node);
    if (code < 0) return;
    Entry& entry = m_entries[code];
    // The node's first child is read only after TakeCode, which may just have unlinked that very
    // child.
    entry = Entry{c, int16_t(node), -1, int16_t(m_entries[node].firstChild), -1};
    if (entry.nextSibling >= 0) m_entries[entry.nextSibling].previousSibling = int16_t(code);
    m_entries[node].firstChild = int16_t(code);
    node = code;
  }
}

int CLzwCodec::Decompress(size_t* outLength, uint8_t* destination, size_t capacity, const uint8_t* source,
                          size_t sourceLength, unsigned continueFlag) {
  if (!(continueFlag & 1) || m_lastUse != 2) ResetDictionary();
  m_lastUse = 2;
  const uint32_t magic = sourceLength >= 16 ? ReadWord(source) : 0;
  if (sourceLength < 16 || (magic != kMagic && magic != kOtherMagic)) {
    // Clearing the last use makes the next call start with a fresh dictionary, even with the
    // continue flag. A block without a known header is copied unchanged.
    m_lastUse = 0;
    *outLength = sourceLength;
    if (capacity < sourceLength) return kTooSmall;
    if (sourceLength) std::memcpy(destination, source, sourceLength);
    return kDone;
  }
  const size_t length = ReadWord(source + 4);
  *outLength = length;
  if (magic == kOtherMagic) {
    m_lastUse = 0;
    return kOtherFormat;
  }
  if (length > capacity) return kTooSmall;
  CCodeReader codes(source + 16, (sourceLength - 16) / 4);
  uint8_t string[kMaxString];
  size_t written = 0;
  int previousCode = -1, previousCount = 0;
  while (written < length) {
    const int code = codes.Next();
    const int count = int(std::min<size_t>(size_t(CodeString(code, string)), length - written));
    std::memcpy(destination + written, string, size_t(count));
    written += size_t(count);
    // The last string is not added to the dictionary, which matters to a call that continues from
    // here.
    if (written == length) break;
    ExtendDictionary(previousCode, string, count, previousCount);
    previousCode = code;
    previousCount = count;
  }
  return kDone;
}
