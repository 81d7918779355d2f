// The working folder: tokens and what references resolve to (and what they may not), unique
// names, adding a file once, the player folder of a video, the picture cache's trimming and the
// atomic choice of numbered folders.
#include "document/temp_file_manager.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "core/files/file_system.h"
#include "document/document_fixture.h"
#include "platform/win/clock.h"

namespace {

// ASSERT_EQ returns from this helper only: a failed write marks the test as failed, but the caller
// runs on.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  ASSERT_EQ(WriteBufferToFile(CFilePath(path), bytes.constData(), static_cast<DWORD>(bytes.size())), S_OK);
}

class WorkingFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = CFolderPath(dir.filePath(QStringLiteral("PGIViewer")));
    player = dir.filePath(QStringLiteral("player"));
    QDir().mkpath(player);
    // Only the names and the presence of these two files matter to the tests; the bytes are no
    // real movies.
    WriteBytes(player + QStringLiteral("/videoplayer.swf"), "FWS player");
    WriteBytes(player + QStringLiteral("/videoplayerskin.swf"), "FWS skin");
    files = std::make_unique<CTempFileManager>(nullptr, root, player + QStringLiteral("/videoplayer.swf"),
                                               player + QStringLiteral("/videoplayerskin.swf"));
  }
  // A file outside the working folder, to be added.
  QString Source(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    WriteBytes(path, bytes);
    return path;
  }
  // Saves a real PNG, which the picture cache can decode. Different colours give different bytes,
  // so two such pictures are not merged into one stored file.
  QString Picture(const QString& name, QRgb colour) {
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }
  // Returns the token of the stored file. A failure is recorded without stopping the test. With
  // copy false the source is moved instead of copied.
  QString Add(const QString& path, const QString& title, bool copy = true) {
    QString token;
    EXPECT_EQ(files->AddFile(CFilePath(path), title, &token, copy), S_OK) << path.toStdString();
    return token;
  }
  // Counts the files directly in the subfolder; folders are left out.
  int CountIn(const QString& subfolder) {
    return static_cast<int>(QDir(root.ToString() + QLatin1Char('/') + subfolder).entryList(QDir::Files).size());
  }

  QTemporaryDir dir;
  CFolderPath root;
  QString player;
  std::unique_ptr<CTempFileManager> files;
};

}  // namespace

// Two forms of reference are tried: tokens such as images/cat.png, and file links into the
// attachments folder. Whatever would lead out of the working folder must come back as an empty
// path.
TEST_F(WorkingFolderTest, ReferencesResolveOnlyInsideTheWorkingFolder) {
  const QString cat = Add(Picture(QStringLiteral("cat.png"), 0xff102030), QStringLiteral("cat"));
  ASSERT_EQ(cat, QStringLiteral("images/cat.png"));
  const QString attachments = root.ToString() + QStringLiteral("/attachments");
  QDir().mkpath(attachments);
  WriteBytes(dir.filePath(QStringLiteral("secret.txt")), "outside");
  // The link itself lies inside the attachments folder but points to a file outside it, so
  // checking the text of the path alone would let it through.
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("secret.txt")), attachments + QStringLiteral("/out.doc")));

  // report.doc is never written, so an attachment link resolves without its file being there,
  // while images/none.png needs a stored file behind it. The scheme and folder name match in any
  // letter case, but images/CAT.png fails because tokens compare exactly. Parent steps,
  // backslashes, a doubled slash and a further subfolder are all refused.
  struct Case {
    const char* reference;
    QString expected;
  } const cases[] = {
      {"file://attachments/report.doc", attachments + QStringLiteral("/report.doc")},
      {"FILE://Attachments/report.doc", attachments + QStringLiteral("/report.doc")},
      {"images/cat.png", root.ToString() + QStringLiteral("/images/cat.png")},
      {"images/CAT.png", QString()},
      {"images/none.png", QString()},
      {"file://attachments/../../x", QString()},
      {"file://attachments/..", QString()},
      {"file://attachments//etc/passwd", QString()},
      {"file://attachments/sub/report.doc", QString()},
      {"file://attachments/..\\..\\x", QString()},
      {"file://attachments/out.doc", QString()},
      {"/etc/passwd", QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files->ResolveFileLink(QString::fromUtf8(c.reference)).ToString(), c.expected) << c.reference;
  }
}

