// Feeds legacy binary annotation lists to the record readers and writers, and the same bytes to
// the LZW codec as one compressed block.
//
// Checks that every record that writes gives one well-formed element that reads back as what it
// was written as: the element factory makes the object of a page element from it, and that
// object round-trips (fuzz_round_trip.h); a record may write an element that is no page object
// (the converter keeps those as they are), which must still parse. Checks that the codec never
// reports more bytes written than the capacity it was given.
#include <tinyxml.h>

#include <string>

#include "Source/Components/PGRFileConverter/legacy_records.h"
#include "Source/Components/PGRFileConverter/lzw_codec.h"
#include "annotations/annotation_factory.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "fuzz/fuzz_round_trip.h"
#include "fuzz/fuzz_support.h"

namespace {

void CheckReadsBack(CLegacyRecord& record) {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  if (FAILED(record.Write(writer))) return;
  const std::string text = writer->GetString();
  if (text.empty()) return;
  TiXmlDocument document;
  fuzz::Check(ParseXmlString(document, text) == S_OK && GetXmlRootElement(&document),
              "a written record is no well-formed element");
  IAnnotation4Base* object = nullptr;
  if (ParseAnnotationFromSvgText(text, nullptr, &object) == S_OK && object) {
    fuzz::CheckAnnotationRoundTrip(object);
    object->Release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartGui();
  CLegacyValueReader stream(std::string(reinterpret_cast<const char*>(data), size));
  CLegacyRecordList records;
  if (SUCCEEDED(ReadAnnotationList(stream, records))) {
    for (const auto& record : records)
      if (record) CheckReadsBack(*record);
  }
  static uint8_t out[1 << 16];
  size_t length = 0;
  const int result = SharedLzwCodec().Decompress(&length, out, sizeof out, data, size, 0);
  fuzz::Check(result != 0 || length <= sizeof out, "the codec wrote beyond its capacity");
  return 0;
}
