// Feeds texts to the document's readers of package and movie data: the export settings file
// ("settings.xml"), a movie's video-player properties (ImportVideo), and the attachment entries of
// a package manifest (one "address|description" pair per line).
//
// Checks that settings read back from their own writing write the same text again, that a
// successful ImportVideo gives properties that parse and name the video last, and that every
// attachment a manifest registers is a file inside the attachments folder.
#include <tinyxml.h>

#include <QFileInfo>
#include <QString>
#include <string>

#include "core/files/file_system.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "document/attachments.h"
#include "document/auto_export.h"
#include "document/temp_file_manager.h"
#include "fuzz/fuzz_support.h"

namespace {

// Serialises into a writer that keeps the XML in memory, so that two settings objects can be
// compared by their text.
std::string WrittenText(const CAutoExportSettings& settings) {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  settings.WriteElement(writer.Get());
  return writer->GetString();
}

void ReadSettings(const std::filesystem::path& folder, const uint8_t* data, size_t size) {
  const std::filesystem::path file = folder / "settings.xml";
  fuzz::WriteFile(file, data, size);
  CAutoExportSettings settings;
  // Input that the reader refuses ends the test here; only accepted settings have to survive the
  // round trip.
  if (FAILED(settings.ReadFile(CFilePath(QString::fromStdString(file.string()))))) return;
  const std::string first = WrittenText(settings);
  TiXmlDocument document;
  fuzz::Check(SUCCEEDED(ParseXmlString(document, first)), "the settings element does not parse");
  // Starting from a copy means that whatever ReadElement leaves untouched has the same value on
  // both sides of the comparison.
  CAutoExportSettings again = settings;
  again.ReadElement(GetXmlRootElement(&document));
  CAutoExportSettings third = again;
  TiXmlDocument second;
  ParseXmlString(second, WrittenText(again));
  third.ReadElement(GetXmlRootElement(&second));
  // Compares the text after one reading back with the text after two. The first text is not
  // compared, so a value may change once on its way through XML, but not a second time.
  fuzz::Check(WrittenText(third) == WrittenText(again), "the settings do not settle");
}

void ImportVideo(CTempFileManager& files, const uint8_t* data, size_t size) {
  const QString properties = QString::fromUtf8(fuzz::AsBytes(data, size));
  CFilePath movie;
  QString text;
  if (FAILED(files.ImportVideo(QStringLiteral("videos/clip.flv"), &movie, &text, properties))) return;
  TiXmlDocument document;
  fuzz::Check(SUCCEEDED(ParseXmlString(document, text.toStdString())), "the player properties do not parse");
  // The path must close the text, so no property taken from the input can follow it.
  fuzz::Check(text.endsWith(QStringLiteral("</contentPath></xmlproperties>")), "the video is not named last");
}

void LoadManifest(const CFolderPath& root, const uint8_t* data, size_t size) {
  CAttachmentsModel model(root);
  CAttachmentsController controller(nullptr, &model);
  std::vector<AttachmentManifestEntry> entries;
  for (const QString& line : QString::fromUtf8(fuzz::AsBytes(data, size)).split(QLatin1Char('\n'))) {
    const int bar = line.indexOf(QLatin1Char('|'));
    // Only the first bar divides the line: "a|b|c" gives the address "a" and the description
    // "b|c". Without a bar the index is -1, for which left() returns the whole line, and the
    // description stays empty.
    entries.emplace_back(line.left(bar), bar < 0 ? QString() : line.mid(bar + 1));
  }
  CFolderPath folder;
  model.GetAttachmentsFolder(&folder);
  controller.LoadFromManifest(folder, entries);
  std::vector<QString> names;
  model.GetNames(&names);
  // Canonical paths have links and ".." resolved, so the prefix test below compares real
  // locations. The closing slash keeps a sibling such as "attachments2" from matching. The folder
  // must exist by now, since a missing one has an empty canonical path and would leave only "/".
  const QString inside = QFileInfo(folder.ToString()).canonicalFilePath() + QLatin1Char('/');
  for (const QString& name : names) {
    IPublicAttachmentInfo* info = nullptr;
    model.GetAttachmentInfo(name, &info);
    if (!info || info->GetKind() != kAttachmentFileCopy) continue;
    CFilePath path;
    info->GetFilePath(&path);
    // A missing file also fails here, because its canonical path is empty and cannot start with
    // the folder.
    fuzz::Check(QFileInfo(path.ToString()).canonicalFilePath().startsWith(inside), "an attachment outside its folder");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path scratch = fuzz::ScratchSubfolder("document_settings");
  // Clears first as well as at the end, so files left by an interrupted run cannot affect this
  // input.
  fuzz::ClearFolder(scratch);
  ReadSettings(scratch, data, size);

  const CFolderPath root(QString::fromStdString((scratch / "PGIViewer").string()));
  const QString player = QString::fromStdString((scratch / "player").string());
  CreateFolderTree(CFolderPath(player));
  WriteBufferToFile(CFilePath(player + QStringLiteral("/videoplayer.swf")), "FWS", 3);
  WriteBufferToFile(CFilePath(player + QStringLiteral("/videoplayerskin.swf")), "FWS", 3);
  {
    // The manager lives only in this block, so it is destroyed before the attachments folder is
    // set up under the same root.
    CTempFileManager files(nullptr, root, player + QStringLiteral("/videoplayer.swf"), QString());
    const CFilePath source(QString::fromStdString((scratch / "clip.flv").string()));
    WriteBufferToFile(source, "FLV", 3);
    QString token;
    files.AddFile(source, QStringLiteral("clip"), &token, false);
    ImportVideo(files, data, size);
  }
  CreateFolderTree(CFolderPath(root.ToString() + QStringLiteral("/attachments")));
  // Gives the manifest a file that exists, so a line such as "real.doc|Notes" can name one.
  WriteBufferToFile(CFilePath(root.ToString() + QStringLiteral("/attachments/real.doc")), "r", 1);
  LoadManifest(root, data, size);
  fuzz::ClearFolder(scratch);
  return 0;
}
