// The gallery's XML parser: event sequences of its quirks, the attribute limit, entities,
// comments and CDATA, unbalanced tags, handlers that stop, and buffers that end inside a
// construct (each input lies in a block of exactly its size, so a read past it is caught).
#include "gallery/store/gallery_sax_parser.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "core/files/file_system.h"
#include "gallery/store/gallery_text.h"

namespace {

// Records every event as a line: "<name a=v|b=w> text" and "</name>".
class CRecordingHandler : public KAVRASaxContentHandler {
 public:
  HRESULT startDocument() override {
    events.push_back("begin");
    return 0;
  }
  HRESULT endDocument() override {
    events.push_back("end");
    return 0;
  }
  // The text arrives together with the start tag, so the parser has to read on behind the tag
  // before it can report the element. That is why several inputs cut off after a start tag yield
  // no event for it.
  HRESULT startElement(const CSaxText& uri, const CSaxText& localName, const CSaxText& qName,
                       const CSaxAttributes& attributes, const CSaxText& text, uint32_t position,
                       uint32_t length) override {
    EXPECT_TRUE(uri.IsEmpty());
    EXPECT_TRUE(localName.Equals(qName));
    EXPECT_LE(position, length);
    std::string line = "<" + qName.ToRawString();
    for (int i = 0; i < attributes.GetCount(); ++i)
      line += (i ? "|" : " ") + attributes.GetNameAt(i).ToRawString() + "=" + attributes.GetValueAt(i).ToRawString();
    line += ">";
    // The separating blank is added to whatever blanks the text has: " one " is recorded as "<a>
    // one " with two blanks in front.
    if (text.IsNotEmpty()) line += " " + text.ToRawString();
    events.push_back(line);
    // Events hold the raw bytes, while this list holds the decoded text, so tests can check the
    // two separately.
    texts.push_back(text.ToString());
    // The counter drops at each start event and stops the parse when it was 1 beforehand. With 2
    // the first event compares 2 and the second compares 1, so the second returns stopWith after
    // it has been recorded. The default 0 goes on to -1, -2 and so on and does not stop.
    return stopAtStart-- == 1 ? stopWith : 0;
  }
  HRESULT endElement(const CSaxText&, const CSaxText&, const CSaxText& qName, uint32_t, uint32_t) override {
    events.push_back("</" + qName.ToRawString() + ">");
    return 0;
  }

