// Opening a package: damaged packages open not at all and leave nothing behind, pages are found
// with or without a manifest, page files read on worker threads give the pages they hold, and a
// document saved, opened and saved again keeps its page files byte for byte.
#include "document/document_open.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "annotations/ink/annotation_pen.h"
#include "core/files/file_system.h"
#include "core/files/zip_package.h"
#include "core/xml/xml_writer.h"
#include "dialogs/interfaces/load_save_progress.h"
#include "document/manifest.h"
#include "document/package_writer.h"
#include "document/pagora_document.h"
#include "fakes/document_parent_fake.h"
#include "support/environment.h"

namespace {

using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;

CFilePath File(const std::string& path) { return CFilePath(QString::fromStdString(path)); }
CFolderPath Folder(const std::string& path) { return CFolderPath(QString::fromStdString(path)); }

// A page file of a few pen strokes, as the page writer writes it.
std::string WritePage(const std::string& path, int strokes) {
  // The number of strokes also goes into the title, so pages with different counts differ even
  // where their strokes agree. The text that was written is returned for later comparison.
  CPageSvgContent page(nullptr);
  page.title = QStringLiteral("Page %1").arg(strokes);
  for (int i = 0; i < strokes; ++i) {
    // The strokes of a page differ by their index: stroke 1 runs from 1.5, 20 through 30, 40.5 to
    // 50, 61.5. Mixed up or reordered strokes therefore change the text.
    IAnnotation4Base* pen = CreatePenAnnotation(nullptr);
    // Points the file holds exactly (one decimal), so that writing again gives the same text.
    pen->SetPoints({{1.5f * i, 20}, {30, 40.5f}, {50, 60.5f + i}});
    page.objects.push_back(pen);
  }
  CComPtr<IKAVRAXMLWriter> writer;
  EXPECT_EQ(CreateXmlFileWriter(File(path), &writer), S_OK);
  page.Write(writer, 0, 1);
  // The writer is let go before the file is read back, so that what it still holds reaches the
  // disk first.
  writer.Release();
  return ReadFile(path);
}

std::string PageText(CPageSvgContent& page) {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  // Uses the same arguments as WritePage; otherwise the two texts could not be compared byte for
  // byte.
  page.Write(writer, 0, 1);
  return writer->GetString();
}

// Takes the entry names as they are given, so a test can put in names that leave the folder. Each
// package gets a folder of its own, which keeps equal file names apart.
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
  // Only page0.svg is listed, although the folder also holds a manifest. That is why the whole
  // package unpacks to exactly one file below.
  const std::string whole = Package(source, ListPackageEntries(root, {root.Combine(u"page0.svg"_qs)}, {}));
  const std::string bytes = ReadFile(whole);
  // A zip package keeps its directory of entries at the end, so cutting off the second half loses
  // it.
  const std::string truncated = WriteFile(MakeTempFolder("t") + "/cut.pagora", bytes.substr(0, bytes.size() / 2));
  // The first entry is a good one. The test thus also covers that an entry already accepted is not
  // left behind when a later one is refused.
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
    // The target is a subfolder, so an entry named ../evil.svg would land in a folder that this
    // test owns and can look into.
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
  // The missing page goes into the middle, at index 5, and the broken one to the end, which makes
  // 22 names for 20 readable pages.
  names.insert(names.begin() + 5, u"gone.svg"_qs);  // listed but missing
  WriteFile(folder + "/broken.svg", "<svg width=\"800\"");
  names.push_back(u"broken.svg"_qs);

  // One thread and four threads must give the same records and the same progress.
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    std::vector<int> progress;
    auto pages = ReadPageFiles(
        Folder(folder), names, nullptr, [&](int handled) { progress.push_back(handled); }, threads);
    // There is one record for each name, in the order of the names, and null stands for a page
    // that could not be read. Callers have to check before using a record.
    ASSERT_EQ(pages.size(), names.size());
    EXPECT_EQ(pages[5], nullptr);
    EXPECT_EQ(pages.back(), nullptr);
    // Two counters are needed because written has no text for the missing page: from index 6 on,
    // page runs one behind i. The loop stops before the last name, the broken page.
    for (size_t i = 0, page = 0; i + 1 < names.size(); ++i) {
      if (i == 5) continue;
      ASSERT_NE(pages[i], nullptr);
      EXPECT_EQ(pages[i]->pageName, names[i]);
      EXPECT_EQ(PageText(*pages[i]), written[page++]);  // written again, byte for byte
    }
    // The count is of pages handled: the missing page's number is skipped.
    EXPECT_EQ(progress.size(), 20u);
    // The fifth page reports 5 and the next readable one 7, since number 6 belongs to the missing
    // page. This also shows that the numbers arrive in page order with four threads.
    EXPECT_EQ(progress[4], 5);
    EXPECT_EQ(progress[5], 7);
  }
}

