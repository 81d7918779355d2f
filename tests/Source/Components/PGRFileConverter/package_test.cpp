// The finished package: its preview drawn by the document model from a copy of the folder, and
// the Flash objects of the legacy document written as files and named by the page.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "Source/Components/PGRFileConverter/converter_hosts.h"
#include "Source/Components/PGRFileConverter/streaming_xml_parser.h"
#include "annotations/media/flash_annotation.h"
#include "core/files/file_system.h"
#include "core/files/streams.h"
#include "core/files/temp_files.h"
#include "document/page_list.h"
#include "document/pagora_document.h"
#include "tests/Source/Components/PGRFileConverter/converter_fixtures.h"

namespace {

using namespace converter_test;
using namespace testing_support;
namespace fs = std::filesystem;

// A document opened on a copy of the package folder (the document removes its folder when it goes).
class CopiedDocument {
 public:
  // The package path passed in is only read: the copy goes to a "package" folder below a fresh
  // temp folder, and the document is opened on that. The tests can therefore still read the
  // converter's own folder after a document has been opened and deleted. The document is given the
  // address of m_host, so that member has to live as long as the document does.
  explicit CopiedDocument(const std::string& package) {
    const CFolderPath copy(QString::fromStdString(MakeTempFolder("copy") + "/package"));
    CopyFolderTree(CFolderPath(QString::fromStdString(package)), copy, false);
    m_document = CreateDocumentFromFolder(copy, QString(), &m_host, QString(), QString());
  }
  // Deleting here, in the destructor body, happens before the members are destroyed, so m_host
  // still exists while the document closes. The null check covers a document that could not be
  // created.
  ~CopiedDocument() {
    if (m_document) m_document->DeleteDocument();
  }
  // Pages are looked up by name, in the order of the document's page list. An index past the end
  // gives null, so a test asserts the page before using it; a page at index 1 also proves that
  // index 0 is in range.
  INotePageModel* Page(size_t index) {
    std::vector<QString> names;
    m_document->GetPageListModel()->CopyPageNames(&names);
    return index < names.size() ? m_document->GetPageListModel()->GetPageModel(names[index]) : nullptr;
  }

 private:
  // Handed to the document by address in the constructor, so it must not be destroyed before the
  // document is deleted.
  CNullDocumentHost m_host;
  IPagoraDocument* m_document = nullptr;
};

// One 800 by 600 page with a single rectangle whose fill and stroke share the given colour. Two
// such pages differ in colour alone, so comparing their images tells which of them was drawn.
std::string Page(const std::string& colour) {
  return "<svg width=\"800\" height=\"600\"><g class=\"background\"/><g class=\"foreground\"><rect x=\"100\" "
         "y=\"100\" width=\"400\" height=\"300\" fill=\"" +
         colour + "\" stroke=\"" + colour + "\"/></g></svg>";
}

// Exports with the limits 200 by 200, the size the package preview is held against. The image is
// converted to ARGB32 because QImage compares format as well as pixels, and the preview it is
// compared with goes through the same conversion. The check is an EXPECT since ASSERT cannot be
// used in a function that returns a value; a failed export then shows up as a null image.
QImage PageImage(INotePageModel* page) {
  const std::string path = MakeTempFolder("page") + "/page.png";
  EXPECT_EQ(page->ExportPageImage(Path(path), 200, 200, true), S_OK);
  return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_ARGB32);
}

// True if either of the two work folders still exists below the temp root. The tests ask after a
// conversion or a preview has finished, when both must be gone.
bool WorkFoldersLeft() {
  const fs::path root = GetTempRootFolder().FsPath();
  return fs::exists(root / "VQKconversion") || fs::exists(root / "VQKconversionThumbnail");
}

