// The working folder's writer: the folder is a complete package after every page write and
// attachment change, a page file is replaced whole or not at all, the folder is emptied with its
// document, and a document killed at any moment leaves a folder that the scan keeps and that opens
// with its pages.
#include "document/recovery_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "annotations/annotation_factory.h"
#include "core/files/file_system.h"
#include "core/files/zip_package.h"
#include "document/manifest.h"
#include "document/pagora_document.h"
#include "document/recovery.h"
#include "document/undo_kinds.h"
#include "fakes/document_parent_fake.h"
#include "support/child_process.h"
#include "support/environment.h"
#include "support/file_size_limit.h"

namespace {

using testing_support::CFileSizeLimit;
using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;

// What the folder's manifest lists: the pages, or the attachments' display names.
std::vector<QString> ManifestPages(const CFolderPath& folder, bool attachments = false) {
  std::vector<QString> pages, references, descriptions;
  ReadImsManifest(folder.Combine(QStringLiteral("imsmanifest.xml")), &pages, &references, &descriptions);
  return attachments ? descriptions : pages;
}

size_t FilesIn(const CFolderPath& folder) {
  const auto files = std::filesystem::directory_iterator(folder.FsPath());
  return static_cast<size_t>(std::distance(begin(files), end(files)));
}

// A pen stroke of the given number of points, placed on the page.
void AddStroke(CPagoraDocument& document, const QString& page, int points, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> coordinate(0, 600);
  std::vector<Gdiplus::PointF> line;
  for (int i = 0; i < points; ++i) line.emplace_back(coordinate(random), coordinate(random));
  IAnnotation4Base* pen = CreateAnnotationOfKind(ANNKIND_PEN, document.GetTempFileManager());
  ASSERT_NE(pen, nullptr);
  pen->SetPoints(line);
  CNotePageController* controller = document.GetNotePageListModel()->GetPageController(page);
  controller->AddAnnotation(controller->RegisterAnnotation(pen), -1);
  pen->Release();
}

class RecoveryFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(document.InitializeNew(), S_OK); }
  CFolderPath Folder() const { return document.GetWorkingFolder(); }
  CFilePath FileOf(const QString& page) const { return Folder().Combine(page); }

  CDocumentParentFake parent;
  CPagoraDocument document{QStringLiteral("Untitled"), &parent, QString(), QString()};
};

TEST_F(RecoveryFolderTest, EveryPageWriteAndAttachmentChangeLeavesACompletePackage) {
  // The first page is written with the package files that list it.
  for (const char* name : {"page0.svg", "imsmanifest.xml", "metadata.xml", "preview.png"}) {
    EXPECT_TRUE(std::filesystem::exists(FileOf(QString::fromLatin1(name)).FsPath())) << name;
  }
  EXPECT_EQ(ManifestPages(Folder()), std::vector<QString>{u"page0.svg"_qs});

  const QString second = document.GetPageListController()->AddPage(0);
  EXPECT_EQ(ManifestPages(Folder()), (std::vector<QString>{second, u"page0.svg"_qs}));

  // A change on a page reaches its file when the page is written.
  AddStroke(document, u"page0.svg"_qs, 5, 1);
  EXPECT_EQ(ReadFile(FileOf(u"page0.svg"_qs).FsPath()).find("<polyline"), std::string::npos);
  document.WritePageToWorkingFolder(u"page0.svg"_qs);
  EXPECT_NE(ReadFile(FileOf(u"page0.svg"_qs).FsPath()).find("<polyline"), std::string::npos);

  QString link;
  document.GetAttachmentsController()->AddWebLink(&link, u"School"_qs, u"https://school.example/"_qs);
  ASSERT_FALSE(link.isEmpty());
  EXPECT_EQ(ManifestPages(Folder(), true), std::vector<QString>{u"School"_qs});

  // A name the list does not hold gets no file.
  const size_t files = FilesIn(Folder());
  EXPECT_EQ(document.GetRecoveryFolder()->WritePage(u"page7.svg"_qs), E_INVALIDARG);
  document.WritePageToWorkingFolder(u"page7.svg"_qs);
  EXPECT_EQ(FilesIn(Folder()), files);

  // The folder opens as the document it mirrors.
  const std::string copy = MakeTempFolder("copy");
  std::filesystem::copy(Folder().FsPath(), copy, std::filesystem::copy_options::recursive);
  CPagoraDocument reopened(CFolderPath(QString::fromStdString(copy)), QStringLiteral("Untitled"), nullptr, QString(),
                           QString());
  ASSERT_EQ(reopened.LoadFromFolder(reopened.GetWorkingFolder(), nullptr), S_OK);
  EXPECT_EQ(reopened.GetNotePageListModel()->GetOrder(), document.GetNotePageListModel()->GetOrder());
  EXPECT_EQ(reopened.GetAttachmentsModel()->GetCount(), 1);
}

