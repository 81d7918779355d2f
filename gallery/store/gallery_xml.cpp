// The gallery's XML texts and its stopping writer.
#include "gallery/store/gallery_xml.h"

#include <tinyxml.h>

#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_text.h"

// Converts between gallery texts and the UTF-8 of XML elements, and writes the two composite LOM
// elements. An empty text goes out as the empty mark and comes back as "", so a reader can tell an
// empty text from an element without any. Reading and replacing both work on the first text child,
// so what one sets the other finds. The writer's composites are built from its guarded steps, so
// after a failure the remaining calls do nothing and the first error stays as the result.
std::string GalleryXmlText(const char16_t* text) {
  return IsEmptyGalleryText(text) ? std::string(kGalleryEmptyMark) : WideToUtf8String(GalleryTextView(text));
}

// The copy supplies the terminator that a view need not have.
std::string GalleryXmlText(std::u16string_view text) { return GalleryXmlText(std::u16string(text).c_str()); }

std::u16string GalleryTextFromXml(std::string_view utf8) {
  std::u16string text = Utf8ToWideString(utf8);
  return IsEmptyGalleryText(text.c_str()) ? std::u16string() : text;
}

bool ReadGalleryXmlText(const TiXmlElement* element, std::u16string* text) {
  if (!element) return false;
  for (const TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
    if (const TiXmlText* node = child->ToText()) {
      *text = GalleryTextFromXml(node->Value());
      return true;
    }
  }
  // Without a text child the caller's text stays untouched.
  return false;
}

void SetGalleryXmlText(TiXmlElement* element, const char16_t* text) {
  if (!element) return;
  const std::string value = GalleryXmlText(text);
  for (TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
    if (TiXmlText* node = child->ToText()) {
      node->SetValue(value);
      return;
    }
  }
  // TinyXML inserts a clone, so passing a temporary is enough.
  element->InsertEndChild(TiXmlText(value));
}

// The attribute has to follow the start tag before any text is written. The text goes out as
// given; a caller that wants the empty mark must pass it.
void CGalleryXmlWriter::LanguageString(std::string_view language, std::string_view text) {
  Start("lom:string");
  Attribute("language", language);
  Do([&] { return m_writer->WriteText(text); });
  End("lom:string");
}

void CGalleryXmlWriter::SourceValue(std::string_view name, std::string_view value) {
  Start(name);
  Element("lom:source", "LOMv1.0");
  Element("lom:value", value);
  End(name);
}
