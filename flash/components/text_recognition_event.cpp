// The text recognition family's handlers: a stroke read from its nested elements, and the two
// answers with their results.
#include "flash/components/text_recognition_event.h"

#include <algorithm>
#include <string>

#include "core/xml/xml_writer.h"

namespace {
// AddStroke is marked kByHandler in the table because its values sit at two levels; these parts
// let the handler use the same lenient reader on each level.
constexpr flash::CFlashPayloadPart kTimestamp{flash::FlashPayload::kChildText, "timestamp"};
constexpr flash::CFlashPayloadPart kNumberOfPoints{flash::FlashPayload::kChildText, "numberofpoints"};
constexpr flash::CFlashPayloadPart kPoints{flash::FlashPayload::kChildText, "points"};
}  // namespace

void CTextRecognitionEvent::ReadMessage(flash::FlashMessageTag<flash::text_recognition::kAddStroke>,
                                        const TiXmlElement& root, ITextRecognitionLibComponent& lib) {
  // These starting values are what the lib receives for anything not read.
  int timestamp = 0, count = 0;
  QString points;
  flash::ReadLenientPart(kTimestamp, root, timestamp);
  // The timestamp is a child of the root, the other two are children of "stroke". Without that
  // element the stroke is still reported, with count 0 and empty points.
  if (const TiXmlElement* stroke = root.FirstChildElement("stroke")) {
    flash::ReadLenientPart(kNumberOfPoints, *stroke, count);
    flash::ReadLenientPart(kPoints, *stroke, points);
  }
  lib.AddStroke(MovieId(), timestamp, count, points);
}

// Both answers share this layout and differ in root name and count. The count must not exceed
// results.size(), because the loop indexes without a check.
void CTextRecognitionEvent::WriteAnswer(std::string_view name, IKAVRAXMLWriter& writer, int id, int timestamp,
                                        const std::vector<QString>& results, size_t count) {
  writer.StartElement(name);
  writer.WriteElementText("id", std::to_string(id));
  writer.WriteElementText("timestamp", std::to_string(timestamp));
  writer.StartElement("results");
  // The length is the number written here, not the number found: three alternatives with a count
  // of 1 give "length" 1 and one "result".
  writer.WriteElementText("length", std::to_string(count));
  for (size_t i = 0; i < count; ++i) writer.WriteElementText("result", flash::FlashValueText(results[i]));
  writer.EndElement("results");
  writer.EndElement(name);
}

// The count is capped by the size, so an empty list gives 0 and results[0] is never touched; three
// readings give 1.
void CTextRecognitionEvent::WriteMessage(flash::FlashMessageTag<flash::text_recognition::kRecognizedText>,
                                         IKAVRAXMLWriter& writer, int id, int timestamp,
                                         const std::vector<QString>& results) {
  // The first reading alone; none when the recognizer found none.
  WriteAnswer(CTextRecognitionFamily::kMessages[flash::text_recognition::kRecognizedText].name, writer, id, timestamp,
              results, std::min<size_t>(results.size(), 1));
}

// All alternatives go out in the recognizer's order, so the count is the full size and may be 0.
void CTextRecognitionEvent::WriteMessage(flash::FlashMessageTag<flash::text_recognition::kRecognizedTextOptions>,
                                         IKAVRAXMLWriter& writer, int id, int timestamp,
                                         const std::vector<QString>& results) {
  WriteAnswer(CTextRecognitionFamily::kMessages[flash::text_recognition::kRecognizedTextOptions].name, writer, id,
              timestamp, results, results.size());
}
