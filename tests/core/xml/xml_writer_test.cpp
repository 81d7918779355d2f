/*
 * Checks the XML writer by making short series of calls and comparing the exact text they produce,
 * in memory, in plain files and in compressed files, and checks Base64 encoding beside it. Table
 * tests run each case through Written, which gives the calls a new string writer and takes its
 * text at the end. A start tag stays open after StartElement until content or the end tag follows,
 * so attributes have to be written before any content. File tests drop their writer before they
 * read the file back. Parsed elements are also copied out as text and read in again.
 */
#include "core/xml/xml_writer.h"

#include <gtest/gtest.h>
#include <tinyxml.h>
#include <zlib.h>

#include <QProcess>
#include <QStandardPaths>
#include <clocale>
#include <functional>

#include "core/files/temp_files.h"
#include "core/xml/xml_reader.h"
#include "support/environment.h"
#include "tests/core/files/file_helpers.h"

namespace {

using namespace files_test;
using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;


// What a string writer holds after the calls.
std::string Written(const std::function<void(IKAVRAXMLWriter&)>& calls) {
  CComPtr<IKAVRAXMLWriter> writer;
  EXPECT_EQ(CreateXmlStringWriter(&writer), S_OK);
  calls(*writer);
  return writer->GetString();
}

// Switches the process to a comma-decimal locale for one test.
class CCommaLocale {
 public:
  // The old name is copied in the initializer, before the body switches the locale. Where
  // de_DE.UTF-8 is not installed the call changes nothing, and the expected texts are the same.
  CCommaLocale() : m_old(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, "de_DE.UTF-8"); }
  // Restoring in the destructor also covers a test that leaves early through an ASSERT.
  ~CCommaLocale() { std::setlocale(LC_ALL, m_old.c_str()); }

 private:
  std::string m_old;
};

TEST(XmlWriter, ElementsTable) {
  struct Case {
    const char* name;
    std::function<void(IKAVRAXMLWriter&)> calls;
    std::string text;
  } cases[] = {
      {"empty element",
       [](IKAVRAXMLWriter& w) {
         w.StartElement("a");
         w.EndElement("a");
       },
       "<a/>"},
      {"empty text",
       [](IKAVRAXMLWriter& w) {
         w.StartElement("a");
         // Even an empty text closes the start tag, which is why this gives "<a></a>" and the case
         // before it "<a/>".
         w.WriteText("");
         w.EndElement("a");
       },
       "<a></a>"},
      {"nested",
       [](IKAVRAXMLWriter& w) {
         w.StartElement("a");
         w.StartElement("b");
         w.EndElement("b");
         w.EndElement("a");
       },
       "<a><b/></a>"},
      {"declaration and attributes",
       [](IKAVRAXMLWriter& w) {
         w.WriteDeclaration();
         w.StartElement("svg");
         w.WriteAttribute("id", "p1");
         w.WriteIntAttribute("width", -800);
         w.WriteBoolAttribute("locked", true);
         w.WriteElementText("title", "A & B");
         w.EndElement("svg");
       },
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><svg id="p1" width="-800" locked="1"><title>A &amp; B</title></svg>)"},
      {"raw inside the start tag",
       [](IKAVRAXMLWriter& w) {
         w.StartElement("g");
         // WriteRaw puts its bytes into the still open start tag, where they serve as an
         // attribute. WriteRawText closes the tag first, so its bytes become content. Exchanging
         // the two would break the markup.
         w.WriteRaw(" x=\"1\"");
         w.WriteRawText("<raw/>");
         w.EndElement("g");
       },
       R"(<g x="1"><raw/></g>)"},
      {"five escapes",
       [](IKAVRAXMLWriter& w) {
         w.StartElement("t");
         // Both kinds of quotes are escaped, the tab stays and the byte 01 is dropped.
         w.WriteAttribute("v", "\"it's\" <a> & \xc3\xa9\t\x01");
         // Input is taken as plain text, so an entity that is already escaped gets its "&" escaped
         // again.
         w.WriteAttribute("amp", "&amp;");
         w.EndElement("t");
       },
       "<t v=\"&quot;it&apos;s&quot; &lt;a&gt; &amp; \xc3\xa9\t\" amp=\"&amp;amp;\"/>"},
      {"attribute parts",
       [](IKAVRAXMLWriter& w) {
         w.StartElement("a");
         // The parts are escaped and joined into one value, up to the first null: "x", null, "z"
         // gives only "x", and the "z" behind the null is ignored.
         w.WriteAttributeParts("p", "x<", "y", "z");
         w.WriteAttributeParts("q", "x", nullptr, "z");
         w.WriteAttributeParts("r", "x", "y", nullptr);
         w.WriteAttributeW("w", u"\u00e9\u4e2d"_qs);
         w.EndElement("a");
       },
       "<a p=\"x&lt;yz\" q=\"x\" r=\"xy\" w=\"\xc3\xa9\xe4\xb8\xad\"/>"},
      {"cdata",
       [](IKAVRAXMLWriter& w) {
         w.StartElement("a");
         w.WriteCData("<b>");
         // Readers do not decode entities inside CDATA, so the escaped form reads back as
         // "&lt;b&gt;" and needs decoding once more by whoever uses it.
         w.WriteCDataEscaped("<b>");
         w.EndElement("a");
       },
       "<a><![CDATA[<b>]]><![CDATA[&lt;b&gt;]]></a>"},
      {"raw element", [](IKAVRAXMLWriter& w) { w.WriteElementRaw("s", "<i/>"); }, "<s><i/></s>"},
      {"pending start tag handed over unclosed",
       [](IKAVRAXMLWriter& w) {
         // GetString adds nothing of its own: the start tag comes out without its ">".
         w.StartElement("a");
         w.WriteAttribute("k", "v");
       },
       R"(<a k="v")"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.calls), c.text) << c.name;
}

