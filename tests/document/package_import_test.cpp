// Content import into an open document: files made into objects by their extension, copies that
// leave the caller's files alone, pasted movies that get folders of their own, and the pages of
// another document brought in with their media, attachments and movies, renamed where this
// document already uses a name, and hostile packages that must not reach outside the working
// folder.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>

#include "annotations/media/inserted_files.h"
#include "annotations/wmf/wmf_fixture.h"
#include "core/files/file_system.h"
#include "core/files/links.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "document/content_import.h"
#include "document/document_fixture.h"
#include "document/gallery_item.h"
#include "document/manifest.h"
#include "document/package_writer.h"
#include "document/page_svg_file.h"

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  ASSERT_EQ(WriteBufferToFile(CFilePath(path), bytes.constData(), static_cast<DWORD>(bytes.size())), S_OK);
}

QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WritePicture(const QString& path, int width, int height, QRgb colour, const char* format = "PNG") {
  QDir().mkpath(QFileInfo(path).path());
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(path, format));
}

QString StringProperty(IAnnotation4Base* object, LONG id) {
  CStringProp value(id);
  return SUCCEEDED(object->GetProperty(value)) ? value.Value() : QString();
}

// Every file below the folder, relative to it.
QStringList FilesBelow(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
  files.sort();
  return files;
}

std::string PageText(CPageSvgContent& page) {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  page.Write(writer, 0, 1);
  return writer->GetString();
}

class ContentImportTest : public DocumentTest {
 protected:
  void TearDown() override {
    ReleaseAll();
    DocumentTest::TearDown();
  }
  CTempFileManager* Files() { return static_cast<CTempFileManager*>(document->GetTempFileManager()); }
  QString Root() { return document->GetWorkingFolder().ToString(); }
  QString Source(const QString& name) { return dir.filePath(name); }
  int UndoCount() { return document->UndoManager().GetUndoCount(); }
  int AttachmentCount() { return document->GetAttachmentsModel()->GetCount(); }
  void ReleaseAll() {
    for (IAnnotation4Base* object : objects) object->Release();
    objects.clear();
  }
  // A template gallery item of an empty page.
  void WriteTemplateItem(const QString& path) {
    CPageSvgContent page(nullptr);
    ASSERT_EQ(page.ExportAsGalleryItem(CFilePath(path)), S_OK);
    ASSERT_EQ(GetPackageKind(CFilePath(path)), PACKAGE_KIND_TEMPLATE);
  }

  QTemporaryDir dir;
  CAnnotationArray objects;
};

