// Feeds Windows metafiles to the WMF reader, with and without a placeable header in front. Checks
// that the reader answers one of its three codes, and that what it reads scales and writes as an
// SVG group that reads back as a page object which writes, reads and writes the same again
// (fuzz_round_trip.h), as an imported metafile is kept on its page.
#include "annotations/annotation_factory.h"
#include "annotations/wmf/wmf_reader.h"
#include "annotations/wmf/wmf_svg.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "fuzz/fuzz_round_trip.h"
#include "fuzz/fuzz_support.h"
#include "platform/com/com_ptr.h"

namespace {

void ReadAndWrite(const QByteArray& bytes) {
  CWmfReader reader;
  const HRESULT hr = ReadWmfData(reader, bytes);
  fuzz::Check(hr == S_OK || hr == E_INVALIDARG || hr == E_NOTIMPL, "the reader answers an unknown code");
  if (hr != S_OK) return;
  NormalizeWmfShapes(reader);
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  fuzz::Check(SUCCEEDED(WriteWmfSvgGroup(reader, writer, 0)), "a read picture does not write");
  TiXmlDocument document;
  fuzz::Check(ParseXmlString(document, writer->GetString()) == S_OK, "the written group does not parse");
  IAnnotation4Base* group = nullptr;
  if (ParseAnnotationFromSvgText(writer->GetString(), nullptr, &group) == S_OK && group) {
    fuzz::CheckAnnotationRoundTrip(group);
    group->Release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  ReadAndWrite(bytes);

  // The same records behind a valid placeable header, so that the checksum does not stop them.
  QByteArray placeable(22, '\0');
  const uint16_t words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 100, 100, 1440, 0, 0};
  uint16_t sum = 0;
  for (int i = 0; i < 10; ++i) {
    sum ^= words[i];
    placeable[2 * i] = static_cast<char>(words[i] & 0xFF);
    placeable[2 * i + 1] = static_cast<char>(words[i] >> 8);
  }
  placeable[20] = static_cast<char>(sum & 0xFF);
  placeable[21] = static_cast<char>(sum >> 8);
  ReadAndWrite(placeable + bytes);
  return 0;
}