// Whether a lesson holds a movie is told by its movie folders alone: a folder without a movie, or
// a movie lying loose in the flash folder, is none.
TEST_F(WorkingFolderTest, AMovieInAMovieFolderIsWhatHoldsFlashMovies) {
  // Two movie folders are made but neither holds a movie yet: flash1 gets just a data file, and
  // the one .swf lies outside both. The first answer must therefore be false even after
  // registering.
  const QString flash = root.ToString() + QStringLiteral("/flash");
  for (const char* movie : {"/flash1", "/flash2"}) QDir().mkpath(flash + QLatin1String(movie));
  WriteBytes(flash + QStringLiteral("/loose.swf"), "FWS loose");
  WriteBytes(flash + QStringLiteral("/flash1/data.xml"), "<data/>");
  files->RegisterExistingFiles();
  EXPECT_FALSE(files->HoldsFlashMovies());
  WriteBytes(flash + QStringLiteral("/flash2/quiz.swf"), "FWS quiz");
  EXPECT_FALSE(files->HoldsFlashMovies()) << "known from the registered files, not the disk";
  // The new movie counts only from here, so files put on the disk directly need another
  // registration before HoldsFlashMovies is asked.
  files->RegisterExistingFiles();
  EXPECT_TRUE(files->HoldsFlashMovies());
}

TEST_F(WorkingFolderTest, UniqueNamesAndTheFolderOfEachExtension) {
  // Written straight to the disk without AddFile, so the first row shows that a name is also taken
  // by a file the manager was never given.
  WriteBytes(files->ImagesFolder().Combine(QStringLiteral("ab.png")), "x");
  const QString images = files->ImagesFolder().ToString();
  // Characters unfit for a name are dropped before the clash is looked for: "a&b" becomes "ab",
  // which exists, so "(1)" is added. A title with nothing left becomes "temp". Losing its slashes
  // turns "../../evil" into "....evil", which stays in the folder. The extension may come with or
  // without its dot and keeps its letter case, yet picks the folder regardless of case; txt, which
  // has no folder of its own, goes to images.
  struct Case {
    const char* title;
    const char* extension;
    QString expected;
  } const cases[] = {
      {"a&b", "png", images + QStringLiteral("/ab(1).png")},
      {"&&", ".png", images + QStringLiteral("/temp.png")},
      {"", "PNG", images + QStringLiteral("/temp.PNG")},
      {"bell", ".MP3", root.ToString() + QStringLiteral("/sounds/bell.MP3")},
      {"clip", "flv", root.ToString() + QStringLiteral("/videos/clip.flv")},
      {"metadata", "xml", root.ToString() + QStringLiteral("/annotationmetadata/metadata.xml")},
      {"notes", "txt", images + QStringLiteral("/notes.txt")},
      {"../../evil", "png", images + QStringLiteral("/....evil.png")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files->MakeUniqueName(QString::fromUtf8(c.title), QString::fromUtf8(c.extension)).ToString(), c.expected)
        << c.title;
  }
}

