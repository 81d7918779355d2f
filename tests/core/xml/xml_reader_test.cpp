/*
 * Checks how XML text and files become a TinyXML tree, how elements, texts and typed attributes
 * are taken from it, and how Base64 text is decoded to memory and to files. Most tests parse a
 * short text, go from the root to an element and compare both the HRESULT and the output argument.
 * Outputs are often preset to a marker such as "kept" or 99, which shows whether a failing call
 * touched them. The later tests measure raw text with XmlNestingDepth and XmlParseCost and hold
 * the figures against what the parser accepts or builds.
 */
#include "core/xml/xml_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <utility>
#include <vector>

#include "core/files/file_system.h"
#include "support/environment.h"
#include "tests/core/files/file_helpers.h"

namespace {

using namespace files_test;
using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;


// One parsed element with the attributes given as XML text.
class CElement {
 public:
  // The attributes go into the text unchanged, so callers escape them as in a file. A failed parse
  // is recorded by EXPECT, since the ASSERT macros return from the function and cannot be used in
  // a constructor.
  explicit CElement(const std::string& attributes) {
    EXPECT_EQ(ParseXmlString(m_document, "<e " + attributes + "/>"), S_OK);
  }
  const TiXmlElement* Get() { return GetXmlRootElement(&m_document); }

 private:
  // Owns the tree that Get points into, so a pointer from Get must not outlive this object.
  TiXmlDocument m_document;
};

TEST(XmlReading, ParsingAndLoading) {
  TiXmlDocument document;
  EXPECT_EQ(ParseXmlString(document, "<a>  two  blanks <b/></a>"), S_OK);
  std::string text;
  // White space is kept, not condensed.
  EXPECT_EQ(GetXmlElementTextA(GetXmlRootElement(&document), text), S_OK);
  // The text stops at the first child element, and the blanks at both ends and in the middle are
  // all still there.
  EXPECT_EQ(text, "  two  blanks ");
  EXPECT_EQ(ParseXmlString(document, "<a><b></a>"), E_INVALIDARG);
  EXPECT_EQ(ParseXmlString(document, ""), E_INVALIDARG);
  EXPECT_EQ(ParseXmlString(document, "<second/>"), S_OK);  // a document is emptied first
  EXPECT_EQ(GetXmlRootElement(&document)->ValueStr(), "second");
  EXPECT_EQ(GetXmlRootElement(static_cast<TiXmlDocument*>(nullptr)), nullptr);

  std::string dir = MakeTempFolder();
  // The length 19 carries the zero byte into the file: 9 bytes of XML, the zero, 8 letters and the
  // literal's own terminator. Loading succeeds because the text ends at the first zero; the rest
  // would be text behind the root.
  EXPECT_EQ(LoadXmlFile(document, P(WriteFile(dir + "/m.xml", std::string("<m>\xc3\xa9</m>\0trailing", 19)))), S_OK);
  QString wide;
  EXPECT_EQ(GetXmlElementTextW(GetXmlRootElement(&document), wide), S_OK);
  // The two bytes C3 A9 have to arrive as the single character U+00E9, so the wide getter decodes
  // UTF-8.
  EXPECT_EQ(wide, u"\u00e9"_qs);
  EXPECT_EQ(LoadXmlFile(document, P(dir + "/missing.xml")), E_INVALIDARG);
  EXPECT_EQ(LoadXmlFile(document, P(WriteFile(dir + "/bad.xml", "<m>"))), E_INVALIDARG);
}

TEST(XmlReading, ElementsAndSelection) {
  TiXmlDocument document;
  ASSERT_EQ(ParseXmlString(document, "<r><a><b i=\"1\"/><b i=\"2\"/></a><c><b i=\"x\"/></c>text<a><b i=\"3\"/></a></r>"), S_OK);
  TiXmlElement* root = GetXmlRootElement(&document);
  // The list goes in holding the root and comes out holding only the matches. From the root,
  // "/a/b" enters both a elements and yields i = 1, 2, 3 in document order, while the b below c is
  // passed over.
  std::vector<TiXmlElement*> found = {root};
  EXPECT_EQ(SelectXmlElements(root, found, "/a/b"), S_OK);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_STREQ(found[0]->Attribute("i"), "1");
  EXPECT_STREQ(found[1]->Attribute("i"), "2");
  EXPECT_STREQ(found[2]->Attribute("i"), "3");
  // The list still holds the three b elements of the last call. The search starts at the root
  // argument all the same and replaces them.
  EXPECT_EQ(SelectXmlElements(root, found, "x/c"), S_OK);  // the text before the first "/" is ignored
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->ValueStr(), "c");
  EXPECT_EQ(SelectXmlElements(root, found, "/A"), S_OK);  // names compare exactly
  // Finding nothing is a success with an empty list, so callers have to look at the list and not
  // just at the result.
  EXPECT_TRUE(found.empty());
  found = {root};
  // A path without any "/" is an error, and here the list keeps its old entry, unlike after a
  // search without matches.
  EXPECT_EQ(SelectXmlElements(root, found, "a"), E_INVALIDARG);
  EXPECT_EQ(found.size(), 1u);

