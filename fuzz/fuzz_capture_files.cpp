// Feeds the print-capture printer's files to their readers: the input is both a job's group file
// and the capture folder's "bi_group.ini", in a capture folder beside a file that lies outside it
// and a link that points out of it. Checks that every page image and group file the readers
// answer lies inside the capture folder, and that deleting what the input names never removes
// the file outside.
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "platform/capture/capture_files.h"

namespace {

bool Inside(const QString& path, const QString& folder) { return path.startsWith(folder + u'/'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path root = fuzz::ScratchSubfolder("capture-root");
  fuzz::ClearFolder(root);
  const std::filesystem::path folder = root / "capture";
  std::filesystem::create_directories(folder);
  const uint8_t outsideBytes[] = {'B', 'M'};
  fuzz::WriteFile(root / "outside.bmp", outsideBytes, sizeof outsideBytes);
  fuzz::WriteFile(folder / "page.bmp", outsideBytes, sizeof outsideBytes);
  std::error_code ignored;
  std::filesystem::create_symlink(root / "outside.bmp", folder / "link.bmp", ignored);
  fuzz::WriteFile(folder / "job.GRP", data, size);
  fuzz::WriteFile(folder / "bi_group.ini", data, size);

  const QString f = QString::fromStdString(folder.string());
  const QString canonical = QFileInfo(f).canonicalFilePath();
  std::vector<QString> named = platform::capture::CapturedPages(f, QStringLiteral("job.GRP"));
  for (const QString& page : named) fuzz::Check(Inside(page, canonical), "a page outside the capture folder");
  for (const auto& group :
       {platform::capture::ColorGroupFile(f),
        platform::capture::DriverGroupFile(f, QString::fromUtf8(fuzz::AsBytes(data, size).substr(0, 40)))}) {
    if (group) {
      fuzz::Check(Inside(*group, canonical), "a group file outside the capture folder");
      for (const QString& page : platform::capture::CapturedPages(f, *group)) named.push_back(page);
    }
  }
  // What the input names as text, whole lines too, goes to the delete call.
  for (const QString& line : QString::fromUtf8(fuzz::AsBytes(data, size)).split(u'\n')) {
    named.push_back(line.section(u'=', 1));
    named.push_back(line);
  }
  for (const QString& name : named) platform::capture::DeleteCaptureFile(f, name);
  fuzz::Check(std::filesystem::exists(root / "outside.bmp"), "a file outside the capture folder was deleted");
  return 0;
}
