// The injection family's event: the three messages read by hand, coordinates as atoi reads them.
#include "flash/components/injection_event.h"

#include <charconv>

#include "core/xml/xml_reader.h"

namespace {

// The number in the text of the root's child of that name; 0 without one.
int ChildNumber(const TiXmlElement& root, const char* name) {
  const TiXmlElement* child = GetXmlChildElement(&root, name);
  std::string text;
  // A missing child and a child whose text cannot be read both count as 0, so a bad coordinate
  // does not stop the message.
  if (!child || FAILED(GetXmlElementTextA(child, text))) return 0;
  return flash::LeadingNumber(text);
}

// The element may be null, which lets the caller pass on the result of a failed child lookup
// unchecked.
int AttributeNumber(const TiXmlElement* element, const char* name) {
  std::string text;
  if (!element || FAILED(GetXmlAttributeA(element, name, text))) return 0;
  return flash::LeadingNumber(text);
}

}  // namespace

int flash::LeadingNumber(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\n\v\f\r");
  if (start == std::string::npos) return 0;
  // from_chars takes a minus sign but no plus sign.
  if (text[start] == '+' && start + 1 < text.size() && text[start + 1] != '-') ++start;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
  // Characters after the digits are ignored, so "12.7" gives 12. A number beyond int gives 0 here,
  // whereas ReadFlashLeadingNumber cuts it to the nearest limit.
  return error == std::errc() ? value : 0;
}

void CInjectionEvent::ReadMessage(flash::FlashMessageTag<flash::injection::kInjectText>, const TiXmlElement& root,
                                  IInjectionLibComponent& lib) {
  QString text;
  const TiXmlElement* child = GetXmlChildElement(&root, "text");
  // The text is checked before the coordinates are read, as it alone decides whether the message
  // is sent.
  if (!child || FAILED(GetXmlElementTextW(child, text)) || text.isEmpty()) return;
  lib.SendInjectText(MovieId(), ChildNumber(root, "x"), ChildNumber(root, "y"), text);
}

void CInjectionEvent::ReadMessage(flash::FlashMessageTag<flash::injection::kInjectXml>, const TiXmlElement& root,
                                  IInjectionLibComponent& lib) {
  const TiXmlElement* content = GetXmlChildElement(&root, "xmltext");
  QString type;
  QString text;
  if (!content || FAILED(GetXmlElementTextW(content, text)) || text.isEmpty()) return;
  // A failed read of the attribute must not stop the send, so the type is set to a known empty
  // value and the content goes on.
  if (FAILED(GetXmlAttributeW(content, "type", type))) type.clear();
  lib.SendInjectXml(MovieId(), ChildNumber(root, "x"), ChildNumber(root, "y"), type, text);
}

void CInjectionEvent::ReadMessage(flash::FlashMessageTag<flash::injection::kInjectScreenCapture>,
                                  const TiXmlElement& root, IInjectionLibComponent& lib) {
  // Nothing here drops the message: without this child each edge reads as 0 and the capture is
  // still sent, with the rectangle 0, 0, 0, 0.
  const TiXmlElement* area = GetXmlChildElement(&root, "capturearea");
  RECT rect;
  rect.left = AttributeNumber(area, "left");
  rect.top = AttributeNumber(area, "top");
  rect.right = AttributeNumber(area, "right");
  rect.bottom = AttributeNumber(area, "bottom");
  lib.SendInjectScreenCapture(MovieId(), ChildNumber(root, "x"), ChildNumber(root, "y"), rect);
}
