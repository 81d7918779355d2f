/*
 * Turns calls for elements, attributes and text into XML bytes on a stream, and bytes into Base64
 * text for attribute values. The IKAVRAXMLWriter helpers build on the virtual calls of CMyWriter,
 * whose output reaches m_target through Put or PutEscaped. The state between calls is
 * m_startTagPending: StartElement sets it, attributes must follow while it is set, and content or
 * EndElement clears it. The Create functions choose the stream behind the writer.
 */
#include "core/xml/xml_writer.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

#include "core/files/compressed_files.h"
#include "core/files/file_system.h"
#include "core/files/streams.h"
#include "platform/win/numbers.h"
#include "platform/win/text.h"

namespace {

constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
constexpr std::string_view kBase64Prefix = "data:;base64,";
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// An empty view means that no escape is needed; PutEscaped and IsXmlSpecialChar both decide by
// that.
std::string_view EscapeOf(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '\'': return "&apos;";
    case '"': return "&quot;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return {};
  }
}

// The length of a character at the start of the text that XML 1.0 does not allow, even as a
// character reference; 0 for any other.
size_t ForbiddenCharLength(std::string_view text) {
  const auto c = static_cast<unsigned char>(text[0]);
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r' ? 0 : 1;
  // U+FFFE is EF BF BE and U+FFFF is EF BF BF in UTF-8; clearing the lowest bit of the third byte
  // lets one comparison match both.
  const bool nonCharacter = text.size() >= 3 && c == 0xEF && static_cast<unsigned char>(text[1]) == 0xBF &&
                            (static_cast<unsigned char>(text[2]) & 0xFE) == 0xBE;
  return nonCharacter ? 3 : 0;
}

bool IsValidUtf8(std::string_view bytes) {
  // The shortcut also covers the empty text, for which MultiByteToWideChar answers 0 as it does
  // for invalid bytes.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return true;
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0) >
         0;
}

// A new writer already counts one reference, which passes to the caller without an AddRef. Without
// a stream the caller gets a null pointer and E_FAIL.
HRESULT MakeWriter(CComPtr<IStream> stream, IKAVRAXMLWriter** writer) {
  if (!writer) return E_POINTER;
  *writer = stream ? new CMyFileWriter(std::move(stream)) : nullptr;
  return *writer ? S_OK : E_FAIL;
}

}  // namespace

bool IsXmlSpecialChar(char c) { return !EscapeOf(c).empty(); }

HRESULT CMyWriter::QueryInterface(REFIID, void**) { return E_NOTIMPL; }

ULONG CMyWriter::Release() {
  LONG left = --m_refs;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// Everything written is UTF-8, as the declaration says: bytes that are not (narrow texts read
// from a damaged file may hold any) go out as U+FFFD, so what is written always parses again.
// Valid text passes unchanged.
HRESULT CMyWriter::Put(std::string_view bytes) {
  if (!m_target) return E_FAIL;
  // Declared outside the branch because bytes points into it until Write has returned.
  std::string repaired;
  if (!IsValidUtf8(bytes)) {
    repaired = platform::Utf16ToUtf8(platform::Utf8ToUtf16(bytes));
    bytes = repaired;
  }
  ULONG written = 0;
  return m_target->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
}

HRESULT CMyWriter::PutEscaped(std::string_view text) {
  // Most values (numbers, point lists, colours) hold nothing to escape: written in one piece.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x80 && EscapeOf(c).empty();
  });
  if (plain) {
    if (!m_target) return E_FAIL;
    ULONG written = 0;
    return m_target->Write(text.data(), static_cast<ULONG>(text.size()), &written);
  }
  HRESULT hr = S_OK;
  // run is the start of the stretch not yet written. For "a<b" the loop finds the sign at i = 1,
  // puts "a" and the escape and sets run to 2; "b" follows after the loop. Cuts fall beside ASCII
  // characters or whole forbidden ones, so they split no valid character.
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    std::string_view escape = EscapeOf(text[i]);
    size_t forbidden = escape.empty() ? ForbiddenCharLength(text.substr(i)) : 0;
    if (escape.empty() && forbidden == 0) continue;
    if (i > run) Put(text.substr(run, i - run));
    if (forbidden) {
      // Steps over the rest of the character that is left out: three bytes at i = 4 give i = 6 and
      // then run = 7.
      i += forbidden - 1;
    } else {
      hr = Put(escape);
    }
    run = i + 1;
  }
  if (run < text.size()) hr = Put(text.substr(run));
  return hr;
}

// The ">" waits until content arrives, because until then the element may still end as "/>".
void CMyWriter::CloseStartTag() {
  if (m_startTagPending) Put(">");
  m_startTagPending = false;
}

HRESULT CMyWriter::WriteDeclaration() {
  Put(kDeclaration);
  return S_OK;
}

