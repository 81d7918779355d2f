// Reading the update manifest.
#include "services/update_manifest.h"

#include <tinyxml.h>

#include "core/xml/xml_reader.h"

bool ParseUpdateManifest(std::string_view text, std::string* installerUri, std::string* versionId) {
  TiXmlDocument document;
  if (FAILED(ParseXmlString(document, text))) return false;
  const TiXmlElement* root = GetXmlRootElement(&document);
  if (!root) return false;
  for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
    std::string name;
    // An element whose name cannot be read is passed over like one of another name, and the search
    // goes on.
    if (FAILED(GetXmlElementName(child, name)) || name != "win") continue;
    std::string value;
    // Just S_OK stores a value; another success code leaves the caller's text alone, as a failure
    // does.
    if (GetXmlAttributeA(child, "uri", value) == S_OK) *installerUri = value;
    if (GetXmlAttributeA(child, "versionId", value) == S_OK) *versionId = value;
    // Reached even when both attributes are absent: true means the element was found, not that the
    // values were filled in.
    return true;
  }
  return false;
}
