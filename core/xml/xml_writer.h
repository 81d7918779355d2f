// The streaming XML writer through which every XML and SVG text of the program is written.
//
// The writer keeps no tree and no stack of open elements, writes each call's bytes at once and
// adds no white space of its own, so a document comes out as one line. Text is narrow UTF-8 and
// passes through unchanged except for the five escaped characters (& ' " < >) and, in escaped
// text, the characters an XML 1.0 document cannot hold in any form (the control characters other
// than tab, line feed and carriage return, and U+FFFE and U+FFFF), which are left out so other
// programs can read our pages; raw text is written as given. It does not check nesting, order or
// names: the caller writes well-formed XML.
#pragma once

#include <QString>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/path.h"
#include "platform/com/com_ptr.h"
#include "platform/com/stream.h"

class TiXmlElement;
struct IStreamOnBuffer;

struct IKAVRAXMLWriter : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{8E4A2C71-0B5D-4F36-9A1E-C3D7F2B46E19}");

  // The 55 bytes <?xml version="1.0" encoding="UTF-8" standalone="yes"?>.
  virtual HRESULT WriteDeclaration() = 0;
  // The text verbatim; an open start tag stays open (the text lands inside it).
  virtual HRESULT WriteRaw(std::string_view text) = 0;
  // Closes an open start tag with ">", then writes "<" and the name; the start tag stays open for
  // attributes.
  virtual HRESULT StartElement(std::string_view name) = 0;
  // "/>" while the start tag is open, else "</name>".
  virtual HRESULT EndElement(std::string_view name) = 0;
  // The text written so far (a string writer hands it over once); empty for a file writer.
  virtual std::string GetString() = 0;
  // A blank, name="value" with the value escaped; to be written right after StartElement.
  // Answers the result of the last stream write.
  virtual HRESULT WriteAttribute(std::string_view name, std::string_view value) = 0;
  // Like WriteAttribute with the value made of part1, then part2 when not null, then part3 when
  // part2 and part3 are both not null.
  virtual HRESULT WriteAttributeParts(std::string_view name, const char* part1, const char* part2,
                                      const char* part3) = 0;
  virtual HRESULT WriteAttributeW(std::string_view name, const QString& value) = 0;
  // Closes an open start tag, then writes the text escaped.
  virtual HRESULT WriteText(std::string_view text) = 0;
  // Closes an open start tag, then writes the text verbatim. E_FAIL without a target stream.
  virtual HRESULT WriteRawText(std::string_view text) = 0;

  // StartElement, WriteRawText, EndElement.
  HRESULT WriteElementRaw(std::string_view name, std::string_view text);
  // StartElement, WriteText, EndElement; the result of EndElement.
  HRESULT WriteElementText(std::string_view name, std::string_view text);
  // The text verbatim inside a CDATA section.
  HRESULT WriteCData(std::string_view text);
  // The text escaped inside a CDATA section.
  HRESULT WriteCDataEscaped(std::string_view text);
  HRESULT WriteTextA(const std::string& text);
  HRESULT WriteIntAttribute(std::string_view name, int value);
  // "1" or "0".
  HRESULT WriteBoolAttribute(std::string_view name, bool value);
  // Two decimals and "." whatever the locale: 2.5 is "2.50", -1 is "-1.00".
  HRESULT WriteFloatAttribute(std::string_view name, float value);
  // A 0x00BBGGRR colour as "#rrggbb" in lower case; -1 and -2 (none, never set) as "none".
  HRESULT WriteColorAttribute(std::string_view name, LONG colour);
  // The items joined with ","; no attribute at all for an empty list.
  HRESULT WriteListAttribute(std::string_view name, const std::vector<std::string>& items);
  // "data:;base64," followed by the Base64 text of the bytes.
  HRESULT WriteBase64Attribute(std::string_view name, const void* bytes, size_t count);
  // A parsed element with its attributes, its first text and its child elements (comments and
  // other nodes dropped). The text of an element named "persistence" goes verbatim into a CDATA
  // section unless it holds "]]>". E_INVALIDARG for a null element.
  HRESULT WriteXmlElement(const TiXmlElement* element);
  // Copies a text file verbatim, in pieces of 4096 bytes that each end at their first zero byte.
  // E_FAIL when the file cannot be opened; S_FALSE when the whole file was copied.
  HRESULT WriteRawTextFromFile(const CFilePath& path);
};