  std::vector<std::string> events;
  std::vector<std::u16string> texts;
  int stopAtStart = 0;  // stop at the n-th start event
  HRESULT stopWith = 1;
};

// Parses a copy in a block of exactly its size.
HRESULT Parse(const std::string& xml, CRecordingHandler& handler) {
  // The block has no terminating zero, unlike the string it is copied from, so a parser that
  // relied on one would read outside the allocation. Empty input still gets one byte, which keeps
  // the pointer valid while the length passed on is 0.
  std::unique_ptr<char[]> block(new char[xml.size() ? xml.size() : 1]);
  std::copy(xml.begin(), xml.end(), block.get());
  return SaxParseBuffer(block.get(), static_cast<uint32_t>(xml.size()), handler);
}

// Attributes(2) gives <a n0="0" n1="1"/>. The names differ so that no two attributes coincide.
std::string Attributes(int count) {
  std::string tag = "<a";
  for (int i = 0; i < count; ++i) tag += " n" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  return tag + "/>";
}

TEST(GallerySaxParserTest, EventSequences) {
  using Events = std::vector<std::string>;
  // In these cases a document that fails has no "end" event, even where its elements were reported
  // before the error was found, as with one end tag too many. Handlers therefore cannot treat
  // received events as proof of a well-formed document.
  const struct {
    const char* what;
    std::string xml;
    HRESULT result;
    Events events;
  } cases[] = {
      {"self-closing", "<item href=\"a b.gi\"/>", S_OK, {"begin", "<item href=a b.gi>", "</item>", "end"}},
      {"byte-order mark and declaration",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?><m/>",
       S_OK,
       {"begin", "<m>", "</m>", "end"}},
      {"prefixes are names",
       "<lom:string lang=\"en\">Dog</lom:string>",
       S_OK,
       {"begin", "<lom:string lang=en> Dog", "</lom:string>", "end"}},
      {"blanks before a child are no text",
       "<a>\n  <b>x</b>\n</a>",
       S_OK,
       {"begin", "<a>", "<b> x", "</b>", "</a>", "end"}},
      {"only the text before the first child",
       "<a> one <b/> two </a>",
       S_OK,
       {"begin", "<a>  one ", "<b>", "</b>", "</a>", "end"}},
      {"single quotes are no delimiters", "<a x='1 2' y=\"3\"/>", S_OK, {"begin", "<a x='1|2'=|y=3>", "</a>", "end"}},
      {"attribute without a value", "<a checked z=\"1\"/>", S_OK, {"begin", "<a checked=|z=1>", "</a>", "end"}},
      {"blanks around =", "<a x = \"1\" />", S_OK, {"begin", "<a x=1>", "</a>", "end"}},
      {"end tags are not compared", "<a></b>", S_OK, {"begin", "<a>", "</b>", "end"}},
      {"document type passed over", "<!DOCTYPE m [ <!ENTITY x \"y\"> ]><m/>", S_OK, {"begin", "<m>", "</m>", "end"}},
      {"processing instruction", "<a><?pi x?></a>", S_OK, {"begin", "<a>", "</a>", "end"}},
      {"comments between elements", "<!----><a><!-- <b/> --></a><!-- x -->", S_OK, {"begin", "<a>", "</a>", "end"}},
      {"a comment closer inside CDATA ends nothing",
       "<a><![CDATA[ --> <b/> ]]></a>",
       S_OK,
       {"begin", "<a>", "</a>", "end"}},
      {"other <! forms are elements", "<!ELEMENT x><a/>", E_FAIL, {"begin", "<!ELEMENT x=>", "<a>", "</a>"}},
      {"19 attributes", Attributes(19), S_OK, {}},
      {"20 attributes", Attributes(20), E_FAIL, {"begin"}},
      {"empty document", "", E_FAIL, {"begin"}},
      {"blanks only", " \n\t ", E_FAIL, {"begin"}},
      {"declaration only", "<?xml version=\"1.0\"?>", E_FAIL, {"begin"}},
      {"unterminated declaration", "<?xml version=\"1.0\"", E_FAIL, {"begin"}},
      {"unbalanced document type", "<!DOCTYPE m [ ><m/>", E_FAIL, {"begin"}},
      {"document type at the end", "<!DOCTYPE m>", E_FAIL, {"begin"}},
      {"element left open", "<a><b/>", E_FAIL, {"begin", "<a>", "<b>", "</b>"}},
      {"one end tag too many", "<a/></a>", E_FAIL, {"begin", "<a>", "</a>", "</a>"}},
      {"a single unclosed start tag", "<a>", E_FAIL, {"begin"}},
      {"a tag cut off", "<a x=\"1", E_FAIL, {"begin"}},
      {"an unquoted value swallows the rest", "<a x=1>text</a>", E_FAIL, {"begin"}},
      {"a name cut off", "<a", E_FAIL, {"begin"}},
      {"an end tag cut off", "<a></a", E_FAIL, {"begin", "<a>"}},
  };
  for (const auto& c : cases) {
    CRecordingHandler handler;
    EXPECT_EQ(Parse(c.xml, handler), c.result) << c.what;
    // An empty list means that the events are not compared, as for the 19 attributes, where the
    // status is what matters.
    if (!c.events.empty()) EXPECT_EQ(handler.events, c.events) << c.what;
  }
}

TEST(GallerySaxParserTest, ValuesDecodeEntitiesCDataAndCharactersOfEveryPlane) {
  // A reference that cannot be decoded empties the whole value and not just its own place:
  // "&nbsp;x" loses the x as well. An open CDATA section is treated differently and keeps what
  // came before it and its content.
  const struct {
    std::string raw;
    std::u16string decoded;
  } cases[] = {
      {"&amp;&quot;&apos;&lt;&gt;&#x41;", u"&\"'<>A"},
      {"x&#x1F600;y", u"x\U0001F600y"},
      {"\xF0\x9F\x90\xB6 dog", u"\U0001F436 dog"},
      {"a<!-- gone -->b<![CDATA[&lt;kept&gt;]]>c", u"ab&lt;kept&gt;c"},
      {"&nbsp;x", u""},     // another named entity
      {"&#65;", u""},       // a decimal reference
      {"&#x;", u""},        // no digits
      {"&#x0;", u""},       // no character
      {"&#xD800;", u""},    // a surrogate half
      {"&#x110000;", u""},  // past Unicode
      {"&#x41", u""},       // no ";" before the slice ends
      {"a<![CDATA[open", u"aopen"},
  };
  for (const auto& c : cases) {
    // The slice points into c.raw and is given its length explicitly, so the string must stay
    // unchanged while the slice is used.
    const CSaxText slice{c.raw.data(), static_cast<uint32_t>(c.raw.size())};
    EXPECT_EQ(slice.ToString(), c.decoded) << c.raw;
    // The raw form returns the same bytes even where decoding gave an empty string, so a caller
    // can still get at the original value.
    EXPECT_EQ(slice.ToRawString(), c.raw);
  }
  EXPECT_EQ(kEmptySaxText.ToString(), u"");
  CRecordingHandler handler;
  // The same decoding is checked on text that comes out of a parse, with two-byte characters on
  // both sides of an entity.
  ASSERT_EQ(Parse("<t>caf\xC3\xA9 &amp; cr\xC3\xA8me</t>", handler), S_OK);
  EXPECT_EQ(handler.texts, (std::vector<std::u16string>{u"caf\u00E9 & cr\u00E8me"}));
}

TEST(GallerySaxParserTest, SlicesCompareExactlyAndAttributesAreFoundByName) {
  const std::string text = "lom:string";
  const CSaxText slice{text.data(), static_cast<uint32_t>(text.size())};
  EXPECT_TRUE(slice.Equals("lom:string"));
  EXPECT_FALSE(slice.Equals("LOM:string"));
  // A shorter name that matches the beginning is still unequal, so the comparison has to take in
  // the length as well as the bytes.
  EXPECT_FALSE(slice.Equals("lom:str"));
  EXPECT_TRUE(slice.NotEquals("string"));
  EXPECT_TRUE(kEmptySaxText.Equals(""));
  EXPECT_TRUE(kEmptySaxText.IsEmpty());

  CSaxAttributes attributes;
  const std::string name = "href", value = "a.gi";
  ASSERT_TRUE(attributes.Add({name.data(), 4}, {value.data(), 4}));
  EXPECT_EQ(attributes.GetIndex("href"), 0);
  // A missing name does not give -1, so callers have to compare the index with GetCount() before
  // they use it.
  EXPECT_EQ(attributes.GetIndex("HREF"), 1);  // the count: missing
  EXPECT_TRUE(attributes.GetValue("href").Equals("a.gi"));
  // A missing attribute gives an empty slice, so callers can read a value without looking up the
  // index first.
  EXPECT_TRUE(attributes.GetValue("title").IsEmpty());
}

TEST(GallerySaxParserTest, HandlersStopTheParseWithTheirStatus) {
  // The value 1 is a success code, which a check with FAILED would let through. The parser has to
  // stop on it too and return the status it was given.
  for (const HRESULT status : {HRESULT{1}, E_FAIL, E_ABORT}) {
    CRecordingHandler handler;
    handler.stopAtStart = 2;
    handler.stopWith = status;
    EXPECT_EQ(Parse("<a><b/><c/></a>", handler), status);
    EXPECT_EQ(handler.events, (std::vector<std::string>{"begin", "<a>", "<b>"}));  // no endDocument
  }
}

TEST(GallerySaxParserTest, NothingIsReadPastTheGivenLength) {
  // A parse of the first bytes of a larger buffer behaves as if the buffer ended there, however
  // the construct the cut falls into would have gone on.
  const std::string whole = "<a x=\"1\"><!-- note --><b><![CDATA[ <c/> ]]>text &amp; more</b></a>";
  // The loop leaves out the full length, so even the longest prefix lacks the final ">" of </a>.
  // The first pass, with a cut of 0, is the empty document.
  for (uint32_t cut = 0; cut < whole.size(); ++cut) {
    CRecordingHandler handler;
    const HRESULT hr = Parse(whole.substr(0, cut), handler);
    EXPECT_EQ(hr, E_FAIL) << "an element stays open before the last byte: " << cut;
  }
  // The uncut text has to parse, or the failures above could come from the text itself and not
  // from the cuts.
  CRecordingHandler wholeHandler;
  EXPECT_EQ(Parse(whole, wholeHandler), S_OK);
  // Unlike in Parse, the valid rest of the document really follows in memory here. A parser that
  // ignored the length would find it and succeed, where the loop above would have made it run out
  // of its block.
  std::unique_ptr<char[]> block(new char[whole.size()]);
  std::copy(whole.begin(), whole.end(), block.get());
  CRecordingHandler prefix;
  EXPECT_EQ(SaxParseBuffer(block.get(), 9, prefix), E_FAIL);  // "<a x="1">" and no more
  // The start tag is complete within the 9 bytes, but its event waits for what follows, so the
  // document's beginning is all that is reported.
  EXPECT_EQ(prefix.events, (std::vector<std::string>{"begin"}));
}

TEST(GallerySaxParserTest, FilesAreMappedAndParsed) {
  QTemporaryDir dir;
  const CFilePath path(dir.path() + "/imsmanifest.xml");
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest identifier=\"m\"/>\n";
  // The file ends in a line break after the root element, and the declaration is followed by
  // another; neither may show up as an event or an error.
  ASSERT_EQ(WriteBufferToFile(path, xml.data(), static_cast<DWORD>(xml.size()), false), S_OK);
  CRecordingHandler handler;
  EXPECT_EQ(SaxParseFile(path, handler), S_OK);
  EXPECT_EQ(handler.events, (std::vector<std::string>{"begin", "<manifest identifier=m>", "</manifest>", "end"}));
  CRecordingHandler missing;
  EXPECT_TRUE(FAILED(SaxParseFile(CFilePath(dir.path() + "/none.xml"), missing)));
  // The failure comes before startDocument, so a handler sees no "begin" for a file that cannot be
  // opened.
  EXPECT_TRUE(missing.events.empty());  // nothing parsed
}

}  // namespace
