// The program run as the viewer and the gallery run it: command-line messages and exit codes,
// single files and folder trees, damaged input.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <filesystem>
#include <set>

#include "annotations/annotation.h"
#include "core/files/zip_package.h"
#include "document/manifest.h"
#include "document/page_svg_file.h"
#include "tests/Source/Components/PGRFileConverter/converter_fixtures.h"

namespace {

using namespace converter_test;
using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;
namespace fs = std::filesystem;

// One picture for both pages of LegacyXmlDocument: shared under an id with no media type in its
// data prefix, and inline as image/png. Both are expected to end up as .png files in the package.
constexpr const char* kPng1x1 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==";

// A legacy XML document of two pages: ink, legacy text, a shared and an inline picture, and a
// stored attachment.
std::string LegacyXmlDocument() {
  // The std::string at the front makes the later + signs string concatenation; a literal and a
  // char pointer cannot be added. On the first page the picture is named by managedfiletoken,
  // which refers to the id in defs, while the second page carries its data itself. The attachment
  // data decodes to "hello".
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<vqk xmlns=\"http://www.kavratech.com/XMLPagora\"><FileSource>KAVRA Pagora 9.1</FileSource>"
             "<defs><image id=\"pic\" xlink:href=\"data:;base64,") +
         kPng1x1 +
         "\"/></defs><Whiteboard>"
         "<svg width=\"800\" height=\"600\"><title>First</title><g class=\"foreground\">"
         "<polyline points=\"10.0,10.0 50.0,60.0 \" stroke=\"#ff0000\" stroke-width=\"3\" fill=\"none\"/>"
         "<text transform=\"translate(100,100) rotate(0,50,10)\" width=\"100\" height=\"20\">"
         "<tspan x=\"0\" y=\"16\" font-family=\"Liberation Sans\" font-size=\"12pt\" fill=\"#000000\">Hello</tspan>"
         "</text><image x=\"0\" y=\"0\" width=\"20\" height=\"20\" managedfiletoken=\"pic\"/></g></svg>"
         "<svg width=\"800\" height=\"600\"><title>Second</title><g class=\"foreground\">"
         "<image x=\"5\" y=\"5\" width=\"10\" height=\"10\" xlink:href=\"data:image/png;base64," +
         kPng1x1 +
         "\"/></g></svg></Whiteboard>"
         "<files><att Name=\"notes.txt\" data=\"data:;base64,aGVsbG8=\"/></files></vqk>";
}

// Returns the path it was given, so that a call can stand where a source path is needed. The file
// is a compound file, and a failed write is reported as a test failure here.
std::string LegacyBinaryDocument(const std::string& path) {
  // Each page has a number, a title and two lists of records. The ellipse in the second list of
  // page "Two" is the background, which the converted page draws first and locks. The text holds a
  // line break, so a test can look for its second line.
  const Streams streams = LegacyDocument({
      {7, "One", {InkRecord(10, 10, 110, 60, 100, 50), TextRecord("Hi\r\nthere", 20, 25), RasterRecord()}, {}},
      {9, "Two", {LineRecord(0, 5), ShapeRecord(kRectangle, true, 0)}, {ShapeRecord(kEllipse, false, 2)}},
  });
  EXPECT_TRUE(WriteCompoundFile(path, streams));
  return path;
}

// A missing entry gives a readable marker in place of an error, so a comparison fails with a clear
// message. It also lets a test check absence, as is done for page2.svg.
std::string Entry(const std::string& package, const char* name) {
  QByteArray bytes;
  if (!ReadZipEntry(CFilePath(QString::fromStdString(package)), QString::fromLatin1(name), bytes)) return "(missing)";
  return bytes.toStdString();
}

// Paths are relative to the folder, and subfolders are listed as entries of their own, so "Sub"
// appears next to "Sub/deeper.pagora". The set makes the result independent of the order in which
// the file system lists things.
std::set<std::string> EntriesBelow(const std::string& folder) {
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    entries.insert(fs::relative(entry.path(), folder).string());
  return entries;
}

// The package as the document model opens it: its pages from the manifest, each as the kinds of
// its objects in order; the attachment references of the manifest.
struct OpenedPackage {
  // One inner list per page of the manifest, in its order; a page that cannot be read keeps its
  // place with an empty list.
  std::vector<std::vector<LONG>> pages;
  std::vector<QString> attachments;
};

