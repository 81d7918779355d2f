// The streaming parser, the package converter it drives, page patterns and the compressed stream.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>

#include "Source/Components/PGRFileConverter/compressed_stream.h"
#include "Source/Components/PGRFileConverter/conversion_pipeline.h"
#include "Source/Components/PGRFileConverter/page_patterns.h"
#include "Source/Components/PGRFileConverter/streaming_xml_parser.h"
#include "Source/Components/PGRFileConverter/vqk_package_converter.h"
#include "core/files/compressed_files.h"
#include "core/files/streams.h"
#include "core/xml/xml_reader.h"
#include "document/manifest.h"
#include "tests/Source/Components/PGRFileConverter/converter_fixtures.h"
#include "tests/support/environment.h"

namespace {

using converter_test::ConvertDocument;
using converter_test::Converted;
using converter_test::Path;
using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;
namespace fs = std::filesystem;

// Writes every callback as a line; data URIs of "att" go into files.
class CRecorder final : public IStreamingXmlHandler {
 public:
  explicit CRecorder(std::string folder) : m_folder(std::move(folder)) {}
  HRESULT StartElement(CStreamingXmlParser& parser, const std::string& name, const std::vector<std::string>& names,
                       const std::vector<std::string>& values) override {
    // The path leads to the parent and does not include the element itself: it is empty for the
    // root and reads /a for a child of a.
    log += "start " + name + " at '" + parser.GetPath() + "'";
    for (size_t i = 0; i < names.size(); ++i) log += " " + names[i] + "=" + values[i];
    log += "\n";
    return S_OK;
  }
  HRESULT EndElement(CStreamingXmlParser&, const std::string& name) override {
    log += "end " + name + "\n";
    return S_OK;
  }
  HRESULT Characters(CStreamingXmlParser&, const std::string& text) override {
    // Logs the full length but at most 20 characters, so a long run stays readable and can still
    // be recognised by its length.
    log += "text " + std::to_string(text.size()) + " '" + text.substr(0, 20) + "'\n";
    return S_OK;
  }
  HRESULT RawText(const std::string& text) override {
    log += "raw " + text + "\n";
    return S_OK;
  }
  // Answering true sends the decoded data to the given file and takes the attribute out of the
  // list that StartElement receives. For other elements the data URI stays an ordinary value.
  bool GetDataFilePath(CStreamingXmlParser&, const std::string& element, const std::string&, CFilePath& path) override {
    if (element != "att") return false;
    path = Path(m_folder + "/data.bin");
    return true;
  }
  // Comes before StartElement for the same element, so the file line stands ahead of the start
  // line in the log.
  HRESULT OnDataFile(const CFilePath&, CStreamingXmlParser&, const std::string&, const std::string& attribute,
                     const std::vector<std::string>&, const std::vector<std::string>&) override {
    log += "file " + attribute + "\n";
    return S_OK;
  }
  std::string log;

