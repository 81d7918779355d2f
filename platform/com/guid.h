// GUIDs: the Windows layout, parsing and formatting of the registry form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", comparison.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct GUID {
  DWORD Data1 = 0;
  WORD Data2 = 0;
  WORD Data3 = 0;
  BYTE Data4[8] = {};

  friend constexpr bool operator==(const GUID&, const GUID&) = default;
  friend constexpr std::strong_ordering operator<=>(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{};

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

namespace platform {
namespace detail {
constexpr int HexDigit(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
template <class Char>
constexpr std::optional<GUID> ParseGuid(std::basic_string_view<Char> s) {
  // With or without braces; the digits are read without regard to case.
  if (s.size() == 38) {
    if (s.front() != '{' || s.back() != '}') return std::nullopt;
    s = s.substr(1, 36);
  }
  if (s.size() != 36) return std::nullopt;
  if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return std::nullopt;
  auto hex = [&](size_t pos, size_t count, unsigned long long& out) {
    out = 0;
    for (size_t i = 0; i < count; ++i) {
      int d = HexDigit(static_cast<char16_t>(s[pos + i]));
      if (d < 0) return false;
      out = out * 16 + static_cast<unsigned>(d);
    }
    return true;
  };
  GUID g{};
  unsigned long long v = 0;
  if (!hex(0, 8, v)) return std::nullopt;
  g.Data1 = static_cast<DWORD>(v);
  if (!hex(9, 4, v)) return std::nullopt;
  g.Data2 = static_cast<WORD>(v);
  if (!hex(14, 4, v)) return std::nullopt;
  g.Data3 = static_cast<WORD>(v);
  constexpr size_t kBytePos[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 8; ++i) {
    if (!hex(kBytePos[i], 2, v)) return std::nullopt;
    g.Data4[i] = static_cast<BYTE>(v);
  }
  return g;
}
}  // namespace detail

// Parses a GUID in registry form, braces optional, hexadecimal digits in either case.
constexpr std::optional<GUID> ParseGuid(std::string_view s) { return detail::ParseGuid(s); }
constexpr std::optional<GUID> ParseGuid(std::u16string_view s) { return detail::ParseGuid(s); }

// A GUID from a literal known to be valid, usable in constant expressions.
consteval GUID MakeGuid(const char* literal) {
  std::string_view s(literal);
  auto g = detail::ParseGuid(s);
  if (!g) throw "malformed GUID literal";
  return *g;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case digits, as the registry stores it.
std::string FormatGuid(REFGUID guid);
std::u16string FormatGuidW(REFGUID guid);

// A new random (version 4) GUID.
GUID NewGuid();

}  // namespace platform

// The COM functions of the same purpose.
using LPOLESTR = char16_t*;
using LPCOLESTR = const char16_t*;
using OLECHAR = char16_t;
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
HRESULT IIDFromString(LPCOLESTR text, IID* iid);
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax);
HRESULT CoCreateGuid(GUID* guid);