HRESULT CMyWriter::WriteRaw(std::string_view text) {
  Put(text);
  return S_OK;
}

HRESULT CMyWriter::StartElement(std::string_view name) {
  CloseStartTag();
  Put("<");
  Put(name);
  m_startTagPending = true;
  return S_OK;
}

HRESULT CMyWriter::EndElement(std::string_view name) {
  // A tag still pending had no content call since StartElement, so the short form fits and the
  // name is not needed.
  if (m_startTagPending) {
    Put("/>");
  } else {
    Put("</");
    Put(name);
    Put(">");
  }
  m_startTagPending = false;
  return S_OK;
}

HRESULT CMyWriter::PutAttribute(std::string_view name, std::initializer_list<std::string_view> parts) {
  Put(" ");
  Put(name);
  Put("=\"");
  for (std::string_view part : parts) PutEscaped(part);
  return Put("\"");
}

HRESULT CMyWriter::WriteAttribute(std::string_view name, std::string_view value) { return PutAttribute(name, {value}); }

HRESULT CMyWriter::WriteAttributeParts(std::string_view name, const char* part1, const char* part2, const char* part3) {
  std::string_view first = part1 ? part1 : "";
  if (!part2) return PutAttribute(name, {first});
  if (!part3) return PutAttribute(name, {first, part2});
  return PutAttribute(name, {first, part2, part3});
}

HRESULT CMyWriter::WriteAttributeW(std::string_view name, const QString& value) {
  return WriteAttribute(name, WideToUtf8(value));
}

HRESULT CMyWriter::WriteText(std::string_view text) {
  // Runs for an empty text too, so WriteElementText with "" gives a start and an end tag, not the
  // short form.
  CloseStartTag();
  PutEscaped(text);
  return S_OK;
}

HRESULT CMyWriter::WriteRawText(std::string_view text) {
  if (!m_target) return E_FAIL;
  CloseStartTag();
  Put(text);
  return S_OK;
}

// The base is built before the member, so buffer.Get() is read before the pointer is moved away.
// Both then lead to one stream: m_target writes it, m_buffer reads the text back.
CMyStringWriter::CMyStringWriter(CComPtr<IStreamOnBuffer> buffer)
    : CMyWriter(CComPtr<IStream>(buffer.Get())), m_buffer(std::move(buffer)) {}

CMyStringWriter::~CMyStringWriter() { m_buffer = nullptr; }

// A pending start tag is not closed here: text taken right after StartElement lacks its ">", which
// goes into the next text.
std::string CMyStringWriter::GetString() { return m_buffer->GetText(); }

HRESULT IKAVRAXMLWriter::WriteElementRaw(std::string_view name, std::string_view text) {
  StartElement(name);
  WriteRawText(text);
  return EndElement(name);
}

HRESULT IKAVRAXMLWriter::WriteElementText(std::string_view name, std::string_view text) {
  StartElement(name);
  WriteText(text);
  return EndElement(name);
}

HRESULT IKAVRAXMLWriter::WriteCData(std::string_view text) {
  // WriteRawText, unlike WriteRaw, closes the pending start tag before the section opens. The text
  // must not hold "]]>", which would end the section early; WriteXmlElement checks this before
  // calling.
  WriteRawText("<![CDATA[");
  WriteRawText(text);
  return WriteRawText("]]>");
}

HRESULT IKAVRAXMLWriter::WriteCDataEscaped(std::string_view text) {
  WriteRawText("<![CDATA[");
  // Escaping changes ">", so the text cannot end the section. Parsers do not resolve entities
  // inside CDATA, so whoever reads the value has to unescape it.
  WriteText(text);
  return WriteRawText("]]>");
}

HRESULT IKAVRAXMLWriter::WriteTextA(const std::string& text) { return WriteText(text); }

HRESULT IKAVRAXMLWriter::WriteIntAttribute(std::string_view name, int value) {
  std::string text;
  platform::AppendInt(text, value);
  return WriteAttribute(name, text);
}

HRESULT IKAVRAXMLWriter::WriteBoolAttribute(std::string_view name, bool value) {
  return WriteIntAttribute(name, value ? 1 : 0);
}

HRESULT IKAVRAXMLWriter::WriteFloatAttribute(std::string_view name, float value) {
  std::string text;
  platform::AppendFixed(text, value, 2);
  return WriteAttribute(name, text);
}