// Pages of ink are built on the workers, pages holding other kinds (a group here) or a background
// by the calling thread: either way each record holds its own page's objects, in order.
TEST(DocumentOpen, PagesOfEveryKindOfObjectReadWhereverTheyAreBuilt) {
  const std::string folder = MakeTempFolder("kinds");
  const std::string pen = R"(<polyline points="1.0,2.0 30.0,40.0 " stroke="#000000" stroke-width="2"/>)";
  const std::string group = R"(<g class="group">)" + pen + pen + "</g>";
  // The background is a pattern inside a protected group. Its pen stroke belongs to the background
  // and must not turn up among the objects of the page.
  const std::string background =
      R"(<g class="protected"><defs><pattern id="MainPattern">)" + pen + "</pattern></defs></g>";
  const std::vector<std::pair<std::string, std::vector<LONG>>> pages = {
      {R"(<g class="foreground">)" + pen + "</g>", {ANNKIND_PEN}},
      {R"(<g class="foreground">)" + group + pen + "</g>", {ANNKIND_GROUP, ANNKIND_PEN}},
      {background + R"(<g class="foreground">)" + pen + pen + "</g>", {ANNKIND_PEN, ANNKIND_PEN}},
  };
  std::vector<QString> names;
  // The three kinds of page alternate, so pages built on workers and pages built by the calling
  // thread lie next to each other. A record stored at the wrong index would show the wrong kinds.
  for (int i = 0; i < 30; ++i) {
    names.push_back(QStringLiteral("page%1.svg").arg(i));
    WriteFile(folder + "/" + names.back().toStdString(),
              R"(<svg width="800" height="600">)" + pages[i % 3].first + "</svg>");
  }
  const auto records = ReadPageFiles(Folder(folder), names, nullptr, {}, 4);
  ASSERT_EQ(records.size(), names.size());
  for (size_t i = 0; i < records.size(); ++i) {
    ASSERT_NE(records[i], nullptr) << i;
    std::vector<LONG> kinds;
    for (IAnnotation4Base* object : records[i]->objects) kinds.push_back(object->GetKind());
    // A group counts as one object: its two inner strokes are not listed beside it.
    EXPECT_EQ(kinds, pages[i % 3].second) << i;
    // Only every third page, index 2, 5, 8 and so on, was written with a background.
    EXPECT_EQ(records[i]->repeatingBackground != nullptr, i % 3 == 2) << i;
  }
}

TEST(DocumentOpen, WithoutAManifestThePageFilesOfTheFolderAreThePages) {
  const std::string folder = MakeTempFolder("bare");
  WriteFile(folder + "/page0.svg", "<svg/>");
  WriteFile(folder + "/page1.svg", "<svg/>");
  WriteFile(folder + "/other.svg", "<svg/>");
  CUnpackedPackage package = ListUnpackedPackage(Folder(folder));
  // A folder may list its files in any order, so the names are sorted before they are compared.
  std::sort(package.pages.begin(), package.pages.end());
  // other.svg lies in the same folder but is left out: without a manifest the file name decides
  // what a page is.
  EXPECT_EQ(package.pages, (std::vector<QString>{u"page0.svg"_qs, u"page1.svg"_qs}));
  EXPECT_TRUE(package.attachmentReferences.empty());

  // A manifest naming a page outside the folder: that page is not read.
  const std::string parent = MakeTempFolder("outside");
  std::filesystem::create_directories(parent + "/work");
  // The file outside does exist, so it is left out because of where it lies and not because it is
  // missing.
  WriteFile(parent + "/secret.svg", "<svg/>");
  WriteFile(parent + "/work/page0.svg", "<svg/>");
  const CFolderPath work = Folder(parent + "/work");
  ASSERT_TRUE(
      WriteImsManifest(work.Combine(u"imsmanifest.xml"_qs),
                       {work.Combine(u"page0.svg"_qs).ToString(), QString::fromStdString(parent + "/secret.svg")}, {},
                       {}, {}, {}, {}, {}, {}));
  EXPECT_EQ(ListUnpackedPackage(work).pages, std::vector<QString>{u"page0.svg"_qs});
}

