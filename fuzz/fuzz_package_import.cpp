// Feeds packages (the input, as a document and as a gallery item file of the scratch folder) to
// the content import of an open document: the extraction into the fix-up folder, the media,
// attachments and movies moved into the working folder, the manifest's pages renamed and read,
// and a gallery item's one object made by its extension.
//
// Checks that every imported page has a plain file name that no other page of the document or
// the import shares, and that nothing appears beside the working folder.
#include <QSet>
#include <QString>
#include <algorithm>
#include <filesystem>

#include "annotations/annotation.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartGui();
  const std::filesystem::path root = fuzz::ScratchSubfolder("import");
  fuzz::ClearFolder(root);
  const std::filesystem::path package = root / "input.pagora";
  const std::filesystem::path item = root / "input.galleryitem";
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
    files->ImportPackageFile({CFilePath(QString::fromStdString(package.string()))}, &records);
    CheckPageNames(records);
    CAnnotationArray objects;
    files->InsertFileByExtension({CFilePath(QString::fromStdString(item.string()))}, &objects);
    for (IAnnotation4Base* object : objects) object->Release();
    fuzz::Check(CountEntries(beside) == before, "an import wrote beside the working folder");
  }
  fuzz::ClearFolder(root);
  return 0;
}