TEST_F(ContentImportTest, EachExtensionMakesItsObject) {
  const QString linked = Source(u"linked.txt"_qs);
  WriteBytes(linked, "linked");
  struct Case {
    QString name;
    std::function<void(const QString&)> make;
    LONG kind;        // 0: no object
    LONG property;    // the property that names the file
    QString value;    // what it holds
    bool sourceKept;  // the file handed over stays where it was
    int attachments;  // attachments (and undo steps) added
  };
  const Case cases[] = {
      {u"wide.png"_qs, [](const QString& p) { WritePicture(p, 2000, 1000, qRgb(200, 0, 0)); }, ANNKIND_PICTURE,
       ANNPROP_FILE_TOKEN, u"images/wide.png"_qs, false, 0},
      {u"scan.bmp"_qs, [](const QString& p) { WritePicture(p, 8, 6, qRgb(0, 200, 0), "BMP"); }, ANNKIND_PICTURE,
       ANNPROP_FILE_TOKEN, u"images/scan.png"_qs, false, 0},
      {u"drawing.wmf"_qs,
       [](const QString& p) {
         CWmfBuilder().Placeable(96).Record(wmf::kRectangle, {40, 60, 10, 20}).Save(p);
       },
       ANNKIND_METAFILE, ANNPROP_FILE_TOKEN, QString(), true, 0},
      // A metafile that neither reads nor converts is consumed all the same: nothing comes of it.
      {u"broken.emf"_qs, [](const QString& p) { WriteBytes(p, "not a metafile"); }, 0, 0, QString(), false, 0},
      {u"song.mp3"_qs, [](const QString& p) { WriteBytes(p, "ID3 song"); }, ANNKIND_TEXT, ANNPROP_SOUND,
       u"sounds/song.mp3"_qs, false, 0},
      {u"clip.flv"_qs, [](const QString& p) { WriteBytes(p, "FLV clip"); }, ANNKIND_FLASH_VIDEO, ANNPROP_FILE_TOKEN,
       u"videos/clip.flv"_qs, false, 0},
      {u"movie.swf"_qs, [](const QString& p) { WriteBytes(p, "FWS movie"); }, ANNKIND_FLASH, ANNPROP_FILE_TOKEN,
       u"flash/flash/movie.swf"_qs, false, 0},
      {u"site.url"_qs, [](const QString& p) { CreateInternetShortcut(u"http://example.org/lesson"_qs, CFilePath(p)); },
       ANNKIND_TEXT, ANNPROP_LINK, u"http://example.org/lesson"_qs, false, 0},
      {u"notes.lnk"_qs, [&](const QString& p) { CreateShellLink(CFilePath(p), CFilePath(linked)); }, ANNKIND_TEXT,
       ANNPROP_LINK, u"file://"_qs + linked, false, 0},
      {u"lesson.pagora"_qs, [](const QString& p) { WriteBytes(p, "PK"); }, 0, 0, QString(), true, 0},
      {u"page.galleryitem"_qs, [&](const QString& p) { WriteTemplateItem(p); }, 0, 0, QString(), true, 0},
      {u"report.doc"_qs, [](const QString& p) { WriteBytes(p, "report"); }, ANNKIND_TEXT, ANNPROP_LINK,
       u"file://attachments/report.doc"_qs, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QString path = Source(c.name);
    c.make(path);
    const int undo = UndoCount(), attachments = AttachmentCount();
    ReleaseAll();
    EXPECT_EQ(Files()->InsertFileByExtension({CFilePath(path)}, &objects), S_OK);
    ASSERT_EQ(objects.size(), c.kind ? 1u : 0u);
    if (c.kind) {
      EXPECT_EQ(objects.front()->GetKind(), c.kind);
      if (!c.value.isEmpty()) {
        EXPECT_EQ(StringProperty(objects.front(), c.property), c.value);
      }
    }
    // An attachment's file stays the caller's: the attachment is a copy of it.
    EXPECT_EQ(QFile::exists(path), c.sourceKept || c.attachments > 0);
    EXPECT_EQ(AttachmentCount() - attachments, c.attachments);
    EXPECT_EQ(UndoCount() - undo, c.attachments);
  }
  // The converted picture left no bitmap behind, and the wide one was fitted to the page.
  for (const QString& file : FilesBelow(Root())) EXPECT_FALSE(file.endsWith(u".bmp"_qs)) << file.toStdString();
  ReleaseAll();
  ASSERT_EQ(Files()->InsertFileCopies({CFilePath(Source(u"wide.png"_qs))}, &objects), S_OK);  // gone: no object
  WritePicture(Source(u"again.png"_qs), 2000, 1000, qRgb(1, 2, 3));
  ASSERT_EQ(Files()->InsertFileByExtension({CFilePath(Source(u"again.png"_qs))}, &objects), S_OK);
  ASSERT_EQ(objects.size(), 1u);
  float l, t, r, b;
  objects.front()->GetRect(&l, &t, &r, &b);
  EXPECT_EQ((std::vector<float>{l, t, r, b}), (std::vector<float>{0, 0, 800, 400}));
}

TEST_F(ContentImportTest, CopiesLeaveTheFilesHandedOverUntouched) {
  WritePicture(Source(u"photo.png"_qs), 8, 6, qRgb(9, 9, 9));
  WriteBytes(Source(u"song.mp3"_qs), "ID3 song");
  WriteBytes(Source(u"notes.doc"_qs), "notes");
  std::vector<CFilePath> files;
  std::vector<QByteArray> before;
  for (const QString& name : {u"photo.png"_qs, u"song.mp3"_qs, u"notes.doc"_qs}) {
    files.emplace_back(Source(name));
    before.push_back(Bytes(Source(name)));
  }
  ASSERT_EQ(Files()->InsertFileCopies(files, &objects), S_OK);
  EXPECT_EQ(objects.size(), 3u);
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(Bytes(files[i].ToString()), before[i]);

  // A picture gallery item comes in through a copy too, and names its file in the images folder.
  IAnnotation4Base* picture = objects.front();
  const QString item = Source(u"photo.galleryitem"_qs);
  ASSERT_EQ(ExportAnnotationAsGalleryItem(picture, CFilePath(item)), S_OK);
  const QByteArray package = Bytes(item);
  CFilePath file;
  ASSERT_EQ(GetImageGalleryItemFile(CFilePath(item), Files(), &file), S_OK);
  EXPECT_TRUE(file.StartsWithNoCase(Files()->ImagesFolder().ToString()));
  EXPECT_EQ(Bytes(item), package);
}

TEST_F(ContentImportTest, EveryPastedMovieGetsAFolderOfItsOwn) {
  const QString movie = Source(u"quiz.swf"_qs);
  WriteBytes(movie, "FWS quiz");
  QString token;
  ASSERT_EQ(Files()->AddFile(CFilePath(movie), QString(), &token, true), S_OK);
  WriteBytes(Files()->ResolveFileLink(token).GetFolder().Combine(u"data.xml"_qs), "<data/>");
  WritePicture(Source(u"cat.png"_qs), 4, 4, qRgb(1, 1, 1));
  QString picture;
  ASSERT_EQ(Files()->AddFile(CFilePath(Source(u"cat.png"_qs)), QString(), &picture, true), S_OK);

  const std::string pasted = "<g><flash x=\"0\" y=\"0\" width=\"20\" height=\"20\" xlink:href=\"" +
                             token.toStdString() + "\"/><flash x=\"0\" y=\"0\" width=\"9\" height=\"9\" xlink:href=\"" +
                             picture.toStdString() + "\"/></g>";
  QStringList tokens;
  for (int copy = 0; copy < 2; ++copy) {
    TiXmlDocument document;
    ASSERT_EQ(ParseXmlString(document, pasted), S_OK);
    ASSERT_EQ(Files()->ReadAnnotationElement(document.RootElement(), &objects), S_OK);
    tokens << QString::fromUtf8(document.RootElement()->FirstChildElement()->Attribute("xlink:href"));
  }
  EXPECT_EQ(tokens, (QStringList{u"flash/flash1/quiz.swf"_qs, u"flash/flash2/quiz.swf"_qs}));
  for (const QString& copy : tokens) {
    EXPECT_EQ(Bytes(Files()->ResolveFileLink(copy).GetFolder().Combine(u"data.xml"_qs)), "<data/>");
  }
  // A "movie" that names a picture does not copy the images folder.
  EXPECT_EQ(QDir(Files()->FlashFolder().ToString()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
}

// A document package made by hand: pages, manifest and media folders, zipped.
class DocumentImportTest : public ContentImportTest {
 protected:
  QString Package() { return dir.filePath(u"other.pagora"_qs); }
  QString Src() { return dir.filePath(u"src"_qs); }
  QString SrcFile(const QString& name) { return Src() + QLatin1Char('/') + name; }
  // Appends the object the factory makes to the page.
  void AddObject(CPageSvgContent& page, const std::function<HRESULT(IAnnotation4Base**)>& make) {
    IAnnotation4Base* object = nullptr;
    ASSERT_EQ(make(&object), S_OK);
    ASSERT_NE(object, nullptr);
    page.objects.push_back(object);
  }
  void Zip(const std::vector<QString>& pages, const std::vector<CPackageEntrySource>& extra = {}) {
    std::vector<QString> fullPages;
    std::vector<CFilePath> files;
    for (const QString& page : pages) {
      fullPages.push_back(SrcFile(page));
      files.emplace_back(SrcFile(page));
    }
    ASSERT_TRUE(WriteImsManifest(CFilePath(SrcFile(u"imsmanifest.xml"_qs)), fullPages, {}, {}, {}, {}, {}, {}, {}));
    files.emplace_back(SrcFile(u"imsmanifest.xml"_qs));
    std::vector<CFolderPath> folders;
    for (const char* folder : {"images", "sounds", "attachments", "flash"}) {
      if (QDir(SrcFile(QString::fromLatin1(folder))).exists())
        folders.emplace_back(SrcFile(QString::fromLatin1(folder)));
    }
    std::vector<CPackageEntrySource> entries = ListPackageEntries(CFolderPath(Src()), files, folders);
    entries.insert(entries.end(), extra.begin(), extra.end());
    ASSERT_TRUE(WritePackageFile(CFilePath(Package()), entries));
  }
  CPageRecordList Import() {
    CPageRecordList records;
    EXPECT_EQ(Files()->ImportPackageFile({CFilePath(Package())}, &records), 1);
    return records;
  }
};

TEST_F(DocumentImportTest, ImportedPagesPointAtTheirNewFilesAndNames) {
  // This document: a picture, a movie, and its first page named page0.svg.
  ASSERT_EQ(PageAt(0), u"page0.svg"_qs);
  WritePicture(Source(u"mine.png"_qs), 4, 4, qRgb(10, 20, 30));
  WriteBytes(Source(u"mine.swf"_qs), "FWS mine");
  QString token;
  ASSERT_EQ(Files()->AddFile(CFilePath(Source(u"mine.png"_qs)), u"cat"_qs, &token, true), S_OK);
  ASSERT_EQ(token, u"images/cat.png"_qs);
  ASSERT_EQ(Files()->AddFile(CFilePath(Source(u"mine.swf"_qs)), QString(), &token, true), S_OK);

  // The other document: the same picture under another name, another picture under this one's
  // name, a sound, an attachment, a movie with a data file, and a page link.
  WriteBytes(SrcFile(u"images/kitten.png"_qs), Bytes(Source(u"mine.png"_qs)));
  WritePicture(SrcFile(u"images/cat.png"_qs), 4, 4, qRgb(200, 100, 0));
  WriteBytes(SrcFile(u"sounds/song.mp3"_qs), "ID3 song");
  WriteBytes(SrcFile(u"attachments/report.doc"_qs), "report");
  WriteBytes(SrcFile(u"flash/flash/movie.swf"_qs), "FWS movie");
  WriteBytes(SrcFile(u"flash/flash/data.xml"_qs), "<data/>");
  {
    CPageSvgContent page(nullptr);
    AddObject(page, [](IAnnotation4Base** object) {
      return CreateSoundTextAnnotation(u"sounds/song.mp3"_qs, u"song"_qs, nullptr, object);
    });
    AddObject(page, [](IAnnotation4Base** object) {
      return CreateLinkTextAnnotation(u"file://attachments/report.doc"_qs, u"report"_qs, nullptr, object);
    });
    AddObject(page, [](IAnnotation4Base** object) {
      return ParseAnnotationFromSvgText(
          R"(<flash x="0" y="0" width="20" height="20" xlink:href="flash/flash/movie.swf"/>)", nullptr, object);
    });
    // The pictures as the package's page names them.
    QByteArray text = QByteArray::fromStdString(PageText(page));
    text.replace(
        "<g class=\"foreground\">",
        "<g class=\"foreground\">" + QByteArray::fromStdString(MakePictureElementText(4, 4, u"images/kitten.png"_qs) +
                                                               MakePictureElementText(4, 4, u"images/cat.png"_qs)));
    WriteBytes(SrcFile(u"page0.svg"_qs), text);
  }
  {
    CPageSvgContent page(nullptr);
    AddObject(page, [](IAnnotation4Base** object) {
      return CreateLinkTextAnnotation(u"page://page0.svg"_qs, u"back"_qs, nullptr, object);
    });
    WriteBytes(SrcFile(u"page1.svg"_qs), QByteArray::fromStdString(PageText(page)));
  }
  // An attachment of that name already here: the imported one replaces it in the list (the user
  // answers yes) under a file name of its own.
  WriteBytes(Source(u"report.doc"_qs), "mine");
  QString existing;
  document->GetAttachmentsController()->AddAttachment(&existing, CFilePath(Source(u"report.doc"_qs)), true);
  ASSERT_FALSE(existing.isEmpty());
  Zip({u"page0.svg"_qs, u"page1.svg"_qs});

  CPageRecordList records = Import();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]->pageName, u"page1.svg"_qs);
  EXPECT_EQ(records[1]->pageName, u"page2.svg"_qs);
  const std::string first = PageText(*records[0]);
  // The identical picture folds into this document's; the other gets a name of its own.
  EXPECT_NE(first.find(R"(xlink:href="images/cat.png")"), std::string::npos) << first;
  EXPECT_NE(first.find(R"(xlink:href="images/cat(1).png")"), std::string::npos) << first;
  EXPECT_EQ(QDir(Files()->ImagesFolder().ToString()).entryList(QDir::Files).size(), 2);
  EXPECT_EQ(Bytes(Files()->ResolveFileLink(u"images/cat(1).png"_qs)), Bytes(SrcFile(u"images/cat.png"_qs)));
  EXPECT_NE(first.find(R"(soundtoken="sounds/song.mp3")"), std::string::npos) << first;
  EXPECT_EQ(Bytes(Files()->ResolveFileLink(u"sounds/song.mp3"_qs)), "ID3 song");
  EXPECT_NE(first.find(R"(xlink:href="flash/flash1/movie.swf")"), std::string::npos) << first;
  EXPECT_EQ(Bytes(Files()->ResolveFileLink(u"flash/flash1/movie.swf"_qs).GetFolder().Combine(u"data.xml"_qs)),
            "<data/>");
  // The attachment link follows the imported attachment, not this document's of the same name.
  const size_t at = first.find("shortcut=\"file://attachments/");
  ASSERT_NE(at, std::string::npos) << first;
  const QString link = QString::fromStdString(first.substr(at + 10, first.find('"', at + 10) - at - 10));
  EXPECT_NE(link, u"file://"_qs + existing);
  EXPECT_EQ(Bytes(Files()->ResolveFileLink(link)), "report");
  EXPECT_EQ(AttachmentCount(), 1);
  // The page link follows its page to its new name.
  const std::string second = PageText(*records[1]);
  EXPECT_NE(second.find(R"(shortcut="page://page1.svg")"), std::string::npos) << second;
}

TEST_F(DocumentImportTest, HostilePackagesWriteNothingOutsideTheWorkingFolder) {
  const QString secret = dir.filePath(u"secret.txt"_qs);
  WriteBytes(secret, "secret");
  // A page whose movie and picture climb out, and a link file naming a file outside.
  WriteBytes(SrcFile(u"page0.svg"_qs),
             R"(<svg width="800" height="600"><g class="foreground">)"
             R"(<flash x="0" y="0" width="9" height="9" xlink:href="flash/../../../escape/movie.swf"/>)"
             R"(<image x="0" y="0" width="9" height="9" xlink:href="../../secret.txt"/></g></svg>)");
  QDir().mkpath(SrcFile(u"attachments"_qs));
  ASSERT_EQ(CreateShellLink(CFilePath(SrcFile(u"attachments/secret.lnk"_qs)), CFilePath(secret)), S_OK);
  const CFilePath page(SrcFile(u"page0.svg"_qs));
  const QString escaped = QDir::tempPath() + u"/pagora-import-escaped.svg"_qs;
  struct Case {
    const char* what;
    std::vector<QString> manifestPages;  // names the manifest lists besides page0.svg
    std::vector<CPackageEntrySource> extra;
    size_t imported;
  };
  const Case cases[] = {
      {"an entry leaving the folder", {}, {{u"../escaped.svg"_qs, page}}, 0},
      {"an absolute entry", {}, {{escaped, page}}, 0},
      {"pages named with separators, dots or other files",
       {u"../escaped.svg"_qs, u"..\\escaped.svg"_qs, u"sub/page0.svg"_qs, u".."_qs, u"imsmanifest.xml"_qs},
       {},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Zip({u"page0.svg"_qs}, c.extra);
    if (!c.manifestPages.empty()) {
      // The manifest lists the hostile names as they stand.
      std::vector<QString> listed{SrcFile(u"page0.svg"_qs)};
      for (size_t i = 0; i < c.manifestPages.size(); ++i)
        listed.push_back(SrcFile(QStringLiteral("stand%1.svg").arg(i)));
      const CFilePath manifest(SrcFile(u"imsmanifest.xml"_qs));
      ASSERT_TRUE(WriteImsManifest(manifest, listed, {}, {}, {}, {}, {}, {}, {}));
      QString text = QString::fromUtf8(Bytes(manifest));
      for (size_t i = 0; i < c.manifestPages.size(); ++i) {
        text.replace(QStringLiteral("stand%1.svg").arg(i), c.manifestPages[i].toHtmlEscaped());
      }
      WriteBytes(manifest, text.toUtf8());
      ASSERT_TRUE(WritePackageFile(
          CFilePath(Package()),
          ListPackageEntries(CFolderPath(Src()), {page, manifest}, {CFolderPath(SrcFile(u"attachments"_qs))})));
    }
    const CPageRecordList records = Import();
    EXPECT_EQ(records.size(), c.imported);
    for (const auto& record : records) EXPECT_EQ(record->pageName, u"page1.svg"_qs);
    EXPECT_FALSE(QFile::exists(escaped));
    EXPECT_FALSE(QFile::exists(Root() + u"/escaped.svg"_qs));
    EXPECT_FALSE(QFile::exists(QFileInfo(Root()).path() + u"/escaped.svg"_qs));
    EXPECT_FALSE(QDir(QFileInfo(Root()).path() + u"/escape"_qs).exists());
    // The link file's target was not copied in.
    for (const QString& file : FilesBelow(Root()))
      EXPECT_NE(Bytes(Root() + u'/' + file), "secret") << file.toStdString();
  }
}

}  // namespace
