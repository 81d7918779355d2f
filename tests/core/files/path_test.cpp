/*
 * Checks the path value classes: how a text is normalized on construction, split into parts,
 * tested for forbidden characters, repaired, compared and joined. Nearly all of it is pure string
 * work on Windows and Unix spellings, and later steps rely on the normalized form with forward
 * slashes and no trailing one. Only the last test touches the disk, because unique names depend on
 * what already exists in a folder. Tables hold the plain cases, while calls that change a path in
 * place are checked step by step.
 */
#include <gtest/gtest.h>

#include "core/files/file_system.h"
#include "core/files/path.h"
#include "tests/core/files/file_helpers.h"
#include "support/environment.h"

namespace {

using namespace files_test;
using testing_support::MakeTempFolder;
using testing_support::WriteFile;


TEST(PathValues, NormalizeTable) {
  // A drive root loses its separator, "C:\" giving "C:", while "/" keeps it because nothing would
  // be left.
  struct Case {
    const char16_t* text;
    const char16_t* normalized;
  } cases[] = {
      {u"C:/a/b/", u"C:/a/b"},
      {u"C:\\a\\b\\", u"C:/a/b"},
      {u"C:\\", u"C:"},
      {u"\\\\server\\share\\", u"//server/share"},
      {u"C:\\docs\\D:\\x.png", u"D:/x.png"},  // a later drive reference wins
      {u"C:\\docs", u"C:/docs"},
      {u"/home/u/docs/", u"/home/u/docs"},
      {u"/", u"/"},  // the root stays the root
      {u"a//", u"a/"},  // only one trailing separator goes
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CFilePath(c.text).ToString(), QString::fromUtf16(c.normalized)) << QString::fromUtf16(c.text).toStdString();
    // Both classes have to normalize alike, since paths and folders are turned into one another.
    EXPECT_EQ(CFolderPath(c.text).ToString(), QString::fromUtf16(c.normalized));
  }
}

TEST(PathValues, PartsTable) {
  // The extension starts at the last dot of the name, never at one in a folder, so "dir.x/file"
  // has none. Title and extension together give the name again: ".hidden" is all extension and has
  // an empty title.
  struct Case {
    const char16_t* path;
    const char16_t* name;
    const char16_t* title;
    const char16_t* extension;
    const char16_t* folder;
  } cases[] = {
      {u"C:\\dir.x\\file", u"file", u"file", u"", u"C:/dir.x"},
      {u"C:\\dir\\file.tar.gz", u"file.tar.gz", u"file.tar", u".gz", u"C:/dir"},
      {u"/docs/.hidden", u".hidden", u"", u".hidden", u"/docs"},
      {u"notes.pagora", u"notes.pagora", u"notes", u".pagora", u""},
      {u"/page1.svg", u"page1.svg", u"page1", u".svg", u"/"},
      {u"/a/b", u"b", u"b", u"", u"/a"},
  };
  for (const Case& c : cases) {
    CFilePath path(c.path);
    SCOPED_TRACE(path.ToString().toStdString());
    EXPECT_EQ(path.GetName(), QString::fromUtf16(c.name));
    EXPECT_EQ(path.GetFileNamePart(), QString::fromUtf16(c.name));
    EXPECT_EQ(path.GetTitle(), QString::fromUtf16(c.title));
    EXPECT_EQ(path.GetExtension(), QString::fromUtf16(c.extension));
    EXPECT_EQ(path.GetFolder().ToString(), QString::fromUtf16(c.folder));
  }
  EXPECT_EQ(CFilePath(u"/x/caf\u00e9.svg").GetFileNamePartAnsi(), "caf\xe9.svg");
  // A character without an ANSI counterpart turns into a question mark, so this conversion can
  // lose information.
  EXPECT_EQ(CFilePath(u"/x/\u4e2d.svg").ToAnsi(), "/x/?.svg");
}

