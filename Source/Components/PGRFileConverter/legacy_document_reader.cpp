// Reading legacy binary documents over the structured-file library; see legacy_document_reader.h.
#include "Source/Components/PGRFileConverter/legacy_document_reader.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <cstdio>

#include "core/files/file_system.h"
#include "core/files/streams.h"
#include "core/xml/xml_writer.h"
#include "document/legacy_xml_writer.h"
#include "platform/win/errors.h"
#include "platform/win/numbers.h"
#include "platform/win/text.h"

using platform::CFormat;

// A storage or stream of the compound file; owns its reference.
struct CLegacyStorage {
  // Takes over one reference without adding one, so the caller must not release what it passes in.
  // Null is allowed and is tested wherever it matters.
  explicit CLegacyStorage(GsfInput* input) : input(input) {}
  ~CLegacyStorage() {
    if (input) g_object_unref(input);
  }
  CLegacyStorage(const CLegacyStorage&) = delete;
  CLegacyStorage& operator=(const CLegacyStorage&) = delete;

  // Streams inside a compound file can be infile objects too. For those gsf_infile_num_children
  // returns -1, so the type check alone would not tell a stream from a storage. An empty storage
  // gives 0 and counts.
  bool IsStorage() const { return input && GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0; }

  // The child of that name, compared without case; null when there is none of that kind.
  std::unique_ptr<CLegacyStorage> Child(const QString& name, bool storage) const {
    if (!IsStorage()) return nullptr;
    GsfInfile* folder = GSF_INFILE(input);
    const int count = gsf_infile_num_children(folder);
    for (int i = 0; i < count; ++i) {
      const char* childName = gsf_infile_name_by_index(folder, i);
      if (!childName || QString::fromUtf8(childName).compare(name, Qt::CaseInsensitive) != 0) continue;
      // The wrapper owns the new reference from here on, so a child of the wrong kind is released
      // when the loop moves on to later names.
      auto child = std::make_unique<CLegacyStorage>(gsf_infile_child_by_index(folder, i));
      if (child->input && child->IsStorage() == storage) return child;
    }
    return nullptr;
  }

  // The whole stream; false when it cannot be read.
  bool ReadAll(std::string& bytes) const {
    const gsf_off_t size = gsf_input_size(input);
    // Sizes from 0 to 1 GiB (1,073,741,824 bytes) inclusive are accepted. The test comes before
    // the assign so that a damaged size cannot ask for a huge buffer.
    if (size < 0 || size > (gsf_off_t(1) << 30)) return false;
    bytes.assign(size_t(size), '\0');
    return size == 0 || gsf_input_read(input, size_t(size), reinterpret_cast<guint8*>(bytes.data())) != nullptr;
  }

  GsfInput* input;
};

namespace {

void Say(const std::string& text) { WriteConsole(QString::fromUtf8(text)); }

// A stream of the storage, read whole; null when it is missing or unreadable.
std::unique_ptr<CLegacyValueReader> OpenStream(const CLegacyStorage& storage, const char* name) {
  const auto stream = storage.Child(QString::fromLatin1(name), false);
  std::string bytes;
  if (!stream || !stream->ReadAll(bytes)) return nullptr;
  return std::make_unique<CLegacyValueReader>(std::move(bytes));
}

// The location tells failures apart in the message: 4 is the version stream, 5 the page list and
// everything read below it.
void SayUnexpected(int location, HRESULT code) {
  Say(CFormat("%s was unable to read the file due to an unexpected error.\n(Location %i.  Code 0x%x)",
              kLegacyProgramName, location, unsigned(code)));
}

}  // namespace

bool IsVersion11Document(const CFilePath& path) {
  FILE* file = OpenFilePath(path, "rb");
  if (!file) return false;
  std::string bytes(4, '\0');
  // A shorter file must fail here, or the zeros the buffer was filled with would count as file
  // content. In a match the two words are 0x3A3F and 0x85E0.
  const bool whole = std::fread(bytes.data(), 1, 4, file) == 4;
  std::fclose(file);
  // Read as every legacy long is (two little-endian words, the high one first): 3F 3A E0 85.
  return whole && uint32_t(CLegacyValueReader(std::move(bytes)).ReadLong()) == 0x3A3F85E0u;
}

void CLegacyDocumentReader::ReportOpenFailure(const CFilePath& path, HRESULT code) {
  QString details = platform::QStr(platform::SystemMessageText(DWORD(code)));
  if (details.isEmpty()) details = QString::fromLatin1(CFormat("0x%08x", unsigned(code)).c_str());
  Say(
      CFormat("%s was unable to open the file '%s'.  See details below for exact cause.\nPossible Problems:\n"
              "-The file may be locked and in use by another person.\n-You may not have access to the file or the "
              "file may not exist.\n\nDetails: %s",
              kLegacyProgramName, path.FsPath().c_str(), WideToUtf8(details.left(1024)).c_str()));
}

