// Feeds update manifests (the text as the update service sends it) to the update check's reader.
//
// Checks the fields against the manifest itself: a text read as XML whose root has a child named
// exactly "win" (case included; the first such child, never a deeper one) gives that child's
// "uri" and "versionId", each left as it was when the child lacks it; any other text is no
// manifest and leaves both alone. The offer follows from the fields alone: an update is offered
// exactly when a "win" names a version id other than the running build's.
#include <tinyxml.h>

#include <string>
#include <string_view>

#include "core/xml/xml_reader.h"
#include "fuzz/fuzz_support.h"
#include "services/update_manifest.h"

namespace {

constexpr char kKeptUri[] = "kept-uri";
constexpr char kRunningBuild[] = "kept-version";

struct Fields {
  bool found = false;
  std::string uri = kKeptUri, versionId = kRunningBuild;
};

// The first "win" child of the root, walked here over the parsed tree.
Fields Expected(std::string_view text) {
  Fields fields;
  TiXmlDocument document;
  if (FAILED(ParseXmlString(document, text))) return fields;
  const TiXmlElement* root = document.RootElement();
  for (const TiXmlElement* child = root ? root->FirstChildElement() : nullptr; child;
       child = child->NextSiblingElement()) {
    if (child->ValueStr() != "win") continue;
    fields.found = true;
    if (const char* uri = child->Attribute("uri")) fields.uri = uri;
    if (const char* version = child->Attribute("versionId")) fields.versionId = version;
    break;
  }
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Fields read;
  read.found = ParseUpdateManifest(text, &read.uri, &read.versionId);
  const Fields expected = Expected(text);
  fuzz::Check(read.found == expected.found, "a manifest's \"win\" found other than the text has it");
  fuzz::Check(read.uri == expected.uri, "the installer's address is not the one the manifest names");
  fuzz::Check(read.versionId == expected.versionId, "the version id is not the one the manifest names");
  // The check offers an update for a "win" naming another build than the one running.
  const bool offered = read.found && read.versionId != kRunningBuild;
  fuzz::Check(offered == (expected.found && expected.versionId != kRunningBuild), "the offer is not the manifest's");
  if (!read.found)
    fuzz::Check(read.uri == kKeptUri && read.versionId == kRunningBuild, "no manifest changed the values");
  return 0;
}
