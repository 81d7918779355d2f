// The lenient payload reading, part by part.
#include "flash/components/flash_lenient_payload.h"

#include <string>

#include "core/xml/xml_reader.h"

namespace flash {

namespace {
// The element the part reads: the root for its own text, else the first child of exactly that
// name; null when there is none.
const TiXmlElement* PartElement(const CFlashPayloadPart& part, const TiXmlElement& root) {
  if (part.form != FlashPayload::kChildText) return &root;
  const std::string name(part.name);
  return root.FirstChildElement(name.c_str());
}

std::string PartText(const CFlashPayloadPart& part, const TiXmlElement& root) {
  std::string text;
  if (const TiXmlElement* element = PartElement(part, root)) GetXmlElementTextA(element, text);
  return text;
}
}  // namespace

bool ReadLenientPart(const CFlashPayloadPart& part, const TiXmlElement& root, int& value) {
  value = ReadFlashLeadingNumber(PartText(part, root));
  return true;
}

bool ReadLenientPart(const CFlashPayloadPart& part, const TiXmlElement& root, bool& value) {
  value = SameFlashName(PartText(part, root), "true");
  return true;
}

bool ReadLenientPart(const CFlashPayloadPart& part, const TiXmlElement& root, QString& value) {
  return ReadFlashTextChild(PartElement(part, root), value);
}

}  // namespace flash