// Unpacks into a fresh folder, takes the page list from imsmanifest.xml and reads each page named
// there. If unpacking or the manifest fails, it returns early without any pages, and the caller's
// comparison then fails.
OpenedPackage Open(const std::string& package) {
  OpenedPackage opened;
  const CFolderPath folder(QString::fromStdString(MakeTempFolder("opened")));
  if (!UnzipAll(CFilePath(QString::fromStdString(package)), folder)) return opened;
  std::vector<QString> pages, descriptions;
  if (!ReadImsManifest(folder.Combine(QStringLiteral("imsmanifest.xml")), &pages, &opened.attachments, &descriptions))
    return opened;
  for (const QString& href : pages) {
    // A new content object for each page, so objects of one page are not counted for the next.
    CPageSvgContent page(nullptr);
    std::vector<LONG> kinds;
    if (SUCCEEDED(page.ReadFile(folder.Combine(href))))
      for (IAnnotation4Base* object : page.objects) kinds.push_back(object->GetKind());
    opened.pages.push_back(kinds);
  }
  return opened;
}

class ConverterProgram : public ::testing::Test {
 protected:
  // Runs after each test of the fixture. Searching backwards from position 0 can match only at the
  // start, so a result of 0 means that the name begins with the prefix.
  void TearDown() override {
    // A run leaves nothing in the temporary folder: its own folder goes at its end.
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
      EXPECT_NE(entry.path().filename().string().rfind("PGRFileConverter-", 0), 0u) << entry.path();
  }
  // GoogleTest builds a new fixture object for each test, so each test works in a folder of its
  // own and file names can be reused between tests.
  const std::string folder = MakeTempFolder("convert");
};

TEST_F(ConverterProgram, BadArgumentsGiveTheirMessagesAndCodes) {
  WriteFile(folder + "/notes.txt", "plain");
  fs::create_directories(folder + "/empty");
  // Wrong arguments print the result 0x80070057 and exit with 0x57, its low byte, since an exit
  // status holds only eight bits. The other cases exit with 0: a missing source or an impossible
  // destination gets a message, while a file of another type or an empty folder is passed over in
  // silence. "-R" works like "-r", and a relative source folder is refused like a missing one.
  const struct {
    std::vector<std::string> arguments;
    std::string output;
    int status;
  } cases[] = {
      {{}, "expecting source and destination file name parameters. Unable to continue.\nResult: 0x80070057\n", 0x57},
      {{"a", "b", "c", "d"},
       "expecting source and destination file name parameters. Unable to continue.\nResult: 0x80070057\n",
       0x57},
      {{"-x", "a", "b"}, "expecting -r sourcefolder destinationfolder\nResult: 0x80070057\n", 0x57},
      {{"-r", "relative", folder + "/out"},
       "expecting source destination directory parameter. Unable to continue.\nResult: 0x80070057\n",
       0x57},
      {{"-r", folder + "/missing", folder + "/out"},
       "expecting source destination directory parameter. Unable to continue.\nResult: 0x80070057\n",
       0x57},
      {{folder + "/missing.vqk", folder + "/out.pagora"}, "Source file doesn't exist.  Unable to continue.\n", 0},
      {{folder + "/notes.txt", folder + "/notes.pagora"}, "", 0},
      {{folder + "/empty", folder + "/empty.pagora"}, "", 0},
      {{"-R", folder + "/empty", folder + "/tree/out"}, "", 0},
      {{"-r", folder + "/empty", "/proc/no/such/folder"}, "Unable to create destination folder.\n", 0},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunConverter(c.arguments);
    EXPECT_EQ(run.output, c.output) << testing::PrintToString(c.arguments);
    EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.arguments);
  }
  // A silent run with status 0 must not leave an empty package behind. The tree run, in contrast,
  // creates its destination, both levels of it, even though there was nothing to convert.
  EXPECT_FALSE(fs::exists(folder + "/notes.pagora"));
  EXPECT_FALSE(fs::exists(folder + "/empty.pagora"));
  EXPECT_TRUE(fs::is_directory(folder + "/tree/out"));
}

