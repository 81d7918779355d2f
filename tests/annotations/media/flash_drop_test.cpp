// Drops into a Flash movie: the drag notifications, the copies kept while the movie has not said
// what it wants, and the "dnddata" texts sent for each requested type.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "annotations/media/flash_drop_items.h"
#include "annotations/media/flash_test_support.h"

namespace {
using namespace flash_test;

// Creates the folders on the way and replaces an existing file. The fatal check leaves only this
// helper, so a test goes on after a failed open. The file is flushed and closed when the QFile
// goes out of scope.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Gallery items whose picture is a file of their name in the items folder, and whose text is their
// name; a dropped copy finds its picture there too.
struct ItemReader : IFlashDropItemReader {
  QString items;
  HRESULT GetItemAnnotations(const CFilePath&, CAnnotationArray*) override { return E_FAIL; }
  // The text is the file name without its extension, so frog.galleryitem gives the "frog" expected
  // in the text drop.
  HRESULT GetItemText(const CFilePath& item, std::string* text) override {
    *text = item.GetTitle().toStdString();
    return S_OK;
  }
  HRESULT GetItemHtmlText(const CFilePath&, std::string*) override { return E_FAIL; }
  HRESULT ExtractItemFile(const CFilePath& item, FlashDropItemFile which, const CFolderPath&,
                          CFilePath* file) override {
    // The picture is the only part this reader can supply; asking for any other part fails.
    if (which != FlashDropItemFile::Picture) return E_FAIL;
    *file = CFilePath(items + u'/' + item.GetFileNamePart() + QStringLiteral(".png"));
    return S_OK;
  }
  ZDImage* LoadItemPreview(const CFilePath&) override { return nullptr; }
};

// Keeps one movie in a temporary folder and one gallery item with its picture. The movie file
// itself is not created, since these tests need only its path, which decides where the resources
// of a drop go.
class FlashDrop : public FlashTest {
 protected:
  void SetUp() override {
    FlashTest::SetUp();
    // The reader is set as a plain pointer to a member of this fixture, so TearDown has to clear
    // it before the fixture is destroyed.
    SetFlashDropItemReader(&m_reader);
    m_reader.items = m_dir.path() + QStringLiteral("/items");
    m_movie = m_dir.path() + QStringLiteral("/movie/quiz.swf");
    m_item = m_dir.path() + QStringLiteral("/items/frog.galleryitem");
    WriteBytes(m_item, "package");
    WriteBytes(m_item + QStringLiteral(".png"), "picture");
    Flash(m_object = Read("<flash x=\"100\" y=\"100\" width=\"200\" height=\"150\" xlink:href=\"" +
                          m_movie.toStdString() + "\"/>"))
        ->SetTemporaryFlashFolder(CFolderPath(m_dir.path() + QStringLiteral("/FlashTemp")));
  }
  void TearDown() override {
    SetFlashDropItemReader(nullptr);
    FlashTest::TearDown();
  }
  // Gives the fixture's one movie, where the object tests use the same name to build a new one.
  CoAnnotationFlash* Movie() { return Flash(m_object); }
  std::string Id() { return std::to_string(Movie()->GetMovieId()); }

