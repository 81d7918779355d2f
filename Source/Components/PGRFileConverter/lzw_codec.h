// The LZW codec of the compressed raster images in legacy binary documents: a 16-byte header,
// then 13-bit codes packed most significant bit first into little-endian 32-bit words.
//
// Rules: the dictionary grows by up to four entries per code and, when full, recycles leaf entries;
// these rules are the ones the data was made with and must be followed exactly, or later codes
// decode to the wrong bytes. The dictionary is shared by the codec's operations and kept between
// calls (a call with the continue flag goes on with it); nothing outside the given buffers is read
// or written, whatever the block holds.
#pragma once

#include <cstddef>
#include <cstdint>

class CLzwCodec {
 public:
  static constexpr uint32_t kMagic = 0x025350A8;       // the format decoded here
  static constexpr uint32_t kOtherMagic = 0xA8504DA8;  // a format of its own, not decoded
  static constexpr int kDictionarySize = 8192;
  static constexpr int kLastCode = 8190;
  static constexpr int kMaxString = 101;

  enum Result : int { kDone = 0, kTooSmall = 1, kOtherFormat = 16 };

  CLzwCodec();

  // Decodes source into destination; *outLength gets the decoded length (also on kTooSmall).
  int Decompress(size_t* outLength, uint8_t* destination, size_t capacity, const uint8_t* source, size_t sourceLength,
                 unsigned continueFlag);
  void ResetDictionary();
  void ExtendDictionary(int previousCode, const uint8_t* string, int length, int previousLength);

  // The string of a code, at most kMaxString bytes (those nearest the code), into buffer; its length.
  int CodeString(int code, uint8_t* buffer) const;

 private:
  struct Entry {
    uint8_t character;
    int16_t parent, firstChild, nextSibling, previousSibling;
  };
  int FindChild(int node, uint8_t character) const;
  int TakeCode(int node);
  void Unlink(int code);

  Entry m_entries[kDictionarySize];
  int m_nextFree = 256;
  int m_recycle = 256;
  int m_lastUse = 0;  // 0 none, 1 compressing, 2 decompressing
};

// The codec of the process (the converter runs on one thread).
CLzwCodec& SharedLzwCodec();