TEST_F(ConverterProgram, ALegacyXmlDocumentBecomesAPackageThatPreviews) {
  const std::string source = WriteFile(folder + "/lesson.vqk", LegacyXmlDocument());
  // The "out" folder is not made by the test, so the program has to create it.
  const std::string package = folder + "/out/lesson.pagora";
  const ProgramRun run = RunConverter({source, package});
  // Fatal, as the checks below would only repeat the same failure without a package.
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string first = Entry(package, "page0.svg"), second = Entry(package, "page1.svg");
  EXPECT_NE(first.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos) << first;
  EXPECT_NE(first.find("<polyline"), std::string::npos) << first;
  EXPECT_NE(first.find("Hello"), std::string::npos) << first;
  EXPECT_NE(first.find("editwidth"), std::string::npos) << "the text is in the current form: " << first;
  // Picture numbers run on through the document: the shared picture of the first page is image1,
  // the inline one of the second page is image2.
  EXPECT_NE(first.find("xlink:href=\"images/image1.png\""), std::string::npos) << first;
  EXPECT_NE(second.find("xlink:href=\"images/image2.png\""), std::string::npos) << second;
  EXPECT_EQ(Entry(package, "attachments/notes.txt"), "hello");
  // Pages are numbered from 0, so two pages end at page1.svg.
  EXPECT_EQ(Entry(package, "page2.svg"), "(missing)");
  const OpenedPackage opened = Open(package);
  // The kinds must come in the order of the source: polyline, text, image.
  EXPECT_EQ(opened.pages,
            (std::vector<std::vector<LONG>>{{ANNKIND_PEN, ANNKIND_TEXT, ANNKIND_PICTURE}, {ANNKIND_PICTURE}}));
  EXPECT_EQ(opened.attachments, std::vector<QString>{QStringLiteral("attachments/notes.txt")});

  const std::string thumbnail = folder + "/thumbnail.png";
  // The package is handed to the thumbnail program as a further reader, independent of the helpers
  // above; its output must load as a PNG.
  const ProgramRun preview = RunProgram({PGRTHUMBS_HOST, "-s", "64", package, thumbnail});
  ASSERT_EQ(preview.status, 0);
  QImage image;
  EXPECT_TRUE(image.load(QString::fromStdString(thumbnail), "PNG"));
}

TEST_F(ConverterProgram, ALegacyBinaryDocumentBecomesAPackage) {
  const std::string source = LegacyBinaryDocument(folder + "/board.pgr");
  const std::string package = folder + "/board.pagora";
  const ProgramRun run = RunConverter({source, package});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string first = Entry(package, "page0.svg"), second = Entry(package, "page1.svg");
  EXPECT_NE(first.find("<title>One</title>"), std::string::npos) << first;
  EXPECT_NE(first.find("<polyline"), std::string::npos) << first;
  // "there" is the second line of the text record, so finding it shows that the text was not cut
  // at the line break.
  EXPECT_NE(first.find("there"), std::string::npos) << first;
  EXPECT_NE(first.find("xlink:href=\"images/image1.png\""), std::string::npos) << first;
  EXPECT_NE(second.find("<line"), std::string::npos) << second;
  EXPECT_NE(second.find("locked=\"1\""), std::string::npos) << "the background ellipse is locked: " << second;
  // A PNG file starts with one byte that is not text, followed by the letters PNG, hence the three
  // characters from position 1. The marker for a missing entry would give "mis" here and fail.
  EXPECT_EQ(Entry(package, "preview.png").substr(1, 3), "PNG");
  const OpenedPackage opened = Open(package);
  // The second page begins with the background ellipse, then come the line and the rectangle of
  // the foreground: drawing order, not the order in which the two lists are given.
  EXPECT_EQ(opened.pages, (std::vector<std::vector<LONG>>{{ANNKIND_PEN, ANNKIND_TEXT, ANNKIND_PICTURE},
                                                          {ANNKIND_SHAPE, ANNKIND_LINE, ANNKIND_SHAPE}}));
}

TEST_F(ConverterProgram, AFolderDestinationReceivesTheUnpackedPackage) {
  const std::string source = WriteFile(folder + "/lesson.vqk", LegacyXmlDocument());
  // Neither name ends in .pagora, which is what makes it a folder destination. With or without the
  // slash at the end, the result must be the unpacked files and not a zip file.
  for (const std::string& destination : {folder + "/unpacked", folder + "/slashed/"}) {
    const ProgramRun run = RunConverter({source, destination});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(destination + "/page1.svg")) << destination;
    EXPECT_TRUE(fs::exists(destination + "/images/image1.png")) << destination;
  }
}