// The writer over any stream; the forms below differ only in where the bytes go.
class CMyWriter : public IKAVRAXMLWriter {
 public:
  // The writer is no COM object that can be asked for other interfaces: always E_NOTIMPL.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return static_cast<ULONG>(++m_refs); }
  ULONG Release() override;

  HRESULT WriteDeclaration() override;
  HRESULT WriteRaw(std::string_view text) override;
  HRESULT StartElement(std::string_view name) override;
  HRESULT EndElement(std::string_view name) override;
  HRESULT WriteAttribute(std::string_view name, std::string_view value) override;
  HRESULT WriteAttributeParts(std::string_view name, const char* part1, const char* part2, const char* part3) override;
  HRESULT WriteAttributeW(std::string_view name, const QString& value) override;
  HRESULT WriteText(std::string_view text) override;
  HRESULT WriteRawText(std::string_view text) override;

 protected:
  explicit CMyWriter(CComPtr<IStream> target) : m_target(std::move(target)) {}
  ~CMyWriter() override = default;

  CComPtr<IStream> m_target;

 private:
  HRESULT Put(std::string_view bytes);
  HRESULT PutAttribute(std::string_view name, std::initializer_list<std::string_view> parts);
  HRESULT PutEscaped(std::string_view text);
  void CloseStartTag();

  LONG m_refs = 1;
  bool m_startTagPending = false;
};

// Writes to a file, plain or (when released) compressed; the file is complete after the last
// Release.
class CMyFileWriter final : public CMyWriter {
 public:
  explicit CMyFileWriter(CComPtr<IStream> file) : CMyWriter(std::move(file)) {}
  std::string GetString() override { return std::string(); }
};

// Collects the text in memory. GetString hands the text over; what is written afterwards starts
// a new text.
class CMyStringWriter final : public CMyWriter {
 public:
  explicit CMyStringWriter(CComPtr<IStreamOnBuffer> buffer);
  std::string GetString() override;

 private:
  ~CMyStringWriter() override;
  CComPtr<IStreamOnBuffer> m_buffer;
};

// A writer over a new plain file (created or emptied at once); E_FAIL with a null writer when the
// file cannot be made.
HRESULT CreateXmlFileWriter(const CFilePath& path, IKAVRAXMLWriter** writer);
// A writer whose text the path receives zlib-compressed when the writer is released.
HRESULT CreateCompressedXmlFileWriter(const CFilePath& path, IKAVRAXMLWriter** writer);
// A writer into memory; always S_OK.
HRESULT CreateXmlStringWriter(IKAVRAXMLWriter** writer);

// The element written as text (no declaration).
HRESULT XmlElementToString(const TiXmlElement* element, std::string& text);

// Standard Base64 (RFC 4648) without line breaks or terminating zero. Stores the needed length,
// 4 * ((count + 2) / 3), when asked; false without writing when the buffer is smaller.
bool Base64Encode(const void* bytes, size_t count, char* buffer, size_t bufferSize, size_t* length);
std::string Base64EncodeWithPrefix(const void* bytes, size_t count, std::string_view prefix);
// The prefix followed by the Base64 text of the whole file; E_INVALIDARG when it does not exist.
HRESULT ReadFileAsBase64(const CFilePath& path, std::string& text, std::string_view prefix);
// The five characters the writer escapes.
bool IsXmlSpecialChar(char c);