// A page of every kind of object, moved by the page's number so that no two pages are alike.
std::string EveryKindPage(int i) {
  // For page 3 the first polyline starts at 13,10 and the rectangle has its left edge at 13. The
  // other shapes are the same on each page.
  const std::string x = std::to_string(10 + i);
  // The text element needs the longer raw string mark, because translate(20,20) is followed by a
  // quote, which would end a plain raw string early.
  return R"(<svg width="800" height="900"><title>Page )" + std::to_string(i) +
         R"(</title><g class="foreground">)"
         R"x(<text editwidth="140.00" editheight="30.00" forcewidth="0" transform="translate(20,20)"><tspan><tspan>)x"
         R"(<tspan x="0.00" y="20.00" textLength="40.00" font-family="Arial" font-size="20.00">Hi</tspan>)"
         R"(</tspan></tspan></text>)"
         R"(<polyline points=")" +
         x +
         R"(,10 60,40 110,20" stroke="#ff0000" stroke-width="4"/>)"
         R"(<rect x=")" +
         x +
         R"(" y="50" width="120" height="80" fill="#00ff00" stroke="#000000" stroke-width="2"/>)"
         R"(<line x1="100" y1="300" x2="400" y2="350" stroke="#0000ff" stroke-width="3"/>)"
         R"(<g class="Group"><rect x="500" y="500" width="40" height="40" fill="#ff00ff"/>)"
         R"(<ellipse cx="600" cy="520" rx="30" ry="20" fill="#00ffff"/></g>)"
         R"(<image x="50" y="600" width="64" height="48"/>)"
         R"(<g class="metafile"/>)"
         R"(<polyline hilighter="1" points="200,700 500,700" stroke="#ffff00" stroke-width="20"/>)"
         R"(</g></svg>)";
}

// Every entry of a package, by name.
std::map<std::string, std::string> Unpacked(const std::string& package) {
  const std::string out = MakeTempFolder("unpacked");
  EXPECT_TRUE(UnzipAll(File(package), Folder(out)));
  std::map<std::string, std::string> entries;
  // Looks only at the files directly in the folder and keys them by bare name; entries in
  // subfolders are passed over.
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    if (entry.is_regular_file()) entries[entry.path().filename().string()] = ReadFile(entry.path().string());
  }
  return entries;
}

// Writes every page of the document from its model, then saves it to the path.
HRESULT WriteAllAndSave(CPagoraDocument& document, const std::string& path) {
  // The pages are written again from the objects in memory. Without this step the save could pass
  // on the files as they were opened, and the comparison would say nothing about reading and
  // writing.
  for (const QString& name : document.GetNotePageListModel()->GetOrder()) document.WritePageToWorkingFolder(name);
  return document.Save(QString::fromStdString(path), nullptr, true);
}

