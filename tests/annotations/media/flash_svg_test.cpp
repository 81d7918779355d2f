// The "flash" and "video" elements: written byte for byte and read back with parameters, links
// in both spellings, persistence text of any content, resources confined to their folder, and
// the picture form of the HTML export.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "annotations/media/flash_test_support.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "fakes/temp_file_manager_fake.h"

namespace {
using namespace flash_test;

// The tests here go through the element's text: an object is read from markup, checked or changed,
// and written again. The exact output matters, because what is written must read back to the same
// state.
class FlashElement : public FlashTest {};

// Makes an empty file together with its folders; the resource tests care only whether a file
// exists.
void Touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST_F(FlashElement, WrittenByteExactAndReadBack) {
  // The persistence text contains "]]>", which would end a CDATA section, so it is split over two
  // sections and must be joined again on reading. The third resource repeats the id r1, and the
  // hrefs use both kinds of slash.
  const std::string stored =
      "<flash x=\"10\" y=\"20\" width=\"300\" height=\"200\" xlink:href=\"/m/quiz.swf\">"
      "<persistence><![CDATA[state]]]]><![CDATA[>x<y]]>"
      "<resource id=\"r1\" type=\"image\" xlink:href=\"resources\\a.png\"/>"
      "<resource id=\"r2\" type=\"sound\" xlink:href=\"resources/b.wav\"/>"
      "<resource id=\"r1\" type=\"picture\" xlink:href=\"resources\\c.png\"/></persistence>"
      "<help xlink:href=\"help.html\"/><About xlink:href=\"about.html\"/>"
      "<object><param name=\"WMode\" value=\"Transparent\"/><param name=\"loop\" value=\"false\"/></object>"
      "</flash>";
  Object o = Read(stored);
  CoAnnotationFlash* f = Flash(o);
  EXPECT_EQ(f->PersistenceText(), "state]]>x<y");
  // The repeated id replaces the first entry in its place instead of adding a third, so index 0
  // now holds c.png with the type "picture".
  ASSERT_EQ(f->Resources().GetCount(), 2u);
  EXPECT_EQ(f->Resources().Path(0).ToString(), QStringLiteral("/m/resources/c.png"));
  EXPECT_EQ(f->Resources().Type(0), QStringLiteral("picture"));
  EXPECT_EQ(f->Resources().Path(1).ToString(), QStringLiteral("/m/resources/b.wav"));

  // Written numbers have two decimals, and the rotation centre is the middle of the frame: 10 +
  // 300 / 2 = 160 and 20 + 200 / 2 = 120. The id is the movie's file name without extension.
  // Resource paths come out with backslashes whatever was read, and "help" becomes "Help".
  const std::string expected =
      "<flash xmlns:xlink=\"http://www.w3.org/1999/xlink\" transform=\"rotate(0.00,160.00,120.00)\" id=\"quiz\" "
      "x=\"10.00\" y=\"20.00\" "
      "width=\"300.00\" height=\"200.00\" xlink:href=\"/m/quiz.swf\">"
      "<persistence><![CDATA[state]]]]><![CDATA[>x<y]]>"
      "<resource id=\"r1\" type=\"picture\" xlink:href=\"resources\\c.png\"/>"
      "<resource id=\"r2\" type=\"sound\" xlink:href=\"resources\\b.wav\"/></persistence>"
      "<Help xlink:href=\"help.html\"/><About xlink:href=\"about.html\"/>"
      "<object><param name=\"wmode\" value=\"Transparent\"/><param name=\"loop\" value=\"false\"/></object>"
      "</flash>";
  EXPECT_EQ(Write(o), expected);
  // The container was asked for the movie's current state before the write.
  EXPECT_NE(std::find(Container(o).calls.begin(), Container(o).calls.end(), "WriteState"), Container(o).calls.end());

  // Reading the second parameter looked the names up, so the first is written lower-cased. Read
  // back: the same text and the links in the written spelling.
  Object again = Read(Write(o));
  CoAnnotationFlash* g = Flash(again);
  EXPECT_EQ(g->PersistenceText(), "state]]>x<y");
  CStringProp help(ANNPROP_FLASH_HELP_PATH), about(ANNPROP_FLASH_ABOUT_PATH);
  again->GetProperty(help);
  again->GetProperty(about);
  EXPECT_EQ(help.Value(), QStringLiteral("/m/help.html"));
  EXPECT_EQ(about.Value(), QStringLiteral("/m/about.html"));
  EXPECT_TRUE(g->CheckWmodeParam());
}

// The texts put the CDATA end mark at the start, in the middle, twice and between extra brackets.
// "end]]" finishes right before the real end mark, and "&amp;" must stay five characters, because
// entities are not decoded inside CDATA.
TEST_F(FlashElement, PersistenceTextsRoundTrip) {
  for (const std::string text : {"plain", "]]>", "a]]>b]]>c", "]]]]>>", "<x>&amp;</x>", "end]]"}) {
    Object o = Movie();
    Flash(o)->SetPersistenceData(QString::fromStdString(text));
    Object again = Read(Write(o));
    EXPECT_EQ(Flash(again)->PersistenceText(), text);
  }
}

TEST_F(FlashElement, SizeAndEscapingResourcesAndVideo) {
  // A missing size grows from the object's own corner.
  Object small = Read("<flash x=\"100\" y=\"50\" width=\"0\" height=\"0.5\" xlink:href=\"m.swf\"/>");
  float l, t, r, b;
  small->GetRect(&l, &t, &r, &b);
  // Both sizes count as missing, the 0 and the 0.5, and each becomes 64: 100 + 64 = 164 and 50 +
  // 64 = 114.
  EXPECT_FLOAT_EQ(r, 164);
  EXPECT_FLOAT_EQ(b, 114);

  // Resource hrefs that leave the resources folder are not taken.
  Object o = Read(
      "<flash x=\"0\" y=\"0\" width=\"10\" height=\"10\" xlink:href=\"/m/quiz.swf\"><persistence>"
      "<resource id=\"a\" type=\"t\" xlink:href=\"resources\\..\\..\\etc\\passwd\"/>"
      "<resource id=\"b\" type=\"t\" xlink:href=\"/etc/passwd\"/>"
      "<resource id=\"c\" type=\"t\" xlink:href=\"other\\x.png\"/>"
      "<resource id=\"d\" type=\"t\" xlink:href=\"resources\\ok.png\"/></persistence></flash>");
  // One of the four is left: the first climbs out with "..", the second is an absolute path and
  // the third names another folder.
  ASSERT_EQ(Flash(o)->Resources().GetCount(), 1u);
  EXPECT_EQ(Flash(o)->Resources().Id(0), QStringLiteral("d"));

  // An absent width is refused, unlike a width of 0. The other two go beyond what a float can
  // hold, the last one only when the right edge is computed: 3e38 + 3e38 is more than the limit of
  // about 3.4e38.
  for (const char* refused :
       {"<flash x=\"0\" y=\"0\" height=\"10\"/>",
        "<flash x=\"0\" y=\"0\" width=\"320\" height=\"2405555555555555555555555555555555555555\"/>",
        "<flash x=\"3e38\" y=\"0\" width=\"3e38\" height=\"10\"/>"}) {
    IAnnotation4Base* missing = nullptr;
    EXPECT_NE(ParseAnnotationFromSvgText(refused, nullptr, &missing), S_OK) << refused;
    // A failed parse must leave the output pointer null, so the caller has nothing to release.
    EXPECT_EQ(missing, nullptr);
  }

  // A video carries its type and takes the player's properties as its state.
  struct Videos : CTempFileManagerFake {
    Videos() : CTempFileManagerFake(QStringLiteral("/w")) {}
    // Stands in for the import of a video: it names a player movie and returns properties built
    // from the token, so the test can follow them into the persistence text.
    HRESULT ImportVideo(const QString& token, CFilePath* player, QString* properties, const QString&) override {
      *player = CFilePath(QStringLiteral("/w/player.swf"));
      *properties = QStringLiteral("video=") + token;
      return S_OK;
    }
  } videos;
  Object video = Read(
      "<video x=\"0\" y=\"0\" width=\"320\" height=\"240\" xlink:href=\"clip.flv\" type=\"video/x-flv\"/>", &videos);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->GetKind(), ANNKIND_FLASH_VIDEO);
  EXPECT_EQ(Flash(video)->PersistenceText(), "video=clip.flv");
  const std::string written = Write(video);
  EXPECT_EQ(written.rfind("<video ", 0), 0u) << written;
  // The element keeps the href of the video itself, not the path of the player that shows it.
  EXPECT_NE(written.find("xlink:href=\"clip.flv\" type=\"video/x-flv\"><persistence><![CDATA[video=clip.flv]]>"),
            std::string::npos)
      << written;
}

