/*
 * Runs InsertCapturedPageFiles over a temporary folder that holds BMP pages and a group file
 * listing them in [Page n] sections. A callback stands in for the document: it receives the path
 * of a PNG and answers whether the page went in. The tests then look at the counts and at the
 * files left on disk, since inserted pages are deleted while a refused page stays together with
 * its group file. Names that lead out of the folder must cause neither a callback nor a deletion.
 */
#include "Source/Main Executable/captured_pages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "support/environment.h"

namespace {

using testing_support::MakeTempFolder;
using testing_support::WriteFile;

class CapturedPagesTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = QString::fromStdString(MakeTempFolder("capture")); }
  // The height is fixed and only the width varies, because the width is what the callback
  // measures.
  QString Image(const QString& name, int width) {
    QImage image(width, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString path = folder + u'/' + name;
    image.save(path, "BMP");
    return path;
  }
  QString Group(const std::string& text) {
    return QString::fromStdString(WriteFile(folder.toStdString() + "/job.GRP", text));
  }
  QString folder;
};

// Follows a whole job from the first page to the removal of its files. The group file goes too,
// which is why the same call made again inserts nothing.
TEST_F(CapturedPagesTest, PagesGoInInOrderAndTheirFilesGo) {
  const QString one = Image(QStringLiteral("p1.bmp"), 1800);
  const QString two = Image(QStringLiteral("p2.bmp"), 400);
  const QString three = Image(QStringLiteral("p3.bmp"), 400);
  const QString group = Group("[Page 1]\nFileName=p1.bmp\n[Page 2]\nFileName=p2.bmp\n[Page 3]\nFileName=p3.bmp\n");
  std::vector<int> widths;
  std::vector<QString> status;
  const CCapturedPagesResult result = InsertCapturedPageFiles(
      folder, group, 3, [&](const QString& text) { status.push_back(text); },
      [&](const QString& png) {
        // The PNG has to be measured inside the callback, as it is deleted by the time the call
        // returns. The page 1800 wide arrives at 900, while those of 400 keep their width.
        widths.push_back(QImage(png).width());
        return true;
      });
  EXPECT_EQ(result.inserted, 3);
  EXPECT_TRUE(result.kept.empty());
  EXPECT_EQ(widths, (std::vector<int>{900, 400, 400}));
  EXPECT_EQ(status.front(), QStringLiteral("Inserting page 1 of 3..."));
  for (const QString& gone : {one, two, three, one + QStringLiteral(".png"), group}) {
    EXPECT_FALSE(QFile::exists(gone)) << gone.toStdString();
  }
  // The job is over: a second notification finds nothing.
  EXPECT_EQ(InsertCapturedPageFiles(folder, group, 3, nullptr, [](const QString&) { return true; }).inserted, 0);
}

// The callback accepts page 1 and refuses page 2. The group file survives because a page is still
// kept. The page count is passed as 0 and there is no status callback, yet both pages are offered,
// so neither argument decides which pages are read.
TEST_F(CapturedPagesTest, APageThatDoesNotGoInIsKept) {
  const QString one = Image(QStringLiteral("p1.bmp"), 400);
  const QString two = Image(QStringLiteral("p2.bmp"), 400);
  const QString group = Group("[Page 1]\nFileName=p1.bmp\n[Page 2]\nFileName=p2.bmp\n");
  int calls = 0;
  const CCapturedPagesResult result =
      InsertCapturedPageFiles(folder, group, 0, nullptr, [&](const QString&) { return ++calls != 2; });
  EXPECT_EQ(result.inserted, 1);
  ASSERT_EQ(result.kept.size(), 1u);
  EXPECT_TRUE(QFile::exists(two));
  EXPECT_FALSE(QFile::exists(one));
  EXPECT_TRUE(QFile::exists(group));
}

// One entry names an absolute path and the other climbs out with "..". The callback would accept
// any page, so a count of 0 means that none was offered.
TEST_F(CapturedPagesTest, NamesOutsideTheCaptureFolderAreNeitherReadNorDeleted) {
  const std::string elsewhere = MakeTempFolder("elsewhere");
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(Qt::white);
  const QString outside = QString::fromStdString(elsewhere) + QStringLiteral("/victim.bmp");
  image.save(outside, "BMP");
  const QString group =
      Group("[Page 1]\nFileName=" + outside.toStdString() + "\n[Page 2]\nFileName=../elsewhere/victim.bmp\n");
  int calls = 0;
  InsertCapturedPageFiles(folder, group, 2, nullptr, [&](const QString&) { return ++calls > 0; });
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(QFile::exists(outside));
  // A group file outside the folder is not read at all.
  const QString outsideGroup = QString::fromStdString(WriteFile(elsewhere + "/job.GRP", "[Page 1]\nFileName=x\n"));
  EXPECT_EQ(InsertCapturedPageFiles(folder, outsideGroup, 1, nullptr, [](const QString&) { return true; }).inserted, 0);
  EXPECT_TRUE(QFile::exists(outsideGroup));
}

}  // namespace
