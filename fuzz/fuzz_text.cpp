// Feeds bytes to the text conversions: as UTF-8 and as Windows-1252 text to MultiByteToWideChar
// and the UTF-8 and ANSI converters, and as UTF-16 text to WideCharToMultiByte. The first byte
// picks the flags; buffer sizes come from the needed sizes the calls report.
//
// Checks that the needed size a call reports is the size it then converts, that no call writes
// past its buffer, that UTF-8 which decodes without replacement characters encodes back to the
// same bytes, and that Windows-1252 round-trips every byte.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/win/text.h"

namespace {

constexpr char16_t kWideGuard = u'\xBEEF';
constexpr char kGuard = '\x5A';

void ToWide(UINT codePage, DWORD flags, std::string_view bytes) {
  const int needed = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (needed <= 0) return;
  std::vector<char16_t> buffer(static_cast<size_t>(needed) + 1, kWideGuard);
  fuzz::Check(MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), buffer.data(),
                                  needed) == needed,
              "MultiByteToWideChar converts another size than it asked for");
  fuzz::Check(buffer.back() == kWideGuard, "MultiByteToWideChar wrote past its buffer");
  if (needed > 1)
    fuzz::Check(MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), buffer.data(),
                                    needed - 1) == 0,
                "MultiByteToWideChar converted into a buffer too small");
}

void ToBytes(UINT codePage, DWORD flags, std::u16string_view text) {
  const int count = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(codePage, flags, text.data(), count, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return;
  std::vector<char> buffer(static_cast<size_t>(needed) + 1, kGuard);
  BOOL usedDefault = FALSE;
  BOOL* used = codePage == CP_UTF8 ? nullptr : &usedDefault;
  fuzz::Check(WideCharToMultiByte(codePage, flags, text.data(), count, buffer.data(), needed, nullptr, used) == needed,
              "WideCharToMultiByte converts another size than it asked for");
  fuzz::Check(buffer.back() == kGuard, "WideCharToMultiByte wrote past its buffer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const DWORD mbFlags = (data[0] & 1 ? MB_ERR_INVALID_CHARS : 0) | (data[0] & 2 ? MB_PRECOMPOSED : 0);
  const DWORD wcFlags = (data[0] & 4 ? WC_ERR_INVALID_CHARS : 0) | (data[0] & 8 ? WC_NO_BEST_FIT_CHARS : 0);
  const std::string_view bytes = fuzz::AsBytes(data + 1, size - 1);
  const std::u16string wide = fuzz::AsUtf16(data + 1, size - 1);

  for (UINT codePage : {CP_UTF8, CP_ACP}) {
    ToWide(codePage, mbFlags, bytes);
    ToBytes(codePage, codePage == CP_UTF8 ? wcFlags & WC_ERR_INVALID_CHARS : wcFlags & WC_NO_BEST_FIT_CHARS, wide);
  }

  const std::u16string decoded = platform::Utf8ToUtf16(bytes);
  if (decoded.find(u'\xFFFD') == std::u16string::npos)
    fuzz::Check(platform::Utf16ToUtf8(decoded) == bytes, "valid UTF-8 does not encode back to its bytes");
  const std::string encoded = platform::Utf16ToUtf8(wide);
  fuzz::Check(platform::Utf16ToUtf8(platform::Utf8ToUtf16(encoded)) == encoded,
              "UTF-8 we encoded does not decode back");

  bool usedDefault = false;
  fuzz::Check(platform::Utf16ToAnsi(platform::AnsiToUtf16(bytes), &usedDefault) == bytes && !usedDefault,
              "a Windows-1252 text does not round-trip");
  platform::Utf16ToAnsi(wide, &usedDefault);
  return 0;
}
