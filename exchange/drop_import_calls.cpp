// The view's import calls over the content importer.
#include "annotations/annotation.h"
#include "exchange/clipboard_adapter_in.h"
#include "exchange/data_object_formats.h"
#include "exchange/drop_content_importer.h"
#include "exchange/interfaces/classify_data_object.h"
#include "exchange/interfaces/drop_import.h"
#include "exchange/pagora_data_object.h"

namespace {

// Converts nothing and says nothing: the importer then keeps only what needs no converter.
class CNoConverter final : public IFileConverter {
 public:
  HRESULT ConvertFile(const CFilePath&, const CFilePath&) override { return E_NOTIMPL; }
  void ShowUnsupportedMediaMessage() override {}
};

IFileConverter* ConverterOf(const CDropImportSetup& setup) {
  static CNoConverter none;
  return setup.converter ? setup.converter : &none;
}

bool DropAsPackages(IDataObject* data, const CFolderPath& folder, const CDropImportSetup& setup,
                    const std::function<bool(const std::vector<QString>&)>& consume) {
  CDropContentImporter importer(setup.boardConnected, setup.soundMask, setup.videoMask);
  CClipboardAdapterIn reader(data);
  if (FAILED(importer.ImportFromDataObject(folder, &reader, ConverterOf(setup), nullptr))) return false;
  std::vector<QString> packages;
  if (FAILED(importer.PackageList(&packages)) || packages.empty()) return false;
  // The packages live in the importer's folder: they are consumed before the importer ends.
  return consume(packages);
}

HRESULT InsertAtPoint(IDataObject* data, ITempFileManager* host, const CFolderPath& scratch,
                      const CDropImportSetup& setup, int undoKind, float x, float y, IImportDestination* destination,
                      int pageIndex, std::vector<IAnnotation4Base*>* added) {
  CDropContentImporter importer(setup.boardConnected, setup.soundMask, setup.videoMask);
  CClipboardAdapterIn reader(data);
  const HRESULT hr = importer.ImportFromClipboard(host, scratch, &reader, ConverterOf(setup));
  if (FAILED(hr)) return hr;
  return importer.InsertAtPoint(undoKind, x, y, destination, pageIndex, false, false, added);
}

// The page's own content: what this process copied or dragged with its private payloads, and the
// gallery's items, whose file drop carries this process's mark. Their kind is the classification's.
int ClassifyOwnDrop(IDataObject* data, bool* isPrivate, DWORD soundMask) {
  bool own = false;
  const int kind = ClassifyDataObject(data, &own, soundMask);
  if (isPrivate) *isPrivate = own || IsFromThisProcess(data);
  return kind;
}

}  // namespace

CDropImportCalls ClipboardDropImportCalls() {
  CDropImportCalls calls;
  calls.classify = &ClassifyOwnDrop;
  calls.createDataObject = &CreateDataObjectForAnnotations;
  calls.setClipboard = &SetClipboardDataObject;
  calls.dropAsPackages = &DropAsPackages;
  calls.insertAtPoint = &InsertAtPoint;
  return calls;
}
