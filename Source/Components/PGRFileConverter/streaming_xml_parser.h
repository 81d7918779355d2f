// A one-pass XML reader for legacy XML documents: elements, attributes and text go to a handler
// as they are read, and inline media in "data:;base64," attributes can be decoded straight into
// files, so documents with megabytes of media never sit in memory whole.
//
// Rules: names, values and texts are narrow byte strings (UTF-8 passes through); only the five
// predefined entities are decoded; the input must begin with an XML declaration, and nothing after
// the root element is read. Nesting is limited to kMaxDepth levels and every value to kMaxValue
// bytes, so hostile input fails with E_INVALIDARG instead of exhausting the stack or memory.
#pragma once

#include <string>
#include <vector>

#include "core/files/path.h"
#include "platform/com/stream.h"

class CStreamingXmlParser;

struct IStreamingXmlHandler {
  virtual ~IStreamingXmlHandler() = default;
  virtual HRESULT StartElement(CStreamingXmlParser& parser, const std::string& name,
                               const std::vector<std::string>& names, const std::vector<std::string>& values) = 0;
  virtual HRESULT EndElement(CStreamingXmlParser& parser, const std::string& name) = 0;
  virtual HRESULT Characters(CStreamingXmlParser& parser, const std::string& text) = 0;
  virtual HRESULT RawText(const std::string& text) = 0;
  virtual bool GetDataFilePath(CStreamingXmlParser& parser, const std::string& element, const std::string& attribute,
                               CFilePath& path) = 0;
  virtual HRESULT OnDataFile(const CFilePath& file, CStreamingXmlParser& parser, const std::string& element,
                             const std::string& attribute, const std::vector<std::string>& names,
                             const std::vector<std::string>& values) = 0;
};

class CStreamingXmlParser {
 public:
  static constexpr int kBufferSize = 5000;
  static constexpr int kKeep = 10;
  static constexpr int kMaxName = 199;
  static constexpr int kMaxDepth = 1000;
  static constexpr size_t kMaxValue = size_t(1) << 30;

  HRESULT Parse(IStream* stream, IStreamingXmlHandler* handler);
  const std::string& GetPath() const { return m_path; }

 private:
  char GetChar();
  void UngetChar();
  char GetCharDecoded(char terminator, bool* decoded);
  void SkipWhite();
  bool Expect(const char* text);
  HRESULT ReadName(std::string& name);
  HRESULT ParseProlog();
  HRESULT ReadAttributes(const std::string& element, std::vector<std::string>& names, std::vector<std::string>& values,
                         std::string& dataAttribute);
  HRESULT ReadValue(const std::string& element, const std::string& name, std::string& value, bool* toFile);
  HRESULT DecodeDataUriToFile(char quote);
  HRESULT ParseElement(int depth);
  HRESULT ParseContent(int depth);
  HRESULT ParseCData();

  std::string m_path;
  char m_buffer[kBufferSize];
  int m_position = 0;
  int m_count = 0;
  IStream* m_stream = nullptr;
  IStreamingXmlHandler* m_handler = nullptr;
  CFilePath m_dataFile;
};
