// The converter's host objects: nothing is shown or opened, every question is answered no to all.
#include "Source/Components/PGRFileConverter/converter_hosts.h"

#include <gtest/gtest.h>

namespace {

// Answer 3 is the "no to all" reply, expected even where the question concerns opening an
// attachment. Conversion and opening must report failure, so that a caller does not take them for
// done.
TEST(NullDocumentHost, AnswersNoToEveryQuestionAndOpensNothing) {
  CNullDocumentHost host;
  const QString name = QStringLiteral("a.exe");
  const int answers[] = {host.ConfirmAttachProgramFile(name), host.ConfirmOverwriteAttachment(name, true),
                         host.ReportLinkedFileMissing(),      host.ReportLinkedPageMissing(),
                         host.OpenAttachment(name),           host.ConfirmOpenProgramFile(name)};
  for (int answer : answers) EXPECT_EQ(answer, 3);
  EXPECT_FALSE(host.ConvertFile(CFilePath(name), CFilePath(name)));
  EXPECT_EQ(host.OpenDocumentFile(CFilePath(name)), E_NOTIMPL);
  EXPECT_EQ(host.OpenDocumentFiles({CFilePath(name)}), E_NOTIMPL);
  // Starts non-empty to prove that the host clears the text when no page is set, rather than
  // leaving it alone.
  QString page = QStringLiteral("stale");
  host.GetCurrentPageName(&page);
  EXPECT_TRUE(page.isEmpty());
  host.SetCurrentPageName(QStringLiteral("page2.svg"));
  host.GetCurrentPageName(&page);
  EXPECT_EQ(page, QStringLiteral("page2.svg"));
}

TEST(ConverterAnnotationResource, InstalledForTheRestOfTheRunAndReplacedByAFreshOne) {
  InstallConverterAnnotationResource();
  IPlatformServices* first = shell::GetPlatformServices();
  ASSERT_NE(first, nullptr);
  // Starts at 0 so that the 1 expected below must have been written by the call.
  int page = 0;
  EXPECT_EQ(first->GetLinkTargetPage(QStringLiteral("page://x"), 4, &page), S_OK);
  EXPECT_EQ(page, 1);
  // The program has no placeholder picture: none is shown, asked once or twice.
  EXPECT_EQ(first->GetFlashPlaceholderImage(), nullptr);
  EXPECT_EQ(first->GetFlashPlaceholderImage(), nullptr);
  // From here on first is only compared as an address, never called through.
  InstallConverterAnnotationResource();
  EXPECT_NE(shell::GetPlatformServices(), nullptr);
  EXPECT_NE(shell::GetPlatformServices(), first);
  // The services are global to the process; resetting them keeps this test's object from later
  // tests.
  shell::SetPlatformServices(nullptr);
}

}  // namespace