TEST(DocumentOpen, ASavedDocumentOpensAndSavesToTheSamePageFiles) {
  // The hand-written pages are only the start. What is compared is the first save with the second,
  // since the writer need not repeat the formatting of the input.
  const std::string folder = MakeTempFolder("twenty");
  for (int i = 0; i < 20; ++i) WriteFile(folder + "/page" + std::to_string(i) + ".svg", EveryKindPage(i));
  CDocumentParentFake parent;
  CPagoraDocument first(Folder(folder), u"Untitled"_qs, &parent, QString(), QString());
  ASSERT_EQ(first.LoadFromFolder(Folder(folder), nullptr), S_OK);
  ASSERT_EQ(first.GetNotePageListModel()->GetPageCount(), 20);
  const std::string saved = MakeTempFolder("first") + "/lesson.pagora";
  ASSERT_EQ(WriteAllAndSave(first, saved), S_OK);

  struct Progress final : ILoadSaveProgressNotify {
    void OnPageProgress(int handled) override { counts.push_back(handled); }
    void OnAttachmentProgress(int) override {}
    void SetPosition(int) override {}
    std::vector<int> counts;
  } progress;
  CPagoraDocument second(u"Untitled"_qs, &parent, QString(), QString());
  ASSERT_EQ(second.Open(QString::fromStdString(saved), &progress, false), S_OK);
  // Comparing the files by name would not notice pages in a different order, so the order is
  // checked separately.
  EXPECT_EQ(second.GetNotePageListModel()->GetOrder(), first.GetNotePageListModel()->GetOrder());
  // One call for each of the 20 pages, as each of them can be read.
  EXPECT_EQ(progress.counts.size(), 20u);
  EXPECT_TRUE(second.HoldsFileLock());
  // Opening must not count as a change, or the user would be asked to save an untouched document.
  EXPECT_FALSE(second.IsModified());
  const std::string again = MakeTempFolder("again") + "/lesson.pagora";
  ASSERT_EQ(WriteAllAndSave(second, again), S_OK);

  const auto before = Unpacked(saved), after = Unpacked(again);
  size_t pages = 0;
  for (const auto& [name, bytes] : before) {
    // Only entries whose names begin with page are compared; the others, such as a manifest, may
    // differ between two saves.
    if (name.rfind("page", 0) != 0) continue;
    ++pages;
    ASSERT_TRUE(after.count(name)) << name;
    EXPECT_EQ(after.at(name), bytes) << name;
  }
  // Guards the loop above: if no entry had matched the prefix, it would have passed without
  // comparing anything.
  EXPECT_EQ(pages, 20u);
  EXPECT_EQ(parent.reports, 0);
}

TEST(DocumentOpen, PackagesThatDoNotOpenWholeChangeNothing) {
  const std::string source = MakeTempFolder("bad-src");
  WritePage(source + "/page0.svg", 2);
  WriteFile(source + "/broken.svg", "<svg width=\"800\"");
  const CFolderPath root = Folder(source);
  const std::string whole = Package(source, ListPackageEntries(root, {root.Combine(u"page0.svg"_qs)}, {}));
  const std::string bytes = ReadFile(whole);
  const std::string cases[] = {
      WriteFile(MakeTempFolder("cut") + "/cut.pagora", bytes.substr(0, bytes.size() - 30)),
      Package(source,
              {{u"page0.svg"_qs, root.Combine(u"page0.svg"_qs)}, {u"../page1.svg"_qs, root.Combine(u"page0.svg"_qs)}}),
      Package(source, {{u"page0.svg"_qs, root.Combine(u"broken.svg"_qs)}}),  // no page reads
      WriteFile(MakeTempFolder("legacy") + "/old.PAGORA", "<vqk/>"),         // no package
  };
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    // The bytes are kept before the open, so the last check can show that a failed open did not
    // write to the user's file.
    const std::string original = ReadFile(path);
    CDocumentParentFake parent;
    CPagoraDocument document(u"Untitled"_qs, &parent, QString(), QString());
    EXPECT_TRUE(FAILED(document.Open(QString::fromStdString(path), nullptr, false)));
    // After a failure the document is as it was before: no pages, no lock, no path, an empty
    // working folder. The parent hears of it exactly once.
    EXPECT_EQ(document.GetNotePageListModel()->GetPageCount(), 0);
    EXPECT_FALSE(document.HoldsFileLock());
    QString filePath;
    document.GetFilePath(&filePath);
    EXPECT_TRUE(filePath.isEmpty());
    EXPECT_EQ(parent.reports, 1);
    const auto inside = std::filesystem::directory_iterator(document.GetWorkingFolder().FsPath());
    EXPECT_EQ(std::distance(begin(inside), end(inside)), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path() / "page1.svg"));
    EXPECT_EQ(ReadFile(path), original);
  }
}