TEST(XmlWriter, TypedAttributesTable) {
  // Under a decimal comma, a float formatted by the locale would come out as "2,50" and fail the
  // table.
  CCommaLocale locale;
  struct Case {
    // The calls run without StartElement, so the result is just the attribute with its leading
    // blank.
    std::function<void(IKAVRAXMLWriter&)> write;
    // Colours hold red in the lowest byte: 0x7F00ABCD is red CD, green AB, blue 00 and gives
    // "#cdab00", with the top byte ignored. Every negative value tried is written as "none". An
    // empty list writes no attribute at all, whereas empty Base64 data still writes its prefix.
    std::string text;
  } cases[] = {
      {[](IKAVRAXMLWriter& w) { w.WriteFloatAttribute("f", 2.5f); }, R"( f="2.50")"},
      {[](IKAVRAXMLWriter& w) { w.WriteFloatAttribute("f", -1.0f); }, R"( f="-1.00")"},
      {[](IKAVRAXMLWriter& w) { w.WriteFloatAttribute("f", 1234.567f); }, R"( f="1234.57")"},
      {[](IKAVRAXMLWriter& w) { w.WriteColorAttribute("c", RGB(0x33, 0x22, 0x11)); }, R"( c="#332211")"},
      {[](IKAVRAXMLWriter& w) { w.WriteColorAttribute("c", 0x7F00ABCD); }, R"( c="#cdab00")"},
      {[](IKAVRAXMLWriter& w) { w.WriteColorAttribute("c", -1); }, R"( c="none")"},
      {[](IKAVRAXMLWriter& w) { w.WriteColorAttribute("c", -2); }, R"( c="none")"},
      {[](IKAVRAXMLWriter& w) { w.WriteListAttribute("l", {}); }, ""},
      {[](IKAVRAXMLWriter& w) { w.WriteListAttribute("l", {"a"}); }, R"( l="a")"},
      {[](IKAVRAXMLWriter& w) { w.WriteListAttribute("l", {"a", "", "c&"}); }, R"( l="a,,c&amp;")"},
      {[](IKAVRAXMLWriter& w) { w.WriteBase64Attribute("d", "", 0); }, R"( d="data:;base64,")"},
      {[](IKAVRAXMLWriter& w) { w.WriteBase64Attribute("d", "\xff", 1); }, R"( d="data:;base64,/w==")"},
      {[](IKAVRAXMLWriter& w) { w.WriteBoolAttribute("b", false); }, R"( b="0")"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.write), c.text);
}

TEST(XmlWriter, DeclarationIsFiftyFiveBytes) {
  // The test for left-out characters cuts the declaration off by this number, so the two have to
  // change together.
  EXPECT_EQ(Written([](IKAVRAXMLWriter& w) { w.WriteDeclaration(); }).size(), 55u);
}

TEST(XmlWriter, CopiesParsedElements) {
  TiXmlDocument document;
  ASSERT_EQ(ParseXmlString(document,
                           "<?xml version=\"1.0\"?><g id=\"a&amp;b\" x=\"1\"><!-- note -->"
                           "<persistence>state &lt;1&gt;</persistence><text>x &lt; y<i/>later</text>"
                           "<persistence><![CDATA[a]]>]]&gt;</persistence></g>"),
            S_OK);
  std::string text;
  // The copy is not complete: the comment is gone, and so is text that follows an element's first
  // child, such as "later" and the "]]>" behind the CDATA section. Text of persistence elements is
  // written as CDATA, other text escaped.
  EXPECT_EQ(XmlElementToString(GetXmlRootElement(&document), text), S_OK);
  EXPECT_EQ(text,
            "<g id=\"a&amp;b\" x=\"1\"><persistence><![CDATA[state <1>]]></persistence>"
            "<text>x &lt; y<i/></text><persistence><![CDATA[a]]></persistence></g>");

  // A text that holds the end of a CDATA section is written escaped, so it reads back whole.
  TiXmlDocument tricky;
  ASSERT_EQ(ParseXmlString(tricky, "<persistence>x]]&gt;&lt;y/&gt;</persistence>"), S_OK);
  ASSERT_EQ(XmlElementToString(GetXmlRootElement(&tricky), text), S_OK);
  EXPECT_EQ(text, "<persistence>x]]&gt;&lt;y/&gt;</persistence>");
  // Reading the result back shows that the value survives whole, which comparing the written text
  // alone would not prove.
  TiXmlDocument back;
  ASSERT_EQ(ParseXmlString(back, text), S_OK);
  std::string value;
  ASSERT_EQ(GetXmlElementTextA(GetXmlRootElement(&back), value), S_OK);
  EXPECT_EQ(value, "x]]><y/>");

  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  EXPECT_EQ(writer->WriteXmlElement(nullptr), E_INVALIDARG);
}

// Characters XML 1.0 cannot hold in any form are left out of escaped text, so other readers
// accept our pages; tab, line feed and carriage return stay.
TEST(XmlWriter, LeavesOutCharactersXmlCannotHold) {
  const std::string text = Written([](IKAVRAXMLWriter& w) {
    w.WriteDeclaration();
    w.StartElement("a");
    // EF BF BF is U+FFFF, which XML 1.0 excludes, while 7F is allowed and has to stay.
    w.WriteAttribute("v", "x\x0By\x01\x7F\tz\xEF\xBF\xBF");
    // The literal is split because a hex escape takes all hex digits that follow: "\x0C2" would be
    // one escape and not a form feed before a 2. U+FFFE is dropped here, but its neighbour U+FFFD
    // is a valid character and stays.
    w.WriteText(
        "1\x0C"
        "2\x1B\r\n3\xEF\xBF\xBE&\xEF\xBF\xBD");
    w.EndElement("a");
  });
  EXPECT_EQ(text.substr(55), "<a v=\"xy\x7F\tz\">12\r\n3&amp;\xEF\xBF\xBD</a>");

  const std::string path = MakeTempFolder() + "/page.svg";
  WriteFile(path, text);
  // The skip comes after the text comparison, so a machine without xmllint still checks the exact
  // output.
  if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) GTEST_SKIP() << "xmllint is missing";
  EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QString::fromStdString(path)}), 0);
}