// Adding the same file again must give back the first token and store nothing new.
TEST_F(WorkingFolderTest, TheSameFileIsStoredOnceButEqualChecksumsAreNotEnough) {
  const QString picture = Picture(QStringLiteral("photo.png"), 0xffff0000);
  EXPECT_EQ(Add(picture, QStringLiteral("photo")), QStringLiteral("images/photo.png"));
  EXPECT_EQ(Add(picture, QStringLiteral("photo")), QStringLiteral("images/photo.png"));
  EXPECT_EQ(CountIn(QStringLiteral("images")), 1);

  // Swapped 16-bit words: same size, same folded checksum, different bytes.
  const QString first = Source(QStringLiteral("one.png"), "abcdefgh");
  // As 16-bit words, "ab cd ef gh" becomes "ef gh ab cd": the same words in another order.
  const QString second = Source(QStringLiteral("two.png"), "efghabcd");
  // Checks the premise: if the checksums differed, the rest would pass without ever reaching the
  // comparison of the bytes.
  ASSERT_EQ(GetFileCheckSum(CFilePath(first)), GetFileCheckSum(CFilePath(second)));
  // Both files also get the same title, so the second must be stored under a name of its own and
  // not over the first.
  const QString one = Add(first, QStringLiteral("same"));
  const QString two = Add(second, QStringLiteral("same"));
  EXPECT_NE(one, two);
  // With two candidates of equal size and checksum, the search has to compare the bytes to find
  // the right one.
  EXPECT_EQ(files->FindImageByContent(CFilePath(second)), two);
  QByteArray stored;
  ReadWholeFile(files->ResolveFileLink(two), stored);
  EXPECT_EQ(stored, "efghabcd");
  // The photo and the two files titled "same"; the second adding of the photo left no copy.
  EXPECT_EQ(CountIn(QStringLiteral("images")), 3);

  // A moved file leaves its source; another extension still gets a place and a token.
  const QString notes = Source(QStringLiteral("notes.txt"), "plain text");
  EXPECT_EQ(Add(notes, QStringLiteral("notes"), false), QStringLiteral("images/notes.txt"));
  EXPECT_FALSE(QFile::exists(notes));
  EXPECT_FALSE(files->ResolveFileLink(QStringLiteral("images/notes.txt")).IsEmpty());

  QString token;
  // Both a path without a file and an empty path are refused as bad arguments.
  EXPECT_EQ(files->AddFile(CFilePath(dir.filePath(QStringLiteral("none.png"))), QString(), &token, true), E_INVALIDARG);
  EXPECT_EQ(files->AddFile(CFilePath(), QString(), &token, true), E_INVALIDARG);
}

// Each successful call makes a new folder under the playing folder, puts the player movie and its
// skin there and returns the property text for it. The first call gets "video", the second
// "video1", so two playing videos never share a folder.
TEST_F(WorkingFolderTest, ImportVideoWritesTheBuiltInPropertiesAndAFolderPerCall) {
  const QString video = Add(Source(QStringLiteral("clip.flv"), "FLV1"), QStringLiteral("clip"));
  ASSERT_EQ(video, QStringLiteral("videos/clip.flv"));
  CFilePath movie;
  QString text;
  // The empty last argument means the movie has no properties of its own, so the built-in ones are
  // used, with the title taken from the file's name and the full path of the video added at the
  // end.
  ASSERT_EQ(files->ImportVideo(video, &movie, &text, QString()), S_OK);
  const QString expected = QStringLiteral(
                               "<xmlproperties><autoPlay>true</autoPlay><autoRewind>true</autoRewind>"
                               "<isLive>false</isLive><maintainAspectRatio>false</maintainAspectRatio>"
                               "<skinAutoHide>false</skinAutoHide><skin>videoplayerskin.swf</skin>"
                               "<autoSize>false</autoSize><bufferTime>8</bufferTime><volume>50</volume>"
                               "<clicktopause>true</clicktopause><title>clip</title><contentPath>") +
                           root.ToString() + QStringLiteral("/videos/clip.flv</contentPath></xmlproperties>");
  EXPECT_EQ(text, expected);
  const QString playing = files->PlayingVideosFolder().ToString();
  EXPECT_EQ(movie.ToString(), playing + QStringLiteral("/video/videoplayer.swf"));
  EXPECT_TRUE(QFile::exists(playing + QStringLiteral("/video/videoplayerskin.swf")));
  QByteArray written;
  // The built-in properties are also written as a file beside the original player, not in the new
  // folder, which is why the read goes to the player folder.
  ReadWholeFile(CFilePath(player + QStringLiteral("/videoplayer.properties")), written);
  EXPECT_EQ(written, QByteArray(kBuiltInVideoPlayerProperties));

  // The movie's own properties: a skin that is no plain name of the player folder is not copied.
  const QString own = QStringLiteral(
      "<xmlproperties><title>Lesson</title><skin>../../secret.swf</skin>"
      "<volume>5</volume></xmlproperties>");
  // The given title and volume are kept in their order, while the refused skin is taken out and
  // the default one is written after them, before the content path.
  ASSERT_EQ(files->ImportVideo(video, &movie, &text, own), S_OK);
  EXPECT_EQ(movie.ToString(), playing + QStringLiteral("/video1/videoplayer.swf"));
  EXPECT_TRUE(
      text.startsWith(QStringLiteral("<xmlproperties><title>Lesson</title><volume>5</volume>"
                                     "<skin>videoplayerskin.swf</skin><contentPath>")))
      << text.toStdString();
  // A token that resolves to no stored file fails before a player matters.
  EXPECT_EQ(files->ImportVideo(QStringLiteral("videos/none.flv"), &movie, &text, QString()), E_INVALIDARG);
}