// Open fills m_pages and WriteVqk writes from it, so the order is fixed. When reading fails, the
// target has not been touched.
HRESULT CLegacyDocumentReader::Convert(const CFilePath& source, const CFilePath& target) {
  const HRESULT hr = Open(source);
  if (FAILED(hr)) return hr;
  return WriteVqk(target);
}

HRESULT CLegacyDocumentReader::Open(const CFilePath& path) {
  if (!FileExists(path)) {
    Say(CFormat("%s could not open the file '%s'.  The file was not found.", kLegacyProgramName,
                path.FsPath().c_str()));
    return STG_E_FILENOTFOUND;
  }
  FILE* file = OpenFilePath(path, "rb");
  if (!file) {
    Say("Unable to convert the specified file.  The file you are trying to convert doesn't exist.");
    return E_ABORT;
  }
  // Only the length is wanted, and the handle is closed before Load opens the path again. A failed
  // ftell returns -1 and leaves by the same exit as a length of 0.
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fclose(file);
  if (size <= 0) {
    Say("Unable to convert the specified file.  The file you are trying to convert is empty.");
    return E_ABORT;
  }
  const HRESULT hr = Load(path);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CLegacyDocumentReader::Load(const CFilePath& path) {
  GError* error = nullptr;
  GsfInput* input = gsf_input_stdio_new(path.FsPath().c_str(), &error);
  if (!input) {
    if (error) g_error_free(error);
    ReportOpenFailure(path, STG_E_ACCESSDENIED);
    return STG_E_ACCESSDENIED;
  }
  GsfInfile* compound = gsf_infile_msole_new(input, &error);
  // The compound object holds its own reference to the input, so ours is dropped at once, whether
  // or not the open succeeded.
  g_object_unref(input);
  if (!compound) {
    if (error) g_error_free(error);
    // Whatever is not a compound file ends in E_NOTIMPL; only the earliest format gets a message
    // of its own.
    if (IsVersion11Document(path))
      Say("The file you are trying to convert is in the Pagora software 1.1 format which is no longer supported. "
          "Unable to convert your file to the new VQK file format.");
    return E_NOTIMPL;
  }
  CLegacyStorage storage(GSF_INPUT(compound));
  return ReadDocument(storage);
}

HRESULT CLegacyDocumentReader::ReadDocument(CLegacyStorage& storage) {
  const auto version = OpenStream(storage, "KAVRAPAGORA");
  if (!version) {
    Say("Unable to open KAVRAPAGORA stream.");
    return STG_E_FILENOTFOUND;
  }
  int32_t number = 0;
  try {
    number = version->ReadLong();
  } catch (const CLegacyReadError& error) {
    SayUnexpected(4, error.code);
    return error.code;
  }
  // Versions up to and including 4 are accepted and are all read by the same code below.
  if (number > 4) {
    Say(
        CFormat("Unable to convert the file because it not an old file format.  The file version was newer than "
                "expected.\n(Location %i.)",
                4));
    return E_FAIL;
  }
  const HRESULT hr = ReadPageList(storage);
  if (FAILED(hr)) {
    // Failures from the pages come back here too, so a page's own message is followed by this
    // general one.
    SayUnexpected(5, hr);
    return hr;
  }
  return S_OK;
}

HRESULT CLegacyDocumentReader::ReadPageList(CLegacyStorage& storage) {
  const auto list = OpenStream(storage, "PAGELISTINFO");
  if (!list) {
    Say("Unable to open PAGELISTINFO stream.");
    return STG_E_FILENOTFOUND;
  }
  try {
    const int32_t count = list->ReadLong();
    // Each id takes four bytes, so the count is held against the bytes left before the resize:
    // with 40 bytes left, a count above 10 is refused. A negative count is caught first, as size_t
    // would turn it into a huge number.
    if (count < 0 || size_t(count) > list->Remaining() / 4) return STG_E_READFAULT;
    // The second long is read only to step over it; the ids start after it.
    list->ReadLong();
    m_pageIds.resize(size_t(count));
    for (int32_t& id : m_pageIds) id = list->ReadLong();
  } catch (const CLegacyReadError& error) {
    return error.code;
  }
  m_pages.clear();
  // Clearing first leaves each slot null, also on a second load. Slot i belongs to m_pageIds[i],
  // so pages keep the order of the list and not that of the storages in the file.
  m_pages.resize(m_pageIds.size());
  for (size_t i = 0; i < m_pageIds.size(); ++i) {
    // Id 7 is looked up as P7. A listed page without a storage is no error: its slot stays null
    // and WriteVqk passes over it.
    const auto pageStorage = storage.Child(QString::fromLatin1(CFormat("P%d", m_pageIds[i]).c_str()), true);
    if (!pageStorage) continue;
    m_pages[i] = std::make_unique<CLegacyPage>();
    const HRESULT hr = ReadPage(*pageStorage, *m_pages[i]);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CLegacyDocumentReader::ReadPage(CLegacyStorage& storage, CLegacyPage& page) {
  const auto info = OpenStream(storage, "PAGEINFO");
  if (!info) {
    Say("Unable to open the PAGEINFO stream");
    return STG_E_FILENOTFOUND;
  }
  try {
    page.colour = info->ReadColor();
    page.width = info->ReadInt16();
    page.height = info->ReadInt16();
    page.title = info->ReadString();
    // PAGEINFO2 adds nothing to the page. Its absence gives only a message, but a read error
    // inside it still fails the page through the catch below.
    if (const auto more = OpenStream(storage, "PAGEINFO2")) {
      const unsigned count = more->ReadWord();
      for (unsigned i = 0; i < count; ++i) {
        more->ReadWord();
        // Each entry is a word, a length word and that many bytes: with length 6 it takes 2 + 2 +
        // 6 = 10 bytes. The inner ReadWord runs first and supplies the length to skip.
        more->Skip(more->ReadWord());
      }
    } else {
      Say("Unable to open the PAGEINFO2 stream");
    }
  } catch (const CLegacyReadError& error) {
    return error.code;
  }
  const struct {
    const char* name;
    CLegacyRecordList* list;
  } lists[] = {{"FGANN", &page.foreground}, {"BGANN", &page.background}};
  for (const auto& [name, records] : lists) {
    const auto stream = OpenStream(storage, name);
    if (!stream) {
      Say(CFormat("Unable to open the %s stream", name));
      return STG_E_FILENOTFOUND;
    }
    const HRESULT hr = ReadAnnotationList(*stream, *records);
    if (FAILED(hr)) {
      Say(CFormat("Unsuccessful loading %s list.", name));
      return hr;
    }
  }
  return S_OK;
}

HRESULT CLegacyDocumentReader::WriteVqk(const CFilePath& target) {
  // Tested before the delete below, so a read-only target is refused while it is still there.
  if (FileExists(target) && !IsFileWritable(target)) {
    Say("Error, trying to save to a read only file.\n");
    return E_ACCESSDENIED;
  }
  DeleteFileForced(target);
  CComPtr<IKAVRAXMLWriter> writer;
  HRESULT hr = CreateXmlFileWriter(target, &writer);
  if (FAILED(hr)) return hr;
  writer->WriteDeclaration();
  writer->StartElement("vqk");
  writer->WriteAttribute("xmlns", kLegacyDocumentNamespace);
  writer->WriteAttribute("xmlns:svg", "http://www.w3.org/2000/svg");
  writer->WriteAttribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
  writer->StartElement("FileSource");
  writer->EndElement("FileSource");
  writer->StartElement("Whiteboard");
  for (const auto& page : m_pages) {
    if (!page) continue;
    hr = WritePage(writer, *page);
    if (FAILED(hr)) return hr;
  }
  writer->EndElement("Whiteboard");
  hr = writer->EndElement("vqk");
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CLegacyDocumentReader::WritePage(IKAVRAXMLWriter* writer, const CLegacyPage& page) {
  writer->StartElement("svg");
  // Each side falls back by itself: width 0 with height 500 is written as 800 x 500. Negative
  // values are replaced too.
  writer->WriteIntAttribute("width", page.width > 0 ? page.width : 800);
  writer->WriteIntAttribute("height", page.height > 0 ? page.height : 600);
  if (!page.title.isEmpty()) writer->WriteElementText("title", WideToUtf8(page.title));
  // Only the low 24 bits are compared, so white needs no rectangle whatever the top byte holds.
  // Another colour becomes a rectangle of the full page, written before the layers because SVG
  // paints in document order.
  if ((page.colour & 0xFFFFFF) != 0xFFFFFF) {
    writer->StartElement("rect");
    writer->WriteAttribute("x", "0");
    writer->WriteAttribute("y", "0");
    writer->WriteAttribute("width", "100%");
    writer->WriteAttribute("height", "100%");
    writer->WriteColorAttribute("fill", page.colour);
    writer->EndElement("rect");
  }
  // Background comes first here, the reverse of the reading order, so that the foreground is
  // painted over it.
  const struct {
    const char* layer;
    const CLegacyRecordList* records;
  } layers[] = {{"background", &page.background}, {"foreground", &page.foreground}};
  for (const auto& [layer, records] : layers) {
    if (records->empty()) continue;
    writer->StartElement("g");
    writer->WriteAttribute("class", layer);
    for (const auto& record : *records)
      if (record) {
        const HRESULT hr = record->Write(writer);
        if (FAILED(hr)) return hr;
      }
    writer->EndElement("g");
  }
  return writer->EndElement("svg");
}