HRESULT IKAVRAXMLWriter::WriteColorAttribute(std::string_view name, LONG colour) {
  // Must come before the cast, or -1 would be written as "#ffffff". The low byte is red:
  // 0x00336699 gives "#996633".
  if (colour == -1 || colour == -2) return WriteAttribute(name, "none");
  auto c = static_cast<COLORREF>(colour);
  return WriteAttribute(name, platform::CFormat("#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c)));
}

HRESULT IKAVRAXMLWriter::WriteListAttribute(std::string_view name, const std::vector<std::string>& items) {
  if (items.empty()) return S_OK;
  std::string value = items.front();
  for (size_t i = 1; i < items.size(); ++i) value += ',' + items[i];
  return WriteAttribute(name, value);
}

HRESULT IKAVRAXMLWriter::WriteBase64Attribute(std::string_view name, const void* bytes, size_t count) {
  return WriteAttribute(name, Base64EncodeWithPrefix(bytes, count, kBase64Prefix));
}

HRESULT IKAVRAXMLWriter::WriteXmlElement(const TiXmlElement* element) {
  if (!element) return E_INVALIDARG;
  StartElement(element->Value());
  for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) WriteAttribute(a->Name(), a->Value());
  // Text counts only as the very first child; text after a child element or a comment is not
  // written.
  if (const TiXmlNode* first = element->FirstChild(); first && first->ToText()) {
    std::string_view text = first->Value();
    // A CDATA section cannot hold its own end marker; such a text is written escaped instead.
    if (std::strcmp(element->Value(), "persistence") == 0 && text.find("]]>") == std::string_view::npos) {
      WriteCData(text);
    } else {
      WriteTextA(std::string(text));
    }
  }
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
    WriteXmlElement(child);
  EndElement(element->Value());
  return S_OK;
}

HRESULT IKAVRAXMLWriter::WriteRawTextFromFile(const CFilePath& path) {
  CComPtr<IStream> file = CreateReadableStreamOnFile(path);
  if (!file) return E_FAIL;
  char piece[4096];
  for (;;) {
    ULONG read = 0;
    HRESULT hr = file->Read(piece, sizeof piece, &read);
    // A short read is not the end; the loop runs until Read gives no bytes or fails. An empty file
    // leaves a pending start tag open.
    if (FAILED(hr) || read == 0) return hr;
    hr = WriteRawText(std::string_view(piece, strnlen(piece, read)));
    if (FAILED(hr)) return hr;
  }
}

HRESULT CreateXmlFileWriter(const CFilePath& path, IKAVRAXMLWriter** writer) {
  return MakeWriter(CreateFileStream(path), writer);
}

HRESULT CreateCompressedXmlFileWriter(const CFilePath& path, IKAVRAXMLWriter** writer) {
  return MakeWriter(CreateCompressedFileStream(path), writer);
}

HRESULT CreateXmlStringWriter(IKAVRAXMLWriter** writer) {
  if (!writer) return E_POINTER;
  *writer = new CMyStringWriter(CreateBufferStream());
  return S_OK;
}

HRESULT XmlElementToString(const TiXmlElement* element, std::string& text) {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  writer->WriteXmlElement(element);
  text = writer->GetString();
  return S_OK;
}

bool Base64Encode(const void* bytes, size_t count, char* buffer, size_t bufferSize, size_t* length) {
  const size_t needed = 4 * ((count + 2) / 3);
  // Stored before the size check, so a call without a buffer can ask for the length; it answers
  // false unless count is 0.
  if (length) *length = needed;
  if (bufferSize < needed || (needed && !buffer)) return false;
  const auto* in = static_cast<const BYTE*>(bytes);
  char* out = buffer;
  for (size_t i = 0; i < count; i += 3) {
    const size_t left = count - i;
    // Missing bytes count as 0 and their characters become "=". The single byte 0x4D gives 0x4D >>
    // 2 = 19 (T), then 1 << 4 = 16 (Q), so "TQ==".
    const BYTE b0 = in[i], b1 = left > 1 ? in[i + 1] : 0, b2 = left > 2 ? in[i + 2] : 0;
    *out++ = kBase64Alphabet[b0 >> 2];
    *out++ = kBase64Alphabet[((b0 & 3) << 4) | (b1 >> 4)];
    *out++ = left > 1 ? kBase64Alphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
    *out++ = left > 2 ? kBase64Alphabet[b2 & 63] : '=';
  }
  return true;
}

std::string Base64EncodeWithPrefix(const void* bytes, size_t count, std::string_view prefix) {
  std::string text(prefix);
  size_t length = 0;
  // This pass only measures; the text is then resized so that the second pass can write in place
  // behind the prefix.
  Base64Encode(bytes, count, nullptr, 0, &length);
  text.resize(prefix.size() + length);
  Base64Encode(bytes, count, text.data() + prefix.size(), length, nullptr);
  return text;
}

HRESULT ReadFileAsBase64(const CFilePath& path, std::string& text, std::string_view prefix) {
  if (!FileExists(path)) return E_INVALIDARG;
  QByteArray bytes;
  ReadWholeFile(path, bytes);
  text = Base64EncodeWithPrefix(bytes.constData(), static_cast<size_t>(bytes.size()), prefix);
  return S_OK;
}