TEST(PathValues, ReplaceExtension) {
  CFilePath path(u"/w/page.svg");
  path.ReplaceExtension(u".png"_qs);
  EXPECT_EQ(path.ToString(), u"/w/page.png"_qs);
  // The dot in the folder "w.d" must not be taken for an extension; the new one is appended to the
  // name.
  CFilePath bare(u"/w.d/page");
  bare.ReplaceExtension(u".png"_qs);
  EXPECT_EQ(bare.ToString(), u"/w.d/page.png"_qs);
}

TEST(PathValues, ValidityTable) {
  // A colon is accepted only behind a drive letter at the start, and only in a path. Names refuse
  // colons and backslashes but let a forward slash pass, so "a/b" is valid as both.
  struct Case {
    const char16_t* text;
    bool validPath;
    bool validName;
  } cases[] = {
      {u"C:\\a:b", false, false}, {u"C:\\a\\b", true, false}, {u"a:b", false, false},
      {u"a/b", true, true},       {u"x|y", false, false},     {u"q\"", false, false},
      {u"/home/u/p.svg", true, true}, {u"C:/a", true, false},
  };
  for (const Case& c : cases) {
    QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(IsValidFilePath(text), c.validPath) << text.toStdString();
    EXPECT_EQ(IsValidFileName(text), c.validName) << text.toStdString();
  }
  EXPECT_FALSE(CFilePath(u"/a/b?c").IsValidName());
  EXPECT_TRUE(CFilePath(u"/a:b/c").IsValidName());  // only the name part counts
}

TEST(PathValues, RepairingTexts) {
  QString path = u"C:\\a:b<c>|d?*\"e"_qs;
  StripInvalidPathChars(path);
  // The colon of the drive and the backslash stay; the second colon and the other forbidden
  // characters go.
  EXPECT_EQ(path, u"C:\\abcde"_qs);
  QString relative = u"a:b"_qs;
  StripInvalidPathChars(relative);
  // Here the colon is also the second character, but no separator follows it, so it is removed.
  EXPECT_EQ(relative, u"ab"_qs);
  QString name = u"a:b/c<d"_qs;
  StripInvalidFileNameChars(name);
  // The slash survives, matching IsValidFileName, which accepts it too.
  EXPECT_EQ(name, u"ab/cd"_qs);
  // This set is wider than the two above: it takes out slashes of both kinds and every colon, but
  // leaves dots and equals signs.
  EXPECT_EQ(RemoveCharsOfSet(u"http://x.org/a?b=*|\"<>\\"_qs), u"httpx.orgab="_qs);

  CFilePath valid(u"/x/a:b?.svg");
  valid.MakeValidPath();
  EXPECT_EQ(valid.ToString(), u"/x/ab.svg"_qs);
}

TEST(PathValues, MakeValidNameTable) {
  // The default name steps in only when nothing is left of the title. The extension is kept, so
  // ".svg" becomes "Untitled.svg", and the folder is not touched.
  struct Case {
    const char16_t* path;
    const char16_t* result;
  } cases[] = {
      {u"C:\\x\\<>", u"C:/x/Untitled"},
      {u"C:\\x\\.svg", u"C:/x/Untitled.svg"},
      {u"/x/a:b?.svg", u"/x/ab.svg"},
      {u"page?.svg", u"page.svg"},  // a name without a folder stays a name
      {u"", u"Untitled"},
  };
  for (const Case& c : cases) {
    CFilePath path(c.path);
    path.MakeValidName(u"Untitled"_qs);
    EXPECT_EQ(path.ToString(), QString::fromUtf16(c.result));
  }
}

