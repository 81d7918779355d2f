#include "Source/Main Executable/running_viewer.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

TEST(RunningViewer, OnlyACommandLineNamingOneFileIsHandedOver) {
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
  const QStringList print = {QStringLiteral("/p"), QStringLiteral("/a.pagora")};
  EXPECT_EQ(ViewerArguments({}), QStringList());
  EXPECT_EQ(ViewerArguments(one), one);
  EXPECT_EQ(ViewerArguments(two), one);
  EXPECT_EQ(ViewerArguments(print), print);
}

}  // namespace