  QTemporaryDir m_dir;
  ItemReader m_reader;
  QString m_movie, m_item;
  // Declared last and so destroyed first, while the temporary folder and the reader still exist.
  Object m_object;
};

TEST_F(FlashDrop, DragNotificationsInMovieCoordinates) {
  CoAnnotationFlash* f = Movie();
  Container(m_object).noScale = true;
  EXPECT_EQ(f->OnDragEnter(4, 0), S_OK);
  // The movie's corner at (100, 100) is taken off and the fraction dropped: 30.7 becomes 30 and
  // 40.2 becomes 40.
  EXPECT_EQ(f->OnDragOver(Gdiplus::PointF(130.7f, 140.2f)), S_OK);
  EXPECT_EQ(f->OnDragLeave(), S_OK);
  // Drag notifications go out through the host components with the movie's id in front; type 4 is
  // passed on by its name, "image".
  EXPECT_EQ(Hosts().sent,
            (std::vector<std::string>{"enter " + Id() + " [] image", "over " + Id() + " 30,40", "leave " + Id()}));
  EXPECT_EQ(GetDropDataTypeName(7), QStringLiteral("other"));
  EXPECT_EQ(GetDropDataTypeName(9), QStringLiteral("file"));
}

TEST_F(FlashDrop, AcceptedTypes) {
  CoAnnotationFlash* f = Movie();
  EXPECT_TRUE(f->AcceptsDataType(7));  // even for a movie that never registered
  EXPECT_FALSE(f->AcceptsDataType(2));
  // The wanted types are given as one comma-separated text, and each name in it is accepted from
  // then on.
  f->SetDropDataType(QStringLiteral("text,sound"), nullptr);
  EXPECT_TRUE(f->AcceptsDataType(2));
  EXPECT_TRUE(f->AcceptsDataType(8));
  EXPECT_FALSE(f->AcceptsDataType(3));
  // A registration with an empty text is valid too, and the movie then accepts type 4, which the
  // earlier list did not name.
  Hosts().registerDrop(f->GetMovieId(), QString());
  EXPECT_TRUE(f->AcceptsDataType(4));
}

TEST_F(FlashDrop, PendingDropIsHandedBackForNone) {
  CoAnnotationFlash* f = Movie();
  // While the movie has not named a type, a drop answers E_PENDING, even one with no files.
  EXPECT_EQ(f->OnDrop(0, {}, Gdiplus::PointF(150, 150)), E_PENDING);
  EXPECT_EQ(f->OnDrop(0, {CFilePath(m_item)}, Gdiplus::PointF(150, 150)), E_PENDING);
  ASSERT_EQ(f->DroppedFiles().size(), 1u);
  // What is kept is a file on disk under the item's own name, so the drop can still be completed
  // later.
  EXPECT_TRUE(QFile::exists(f->DroppedFiles()[0].ToString()));
  std::vector<CFilePath> handed;
  // "none" means the movie does not want the drop. The result is true and the kept files go to the
  // caller, who can then use them elsewhere.
  EXPECT_TRUE(f->SetDropDataType(QStringLiteral("none"), &handed));
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].GetFileNamePart(), QStringLiteral("frog.galleryitem"));
  // No drop pending any more.
  EXPECT_FALSE(f->SetDropDataType(QStringLiteral("image"), &handed));
}

// The rows run in order on the same movie and depend on each other: the second image finds
// droppedImage.png taken and becomes droppedImage(1).png.
TEST_F(FlashDrop, DndDataOfEachRequestedType) {
  struct Case {
    const char* type;
    std::string data;  // what follows the type name in the drop notification
  } cases[] = {
      {"image", "image <dnddata>resources\\droppedImage.png</dnddata>"},
      {"image", "image <dnddata>resources\\droppedImage(1).png</dnddata>"},
      {"text", "text <dnddata>frog</dnddata>"},
      {"galleryitem",
       "galleryitem <dnddata><thumbnail>resources\\thumbnail.png</thumbnail>resources\\frog.galleryitem</dnddata>"},
  };
  for (const Case& c : cases) {
    Hosts().sent.clear();
    // Naming the type before the drop is what makes OnDrop finish at once with S_OK instead of
    // E_PENDING.
    Movie()->SetDropDataType(QString::fromLatin1(c.type), nullptr);
    EXPECT_EQ(Movie()->OnDrop(0, {CFilePath(m_item)}, Gdiplus::PointF(150, 150)), S_OK) << c.type;
    ASSERT_FALSE(Hosts().sent.empty());
    EXPECT_EQ(Hosts().sent.back(), "drop " + Id() + " " + c.data) << c.type;
  }
  // The text sent to the movie has a relative path with backslashes; on disk the file is in the
  // resources folder beside the movie.
  EXPECT_TRUE(QFile::exists(m_dir.path() + QStringLiteral("/movie/resources/droppedImage(1).png")));
}

TEST_F(FlashDrop, PendingDropSentOnceTheTypeIsNamedAndFailuresEndWithLeave) {
  CoAnnotationFlash* f = Movie();
  EXPECT_EQ(f->OnDrop(0, {CFilePath(m_item)}, Gdiplus::PointF(150, 150)), E_PENDING);
  Hosts().sent.clear();
  // The result is false although the waiting drop is sent now: true is for files handed back to
  // the caller, as with "none".
  EXPECT_FALSE(f->SetDropDataType(QStringLiteral("image"), nullptr));
  ASSERT_EQ(Hosts().sent.size(), 1u);
  // Only the start is compared, so the test does not depend on the number a copy may get in its
  // name.
  EXPECT_EQ(Hosts().sent[0].rfind("drop " + Id() + " image <dnddata>resources\\droppedImage", 0), 0u);

  Hosts().sent.clear();
  f->SetDropDataType(QStringLiteral("path"), nullptr);
  EXPECT_EQ(f->OnDrop(0, {CFilePath(m_item)}, Gdiplus::PointF(150, 150)), E_FAIL);
  // A drop that fails still ends with "leave", so the movie is not left waiting in the middle of a
  // drag.
  EXPECT_EQ(Hosts().sent.back(), "leave " + Id());
}

}  // namespace
