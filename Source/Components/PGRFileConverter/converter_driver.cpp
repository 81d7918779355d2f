// The converter's command line and folder walk; see converter_driver.h.
#include "Source/Components/PGRFileConverter/converter_driver.h"

#include "Source/Components/PGRFileConverter/conversion_pipeline.h"
#include "Source/Components/PGRFileConverter/legacy_records.h"
#include "core/files/file_system.h"

namespace {

// Accepts either a source and a destination file, or -r with two folders, and passes each file to
// ConvertLegacyFile. The folder walk converts a folder's own files first and then calls itself for
// each subfolder, so the destination repeats the source tree. Package names are chosen before each
// conversion, from the new extension and the names already used in that folder. The result of the
// run is finally folded into a process status.
void Say(const char* text) { WriteConsole(QString::fromLatin1(text)); }

// Several old kinds share one new extension, so a.vqk and a.pgr both ask for a.pagora; the folder
// walk numbers such clashes. An unknown extension gives an empty string.
QString NewExtension(const QString& extension) {
  const auto is = [&](const char* e) { return extension.compare(QLatin1String(e), Qt::CaseInsensitive) == 0; };
  if (is(".vqi") || is(".vqt")) return QStringLiteral(".galleryitem");
  if (is(".vqc")) return QStringLiteral(".gallery");
  if (is(".vqk") || is(".pgr")) return QStringLiteral(".pagora");
  return QString();
}

}  // namespace

int ExitStatusOfResult(HRESULT result) {
  if (result == 0) return 0;
  // For example, E_INVALIDARG is 0x80070057 and gives 0x57, which is 87, while 0x80040000 has a
  // zero low byte and gives 255.
  const int low = int(uint32_t(result) & 0xFF);
  return low ? low : 255;
}

void ConvertLegacyFolder(const CFolderPath& source, const CFolderPath& destination) {
  CreateFolderTree(destination);
  std::vector<CFilePath> files;
  // The order of the patterns decides who keeps the plain name in a clash: an item comes before a
  // template, and a .vqk before a .pgr.
  for (const char* pattern : {"*.vqi", "*.vqt", "*.vqc", "*.vqk", "*.pgr"})
    source.ListFiles(QString::fromLatin1(pattern), files);
  QSet<QString> targets;  // the packages this folder's files have written, without case
  for (const CFilePath& file : files) {
    const QString extension = NewExtension(file.GetExtension());
    CFilePath target = destination.Combine(file.GetTitle() + extension);
    // Names are compared in lower case, so after Lesson.vqk has taken Lesson.pagora, lesson.pgr
    // becomes lesson(1).pagora, and a third one would get (2).
    for (int n = 1; targets.contains(target.ToString().toLower()); ++n)
      target = destination.Combine(file.GetTitle() + QStringLiteral("(%1)").arg(n) + extension);
    if (target.GetFileNamePart() != file.GetTitle() + extension)
      WriteConsole(QStringLiteral("'%1' is converted into '%2': another file of the folder has the same name.\n")
                       .arg(file.ToString(), target.ToString()));
    targets.insert(target.ToString().toLower());
    ConvertLegacyFile(file, target.ToString());
  }
  std::vector<CFolderPath> folders;
  // Only the direct subfolders are wanted, because the recursion below reaches the deeper ones.
  source.ListSubfolders(QStringLiteral("*"), folders, false);
  for (const CFolderPath& folder : folders) {
    CFolderPath below = destination;
    below.Append(CFilePath(folder).GetFileNamePart());
    ConvertLegacyFolder(folder, below);
  }
}

HRESULT ParseCommandLine(const std::vector<QString>& arguments) {
  // The count includes the program name, so four arguments are the -r form and three are the
  // single-file form.
  if (arguments.size() == 4) {
    if (arguments[1].compare(QLatin1String("-r"), Qt::CaseInsensitive) != 0) {
      Say("expecting -r sourcefolder destinationfolder\n");
      return E_INVALIDARG;
    }
    const CFolderPath source(GetNormalizedFolder(arguments[2]));
    const CFolderPath destination(GetNormalizedFolder(arguments[3]));
    if (!source.IsExistingAbsolutePath()) {
      Say("expecting source destination directory parameter. Unable to continue.\n");
      return E_INVALIDARG;
    }
    CreateFolderTree(destination);
    if (!destination.IsExistingAbsolutePath()) Say("Unable to create destination folder.\n");
    ConvertLegacyFolder(source, destination);
    return S_OK;
  }
  if (arguments.size() == 3) {
    const CFilePath source(arguments[1]);
    if (!FileExists(source)) {
      Say("Source file doesn't exist.  Unable to continue.\n");
      return S_OK;
    }
    return ConvertLegacyFile(source, arguments[2]);
  }
  Say("expecting source and destination file name parameters. Unable to continue.\n");
  return E_INVALIDARG;
}
