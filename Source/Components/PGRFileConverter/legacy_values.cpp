// Reading the value layouts of legacy binary documents; see legacy_values.h.
#include "Source/Components/PGRFileConverter/legacy_values.h"

#include <cstring>

#include "core/files/streams.h"

// Decodes typed values at a cursor that moves through an in-memory stream. Reads go through Take,
// which checks the count before it moves the cursor, so a failing read throws with the cursor
// still at that value. A composite read that fails halfway has already consumed its earlier parts.
// Take returns a pointer into m_bytes, and its callers use or copy the bytes at once. Skip and
// SetPosition move the same cursor under checks of their own.
const char* CLegacyValueReader::Take(size_t count) {
  if (count > Remaining()) throw CLegacyReadError{STG_E_READFAULT};
  const char* at = m_bytes.data() + m_position;
  m_position += count;
  return at;
}

uint8_t CLegacyValueReader::ReadByte() { return uint8_t(*Take(1)); }

uint16_t CLegacyValueReader::ReadWord() {
  const auto* b = reinterpret_cast<const uint8_t*>(Take(2));
  return uint16_t(b[0] | b[1] << 8);
}

int CLegacyValueReader::ReadInt16() { return int16_t(ReadWord()); }

// The bytes 01 00 02 00 give 0x00010002, which is 65538. The two reads are separate statements
// because operands of one expression have no fixed order.
int32_t CLegacyValueReader::ReadLong() {
  const uint32_t high = ReadWord();
  const uint32_t low = ReadWord();
  return int32_t(high << 16 | low);
}

double CLegacyValueReader::ReadDouble() {
  const char* b = Take(8);
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | uint8_t(b[i]);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void CLegacyValueReader::ReadRect(int rect[4]) {
  for (int i = 0; i < 4; ++i) rect[i] = ReadInt16();
}

int32_t CLegacyValueReader::ReadColor() {
  const auto* b = reinterpret_cast<const uint8_t*>(Take(4));
  return int32_t(b[0] | b[1] << 8 | b[2] << 16);
}

void CLegacyValueReader::ReadPoint(int* first, int* second) {
  *first = ReadInt16();
  *second = ReadInt16();
}

// The fraction counts in 32000ths and carries its own sign: 2 and 16000 give 2.5, while -1 and
// -16000 give -1.5.
float CLegacyValueReader::ReadFixed() {
  const int integer = ReadInt16();
  const int fraction = ReadInt16();
  return float(integer) + float(fraction) / 32000.0f;
}

void CLegacyValueReader::ReadFixedPoint(float* x, float* y) {
  *x = ReadFixed();
  *y = ReadFixed();
}

QString DecodeLegacyString(const std::string& bytes) {
  const size_t n = bytes.size();
  // The first 00 FF FE wins, and the wide text after it ends at a zero unit or when fewer than two
  // bytes remain.
  for (size_t i = 0; i + 2 < n; ++i) {
    if (bytes[i] != 0 || uint8_t(bytes[i + 1]) != 0xFF || uint8_t(bytes[i + 2]) != 0xFE) continue;
    std::u16string units;
    for (size_t at = i + 3; at + 1 < n; at += 2) {
      const char16_t unit = char16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
      if (unit == 0) break;
      units.push_back(unit);
    }
    return QString::fromStdU16String(units);
  }
  return AnsiToWide(std::string_view(bytes.c_str()));
}

QString CLegacyValueReader::ReadString() { return DecodeLegacyString(ReadBytes(ReadWord())); }

std::string CLegacyValueReader::ReadBytes(size_t count) { return std::string(Take(count), count); }

int32_t CLegacyValueReader::ReadTaggedLong() {
  int32_t value = 0;
  const unsigned items = ReadWord();
  for (unsigned i = 0; i < items; ++i) {
    const unsigned tag = ReadWord();
    const unsigned length = ReadWord();
    // A tag-0 item is read as four bytes whatever its length says, and the last such item decides
    // the value.
    if (tag == 0)
      value = ReadLong();
    else
      Skip(length);
  }
  return value;
}

std::map<int32_t, int32_t> CLegacyValueReader::ReadPropertyTable() {
  std::map<int32_t, int32_t> table;
  const unsigned count = ReadWord();
  for (unsigned i = 0; i < count; ++i) {
    // The key needs its own statement: in an assignment C++17 evaluates the right side first,
    // which would read the value before the key. A repeated key keeps its last value.
    const int32_t key = ReadLong();
    table[key] = ReadTaggedLong();
  }
  return table;
}

void CLegacyValueReader::Skip(int64_t count) {
  // Signed 64-bit arithmetic lets a negative count step back. Landing exactly on the end is
  // allowed.
  const int64_t target = int64_t(m_position) + count;
  if (target < 0 || target > int64_t(m_bytes.size())) throw CLegacyReadError{STG_E_READFAULT};
  m_position = size_t(target);
}

void CLegacyValueReader::SetPosition(size_t position) {
  if (position > m_bytes.size()) throw CLegacyReadError{STG_E_READFAULT};
  m_position = position;
}
