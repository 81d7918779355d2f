// A child process for the interrupted-save test: packs every file of a folder into a package that
// replaces the target, the way a document save does. Exit code 0 when the save succeeded.
#include <cstdio>
#include <vector>

#include "core/files/path.h"
#include "document/package_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <folder> <target>\n", argv[0]);
    return 2;
  }
  const CFolderPath folder(QString::fromUtf8(argv[1]));
  std::vector<CFilePath> files;
  folder.ListFiles(QStringLiteral("*"), files);
  SortPathsByFileName(files);
  return WritePackageFile(CFilePath(QString::fromUtf8(argv[2])), ListPackageEntries(folder, files, {})) ? 0 : 1;
}
