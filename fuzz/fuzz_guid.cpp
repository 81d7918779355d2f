// Feeds GUID texts, as 8-bit and as UTF-16 text, to the registry-form parser and to
// CLSIDFromString. Checks that a text that parses formats back to the same digits (case and
// braces aside), that the formatted form parses to the same GUID, and that StringFromGUID2 never
// writes past the buffer it is given.
#include <algorithm>
#include <cctype>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/com/guid.h"

namespace {

// The 32 hexadecimal digits and 4 hyphens of a registry form, upper case, braces removed.
template <class Char>
std::string Canonical(std::basic_string_view<Char> text) {
  if (text.size() == 38) text = text.substr(1, 36);
  std::string out;
  for (Char c : text) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

template <class Char>
void CheckParsed(std::basic_string_view<Char> text) {
  const auto guid = platform::ParseGuid(text);
  if (!guid) return;
  const std::string formatted = platform::FormatGuid(*guid);
  fuzz::Check(formatted.size() == 38 && formatted.front() == '{' && formatted.back() == '}',
              "a formatted GUID is not in registry form");
  fuzz::Check(Canonical(std::string_view(formatted)) == Canonical(text), "a GUID does not format back to its text");
  fuzz::Check(platform::ParseGuid(std::string_view(formatted)) == guid, "a formatted GUID parses to another GUID");
  fuzz::Check(platform::ParseGuid(platform::FormatGuidW(*guid)) == guid, "the wide form parses to another GUID");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckParsed(fuzz::AsBytes(data, size));
  std::u16string wide = fuzz::AsUtf16(data, size);
  CheckParsed(std::u16string_view(wide));

  CLSID clsid{};
  const HRESULT parsed = CLSIDFromString(wide.c_str(), &clsid);
  fuzz::Check(parsed == S_OK || parsed == CO_E_CLASSSTRING, "CLSIDFromString answers an unknown code");
  // CLSIDFromString reads up to the first null.
  if (parsed == S_OK)
    fuzz::Check(platform::ParseGuid(std::u16string_view(wide.c_str())) == clsid, "the two parsers disagree");

  // The buffer size comes from the input; a guard value after it must survive.
  const int capacity = size ? data[0] % 48 : 0;
  std::vector<char16_t> buffer(static_cast<size_t>(capacity) + 1, u'\xBEEF');
  const int written = StringFromGUID2(clsid, buffer.data(), capacity);
  fuzz::Check(written == 0 || written == 39, "StringFromGUID2 answers a length other than 0 or 39");
  fuzz::Check(buffer[static_cast<size_t>(capacity)] == u'\xBEEF', "StringFromGUID2 wrote past its buffer");
  return 0;
}