TEST_F(FlashElement, SetResourcesXmlKeepsOnlyItsFiles) {
  QTemporaryDir dir;
  const QString movie = dir.path() + QStringLiteral("/quiz.swf");
  Touch(dir.path() + QStringLiteral("/resources/keep.png"));
  Touch(dir.path() + QStringLiteral("/resources/old.png"));
  Touch(dir.path() + QStringLiteral("/outside.png"));
  Object o = Read("<flash x=\"0\" y=\"0\" width=\"10\" height=\"10\" xlink:href=\"" + movie.toStdString() + "\"/>");
  // The list replaces the movie's resources and also cleans the folder: old.png is not named in it
  // and is deleted. outside.png lies outside the resources folder and must survive.
  Flash(o)->SetResourcesXml(QStringLiteral("<resource id=\"k\" type=\"image\" xlink:href=\"resources\\keep.png\"/>"));
  EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/resources/keep.png")));
  EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/resources/old.png")));
  EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/outside.png")));
  QString xml;
  Flash(o)->GetResourcesXml(&xml);
  EXPECT_EQ(xml, QStringLiteral("<resource id=\"k\" type=\"image\" xlink:href=\"resources\\keep.png\"/>"));
  QString text;
  EXPECT_TRUE(Flash(o)->GetPersistenceData(&text));
}

