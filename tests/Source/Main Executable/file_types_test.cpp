/*
 * Registers the viewer's file types for a program path that contains a space, dumps the current
 * user's classes from the registry as text lines, and looks for the expected lines among them.
 */
#include "Source/Main Executable/file_types.h"

#include <gtest/gtest.h>

#include "platform/win/registry.h"
#include "tests/Source/Main Executable/registry_dump.h"

namespace {

TEST(FileTypes, EveryRowWithAQuotedOpenCommand) {
  // Starts from an empty branch, so entries left by an earlier registration cannot satisfy the
  // checks.
  RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Classes");
  ASSERT_TRUE(RegisterViewerFileTypes(QStringLiteral("/opt/my apps/Pagora")));
  const std::vector<std::string> lines = shell_test::Dump(HKEY_CURRENT_USER, u"Software\\Classes");
  // Compares whole lines, so a wrong value fails just as a missing key does.
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("\\.pagora: @ = PGIViewer.pagora"));
  EXPECT_TRUE(has("\\.pagora: Content Type = application/x-kavratech-pagora"));
  EXPECT_TRUE(has("\\.pagora\\OpenWithProgids\\PGIViewer.pagora"));
  EXPECT_TRUE(has("\\.pagora\\ShellNew: NullFile = "));
  EXPECT_FALSE(has("\\.vqk\\ShellNew"));
  EXPECT_TRUE(has("\\.galleryitem: Content Type = application/x-kavratech-pagora"));
  EXPECT_TRUE(has("\\PGIViewer.vqt: @ = Legacy Pagora Template"));
  EXPECT_TRUE(has("\\PGIViewer.pagora\\DefaultIcon: @ = /opt/my apps/Pagora,1"));
  EXPECT_TRUE(has("\\PGIViewer.galleryitem\\DefaultIcon: @ = /opt/my apps/Pagora,3"));
  for (const char* progId : {"vqk", "vqt", "pgr", "vqi", "pagora", "galleryitem"}) {
    // The quotes keep "/opt/my apps/Pagora" one argument despite its space, and likewise the file
    // path the shell puts for %1.
    EXPECT_TRUE(
        has(std::string("\\PGIViewer.") + progId + "\\Shell\\Open\\Command: @ = \"/opt/my apps/Pagora\" \"%1\""))
        << progId;
  }
}

}  // namespace
