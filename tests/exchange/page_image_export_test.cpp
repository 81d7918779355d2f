// The page image export: names per page, the any-exists flag, the folder rules, and the pictures'
// sizes as an outside reader sees them.
#include "exchange/page_image_export.h"

#include <QDir>
#include <QFile>

#include "core/files/file_system.h"
#include "export_document.h"
#include "support/environment.h"
#include "support/outside_readers.h"

namespace {

// Callers rely on the folder being empty at the start: the last test counts its entries.
QString NewFolder() { return QString::fromStdString(testing_support::MakeTempFolder("images")); }

TEST(PageImageNames, OnePerPageInOrderWithTheDisplayNameAndTheExtensionAsGiven) {
  CExportDocument lesson(QStringLiteral("Lesson"), {{}, {}, {}});
  const QString folder = NewFolder();
  // Seeded with one entry so that the comparison below proves the call appends to the list instead
  // of replacing it.
  std::vector<QString> names{QStringLiteral("kept")};
  bool anyExists = false;
  ASSERT_EQ(MakePageImageFileNames(lesson.document.get(), QStringLiteral(".PNG"), CFolderPath(folder), &names,
                                   &anyExists, QString()),
            S_OK);
  // Numbers count from 1 and the extension keeps its capitals, so three pages give Lesson_1.PNG to
  // Lesson_3.PNG after the seeded entry.
  EXPECT_EQ(names,
            (std::vector<QString>{QStringLiteral("kept"), folder + QStringLiteral("/Lesson_1.PNG"),
                                  folder + QStringLiteral("/Lesson_2.PNG"), folder + QStringLiteral("/Lesson_3.PNG")}));
  EXPECT_FALSE(anyExists);

  // A given base name wins; percent signs in it stay as they are.
  names.clear();
  // The name holds "%1", which a QString::arg call on the finished pattern would replace with a
  // number; the result must still read a%1%s_1.GIF.
  ASSERT_EQ(MakePageImageFileNames(lesson.document.get(), QStringLiteral(".GIF"), CFolderPath(folder), &names,
                                   &anyExists, QStringLiteral("a%1%s")),
            S_OK);
  EXPECT_EQ(names.front(), folder + QStringLiteral("/a%1%s_1.GIF"));
}

TEST(PageImageNames, AnyExistsBecomesTrueAndStaysTrue) {
  CExportDocument lesson(QStringLiteral("Lesson"), {{}, {}, {}});
  const QString folder = NewFolder();
  // The temporary QFile closes at the end of the statement and leaves an empty file behind. It
  // matches the second of three pages, so the free third name must not set the flag back to false.
  QFile(folder + QStringLiteral("/Lesson_2.PNG")).open(QIODevice::WriteOnly);
  std::vector<QString> names;
  bool anyExists = false;
  ASSERT_EQ(MakePageImageFileNames(lesson.document.get(), QStringLiteral(".PNG"), CFolderPath(folder), &names,
                                   &anyExists, QString()),
            S_OK);
  EXPECT_TRUE(anyExists);
  QFile::remove(folder + QStringLiteral("/Lesson_2.PNG"));
  // The flag goes in still true although no file matches any more. The call may only raise it, so
  // a caller can gather the answer over several calls and must set it to false itself beforehand.
  ASSERT_EQ(MakePageImageFileNames(lesson.document.get(), QStringLiteral(".PNG"), CFolderPath(folder), &names,
                                   &anyExists, QString()),
            S_OK);
  EXPECT_TRUE(anyExists);
}

TEST(PageImageNames, AMissingFolderIsMadeAnUnusableOneFails) {
  CExportDocument lesson(QStringLiteral("Lesson"), {{}});
  const QString base = NewFolder();
  std::vector<QString> names;
  bool anyExists = false;
  // Two levels are missing, so making only the last one would not be enough.
  const QString nested = base + QStringLiteral("/a/b");
  ASSERT_EQ(MakePageImageFileNames(lesson.document.get(), QStringLiteral(".PNG"), CFolderPath(nested), &names,
                                   &anyExists, QString()),
            S_OK);
  EXPECT_TRUE(QDir(nested).exists());

  // Below a file, and the empty folder (never joined into "/Lesson_1.PNG").
  QFile(base + QStringLiteral("/file")).open(QIODevice::WriteOnly);
  // A folder cannot be made under a regular file, and an empty path must fail by itself. The list
  // is cleared first because the successful call above left a name in it, and a failure must add
  // none.
  for (const QString& bad : {base + QStringLiteral("/file/sub"), QString()}) {
    names.clear();
    EXPECT_EQ(MakePageImageFileNames(lesson.document.get(), QStringLiteral(".PNG"), CFolderPath(bad), &names,
                                     &anyExists, QString()),
              E_FAIL)
        << bad.toStdString();
    EXPECT_TRUE(names.empty());
  }
}

TEST(PageImageExport, PicturesHaveTheWidthAndThePagesProportionForAnOutsideReader) {
  // The height is the page height times the picture width divided by 800: 600 * 1024 / 800 = 768.
  EXPECT_EQ(PageImageHeight(600, 1024), 768);
  EXPECT_EQ(PageImageHeight(600, 1000), 750);
  EXPECT_EQ(PageImageHeight(601, 1000), 751);  // 751.25, truncated

  // The two pages differ in height, so each picture must follow its own page: 600 gives 768 and
  // 1000 gives 1000 * 1024 / 800 = 1280.
  CExportDocument lesson(QStringLiteral("Lesson"), {{QStringLiteral("one"), 600}, {QStringLiteral("two"), 1000}});
  const QString folder = NewFolder();
  std::vector<QString> names;
  bool anyExists = false;
  ASSERT_EQ(MakePageImageFileNames(lesson.document.get(), QStringLiteral(".PNG"), CFolderPath(folder), &names,
                                   &anyExists, QString()),
            S_OK);
  ASSERT_EQ(ExportPagesAsImages(lesson.document.get(), names, 1024), S_OK);
  // The format string makes identify print the file type, the width and the height, so the check
  // does not depend on the code that wrote the picture.
  EXPECT_EQ(testing_support::RunOutsideReader(QStringLiteral("identify"),
                                              {QStringLiteral("-format"), QStringLiteral("%m %w %h"), names[0]}),
            QStringLiteral("PNG 1024 768"));
  EXPECT_EQ(testing_support::RunOutsideReader(QStringLiteral("identify"),
                                              {QStringLiteral("-format"), QStringLiteral("%m %w %h"), names[1]}),
            QStringLiteral("PNG 1024 1280"));
}

TEST(PageImageExport, TooFewNamesAndFailingPagesStopTheExport) {
  CExportDocument lesson(QStringLiteral("Lesson"), {{}, {}});
  const QString folder = NewFolder();
  // Two pages with one name: the names are not counted up front, so the first page is written
  // before the call reports E_INVALIDARG.
  EXPECT_EQ(ExportPagesAsImages(lesson.document.get(), {folder + QStringLiteral("/only.png")}, 200), E_INVALIDARG);
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/only.png")));

  // The first page cannot be written (its folder is missing): the second is not attempted.
  const QString missing = folder + QStringLiteral("/missing/1.png");
  // Any failure code will do here; what matters is that it ends the loop before 2.png is made.
  EXPECT_TRUE(FAILED(ExportPagesAsImages(lesson.document.get(), {missing, folder + QStringLiteral("/2.png")}, 200)));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/2.png")));
}

TEST(PageImageExport, AnEmptyDocumentHasNoNamesAndWritesNothing) {
  CExportDocument empty(QStringLiteral("Empty"), {});
  const QString folder = NewFolder();
  std::vector<QString> names;
  bool anyExists = false;
  ASSERT_EQ(MakePageImageFileNames(empty.document.get(), QStringLiteral(".PNG"), CFolderPath(folder), &names,
                                   &anyExists, QString()),
            S_OK);
  EXPECT_TRUE(names.empty());
  // No names for no pages is a match, not a shortage, so the result is S_OK and not E_INVALIDARG.
  EXPECT_EQ(ExportPagesAsImages(empty.document.get(), names, 800), S_OK);
  EXPECT_TRUE(QDir(folder).isEmpty());
}

}  // namespace