// A page that does not read (a program broke it) is said once and kept: a save after a change
// carries its entry as it was, listed after the pages that read, and so does the save after that.
TEST(DocumentOpen, AnUnreadablePageKeepsItsEntryThroughSaves) {
  const std::string source = MakeTempFolder("unreadable-src");
  WritePage(source + "/page0.svg", 1);
  const std::string broken = "<svg width=\"800\" <broken";
  WriteFile(source + "/page1.svg", broken);
  WritePage(source + "/page2.svg", 2);
  const CFolderPath root = Folder(source);
  // The path of the manifest is listed before the file exists. WriteImsManifest creates it below,
  // ahead of the packaging that reads it.
  std::vector<CFilePath> files = {root.Combine(u"imsmanifest.xml"_qs)};
  std::vector<QString> pages;
  for (const char* name : {"page0.svg", "page1.svg", "page2.svg"}) {
    files.push_back(root.Combine(QString::fromLatin1(name)));
    pages.push_back(files.back().ToString());
  }
  ASSERT_TRUE(WriteImsManifest(files.front(), pages, {}, {}, {}, {}, {}, {}, {}));
  std::string package = Package(source, ListPackageEntries(root, files, {}));
  // The second round opens what the first one saved, so the unreadable page has to survive a save
  // made from a package that was itself written this way.
  for (int save = 0; save < 2; ++save) {
    SCOPED_TRACE(save);
    CDocumentParentFake parent;
    CPagoraDocument document(u"Untitled"_qs, &parent, QString(), QString());
    ASSERT_EQ(document.Open(QString::fromStdString(package), nullptr, false), S_OK);
    const std::vector<QString> order = document.GetNotePageListModel()->GetOrder();
    // The first round opens page0.svg and page2.svg. The second also finds the page that the first
    // round added, hence 2 and then 3.
    ASSERT_EQ(order.size(), 2u + static_cast<size_t>(save));
    EXPECT_EQ(std::count(order.begin(), order.end(), u"page1.svg"_qs), 0);
    EXPECT_EQ(parent.reports, 1) << "the page that could not be read is said";
    // The change makes sure that the save has something new to write, so the package is built
    // again and the unread page must be carried over on purpose.
    document.GetPageListController()->AddPage(-1);  // a change, as a stroke would be
    const std::string saved = MakeTempFolder("unreadable-saved") + "/lesson.pagora";
    ASSERT_EQ(document.Save(QString::fromStdString(saved), nullptr, true), S_OK);
    QByteArray entry, manifest;
    ASSERT_TRUE(ReadZipEntry(File(saved), u"page1.svg"_qs, entry));
    // The entry is compared with the broken text itself: it must be neither repaired nor replaced
    // by an empty page.
    EXPECT_EQ(entry.toStdString(), broken);
    ASSERT_TRUE(ReadZipEntry(File(saved), u"imsmanifest.xml"_qs, manifest));
    std::vector<QString> listed, references, descriptions;
    ASSERT_TRUE(ReadImsManifestText(manifest.toStdString(), &listed, &references, &descriptions));
    // In the first round these are the two pages that read, the added one and the broken one, 4
    // together; the second round adds one more.
    EXPECT_EQ(listed.size(), 4u + static_cast<size_t>(save));
    // The broken page moves behind the others, although it was second in the package to begin
    // with.
    EXPECT_EQ(listed.back(), u"page1.svg"_qs);
    package = saved;
  }
}

