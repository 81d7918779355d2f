// Legacy gallery items, templates and collections: the documents they become in-process, and the
// packages the program builds from them when run as a child.
#include "Source/Components/PGRFileConverter/legacy_gallery.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <algorithm>
#include <bit>
#include <filesystem>

#include "Source/Components/PGRFileConverter/vqk_package_converter.h"
#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/files/zip_package.h"
#include "core/xml/xml_reader.h"
#include "document/manifest.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_format_info.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_organization.h"
#include "tests/Source/Components/PGRFileConverter/converter_fixtures.h"

namespace {

using converter_test::ProgramRun;
using converter_test::RunConverter;
using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;
namespace fs = std::filesystem;

CFilePath Path(const std::string& path) { return CFilePath(QString::fromStdString(path)); }

// Encodes a solid red picture as PNG in memory and returns its base64 text alone; callers put the
// data URI prefix in front. The format has no alpha, so a pixel read back from a preview can be
// compared with opaque red exactly.
std::string PngBase64(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // A new QImage holds uninitialised pixels, so the fill is what gives the picture a defined
  // colour.
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toBase64().toStdString();
}

// A Flash video whose metadata names its size.
std::string FlvBase64(double width, double height) {
  // Builds one numeric property of the metadata: a two-byte name length whose high byte is fixed
  // at 0, the name, a zero byte that marks a number, then the eight bytes of the double.
  const auto number = [](const std::string& name, double value) {
    std::string bytes = {char(0), char(name.size())};
    bytes += name + '\0';
    // The bits go out from the highest byte down, whatever the byte order of the machine. For 320
    // the double is 0x4074000000000000, so the bytes begin with 40 and 74 and the other six are
    // zero.
    const auto bits = std::bit_cast<uint64_t>(value);
    for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(char(bits >> shift & 0xFF));
    return bytes;
  };
  // The literals contain zero bytes, so each is given its length; without it the string would end
  // at the first zero. The 0a is the length of the ten letters of onMetaData, and the 2 in the
  // last byte is the count of properties that follow.
  std::string meta = std::string("\x02\x00\x0a", 3) + "onMetaData" + std::string("\x08\0\0\0\x02", 5);
  // The closing three bytes are an empty name and the end marker of the property list.
  meta += number("width", width) + number("height", height) + std::string("\0\0\x09", 3);
  // Only the last byte of the three-byte tag size is filled in, so the metadata has to stay below
  // 256 bytes. Here it is 54: 18 for the opening, 16 for the width, 17 for the height and 3 for
  // the end. The seven zeros are the timestamp and the stream number.
  std::string tag = std::string("\x12\0\0", 3) + char(meta.size()) + std::string(7, '\0') + meta;
  // Thirteen bytes come before the tag: the signature, the version, the flags, the header length
  // of 9 and a previous tag size of 0.
  const std::string flv = std::string("FLV\x01\x05\0\0\0\x09\0\0\0\0", 13) + tag;
  return QByteArray(flv.data(), qsizetype(flv.size())).toBase64().toStdString();
}

// The page `svg` of a legacy XML document written here.
struct WrittenPage {
  // Owns the tree that page points into, so page and the elements reached from it are valid only
  // while this object lives.
  TiXmlDocument document;
  // Stays null when the file cannot be loaded or has no Whiteboard with an svg directly below its
  // root; tests check it before going further.
  TiXmlElement* page = nullptr;
  explicit WrittenPage(const std::string& path) {
    if (SUCCEEDED(LoadXmlFile(document, Path(path))) && document.RootElement())
      if (TiXmlElement* whiteboard = document.RootElement()->FirstChildElement("Whiteboard"))
        page = whiteboard->FirstChildElement("svg");
  }
  // A missing page or attribute reads as a visible word, because a std::string cannot be made from
  // a null pointer and a failed expectation then shows what was absent.
  std::string Attribute(const char* name) const {
    const char* value = page ? page->Attribute(name) : nullptr;
    return value ? value : "(none)";
  }
};

// The frame of the object the element makes.
std::string FrameOf(const TiXmlElement* element) {
  // Creates the object from the element and prints its edges as left, top, right and bottom, not
  // as a width and height: a rectangle at 100,50 of 40 by 30 gives 100,50,140,80. A null element
  // or one that makes no object gives a text that no expected frame equals.
  CComPtr<IAnnotation4Base> object;
  if (!element || FAILED(CreateAnnotationFromSvgElement(element, nullptr, &object))) return "(no object)";
  float l = 0, t = 0, r = 0, b = 0;
  object->GetRect(&l, &t, &r, &b);
  return QStringLiteral("%1,%2,%3,%4").arg(l).arg(t).arg(r).arg(b).toStdString();
}

// Converts one single-object page per case and reads the written document back. A page without a
// size takes that of its object, and the object moves to the origin; a page that has a size keeps
// both the size and the object's position.
TEST(LegacyGallery, ItemPagesTakeTheirObjectsSize) {
  // The picture is 4 by 4 pixels while its element says 30 by 20. The case expects 30 by 20, so
  // the page follows the element's box and not the pixels.
  const std::string png = PngBase64(4, 4);
  const struct {
    const char* name;
    std::string page;
    // The expected return value of the conversion. When false, no document may be written, and the
    // remaining fields are not looked at.
    bool sized;
    const char* width;
    const char* height;
    // Null skips the frame check, as for text and video, where only the page size is compared.
    const char* frame;  // of the object in the written page
  } cases[] = {
      {"a group moves to the origin", "<svg><g><rect x=\"100\" y=\"50\" width=\"40\" height=\"30\"/></g></svg>", true,
       "40", "30", "0,0,40,30"},
      {"a page with a size keeps its object",
       "<svg width=\"300\" height=\"200\"><rect x=\"100\" y=\"50\" width=\"40\" height=\"30\"/></svg>", true, "300",
       "200", "100,50,140,80"},
      {"a picture goes to the origin",
       "<svg><image x=\"5\" y=\"6\" width=\"30\" height=\"20\" xlink:href=\"data:;base64," + png + "\"/></svg>", true,
       "30", "20", "0,0,30,20"},
      {"legacy text gives its box", "<svg><text width=\"120\" height=\"40\"><tspan>Hi</tspan></text></svg>", true,
       "120", "40", nullptr},
      {"a video takes its movie's size",
       "<svg><video width=\"10\" height=\"10\"><vqf><defs><swf xlink:href=\"data:;base64," + FlvBase64(320, 240) +
           "\"/></defs></vqf></video></svg>",
       true, "320", "240", nullptr},
      {"a video without its movie", "<svg><video/></svg>", false, nullptr, nullptr, nullptr},
      {"an element that is no object", "<svg><unknown x=\"1\"/></svg>", false, nullptr, nullptr, nullptr},
      {"a page without an object", "<svg/>", false, nullptr, nullptr, nullptr},
  };
  const std::string folder = MakeTempFolder("items");
  for (const auto& c : cases) {
    const std::string source = WriteFile(folder + "/item.vqi", "<item>" + c.page + "</item>");
    const std::string document = folder + "/item.vqk";
    // All cases share one destination, so a document left by the previous case would make a failed
    // conversion look as if it had written something.
    fs::remove(document);
    EXPECT_EQ(ConvertLegacyItem(Path(source), Path(document)), c.sized) << c.name;
    if (!c.sized) {
      EXPECT_FALSE(fs::exists(document)) << c.name;
      continue;
    }
    const WrittenPage written(document);
    // Stops the test before the page pointer is followed, and prints the document that lacked the
    // page.
    ASSERT_TRUE(written.page) << c.name << "\n" << ReadFile(document);
    EXPECT_EQ(written.Attribute("width"), c.width) << c.name;
    EXPECT_EQ(written.Attribute("height"), c.height) << c.name;
    if (c.frame) {
      // The first element below the svg is taken as the object, so a converted item page has to
      // start with it.
      EXPECT_EQ(FrameOf(written.page->FirstChildElement()), c.frame) << c.name << "\n" << ReadFile(document);
    }
  }
  // The video was written only to be measured.
  for (const auto& entry : fs::directory_iterator(GetTempRootFolder().ToString().toStdString()))
    EXPECT_EQ(entry.path().filename().string().find("myVideo"), std::string::npos) << entry.path();
}

// The sound belongs to the group and not to the rectangle inside it. It is therefore looked for on
// the first element of the written page, after the object has been created and written out again.
TEST(LegacyGallery, AnObjectKeepsItsSoundThroughItsOwnSvg) {
  const std::string folder = MakeTempFolder("sound");
  const std::string source =
      WriteFile(folder + "/item.vqi",
                "<item><svg><g soundlaunch=\"2\" mp3bytes=\"data:;base64,SUQz\"><rect x=\"10\" y=\"10\" width=\"5\" "
                "height=\"5\"/></g></svg></item>");
  ASSERT_TRUE(ConvertLegacyItem(Path(source), Path(folder + "/item.vqk")));
  const WrittenPage written(folder + "/item.vqk");
  // Both pointers are needed below; the object pointer leads into the tree that written owns.
  ASSERT_TRUE(written.page && written.page->FirstChildElement());
  const TiXmlElement* object = written.page->FirstChildElement();
  // The C string comparison accepts a null pointer, so a lost attribute is reported as a
  // difference and does not crash the test.
  EXPECT_STREQ(object->Attribute("soundlaunch"), "2");
  EXPECT_STREQ(object->Attribute("mp3bytes"), "data:;base64,SUQz");
}

// Covers two steps on a parsed page: giving the svg a width and height in place, then writing the
// page as text with its background turned into a protected group.
TEST(LegacyGallery, TemplatePagesGetASizeAndProtectedBackgrounds) {
  // A complete size is kept, and a picture standing alone lends its own, 300 by 100, wherever it
  // is placed. What remains falls back to 800 by 600: a lone object without a size, a percentage
  // among several objects, and an empty page.
  const struct {
    const char* page;
    const char* width;
    const char* height;
  } sizes[] = {
      {"<svg width=\"1024\" height=\"768\"><rect/><rect/></svg>", "1024", "768"},
      {"<svg><image x=\"3\" y=\"4\" width=\"300\" height=\"100\"/></svg>", "300", "100"},
      {"<svg><rect/></svg>", "800", "600"},
      {"<svg width=\"50%\"><rect/><rect/></svg>", "800", "600"},
      {"<svg/>", "800", "600"},
  };
  for (const auto& s : sizes) {
    TiXmlDocument document;
    ASSERT_EQ(ParseXmlString(document, s.page), S_OK);
    // Changes the element itself and reports no status, so the outcome is read from its
    // attributes.
    EnsureTemplatePageSize(document.RootElement());
    EXPECT_STREQ(document.RootElement()->Attribute("width"), s.width) << s.page;
    EXPECT_STREQ(document.RootElement()->Attribute("height"), s.height) << s.page;
  }
  TiXmlDocument document;
  ASSERT_EQ(ParseXmlString(document,
                           "<svg width=\"300\" height=\"100\" shadetype=\"1\"><rect x=\"1\"/>"
                           "<g class=\"background\"><rect x=\"2\"/></g><snapto x=\"5\"/><title>T</title></svg>"),
            S_OK);
  std::string text;
  // Writes the title and the snap point ahead of the objects, although they come last in the
  // source. The shadetype attribute is not carried over, and the background group follows the
  // ordinary objects.
  BuildTemplatePage(document.RootElement(), text);
  // The background becomes a pattern as large as the page, and a rectangle of the same size is
  // filled with it; both take the 300 by 100 of the svg. The whole text is compared, so a change
  // in the order of attributes or in spacing fails here too.
  EXPECT_EQ(text,
            "<svg width=\"300\" height=\"100\"><title>T</title><snapto x=\"5\"/><rect x=\"1\"/>"
            "<g class=\"protected\"><defs><pattern id=\"TopLeftPattern\" patternUnits=\"userSpaceOnUse\" x=\"0\" "
            "y=\"0\" width=\"300\" height=\"100\"><g class=\"group\"><rect x=\"2\"/></g></pattern></defs>"
            "<rect fill=\"url(#TopLeftPattern)\" stroke=\"none\" x=\"0\" y=\"0\" width=\"300\" height=\"100\" /></g>"
            "</svg>");
}

// Each vqf block is cut out of the page and returned as text inside a defs element. If the block
// holds a flash element with a link, that link is copied to the outer flash element, which would
// otherwise lose its movie along with the block.
TEST(LegacyGallery, FlashBlocksMoveIntoTheDocumentsDefs) {
  const struct {
    const char* page;
    const char* defs;
    const char* page_after;
  } cases[] = {
      {"<svg><g><flash x=\"1\"><vqf id=\"m\"><flash xlink:href=\"#a.swf#\" /></vqf></flash></g></svg>",
       "<defs><vqf id=\"m\"><flash xlink:href=\"#a.swf#\"/></vqf></defs>",
       "<svg><g><flash x=\"1\" xlink:href=\"#a.swf#\"/></g></svg>"},
      {"<svg><video><vqf id=\"v\" /></video></svg>", "<defs><vqf id=\"v\"/></defs>", "<svg><video/></svg>"},
      {"<svg><rect/></svg>", "", "<svg><rect/></svg>"},
  };
  for (const auto& c : cases) {
    TiXmlDocument document;
    ASSERT_EQ(ParseXmlString(document, c.page), S_OK);
    // Starts with text that must disappear: the function has to replace the string and not append
    // to it, and the page without a block expects it empty.
    std::string defs = "stale";
    MoveFlashBlocksToDefs(document.RootElement(), defs);
    EXPECT_EQ(defs, c.defs) << c.page;
    std::string after;
    // The page is written out again to show that the block is gone from it and not merely copied.
    XmlElementToString(document.RootElement(), after);
    EXPECT_EQ(after, c.page_after) << c.page;
  }
  const std::string folder = MakeTempFolder("skeleton");
  // An empty defs argument still yields an empty defs element in the file. A filled one already
  // brings its own defs tags, as MoveFlashBlocksToDefs returns it, and is written as it is.
  WriteVqkSkeleton(Path(folder + "/a.vqk"), "<svg/>", "");
  WriteVqkSkeleton(Path(folder + "/b.vqk"), "<svg/>", "<defs><vqf/></defs>");
  EXPECT_EQ(ReadFile(folder + "/a.vqk"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><vqk><FileSource/><defs></defs>"
            "<Whiteboard><svg/></Whiteboard><files/></vqk>");
  EXPECT_EQ(ReadFile(folder + "/b.vqk"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><vqk><FileSource/><defs><vqf/></defs>"
            "<Whiteboard><svg/></Whiteboard><files/></vqk>");
}

// Three direct children make three items; the group counts once, with its inner rectangle giving
// the item its 3 by 4 size. The text has no root element, so each test wraps it in one of its own.
constexpr const char* kObjects =
    "<annotations><rect x=\"10\" y=\"10\" width=\"5\" height=\"5\"/><g><rect x=\"1\" y=\"2\" width=\"3\" "
    "height=\"4\"/></g><ellipse cx=\"50\" cy=\"50\" rx=\"10\" ry=\"5\"/></annotations>";
// The first page has no size and holds only a background, the second has a size and nothing else.
// Together they cover the default size and a size that is kept.
constexpr const char* kTemplates =
    "<templates><Whiteboard><svg><g class=\"background\"><rect x=\"0\" y=\"0\" width=\"9\" height=\"9\"/></g>"
    "</svg></Whiteboard><Whiteboard><svg width=\"640\" height=\"480\"/></Whiteboard></templates>";

// Splits one collection per case and compares the files found in the work folder with the expected
// names, also when the split reports failure.
TEST(LegacyGallery, CollectionsSplitIntoOneDocumentPerObjectAndTemplate) {
  const struct {
    const char* name;
    std::string body;
    // False as soon as one part is missing or one object cannot be sized. Documents written before
    // the failure stay in the folder, so a failing case can still list some.
    bool split;
    // Expected file names without extension, in sorted order. Objects are written before
    // templates: when an object fails, the ones before it are there but no template is.
    std::vector<std::string> documents;
  } cases[] = {
      {"objects and templates",
       std::string(kObjects) + kTemplates,
       true,
       {"Clips_annotation_galleryitem_0", "Clips_annotation_galleryitem_1", "Clips_annotation_galleryitem_2",
        "Clips_template_galleryitem_0", "Clips_template_galleryitem_1"}},
      {"without templates",
       kObjects,
       false,
       {"Clips_annotation_galleryitem_0", "Clips_annotation_galleryitem_1", "Clips_annotation_galleryitem_2"}},
      {"without annotations", kTemplates, false, {}},
      {"an object that cannot be sized",
       "<annotations><rect x=\"1\" y=\"1\" width=\"2\" height=\"2\"/><unknown/>"
       "</annotations>" +
           std::string(kTemplates),
       false,
       {"Clips_annotation_galleryitem_0"}},
  };
  const std::string folder = MakeTempFolder("collections");
  const CFilePath source = Path(folder + "/Clips.vqc");
  // The folder depends on the collection's path alone, so all cases write into the same one.
  const std::string work = LegacyCollectionFolder(source).ToString().toStdString();
  for (const auto& c : cases) {
    WriteFile(source.ToString().toStdString(), "<collection>" + c.body + "</collection>");
    // Fresh lists for each case, filled in parallel: one index gives a document, the package to be
    // made from it and the kind of that package.
    std::vector<CFilePath> documents, items;
    std::vector<int> kinds;
    EXPECT_EQ(SplitLegacyCollection(source, documents, items, kinds), c.split) << c.name;
    std::vector<std::string> written;
    // Listing throws if the folder does not exist, so it has to be created even when nothing is
    // split into it. It also has to be emptied first: the second case expects three names after
    // the first case left five.
    for (const auto& entry : fs::directory_iterator(work)) written.push_back(entry.path().stem().string());
    // A directory is listed in no particular order.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, c.documents) << c.name;
    if (!c.split) continue;
    // Ends the test here if the count is wrong, since fixed positions up to 4 are read below.
    ASSERT_EQ(documents.size(), 5u);
    EXPECT_EQ(kinds, (std::vector<int>{kGalleryItem, kGalleryItem, kGalleryItem, kTemplatePackage, kTemplatePackage}));
    // Packages are placed in the work folder too. The number in the name starts again at 0 for
    // templates, so the fifth entry is template 1.
    EXPECT_EQ(items[4].ToString().toStdString(), work + "/Clips_template_galleryitem_1.galleryitem");
    const WrittenPage group(documents[1].ToString().toStdString());
    // The group's rectangle lies at 1,2 and measures 3 by 4; only its size reaches the page.
    EXPECT_EQ(group.Attribute("width") + "x" + group.Attribute("height"), "3x4");
    // The first template holds a background, which has to come out as a protected group.
    EXPECT_NE(ReadFile(documents[3].ToString().toStdString()).find("<g class=\"protected\">"), std::string::npos);
    // That template's only child is a 9 by 9 background, yet the page is 800 wide: a background
    // does not lend the page its size.
    EXPECT_EQ(WrittenPage(documents[3].ToString().toStdString()).Attribute("width"), "800");
  }
  // The split leaves its work folder behind, even after a failure, so it is removed by hand.
  fs::remove_all(work);
  // A collection's name cannot lead its work folder out of its place.
  const CFolderPath dotted = LegacyCollectionFolder(Path(folder + "/...vqc"));
  // Without its extension this file is called by two dots, which as a folder name would mean the
  // parent. A fixed name takes its place, and the folder stays beside those of other collections.
  EXPECT_EQ(dotted.ToString().toStdString(),
            CFilePath(LegacyCollectionFolder(source)).GetFolder().ToString().toStdString() + "/collection");
}

// The program run on legacy gallery files.
class GalleryProgram : public ::testing::Test {
 protected:
  // Runs after each test and looks for leftovers of the program in the system's temporary folder.
  // Searching backwards from position 0 can only match at the start of a name, so a result of 0
  // means the name begins with the prefix. A folder of another converter running at the same
  // moment is reported as well.
  void TearDown() override {
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
      EXPECT_NE(entry.path().filename().string().rfind("PGRFileConverter-", 0), 0u) << entry.path();
  }
  // Reads one entry of a package as text. A missing entry gives a marker word, which tells it
  // apart from an entry that is present but empty.
  std::string Entry(const std::string& package, const char* name) {
    QByteArray bytes;
    if (!ReadZipEntry(Path(package), QString::fromLatin1(name), bytes)) return "(missing)";
    return bytes.toStdString();
  }
  // The test framework creates a new fixture object for every test, so this call runs once per
  // test.
  const std::string folder = MakeTempFolder("gallery-program");
};

// Runs the program once per case, then checks three parts of the package: the kind in the
// metadata, a piece of the page, and the preview with its colour.
TEST_F(GalleryProgram, ItemsAndTemplatesBecomeGalleryItemPackages) {
  const struct {
    const char* name;
    std::string file;
    int kind;       // the package kind the metadata names
    QSize preview;  // invalid: none expected; a height of 0: any that keeps within the width
    // Text that the package's page must contain. It shows that a picture was moved to a file, that
    // a page took its object's size, or that a background object was locked.
    const char* page_part;
  } cases[] = {
      {"picture.vqi",
       "<item><svg><image x=\"9\" y=\"9\" width=\"400\" height=\"200\" xlink:href=\"data:;base64," +
           PngBase64(400, 200) + "\"/></svg></item>",
       PACKAGE_KIND_IMAGE, QSize(128, 64), "xlink:href=\"images/image1.png\""},
      {"shapes.vqi",
       "<item><svg><g><rect x=\"100\" y=\"50\" width=\"40\" height=\"30\" fill=\"#ff0000\"/></g></svg></item>",
       PACKAGE_KIND_IMAGE, QSize(128, 0), "width=\"40\" height=\"30\""},
      {"lesson.vqt",
       "<template><Whiteboard><svg width=\"800\" height=\"600\"><g class=\"background\"><rect x=\"0\" y=\"0\" "
       "width=\"9\" height=\"9\"/></g></svg></Whiteboard></template>",
       PACKAGE_KIND_TEMPLATE, QSize(), "height=\"9\" locked=\"1\""},
  };
  for (const auto& c : cases) {
    const std::string source = WriteFile(folder + "/" + c.name, c.file);
    // The test does not create the out folder; the program has to do so before it writes the
    // package.
    const std::string package = folder + "/out/" + c.name + ".galleryitem";
    const ProgramRun run = RunConverter({source, package});
    // Without a successful run there is no package to read, so the test ends here and shows the
    // program's output.
    ASSERT_EQ(run.status, 0) << c.name << "\n" << run.output;
    EXPECT_EQ(GetPackageKind(Path(package)), c.kind) << c.name << "\n" << Entry(package, "metadata.xml");
    EXPECT_NE(Entry(package, "page0.svg").find(c.page_part), std::string::npos) << c.name << "\n"
                                                                                << Entry(package, "page0.svg");
    // The default QSize holds -1 in both directions and is invalid. A height of 0 is not negative,
    // so 128 by 0 passes as valid and its preview is still examined.
    if (!c.preview.isValid()) continue;
    const std::string png = Entry(package, "preview.png");
    QImage preview;
    // The size is passed along because PNG data contains zero bytes.
    ASSERT_TRUE(preview.loadFromData(QByteArray(png.data(), qsizetype(png.size())))) << c.name;
    if (c.preview.height() > 0) {
      // The 400 by 200 picture brought down to a width of 128 has to be exactly 64 high.
      EXPECT_EQ(preview.size(), c.preview) << c.name;
    } else {
      EXPECT_EQ(preview.width(), c.preview.width()) << c.name;
      EXPECT_LE(preview.height(), c.preview.width()) << c.name;
    }
    // The object itself is drawn: the preview shows its red.
    EXPECT_EQ(QColor(preview.pixel(preview.width() / 2, preview.height() / 2)), QColor(Qt::red)) << c.name;
  }
  // Reads the package that the first case of the loop wrote, so it has to come after the loop. The
  // format names the type of the picture the item was made from.
  EXPECT_NE(Entry(folder + "/out/picture.vqi.galleryitem", "metadata.xml")
                .find("application/x-kavratech-galleryitem;x-original-type=image/png"),
            std::string::npos);
}

// The ellipse stands directly on the page and the background in a group of its own. Colours at
// three points of the preview tell which of them was drawn and where.
TEST_F(GalleryProgram, ATemplatesPreviewShowsTheObjectsStandingDirectlyOnItsPage) {
  const std::string source =
      WriteFile(folder + "/plain.vqt",
                "<template><Whiteboard><svg width=\"800\" height=\"600\"><title>Plain</title>"
                "<ellipse cx=\"400\" cy=\"300\" rx=\"100\" ry=\"100\" fill=\"#ff0000\" stroke=\"#ff0000\" "
                "stroke-width=\"1\"/>"
                "<g class=\"background\"><rect x=\"0\" y=\"0\" width=\"50\" height=\"50\" fill=\"#0000ff\"/></g>"
                "</svg></Whiteboard></template>");
  const std::string package = folder + "/plain.galleryitem";
  ASSERT_EQ(RunConverter({source, package}).status, 0);
  EXPECT_EQ(GetPackageKind(Path(package)), PACKAGE_KIND_TEMPLATE);
  const std::string png = Entry(package, "preview.png");
  QImage preview;
  ASSERT_TRUE(preview.loadFromData(QByteArray(png.data(), qsizetype(png.size()))));
  // An 800 by 600 page shown at 200 by 150 is reduced to a quarter, so a preview pixel times 4
  // gives the place on the page. The centre pixel 100,75 is thus 400,300, the middle of the
  // ellipse.
  EXPECT_EQ(preview.size(), QSize(200, 150));
  // The object in the middle of the white page, the background in its corner.
  EXPECT_EQ(QColor(preview.pixel(100, 75)), QColor(Qt::red));
  // Stands for 80,560 on the page, outside both the ellipse and the background.
  EXPECT_EQ(QColor(preview.pixel(20, 140)), QColor(Qt::white));
  // Stands for 20,20 on the page, within the 50 by 50 background.
  EXPECT_EQ(QColor(preview.pixel(5, 5)), QColor(Qt::blue));
  // The package's page keeps its objects where the legacy file had them.
  EXPECT_NE(Entry(package, "page0.svg").find("<title>Plain</title><ellipse"), std::string::npos)
      << Entry(package, "page0.svg");
}

// One group holds two pictures of different colours. Finding both in the preview, in their order,
// shows that each link led to its own picture.
TEST_F(GalleryProgram, AnItemsObjectIsDrawnWithThePicturesOfItsPackage) {
  // Both pictures are 50 wide. Placed at 0 and 60 they leave a gap of 10, so the colours do not
  // touch.
  const auto picture = [](int x, const std::string& png) {
    return "<image x=\"" + std::to_string(x) + "\" y=\"0\" width=\"50\" height=\"50\" xlink:href=\"data:;base64," +
           png + "\"/>";
  };
  QImage blue(4, 4, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  QByteArray blueBytes;
  QBuffer buffer(&blueBytes);
  buffer.open(QIODevice::WriteOnly);
  blue.save(&buffer, "PNG");
  const std::string source =
      WriteFile(folder + "/pair.vqi", "<item><svg><g>" + picture(0, PngBase64(4, 4)) +
                                          picture(60, blueBytes.toBase64().toStdString()) + "</g></svg></item>");
  const std::string package = folder + "/pair.galleryitem";
  ASSERT_EQ(RunConverter({source, package}).status, 0);
  const std::string png = Entry(package, "preview.png");
  QImage preview;
  ASSERT_TRUE(preview.loadFromData(QByteArray(png.data(), qsizetype(png.size()))));
  EXPECT_EQ(preview.width(), 128);
  // Both pictures are drawn, the first left of the second.
  int firstRed = -1, firstBlue = -1;
  // Goes from right to left, so the last match kept for each colour is its leftmost pixel. Only
  // exact colours count, which leaves out blended pixels at the edges.
  for (int x = preview.width() - 1; x >= 0; --x) {
    const QRgb pixel = preview.pixel(x, preview.height() / 2);
    if (pixel == QColor(Qt::red).rgba()) firstRed = x;
    if (pixel == QColor(Qt::blue).rgba()) firstBlue = x;
  }
  EXPECT_GE(firstRed, 0);
  // Also proves that blue was found: it starts at -1, which cannot be greater than a red position
  // of 0 or more.
  EXPECT_GT(firstBlue, firstRed);
}

// The inputs fail for different reasons: XML that is never closed, a page without an object, a
// template without a page, and collections lacking one of their two halves. Each has to end with
// status 1 and leave nothing at the destination.
TEST_F(GalleryProgram, UnreadableFilesAndCollectionsWriteNoDestination) {
  const struct {
    const char* name;
    std::string file;
    int status;
    const char* message;
  } cases[] = {
      {"broken.vqi", "<item><svg>", 1, ""},
      {"empty.vqi", "<item><svg/></item>", 1, ""},
      {"nopage.vqt", "<template/>", 1, ""},
      {"notemplates.vqc", std::string("<c>") + kObjects + "</c>", 1, ""},
      {"noannotations.vqc", std::string("<c>") + kTemplates + "</c>", 1, ""},
  };
  for (const auto& c : cases) {
    const std::string source = WriteFile(folder + "/" + c.name, c.file);
    const std::string destination = folder + "/out/" + c.name + ".converted";
    const ProgramRun run = RunConverter({source, destination});
    // A failed expectation here does not end the loop, so the remaining inputs are still tried.
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.name << "\n" << run.output;
    EXPECT_FALSE(fs::exists(destination)) << c.name;
  }
}

// Three objects and two template pages become one collection package, which the gallery opens
// with its five items in order, each a package of its own kind beside the manifest.
TEST_F(GalleryProgram, ALegacyCollectionBecomesOneCollectionPackage) {
  // The root is called c here and collection in the split test, so its name plays no part in the
  // conversion.
  const std::string source = WriteFile(folder + "/Clips.vqc", std::string("<c>") + kObjects + kTemplates + "</c>");
  const std::string destination = folder + "/out/Clips.gallery";
  const ProgramRun run = RunConverter({source, destination});
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(fs::exists(destination));

  // The lists and items below are reached through this manifest, so it is released only after the
  // last of them has been read.
  CGalleryManifest* manifest = nullptr;
  ASSERT_EQ(CreateGalleryManifest(&manifest), S_OK);
  ASSERT_EQ(manifest->Open(Path(destination), nullptr, false), S_OK);
  // The title comes from the file name of the collection without its extension.
  EXPECT_EQ(std::u16string(CGalleryObject::GetTitleText(manifest)), u"Clips");
  // Each count is asserted before an element is fetched by index, here and for the folders and
  // items below.
  ASSERT_EQ(manifest->GetOrganizations()->GetCount(), 1u);
  const CGalleryFolderList* folders = manifest->GetOrganizations()->GetAt(0)->GetFolders();
  ASSERT_EQ(folders->GetCount(), 1u);
  const CGalleryItemList* items = folders->GetAt(0)->GetItems();
  ASSERT_EQ(items->GetCount(), 5u);
  // Objects come first and templates after them, each with numbers starting at 0, in the order in
  // which the collection was split.
  const char16_t* expected[] = {
      u"Clips_annotation_galleryitem_0.galleryitem", u"Clips_annotation_galleryitem_1.galleryitem",
      u"Clips_annotation_galleryitem_2.galleryitem", u"Clips_template_galleryitem_0.galleryitem",
      u"Clips_template_galleryitem_1.galleryitem"};
  for (uint32_t i = 0; i < 5; ++i) {
    const CGalleryItem* item = items->GetAt(i);
    EXPECT_EQ(std::u16string(item->GetHref()), expected[i]);
    // The href is only a name; this path has to lead to a file that is really there while the
    // gallery is open.
    EXPECT_TRUE(FileExists(item->GetFilePath())) << i;
    const CGalleryFormatInfo format(item->metadata->GetFormat());
    // The first three items were objects and are ordinary; the two after them were template pages.
    EXPECT_EQ(format.kind, i < 3 ? kGalleryKindOrdinary : kGalleryKindTemplate) << i;
  }
  ReleaseGalleryManifest(&manifest);
}

}  // namespace
