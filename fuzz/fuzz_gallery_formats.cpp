// Feeds item format texts, as packages carry them in their metadata, to the format reader, and
// command templates with node texts, as the settings and the collections hold them, to the
// command-line splitter and the placeholder expansion.
//
// Checks that every format gives values of the record's ranges, that a split command line quoted
// again splits into the same arguments, and that no text filled into a placeholder adds, removes
// or changes the bounds of an argument.
#include <string>

#include "fuzz/fuzz_support.h"
#include "gallery/store/gallery_format_info.h"
#include "gallery/store/gallery_repository_info.h"
#include "gallery/store/gallery_text.h"

namespace {

// The quoting a command line needs for the splitter to give the argument back.
std::u16string Quote(const std::u16string& argument) {
  std::u16string quoted = u"\"";
  size_t slashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++slashes;
      continue;
    }
    quoted.append(c == u'"' ? slashes * 2 + 1 : slashes, u'\\');
    slashes = 0;
    quoted.push_back(c);
  }
  quoted.append(slashes * 2, u'\\');
  return quoted + u"\"";
}

void CheckFormat(const std::u16string& text) {
  const CGalleryFormatInfo info(text.c_str());
  const bool empty =
      info.kind == 0 && info.category == 0 && info.backdrop == 0 && info.link == 0 && !info.flash && !info.sound;
  fuzz::Check(empty || (info.kind >= 1 && info.kind <= 4 && info.category >= 2 && info.category <= 6),
              "a kind and a category of the record");
  fuzz::Check(info.backdrop >= 0 && info.backdrop <= 4 && info.link >= 0 && info.link <= 3, "a backdrop and a link");
  fuzz::Check(info.flash <= 1 && info.sound <= 1, "flags");
}

void CheckCommandLine(const std::u16string& text) {
  const std::vector<std::u16string> arguments = SplitGalleryCommandLine(text);
  std::u16string again;
  for (const std::u16string& argument : arguments) again += Quote(argument) + u" ";
  fuzz::Check(SplitGalleryCommandLine(again) == arguments, "quoted arguments split back");
  // The same text as a node's value fills a placeholder and stays one argument.
  CGalleryRepositoryInfo record;
  record.imsManifestXml = QString::fromStdU16String(text);
  record.metadataXml = QString::fromStdU16String(text);
  record.args = QStringLiteral("a \"%METADATAXML%\" %IMSMANIFESTXML%x \"b %METADATAXML% c\"");
  const std::vector<std::u16string> filled = ExpandCommandArguments(record, nullptr);
  fuzz::Check(filled.size() == 4, "a value adds no argument");
  fuzz::Check(filled[1] == text && filled[2] == text + u"x" && filled[3] == u"b " + text + u" c",
              "and is taken as it is");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::u16string text = Utf8ToWideString(std::string_view(reinterpret_cast<const char*>(data), size));
  CheckFormat(text);
  CheckCommandLine(text);
  return 0;
}