TEST_F(ConverterProgram, ATreeRunConvertsMixedFilesAndKeepsTitlesApart) {
  // The tree holds two sources titled "lesson", a file of another type, a subfolder with an
  // upper-case extension and a hidden folder, all converted by a single run.
  const std::string tree = folder + "/tree";
  WriteFile(tree + "/lesson.vqk", LegacyXmlDocument());
  LegacyBinaryDocument(tree + "/lesson.pgr");
  WriteFile(tree + "/readme.txt", "not converted");
  WriteFile(tree + "/Sub/deeper.VQK", LegacyXmlDocument());
  WriteFile(tree + "/.hidden/skipped.vqk", LegacyXmlDocument());
  const ProgramRun run = RunConverter({"-r", tree, folder + "/out"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("lesson(1).pagora"), std::string::npos) << run.output;
  // The set is compared as a whole, so it also proves what is absent: nothing for readme.txt and
  // nothing from .hidden. The subfolder is kept, and .VQK counts as .vqk.
  EXPECT_EQ(EntriesBelow(folder + "/out"),
            (std::set<std::string>{"lesson.pagora", "lesson(1).pagora", "Sub", "Sub/deeper.pagora"}));
  // The title "One" belongs to the binary document, so it is lesson.pgr that received the number
  // and lesson.vqk that kept the plain name.
  EXPECT_NE(Entry(folder + "/out/lesson(1).pagora", "page0.svg").find("<title>One</title>"), std::string::npos);
}

TEST_F(ConverterProgram, DamagedInputFailsCleanlyAndWritesNoDestination) {
  std::string truncated;
  {
    // Half of a good file: the start is intact, and what it refers to further on is cut off.
    const std::string whole = ReadFile(LegacyBinaryDocument(folder + "/whole.pgr"));
    truncated = whole.substr(0, whole.size() / 2);
  }
  // The record stops right after the word 60000, so nothing that this number announces is there to
  // be read.
  Bytes lyingInk;
  lyingInk.Guid(kInk).Base(0, 0, 10, 10).Word(3).Word(13).Long(0).Word(0).Word(0).Word(10).Word(10).Byte(0).Word(60000);
  // Only 8 bytes of data follow, as the first Long says, but the second Long is 0x7FFFFFFF. The
  // conversion must fail instead of relying on that size.
  Bytes lyingRaster;
  lyingRaster.Guid(kRaster).Base(0, 0, 10, 10).Byte(1).Long(8).Long(0x7FFFFFFF).Raw(std::string(8, '\x55'));
  // Here the stored size is true, 8 + 12 = 20 bytes, so the failure has to come from the data
  // itself and not from a length check.
  Bytes badLzw;
  badLzw.Guid(kRaster).Base(0, 0, 10, 10).Byte(1).Long(20).Long(64);
  badLzw.Raw(std::string("\xA8\x50\x53\x02\x40\x00\x00\x00", 8)).Raw(std::string(12, '\xFF'));
  // Each group is followed directly by the next one inside it, 200 levels deep, with nothing in
  // the innermost.
  Bytes deepGroups;
  for (int i = 0; i < 200; ++i) deepGroups.Guid(kGroup).Base(0, 0, 1, 1).Word(0).Word(1);
  // Wraps a record as the only one on a page of an otherwise well-formed document, so that the
  // record alone decides the outcome.
  const auto binary = [&](const std::string& name, const std::string& record) {
    const std::string path = folder + "/" + name + ".pgr";
    EXPECT_TRUE(WriteCompoundFile(path, LegacyDocument({{1, "x", {record}, {}}})));
    return path;
  };
  // All rows expect failure at present; the flag lets a row that should convert be added without
  // changing the loop.
  const struct {
    std::string source;
    bool converts;
  } cases[] = {
      {WriteFile(folder + "/truncated.pgr", truncated), false},
      {WriteFile(folder + "/empty.pgr", ""), false},
      {WriteFile(folder + "/noise.pgr", std::string(4096, '\x3F')), false},
      {binary("lying-ink", lyingInk.data), false},
      {binary("lying-raster", lyingRaster.data), false},
      {binary("bad-lzw", badLzw.data), false},
      {binary("unknown", Bytes().Guid("{01234567-89AB-CDEF-0123-456789ABCDEF}").data), false},
      // Groups nested past the limit fail the conversion rather than lose their innermost lists.
      {binary("deep-groups", deepGroups.data), false},
      {WriteFile(folder + "/unclosed.vqk", "<?xml version=\"1.0\"?><vqk><Whiteboard><svg>"), false},
      {WriteFile(folder + "/no-declaration.vqk", "<vqk/>"), false},
      {WriteFile(folder + "/bad-base64.vqk",
                 "<?xml version=\"1.0\"?><vqk><files><att Name=\"a\" data=\"data:;base64,@@@@\"/></files></vqk>"),
       false},
      {WriteFile(folder + "/unknown-token.vqk",
                 "<?xml version=\"1.0\"?><vqk><Whiteboard><svg><g>"
                 "<image managedfiletoken=\"nope\"/></g></svg></Whiteboard></vqk>"),
       false},
  };
  for (const auto& c : cases) {
    // The extension is appended to the full source name, as in truncated.pgr.pagora, so the cases
    // cannot share a destination and each one asks for a zip package.
    const std::string destination = c.source + ".pagora";
    const ProgramRun run = RunConverter({c.source, destination});
    // A failed run must report a status other than 0 and leave no destination file.
    EXPECT_EQ(run.status == 0, c.converts) << c.source << "\n" << run.output;
    EXPECT_EQ(fs::exists(destination), c.converts) << c.source;
    // A crash would also give a status other than 0, so the status alone does not prove an orderly
    // failure. In builds with sanitizers, their reports on the error output contain one of these
    // two texts.
    EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << c.source << "\n" << run.errors;
    EXPECT_EQ(run.errors.find("runtime error"), std::string::npos) << c.source << "\n" << run.errors;
  }
}

}  // namespace
