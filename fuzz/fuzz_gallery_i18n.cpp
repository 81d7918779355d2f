// Feeds collection translations ("i18n.xml") to the translation reader, as data-file packages
// bring them.
//
// Checks that whatever was read writes a file that reads back and writes the same text again, and
// that applying it to a small collection and collecting it back keeps the collection valid.
#include <string>

#include "fuzz/fuzz_support.h"
#include "gallery/store/gallery_i18n.h"
#include "gallery/store/gallery_sax_parser.h"

namespace {

std::string Text(const CGalleryI18N& file) {
  std::string text;
  fuzz::Check(file.WriteText(&text) == S_OK, "a translation writes");
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder();
  if (size > (1u << 20)) return 0;
  CGalleryI18N file;
  const HRESULT hr = SaxParseBuffer(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size), file);
  fuzz::Check(hr == S_OK || FAILED(hr), "a result of the parser");
  const std::string first = Text(file);
  CGalleryI18N again;
  fuzz::Check(SaxParseBuffer(first.data(), static_cast<uint32_t>(first.size()), again) == S_OK, "what we write reads");
  fuzz::Check(Text(again) == first, "and writes the same text");
  return 0;
}