  // The null entry put in beforehand has to vanish: the result is exactly a, c and a, without the
  // text node between them.
  std::vector<TiXmlElement*> children = {nullptr};
  EXPECT_EQ(GetXmlChildElements(root, children), S_OK);
  EXPECT_EQ(children.size(), 3u);
  // A null parent is an error but still empties the list, so no children of an earlier call remain
  // in it.
  EXPECT_EQ(GetXmlChildElements(nullptr, children), E_INVALIDARG);
  EXPECT_TRUE(children.empty());
  ASSERT_NE(GetXmlChildElement(root, "c"), nullptr);
  EXPECT_EQ(GetXmlChildElement(root, "c")->ValueStr(), "c");
  EXPECT_EQ(GetXmlChildElement(root, "missing"), nullptr);
  EXPECT_EQ(GetXmlChildElement(static_cast<TiXmlElement*>(nullptr), "c"), nullptr);

  std::vector<const TiXmlAttribute*> attributes;
  CElement element("z=\"1\" a=\"2\"");
  EXPECT_EQ(GetXmlAttributes(element.Get(), attributes), S_OK);
  EXPECT_EQ(GetXmlAttributes(element.Get(), attributes), S_OK);  // appended, not emptied
  // Two calls with two attributes each make four entries, in the order of the text: z comes before
  // a, so nothing is sorted.
  ASSERT_EQ(attributes.size(), 4u);
  EXPECT_STREQ(attributes[0]->Name(), "z");
  EXPECT_STREQ(attributes[1]->Name(), "a");
  EXPECT_EQ(GetXmlAttributes(nullptr, attributes), E_INVALIDARG);

  std::string name;
  EXPECT_EQ(GetXmlElementName(root, name), S_OK);
  EXPECT_EQ(name, "r");
  EXPECT_EQ(GetXmlElementName(nullptr, name), E_INVALIDARG);
}

TEST(XmlReading, ElementTexts) {
  TiXmlDocument document;
  ASSERT_EQ(ParseXmlString(document, "<r><empty/><child><x/>after</child><t>a &amp; b</t></r>"), S_OK);
  TiXmlElement* root = GetXmlRootElement(&document);
  std::string text = "kept";
  QString wide = u"kept"_qs;
  // The narrow and wide getters differ on an element without text: the narrow one fails, the wide
  // one reports S_OK. Both leave the output as it was, so a caller of the wide one cannot tell
  // from the result that nothing was read.
  EXPECT_EQ(GetXmlElementTextA(GetXmlChildElement(root, "empty"), text), E_INVALIDARG);
  EXPECT_EQ(GetXmlTextChildA(GetXmlChildElement(root, "empty"), text), E_INVALIDARG);
  EXPECT_EQ(GetXmlElementTextW(GetXmlChildElement(root, "empty"), wide), S_OK);
  EXPECT_EQ(wide, u"kept"_qs);
  // Only text that comes first counts. Here x is the first child, so "after" is not found.
  EXPECT_EQ(GetXmlElementTextA(GetXmlChildElement(root, "child"), text), E_INVALIDARG);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(GetXmlElementTextA(GetXmlChildElement(root, "t"), text), S_OK);
  EXPECT_EQ(text, "a & b");
  EXPECT_EQ(GetXmlElementTextA(nullptr, text), E_INVALIDARG);
  EXPECT_EQ(GetXmlElementTextW(nullptr, wide), E_INVALIDARG);
}

