// Legacy binary records read from their byte layouts and written as legacy XML elements.
#include <gtest/gtest.h>

#include "Source/Components/PGRFileConverter/legacy_document_reader.h"
#include "Source/Components/PGRFileConverter/legacy_records.h"
#include "core/xml/xml_writer.h"
#include "tests/Source/Components/PGRFileConverter/converter_fixtures.h"

namespace {

using namespace converter_test;

// The element a record list of one record writes; "(failed: code)" when reading or writing fails.
std::string Written(const std::string& record) {
  // Wraps the record in a list of one, so it takes the same reading path as a page's annotations.
  CLegacyValueReader stream(AnnotationList({record}));
  CLegacyRecordList records;
  HRESULT hr = ReadAnnotationList(stream, records);
  // The list may hold a null entry, which must not reach Write.
  if (FAILED(hr) || records.size() != 1 || !records[0]) return "(failed: read)";
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  hr = records[0]->Write(writer);
  return FAILED(hr) ? "(failed: write)" : writer->GetString();
}

// The numbers follow from the fixtures. The rectangle 10,20 to 110,70 of width 0 is drawn with
// width 1 and drawn in by half of it, giving 10.50 to 109.50. The ellipse of width 2 has radii
// (100 - 2) / 2 = 49 and (50 - 2) / 2 = 24. Ink from a 100 x 50 source fits its bounds at scale 1,
// so its far point lands on 110,60; without a source extent both points stay at the offset 10,10.
TEST(LegacyRecords, EachKindWritesItsElement) {
  const struct {
    const char* name;
    std::string record;
    std::vector<std::string> contains;
  } cases[] = {
      {"a line of width 0 and another mode",
       LineRecord(0, 5),
       {"<line x1=\"1.00\" y1=\"2.00\" x2=\"3.00\" y2=\"4.00\"", "stroke=\"#0000ff\"", "stroke-width=\"1\"",
        "opacity=\"0.50\""}},
      {"a filled rectangle of width 0",
       ShapeRecord(kRectangle, true, 0),
       {"<polygon points=\"10.50,20.50 109.50,20.50 109.50,69.50 10.50,69.50 \"", "fill=\"#00ff00\"",
        "stroke-width=\"1\""}},
      {"an unfilled ellipse",
       ShapeRecord(kEllipse, false, 2),
       {"<ellipse cx=\"60.00\" cy=\"45.00\" rx=\"49.00\" ry=\"24.00\"", "fill=\"none\""}},
      {"ink scaled from its source", InkRecord(10, 10, 110, 60, 100, 50), {"points=\"10.0,10.0 110.0,60.0 \""}},
      {"ink of a source without extent keeps its offsets",
       InkRecord(10, 10, 110, 60, 0, 0),
       {"points=\"10.0,10.0 10.0,10.0 \""}},
      {"text of two sizes",
       TextRecord("a\r\n\r\nb", 20, 25),
       {"font-size=\"23pt\"", "class=\"hardbreak\"", ">a\n</tspan>", "y=\"56\"", ">b</tspan>", "fill=\"#FF0000\"",
        "font-weight=\"bold\""}},
      {"an uncompressed picture", RasterRecord(), {"<image", "xlink:href=\"data:;base64,iVBOR"}},
  };
  for (const auto& c : cases) {
    const std::string xml = Written(c.record);
    // Each fragment is searched for by itself, so their order in the element is not checked.
    for (const std::string& part : c.contains)
      EXPECT_NE(xml.find(part), std::string::npos) << c.name << ": " << part << "\n" << xml;
  }
  // The counterpart of the first case: with mode 13 the attribute must be absent altogether.
  EXPECT_EQ(Written(LineRecord(2, 13)).find("opacity"), std::string::npos);
}

TEST(LegacyRecords, TextLinesAndSizes) {
  // The mean of 20 and 25 is 22.5 and rounds up to 23.
  EXPECT_EQ(LegacyFontSize(20, 25), 23);
  EXPECT_EQ(LegacyFontSize(18, 18), 18);
  // A final line end closes the last line and does not add an empty one.
  EXPECT_EQ(SplitTextLines(QStringLiteral("a\r\n\r\nb\r\n")), (std::vector<QString>{"a", "", "b"}));
  // Empty lines become line feeds on a neighbouring paragraph: the one before "a" goes in front of
  // it, the one after goes behind it.
  EXPECT_EQ(GroupTextParagraphs({"", "a", "", "b"}), (std::vector<QString>{"\na\n", "b"}));
}

// One bad record must fail the whole list with E_UNEXPECTED. The cases are a false count, a class
// identifier the reader does not know, ink cut right after its colour, and a picture with 23 of
// its 56 bytes left.
TEST(LegacyRecords, DamagedListsFailAsAWhole) {
  Bytes lying;
  lying.Word(0).Word(50000);  // more records than the stream could hold
  const std::string cases[] = {
      lying.data,
      AnnotationList({Bytes().Guid("{55925073-66BE-11D1-8FBF-006097C2B190}").data}),
      AnnotationList({InkRecord(0, 0, 10, 10, 10, 10).substr(0, 40)}),
      AnnotationList({RasterRecord().substr(0, 60)}),
  };
  for (const std::string& bytes : cases) {
    CLegacyValueReader stream(bytes);
    CLegacyRecordList records;
    EXPECT_EQ(ReadAnnotationList(stream, records), E_UNEXPECTED);
  }
}

// A line inside groups nested the given number of levels deep.
std::string NestedGroups(int levels) {
  // Built from the inside out: each pass wraps the record so far in a group holding a list of one,
  // and 0 levels return the bare line.
  std::string record = LineRecord(1, 13);
  for (int i = 0; i < levels; ++i) {
    record =
        Bytes().Guid("{6780BF83-6740-11D1-8FC0-006097C2B190}").Base(0, 0, 10, 10).Raw(AnnotationList({record})).data;
  }
  return record;
}

TEST(LegacyRecords, GroupsNestedTooDeepFailTheListNotDropTheirContent) {
  // The limit itself is still allowed; one level more is the first to fail.
  EXPECT_NE(Written(NestedGroups(kMaxGroupDepth)).find("<line"), std::string::npos);
  for (const int levels : {kMaxGroupDepth + 1, kMaxGroupDepth + 40}) {
    SCOPED_TRACE(levels);
    // A readable line comes first, so the test shows that the list fails even though part of it
    // could be kept.
    CLegacyValueReader stream(AnnotationList({LineRecord(1, 13), NestedGroups(levels)}));
    CLegacyRecordList records;
    // The reader's message goes to standard output; capture has to start before the call and ends
    // when the text is fetched.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReadAnnotationList(stream, records), kGroupsNestedTooDeep);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("nested more than 64 deep"), std::string::npos);
  }
}

// Runs a whole conversion on disk: the streams become a compound file, the reader turns it into
// legacy XML, and the test gets the text and the result code.
class LegacyDocuments : public ::testing::Test {
 protected:
  std::string Convert(const Streams& streams, HRESULT* result) {
    // Both paths are the same for each call within a test, so a later conversion works over the
    // files of an earlier one.
    const std::string source = folder + "/document.pgr", target = folder + "/document.vqk";
    EXPECT_TRUE(WriteCompoundFile(source, streams));
    CLegacyDocumentReader reader;
    *result = reader.Convert(CFilePath(QString::fromStdString(source)), CFilePath(QString::fromStdString(target)));
    return testing_support::ReadFile(target);
  }
  const std::string folder = testing_support::MakeTempFolder("binary");
};

TEST_F(LegacyDocuments, VersionsPagesAndMissingStorages) {
  HRESULT hr;
  Streams streams = LegacyDocument({{3, "", {}, {}, false}, {4, "Two", {LineRecord(1, 13)}, {}}});
  streams.erase("P3/PAGEINFO2");
  // Replaces the fixture's list with three identifiers, the middle one without a storage.
  streams["PAGELISTINFO"] = Bytes().Long(3).Long(0).Long(3).Long(99).Long(4).data;  // P99 does not exist
  const std::string xml = Convert(streams, &hr);
  EXPECT_EQ(hr, S_OK);
  // Page 3 has no PAGEINFO2 and no annotations, so it must appear as an empty element of the
  // default size.
  EXPECT_NE(xml.find("<svg width=\"800\" height=\"600\"/>"), std::string::npos) << xml;
  // Page 4 stands after the missing one, so its title proves that reading went on.
  EXPECT_NE(xml.find("<title>Two</title>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<rect"), std::string::npos) << "a white page has no colour rectangle";

  // Version 4 is accepted above; 5 must be refused.
  Convert(LegacyDocument({}, 5), &hr);
  EXPECT_EQ(hr, E_FAIL);
  // Nesting that is too deep fails the document with its own code, although the page also holds a
  // readable line.
  Convert(LegacyDocument({{3, "Deep", {LineRecord(1, 13), NestedGroups(kMaxGroupDepth + 1)}, {}}}), &hr);
  EXPECT_EQ(hr, kGroupsNestedTooDeep);
  Streams withoutVersion = LegacyDocument({});
  withoutVersion.erase("KAVRAPAGORA");
  Convert(withoutVersion, &hr);
  // Any failure code will do here, as failing HRESULT values are negative.
  EXPECT_LT(hr, 0);
}

// The bytes 3F 3A E0 85 read as the long 0x3A3F85E0. Swapping the bytes within each word gives
// another number, and three bytes are too few for a long; both must count as not refused.
TEST_F(LegacyDocuments, TheRefusedFormatIsKnownByItsFirstLong) {
  const struct {
    const char* name;
    std::string bytes;
    bool refused;
  } cases[] = {
      {"the 1.1 format's bytes", std::string("\x3F\x3A\xE0\x85rest", 8), true},
      {"its words high byte first", std::string("\x3A\x3F\x85\xE0", 4), false},
      {"three of its bytes", std::string("\x3F\x3A\xE0", 3), false},
  };
  for (const auto& c : cases) {
    const std::string path = testing_support::WriteFile(folder + "/old.pgr", c.bytes);
    EXPECT_EQ(IsVersion11Document(CFilePath(QString::fromStdString(path))), c.refused) << c.name;
  }
  // A file that cannot be opened is reported as not being of this format, not as an error.
  EXPECT_FALSE(IsVersion11Document(CFilePath(QString::fromStdString(folder + "/missing.pgr"))));
}

}  // namespace
