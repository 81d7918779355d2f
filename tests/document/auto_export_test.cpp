// The automatic-export settings: the element written for each kind of setting, and what reading
// an element leaves (including the incomplete ones that switch the export off).
#include "document/auto_export.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QTemporaryDir>

#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"

namespace {

// Writes to a string writer, so a test can compare the element as text without a file.
std::string Written(const CAutoExportSettings& settings) {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  EXPECT_EQ(settings.WriteElement(writer.Get()), S_OK);
  return writer->GetString();
}

// The settings come in by reference with values already set, so the caller can see which of them
// the element replaced. The parsed document only has to live until ReadElement returns.
HRESULT Read(CAutoExportSettings& settings, const char* xml) {
  TiXmlDocument document;
  EXPECT_EQ(ParseXmlString(document, xml), S_OK);
  return settings.ReadElement(GetXmlRootElement(&document));
}

}  // namespace

TEST(AutoExportTest, WritesTimeTypeAndOnlyTheAttributesThatApply) {
  // The cases show when an attribute is left out: path when the folder is empty, imagewidth unless
  // the type is an image such as JPEG. Interval 0 is written as Off. Type 5 has no name and is
  // written as None, but it keeps its time of 10.
  struct Case {
    int type, interval;
    const char* folder;
    const char* expected;
  } const cases[] = {
      {kAutoExportHtml, kAutoExportOnPageChange, "", R"(<AutoExport time="OnPageChange" type="HTML"/>)"},
      {kAutoExportJpeg, 5, "/srv/out", R"(<AutoExport time="5" type="JPEG" path="/srv/out" imagewidth="800"/>)"},
      {kAutoExportNone, 0, "", R"(<AutoExport time="Off" type="None"/>)"},
      {5, 10, "", R"(<AutoExport time="10" type="None"/>)"},
      {kAutoExportPdf, 3, "/a", R"(<AutoExport time="3" type="PDF" path="/a"/>)"},
  };
  for (const Case& c : cases) {
    // Each case starts from a new object and sets no image width, so the 800 written for JPEG is
    // the default.
    CAutoExportSettings settings;
    settings.SetType(c.type);
    settings.SetInterval(c.interval);
    settings.SetFolder(QString::fromUtf8(c.folder));
    const std::string text = Written(settings);
    // The writer may close an empty element either way; compare what matters.
    std::string expected = c.expected;
    // Only the closing two characters of the expected text are exchanged, so the attributes and
    // their order are still compared exactly.
    if (text.find("/>") == std::string::npos) expected.replace(expected.size() - 2, 2, "></AutoExport>");
    EXPECT_EQ(text, expected);
  }
}

TEST(AutoExportTest, ReadingTheElement) {
  // Off sets type and interval to 0 and keeps the width. A missing or None type of export time
  // fails with interval 0 but leaves the type. A missing path or a time that is no number, such as
  // soon, succeeds with interval 0. Element and type names match in any case, and a missing
  // imagewidth becomes 800. A wrong element name changes nothing.
  struct Case {
    const char* xml;
    HRESULT result;
    int type, interval, imageWidth;
  } const cases[] = {
      {R"(<AutoExport time="Off" type="PNG" path="/x"/>)", S_OK, 0, 0, 640},
      {R"(<AutoExport time="5" type="jpeg" path="/x"/>)", S_OK, kAutoExportJpeg, 5, 800},
      {R"(<autoexport time="OnPageChange" type="GIF" path="/x" imagewidth="1024"/>)", S_OK, kAutoExportGif, -1, 1024},
      {R"(<AutoExport time="10" type="None" path="/x"/>)", E_FAIL, kAutoExportPdf, 0, 640},
      {R"(<AutoExport type="HTML" path="/x"/>)", E_FAIL, kAutoExportPdf, 0, 640},
      {R"(<AutoExport time="7" type="HTML"/>)", S_OK, kAutoExportHtml, 0, 800},
      {R"(<AutoExport time="soon" type="HTML" path="/x"/>)", S_OK, kAutoExportHtml, 0, 800},
      {R"(<Settings time="5" type="HTML" path="/x"/>)", E_INVALIDARG, kAutoExportPdf, 9, 640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    CAutoExportSettings settings;
    // The starting values, PDF, 9 and 640, differ from the defaults seen in the results, so a
    // value that was left alone can be told from one that was reset.
    settings.SetType(kAutoExportPdf);
    settings.SetInterval(9);
    settings.SetImageWidth(640);
    EXPECT_EQ(Read(settings, c.xml), c.result);
    EXPECT_EQ(settings.GetType(), c.type);
    EXPECT_EQ(settings.GetInterval(), c.interval);
    EXPECT_EQ(settings.GetImageWidth(), c.imageWidth);
  }
}

TEST(AutoExportTest, TheFileReadsBackAsWritten) {
  QTemporaryDir dir;
  const CFilePath path(dir.filePath(QStringLiteral("settings.xml")));
  CAutoExportSettings written;
  EXPECT_TRUE(written.SetType(kAutoExportPng));
  // SetType returns whether the type changed, so setting PNG a second time gives false.
  EXPECT_FALSE(written.SetType(kAutoExportPng));
  written.SetInterval(15);
  written.SetImageWidth(1200);
  // The blanks and the umlaut check that the path survives the encoding of the file.
  written.SetFolder(QStringLiteral("/home/teacher/Exporte für Klasse 5"));
  ASSERT_EQ(written.WriteFile(path), S_OK);

  // A new object is used for reading, so the values can only come from the file.
  CAutoExportSettings read;
  ASSERT_EQ(read.ReadFile(path), S_OK);
  EXPECT_EQ(read.GetType(), kAutoExportPng);
  EXPECT_EQ(read.GetInterval(), 15);
  EXPECT_EQ(read.GetImageWidth(), 1200);
  EXPECT_EQ(read.GetFolder(), written.GetFolder());
  // A file that does not exist must not be reported as read.
  EXPECT_NE(read.ReadFile(CFilePath(dir.filePath(QStringLiteral("none.xml")))), S_OK);
}