TEST(PathValues, ComparisonWithoutCase) {
  CFilePath path(u"/Docs/Notes.PAGORA");
  EXPECT_TRUE(path.EqualsNoCase(u"/docs/notes.pagora"_qs));
  // Ignoring case has to cover accented letters too, not just A to Z.
  EXPECT_TRUE(PathEqualsNoCase(u"\u00c9T\u00c9"_qs, u"\u00e9t\u00e9"_qs));
  EXPECT_TRUE(path.StartsWithNoCase(u"/DOCS"_qs));
  // An empty prefix matches nothing here, unlike QString::startsWith, which would return true.
  EXPECT_FALSE(path.StartsWithNoCase(QString()));
  EXPECT_FALSE(path.StartsWithNoCase(u"/docs/notes.pagora/x"_qs));

  std::vector<CFilePath> paths = {CFilePath(u"/z/b.svg"), CFilePath(u"/a/C.svg"), CFilePath(u"/y/a.svg")};
  // Only the name counts, without case. Sorting whole paths would put "/a/C.svg" first, and so
  // would a case-sensitive comparison of the names.
  SortPathsByFileName(paths);
  EXPECT_EQ(paths[0].ToString(), u"/y/a.svg"_qs);
  EXPECT_EQ(paths[1].ToString(), u"/z/b.svg"_qs);
  EXPECT_EQ(paths[2].ToString(), u"/a/C.svg"_qs);
  EXPECT_LT(CompareFileNamesNoCase(CFilePath(u"/q/ABC"), CFilePath(u"/a/abd")), 0);
}

TEST(PathValues, FolderJoining) {
  CFolderPath folder(u"/work/doc");
  EXPECT_EQ(folder.Combine(u"images\\a.png"_qs).ToString(), u"/work/doc/images/a.png"_qs);
  // The root already ends in a separator, so none is added; otherwise the result would be "//tmp".
  EXPECT_EQ(CFolderPath(u"/").Combine(u"tmp"_qs).ToString(), u"/tmp"_qs);
  // No folder is no path, never one in the root.
  EXPECT_TRUE(CFolderPath().Combine(u"videoplayer.properties"_qs).IsEmpty());
  EXPECT_TRUE(MakeUniqueNumberedFolder(CFolderPath(), u"video"_qs).IsEmpty());
  CFolderPath none;
  none.Append(u"media"_qs);
  EXPECT_TRUE(none.IsEmpty());
  // Appending nothing must not leave a trailing separator.
  folder.Append(QString());
  EXPECT_EQ(folder.ToString(), u"/work/doc"_qs);
  folder.Append(u"media/"_qs);
  EXPECT_EQ(folder.ToString(), u"/work/doc/media"_qs);

  EXPECT_TRUE(folder.GoUp());
  EXPECT_EQ(folder.ToString(), u"/work/doc"_qs);
  CFolderPath top(u"/work");
  EXPECT_TRUE(top.GoUp());
  EXPECT_EQ(top.ToString(), u"/"_qs);
  // At the root, and for a relative path without a separator, GoUp returns false and changes
  // nothing, so a loop that climbs while it returns true comes to an end.
  EXPECT_FALSE(top.GoUp());
  CFolderPath relative(u"work");
  EXPECT_FALSE(relative.GoUp());
  EXPECT_EQ(relative.ToString(), u"work"_qs);
}

TEST(PathValues, UniqueNamesSkipWhatExists) {
  std::string dir = MakeTempFolder();
  WriteFile(dir + "/page.svg", "");
  WriteFile(dir + "/page(1).svg", "");
  CFolderPath folder(Q(dir));
  // The plain name and "(1)" are taken, so the count goes on to "(2)". A free name is used without
  // a number.
  EXPECT_EQ(folder.MakeUniqueFilePath(u"page"_qs, u".svg"_qs).ToString(), Q(dir + "/page(2).svg"));
  EXPECT_EQ(folder.MakeUniqueFilePath(u"other"_qs, u".svg"_qs).ToString(), Q(dir + "/other.svg"));

  EXPECT_EQ(MakeUniqueNumberedFolder(folder, u"PGIViewer"_qs).ToString(), Q(dir + "/PGIViewer"));
  // The folders must really exist for the next check. Folder numbers follow the name without
  // brackets, so after PGIViewer and PGIViewer1 comes PGIViewer2.
  ASSERT_TRUE(CreateFolderTree(CFolderPath(Q(dir + "/PGIViewer"))));
  ASSERT_TRUE(CreateFolderTree(CFolderPath(Q(dir + "/PGIViewer1"))));
  EXPECT_EQ(MakeUniqueNumberedFolder(folder, u"PGIViewer"_qs).ToString(), Q(dir + "/PGIViewer2"));
}

}  // namespace