 private:
  std::string m_folder;
};

// Puts the text into a file and parses it from there. The log remains in the caller's recorder,
// including what was reported before an error.
HRESULT ParseText(const std::string& text, CRecorder& recorder) {
  CComPtr<IStream> stream = CreateReadableStreamOnFile(Path(WriteFile(MakeTempFolder("xml") + "/in.xml", text)));
  CStreamingXmlParser parser;
  return parser.Parse(stream, &recorder);
}

// Each input is parsed with a new recorder, and both the result code and the sequence of callbacks
// are compared.
TEST(StreamingXmlParser, ReportsWhatItReads) {
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  const struct {
    const char* name;
    std::string input;
    HRESULT result;
    // Known entities are resolved and others kept: the text of the entity case is two brackets and
    // the six characters of the unresolved one, hence 8.
    std::string log;
  } cases[] = {
      {"empty elements", declaration + "<a><b/><c /></a>", S_OK,
       "start a at ''\nstart b at '/a'\nend b\nstart c at '/a'\nend c\nend a\n"},
      {"repeated attributes and quotes", declaration + "<a x='1' x=\"2\"/>", S_OK, "start a at '' x=1 x=2\nend a\n"},
      {"entities", declaration + "<a t=\"&#65;&lt;\">&lt;&gt;&nbsp;</a>", S_OK,
       "start a at '' t=&#65;<\ntext 8 '<>&nbsp;'\nend a\n"},
      {"media types are plain values", declaration + "<a h=\"data:image/png;base64,AAAA\"/>", S_OK,
       "start a at '' h=data:image/png;base64,AAAA\nend a\n"},
      {"data into a file", declaration + "<att Name=\"n\" data=\"data:;base64,+ aGk=\"/>", S_OK,
       "file data\nstart att at '' Name=n\nend att\n"},
      {"cdata", declaration + "<a><![CDATA[x<y]]></a>", S_OK,
       "start a at ''\nraw <![CDATA[\nraw x<y\nraw ]]>\nend a\n"},
      {"what follows the root is not read", declaration + "<a/><b/>garbage", S_OK, "start a at ''\nend a\n"},
      {"input ending after a start tag", declaration + "<a>", E_UNEXPECTED, "start a at ''\n"},
      {"no declaration", "<a/>", E_INVALIDARG, ""},
      {"a mismatched end tag", declaration + "<a></b>", E_INVALIDARG, "start a at ''\n"},
      {"a comment", declaration + "<a><!-- x --></a>", E_INVALIDARG, "start a at ''\n"},
      {"a name too long", declaration + "<" + std::string(200, 'n') + "/>", E_INVALIDARG, ""},
      {"a bad data character", declaration + "<att data=\"data:;base64,a$==\"/>", E_FAIL, ""},
      {"nesting beyond the limit", declaration + std::string(5000, '<').replace(1, 4999, std::string(4999, 'x')),
       E_INVALIDARG, ""},
  };
  for (const auto& c : cases) {
    CRecorder recorder(MakeTempFolder("data"));
    EXPECT_EQ(ParseText(c.input, recorder), c.result) << c.name;
    // A failing case with no expected log is judged by its result alone. One that names a log also
    // fixes which callbacks were made before the error.
    if (c.log.size() || c.result == S_OK) {
      EXPECT_EQ(recorder.log, c.log) << c.name;
    }
  }
}

// Input that simply ends inside an open element gives E_UNEXPECTED, as the table above shows.
// E_INVALIDARG therefore means that the nesting was refused before the 100000 tags had been read.
TEST(StreamingXmlParser, DeepNestingFailsWithoutExhaustingTheStack) {
  std::string deep = "<?xml version=\"1.0\"?>";
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  CRecorder recorder(MakeTempFolder("data"));
  EXPECT_EQ(ParseText(deep, recorder), E_INVALIDARG);
}

TEST(StreamingXmlParser, LongTextCrossesRefillsAsOneRun) {
  CRecorder recorder(MakeTempFolder("data"));
  ASSERT_EQ(ParseText("<?xml version=\"1.0\"?><a>" + std::string(10000, 'x') + "</a>", recorder), S_OK);
  // The space after the number is part of the search, so only a single run of exactly 10000
  // characters matches, not several shorter ones.
  EXPECT_NE(recorder.log.find("text 10000 "), std::string::npos) << recorder.log;
}

// One document carries the media cases together: a sound shared by token, an inline sound beside a
// picture, and a picture that stays inline. The layers test the lock, which is given to a direct
// child of the background but not to the rectangle in its nested group.
TEST(VqkPackageConverter, RewritesMediaTokensAndLayers) {
  const std::string png =
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==";
  // The shared sound stands in defs ahead of the page and so becomes sound1; the inline one met on
  // the page becomes sound2.
  const Converted c = ConvertDocument(
      "<defs><mp3 id=\"s\" xlink:href=\"data:;base64,SUQz\"/></defs><Whiteboard>"
      "<svg width=\"800\" height=\"600\" xmlns=\"http://www.w3.org/2000/svg\">"
      "<g class=\"background\"><rect x=\"1\" y=\"1\" width=\"5\" height=\"5\"/><g class=\"group\"><rect x=\"2\" "
      "y=\"2\" width=\"1\" height=\"1\"/></g></g>"
      "<g class=\"foreground\"><polygon path=\"M0 0 L 10 10\"/>"
      "<image mp3bytes=\"data:;base64,SUQz\" xlink:href=\"data:image/png;base64," +
      png +
      "\"/>"
      "<rect soundtoken=\"s\" x=\"0\" y=\"0\" width=\"1\" height=\"1\" comment=\"My title\"/>"
      "<g class=\"fancypen\"><image xlink:href=\"data:;base64," +
      png + "\"/></g></g></svg></Whiteboard>");
  ASSERT_EQ(c.result, S_OK);
  ASSERT_EQ(c.pages.size(), 1u);
  const std::string& page = c.pages[0];
  const struct {
    const char* part;
    // False means that the text must not appear, so one loop covers what has to be written and
    // what has to be left out.
    bool present;
  } parts[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", true},
      {"xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">", true},
      {"<rect x=\"1\" y=\"1\" width=\"5\" height=\"5\" locked=\"1\"", true},
      {"<rect x=\"2\" y=\"2\" width=\"1\" height=\"1\" locked", false},
      {"path=\"M0 0 L 10 10z\"", true},
      {"soundhref=\"sounds/sound2.mp3\"", true},  // the inline sound beside a picture
      {"xlink:href=\"images/image1.png\"", true},
      {"soundhref=\"sounds/sound1.mp3\"", true},  // the shared sound by its token
      {"xlink:href=\"data:;base64,", true},       // the creative-pen picture stays inline
  };
  for (const auto& p : parts) EXPECT_EQ(page.find(p.part) != std::string::npos, p.present) << p.part << "\n" << page;
  EXPECT_TRUE(fs::exists(c.folder + "/sounds/sound2.mp3"));
  TiXmlDocument parsed;
  EXPECT_EQ(ParseXmlString(parsed, page), S_OK) << "no attribute is written twice (its own xmlns included):\n" << page;
}

// Stored names may repeat or contain folders. Files get a single plain name inside the attachments
// folder, while the manifest keeps the stored name as the title.
TEST(VqkPackageConverter, AttachmentsStayInTheirFolderUnderTheirStoredNames) {
  const Converted c = ConvertDocument(
      "<Whiteboard><svg/></Whiteboard><files><att Name=\"report.txt\" data=\"data:;base64,b25l\"/><att "
      "Name=\"report.txt\" "
      "data=\"data:;base64,dHdv\"/>"
      "<att Name=\"..\\..\\..\\escape.txt\" data=\"data:;base64,dGhyZWU=\"/><att Name=\"/etc/abs.txt\" "
      "data=\"data:;base64,Zm91cg==\"/>"
      "<att Name=\"URL:http://example.org/\"/><att Name=\"SHORTCUT:/home/a/b.doc\"/></files>");
  ASSERT_EQ(c.result, S_OK);
  const std::string attachments = c.folder + "/attachments/";
  EXPECT_EQ(ReadFile(attachments + "report.txt"), "one");
  // The second file of the same name gets a number before its extension and does not overwrite the
  // first.
  EXPECT_EQ(ReadFile(attachments + "report(1).txt"), "two");
  // Backslashes separate folders just as slashes do, so only the last part of the name is left.
  EXPECT_EQ(ReadFile(attachments + "escape.txt"), "three");
  EXPECT_EQ(ReadFile(attachments + "abs.txt"), "four");
  // Three steps up from the attachments folder lead past the package folder and its parent to the
  // folder above, where the file would have landed had its stored name been followed.
  EXPECT_FALSE(fs::exists(fs::path(c.folder).parent_path().parent_path() / "escape.txt"));
  std::vector<QString> pages, references, titles;
  ASSERT_TRUE(
      ReadImsManifest(CFilePath(QString::fromStdString(c.folder + "/imsmanifest.xml")), &pages, &references, &titles));
  // References follow the order in the document. The two entries without data create no file: one
  // becomes the plain web address, the other a file URL.
  EXPECT_EQ(references,
            (std::vector<QString>{"attachments/report.txt", "attachments/report(1).txt", "attachments/escape.txt",
                                  "attachments/abs.txt", "http://example.org/", "file:///home/a/b.doc"}));
  // Both copies keep the title report.txt although one file was renamed. A web link is titled URL
  // and a shortcut takes the last part of its path.
  EXPECT_EQ(titles, (std::vector<QString>{"report.txt", "report.txt", "..\\..\\..\\escape.txt", "/etc/abs.txt", "URL",
                                          "b.doc"}));
  // Two dots alone leave no usable file name, so the whole conversion is refused.
  const Converted refused = ConvertDocument("<files><att Name=\"..\" data=\"data:;base64,b25l\"/></files>");
  EXPECT_EQ(refused.result, E_INVALIDARG);
}

// Many attachments of one name each take the next free number, without trying every number from
// 1 again; a name that is already taken in "(n)" form is passed over.
TEST(VqkPackageConverter, ManyAttachmentsOfOneNameAreNumberedInTurn) {
  std::string files = "<att Name=\"a(2).txt\" data=\"data:;base64,eA==\"/>";
  // The first of the 300 takes the plain name and the other 299 take numbers. As 2 is already in
  // use, they run through 1 and 3 to 300.
  for (int i = 0; i < 300; ++i) files += "<att Name=\"a.txt\" data=\"data:;base64,eQ==\"/>";
  const Converted c = ConvertDocument("<Whiteboard><svg/></Whiteboard><files>" + files + "</files>");
  ASSERT_EQ(c.result, S_OK);
  const std::string attachments = c.folder + "/attachments/";
  // The content shows that the file named this way from the start was not overwritten.
  EXPECT_EQ(ReadFile(attachments + "a(2).txt"), "x");
  EXPECT_EQ(ReadFile(attachments + "a(300).txt"), "y");
  EXPECT_FALSE(fs::exists(attachments + "a(301).txt"));
  // One file with the number in its stored name and 300 that share a name make 301.
  EXPECT_EQ(std::distance(fs::directory_iterator(attachments), fs::directory_iterator()), 301);
}

// The first case has a valid definition, but it stands after the page that uses it. Tokens are
// resolved while the document streams by, so a definition has to come first.
TEST(VqkPackageConverter, FailuresEndTheConversion) {
  const struct {
    const char* name;
    std::string body;
    HRESULT result;
  } cases[] = {
      {"a token defined after the pages",
       "<Whiteboard><svg><g><image managedfiletoken=\"p\"/></g></svg></Whiteboard>"
       "<defs><image id=\"p\" xlink:href=\"data:;base64,AAAA\"/></defs>",
       E_INVALIDARG},
      {"a shared item without id", "<defs><image xlink:href=\"data:;base64,AAAA\"/></defs>", E_INVALIDARG},
      {"an attachment without name", "<files><att data=\"data:;base64,AAAA\"/></files>", E_INVALIDARG},
      {"bad settings", "<Properties><AutoExport><a></AutoExport></Properties>", E_INVALIDARG},
      {"another root", "", S_OK},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertDocument(c.body).result, c.result) << c.name;
}

// A tile of many lines in a narrow pattern would be repeated into millions: it stays as it is.
std::string NarrowPattern(int lines) {
  // Makes a tile 2 wide with the given number of lines, each starting at a different height.
  std::string text = "<pattern id=\"MainPattern\" width=\"2\" height=\"30\"><g>";
  for (int i = 0; i < lines; ++i) text += "<line x1=\"0\" x2=\"1\" y1=\"" + std::to_string(i) + "\" y2=\"0\"/>";
  return text + "</g></pattern>";
}

// A tile called MainPattern is repeated until it fills a page 800 wide, so a width of 2 gives 400
// copies. With 50 lines that makes 20000 and is still done; with 51 it would be 20400, and the
// tile is left as it is.
TEST(PagePatterns, MainPatternLinesRepeatAcrossThePage) {
  const struct {
    std::string pattern;
    // Lines expected in the written pattern, counted over all repetitions.
    int lines;
    // Whether a transparent filler is expected. For the pattern that is not repeated, a height of
    // 33 brings one and 32 does not.
    bool padded;
  } cases[] = {
      {NarrowPattern(1), 400, false},
      {NarrowPattern(50), 50 * 400, false},
      {NarrowPattern(51), 51, false},
      {NarrowPattern(5000), 5000, false},
      {"<pattern id=\"MainPattern\" width=\"200\" height=\"30\"><g><line x1=\"10\" x2=\"10\" y1=\"0\" "
       "y2=\"30\"/></g></pattern>",
       4, false},
      {"<pattern id=\"mainpattern\" width=\"800\" height=\"30\"><g><line x1=\"10\" x2=\"10\" y1=\"0\" "
       "y2=\"30\"/></g></pattern>",
       1, false},
      {"<pattern id=\"MainPattern\" width=\"1\" height=\"30\"><g><line x1=\"10\" x2=\"10\" y1=\"0\" "
       "y2=\"30\"/></g></pattern>",
       1, false},
      {"<pattern id=\"Other\" width=\"200\" height=\"33\"><g class=\"group\"><line x1=\"10\" x2=\"10\" y1=\"0\" "
       "y2=\"30\"/></g></pattern>",
       1, true},
      {"<pattern id=\"Other\" width=\"200\" height=\"32\"><g class=\"group\"><line x1=\"10\" x2=\"10\" y1=\"0\" "
       "y2=\"30\"/></g></pattern>",
       1, false},
  };
  for (const auto& c : cases) {
    TiXmlDocument document;
    ASSERT_EQ(ParseXmlString(document, c.pattern), S_OK);
    CComPtr<IKAVRAXMLWriter> writer;
    CreateXmlStringWriter(&writer);
    ConvertPattern(document.RootElement(), writer);
    const std::string text = writer->GetString();
    int lines = 0;
    // Counts the line elements by their opening text, moving on one character after each find so
    // that the same one is not counted twice.
    for (size_t at = text.find("<line"); at != std::string::npos; at = text.find("<line", at + 1)) ++lines;
    EXPECT_EQ(lines, c.lines) << c.pattern << "\n" << text;
    EXPECT_EQ(text.find("fill-opacity:0.0") != std::string::npos, c.padded) << text;
    if (c.lines == 4) {
      // Copies of a tile 200 wide start at 0, 200, 400 and 600, so the line at 10 appears last at
      // 610.
      EXPECT_NE(text.find("x1=\"610.000000\""), std::string::npos) << text;
    }
  }
}

TEST(CompressedStream, ReadsPlainAndCompressedFilesAlike) {
  const std::string folder = MakeTempFolder("compressed");
  const std::string text = "<?xml version=\"1.0\"?><vqk/>";
  const std::string plain = WriteFile(folder + "/plain.vqk", text);
  ASSERT_TRUE(CompressFileTo(Path(plain), Path(folder + "/packed.vqk")));
  // The same text is read from both files; only the packed one has to say that it was expanded.
  for (const auto& [path, expanded] : {std::pair{plain, false}, std::pair{folder + "/packed.vqk", true}}) {
    CComPtr<ICompressedStream> stream = CreateReadableCompressedStreamOnFile(Path(path));
    ASSERT_TRUE(stream) << path;
    EXPECT_EQ(stream->IsExpanded(), expanded);
    char buffer[64] = {};
    ULONG read = 0;
    // The text is shorter than the buffer, so one read has to deliver all of it, and the count
    // tells where it ends.
    stream->Read(buffer, sizeof buffer, &read);
    EXPECT_EQ(std::string(buffer, read), text);
    CComPtr<IStream> clone;
    ASSERT_EQ(stream->Clone(&clone), S_OK);
    clone->Read(buffer, 5, &read);
    EXPECT_EQ(std::string(buffer, 5), "<?xml");
    // The stream can only be read; writing is refused with a code of its own.
    EXPECT_EQ(stream->Write("x", 1, nullptr), E_NOTIMPL);
  }
  // A file that does not exist gives a null stream.
  EXPECT_FALSE(CreateReadableCompressedStreamOnFile(Path(folder + "/missing.vqk")));
}

// The byte order mark tells that the file is UTF-16 and which byte comes first. The conversion
// drops the mark and changes the encoding named in the declaration to match the new bytes.
TEST(ConversionPipeline, Utf16DocumentsBecomeUtf8) {
  const std::string folder = MakeTempFolder("utf16");
  const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><vqk>\u00E9</vqk>");
  std::string bigEndian = "\xFE\xFF";
  // Writes the high byte of each unit first. The accented letter U+00E9 goes in as 00 E9 and is
  // expected back as the UTF-8 bytes C3 A9.
  for (QChar c : text) bigEndian += std::string{char(c.unicode() >> 8), char(c.unicode() & 0xFF)};
  const std::string source = WriteFile(folder + "/big.vqt", bigEndian);
  EXPECT_TRUE(HasUtf16ByteOrderMark(Path(source)));
  ConvertUtf16FileToUtf8(Path(source), Path(folder + "/out.vqk"));
  EXPECT_EQ(ReadFile(folder + "/out.vqk"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><vqk>\xC3\xA9</vqk>");
  char odd[3] = {1, 2, 3};
  // Bytes are swapped in pairs, so an odd length is refused.
  EXPECT_FALSE(SwapUtf16ByteOrder(odd, 3));
}

}  // namespace

namespace {

TEST(VqkPackageConverter, APageThatCannotBeWrittenFailsTheConversion) {
  // No folder can be created under /proc, so the page has nowhere to be written, whatever rights
  // the test runs with.
  const CFolderPath nowhere(QStringLiteral("/proc/no-such-package"));
  CVqkPackageConverter converter(nowhere, nowhere, nowhere, nowhere, nowhere, nowhere, kDocumentPackage);
  const std::string source = WriteFile(MakeTempFolder("unwritable") + "/in.vqk",
                                       "<?xml version=\"1.0\"?><vqk><Whiteboard><svg/></Whiteboard></vqk>");
  CComPtr<IStream> stream = CreateReadableStreamOnFile(Path(source));
  CStreamingXmlParser parser;
  // Failure codes are negative. Any of them will do, since the exact one depends on what the
  // system reports.
  EXPECT_LT(parser.Parse(stream, &converter), 0);
  // A page is listed only once it has been written, so after the failure the list has to be empty.
  EXPECT_TRUE(converter.Pages().empty());
}

}  // namespace
