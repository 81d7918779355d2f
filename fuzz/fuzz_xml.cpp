// Feeds XML texts to the core library's readers: ParseXmlString on the text and LoadXmlFile on it
// as a file, then every element of the document walked with the element and typed attribute
// readers, the path selection, and the Base64 decoders (into memory and into a file).
//
// Checks that the file and the text parse alike, that the quick reader of plain XML gives the
// parser's result and document (printed in full), that a decoded Base64 value is three bytes for
// every four characters at most, and that a failed decoding into a file leaves no file.
#include <tinyxml.h>

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "core/xml/plain_xml.h"
#include "core/xml/xml_reader.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMostDepth = 256;  // the walk's own bound; the parser's nesting is the reader's

void ReadAttributes(const TiXmlElement* element, const fs::path& folder) {
  std::vector<const TiXmlAttribute*> attributes;
  GetXmlAttributes(element, attributes);
  for (const TiXmlAttribute* attribute : attributes) {
    const char* name = attribute->Name();
    std::string text;
    QString wide;
    int number = 0;
    bool flag = false;
    float real = 0;
    LONG color = 0;
    std::vector<std::string> items;
    GetXmlAttributeA(element, name, text);
    GetXmlAttributeW(element, name, wide);
    GetXmlIntAttribute(element, name, number);
    GetXmlBoolAttribute(element, name, flag);
    GetXmlFloatAttribute(element, name, real);
    GetXmlColorAttribute(element, name, color);
    GetXmlListAttribute(element, name, items);
    GetXmlFlashDataAttribute(element, name, text);
    if (GetXmlBase64Attribute(element, name, text) == S_OK) {
      QByteArray bytes;
      if (Base64Decode(text, bytes))
        fuzz::Check(static_cast<size_t>(bytes.size()) <= text.size() / 4 * 3,
                    "Base64 decoded into more bytes than it holds");
      const fs::path file = folder / "decoded.bin";
      if (Base64DecodeToFile(CFilePath(QString::fromStdString(file.string())), text) != S_OK)
        fuzz::Check(!fs::exists(file), "a failed Base64 decoding left a file behind");
      fs::remove(file);
    }
  }
}

void Walk(TiXmlElement* element, int depth, const fs::path& folder) {
  std::string text;
  QString wide;
  GetXmlElementName(element, text);
  GetXmlElementTextA(element, text);
  GetXmlTextChildA(element, text);
  GetXmlElementTextW(element, wide);
  ReadAttributes(element, folder);
  if (depth >= kMostDepth) return;
  std::vector<TiXmlElement*> children;
  GetXmlChildElements(element, children);
  for (TiXmlElement* child : children) Walk(child, depth + 1, folder);
}

// The whole document as text, every node, attribute and white space included.
std::string Printed(const TiXmlDocument& document) {
  TiXmlPrinter printer;
  printer.SetStreamPrinting();
  document.Accept(&printer);
  return printer.Str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path folder = fuzz::ScratchSubfolder("xml");
  const std::string text(reinterpret_cast<const char*>(data), size);
  TiXmlDocument document;
  const HRESULT parsed = ParseXmlString(document, text);
  TiXmlDocument plain;
  fuzz::Check(ParsePlainXmlString(plain, text) == parsed, "the quick reader and the parser disagree on a text");
  if (parsed == S_OK) fuzz::Check(Printed(plain) == Printed(document), "the quick reader builds another document");

  // The file reader reads up to the first zero byte, so it parses what the text reader sees.
  const fs::path file = folder / "input.xml";
  fuzz::WriteFile(file, data, size);
  TiXmlDocument loaded;
  const HRESULT fileParsed = LoadXmlFile(loaded, CFilePath(QString::fromStdString(file.string())));
  if (text.find('\0') == std::string::npos && size > 0)
    fuzz::Check(parsed == fileParsed, "a text and the same text as a file parse differently");

  if (parsed == S_OK) {
    TiXmlElement* root = GetXmlRootElement(&document);
    if (root) {
      Walk(root, 0, folder);
      std::vector<TiXmlElement*> selected;
      SelectXmlElements(root, selected, std::string("/") + (root->Value() ? root->Value() : "") + "/*");
      GetXmlChildElement(root, "page");
    }
  }
  fuzz::ClearFolder(folder);
  return 0;
}
