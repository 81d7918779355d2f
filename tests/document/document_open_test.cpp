// Opening a package: damaged packages open not at all and leave nothing behind, pages are found
// with or without a manifest, and page files read on worker threads give the pages they hold.
#include "document/document_open.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "annotations/ink/annotation_pen.h"
#include "core/files/file_system.h"
#include "core/xml/xml_writer.h"
#include "document/manifest.h"
#include "document/package_writer.h"
#include "support/environment.h"

namespace {

using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;

CFilePath File(const std::string& path) { return CFilePath(QString::fromStdString(path)); }
CFolderPath Folder(const std::string& path) { return CFolderPath(QString::fromStdString(path)); }

// A page file of a few pen strokes, as the page writer writes it.
std::string WritePage(const std::string& path, int strokes) {
  CPageSvgContent page(nullptr);
  page.title = QStringLiteral("Page %1").arg(strokes);
  for (int i = 0; i < strokes; ++i) {
    IAnnotation4Base* pen = CreatePenAnnotation(nullptr);
    // Points the file holds exactly (one decimal), so that writing again gives the same text.
    pen->SetPoints({{1.5f * i, 20}, {30, 40.5f}, {50, 60.5f + i}});
    page.objects.push_back(pen);
  }
  CComPtr<IKAVRAXMLWriter> writer;
  EXPECT_EQ(CreateXmlFileWriter(File(path), &writer), S_OK);
  page.Write(writer, 0, 1);
  writer.Release();
  return ReadFile(path);
}

std::string PageText(CPageSvgContent& page) {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  page.Write(writer, 0, 1);
  return writer->GetString();
}

std::string Package(const std::string& folder, const std::vector<CPackageEntrySource>& entries) {
  const std::string path = MakeTempFolder("pkg") + "/doc.pagora";
  EXPECT_TRUE(WritePackageFile(File(path), entries));
  return path;
}

TEST(DocumentOpen, DamagedPackagesFailAndLeaveNothingBehind) {
  const std::string source = MakeTempFolder("src");
  WritePage(source + "/page0.svg", 3);
  WriteFile(source + "/imsmanifest.xml", "<manifest/>");
  const CFolderPath root = Folder(source);
  const std::string whole = Package(source, ListPackageEntries(root, {root.Combine(u"page0.svg"_qs)}, {}));
  const std::string bytes = ReadFile(whole);
  const std::string truncated = WriteFile(MakeTempFolder("t") + "/cut.pagora", bytes.substr(0, bytes.size() / 2));
  const std::string escaping = Package(
      source, {{u"page0.svg"_qs, root.Combine(u"page0.svg"_qs)}, {u"../evil.svg"_qs, root.Combine(u"page0.svg"_qs)}});
  const std::string legacy = WriteFile(MakeTempFolder("l") + "/old.pagora", "<vqk/>");

  struct Case {
    const char* what;
    std::string package;
    HRESULT expected;
  };
  const Case cases[] = {
      {"whole", whole, S_OK},
      {"truncated", truncated, E_INVALIDARG},
      {"an entry leaving the folder", escaping, E_INVALIDARG},
      {"no package at all", legacy, E_INVALIDARG},
      {"missing", source + "/none.pagora", E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string parent = MakeTempFolder("open");
    std::filesystem::create_directories(parent + "/work");
    EXPECT_EQ(ExtractDocumentPackage(File(c.package), Folder(parent + "/work")), c.expected);
    const auto inside = std::filesystem::directory_iterator(parent + "/work");
    EXPECT_EQ(std::distance(begin(inside), end(inside)), c.expected == S_OK ? 1 : 0);
    EXPECT_FALSE(std::filesystem::exists(parent + "/evil.svg"));
  }
}

TEST(DocumentOpen, PagesReadOnWorkersAreThePagesThatWereWritten) {
  const std::string folder = MakeTempFolder("pages");
  std::vector<QString> names;
  std::vector<std::string> written;
  for (int i = 0; i < 20; ++i) {
    names.push_back(QStringLiteral("page%1.svg").arg(i));
    written.push_back(WritePage(folder + "/" + names.back().toStdString(), i));
  }
  names.insert(names.begin() + 5, u"gone.svg"_qs);  // listed but missing
  WriteFile(folder + "/broken.svg", "<svg width=\"800\"");
  names.push_back(u"broken.svg"_qs);

  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    std::vector<int> progress;
    auto pages = ReadPageFiles(
        Folder(folder), names, nullptr, [&](int handled) { progress.push_back(handled); }, threads);
    ASSERT_EQ(pages.size(), names.size());
    EXPECT_EQ(pages[5], nullptr);
    EXPECT_EQ(pages.back(), nullptr);
    for (size_t i = 0, page = 0; i + 1 < names.size(); ++i) {
      if (i == 5) continue;
      ASSERT_NE(pages[i], nullptr);
      EXPECT_EQ(pages[i]->pageName, names[i]);
      EXPECT_EQ(PageText(*pages[i]), written[page++]);  // written again, byte for byte
    }
    // The count is of pages handled: the missing page's number is skipped.
    EXPECT_EQ(progress.size(), 20u);
    EXPECT_EQ(progress[4], 5);
    EXPECT_EQ(progress[5], 7);
  }
}

TEST(DocumentOpen, WithoutAManifestThePageFilesOfTheFolderAreThePages) {
  const std::string folder = MakeTempFolder("bare");
  WriteFile(folder + "/page0.svg", "<svg/>");
  WriteFile(folder + "/page1.svg", "<svg/>");
  WriteFile(folder + "/other.svg", "<svg/>");
  CUnpackedPackage package = ListUnpackedPackage(Folder(folder));
  std::sort(package.pages.begin(), package.pages.end());
  EXPECT_EQ(package.pages, (std::vector<QString>{u"page0.svg"_qs, u"page1.svg"_qs}));
  EXPECT_TRUE(package.attachmentReferences.empty());

  // A manifest naming a page outside the folder: that page is not read.
  const std::string parent = MakeTempFolder("outside");
  std::filesystem::create_directories(parent + "/work");
  WriteFile(parent + "/secret.svg", "<svg/>");
  WriteFile(parent + "/work/page0.svg", "<svg/>");
  const CFolderPath work = Folder(parent + "/work");
  ASSERT_TRUE(
      WriteImsManifest(work.Combine(u"imsmanifest.xml"_qs),
                       {work.Combine(u"page0.svg"_qs).ToString(), QString::fromStdString(parent + "/secret.svg")}, {},
                       {}, {}, {}, {}, {}, {}));
  EXPECT_EQ(ListUnpackedPackage(work).pages, std::vector<QString>{u"page0.svg"_qs});
}

}  // namespace