// Nothing is written in the root, nor beside the program: such a file (left there by another
// program, say) stays as it was.
TEST_F(WorkingFolderTest, ImportVideoWithoutAPlayerFolderWritesNothing) {
  // Gives the time of last change, or -1 when there is no file, so comparing two stamps notices a
  // file that was created, rewritten or deleted.
  const auto stamp = [](const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
  };
  // Without a folder for the player, joining an empty folder and the file name could give the root
  // or the current directory, so both places are watched.
  const qint64 rootBefore = stamp(QStringLiteral("/videoplayer.properties"));
  const qint64 hereBefore = stamp(QStringLiteral("videoplayer.properties"));
  const QString clip = Source(QStringLiteral("clip.flv"), "FLV1");
  // Neither value names a folder: one is empty and the other has no folder part. Each must end in
  // the same failure.
  for (const QString& movie : {QString(), QStringLiteral("videoplayer.swf")}) {  // none, or a bare name
    SCOPED_TRACE(movie.toStdString());
    CTempFileManager playerless(nullptr, CFolderPath(dir.filePath(QStringLiteral("playerless"))), movie, QString());
    QString video;
    // Storing the clip works without a player, so the E_FAIL below comes from the missing player
    // folder and not from a bad token.
    ASSERT_EQ(playerless.AddFile(CFilePath(clip), QStringLiteral("clip"), &video, true), S_OK);
    CFilePath playerMovie;
    QString text;
    EXPECT_EQ(playerless.ImportVideo(video, &playerMovie, &text, QString()), E_FAIL);
    EXPECT_EQ(stamp(QStringLiteral("/videoplayer.properties")), rootBefore);
    EXPECT_EQ(stamp(QStringLiteral("videoplayer.properties")), hereBefore);
  }
}