TEST(ConvertedPreview, TheFirstPageOfThePageListDrawsItselfWithinTheLimits) {
  InstallConverterAnnotationResource();
  // Red is the first page and blue the second, which is what the two image comparisons below rely
  // on.
  const Converted c = ConvertDocument("<Whiteboard>" + Page("#ff0000") + Page("#0000ff") + "</Whiteboard>");
  ASSERT_EQ(c.result, S_OK);
  const QImage preview =
      QImage(QString::fromStdString(c.folder + "/preview.png")).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(preview.isNull());
  // The page is fitted into 200 by 200 with its proportions kept: the smaller of 200/800 and
  // 200/600 is 0.25, so 800 by 600 becomes 200 by 150.
  EXPECT_EQ(preview.size(), QSize(200, 150));
  CopiedDocument document(c.folder);
  // Fatal, because PageImage dereferences the page; index 1 being present means index 0 is too.
  ASSERT_TRUE(document.Page(1));
  // Equality with page 0 shows that the preview matches what the document model draws. The
  // inequality after it shows that the comparison can tell the pages apart, so two blank images
  // would not pass.
  EXPECT_EQ(preview, PageImage(document.Page(0)));
  EXPECT_NE(preview, PageImage(document.Page(1)));
  // Folders that must not remain in the finished package.
  for (const char* folder : {"playingvideos", "scratch", "fixupscratch"})
    EXPECT_FALSE(fs::exists(c.folder + "/" + folder)) << folder;
  EXPECT_FALSE(WorkFoldersLeft());
}