TEST_F(FlashElement, NarrowTextsOfOtherBytesAreWrittenAsUtf8) {
  // The bytes f8 and a9 on their own are not valid UTF-8. Each is written as one replacement
  // character, the bytes ef bf bd, so two bad bytes give two of them.
  Object o = Read(
      "<flash x=\"0\" y=\"0\" width=\"10\" height=\"10\" xlink:href=\"m.swf\">"
      "<Help xlink:href=\"h\xf8\xf8.html\"/><object><param name=\"n\" value=\"v\xa9\"/></object></flash>");
  const std::string written = Write(o);
  EXPECT_NE(written.find("<Help xlink:href=\"h\xef\xbf\xbd\xef\xbf\xbd.html\"/>"), std::string::npos) << written;
  EXPECT_NE(written.find("value=\"v\xef\xbf\xbd\"/>"), std::string::npos) << written;
  // After the first write the text is valid, so another round must change nothing.
  EXPECT_EQ(Write(Read(written)), written);
}

TEST_F(FlashElement, StartingFileAndMovieHrefs) {
  QTemporaryDir dir;
  Object o = Movie();
  CoAnnotationFlash* f = Flash(o);
  const QString file = dir.path() + QStringLiteral("/startingfile.txt");
  // An empty text writes no file at all, not even an empty one.
  f->WriteStartingFile(0, CFolderPath(dir.path()), QString());
  EXPECT_FALSE(QFile::exists(file));
  f->WriteStartingFile(0, CFolderPath(dir.path()), QStringLiteral("caf\u00e9 \u20ac"));
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The file is in the Windows-1252 code page, not UTF-8: the accented letter is the single byte
  // e9 and the euro sign 80.
  EXPECT_EQ(written.readAll(), QByteArray("caf\xe9 \x80"));
  written.close();
  f->WriteStartingFile(0, CFolderPath(dir.path()), QStringLiteral("x"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // A second write replaces the old content instead of adding to it.
  EXPECT_EQ(written.readAll(), QByteArray("x"));

  IKAVRAXMLWriter* writer = nullptr;
  ASSERT_EQ(CreateXmlStringWriter(&writer), S_OK);
  writer->StartElement("e");
  EXPECT_EQ(f->WriteMovieHref(0, writer), S_OK);
  // The overload without the leading number writes an empty href, while the one before it writes
  // the movie's own. Both go into one element only so that a single string shows the difference.
  EXPECT_EQ(f->WriteMovieHref(writer), S_OK);
  writer->EndElement("e");
  EXPECT_EQ(writer->GetString(), "<e xlink:href=\"movie.swf\" xlink:href=\"\"/>");
  // The writer is reference counted and the test owns the reference it was given.
  writer->Release();
}

TEST_F(FlashElement, SizeProbeAnswersTheHeightRead) {
  struct Case {
    const char* xml;
    bool ok;
  } cases[] = {{"<flash width=\"3\" height=\"4\"/>", true}, {"<flash width=\"3\"/>", false}};
  for (const Case& c : cases) {
    // Declared before the probe and kept alive through it, since the root element belongs to the
    // document.
    TiXmlDocument document;
    ASSERT_EQ(ParseXmlString(document, c.xml), S_OK);
    Object o = Movie();
    EXPECT_EQ(SUCCEEDED(Flash(o)->ProbeSize(GetXmlRootElement(&document))), c.ok) << c.xml;
  }
}

// The HTML export replaces the movie with a still picture taken from the container's preview.
// Without a preview nothing is written.
TEST_F(FlashElement, PictureFormOfTheExport) {
  Object o = Movie(10, 20, 30, 40);
  EXPECT_EQ(Write(o, SVGMODE_HTML), "");
  Container(o).previewWidth = 4;
  Container(o).previewHeight = 3;
  const std::string written = Write(o, SVGMODE_HTML);
  EXPECT_EQ(written.rfind("<image xmlns:xlink=\"http://www.w3.org/1999/xlink\" ", 0), 0u) << written;
  // Position and size come from the object's frame, not from the 4 by 3 preview. "iVBOR" is how
  // the signature of a PNG file begins in base64, so this also shows which picture format is
  // embedded.
  EXPECT_NE(written.find("x=\"10.00\" y=\"20.00\" width=\"30.00\" height=\"40.00\" xlink:href=\"data:;base64,iVBOR"),
            std::string::npos)
      << written;
}

}  // namespace
