// Feeds update manifests (the text as the update service sends it) to the update check's reader.
//
// Checks that a text read twice gives the same answer and values, and that a text without a
// "win" leaves the values it was given alone.
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "services/update_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string uri = "kept-uri", versionId = "kept-version";
  const bool found = ParseUpdateManifest(text, &uri, &versionId);
  if (!found) {
    fuzz::Check(uri == "kept-uri" && versionId == "kept-version", "a text without a win changed the values");
  }
  std::string uriAgain = "kept-uri", versionAgain = "kept-version";
  fuzz::Check(ParseUpdateManifest(text, &uriAgain, &versionAgain) == found, "the same text read two ways");
  fuzz::Check(uriAgain == uri && versionAgain == versionId, "the same text gave other values");
  return 0;
}
