// Legacy text: runs grouped into paragraphs and laid out again, and the placement of the laid-out
// object so that it keeps its box.
#include "Source/Components/PGRFileConverter/legacy_text.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "annotations/annotation_factory.h"
#include "annotations/text/text_annotation.h"
#include "core/xml/xml_writer.h"

namespace {

// The converted element, read back as a text object; null when the conversion failed.
CComPtr<IAnnotation4Base> Convert(const std::string& legacy, HRESULT* result, std::string* written = nullptr) {
  // Parses the legacy element, converts it into a string writer and builds an annotation from what
  // was written, so the tests judge the result as a reader would see it.
  TiXmlDocument document;
  document.Parse(legacy.c_str());
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  *result = ConvertLegacyText(document.RootElement(), writer);
  CComPtr<IAnnotation4Base> object;
  // On failure the object is null and the caller's string keeps what it held.
  if (FAILED(*result)) return object;
  if (written) *written = writer->GetString();
  // The parser hands over a counted reference, and Attach takes it without adding another. If the
  // written text cannot be read back, the object is null although the result reports success.
  IAnnotation4Base* parsed = nullptr;
  if (SUCCEEDED(ParseAnnotationFromSvgText(writer->GetString(), nullptr, &parsed))) object.Attach(parsed);
  return object;
}

const char* const kRun = "font-family=\"Sans\" font-size=\"12\"";

// A new baseline alone does not start a paragraph: runs at 10 and 30 stay together. A line end at
// the end of a run does, and gives two.
TEST(LegacyText, RunsBecomeParagraphs) {
  struct Case {
    const char* name;
    std::string spans;
    size_t paragraphs;
  } cases[] = {
      {"two baselines without line ends",
       std::string("<tspan x=\"0\" y=\"10\" ") + kRun + ">one</tspan><tspan x=\"0\" y=\"30\" " + kRun + ">two</tspan>",
       1},
      {"a line end ends the paragraph",
       std::string("<tspan x=\"0\" y=\"10\" ") + kRun + ">one\r\n</tspan><tspan x=\"0\" y=\"30\" " + kRun +
           ">two</tspan>",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HRESULT hr = E_FAIL;
    const auto object =
        Convert("<text transform=\"translate(40,50)\" width=\"300\" height=\"60\">" + c.spans + "</text>", &hr);
    ASSERT_EQ(hr, S_OK);
    auto* text = dynamic_cast<CoAnnotationText*>(object.Get());
    // The cast gives null for another kind of object, so this has to hold before its text is read.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text().paragraphs.size(), c.paragraphs);
    float l = 0, t = 0, r = 0, b = 0;
    object->GetRect(&l, &t, &r, &b);
    // The exact box depends on the font in use, so only a width and height above zero are asked
    // for.
    EXPECT_GT(r, l);
    EXPECT_GT(b, t);
  }
}

// An element with editwidth is already in the current form and passes through with its content.
// One without any run has nothing to lay out and fails.
TEST(LegacyText, CurrentTextIsCopiedAndTextWithoutRunsFails) {
  HRESULT hr = E_FAIL;
  std::string written;
  Convert("<text editwidth=\"120\" transform=\"translate(1,2)\"><tspan>kept</tspan></text>", &hr, &written);
  EXPECT_EQ(hr, S_OK);
  EXPECT_NE(written.find("editwidth=\"120\""), std::string::npos);
  EXPECT_NE(written.find("kept"), std::string::npos);
  Convert("<text width=\"10\" height=\"10\"/>", &hr);
  EXPECT_EQ(hr, E_FAIL);
}

TEST(LegacyText, PlaceTextObjectKeepsTheBox) {
  // A converted text; a text object keeps its proportions, so its height follows its width.
  struct Case {
    const char* name;
    float scale;
    int dx, dy;  // the rectangle's left and top from the object's own
    bool singleLine;
    // True where the object is expected to keep its old coordinate because the rectangle lies at
    // most 3 away: offsets 3 and -3 both snap, while 4 moves.
    bool snapsX, snapsY;
  } cases[] = {
      {"multi-line at the rectangle's top left", 1, 20, 30, false, false, false},
      {"within 3 snaps back to where it was", 1, 3, -3, false, true, true},
      {"just beyond 3 moves", 1, 4, -2, false, false, true},
      {"the scale sizes the object", 0.5f, 40, 50, false, false, false},
      {"single-line at the rectangle's bottom right, never snapped", 1, 0, 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HRESULT hr = E_FAIL;
    const auto object = Convert(std::string("<text transform=\"translate(100,200)\" width=\"200\" height=\"40\">"
                                            "<tspan x=\"0\" y=\"20\" ") +
                                    kRun + ">words</tspan></text>",
                                &hr);
    ASSERT_NE(object, nullptr);
    float l = 0, t = 0, r = 0, b = 0;
    object->GetRect(&l, &t, &r, &b);
    // Measured before the placement, because the object is changed in place.
    const float width = (r - l) * c.scale, height = (b - t) * c.scale;
    const int left = int(l) + c.dx, top = int(t) + c.dy, right = left + 400, bottom = top + 300;
    PlaceTextObject(object, c.scale, left, top, right, bottom, c.singleLine);
    // A single line is set against the right and bottom edges. Other text takes the left and top
    // edges, or its former place where it snaps.
    const float x = c.singleLine ? right - width : c.snapsX ? l : float(left);
    const float y = c.singleLine ? bottom - height : c.snapsY ? t : float(top);
    object->GetRect(&l, &t, &r, &b);
    EXPECT_NEAR(l, x, 0.01);
    EXPECT_NEAR(t, y, 0.01);
    EXPECT_NEAR(r - l, width, 0.01);
    EXPECT_NEAR(b - t, height, 0.01);
  }
}

}  // namespace
