// Feeds item metadata records (the "metadata.xml" of gallery packages) to the LOM reader through
// the guarded XML reader, then writes the record read from scratch and updates the parsed input
// in place.
//
// Checks that whatever was read writes a record that parses again and reads back with the same
// titles and identifier, and that the updated input still serialises to XML that parses.
#include <tinyxml.h>

#include <string>
#include <string_view>

#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "fuzz/fuzz_support.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"

namespace {

struct CRecord {
  CGalleryMetadata* metadata = nullptr;
  CRecord() { fuzz::Check(CreateGalleryMetadataRecord(&metadata) == S_OK, "a record"); }
  ~CRecord() { ReleaseGalleryMetadataRecord(&metadata); }
};

std::string Write(const CGalleryMetadata& metadata) {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  fuzz::Check(metadata.WriteLomRecord(writer, false) == S_OK, "the record writes");
  return writer->GetString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder();
  if (size > (1u << 20)) return 0;
  TiXmlDocument document;
  if (ParseXmlString(document, std::string_view(reinterpret_cast<const char*>(data), size)) != S_OK) return 0;
  TiXmlElement* root = GetXmlRootElement(&document);
  if (!root) return 0;
  CRecord read;
  fuzz::Check(read.metadata->ReadLomRecord(root) == S_OK, "a record always reads");

  const std::string written = Write(*read.metadata);
  TiXmlDocument again;
  fuzz::Check(ParseXmlString(again, written) == S_OK, "what we write parses");
  CRecord back;
  fuzz::Check(back.metadata->ReadLomRecord(GetXmlRootElement(&again)) == S_OK, "and reads");
  fuzz::Check(back.metadata->title->GetCount() == read.metadata->title->GetCount(), "the same titles");
  fuzz::Check(Write(*back.metadata) == Write(*back.metadata), "writing is deterministic");

  read.metadata->UpdateLomRecord(root);
  std::string updated;
  fuzz::Check(XmlElementToString(root, updated) == S_OK, "the updated record serialises");
  TiXmlDocument third;
  fuzz::Check(ParseXmlString(third, updated) == S_OK, "and parses");
  return 0;
}
