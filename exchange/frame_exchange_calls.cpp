// The main window's calls into the clipboard subsystem: the clipboard's paste check and the
// scanner dialog.
#include "exchange/insert_data_dialog.h"
#include "exchange/interfaces/classify_data_object.h"
#include "exchange/interfaces/frame_exchange.h"
#include "platform/ui/ole.h"

namespace {

// 0 also stands for a clipboard that could not be read. The private flag is required by the call
// but dropped here.
int ClassifyClipboard(DWORD soundMask) {
  IDataObject* data = nullptr;
  if (FAILED(OleGetClipboard(&data)) || !data) return 0;
  bool isPrivate = false;
  const int kind = ClassifyDataObject(data, &isPrivate, soundMask);
  data->Release();
  return kind;
}

// The acquired files are added behind those already in the list; any answer but IDOK leaves the
// list as it was.
INT_PTR RunScannerDialog(CWnd* parent, std::vector<QString>* files) {
  CInsertDataDialog dialog(parent);
  if (dialog.DoModal() != IDOK) return IDCANCEL;
  if (files) files->insert(files->end(), dialog.GetAcquiredFiles().begin(), dialog.GetAcquiredFiles().end());
  return IDOK;
}

}  // namespace

// Handing out pointers lets both functions stay local to this file.
CFrameExchangeCalls ClipboardFrameExchangeCalls() {
  CFrameExchangeCalls calls;
  calls.classifyClipboard = &ClassifyClipboard;
  calls.runScannerDialog = &RunScannerDialog;
  return calls;
}