// Pages are extracted and read on workers while the rest of the package is unpacked: a package
// whose page entries are not one plain entry each is unpacked first, and either way the document
// is what the unpacked folder holds.
TEST(DocumentOpen, PagesReadBesideTheUnpackingAreThoseOfTheUnpackedFolder) {
  const std::string source = MakeTempFolder("beside");
  // The text of this page is kept, because page0.svg must hold exactly it in each case that opens.
  const std::string two = WritePage(source + "/two.svg", 2);
  WritePage(source + "/five.svg", 5);
  WritePage(source + "/one.svg", 1);
  // The manifest names page0.svg and page1.svg in each case, whether or not the package really
  // holds both.
  WriteFile(source + "/imsmanifest.xml",
            "<manifest><resources><resource identifier=\"pages\" href=\"page0.svg\"><file href=\"page0.svg\"/>"
            "<file href=\"page1.svg\"/></resource></resources></manifest>");
  const CFolderPath root = Folder(source);
  // The name in the package and the source file are chosen apart, so two.svg can be stored as
  // page0.svg and the contents tell which entry was read.
  const auto entry = [&](const char* name, const char* file) {
    return CPackageEntrySource{QString::fromLatin1(name), root.Combine(QString::fromLatin1(file))};
  };
  // A flipped byte inside the first entry's compressed bytes: its checksum fails.
  const auto damaged = [](std::string bytes) {
    // Zip headers store numbers with the low byte first, so two bytes make a 16-bit value; two
    // such values give the 32-bit size below.
    const auto word = [&](size_t at) { return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8; };
    const size_t compressed = word(18) | word(20) << 16;
    // The header of an entry has 30 fixed bytes, followed by its name and an extra field, then the
    // data. With the 9 characters of page0.svg, no extra field and 200 compressed bytes, the byte
    // changed is 30 + 9 + 100 = 139. The headers stay intact, so the damage shows only when the
    // data is unpacked.
    bytes[30 + word(26) + word(28) + compressed / 2] ^= 0x55;
    return WriteFile(MakeTempFolder("damaged") + "/doc.pagora", bytes);
  };
  struct Case {
    const char* what;
    std::string package;
    HRESULT result;
    int pages;
  };
  // A page the package lacks is left out and the rest opens, while a damaged entry makes the whole
  // open fail. In the case with two spellings, page0.svg and PAGE0.svg hold different pages, so
  // taking the wrong one shows.
  const Case cases[] = {
      {"one entry a page",
       Package(source, {entry("page0.svg", "two.svg"), entry("page1.svg", "one.svg"),
                        entry("imsmanifest.xml", "imsmanifest.xml")}),
       S_OK, 2},
      {"a page stored twice, in two cases",
       Package(source, {entry("page0.svg", "two.svg"), entry("PAGE0.svg", "five.svg"), entry("page1.svg", "one.svg"),
                        entry("imsmanifest.xml", "imsmanifest.xml")}),
       S_OK, 2},
      {"a page the package lacks",
       Package(source, {entry("page0.svg", "two.svg"), entry("imsmanifest.xml", "imsmanifest.xml")}), S_OK, 1},
      {"a damaged page entry",
       damaged(ReadFile(Package(source, {entry("page0.svg", "two.svg"), entry("page1.svg", "one.svg"),
                                         entry("imsmanifest.xml", "imsmanifest.xml")}))),
       E_INVALIDARG, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDocumentParentFake parent;
    CPagoraDocument document(u"Untitled"_qs, &parent, QString(), QString());
    EXPECT_EQ(document.Open(QString::fromStdString(c.package), nullptr, false), c.result);
    // After the failed open the count is 0, although page1.svg in that package is undamaged: no
    // part of a damaged package is kept.
    EXPECT_EQ(document.GetNotePageListModel()->GetPageCount(), c.pages);
    const std::string folder = document.GetWorkingFolder().ToString().toStdString();
    if (SUCCEEDED(c.result)) {
      EXPECT_EQ(ReadFile(folder + "/page0.svg"), two);  // the entry of that very name
    } else {
      const auto inside = std::filesystem::directory_iterator(document.GetWorkingFolder().FsPath());
      // Pages may already have been extracted when the damage is found, so this checks that they
      // were removed again.
      EXPECT_EQ(std::distance(begin(inside), end(inside)), 0);
      EXPECT_EQ(parent.reports, 1);
    }
  }
}

// A package that another holder has open opens with all its pages, read-only, whether the open
// probed the lock or took it and was refused; so no save can put a blank page in its place.
TEST(DocumentOpen, HeldPackageOpensWithItsPages) {
  const std::string source = MakeTempFolder("held-src");
  const CFolderPath root = Folder(source);
  std::vector<CFilePath> pages;
  for (int i = 0; i < 3; ++i) {
    WritePage(source + "/page" + std::to_string(i) + ".svg", i + 1);
    pages.push_back(root.Combine(QStringLiteral("page%1.svg").arg(i)));
  }
  const std::string package = Package(source, ListPackageEntries(root, pages, {}));
  // Read before the lock is taken, as the reference for the check at the end.
  const std::string held = ReadFile(package);
  std::unique_ptr<IFileLock> other(CreateFileLock());
  // The other holder denies writing only, so the package can still be read. The lock is held
  // through all four cases.
  ASSERT_TRUE(other->Lock(QString::fromStdString(package), kFileLockShareDenyWrite));
  struct Case {
    // The parent is optional, so the document must also come up read-only when there is nobody to
    // tell about the lock.
    bool withParent, probe;
  } const cases[] = {{true, true}, {true, false}, {false, false}, {false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "parent " << c.withParent << ", probe " << c.probe);
    CDocumentParentFake parent;
    CPagoraDocument document(u"Untitled"_qs, c.withParent ? &parent : nullptr, QString(), QString());
    ASSERT_EQ(document.Open(QString::fromStdString(package), nullptr, c.probe), S_OK);
    EXPECT_EQ(document.GetNotePageListModel()->GetPageCount(), 3);
    EXPECT_TRUE(document.IsReadOnly());
    // Neither Save nor a Save As onto that same file writes over the other holder's.
    EXPECT_EQ(document.Save(QString(), nullptr, false), E_ACCESSDENIED);
    EXPECT_EQ(document.Save(QString::fromStdString(package), nullptr, false), E_ACCESSDENIED);
  }
  // The bytes on disk are the final proof, whatever the eight refused saves returned.
  EXPECT_EQ(ReadFile(package), held);
}

TEST(DocumentOpen, LocksPathsAndEmptyFiles) {
  const std::string folder = MakeTempFolder("locks");
  const std::string page = MakeTempFolder("locks-src");
  WritePage(page + "/page0.svg", 1);
  const CFolderPath root = Folder(page);
  const std::string package = Package(page, ListPackageEntries(root, {root.Combine(u"page0.svg"_qs)}, {}));
  const std::string empty = WriteFile(folder + "/empty.pagora", "");

  // One parent serves the documents that follow, so its count of reports adds up to the end of the
  // test.
  CDocumentParentFake parent;
  {
    // Held by another program and probed: opens read-only, the parent told once.
    std::unique_ptr<IFileLock> other(CreateFileLock());
    // The lock ends with this block, after the document, which is declared later and so destroyed
    // first.
    ASSERT_TRUE(other->Lock(QString::fromStdString(package), kFileLockShareDenyWrite));
    CPagoraDocument document(u"Untitled"_qs, &parent, QString(), QString());
    ASSERT_EQ(document.Open(QString::fromStdString(package), nullptr, true), S_OK);
    EXPECT_TRUE(document.IsReadOnly());
    // The document opens without a lock of its own, as the other holder still has the file.
    EXPECT_FALSE(document.HoldsFileLock());
    EXPECT_EQ(document.GetNotePageListModel()->GetPageCount(), 1);
  }
  {
    CPagoraDocument document(u"Untitled"_qs, &parent, QString(), QString());
    // A file of no bytes is not treated as a damaged package: it opens as a new document with one
    // page and keeps the path, so a save goes back to that file.
    ASSERT_EQ(document.Open(QString::fromStdString(empty), nullptr, true), S_OK);
    EXPECT_EQ(document.GetNotePageListModel()->GetPageCount(), 1);  // a new document under that path
    QString path;
    document.GetFilePath(&path);
    EXPECT_EQ(path.toStdString(), empty);
  }
  CPagoraDocument document(u"Untitled"_qs, &parent, QString(), QString());
  EXPECT_EQ(document.Open(QString::fromStdString(folder + "/none.pagora"), nullptr, false), STG_E_PATHNOTFOUND);
  // A missing file gives the same error for the legacy extension, so whether the file exists is
  // settled before any conversion.
  EXPECT_EQ(document.Open(QString::fromStdString(folder + "/none.vqe"), nullptr, false), STG_E_PATHNOTFOUND);
  // A legacy file goes to the parent's converter, which refuses here.
  const std::string legacy = WriteFile(folder + "/old.vqe", "<vqk/>");
  EXPECT_EQ(document.Open(QString::fromStdString(legacy), nullptr, false), E_INVALIDARG);
  CPagoraDocument orphan(u"Untitled"_qs, nullptr, QString(), QString());
  // Conversion belongs to the parent. Without one the open fails with an error of its own,
  // different from a parent that refuses.
  EXPECT_EQ(orphan.Open(QString::fromStdString(legacy), nullptr, false), E_UNEXPECTED);
  // The missing files and the legacy file only return errors; telling the user about them is left
  // to the caller.
  EXPECT_EQ(parent.reports, 1);  // the file in use, and nothing else
}

}  // namespace
