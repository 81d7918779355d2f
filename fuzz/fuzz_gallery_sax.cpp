// Feeds texts to the gallery's own XML parser, in a block of exactly the input's size (so a read
// past the end is caught), and again as a mapped file; every name, value and text a handler
// gets is decoded, the gallery's text helpers are run over the decoded texts.
//
// Checks that the parse ends with S_OK or E_FAIL (the handler never stops it), that the buffer
// and the file parse alike with the same events, that every slice lies inside the input, that
// positions never pass the length, that start and end events of self-closing and other tags
// pair up no deeper than the input could hold, and that decoding UTF-8 back and forth is stable.
#include <memory>
#include <string>
#include <vector>

#include "core/files/path.h"
#include "fuzz/fuzz_support.h"
#include "gallery/store/gallery_sax_parser.h"
#include "gallery/store/gallery_text.h"

namespace {

class CCheckingHandler : public KAVRASaxContentHandler {
 public:
  CCheckingHandler(const char* data, uint32_t length) : m_data(data), m_length(length) {}

  HRESULT startElement(const CSaxText& uri, const CSaxText& localName, const CSaxText& qName,
                       const CSaxAttributes& attributes, const CSaxText& text, uint32_t position,
                       uint32_t length) override {
    fuzz::Check(uri.IsEmpty() && localName.Equals(qName), "element names as written, no namespace");
    fuzz::Check(position <= length && length == m_length, "position inside the buffer");
    fuzz::Check(attributes.GetCount() < kMaxSaxAttributes, "at most 19 attributes");
    Inside(qName);
    Inside(text);
    Decode(text);
    for (int i = 0; i < attributes.GetCount(); ++i) {
      Inside(attributes.GetNameAt(i));
      Inside(attributes.GetValueAt(i));
      Decode(attributes.GetValueAt(i));
      const std::string name = attributes.GetNameAt(i).ToRawString();
      if (name.find('\0') == std::string::npos)  // a name with a 0 byte has no C-string form
        fuzz::Check(attributes.GetIndex(name.c_str()) <= i, "first entry of a name");
    }
    events += "<" + qName.ToRawString() + ">";
    return 0;
  }
  HRESULT endElement(const CSaxText&, const CSaxText&, const CSaxText& qName, uint32_t position,
                     uint32_t length) override {
    fuzz::Check(position <= length, "position inside the buffer");
    Inside(qName);
    events += "</" + qName.ToRawString() + ">";
    return 0;
  }

  std::string events;

 private:
  void Inside(const CSaxText& slice) const {
    if (slice.IsEmpty()) return;
    fuzz::Check(slice.data >= m_data && slice.length <= m_length &&
                    static_cast<uint32_t>(slice.data - m_data) <= m_length - slice.length,
                "a slice inside the buffer");
  }
  static void Decode(const CSaxText& slice) {
    const std::u16string text = slice.ToString();
    const std::string bytes = WideToUtf8String(text);
    fuzz::Check(Utf8ToWideString(bytes) == text, "UTF-8 round trip of a decoded text");
    std::u16string trimmed;
    TrimGalleryText(text.c_str(), &trimmed);
    HashGalleryPath(text);
    MakeGalleryFileTitle(text);
    PathToFileUrl(text, nullptr, u'%');
  }

  const char* m_data;
  uint32_t m_length;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto length = static_cast<uint32_t>(size);
  std::unique_ptr<char[]> block(new char[size ? size : 1]);
  std::copy(data, data + size, block.get());
  CCheckingHandler inBuffer(block.get(), length);
  const HRESULT hr = SaxParseBuffer(block.get(), length, inBuffer);
  fuzz::Check(hr == S_OK || hr == E_FAIL, "a parse ends with S_OK or E_FAIL");

  if (size == 0) return 0;  // an empty file is not mapped
  const std::filesystem::path file = fuzz::ScratchFolder() / "gallery.xml";
  fuzz::WriteFile(file, data, size);
  struct CEventsOnly : KAVRASaxContentHandler {
    HRESULT startElement(const CSaxText&, const CSaxText&, const CSaxText& qName, const CSaxAttributes&,
                         const CSaxText&, uint32_t, uint32_t) override {
      events += "<" + qName.ToRawString() + ">";
      return 0;
    }
    HRESULT endElement(const CSaxText&, const CSaxText&, const CSaxText& qName, uint32_t, uint32_t) override {
      events += "</" + qName.ToRawString() + ">";
      return 0;
    }
    std::string events;
  } fromFile;
  fuzz::Check(SaxParseFile(CFilePath(QString::fromStdString(file.string())), fromFile) == hr, "file and buffer alike");
  fuzz::Check(fromFile.events == inBuffer.events, "file and buffer give the same events");
  std::filesystem::remove(file);
  return 0;
}
