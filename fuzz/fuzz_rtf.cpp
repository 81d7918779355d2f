// Feeds texts to the rich-text readers: ReadRtf, a hidden rich edit control's StreamInRtf, its
// pasting of what was read (InsertContent), and, for a text that parses as XML, the tspan reader
// (CTextProperties::ReadSvg) on its root element.
//
// Checks that content that reads writes RTF that reads again and settles to the same bytes by
// the second write, that a failed reading leaves the content as it was, that a
// control streams out RTF that reads, and that a text read from tspans gives RTF that reads.
#include <tinyxml.h>

#include <cstdio>
#include <string>

#include "annotations/text/text_properties.h"
#include "core/xml/xml_reader.h"
#include "fuzz/fuzz_support.h"
#include "platform/win/rich_edit_control.h"
#include "platform/win/rtf.h"

namespace {

// RTF the program wrote itself must read. The first write may still settle (a face name cut to
// the reader's length, say), so the second and the third writes must give the same bytes.
std::string ReadAndWrite(const std::string& rtf) {
  CRichTextContent again;
  fuzz::Check(ReadRtf(rtf, again) == S_OK, "written RTF does not read");
  return WriteRtf(again);
}

void CheckWrittenRtf(const std::string& rtf) {
  const std::string second = ReadAndWrite(rtf);
  const std::string third = ReadAndWrite(second);
  if (third != second) std::fprintf(stderr, "second write:\n%s\nthird write:\n%s\n", second.c_str(), third.c_str());
  fuzz::Check(third == second, "written RTF read back writes other bytes");
}

void CheckReader(std::string_view text) {
  CRichTextContent content;
  content.text = QStringLiteral("kept");
  content.formats.resize(4);
  if (ReadRtf(text, content) != S_OK) {
    fuzz::Check(content.text == QStringLiteral("kept") && content.formats.size() == 4,
                "a failed RTF reading changed the content");
    return;
  }
  fuzz::Check(content.formats.size() == static_cast<size_t>(content.text.size()),
              "read content has another number of formats than characters");
  CheckWrittenRtf(WriteRtf(content));
}

void CheckControl(std::string_view text) {
  CRichEditControl control(400, 300, kRichEditStyleWrap);
  if (control.StreamInRtf(text) != S_OK) return;
  CRichTextContent again;
  fuzz::Check(ReadRtf(control.StreamOutRtf(), again) == S_OK, "a control's RTF does not read");
}

// Pasted into the middle of a paragraph of other text, as a rich edit control pastes RTF.
void CheckPaste(std::string_view text) {
  CRichTextContent pasted;
  if (ReadRtf(text, pasted) != S_OK) return;
  CRichEditControl control(400, 300, kRichEditStyleWrap);
  control.InsertText(0, QStringLiteral("one\rtwo"));
  control.InsertContent(2, pasted);
  const CRichTextContent& content = control.Content();
  fuzz::Check(content.formats.size() == static_cast<size_t>(content.text.size()),
              "pasted content has another number of formats than characters");
  fuzz::Check(content.paragraphs.size() == static_cast<size_t>(content.text.count(u'\r')) + 1,
              "pasted content has another number of paragraphs than breaks");
  const CRichTextContent back = control.ContentRange(2, 2 + static_cast<int>(pasted.text.size()));
  fuzz::Check(back.text == pasted.text && back.formats == pasted.formats, "pasted content does not read back");
  control.GetRangeCharFormat(0, control.GetTextLength());
  control.GetRangeParaFormat(0, control.GetTextLength());
  control.GetLineCount();
}

void CheckTspans(const std::string& text) {
  TiXmlDocument document;
  if (ParseXmlString(document, text) != S_OK) return;
  TiXmlElement* root = GetXmlRootElement(&document);
  if (!root) return;
  CTextProperties properties;
  if (properties.ReadSvg(root) != S_OK) return;
  CRichTextContent content;
  fuzz::Check(ReadRtf(properties.GetRtf(), content) == S_OK, "RTF of a text read from tspans does not read");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ScratchFolder();
  fuzz::StartGui();  // the control lays its text out with Qt's fonts
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckReader(text);
  CheckControl(text);
  CheckPaste(text);
  CheckTspans(text);
  return 0;
}
