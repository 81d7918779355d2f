// The view's Cut, Copy and Paste on the page's selection or the edited text.
#include "view/view_clipboard.h"

#include <vector>

#include "annotations/annotation.h"
#include "annotations/annotation_utils.h"
#include "document/pagora_document.h"
#include "document/undo_kinds.h"
#include "document/undo_manager.h"
#include "exchange/interfaces/drop_import.h"
#include "page/interfaces/whiteboard_page3.h"
#include "platform/ui/ole.h"
#include "platform/win/window_constants.h"
#include "view/rich_edit_wrapper.h"
#include "view/text_editor_host.h"
#include "view/whiteboard_view.h"

namespace {

// The edited text's editor, or null when no text is edited.
CRichEditWrapper* EditedText(CWhiteboardView& view) {
  IWhiteboardPage3* page = view.GetWhiteboard();
  if (!page || !page->IsEditingText() || !view.TextEditors()) return nullptr;
  CRichEditWrapper* editor = view.TextEditors()->Editor();
  return editor && editor->Control().m_hWnd ? editor : nullptr;
}

bool SendToEditor(CWhiteboardView& view, UINT message) {
  CRichEditWrapper* editor = EditedText(view);
  if (!editor) return false;
  editor->Control().SendMessage(message);
  return true;
}

}  // namespace

bool CopySelectionToClipboard(CWhiteboardView& view) {
  if (SendToEditor(view, WM_COPY)) return true;
  IWhiteboardPage3* page = view.GetWhiteboard();
  const CDropImportCalls& calls = view.Services().dropImport;
  if (!page || !calls.createDataObject || !calls.setClipboard) return false;
  std::vector<IAnnotation4Base*> objects;
  page->GetSelectedAnnotationList(&objects);
  IDataObject* data = nullptr;
  const bool made = !objects.empty() && SUCCEEDED(calls.createDataObject(objects, &data)) && data;
  if (made) {
    const RECT bounds = GetAnnotationsBoundsAtUnitZoom(objects);
    view.SetPasteOrigin(POINT{bounds.left, bounds.top});
  }
  for (IAnnotation4Base* object : objects) object->Release();
  if (!made) return false;
  const HRESULT put = calls.setClipboard(data);
  data->Release();
  return SUCCEEDED(put);
}

bool CutSelectionToClipboard(CWhiteboardView& view) {
  if (SendToEditor(view, WM_CUT)) return true;
  CPagoraDocument* document = view.GetDocument();
  if (!document || !CopySelectionToClipboard(view)) return false;
  // The page records its "Delete" inside: the person sees one step, the cut.
  IUndoRedoManager* undo = document->GetUndoRedoManager();
  undo->BeginCompound(UNDO_CUT);
  if (IWhiteboardPage3* page = view.GetWhiteboard()) page->DeleteSelection();
  undo->EndCompound();
  return true;
}

bool PasteFromClipboard(CWhiteboardView& view) {
  if (SendToEditor(view, WM_PASTE)) return true;
  if (!view.GetWhiteboard()) return false;
  IDataObject* data = nullptr;
  if (FAILED(OleGetClipboard(&data)) || !data) return false;
  // Copied objects come as one block at the origin; placed at where they were copied from, the
  // importer's placement margin sets the copy just beside its original.
  const std::vector<LONG> ids = view.InsertData(data, view.PasteOrigin(), UNDO_PASTE);
  data->Release();
  if (IWhiteboardPage3* page = view.GetWhiteboard(); page && !ids.empty()) page->SelectByIdList(ids);
  return !ids.empty();
}
