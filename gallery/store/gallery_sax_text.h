// A slice of the buffer the gallery's XML parser works on: the first byte and a length. The parser
// owns nothing a slice points to, and a slice is valid only during the handler call that gets it.
// Names compare byte for byte (prefixes are part of names: "lom:string"); values are decoded only
// when a handler asks (ToString).
#pragma once

#include <cstdint>
#include <string>

struct CSaxText {
  const char* data = nullptr;
  uint32_t length = 0;

  bool IsEmpty() const { return !data || length == 0; }
  bool IsNotEmpty() const { return !IsEmpty(); }
  // Exactly the bytes of the zero-terminated text (same length, case-sensitive).
  bool Equals(const char* text) const;
  bool Equals(const CSaxText& other) const;
  bool NotEquals(const char* text) const { return !Equals(text); }
  bool NotEquals(const CSaxText& other) const { return !Equals(other); }

  // Decoded: comments dropped, CDATA content verbatim, the five named entities and hexadecimal
  // references ("&#x41;") replaced, then UTF-8 to UTF-16. Any other "&" sequence (another name, a
  // decimal reference, a reference to no character) makes the whole result empty.
  std::u16string ToString() const;
  // The bytes unchanged.
  std::string ToRawString() const;
};

// The slice that stands for "missing".
inline constexpr CSaxText kEmptySaxText{};