TEST(XmlWriter, StringWriterStartsAfreshAfterHandingOver) {
  CComPtr<IKAVRAXMLWriter> writer;
  ASSERT_EQ(CreateXmlStringWriter(&writer), S_OK);
  writer->WriteElementText("a", "1");
  EXPECT_EQ(writer->GetString(), "<a>1</a>");
  // GetString hands the text over and leaves the writer empty, so a second call has nothing to
  // give and the next element starts a new text.
  EXPECT_EQ(writer->GetString(), "");
  writer->WriteElementText("b", "2");
  EXPECT_EQ(writer->GetString(), "<b>2</b>");
  // An address that no object has serves as a marker: the refused QueryInterface must leave the
  // pointer as it was.
  void* other = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(writer->QueryInterface(IID_IUnknown, &other), E_NOTIMPL);
  EXPECT_EQ(other, reinterpret_cast<void*>(0x1));
  // The smart pointer holds the first reference, so AddRef gives 2. The Release below has to
  // balance it, or the writer would outlive its pointer.
  EXPECT_EQ(writer->AddRef(), 2u);
  EXPECT_EQ(writer->Release(), 1u);
}

TEST(XmlWriter, FileWriters) {
  std::string dir = MakeTempFolder();
  std::string path = dir + "/page1.svg";
  CComPtr<IKAVRAXMLWriter> writer;
  ASSERT_EQ(CreateXmlFileWriter(P(path), &writer), S_OK);
  writer->WriteDeclaration();
  writer->WriteElementText("svg", "\xc3\xa9");
  // A file writer keeps no text to hand over; GetString gives an empty string.
  EXPECT_EQ(writer->GetString(), "");
  // This drops the only reference and so ends the writer before its file is read.
  writer = nullptr;
  EXPECT_EQ(ReadFile(path), std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "<svg>\xc3\xa9</svg>");

  // Unlike QueryInterface above, a failed create call overwrites the marker with null.
  IKAVRAXMLWriter* failed = reinterpret_cast<IKAVRAXMLWriter*>(0x1);
  EXPECT_EQ(CreateXmlFileWriter(CFilePath(), &failed), E_FAIL);
  EXPECT_EQ(failed, nullptr);
  EXPECT_EQ(CreateXmlFileWriter(P(dir + "/missing/x.svg"), &failed), E_FAIL);
  EXPECT_EQ(CreateCompressedXmlFileWriter(P(dir + "/missing/x.svg"), &failed), E_FAIL);

  std::string compressed = dir + "/page2.svg";
  ASSERT_EQ(CreateCompressedXmlFileWriter(P(compressed), &writer), S_OK);
  writer->WriteElementText("svg", "compressed");
  writer = nullptr;
  std::string out(100, '\0');
  // Goes in as the room in the buffer and comes back as the number of bytes unpacked, which is why
  // only that much is compared. uncompress expects a zlib stream, so the file carries no gzip
  // header.
  uLongf size = 100;
  std::string stored = ReadFile(compressed);
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(stored.data()),
                       static_cast<uLong>(stored.size())),
            Z_OK);
  EXPECT_EQ(out.substr(0, size), "<svg>compressed</svg>");
}

