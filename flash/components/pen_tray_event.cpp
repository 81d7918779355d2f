// The pen tray family's messages as the movies read them, and the shared colour and board values.
#include "flash/components/pen_tray_event.h"

#include <string>

#include "core/xml/xml_writer.h"

void CRGBColour::WriteXml(IKAVRAXMLWriter& writer) const {
  writer.StartElement("color");
  writer.WriteElementText("r", std::to_string(r));
  writer.WriteElementText("g", std::to_string(g));
  writer.WriteElementText("b", std::to_string(b));
  writer.EndElement("color");
}

// The four values get no element of their own: they become direct children of whatever element is
// open, so the caller must have started one. Decimal integers hold no character that needs
// escaping, so they can be written raw.
void CBoardIDData::WriteXml(IKAVRAXMLWriter& writer) const {
  writer.WriteElementRaw("id", std::to_string(id));
  writer.WriteElementRaw("pid", std::to_string(pid));
  writer.WriteElementRaw("bid", std::to_string(bid));
  writer.WriteElementRaw("tid", std::to_string(tid));
}

// A thickness of 3 gives a "stroke" element holding the "color" element and then "thickness" with
// the text 3.
void WriteStrokeXml(IKAVRAXMLWriter& writer, const CRGBColour& colour, int thickness) {
  writer.StartElement("stroke");
  colour.WriteXml(writer);
  writer.WriteElementText("thickness", std::to_string(thickness));
  writer.EndElement("stroke");
}

// The opacity is written as given, with no range applied here.
void WriteFillXml(IKAVRAXMLWriter& writer, const CRGBColour& colour, int opacity) {
  writer.StartElement("fill");
  colour.WriteXml(writer);
  writer.WriteElementText("opacity", std::to_string(opacity));
  writer.EndElement("fill");
}

void CPenTrayEvent::WriteMessage(flash::FlashMessageTag<flash::pentray::kPenSelect>, IKAVRAXMLWriter& writer,
                                 const CRGBColour& strokeColour, int thickness, const CRGBColour& fillColour,
                                 int opacity, const CBoardIDData& board) {
  // The name comes from the table row with the same index as the tag, so the element written and
  // the message a movie subscribes to share one source.
  const std::string_view name = CPenTrayFamily::kMessages[flash::pentray::kPenSelect].name;
  writer.StartElement(name);
  board.WriteXml(writer);
  WriteStrokeXml(writer, strokeColour, thickness);
  WriteFillXml(writer, fillColour, opacity);
  writer.EndElement(name);
}

// The name is the only difference between the two board messages, so the template in the header
// passes it in and the body exists once.
void CPenTrayEvent::WriteBoardMessage(std::string_view name, IKAVRAXMLWriter& writer, const CBoardIDData& board) {
  writer.StartElement(name);
  board.WriteXml(writer);
  writer.EndElement(name);
}
