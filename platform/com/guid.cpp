/*
 * Turns GUIDs into text, makes random ones and puts the COM-style functions on top. Both string
 * readers pass one check stricter than the header's parser, and the writers share one formatter.
 */
#include "platform/com/guid.h"

#include <cstdio>
#include <random>

namespace platform {

std::string FormatGuid(REFGUID g) {
  char buf[39];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

std::u16string FormatGuidW(REFGUID guid) {
  std::string s = FormatGuid(guid);
  return std::u16string(s.begin(), s.end());
}

GUID NewGuid() {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  GUID g;
  std::uint64_t a = engine(), b = engine();
  g.Data1 = static_cast<DWORD>(a);
  g.Data2 = static_cast<WORD>(a >> 32);
  // Twelve bits stay random and the top digit becomes 4, the version: 0xABCD turns into 0x4BCD.
  g.Data3 = static_cast<WORD>(((a >> 48) & 0x0FFF) | 0x4000);
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<BYTE>(b >> (8 * i));
  // The top two bits become binary 10, the variant, so 0xFF turns into 0xBF.
  g.Data4[0] = static_cast<BYTE>((g.Data4[0] & 0x3F) | 0x80);
  return g;
}

}  // namespace platform

namespace {
HRESULT ParseBraced(LPCOLESTR text, GUID* out) {
  if (!out) return E_POINTER;
  if (!text) return CO_E_CLASSSTRING;
  std::u16string_view s(text);
  // ParseGuid also takes the 36-character form without braces; this test keeps it out. The closing
  // brace is left to ParseGuid.
  if (s.size() != 38 || s.front() != u'{') return CO_E_CLASSSTRING;
  auto g = platform::ParseGuid(s);
  if (!g) return CO_E_CLASSSTRING;
  *out = *g;
  return S_OK;
}
}  // namespace

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) { return ParseBraced(text, clsid); }
HRESULT IIDFromString(LPCOLESTR text, IID* iid) { return ParseBraced(text, iid); }

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax) {
  std::u16string s = platform::FormatGuidW(guid);
  // The text is 38 characters plus its zero: cchMax 38 gives 0 with the buffer untouched, 39
  // returns 39.
  if (!buffer || cchMax < static_cast<int>(s.size()) + 1) return 0;
  std::copy(s.begin(), s.end(), buffer);
  buffer[s.size()] = 0;
  return static_cast<int>(s.size()) + 1;
}

HRESULT CoCreateGuid(GUID* guid) {
  if (!guid) return E_POINTER;
  *guid = platform::NewGuid();
  return S_OK;
}
