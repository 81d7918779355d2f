// The table-driven halves of the family pattern: reading a payload's texts from a movie's XML and
// writing a message's element from a table row.
#include "flash/components/flash_family.h"

#include "core/xml/xml_reader.h"

namespace flash {

// Moves message payloads between XML and argument texts by walking a table row's parts in order.
// Reading yields one text per argument part, which an event's ReadTableValues turns into typed
// values; writing spends one ready-made text per argument part. Both directions pass over fixed
// children, which keeps texts and arguments in step.
bool ReadFlashPayloadTexts(const CFlashMessageSpec& spec, const TiXmlElement& root, std::vector<QString>& texts) {
  texts.clear();
  for (size_t i = 0; i < spec.partCount; ++i) {
    const CFlashPayloadPart& part = spec.parts[i];
    QString text;
    switch (part.form) {
      case FlashPayload::kRootText:
      case FlashPayload::kCData:
        // An empty element is an empty text.
        ReadFlashTextChild(&root, text);
        break;
      case FlashPayload::kChildText:
        if (const TiXmlElement* child = FindFlashChild(&root, part.name)) {
          ReadFlashTextChild(child, text);
        } else {
          // Texts read before the failure stay in the vector, so the result must be checked before
          // they are used.
          return false;
        }
        break;
      case FlashPayload::kAttribute: {
        const std::string name(part.name);
        if (FAILED(GetXmlAttributeW(&root, name.c_str(), text))) return false;
        break;
      }
      // Adds no text, so the count stays equal to the message's arguments, which ReadTableValues
      // checks.
      case FlashPayload::kFixedChild: continue;
      case FlashPayload::kByHandler: return false;
    }
    texts.push_back(std::move(text));
  }
  return true;
}

void WriteFlashTableMessage(const CFlashMessageSpec& spec, IKAVRAXMLWriter& writer,
                            std::initializer_list<std::string> arguments) {
  auto argument = arguments.begin();
  const auto next = [&]() -> const std::string& {
    // Static, because the lambda returns a reference that must stay valid once the arguments run
    // out.
    static const std::string kNone;
    return argument == arguments.end() ? kNone : *argument++;
  };
  writer.StartElement(spec.name);
  for (size_t i = 0; i < spec.partCount; ++i) {
    const CFlashPayloadPart& part = spec.parts[i];
    switch (part.form) {
      case FlashPayload::kRootText: writer.WriteText(next()); break;
      case FlashPayload::kChildText: writer.WriteElementText(part.name, next()); break;
      case FlashPayload::kAttribute: writer.WriteAttribute(part.name, next()); break;
      case FlashPayload::kCData: WriteFlashCData(&writer, next()); break;
      // Takes no argument: for the parts attribute, fixed child, child text with arguments 5 and
      // abc, the attribute gets 5 and the child text abc.
      case FlashPayload::kFixedChild: writer.WriteElementText(part.name, part.value); break;
      case FlashPayload::kByHandler: break;
    }
  }
  writer.EndElement(spec.name);
}

}  // namespace flash