TEST_F(RecoveryFolderTest, NextPageFileNameSkipsFilesAndPagesNotWrittenYet) {
  WriteFile(FileOf(u"page2.svg"_qs).FsPath(), "x");
  QString name;
  document.GetNextPageFileName(&name);
  EXPECT_EQ(name, u"page1.svg"_qs);
  // A page of the list whose file is not there yet keeps its name.
  document.GetNotePageListModel()->InsertNewPage(-1);
  document.GetNextPageFileName(&name);
  EXPECT_EQ(name, u"page3.svg"_qs);
}

TEST_F(RecoveryFolderTest, AWriteThatFailsLeavesThePagesLastWholeFile) {
  AddStroke(document, u"page0.svg"_qs, 3, 2);
  ASSERT_EQ(document.GetRecoveryFolder()->WritePage(u"page0.svg"_qs), S_FALSE);
  const std::string whole = ReadFile(FileOf(u"page0.svg"_qs).FsPath());
  const size_t files = FilesIn(Folder());

  AddStroke(document, u"page0.svg"_qs, 2000, 3);
  const QString added = document.GetPageListController()->AddPage(-1);
  {
    CFileSizeLimit full(whole.size() + 1000);
    EXPECT_TRUE(FAILED(document.GetRecoveryFolder()->WritePage(u"page0.svg"_qs)));
    EXPECT_TRUE(FAILED(document.GetRecoveryFolder()->WritePageAndPackageFiles(u"page0.svg"_qs)));
  }
  EXPECT_EQ(ReadFile(FileOf(u"page0.svg"_qs).FsPath()), whole);
  // The added page was written with its manifest before the disk filled up; nothing else came.
  EXPECT_EQ(ManifestPages(Folder()), (std::vector<QString>{u"page0.svg"_qs, added}));
  EXPECT_EQ(FilesIn(Folder()), files + 1);  // no scratch file stays beside them

  EXPECT_EQ(document.GetRecoveryFolder()->WritePageAndPackageFiles(u"page0.svg"_qs), S_OK);
  EXPECT_GT(ReadFile(FileOf(u"page0.svg"_qs).FsPath()).size(), whole.size() + 1000);
}

TEST_F(RecoveryFolderTest, ASaveCarriesTheShownPagesLatestChangesOrFails) {
  parent.currentPage = u"page0.svg"_qs;
  AddStroke(document, u"page0.svg"_qs, 5, 4);
  const std::string target = MakeTempFolder("save") + "/lesson.pagora";
  ASSERT_EQ(document.Save(QString::fromStdString(target), nullptr, false), S_OK);
  QByteArray page;
  ASSERT_TRUE(ReadZipEntry(CFilePath(QString::fromStdString(target)), u"page0.svg"_qs, page));
  EXPECT_TRUE(page.contains("<polyline"));

  // A shown page whose changes cannot be written would be saved without them: the save fails.
  WriteFile(target, "old");
  AddStroke(document, u"page0.svg"_qs, 4000, 5);
  {
    // Room for the package as it was, not for the page's new text.
    CFileSizeLimit full(24000);
    EXPECT_TRUE(FAILED(document.Save(QString::fromStdString(target), nullptr, false)));
  }
  EXPECT_EQ(ReadFile(target), "old");
}

// Whether the page's file in the folder holds a stroke, waited for while events run.
bool StrokeArrives(const CFilePath& page, int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (QByteArray::fromStdString(ReadFile(page.FsPath())).contains("<polyline")) return true;
  } while (!deadline.hasExpired());
  return false;
}

// A change reaches the folder by itself once the document has been left alone a moment: a crash
// then keeps the strokes of the page on screen. A save marks the folder (nothing to recover
// there), and the next change that reaches the folder takes the mark away.
TEST_F(RecoveryFolderTest, TheShownPageIsWrittenWhenIdleAndASaveMarksTheFolder) {
  parent.currentPage = u"page0.svg"_qs;
  document.SetIdleWriteDelay(100);
  CNotePageController* controller = document.GetNotePageListModel()->GetPageController(parent.currentPage);
  controller->RecordPageState(UNDO_COLOR, false);
  AddStroke(document, parent.currentPage, 5, 4);
  EXPECT_TRUE(StrokeArrives(FileOf(parent.currentPage), 10000));

  const CFilePath mark = Folder().Combine(QString::fromUtf16(kSavedMarkName));
  EXPECT_FALSE(FileExists(mark));
  ASSERT_EQ(document.Save(QString::fromStdString(MakeTempFolder("save") + "/lesson.pagora"), nullptr, true), S_OK);
  document.MarkSaved();
  EXPECT_TRUE(FileExists(mark));
  document.WritePageToWorkingFolder(parent.currentPage);  // written again unchanged: still saved
  EXPECT_TRUE(FileExists(mark));
  controller->RecordPageState(UNDO_COLOR, false);
  AddStroke(document, parent.currentPage, 3, 5);
  document.WritePageToWorkingFolder(parent.currentPage);
  EXPECT_FALSE(FileExists(mark));
}

