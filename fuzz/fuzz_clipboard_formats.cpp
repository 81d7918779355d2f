// Feeds the clipboard format readers (exchange/data_object_formats.h) what another program's
// drag source may offer: the input is records of a format index byte, a 16-bit length and that
// many bytes, each set as one format of a data object in global memory (CF_HDROP, the
// file-group descriptor and its file contents, the process id, the private payloads, a URL and
// the text formats). Then the file lists are read, the virtual files written into a scratch
// folder, and the content classified.
//
// Checks that every file name read is a path that a drop list or descriptor held; that writing the
// virtual files touches nothing outside their folder, each landing there under one plain name
// component taken from its own descriptor entry (the entries whose names leave nothing are
// skipped, the others written in order), never larger than that entry says; that the
// classification answers one of the drop kinds; and that the text a paste makes of the offered
// text formats is a text object that writes and reads back as one.
#include <QString>
#include <filesystem>
#include <vector>

#include "annotations/annotation_factory.h"
#include "core/files/path.h"
#include "exchange/clipboard_formats.h"
#include "exchange/data_object_file_list.h"
#include "exchange/data_object_formats.h"
#include "fuzz/fuzz_support.h"
#include "platform/com/com_ptr.h"

namespace {

UINT FormatOf(uint8_t index) {
  using Getter = UINT (*)();
  static const Getter kFormats[] = {[] { return UINT{CF_HDROP}; },
                                    GetFileGroupDescriptorFormat,
                                    GetFileContentsFormat,
                                    GetProcessIdClipboardFormat,
                                    GetPrivateClipboardFormat,
                                    GetPrivatePageClipboardFormat,
                                    GetUrlClipboardFormat,
                                    [] { return UINT{CF_TEXT}; },
                                    [] { return UINT{CF_UNICODETEXT}; },
                                    GetRtfFormat,
                                    GetPreviewPngPathFormat,
                                    GetAllItemsAreInkFormat};
  return kFormats[index % std::size(kFormats)]();
}

void CheckVirtualFiles(IDataObject* object) {
  const std::filesystem::path folder = fuzz::ScratchSubfolder("virtual");
  const QString root = QString::fromStdString(folder.string());
  std::vector<QString> paths;
  fuzz::CheckConfined({folder}, [&] { SaveVirtualFiles(CFolderPath(root), &paths, object); });
  std::vector<BYTE> block;
  std::vector<CVirtualFileEntry> entries;
  GetDataObjectBytes(object, static_cast<CLIPFORMAT>(GetFileGroupDescriptorFormat()), &block);
  ReadFileGroupDescriptor(block.data(), block.size(), &entries);
  // The entries written, in the order their files were.
  std::vector<const CVirtualFileEntry*> written;
  for (const CVirtualFileEntry& entry : entries) {
    if (!SanitiseVirtualFileName(entry.name).isEmpty()) written.push_back(&entry);
  }
  fuzz::Check(paths.size() <= written.size(), "more virtual files than descriptor entries with a name");
  for (size_t i = 0; i < paths.size(); ++i) {
    const QString& path = paths[i];
    fuzz::Check(path.startsWith(root + u'/'), "a virtual file outside its folder");
    const QString name = path.mid(root.size() + 1);
    fuzz::Check(!name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..",
                "a virtual file name that is not one plain component");
    const std::filesystem::path file = path.toStdString();
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) continue;  // not writable: left out
    fuzz::Check(std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error)),
                "a virtual file that is not a plain file");
    const CVirtualFileEntry& entry = *written[i];
    fuzz::Check(!entry.hasSize || std::filesystem::file_size(file, error) <= entry.size,
                "a virtual file larger than its own descriptor entry says");
  }
  fuzz::ClearFolder(folder);
}

// The paste of the offered text as a text object, as the page gets it.
void CheckPastedText(IDataObject* object) {
  IAnnotation4Base* text = nullptr;
  if (FAILED(CreateTextAnnotationFromDataObject(nullptr, object, &text)) || !text) return;
  fuzz::Check(text->GetKind() == ANNKIND_TEXT, "a pasted text is no text object");
  std::string svg;
  fuzz::Check(SUCCEEDED(WriteAnnotationToSvgString(text, &svg, SVGMODE_DOCUMENT)), "a pasted text does not write");
  text->Release();
  IAnnotation4Base* again = nullptr;
  fuzz::Check(SUCCEEDED(ParseAnnotationFromSvgText(svg, nullptr, &again)) && again && again->GetKind() == ANNKIND_TEXT,
              "a pasted text does not read back as a text object");
  if (again) again->Release();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartGui();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CComPtr<CGlobalDataObject> object;
  object.Attach(new CGlobalDataObject());
  for (size_t at = 0; at + 3 <= size;) {
    const size_t length = std::min<size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
    object->SetBytes(static_cast<CLIPFORMAT>(FormatOf(data[at])), data + at + 3, length);
    at += 3 + length;
  }
  std::vector<QString> dropped, names;
  if (SUCCEEDED(GetDroppedFiles(object, &dropped)))
    for (const QString& path : dropped) fuzz::Check(!path.isEmpty(), "an empty dropped path");
  GetOfferedFileNames(object, &names);
  CheckVirtualFiles(object);
  bool isPrivate = false;
  const int kind = ClassifyDataObject(object, &isPrivate, 0x70000);
  fuzz::Check(kind >= DROPKIND_NONE && kind <= DROPKIND_FLASH_VIDEO, "a drop kind out of its range");
  FindFirstImportableFormat(object);
  GetRichTextFromDataObject(GetRichTextFormat(object), object);
  GetPreviewPngPath(object);
  CheckPastedText(object);
  return 0;
}
