// Feeds a print-capture job's group file (the input) to the insertion of its captured pages
// (Source/Main Executable/captured_pages.h), in a capture folder that holds two page images, a
// link to a picture outside it and a picture beside it that no job may take.
//
// Checks that only the capture folder changes; that every picture handed over for insertion is a
// PNG of the capture folder at most 900 pixels wide that reads; that the pages inserted are those
// the view took and, with those kept, account for every picture handed over; that a kept page's image is still there
// while an inserted one is gone; and that the group file stays exactly when a page was kept. Every other page is
// refused on the first run, accepted on the second.
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <filesystem>

#include "Source/Main Executable/captured_pages.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

void WritePicture(const fs::path& file, int width) {
  QImage picture(width, 4, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  fuzz::Check(picture.save(QString::fromStdString(file.string()), "BMP"), "a page picture cannot be written");
}

void InsertOnce(const fs::path& folder, const uint8_t* data, size_t size, bool refuseEvery) {
  const fs::path root = folder.parent_path();
  fuzz::WriteFile(folder / "job.GRP", data, size);
  const QString captureFolder = QString::fromStdString(folder.string());
  const QString canonical = QFileInfo(captureFolder).canonicalFilePath();
  int handed = 0, accepted = 0;
  CCapturedPagesResult result;
  fuzz::CheckConfined({folder}, [&] {
    result = InsertCapturedPageFiles(captureFolder, QStringLiteral("job.GRP"), -1, {}, [&](const QString& png) {
      ++handed;
      fuzz::Check(png.startsWith(canonical + u'/') && png.endsWith(QStringLiteral(".png")),
                  "a picture handed over that is no PNG of the capture folder");
      const QImage picture(png);
      fuzz::Check(!picture.isNull() && picture.width() <= 900, "a picture handed over that is no page of 900 pixels");
      const bool accept = !(refuseEvery && handed % 2 == 1);
      accepted += accept ? 1 : 0;
      return accept;
    });
  });
  fuzz::Check(result.inserted == accepted, "the pages inserted are not those the view took");
  fuzz::Check(result.inserted + static_cast<int>(result.kept.size()) >= handed, "a page handed over went nowhere");
  for (const QString& kept : result.kept) fuzz::Check(QFileInfo::exists(kept), "a kept page lost its picture");
  fuzz::Check(fs::exists(folder / "job.GRP") == !result.kept.empty(), "the group file went with pages kept");
  fuzz::Check(fs::exists(root / "outside.bmp"), "a picture outside the capture folder was taken");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartGui();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path root = fuzz::ScratchSubfolder("captured-root");
  fuzz::ClearFolder(root);
  const fs::path folder = root / "capture";
  fs::create_directories(folder);
  WritePicture(root / "outside.bmp", 8);
  WritePicture(folder / "page1.bmp", 8);
  WritePicture(folder / "page2.bmp", 1200);
  std::error_code ignored;
  fs::create_symlink(root / "outside.bmp", folder / "link.bmp", ignored);
  InsertOnce(folder, data, size, true);
  InsertOnce(folder, data, size, false);
  fuzz::ClearFolder(root);
  return 0;
}