// Leaving a page that did not change writes nothing (a dense page costs its text, not a write
// of it, of the package files and of the preview); every change reaches the folder, one without
// an undo step too, and so does a page whose file someone else replaced.
TEST_F(RecoveryFolderTest, OnlyWhatChangedIsWrittenAgain) {
  const QString first = u"page0.svg"_qs;
  const QString second = document.GetPageListController()->AddPage(-1);
  auto stamp = [this](const char* name) {
    CFileStamp s;
    EXPECT_TRUE(GetFileStamp(Folder().Combine(QString::fromLatin1(name)), &s)) << name;
    return s;
  };
  auto stamps = [&](const QString& page) {
    return std::vector<CFileStamp>{stamp(page.toLatin1().constData()), stamp("imsmanifest.xml"), stamp("metadata.xml"),
                                   stamp("preview.png")};
  };
  document.WritePageToWorkingFolder(first);
  document.WritePageToWorkingFolder(second);
  const auto before = stamps(first);
  const auto secondBefore = stamp(second.toLatin1().constData());
  for (int i = 0; i < 3; ++i) {
    document.WritePageToWorkingFolder(first);
    document.WritePageToWorkingFolder(second);
  }
  EXPECT_EQ(stamps(first), before) << "nothing was written again";
  EXPECT_EQ(stamp(second.toLatin1().constData()), secondBefore);

  // A change on the second page writes that page alone: the package files do not list its content.
  AddStroke(document, second, 5, 6);
  document.WritePageToWorkingFolder(second);
  EXPECT_NE(stamp(second.toLatin1().constData()), secondBefore);
  EXPECT_NE(ReadFile(FileOf(second).FsPath()).find("<polyline"), std::string::npos);
  EXPECT_EQ(stamps(first), before);

  // The first page is what the preview shows: its change brings a new preview with it.
  const std::string unchanged = ReadFile(FileOf(first).FsPath());
  CNotePageController* controller = document.GetNotePageListModel()->GetPageController(first);
  controller->SetBackgroundColor(0x00FF00);  // no undo step
  document.WritePageToWorkingFolder(first);
  const auto changed = stamps(first);
  for (size_t i = 0; i < changed.size(); ++i) EXPECT_NE(changed[i], before[i]) << i;
  const std::string green = ReadFile(FileOf(first).FsPath());
  EXPECT_NE(green, unchanged);

  // A file replaced behind the folder's back is written again, though the page did not change.
  WriteFile(FileOf(first).FsPath(), "x");
  document.WritePageToWorkingFolder(first);
  EXPECT_EQ(ReadFile(FileOf(first).FsPath()), green);
  // A change of what the manifest lists writes the package files again.
  const auto listed = stamp("imsmanifest.xml");
  QString link;
  document.GetAttachmentsController()->AddWebLink(&link, u"School"_qs, u"https://school.example/"_qs);
  document.WritePageToWorkingFolder(second);
  EXPECT_NE(stamp("imsmanifest.xml"), listed);
  EXPECT_EQ(ManifestPages(Folder(), true), std::vector<QString>{u"School"_qs});
}

TEST(RecoveryFolder, TheDestructorEmptiesTheFolder) {
  const std::string folder = MakeTempFolder("working");
  WriteFile(folder + "/page0.svg", "x");
  WriteFile(folder + "/images/a.png", "x");
  { CRecoveryFolder recovery(nullptr, CFolderPath(QString::fromStdString(folder))); }
  EXPECT_TRUE(std::filesystem::is_empty(folder));

  CRecoveryFolder orphan(nullptr, CFolderPath(QString::fromStdString(folder)));
  EXPECT_EQ(orphan.Refresh(), E_INVALIDARG);
  EXPECT_EQ(orphan.WritePageAndPackageFiles(u"page0.svg"_qs), E_INVALIDARG);
}

// --- a document killed while it writes ---

constexpr int kKilledRuns = 12;

