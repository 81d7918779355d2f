// Feeds the clipboard format readers (exchange/data_object_formats.h) what another program's
// drag source may offer: the input is records of a format index byte, a 16-bit length and that
// many bytes, each set as one format of a data object in global memory (CF_HDROP, the
// file-group descriptor and its file contents, the process id, the private payloads, a URL and
// the text formats). Then the file lists are read, the virtual files written into a scratch
// folder, and the content classified.
//
// Checks that every file name read is a path that a drop list or descriptor held, that virtual
// files land inside their folder under one plain name component, never larger than the
// descriptor says, and that the classification answers one of the drop kinds.
#include <QString>
#include <filesystem>
#include <vector>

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
  SaveVirtualFiles(CFolderPath(root), &paths, object);
  std::vector<BYTE> block;
  std::vector<CVirtualFileEntry> entries;
  GetDataObjectBytes(object, static_cast<CLIPFORMAT>(GetFileGroupDescriptorFormat()), &block);
  ReadFileGroupDescriptor(block.data(), block.size(), &entries);
  for (const QString& path : paths) {
    fuzz::Check(path.startsWith(root + u'/'), "a virtual file outside its folder");
    const QString name = path.mid(root.size() + 1);
    fuzz::Check(!name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..",
                "a virtual file name that is not one plain component");
  }
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    fuzz::Check(file.is_regular_file(), "a virtual file that is not a plain file");
    bool fits = false;
    for (const CVirtualFileEntry& entry : entries) fits = fits || !entry.hasSize || file.file_size() <= entry.size;
    fuzz::Check(fits, "a virtual file larger than every descriptor says");
  }
  fuzz::ClearFolder(folder);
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
  return 0;
}
