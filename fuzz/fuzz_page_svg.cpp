// Feeds page files to the page record: the input as the file itself (plain, or one zlib stream
// that is expanded within its limit) through CPageSvgContent::ReadFile, and as text through
// ReadRoot; then composes the background and writes the page in every mode.
//
// Checks that a page read from anything writes in mode 0 to a text that parses and reads again,
// and that the page read from its own text writes those bytes again (write, read, write stable).
// What one input leaves in the scratch folder is removed before the next.
#include <tinyxml.h>

#include <cstdio>
#include <string>

#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "document/page_svg_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/com/com_ptr.h"

namespace {

std::string Write(CPageSvgContent& page, int mode) {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  page.Write(writer, mode, 1);
  return writer->GetString();
}

std::string Reread(const std::string& text) {
  TiXmlDocument document;
  fuzz::Check(ParseXmlString(document, text) == S_OK, "a written page does not parse");
  CPageSvgContent page(nullptr);
  fuzz::Check(page.ReadRoot(GetXmlRootElement(&document)) == S_OK, "a written page does not read");
  return Write(page, 0);
}

void Exercise(CPageSvgContent& page) {
  // The first write may normalise what the input said; from then on the page is its own text.
  const std::string written = Reread(Write(page, 0));
  const std::string again = Reread(written);
  if (again != written) std::fprintf(stderr, "written:\n%s\nwritten again:\n%s\n", written.c_str(), again.c_str());
  fuzz::Check(again == written, "a page read from its own text writes other bytes");
  for (int mode : {1, 2, 4, 5}) Write(page, mode);
  page.ComposeBackground();
  Write(page, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ScratchFolder();
  fuzz::StartGui();  // text objects lay themselves out with Qt's fonts
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto folder = fuzz::ScratchSubfolder("page");
  const auto file = folder / "page0.svg";
  fuzz::WriteFile(file, data, size);
  {
    CPageSvgContent page(nullptr);
    if (page.ReadFile(CFilePath(QString::fromStdString(file.string()))) == S_OK) Exercise(page);
  }
  fuzz::ClearFolder(folder);

  TiXmlDocument document;
  if (ParseXmlString(document, fuzz::AsBytes(data, size)) != S_OK) return 0;
  const TiXmlElement* root = GetXmlRootElement(&document);
  if (!root) return 0;
  CPageSvgContent page(nullptr);
  if (page.ReadRoot(root) == S_OK) Exercise(page);
  return 0;
}