TEST(XmlWriter, RawTextFromFilesEndsEachPieceAtItsFirstZero) {
  std::string dir = MakeTempFolder();
  std::string big(5000, 'x');
  big[10] = '\0';
  std::string file = WriteFile(dir + "/fragment.xml", big);
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  writer->StartElement("a");
  EXPECT_EQ(writer->WriteRawTextFromFile(P(file)), S_FALSE);
  // The file is read in pieces of 4096 bytes, and a zero ends only its own piece. The first gives
  // the 10 characters before the zero, the second its full 5000 - 4096 = 904, so text after a zero
  // is lost only up to the next piece.
  EXPECT_EQ(writer->GetString(), "<a>" + std::string(10, 'x') + std::string(5000 - 4096, 'x'));
  EXPECT_EQ(writer->WriteRawTextFromFile(P(dir + "/missing")), E_FAIL);
}

TEST(Base64Encoding, Rfc4648) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xfb\xff", "+/8="}};
  for (const Case& c : cases) EXPECT_EQ(Base64EncodeWithPrefix(c.bytes.data(), c.bytes.size(), ""), c.text);
  char buffer[8];
  size_t length = 0;
  // Four bytes need two groups, so 8 characters. With room for 7 the call fails but still reports
  // the 8, which lets a caller size the buffer and try again.
  EXPECT_FALSE(Base64Encode("foob", 4, buffer, 7, &length));
  EXPECT_EQ(length, 8u);
  // Exactly 8 is enough, as no terminating zero is written, and the length pointer may be null.
  EXPECT_TRUE(Base64Encode("foob", 4, buffer, 8, nullptr));
  EXPECT_EQ(std::string(buffer, 8), "Zm9vYg==");

  std::string dir = MakeTempFolder();
  std::string text;
  EXPECT_EQ(ReadFileAsBase64(P(WriteFile(dir + "/a.bin", "foo")), text, "data:;base64,"), S_OK);
  EXPECT_EQ(text, "data:;base64,Zm9v");
  EXPECT_EQ(ReadFileAsBase64(P(dir + "/missing"), text, ""), E_INVALIDARG);
  for (char c : std::string("&'\"<>")) EXPECT_TRUE(IsXmlSpecialChar(c));
  EXPECT_FALSE(IsXmlSpecialChar('a'));
}

}  // namespace
