// What the gallery's XML files share: the namespace URIs its writers declare, the empty mark
// (an empty text is written as the single character U+FEFF so that no element of ours is empty),
// and a writer that stops at the first failure, so that a record is written as a list of calls
// with one result at the end.
#pragma once

#include <string>
#include <string_view>

#include "core/xml/xml_writer.h"

class TiXmlElement;

inline constexpr char kGalleryNamespaceUri[] = "http://www.kavratech.example/2006-01/gallery";
inline constexpr char kLomNamespaceUri[] = "http://ltsc.ieee.org/xsd/LOM";
inline constexpr char kImsContentPackagingUri[] = "http://www.imsglobal.org/xsd/imscp_v1p1";
inline constexpr char kAdlContentPackagingUri[] = "http://www.adlnet.org/xsd/adlcp_v1p3";
// U+FEFF in UTF-8.
inline constexpr char kGalleryEmptyMark[] = "\xEF\xBB\xBF";

// The text in UTF-8, or the empty mark for an empty one (null, "" or U+FEFF alone).
std::string GalleryXmlText(const char16_t* text);
std::string GalleryXmlText(std::u16string_view text);
// UTF-16 of an XML text, "" for the empty mark.
std::u16string GalleryTextFromXml(std::string_view utf8);
// The first text child of the element as a gallery text; false when it has none.
bool ReadGalleryXmlText(const TiXmlElement* element, std::u16string* text);
// Replaces the element's first text child with the UTF-8 of the value (the empty mark for an
// empty one), or appends one.
void SetGalleryXmlText(TiXmlElement* element, const char16_t* text);

class CGalleryXmlWriter {
 public:
  explicit CGalleryXmlWriter(IKAVRAXMLWriter* writer) : m_writer(writer), m_hr(writer ? S_OK : E_INVALIDARG) {}
  HRESULT Result() const { return m_hr; }

  void Declaration() {
    Do([&] { return m_writer->WriteDeclaration(); });
  }
  void Start(std::string_view name) {
    Do([&] { return m_writer->StartElement(name); });
  }
  void End(std::string_view name) {
    Do([&] { return m_writer->EndElement(name); });
  }
  void Attribute(std::string_view name, std::string_view value) {
    Do([&] { return m_writer->WriteAttribute(name, value); });
  }
  // <name>text</name>, the text written as given (escaped).
  void Element(std::string_view name, std::string_view text) {
    Do([&] { return m_writer->WriteElementText(name, text); });
  }
  // <name>text</name> with the empty mark for an empty text.
  void TextElement(std::string_view name, const char16_t* text) { Element(name, GalleryXmlText(text)); }
  // <lom:string language="...">text</lom:string>.
  void LanguageString(std::string_view language, std::string_view text);
  // <name><lom:source>LOMv1.0</lom:source><lom:value>value</lom:value></name>.
  void SourceValue(std::string_view name, std::string_view value);

 private:
  template <class Step>
  void Do(Step step) {
    if (SUCCEEDED(m_hr)) m_hr = step();
  }

  IKAVRAXMLWriter* m_writer;
  HRESULT m_hr;
};