// The child: a new document that, step by step, adds pages and strokes and writes them. Its
// progress file names its working folder, then after each finished step the number of pages.
PAGORA_TEST_CHILD(recovery_writer) {
  std::ofstream progress(arguments.at(0));
  CPagoraDocument document(QStringLiteral("Untitled"), nullptr, QString(), QString());
  if (FAILED(document.InitializeNew())) return 1;
  progress << document.GetWorkingFolder().FsPath() << "\n1\n" << std::flush;
  for (unsigned step = 0; step < 20; ++step) {
    CPageListModel* pages = document.GetNotePageListModel();
    if (step % 4 == 3) {
      document.GetPageListController()->AddPage(-1);
    } else {
      QString page;
      pages->GetPageNameAt(static_cast<int>(step) % pages->GetPageCount(), &page);
      AddStroke(document, page, 300, step);
      document.WritePageToWorkingFolder(page);
    }
    progress << pages->GetPageCount() << "\n" << std::flush;
  }
  progress << "done\n" << std::flush;
  // Killed here at the latest: the document never ends.
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

struct CChildProgress {
  std::string folder;
  int pages = 0;  // after the last finished step
  bool done = false;
};

CChildProgress ReadProgress(const std::string& path) {
  CChildProgress progress;
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, progress.folder)) progress.folder.clear();
  // A line is counted only when it ended before the kill.
  while (std::getline(in, line) && !in.eof()) {
    if (line == "done") {
      progress.done = true;
    } else {
      progress.pages = std::stoi(line);
    }
  }
  return progress;
}

// The writer child, killed when the object goes.
class CWriterChild {
 public:
  CWriterChild() : m_progress(MakeTempFolder("progress") + "/progress") {
    EXPECT_TRUE(testing_support::StartChild(m_child, "recovery_writer", {m_progress}));
  }
  ~CWriterChild() { Kill(); }
  // Waits (a minute at most) until the progress says so.
  bool WaitUntil(bool (*reached)(const CChildProgress&)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!reached(Progress())) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  CChildProgress Progress() const { return ReadProgress(m_progress); }
  void Kill() {
    if (!m_child.IsRunning()) return;
    m_child.Terminate(9);
    m_child.Wait(INFINITE);
  }

 private:
  std::string m_progress;
  platform::CProcess m_child;
};

bool Started(const CChildProgress& progress) { return progress.pages > 0; }
bool Done(const CChildProgress& progress) { return progress.done; }

std::vector<QString> ScanRecoveryRoot() {
  CFolderPath root;
  GetCrashRecoveryRoot(&root);
  std::vector<CFolderPath> kept;
  FindRecoveryFolders(root, kept);
  std::vector<QString> names;
  for (const CFolderPath& folder : kept) names.push_back(folder.ToString());
  return names;
}

// The scan keeps the killed document's folder, which opens with every page its manifest lists:
// those of the last finished step, or one more when the kill fell after the page was listed.
void ExpectRecovered(const CChildProgress& written) {
  ASSERT_FALSE(written.folder.empty());
  const CFolderPath folder(QString::fromStdString(written.folder));
  const std::vector<QString> kept = ScanRecoveryRoot();
  ASSERT_EQ(std::count(kept.begin(), kept.end(), folder.ToString()), 1) << written.folder;
  const size_t listed = ManifestPages(folder).size();
  CPagoraDocument recovered(folder, QStringLiteral("Untitled"), nullptr, QString(), QString());
  ASSERT_EQ(recovered.LoadFromFolder(folder, nullptr), S_OK);
  EXPECT_EQ(static_cast<size_t>(recovered.GetNotePageListModel()->GetPageCount()), listed);
  EXPECT_GE(static_cast<int>(listed), written.pages);
  EXPECT_LE(static_cast<int>(listed), written.pages + 1);
}

TEST(RecoveryAfterAKill, TheFolderOfAKilledDocumentIsKeptAndOpensWithItsPages) {
  std::chrono::microseconds full{};
  {
    CWriterChild child;
    ASSERT_TRUE(child.WaitUntil(&Started));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(child.WaitUntil(&Done));
    full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    // While its instance runs, the scan neither lists nor touches the folder.
    const CChildProgress written = child.Progress();
    const std::vector<QString> kept = ScanRecoveryRoot();
    EXPECT_EQ(std::count(kept.begin(), kept.end(), QString::fromStdString(written.folder)), 0);
    EXPECT_TRUE(std::filesystem::exists(written.folder + "/imsmanifest.xml"));
    child.Kill();
    ExpectRecovered(written);
  }
  // Kills spread over the whole run and a little beyond.
  std::mt19937 random(26);
  std::uniform_int_distribution<long> delay(0, full.count() * 11 / 10);
  for (int run = 0; run < kKilledRuns; ++run) {
    SCOPED_TRACE(run);
    CWriterChild child;
    ASSERT_TRUE(child.WaitUntil(&Started));
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    child.Kill();
    ExpectRecovered(child.Progress());
  }
}

}  // namespace
