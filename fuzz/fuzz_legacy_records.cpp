// Feeds legacy binary annotation lists to the record readers and writers, and the same bytes to
// the LZW codec as one compressed block.
//
// Checks that the codec never reports more bytes written than the capacity it was given.
#include <string>

#include "Source/Components/PGRFileConverter/legacy_records.h"
#include "Source/Components/PGRFileConverter/lzw_codec.h"
#include "core/xml/xml_writer.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartGui();
  CLegacyValueReader stream(std::string(reinterpret_cast<const char*>(data), size));
  CLegacyRecordList records;
  if (SUCCEEDED(ReadAnnotationList(stream, records))) {
    CComPtr<IKAVRAXMLWriter> writer;
    CreateXmlStringWriter(&writer);
    for (const auto& record : records)
      if (record) record->Write(writer);
  }
  static uint8_t out[1 << 16];
  size_t length = 0;
  const int result = SharedLzwCodec().Decompress(&length, out, sizeof out, data, size, 0);
  fuzz::Check(result != 0 || length <= sizeof out, "the codec wrote beyond its capacity");
  return 0;
}
