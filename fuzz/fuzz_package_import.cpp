// Feeds packages (the input, as a document and as a gallery item file of the scratch folder) to
// the content import of an open document: the extraction into the fix-up folder, the media,
// attachments and movies moved into the working folder, the manifest's pages renamed and read,
// and a gallery item's one object made by its extension.
//
// Checks that every imported page has a plain file name that no other page of the document or
// the import shares, that nothing is written outside the document's working folder and the
// temporary root, and that every imported page round-trips: its record writes a page that reads
// back and writes the same bytes.
#include <tinyxml.h>

#include <QSet>
#include <QString>
#include <algorithm>
#include <filesystem>

#include "annotations/annotation.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "document/interfaces/temp_file_manager.h"
#include "document/page_svg_file.h"
#include "document/pagora_document.h"
#include "fuzz/fuzz_support.h"

namespace {

size_t CountEntries(const std::filesystem::path& folder) {
  std::error_code error;
  auto entries = std::filesystem::directory_iterator(folder, error);
  return error ? 0 : static_cast<size_t>(std::distance(begin(entries), end(entries)));
}

void CheckPageNames(const CPageRecordList& records) {
  QSet<QString> names{QStringLiteral("page0.svg")};  // the new document's own page
  for (const auto& record : records) {
    const QString& name = record->pageName;
    fuzz::Check(!name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
                    name != QLatin1String("..") && name.endsWith(QLatin1String(".svg")),
                "an imported page name is no plain page file name");
    fuzz::Check(!names.contains(name), "two pages share one file");
    names.insert(name);
  }
}

std::string PageText(CPageSvgContent& page) {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  page.Write(writer, 0, 1);
  return writer->GetString();
}

// The page as written reads back, and the page read from that text writes it again.
void CheckPageRoundTrip(CPageSvgContent& record) {
  const std::string written = PageText(record);
  TiXmlDocument document;
  fuzz::Check(ParseXmlString(document, written) == S_OK, "an imported page writes no well-formed page");
  CPageSvgContent again(nullptr);
  fuzz::Check(again.ReadRoot(GetXmlRootElement(&document)) == S_OK, "an imported page does not read back");
  const std::string rewritten = PageText(again);
  TiXmlDocument second;
  fuzz::Check(ParseXmlString(second, rewritten) == S_OK, "an imported page writes no well-formed page");
  CPageSvgContent third(nullptr);
  fuzz::Check(third.ReadRoot(GetXmlRootElement(&second)) == S_OK, "an imported page does not read back");
  fuzz::Check(PageText(third) == rewritten, "an imported page read from its own text writes other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartGui();
  const std::filesystem::path root = fuzz::ScratchSubfolder("import");
  fuzz::ClearFolder(root);
  // Inserting a file consumes it (callers insert copies): the inputs lie in a folder of their own.
  const std::filesystem::path inputs = fuzz::ScratchSubfolder("import/inputs");
  const std::filesystem::path package = inputs / "input.pagora";
  const std::filesystem::path item = inputs / "input.galleryitem";
  fuzz::WriteFile(package, data, size);
  fuzz::WriteFile(item, data, size);
  {
    CPagoraDocument document(QStringLiteral("Untitled"), nullptr, QString(), QString());
    if (FAILED(document.InitializeNew())) return 0;
    const std::filesystem::path work = document.GetWorkingFolder().FsPath();
    const std::filesystem::path beside = work.parent_path();
    const size_t before = CountEntries(beside);
    ITempFileManager* files = document.GetTempFileManager();

    CPageRecordList records;
    CAnnotationArray objects;
    // The import may write only inside the working folder and the temporary root.
    fuzz::CheckConfined({work, fuzz::ScratchSubfolder("temp"), inputs}, [&] {
      files->ImportPackageFile({CFilePath(QString::fromStdString(package.string()))}, &records);
      files->InsertFileByExtension({CFilePath(QString::fromStdString(item.string()))}, &objects);
    });
    CheckPageNames(records);
    for (const auto& record : records) CheckPageRoundTrip(*record);
    for (IAnnotation4Base* object : objects) object->Release();
    fuzz::Check(CountEntries(beside) == before, "an import wrote beside the working folder");
  }
  fuzz::ClearFolder(root);
  return 0;
}