TEST_F(WorkingFolderTest, TrimmingUnloadsIdlePicturesSoonerWhenManyAreLoaded) {
  // Time moves only through Advance, which makes the limits exact and the test free of waiting.
  // The scope puts this clock in place for as long as the test runs.
  platform::CManualClock clock;
  platform::CClockScope scope(clock);
  struct Case {
    int pictures;
    DWORD idle;
    bool unloaded;
  } const cases[] = {{6, 1001, true}, {5, 1001, false}, {5, 120001, true}, {6, 1000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pictures);
    files.reset();  // the old manager removes its folder before the new one makes it again
    files = std::make_unique<CTempFileManager>(nullptr, root, QString(), QString());
    std::vector<QString> tokens;
    for (int i = 0; i < c.pictures; ++i) {
      tokens.push_back(Add(Picture(QStringLiteral("p%1.png").arg(i), 0xff000000u + static_cast<QRgb>(i)),
                           QStringLiteral("p%1").arg(i)));
    }
    // Adding a picture also loads it, so the count starts at the full number.
    ASSERT_EQ(files->LoadCount(), c.pictures);
    clock.Advance(c.idle);
    files->TrimImageCache();
    EXPECT_EQ(files->LoadCount(), c.unloaded ? 0 : c.pictures);
    // The thumbnail stays; the picture comes back on the next use.
    EXPECT_NE(files->GetImageThumbnail(tokens[0]), nullptr);
    EXPECT_NE(files->GetImage(tokens[0]), nullptr);
    // After a trim only the picture just asked for is loaded again; without one it was still
    // loaded, and asking for it does not raise the count.
    EXPECT_EQ(files->LoadCount(), c.unloaded ? 1 : c.pictures);
  }
}

// Making the folder is what claims the name, so two calls in a row can never get the same one: the
// second finds the first folder there and moves on to the number 1.
TEST_F(WorkingFolderTest, NumberedFoldersAreTakenByMakingThem) {
  const CFolderPath base(dir.filePath(QStringLiteral("root")));
  const QString prefix = base.ToString() + QStringLiteral("/PGIViewer");
  EXPECT_EQ(CreateUniqueNumberedFolder(base, QStringLiteral("PGIViewer")).ToString(), prefix);
  EXPECT_EQ(CreateUniqueNumberedFolder(base, QStringLiteral("PGIViewer")).ToString(), prefix + QStringLiteral("1"));
  // A plain file blocks a name just as a folder does, so 2 is passed over and the next call gets
  // 3.
  WriteBytes(prefix + QStringLiteral("2"), "a file of that name");
  EXPECT_EQ(CreateUniqueNumberedFolder(base, QStringLiteral("PGIViewer")).ToString(), prefix + QStringLiteral("3"));
}

// Pages that share one sound list its file once; an object without files adds nothing.
class ReferencedFilesTest : public DocumentTest {};

TEST_F(ReferencedFilesTest, AFileUsedOnThreePagesIsListedOnce) {
  QTemporaryDir dir;
  CTempFileManager files(nullptr, CFolderPath(dir.filePath(QStringLiteral("PGIViewer"))), QString(), QString());
  const CFilePath source(dir.filePath(QStringLiteral("bell.mp3")));
  ASSERT_EQ(WriteBufferToFile(source, "ID3", 3), S_OK);
  QString bell;
  ASSERT_EQ(files.AddFile(source, QStringLiteral("bell"), &bell, true), S_OK);
  // The document starts with one page, so two more make the three that the loop fills.
  document->GetNotePageListController()->AddPage(-1);
  document->GetNotePageListController()->AddPage(-1);
  for (int page = 0; page < 3; ++page) {
    const LONG id = Register(0, 0, 10, 10, ANNKIND_PEN, PageAt(page));
    Controller(PageAt(page))->AddAnnotation(id, -1);
    AnyAnnotation object(Model(PageAt(page))->GetAnnotationById(id));
    // The token, not a path, is stored in the object; collecting has to resolve it and see that
    // all three pages mean the same file.
    ASSERT_EQ(object->SetProperty(CStringProp(ANNPROP_SOUND, bell)), S_OK);
    // A second object without a sound on every page shows that an unset property adds no empty
    // entry.
    Controller(PageAt(page))->AddAnnotation(Register(20, 20, 30, 30, ANNKIND_PEN, PageAt(page)), -1);
  }
  std::vector<CFilePath> referenced;
  std::vector<CFolderPath> movies;
  files.CollectReferencedFiles(document->GetPageListModel(), &referenced, &movies);
  ASSERT_EQ(referenced.size(), 1u);
  EXPECT_EQ(referenced[0].ToString(), files.ResolveFileLink(bell).ToString());
  EXPECT_TRUE(movies.empty());
}
