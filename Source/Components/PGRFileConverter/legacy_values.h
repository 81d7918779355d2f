// The value layouts of legacy binary documents, read from one stream of the document's storage.
//
// Rules: little-endian throughout, except the legacy long, whose high word comes first. A stream
// is read whole into memory (its size is known from the storage), so a read never goes past its
// end: a value that does not fit in what is left raises CLegacyReadError (STG_E_READFAULT) rather
// than reading garbage, and a length that claims more than the stream holds is refused before
// anything is allocated for it. The record readers turn the error back into a result code.
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <string>

#include "platform/com/hresult.h"

// Raised by a read that the stream cannot satisfy.
struct CLegacyReadError {
  HRESULT code;
};

class CLegacyValueReader {
 public:
  explicit CLegacyValueReader(std::string bytes) : m_bytes(std::move(bytes)) {}

  uint8_t ReadByte();
  uint16_t ReadWord();
  int ReadInt16();
  int32_t ReadLong();
  double ReadDouble();
  // left, top, right, bottom
  void ReadRect(int rect[4]);
  // 0x00BBGGRR, from the bytes red, green, blue and one unused byte
  int32_t ReadColor();
  void ReadPoint(int* first, int* second);
  float ReadFixed();
  void ReadFixedPoint(float* x, float* y);
  QString ReadString();
  std::map<int32_t, int32_t> ReadPropertyTable();
  // A tagged value block: the legacy long of its tag-0 item, 0 without one.
  int32_t ReadTaggedLong();
  // count bytes, checked against what the stream holds.
  std::string ReadBytes(size_t count);

  // Relative skip; raises the read error when it would leave the stream.
  void Skip(int64_t count);
  size_t Position() const { return m_position; }
  void SetPosition(size_t position);
  size_t Remaining() const { return m_bytes.size() - m_position; }

 private:
  const char* Take(size_t count);

  std::string m_bytes;
  size_t m_position = 0;
};

// The legacy string form: narrow text, or narrow text, a zero, FF FE and the text in UTF-16.
QString DecodeLegacyString(const std::string& bytes);
