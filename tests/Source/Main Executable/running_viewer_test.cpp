/*
 * Checks both ends of handing a file to a viewer that already runs: which command lines name a
 * single file to pass on, how an argument list shrinks to one file, and which received
 * COPYDATASTRUCT blocks yield a path. In the two table tests an empty QString is the expected
 * answer for refused input, and the case's label tells which rule refused it.
 */
#include "Source/Main Executable/running_viewer.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

TEST(RunningViewer, OnlyACommandLineNamingOneFileIsHandedOver) {
  // Relative paths are resolved against this process's directory before the hand-over, since the
  // receiver accepts absolute paths only.
  const QString here = QDir::currentPath();
  struct Case {
    const char* what;
    QString commandLine;
    QString handed;
  };
  const Case cases[] = {
      {"an absolute path", QStringLiteral("/srv/lessons/a.pagora"), QStringLiteral("/srv/lessons/a.pagora")},
      {"quoted, with blanks", QStringLiteral("\"/srv/my lessons/a.pagora\""), QStringLiteral("/srv/my lessons/a.pagora")},
      {"relative: made absolute here", QStringLiteral("sub/../b.pagora"), here + QStringLiteral("/b.pagora")},
      {"a legacy lesson", QStringLiteral("/srv/old.vqk"), QStringLiteral("/srv/old.vqk")},
      {"nothing", QString(), QString()},
      {"/admin alone", QStringLiteral("/admin"), QString()},
      {"a print request", QStringLiteral("/p /srv/a.pagora"), QString()},
      {"an unknown switch", QStringLiteral("/x"), QString()},
      {"a capture group file", QStringLiteral("\"KAVRA Pagora Print Capture\" \"x\" \"job.GRP\""), QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileToHandOver(c.commandLine), c.handed) << c.what;
  }
}

TEST(RunningViewer, SeveralFilesBecomeTheFirstButSwitchesStay) {
  const QStringList one = {QStringLiteral("/a.pagora")};
  const QStringList two = {QStringLiteral("/a.pagora"), QStringLiteral("/b b.pagora")};
  // A leading slash alone does not make a switch: "/a.pagora" is a path here, while "/p" keeps the
  // whole list intact.
  const QStringList print = {QStringLiteral("/p"), QStringLiteral("/a.pagora")};
  EXPECT_EQ(ViewerArguments({}), QStringList());
  EXPECT_EQ(ViewerArguments(one), one);
  EXPECT_EQ(ViewerArguments(two), one);
  EXPECT_EQ(ViewerArguments(print), print);
}

TEST(RunningViewer, TheRunningViewerTakesOnlyAWholeAbsolutePathUnderItsTag) {
  struct Case {
    const char* what;
    ULONG_PTR tag;
    std::u16string text;
    DWORD trim;  // bytes cut from the end
    QString path;
  };
  const ULONG_PTR ours = 0x5047464F;
  const Case cases[] = {
      {"an absolute path", ours, u"/srv/a b.pagora", 0, QStringLiteral("/srv/a b.pagora")},
      {"another tag", 7, u"/srv/a.pagora", 0, QString()},
      {"a relative path", ours, u"a.pagora", 0, QString()},
      {"half a character", ours, u"/srv/a.pagora", 1, QString()},
      {"a null inside", ours, std::u16string(u"/srv/a\0.pagora", 14), 0, QString()},
      {"nothing", ours, u"", 0, QString()},
      {"too long", ours, u"/" + std::u16string(5000, u'a'), 0, QString()},
      {"a lone surrogate: no file name", ours, std::u16string(u"/srv/a") + char16_t(0xD800), 0, QString()},
  };
  for (const Case& c : cases) {
    // The case is const but lpData takes a pointer to mutable data, so each case works on its own
    // copy.
    std::u16string text = c.text;
    COPYDATASTRUCT data;
    data.dwData = c.tag;
    // The size is in bytes, two per UTF-16 unit, without a terminator. "/srv/a.pagora" has 13
    // units, so a trim of 1 gives 25 bytes and splits the last unit.
    data.cbData = static_cast<DWORD>(text.size() * 2) - c.trim;
    data.lpData = text.data();
    EXPECT_EQ(HandedPath(&data), c.path) << c.what;
  }
  EXPECT_EQ(HandedPath(nullptr), QString());
}

}  // namespace
