// The quick reader of plain XML: for every text, the document and result are ParseXmlString's,
// and the quick reader takes only the plain forms (everything else is left to TinyXML's parser).
#include "core/xml/plain_xml.h"

#include <gtest/gtest.h>

#include <string>

#include "core/xml/xml_reader.h"

namespace {

// Every node of the tree with its kind, value, attributes and children, in order.
std::string Describe(const TiXmlNode* node) {
  // The document node has no branch of its own and lands in the last one, so its value is compared
  // as well.
  std::string text;
  if (const TiXmlDeclaration* declaration = node->ToDeclaration()) {
    text = "?[" + std::string(declaration->Version()) + "|" + declaration->Encoding() + "|" +
           declaration->Standalone() + "]";
  } else if (const TiXmlElement* element = node->ToElement()) {
    text = "<" + element->ValueStr();
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
      text += " " + a->NameTStr() + "=[" + a->ValueStr() + "]";
    }
    text += ">";
  } else if (node->ToText()) {
    text = "T[" + node->ValueStr() + "]";
  } else if (node->ToComment()) {
    text = "C[" + node->ValueStr() + "]";
  } else {
    text = "U[" + node->ValueStr() + "]";
  }
  // Recursion is fine here because only texts that parsed are described, and the deepest of those
  // has 100 levels.
  for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    text += Describe(child);
  }
  // The closing mark keeps nesting apart from sequence: a holding b gives "<a><b></></>", a
  // followed by b gives "<a></><b></>". Without it both would read "<a><b>" and a misplaced child
  // would go unnoticed.
  return node->ToElement() ? text + "</>" : text;
}

TEST(PlainXml, SameDocumentAsTheParserAndQuickOnlyForPlainText) {
  const std::string page =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><svg width=\"800\" height=\"600\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><title>Page 1</title><g class=\"foreground\"><polyline "
      "fill=\"none\" points=\"284.8,102.2 283.9,101.2\" stroke-width=\"3\"/></g></svg>";
  // The first text nests 100 levels, which the parser still accepts while the quick reader
  // declines. The second nests 1100 and is refused altogether.
  std::string deep, deeper;
  for (int i = 0; i < 100; ++i) deep += "<a>";
  for (int i = 0; i < 100; ++i) deep += "</a>";
  for (int i = 0; i < 1100; ++i) deeper += "<a>";
  for (int i = 0; i < 1100; ++i) deeper += "</a>";
  struct Case {
    const char* what;
    std::string text;
    // False does not mean a bad text: many rows are declined by the quick reader and still parse
    // with S_OK.
    bool quick;
    HRESULT result;
  };
  // The zero byte row passes its length, 4 + 1 + 2 = 7, because a string built from the bare
  // literal would already end at the zero and test nothing.
  const Case cases[] = {
      {"a page as we write it", page, true, S_OK},
      {"no declaration, single quotes", "<a x='1' y=\"it's\"/>", true, S_OK},
      {"entities in values and text", "<a x=\"&lt;&amp;&gt;&quot;&apos;\">1 &lt; 2 &amp;&amp; 3</a>", true, S_OK},
      {"white space kept in text, blank text dropped", "\n<a>\n  <b>  two words \n</b>\n\t<c/> tail </a>\n", true,
       S_OK},
      {"blanks around = and in the end tag", "<a x = \"1\"\ty\n=\n'2' ></a >", true, S_OK},
      {"attributes without a blank between", "<a x=\"1\"y=\"2\"/>", true, S_OK},
      {"< and > inside a value", "<a x=\"<b>\"/>", true, S_OK},
      {"names with - . : _", "<_a:b-c.d e:f_1=\"\"/>", true, S_OK},
      {"cut at the first zero byte", std::string("<a/>\0<b", 7), true, S_OK},
      {"a comment", "<a><!-- note --><b/></a>", false, S_OK},
      {"CDATA", "<a><![CDATA[<x>]]></a>", false, S_OK},
      {"a numeric entity", "<a x=\"&#65;&#x42;\"/>", false, S_OK},
      {"an unknown entity", "<a>&nbsp;</a>", false, S_OK},
      {"UTF-8 text", "<a t=\"\xC3\xA4\">\xE2\x82\xAC</a>", false, S_OK},
      {"a byte order mark", "\xEF\xBB\xBF<a/>", false, S_OK},
      {"a declaration with another attribute", "<?xml version=\"1.0\" other=\"x\"?><a/>", false, S_OK},
      {"text behind the root", "<a/>tail", false, S_OK},
      {"a second root", "<a/><b/>", false, S_OK},
      {"an unquoted value", "<a x=1/>", false, S_OK},
      {"a doubled attribute", "<a x=\"1\" x=\"2\"/>", false, E_INVALIDARG},
      {"a wrong end tag", "<a><b></a></b>", false, E_INVALIDARG},
      {"an end tag that only begins alike", "<a></ab>", false, E_INVALIDARG},
      {"cut inside a value", "<a x=\"1", false, E_INVALIDARG},
      {"cut inside content", "<a><b/>", false, E_INVALIDARG},
      {"nothing", "", false, E_INVALIDARG},
      {"nesting the quick reader leaves to the parser", deep, false, S_OK},
      {"nesting the guard refuses", deeper, false, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets three fresh documents: one for the parser alone, one for the quick reader
    // alone and one for the combined entry point, so no tree carries over into another comparison.
    TiXmlDocument expected, quick, plain;
    const HRESULT result = ParseXmlString(expected, c.text);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ReadsAsPlainXml(quick, c.text), c.quick);
    // Compared with the parser's actual result, not with the table, so both entry points must
    // agree even where a row's expectation is off.
    EXPECT_EQ(ParsePlainXmlString(plain, c.text), result);
    // Trees are compared only after success; what a refused text leaves in the parser's document
    // is not checked.
    if (SUCCEEDED(result)) {
      EXPECT_EQ(Describe(&plain), Describe(&expected));
      if (c.quick) EXPECT_EQ(Describe(&quick), Describe(&expected));
    }
    if (!c.quick) EXPECT_EQ(quick.FirstChild(), nullptr);  // nothing half-built is left
  }
}

}  // namespace