// Runs the converter step by step instead of through ConvertDocument, because the preview path has
// to be chosen per case and the result of WritePreview looked at on its own.
TEST(ConvertedPreview, NoPreviewWithoutAPageThatDraws) {
  const struct {
    const char* name;
    std::string body;
    // Relative to the package folder. The first case names a folder that the test does not create,
    // so the image has nowhere to go.
    const char* preview;
    // A preview that cannot be saved still gives S_OK, so it does not count as a failure; a
    // document with no page to draw gives E_INVALIDARG.
    HRESULT result;
  } cases[] = {
      {"a preview that cannot be saved", "<Whiteboard>" + Page("#ff0000") + "</Whiteboard>", "missing/preview.png",
       S_OK},
      {"no page", "<Whiteboard/>", "preview.png", E_INVALIDARG},
  };
  for (const auto& c : cases) {
    const std::string root = MakeTempFolder("preview");
    const std::string source =
        WriteFile(root + "/in.vqk", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><vqk>" + c.body + "</vqk>");
    const CFolderPath package(QString::fromStdString(root + "/out"));
    CreateFolderTree(package);
    // A path that is not created here, passed for the five folders these cases have no use for.
    const CFolderPath none(QString::fromStdString(root + "/out/none"));
    CVqkPackageConverter converter(package, none, none, none, none, none, kDocumentPackage);
    CComPtr<IStream> stream = CreateReadableStreamOnFile(Path(source));
    CStreamingXmlParser parser;
    // The order matters: parsing feeds the converter its pages, then the manifest and metadata are
    // written, and the preview comes last. Parsing must succeed even for the document without
    // pages, so that the error comes from WritePreview.
    ASSERT_EQ(parser.Parse(stream, &converter), S_OK) << c.name;
    converter.WriteManifestAndMetadata(package.Combine(QStringLiteral("imsmanifest.xml")),
                                       package.Combine(QStringLiteral("metadata.xml")));
    EXPECT_EQ(converter.WritePreview(package.Combine(QString::fromLatin1(c.preview))), c.result) << c.name;
    // In both cases no preview file may exist, whatever result was returned, and the work folders
    // must be gone as well.
    EXPECT_FALSE(fs::exists(root + "/out/" + c.preview)) << c.name;
    EXPECT_FALSE(WorkFoldersLeft()) << c.name;
  }
}

// The blank inside the base64 text checks that decoding skips white space: the expected file
// content is the four bytes "FWS" and 1, as without it.
const char kSwf[] = "data:application/x-shockwave-flash;base64,RldT AQ==";  // "FWS\1", with a blank

// The attributes are pasted in as they are, so they must already be well-formed XML, with a blank
// between them. The movie data is the same for each element, and the tests tell files apart by
// path.
std::string Swf(const std::string& attributes) { return "<swf " + attributes + " xlink:href=\"" + kSwf + "\"/>"; }

// Four Flash object blocks (a movie with its files and host element, a movie whose second file
// lacks the data prefix, a video, and one of hostile names) and a page that shows them.
const std::string kFlashDocument =
    "<defs>"
    "<vqf id=\"v1\"><defs><HelpText>help</HelpText>" +
    Swf("id=\"movie.swf\" default_file=\"TRUE\" thumbnail=\"thumbs\\shot.png\"") +
    "<resource id=\"shot\" type=\"jpg\" encoding=\"Base64\">aGk=</resource>"
    "<resource id=\"config\">&lt;a/&gt;</resource>"
    "<resources><resource folder=\"data\\more\" id=\"r\" type=\"txt\">text</resource></resources></defs>"
    "<object classid=\"clsid:1\" codebase=\"http://x/\" width=\"10\"><param name=\"p\" value=\"v\"/></object>"
    "<About folder=\"f\" id=\"about.swf\"/><help folder=\"f\" id=\"help.swf\"/>"
    "<flash xlink:href=\"#movie1.swf#m1\"/></vqf>"
    "<vqf id=\"v2\"><defs>" +
    Swf("id=\"second.swf\" folder=\"sub\" default_file=\"true\"") +
    "<swf id=\"bad.swf\" xlink:href=\"data:;base64,AAAA\"/><resource id=\"after\" type=\"txt\">x</resource></defs>"
    "<flash xlink:href=\"second.swf\"/></vqf>"
    "<vqf id=\"v3\"><defs>" +
    Swf("id=\"clip.swf\" default_file=\"true\"") +
    "</defs><flash xlink:href=\"#clip.flv#\"/></vqf>"
    "<vqf id=\"v4\"><defs>" +
    Swf("id=\"..\\..\\..\\escape.swf\" default_file=\"true\"") +
    "<resource id=\"/etc/evil\" type=\"../../txt\">x</resource>"
    "<resource folder=\"a/../..\" id=\"deep\" type=\"txt\">x</resource><resource id=\"late\">x</resource></defs>"
    "<flash xlink:href=\"hostile.swf\"/></vqf>"
    "</defs><Whiteboard><svg width=\"800\" height=\"600\"><g class=\"foreground\">"
    "<flash x=\"10\" y=\"10\" width=\"100\" height=\"100\" xlink:href=\"#movie1.swf#m1\" comment=\"c\"/>"
    "<flash x=\"10\" y=\"200\" width=\"100\" height=\"100\" href=\"m1\"/>"
    "<flash x=\"200\" y=\"10\" width=\"100\" height=\"100\" xlink:href=\"second.swf\"/>"
    "<video x=\"200\" y=\"200\" width=\"100\" height=\"100\" xlink:href=\"#clip.flv#\"/>"
    "</g></svg></Whiteboard>";

TEST(FlashObjectBlocks, MoviesAndResourcesBecomeFilesThatThePageNames) {
  // A gallery item holding Flash keeps the preview its Flash object wrote.
  const Converted c = ConvertDocument(kFlashDocument, kGalleryItem);
  ASSERT_EQ(c.result, S_OK);
  // Fatal, because pages[0] is read further down.
  ASSERT_EQ(c.pages.size(), 1u);
  // Paths are relative to the package. The first block writes to flash/flash and the second to
  // flash/flash1; the third is a video and goes to videos without using up a number, so the fourth
  // gets flash2. Backslashes in a folder become levels, as in data/more. A resource without a type
  // gets the extension xml. Of a hostile id or type only the last part counts: "/etc/evil" with
  // type "../../txt" becomes evil.txt.
  const struct {
    const char* file;
    const char* content;  // null: no such file
  } files[] = {
      {"flash/flash/movie.swf", "FWS\x01"},
      {"preview.png", "hi"},  // the resource named like the thumbnail, whatever its type
      {"flash/flash/shot.jpg", nullptr},
      {"flash/flash/config.xml", "<a/>"},
      {"flash/flash/data/more/r.txt", "text"},
      {"flash/flash1/sub/second.swf", "FWS\x01"},
      {"flash/flash1/bad.swf", nullptr},  // no Flash data prefix: the block's files end here
      {"flash/flash1/after.txt", nullptr},
      {"videos/clip.swf", "FWS\x01"},
      {"flash/flash2/escape.swf", "FWS\x01"},
      {"flash/flash2/evil.txt", "x"},
      {"flash/flash2/deep.txt", nullptr},  // a folder climbing out is refused and ends the files
      {"flash/flash2/late.xml", nullptr},
  };
  for (const auto& f : files) {
    const std::string path = c.folder + "/" + f.file;
    // A null content means the file must be absent, so one comparison serves both kinds of row.
    // The content is read only where a file is expected.
    EXPECT_EQ(fs::exists(path), f.content != nullptr) << f.file;
    if (f.content) {
      EXPECT_EQ(ReadFile(path), f.content) << f.file;
    }
  }
  // The walk starts one level above the package because the id "..\..\..\escape.swf", followed
  // from flash/flash2, would land exactly there. Apart from the input file, each entry found must
  // have a path that begins with the package folder.
  const fs::path root = fs::path(c.folder).parent_path();
  for (const auto& entry : fs::recursive_directory_iterator(root))
    EXPECT_TRUE(entry.path() == root / "in.vqk" || entry.path().string().rfind(c.folder, 0) == 0) << entry.path();
  const std::string& page = c.pages[0];
  // Text that the page must or must not contain. The row with "<object width" also proves that
  // classid and codebase are gone from in front of width, where the source had them. The help and
  // about paths keep their backslash, unlike the movie paths.
  const struct {
    const char* part;
    bool present;
  } parts[] = {
      {"xlink:href=\"flash/flash/movie.swf\" id=\"movie1\"", true},
      {"xlink:href=\"flash/flash/movie.swf\" id=\"m1\"", true},            // by the second reference
      {"xlink:href=\"flash/flash1/sub/second.swf\" id=\"second\"", true},  // the movie's own folder
      {"xlink:href=\"videos/clip.swf\"", true},
      {"<help xlink:href=\"f\\help.swf\"", true},
      {"<about xlink:href=\"f\\about.swf\"", true},
      {"<object width=\"10\"><param name=\"p\" value=\"v\"", true},
      {"classid", false},
      {"codebase", false},
      {"comment", false},
  };
  // A failure prints the whole page, since a missing part alone says little about what was written
  // instead.
  for (const auto& p : parts) EXPECT_EQ(page.find(p.part) != std::string::npos, p.present) << p.part << "\n" << page;
}

TEST(FlashObjectBlocks, TheConvertedPageOpensWithItsMovie) {
  InstallConverterAnnotationResource();
  const Converted c = ConvertDocument(kFlashDocument);
  ASSERT_EQ(c.result, S_OK);
  CopiedDocument document(c.folder);
  INotePageModel* page = document.Page(0);
  ASSERT_TRUE(page);
  // Three flash elements and one video stand on the page, and each must come back as an
  // annotation.
  ASSERT_EQ(page->GetAnnotationCount(), 4);
  CComPtr<IAnnotation4Base> object;
  // Attach takes the pointer without adding a reference, so the smart pointer releases the one
  // that came with it.
  object.Attach(page->GetAnnotationAt(0));
  IFlashAnnotation* flash = nullptr;
  ASSERT_EQ(object->QueryInterface(IFlashAnnotation::kIID, reinterpret_cast<void**>(&flash)), S_OK);
  CFilePath movie;
  // An EXPECT and not an ASSERT, so that a failure here still reaches the Release below, which
  // gives back the reference taken by QueryInterface.
  EXPECT_EQ(flash->GetMovieFilePath(&movie), S_OK);
  flash->Release();
  // Only the end of the path is compared, because the document was opened on a copy in a temp
  // folder whose name differs from run to run.
  EXPECT_TRUE(movie.ToString().endsWith(QStringLiteral("/flash/flash/movie.swf"))) << movie.FsPath();
  EXPECT_EQ(ReadFile(movie.FsPath()), "FWS\x01");
}

// A flash element with no reference and one with an empty reference are treated alike: the whole
// conversion fails, not just the block.
TEST(FlashObjectBlocks, ABlockWithoutAReferenceFailsTheConversion) {
  EXPECT_EQ(ConvertDocument("<defs><vqf id=\"v\"><flash/></vqf></defs>").result, E_FAIL);
  EXPECT_EQ(ConvertDocument("<defs><vqf id=\"v\"><flash xlink:href=\"\"/></vqf></defs>").result, E_FAIL);
}

}  // namespace
