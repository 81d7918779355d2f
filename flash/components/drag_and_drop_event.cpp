// The drag-and-drop family's handlers: the capture area of a drag of the movie's picture, and a
// drop's data written as XML or as text.
#include "flash/components/drag_and_drop_event.h"

#include <string>

#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"

namespace {
// A missing attribute reads as 0, so a partial area is still sent: left="10" right="110" alone
// gives the edges 10, 0, 110, 0.
int LeadingNumberAttribute(const TiXmlElement& element, const char* name) {
  const char* text = element.Attribute(name);
  return text ? flash::ReadFlashLeadingNumber(text) : 0;
}

}  // namespace

void CDragAndDropEvent::ReadMessage(flash::FlashMessageTag<flash::drag_and_drop::kDoDragScreenCapture>,
                                    const TiXmlElement& root, IDragAndDropLibComponent& lib) {
  const TiXmlElement* area = flash::FindFlashChild(&root, "capturearea");
  // A missing child ends the message here, since a rectangle of zeros would otherwise reach the
  // listeners as a real request.
  if (!area) return;
  RECT rect;
  rect.left = LeadingNumberAttribute(*area, "left");
  rect.top = LeadingNumberAttribute(*area, "top");
  rect.right = LeadingNumberAttribute(*area, "right");
  rect.bottom = LeadingNumberAttribute(*area, "bottom");
  lib.DoDragScreenCapture(MovieId(), rect);
}

void CDragAndDropEvent::WriteMessage(flash::FlashMessageTag<flash::drag_and_drop::kDrop>, IKAVRAXMLWriter& writer,
                                     const QString& data, const QString& type) {
  constexpr std::string_view kName = CDragAndDropFamily::kMessages[flash::drag_and_drop::kDrop].name;
  const std::string text = flash::FlashValueText(data);
  writer.StartElement(kName);
  // The table row for this message is kByHandler, so the id that dragDropEnter, Leave and Over
  // take from their rows as a fixed child is written by hand.
  writer.WriteElementText("id", "27");
  // Raw writing puts the data in as nested elements, so it must pass this test first; text such as
  // "a < b" fails it and is escaped, which keeps the message parseable.
  if (flash::IsFlashXmlContent(text, true))
    writer.WriteElementRaw("data", text);
  else
    writer.WriteElementText("data", text);
  writer.WriteElementText("dataType", flash::FlashValueText(type));
  writer.EndElement(kName);
}