TEST(XmlReading, TypedAttributesTable) {
  // Also under a comma-decimal locale: "." stays the decimal separator.
  std::string oldLocale = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  CElement e(
      "i=\"12px\" n=\"abc\" neg=\" -7\" f=\"2.75\" fc=\"2,75\" red=\"#ff0000\" mixed=\"#00FF80\" none=\"none\" "
      "None=\"None\" short=\"#f\" empty=\"\" b=\"2\" z=\"0\" s=\"caf&#233;\"");
  // Numbers are read from the front as far as they go: "12px" gives 12, " -7" gives -7 and "abc"
  // gives 0, all with S_OK. An empty value and a missing attribute fail with different codes and
  // leave the 99 in place.
  struct IntCase {
    const char* name;
    HRESULT hr;
    int value;
  } ints[] = {{"i", S_OK, 12}, {"n", S_OK, 0}, {"neg", S_OK, -7}, {"empty", E_FAIL, 99}, {"missing", E_INVALIDARG, 99}};
  for (const IntCase& c : ints) {
    int value = 99;
    EXPECT_EQ(GetXmlIntAttribute(e.Get(), c.name, value), c.hr) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  // The result has red in the lowest byte, so the pairs of the text swap ends: "#00FF80" is red
  // 00, green FF, blue 80 and becomes 0x0080FF00. Only lower-case "none" gives -1; "None" is read
  // as a number and gives 0. The short "#f" is just the number 0x0F, with no doubling of digits as
  // in CSS.
  struct ColourCase {
    const char* name;
    HRESULT hr;
    LONG value;
  } colours[] = {{"red", S_OK, 0x000000FF}, {"mixed", S_OK, 0x0080FF00}, {"none", S_OK, -1}, {"None", S_OK, 0},
                 {"short", S_OK, 0x0F},     {"empty", E_FAIL, 5},        {"missing", E_INVALIDARG, 5}};
  for (const ColourCase& c : colours) {
    LONG value = 5;
    EXPECT_EQ(GetXmlColorAttribute(e.Get(), c.name, value), c.hr) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  float f = 0;
  EXPECT_EQ(GetXmlFloatAttribute(e.Get(), "f", f), S_OK);
  EXPECT_EQ(f, 2.75f);
  EXPECT_EQ(GetXmlFloatAttribute(e.Get(), "fc", f), S_OK);
  // Reading stops at the comma and gives 2 even though the locale would take it as the decimal
  // separator.
  EXPECT_EQ(f, 2.0f);
  EXPECT_EQ(GetXmlFloatAttribute(e.Get(), "empty", f), E_FAIL);
  bool flag = false;
  EXPECT_EQ(GetXmlBoolAttribute(e.Get(), "b", flag), S_OK);
  // Any number but zero counts as true, not just 1.
  EXPECT_TRUE(flag);
  EXPECT_EQ(GetXmlBoolAttribute(e.Get(), "z", flag), S_OK);
  EXPECT_FALSE(flag);
  EXPECT_EQ(GetXmlBoolAttribute(e.Get(), "empty", flag), E_FAIL);

  std::string narrow = "kept";
  // For the narrow getter an empty attribute is a proper value that overwrites "kept". The wide
  // getter below returns E_FAIL for the same attribute and leaves its output alone.
  EXPECT_EQ(GetXmlAttributeA(e.Get(), "empty", narrow), S_OK);
  EXPECT_EQ(narrow, "");
  EXPECT_EQ(GetXmlAttributeA(e.Get(), "missing", narrow), E_INVALIDARG);
  EXPECT_EQ(GetXmlAttributeA(nullptr, "i", narrow), E_INVALIDARG);
  QString wide = u"kept"_qs;
  EXPECT_EQ(GetXmlAttributeW(e.Get(), "empty", wide), E_FAIL);
  EXPECT_EQ(wide, u"kept"_qs);
  EXPECT_EQ(GetXmlAttributeW(e.Get(), "s", wide), S_OK);
  EXPECT_EQ(wide, u"caf\u00e9"_qs);
  // The locale belongs to the whole process, so it is put back for the tests that run after this
  // one.
  std::setlocale(LC_ALL, oldLocale.c_str());
}

TEST(XmlReading, ListsAndDataAttributes) {
  CElement e(
      "two=\"a,b\" trailing=\"a,\" empty=\"\" blanks=\" a , b\" data=\"data:;base64,Zm9v\" "
      "middle=\"Zm9vdata:;base64,YmFy\" plain=\"Zm9v\" "
      "flash=\"data:application/x-shockwave-flash;base64,Q1 dT\" noflash=\"x data:application/x-shockwave-flash;base64,Q1dT\"");
  // Each comma separates two items, so "a," has an empty second item and an empty value is one
  // empty item, not an empty list. Blanks around items are kept.
  struct ListCase {
    const char* name;
    std::vector<std::string> items;
  } lists[] = {{"two", {"a", "b"}}, {"trailing", {"a", ""}}, {"empty", {""}}, {"blanks", {" a ", " b"}}};
  for (const ListCase& c : lists) {
    // The old entry has to disappear on success; with a missing attribute, further down, it stays.
    std::vector<std::string> items = {"old"};
    EXPECT_EQ(GetXmlListAttribute(e.Get(), c.name, items), S_OK);
    EXPECT_EQ(items, c.items) << c.name;
  }
  std::vector<std::string> untouched = {"old"};
  EXPECT_EQ(GetXmlListAttribute(e.Get(), "missing", untouched), E_INVALIDARG);
  EXPECT_EQ(untouched.size(), 1u);

  std::string value = "kept";
  EXPECT_EQ(GetXmlBase64Attribute(e.Get(), "data", value), S_OK);
  EXPECT_EQ(value, "Zm9v");
  // The marker need not come first. It is cut out wherever it stands and the parts around it are
  // joined: "Zm9v" and "YmFy" become "Zm9vYmFy".
  EXPECT_EQ(GetXmlBase64Attribute(e.Get(), "middle", value), S_OK);
  EXPECT_EQ(value, "Zm9vYmFy");
  value = "kept";
  // Without the marker the value is not taken as Base64, even if its characters would decode.
  EXPECT_EQ(GetXmlBase64Attribute(e.Get(), "plain", value), E_FAIL);
  EXPECT_EQ(value, "kept");
  EXPECT_EQ(GetXmlBase64Attribute(e.Get(), "empty", value), E_FAIL);

  // The Flash prefix is removed and so is the blank inside the data: "Q1 dT" comes out as "Q1dT".
  EXPECT_EQ(GetXmlFlashDataAttribute(e.Get(), "flash", value), S_OK);
  EXPECT_EQ(value, "Q1dT");
  // This marker has to stand at the very start. On this failure the output has already been
  // overwritten with the raw attribute, so callers must not rely on it being unchanged.
  EXPECT_EQ(GetXmlFlashDataAttribute(e.Get(), "noflash", value), E_FAIL);
  EXPECT_EQ(value, "x data:application/x-shockwave-flash;base64,Q1dT");  // stored as read
  EXPECT_EQ(GetXmlFlashDataAttribute(e.Get(), "missing", value), E_INVALIDARG);
}

// Pins down which departures from strict Base64 are accepted. A leading "+ " is skipped and
// missing padding is tolerated, but a line feed or blank further in fails, as does a text without
// a single whole byte. Padding closes its group without ending the text: "Zm==Zm9v" gives "f" and
// then "foo". In "+/8=" the values 62, 63 and 60 join to the bytes FB FF.
TEST(Base64Decoding, GroupsAndBadCharacters) {
  struct Case {
    std::string text;
    bool ok;
    std::string bytes;
  } cases[] = {
      {"Zm9vYg==", true, "foob"}, {"Zm8=", true, "fo"},     {"+ Zm9v", true, "foo"}, {"Zm9vYg", true, "foo"},
      {"Zm9v\nYg==", false, ""},  {"Zm 9v", false, ""},     {"", false, ""},         {"+ ", false, ""},
      {"Z===", false, ""},        {"Zm==Zm9v", true, "ffoo"}, {"+/8=", true, "\xfb\xff"},
  };
  for (const Case& c : cases) {
    QByteArray bytes;
    EXPECT_EQ(Base64Decode(c.text, bytes), c.ok) << c.text;
    // After a failure the content of bytes is left open, so it is compared only on success.
    if (c.ok) {
      EXPECT_EQ(bytes.toStdString(), c.bytes) << c.text;
    }
  }
  EXPECT_EQ(Base64DecodeChar('A'), 0);
  EXPECT_EQ(Base64DecodeChar('/'), 63);
  EXPECT_EQ(Base64DecodeChar('='), -1);
  // A byte above 0x7F is a negative number where char is signed, and must still be answered with
  // -1.
  EXPECT_EQ(Base64DecodeChar('\xc3'), -1);
}

TEST(Base64Decoding, IntoFiles) {
  std::string dir = MakeTempFolder();
  std::string large(30000, '\0');
  // Since 7 and 256 share no factor, the pattern runs through all 256 byte values before it
  // repeats.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
  std::string text;
  // Encodes by hand, so the decoder is tested without leaning on the library's encoder. 30000
  // divides by 3, so no padding is needed and the text has 40000 characters.
  for (size_t i = 0; i < large.size(); i += 3) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Without the unsigned cast, bytes from 0x80 up could shift as negative numbers and index
    // outside the alphabet.
    auto b = [&](size_t k) { return static_cast<unsigned char>(large[k]); };
    // Three bytes make 24 bits, cut into four values of 6 bits. The first group 0, 7, 14 gives 0,
    // 0, 28 and 14, which is "AAcO".
    text += alphabet[b(i) >> 2];
    text += alphabet[((b(i) & 3) << 4) | (b(i + 1) >> 4)];
    text += alphabet[((b(i + 1) & 15) << 2) | (b(i + 2) >> 6)];
    text += alphabet[b(i + 2) & 63];
  }
  EXPECT_EQ(Base64DecodeToFile(P(dir + "/large.bin"), "+ " + text), S_OK);
  EXPECT_EQ(ReadFile(dir + "/large.bin"), large);

  // Three characters without padding are no full group: the call succeeds, yet the file stays
  // empty.
  EXPECT_EQ(Base64DecodeToFile(P(dir + "/short.bin"), "Zm9"), S_OK);
  EXPECT_EQ(P(dir + "/short.bin").GetSize(), 0);
  // The bad character is in the second group, after "Zm9v" has already decoded; still no partial
  // file may remain.
  EXPECT_EQ(Base64DecodeToFile(P(dir + "/bad.bin"), "Zm9v!m9v"), E_FAIL);
  EXPECT_FALSE(FileExists(P(dir + "/bad.bin")));
  // A target that cannot be opened has its own code, apart from the E_FAIL of bad data.
  EXPECT_EQ(Base64DecodeToFile(P(dir + "/missing/x.bin"), "Zm9v"), E_INVALIDARG);

  // A reserved scratch name (an empty file) goes after a failure; a file with content stays.
  WriteFile(dir + "/scratch.bin", "");
  EXPECT_EQ(Base64DecodeToFile(P(dir + "/scratch.bin"), "Zm9v!m9v"), E_FAIL);
  EXPECT_FALSE(FileExists(P(dir + "/scratch.bin")));
  WriteFile(dir + "/user.bin", "kept");
  EXPECT_EQ(Base64DecodeToFile(P(dir + "/user.bin"), "Zm9v!m9v"), E_FAIL);
  EXPECT_EQ(ReadFile(dir + "/user.bin"), "kept");
}

// Texts that crashed the parser or read past their end are refused or parsed safely.
TEST(XmlReading, HostileTexts) {
  std::string deep;
  for (int i = 0; i < 50000; ++i) deep += "<a>";
  for (int i = 0; i < 50000; ++i) deep += "</a>";
  std::string limit;
  for (int i = 0; i < kMaxXmlNestingDepth; ++i) limit += "<a>";
  for (int i = 0; i < kMaxXmlNestingDepth; ++i) limit += "</a>";
  // One more element around the text at the bound gives exactly one level too many, so the two
  // cases together fix the limit on both sides.
  const std::string over = "<b>" + limit + "</b>";
  struct Case {
    const char* what;
    std::string text;
    HRESULT expected;
  } cases[] = {
      {"50,000 levels", deep, E_INVALIDARG},
      {"at the bound", limit, S_OK},
      {"one level over the bound", over, E_INVALIDARG},
      {"ends inside a UTF-8 sequence", "<a b=\"\xF0", E_INVALIDARG},
      {"ends inside a sequence in text", "<a>\xE2\x82", E_INVALIDARG},
      {"raw control characters of older pages", "<a b=\"x\x0By\">t\x0C\x1Bu</a>", S_OK},
  };
  for (const Case& c : cases) {
    TiXmlDocument document;
    EXPECT_EQ(ParseXmlString(document, c.text), c.expected) << c.what;
  }
  // Each level opens an element that the parser builds and hides an end tag from a scan that reads
  // the text otherwise: behind a processing instruction, inside a UTF-8 sequence, a numeric entity,
  // or a declaration's quoted value (where ending the declaration at its first ">" would not do).
  const struct {
    const char* what;
    // The text is built as before, then level 50,000 times, then after. Only the processing
    // instruction needs an opening and closing part around the whole run; the other forms repeat
    // their hiding place in each level.
    std::string before, level, after;
  } levels[] = {
      {"a processing instruction", "<?x ", "<a>", "?>"},
      {"inside a UTF-8 sequence in text", "", "<a>\xE0</a>", ""},
      {"inside a UTF-8 sequence in a value", "", "<a b=\"\xE0\"></a>\">", ""},
      {"inside a decimal entity", "", "<a>&#</a>#1;", ""},
      {"inside a hexadecimal entity", "", "<a>&#x</a>x1;", ""},
      {"inside a declaration's value", "", "<a><?xml version=\"x></a>\"?>", ""},
  };
  for (const auto& l : levels) {
    std::string text = l.before;
    for (int i = 0; i < 50000; ++i) text += l.level;
    text += l.after;
    // The depth is checked by itself because E_INVALIDARG could also come from the elements left
    // unclosed, and would not prove that the nesting was seen.
    EXPECT_GT(XmlNestingDepth(text), kMaxXmlNestingDepth) << l.what;
    TiXmlDocument document;
    EXPECT_EQ(ParseXmlString(document, text), E_INVALIDARG) << l.what;
  }
  std::string siblings = "<r>";
  // Each round hides a ">" or a start tag in a quoted value, a comment, a CDATA section and a
  // processing instruction. None may count, so only r opens a level.
  for (int i = 0; i < 5000; ++i) siblings += "<a x='>'/><!-- <b> --><![CDATA[<c>]]><?p <d>?>";
  siblings += "</r>";
  EXPECT_EQ(XmlNestingDepth(siblings), 1);
  // The closed c no longer counts when d opens, so a, d and e make 3. The "/" before the quote in
  // d belongs to its value and does not make d an empty element.
  EXPECT_EQ(XmlNestingDepth("<a><b/><c></c><d x=\"/\"><e>"), 3);
}

// The parser compares each attribute with every one before it on its element: texts that would
// make that quadratic are refused, texts of many elements with their usual attributes are not.
TEST(XmlReading, AttributeComparisonsAreBounded) {
  // Every name is different, so a refusal cannot come from a doubled attribute.
  const auto element = [](int attributes) {
    std::string text = "<a";
    for (int i = 0; i < attributes; ++i) text += " n" + std::to_string(i) + "='1'";
    return text + "/>";
  };
  std::string many = "<r>";
  for (int i = 0; i < 20000; ++i) many += element(40);
  many += "</r>";
  // An element with n attributes costs n(n-1)/2 comparisons: 4,000 make about 8 million, 20,000
  // elements of 40 make 20,000 x 780 = 15.6 million, and 100,000 on one element make about 5
  // billion. Only the last is refused, although the second text holds the most attributes.
  const struct {
    const char* what;
    std::string text;
    HRESULT expected;
  } cases[] = {
      {"100,000 attributes on one element", element(100000), E_INVALIDARG},
      {"4,000 on one element", element(4000), S_OK},
      {"20,000 elements of 40", many, S_OK},
  };
  for (const auto& c : cases) {
    TiXmlDocument document;
    EXPECT_EQ(ParseXmlString(document, c.text), c.expected) << c.what;
  }
  // The element a has 2 attributes and 1 comparison, b has 3 attributes and 0 + 1 + 2 = 3
  // comparisons. The declaration's version counts for neither, and the empty b adds no depth.
  const CXmlParseCost cost = XmlParseCost("<a x='1' y=\"2\"><?xml version='1'?><b z='3' w='4' v='5'/></a>");
  EXPECT_EQ(cost.depth, 1);
  EXPECT_EQ(cost.attributes, 5);
  EXPECT_EQ(cost.attributeComparisons, 1 + 3);
}

// The deepest element of a parsed document, counted without recursion.
int ParsedDepth(const TiXmlNode* root) {
  int deepest = 0;
  // The document enters at depth 0, so the root element is level 1, the same count that
  // XmlNestingDepth uses.
  std::vector<std::pair<const TiXmlNode*, int>> open{{root, 0}};
  while (!open.empty()) {
    // The pair is copied, not referenced, because pop_back and emplace_back below would invalidate
    // a reference into the vector.
    const auto [node, depth] = open.back();
    open.pop_back();
    deepest = std::max(deepest, depth);
    for (const TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement())
      open.emplace_back(child, depth + 1);
  }
  return deepest;
}

// On texts that parse, the scan finds the depth that the parser builds (an empty element such as
// "<b/>" opens no level, so these texts write their deepest elements open): the sections that
// hide a "<" from one reading and not from the other are read alike.
TEST(XmlReading, NestingIsCountedAsTheParserReads) {
  // Some texts parse only under the parser's own reading. In the one with \xE0 in its content,
  // that byte announces a sequence of three and swallows "<b", so no b opens and </a> fits, at
  // depth 1. In the one with \xE0 in a value, it swallows the quote and the "<", so the value runs
  // on to the next quote and d is never an element.
  const char* texts[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><b><c></c></b></a>",
      "<?XML version='a>b' standalone=\"yes\"?><a><b></b></a>",
      "<!DOCTYPE a><a><?pi <b> ?><b></b></a>",
      "<a><!-- <b> --><![CDATA[<b>]]><b x='<c>' y=\"&#60;\">&#x3C;&amp;&lt;</b>\xE2\x82\xAC</a>",
      "<a>\xE0<b>x</a>",
      "<a>&#<b>#6;</a>",
      "<a><b c=\"\xE0\"<d>\"></b></a>",
      "<a>< b='<c>'><d></d></a>",
      "<a  b = 'c' d=e><_f/><\xC3\xA9></\xC3\xA9></a >",
  };
  for (const char* text : texts) {
    TiXmlDocument document;
    // Stops at the first text that does not parse, since the depth of a refused document is no
    // measure for the scan.
    ASSERT_EQ(ParseXmlString(document, text), S_OK) << text;
    EXPECT_EQ(XmlNestingDepth(text), ParsedDepth(&document)) << text;
  }
}

}  // namespace
