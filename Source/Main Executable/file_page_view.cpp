/*
 * Shows a document's attachments in a report list with an insert button below it, and turns keys,
 * mouse, menus, clipboard and drag and drop into calls on the attachments controller. The list
 * reads names, sizes and icons from the model in Refresh and ties each row to its attachment by an
 * index into m_keys. The pane gives the list its model and controller in SetDocument, which leaves
 * it empty until Refresh runs. Menu commands meet in RunCommand. Files from a paste or a drop go
 * through AddFilesFrom, and files for other programs come from CAttachmentTransfer.
 */
#include "Source/Main Executable/file_page_view.h"

#include <algorithm>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/attachment_rows.h"
#include "Source/Main Executable/attachment_transfer.h"
#include "Source/Main Executable/get_url_dialog.h"
#include "Source/Main Executable/simple_drop_source.h"
#include "Source/Main Executable/win_menu.h"
#include "core/files/path.h"
#include "core/lang/gui_lang.h"
#include "core/lang/resource_manager.h"
#include "core/stats/stat_collector.h"
#include "core/ui/message_box.h"
#include "core/ui/window_helpers.h"
#include "dialogs/kavra_file_dialog.h"
#include "document/attachment_files.h"
#include "document/attachments.h"
#include "document/page_list.h"
#include "document/pagora_document.h"
#include "platform/ui/app.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/winuser.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"
#include "platform/win/window_constants.h"

namespace {

const QString kLastFileImport = QStringLiteral("Last File Import");
// The list stops 30 above the pane's bottom and the button takes the lowest 25, which leaves a gap
// of 5 between them.
constexpr int kButtonBand = 30;
constexpr int kButtonHeight = 25;

// Without a resource manager the English text itself is shown, so callers need no check.
QString Tr(const char* english) {
  IKavraResourceManager* manager = GetResourceManager();
  return manager ? manager->Translate(english) : QString::fromUtf8(english);
}

// Does nothing while there is no collector.
void Log(const char* letters, const char* text, int value = 0) {
  if (IStatCollector* collector = GetStatCollector()) collector->Log(12, letters, text, value);
}

void Report(HWND owner, const QString& text) { ShowErrorMessageBox(owner, kViewerName, text, Tr("OK")); }

// The paths of a CF_HDROP the data offers; empty when it offers none.
std::vector<QString> DroppedFiles(IDataObject* data) {
  std::vector<QString> paths;
  std::vector<BYTE> bytes;
  if (!data || !GetDataObjectBytes(data, CF_HDROP, &bytes) || bytes.empty()) return paths;
  // ReadDropFilesBlock reads from a global memory block, so the bytes are copied into one that is
  // freed again before the return.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!block) return paths;
  std::copy(bytes.begin(), bytes.end(), static_cast<BYTE*>(GlobalLock(block)));
  GlobalUnlock(block);
  // A block that cannot be read counts as no files at all, so a partly filled list does not reach
  // the controller.
  if (!ReadDropFilesBlock(block, &paths)) paths.clear();
  GlobalFree(block);
  return paths;
}

// Looks at the offered formats without fetching the data, which keeps it cheap enough for menus
// and DragEnter. A true answer does not promise paths: DroppedFiles can still come back empty.
bool OffersFiles(IDataObject* data) {
  if (!data) return false;
  for (const FORMATETC& format : OfferedFormats(data)) {
    if (format.cfFormat == CF_HDROP) return true;
  }
  return false;
}

// The sort callback gets the item data of two rows, which are indexes into Keys() and not row
// numbers, and looks up both names in the model. An index out of range or a failed lookup gives a
// null string, and then the pair counts as equal. Case does not matter: "Notes" and "notes"
// compare as 0.
int CompareNames(LPARAM first, LPARAM second, LPARAM self) {
  auto* list = reinterpret_cast<CPagoraFileListCtrl*>(self);
  const auto& keys = list->Keys();
  auto name = [&](LPARAM index) -> QString {
    if (index < 0 || static_cast<size_t>(index) >= keys.size() || !list->Model()) return QString();
    IPublicAttachmentInfo* info = nullptr;
    if (FAILED(list->Model()->GetAttachmentInfo(keys[static_cast<size_t>(index)], &info)) || !info) return QString();
    QString text;
    info->GetName(&text);
    return text;
  };
  const QString a = name(first);
  const QString b = name(second);
  if (a.isNull() || b.isNull()) return 0;
  return QString::compare(a, b, Qt::CaseInsensitive);
}

}  // namespace

// ---- the list -------------------------------------------------------------------------------------

CPagoraFileListCtrl::~CPagoraFileListCtrl() {
  if (m_images) ImageList_Destroy(m_images);
}

// Stores the pointers and leaves the rows alone. The caller has to follow with Clear or Refresh,
// because the old keys belong to the former model.
void CPagoraFileListCtrl::SetModel(IAttachmentsController* controller, IAttachmentsModel* model) {
  m_controller = controller;
  m_model = model;
}

// The keys go even when there is no window, so no index can reach an attachment of an earlier
// fill.
void CPagoraFileListCtrl::Clear() {
  m_keys.clear();
  if (::IsWindow(m_hWnd)) DeleteAllItems();
}

// A missing model and a failed lookup both give null, so callers have one case to test.
IPublicAttachmentInfo* CPagoraFileListCtrl::Find(const QString& key) const {
  IPublicAttachmentInfo* info = nullptr;
  if (!m_model || FAILED(m_model->GetAttachmentInfo(key, &info))) return nullptr;
  return info;
}

// Rebuilds keys, images and rows from the model; the selection is lost with the old rows. Without
// a model or a window nothing changes.
void CPagoraFileListCtrl::Refresh() {
  if (!m_model || !::IsWindow(m_hWnd)) return;
  Clear();
  HIMAGELIST images = ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, 0, 16);
  SetImageList(images, LVSIL_SMALL);
  // The control already has the new image list here, so it is not left pointing at a destroyed
  // one.
  if (m_images) ImageList_Destroy(m_images);
  m_images = images;
  std::vector<QString> keys;
  m_model->GetNames(&keys);
  for (size_t i = 0; i < keys.size(); ++i) {
    IPublicAttachmentInfo* info = Find(keys[i]);
    if (!info) {
      Report(m_hWnd, Tr("KAVRA Board software encountered an error with an attachment. We recommend that you save "
                        "your file and restart Pagora software."));
      continue;
    }
    HICON icon = info->GetIcon();
    ImageList_AddIcon(m_images, icon ? icon : LoadIconW(nullptr, IDI_APPLICATION));
    QString name;
    info->GetName(&name);
    const int row = InsertItem(static_cast<int>(i), name, static_cast<int>(i));
    SetItemText(row, 1, AttachmentSizeText(info->GetKind(), info->GetSize()));
    // The key is stored first, so size() - 1 is its own index. That index can differ from i: with
    // three names of which the second is not found, the third has i = 2 but index 1 in m_keys.
    m_keys.push_back(keys[i]);
    SetItemData(row, m_keys.size() - 1);
  }
}

void CPagoraFileListCtrl::SortByName() {
  m_sortColumn = 0;
  m_ascending = true;
  if (::IsWindow(m_hWnd)) SortItems(CompareNames, reinterpret_cast<DWORD_PTR>(this));
}

// Goes through the item data and not the row number, since the two part once the rows are sorted.
// The keys come back in the order of the rows on screen.
std::vector<QString> CPagoraFileListCtrl::SelectedKeys() const {
  std::vector<QString> keys;
  if (!::IsWindow(m_hWnd)) return keys;
  // The search starts after the row it is given, so -1 includes row 0, and a negative result ends
  // the loop.
  for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED)) {
    const DWORD_PTR index = GetItemData(row);
    if (index < m_keys.size()) keys.push_back(m_keys[index]);
  }
  return keys;
}

// Keys that the model no longer knows are left out, so the result can be shorter than the
// selection.
std::vector<IPublicAttachmentInfo*> CPagoraFileListCtrl::SelectedAttachments() const {
  std::vector<IPublicAttachmentInfo*> attachments;
  for (const QString& key : SelectedKeys()) {
    if (IPublicAttachmentInfo* info = Find(key)) attachments.push_back(info);
  }
  return attachments;
}

// ---- opening ----

HRESULT CPagoraFileListCtrl::Open(IPublicAttachmentInfo* attachment) {
  // The list is the opener's host: it supplies the owner window, the question before a program
  // runs and the error messages.
  CAttachmentOpener opener(this);
  return opener.Open(attachment);
}

// Opens the selected attachments in row order. S_FALSE means that nothing was selected, and a key
// that is not found stops the loop with E_FAIL. Otherwise the result is that of the last
// attachment opened, so earlier failures do not show in it.
HRESULT CPagoraFileListCtrl::OpenSelected() {
  const std::vector<QString> keys = SelectedKeys();
  if (keys.empty()) return S_FALSE;
  Log("s", "Run");
  HRESULT result = S_OK;
  for (const QString& key : keys) {
    IPublicAttachmentInfo* info = Find(key);
    if (!info) return E_FAIL;
    result = Open(info);
  }
  return result;
}

// S_OK tells that the key was found; the outcome of the opening itself is not returned.
HRESULT CPagoraFileListCtrl::OpenAttachmentByKey(const QString& key) {
  IPublicAttachmentInfo* info = Find(key);
  if (!info) return E_FAIL;
  Open(info);
  return S_OK;
}

bool CPagoraFileListCtrl::ConfirmOpenProgram(const QString& name) {
  const QString text =
      Tr("The attachment %1 is a program or a script. Opening it runs it. Do you want to open it?").arg(name);
  // Any answer other than Yes counts as a refusal.
  return ShowQuestionMessageBox(m_hWnd, kViewerName, text, Tr("Yes"), Tr("No")) == IDYES;
}

// A file type without a program gets a message of its own, because the user can act on it; other
// results are shown as a number.
void CPagoraFileListCtrl::ReportOpenFailed(const QString& name, INT_PTR result) {
  if (result == SE_ERR_NOASSOC) {
    Report(m_hWnd, Tr("The selected file (%1) could not be opened. There are no programs on this computer that can "
                      "open this type of file.")
                       .arg(name));
    return;
  }
  Report(m_hWnd,
         Tr("The selected file (%1) could not be opened.  The last error returned was %2.").arg(name).arg(result));
}

void CPagoraFileListCtrl::ReportAddressRefused(const QString& name) {
  Report(m_hWnd, Tr("The address of %1 is not a web or mail address and is not opened.").arg(name));
}

// ---- clipboard and deleting ----

HRESULT CPagoraFileListCtrl::PutSelectionOnClipboard(bool copyOut) {
  // copyOut chooses which files are offered: true gives copies that outlast the attachments, as a
  // cut needs, and false gives the attachments' own files.
  IDataObject* data = CAttachmentTransfer::MakeFileList(CAttachmentTransfer::FilesOf(SelectedAttachments(), copyOut));
  if (!data) return E_FAIL;
  const HRESULT hr = OleSetClipboard(data);
  // The clipboard holds its own reference after a successful OleSetClipboard, so the one from
  // MakeFileList is given back here whether or not the call succeeded.
  data->Release();
  return hr;
}

HRESULT CPagoraFileListCtrl::CopySelected() {
  if (GetSelectedCount() == 0) return E_INVALIDARG;
  return PutSelectionOnClipboard(false);
}

HRESULT CPagoraFileListCtrl::CutSelected() {
  if (GetSelectedCount() == 0) return E_INVALIDARG;
  // Kept files go out as copies: the attachments' own files leave with the attachments.
  const HRESULT hr = PutSelectionOnClipboard(true);
  RemoveSelected();
  return hr;
}

void CPagoraFileListCtrl::RemoveSelected() {
  // The keys are collected before the first removal, so the loop does not depend on rows that may
  // change while attachments go.
  const std::vector<QString> keys = SelectedKeys();
  if (keys.empty() || !m_controller) return;
  // Recorded once and ahead of the loop, so that the state before the whole batch is what gets
  // recorded, not one state per attachment.
  m_controller->RecordUndo(42);
  for (const QString& key : keys) m_controller->RemoveAttachment(key);
}

void CPagoraFileListCtrl::SelectAll() {
  const int count = ::IsWindow(m_hWnd) ? GetItemCount() : 0;
  for (int row = 0; row < count; ++row) SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

// Shared by paste and drop. False means that the data gave no paths or that there is no
// controller; true means that the paths were handed over, not that each file was added.
bool CPagoraFileListCtrl::AddFilesFrom(IDataObject* data) {
  const std::vector<QString> paths = DroppedFiles(data);
  if (paths.empty() || !m_controller) return false;
  std::vector<CFilePath> files;
  for (const QString& path : paths) files.emplace_back(path);
  // The false asks for kept copies, the same value InsertFiles passes for "Insert Copy of File".
  m_controller->AddAttachments(files, false);
  return true;
}

void CPagoraFileListCtrl::Paste() {
  IDataObject* data = nullptr;
  if (FAILED(OleGetClipboard(&data)) || !data) return;
  AddFilesFrom(data);
  data->Release();
}

// ---- window messages ----

void CPagoraFileListCtrl::OnDestroy() {
  // Undoes the RegisterDragDrop of OnSize while the window handle is still valid.
  RevokeDragDrop(m_hWnd);
  CListCtrl::OnDestroy();
}

void CPagoraFileListCtrl::SetColumnTitles() {
  SetColumnText(0, Tr("File Name"));
  SetColumnText(1, Tr("Size"));
}

void CPagoraFileListCtrl::OnSize(UINT type, int cx, int cy) {
  CListCtrl::OnSize(type, cx, cy);
  // The first size message finishes the setup: columns, drop target and first fill. m_columnState
  // changes before the columns are inserted, so a size message that arrives meanwhile does not run
  // the setup twice.
  if (m_columnState == -1) {
    m_columnState = 2;
    InsertColumn(0, Tr("File Name"), LVCFMT_LEFT, 50);
    InsertColumn(1, Tr("Size"), LVCFMT_RIGHT, 50);
    RegisterDragDrop(m_hWnd, this);
    Refresh();
  }
  // Runs on every size message, so the 50 given to the new columns above is just a starting value.
  const CAttachmentColumnWidths widths = AttachmentColumnWidths(cx);
  SetColumnWidth(0, widths.name);
  SetColumnWidth(1, widths.size);
}

BOOL CPagoraFileListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Repaints the whole list at once when a header item changes, for instance while a column is
  // dragged wider.
  if (header && header->code == HDN_ITEMCHANGEDW) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return CListCtrl::OnNotify(wParam, lParam, result);
}

void CPagoraFileListCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_DELETE) {
    Log("s", "delete key");
    RemoveSelected();
  }
  CListCtrl::OnKeyDown(key, repeat, flags);
}

// Ctrl with a letter arrives as the letter's place in the alphabet: C is 3, V is 22 and X is 24,
// while Enter is 13. The base class is not called, so typed letters do not reach the control's own
// search by name.
void CPagoraFileListCtrl::OnChar(UINT ch, UINT, UINT) {
  switch (ch) {
    case 3:
      Log("s", "copy key");
      CopySelected();
      break;
    case 13:
      Log("s", "run key");
      OpenSelected();
      break;
    case 22:
      Log("s", "paste key");
      Paste();
      break;
    case 24:
      Log("s", "cut key");
      CutSelected();
      break;
    default: break;
  }
}

void CPagoraFileListCtrl::OnLButtonDown(UINT flags, CPoint point) {
  // The drag is detected before the control handles the press, but DragOut waits until after it,
  // because that press selects the row under the pointer. Started earlier, the drag would carry
  // the previous selection.
  const bool drag = DetectDrag(m_hWnd);
  CListCtrl::OnLButtonDown(flags, point);
  if (drag && GetItemCount() > 0 && GetSelectedCount() > 0) DragOut();
}

void CPagoraFileListCtrl::DragOut() {
  IDataObject* data = CAttachmentTransfer::MakeFileList(CAttachmentTransfer::FilesOf(SelectedAttachments(), false));
  if (!data) return;
  IDropSource* source = new CSimpleDropSource();
  // DoDragDrop returns when the drag is over, so the flag covers the whole of it. DragEnter,
  // DragOver and Drop read it to refuse the list's own files.
  m_draggingFromSelf = 1;
  DWORD effect = DROPEFFECT_NONE;
  // Copy only: a program that took the files away would take the attachments' own files.
  DoDragDrop(data, source, DROPEFFECT_COPY, &effect);
  m_draggingFromSelf = 0;
  source->Release();
  data->Release();
}

void CPagoraFileListCtrl::OnLButtonDblClk(UINT, CPoint) { OpenSelected(); }

// ---- the drop target ----

HRESULT CPagoraFileListCtrl::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IUnknown::kIID || riid == IDropTarget::kIID) {
    *ppv = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// The decision is made once per drag and kept in m_dropAccepted, because DragOver gets no data
// object to look into.
HRESULT CPagoraFileListCtrl::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  // Files from other programs are taken as kept copies; what the list drags out itself is not.
  m_dropAccepted = (!m_draggingFromSelf && m_controller && OffersFiles(data)) ? 1 : 0;
  if (effect) *effect = m_dropAccepted ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return S_OK;
}

// On entry the effect holds what the source allows. Exactly DROPEFFECT_LINK stays as it is, and
// other values become a copy: copy and move together, 3, turns into 1.
HRESULT CPagoraFileListCtrl::DragOver(DWORD, POINTL, DWORD* effect) {
  if (!effect) return S_OK;
  if (!m_dropAccepted || m_draggingFromSelf) {
    *effect = DROPEFFECT_NONE;
  } else if (*effect != DROPEFFECT_LINK) {
    *effect = DROPEFFECT_COPY;
  }
  return S_OK;
}

HRESULT CPagoraFileListCtrl::DragLeave() {
  m_dropAccepted = 0;
  return S_OK;
}

HRESULT CPagoraFileListCtrl::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  // Read before the flag is cleared, so this drop still sees the decision of DragEnter and the
  // next drag starts without one.
  const bool accepted = m_dropAccepted && !m_draggingFromSelf;
  m_dropAccepted = 0;
  // Reporting a copy matters to the source: after a move it would delete its files.
  if (effect) *effect = accepted ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  if (accepted) AddFilesFrom(data);
  return S_OK;
}

// ---- the pane -------------------------------------------------------------------------------------

BOOL CFilePageView::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  const QString title = Tr("Attachments");
  return CWnd::CreateEx(0, nullptr, platform::WStr(title), style, rect, parent, id);
}

int CFilePageView::OnCreate(LPCREATESTRUCTW cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Set before the button and the list are created, since a Win32 child takes over a mirrored
  // layout from its parent at creation.
  if (IsGUILangRightToLeft()) ModifyStyleEx(0, WS_EX_LAYOUTRTL);
  const QString label = Tr("Insert...");
  m_insert.Create(platform::WStr(label), WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, kButtonHeight}, this, kInsertButtonId);
  m_insert.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)));
  // The size is a placeholder that Layout replaces. The list fills itself on its first size
  // message, not here.
  if (!m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, RECT{0, 0, 10, 10}, this,
                     0)) {
    CWnd* main = AfxGetMainWnd();
    ShowErrorMessageBox(main ? main->GetSafeHwnd() : nullptr, kViewerName,
                        Tr("Pagora software couldn't create the %1 object.  %2")
                            .arg(QStringLiteral("FileListControl"),
                                 Tr("If this problem persists, try reinstalling Pagora software.")),
                        Tr("OK"));
    // A result of -1 makes the creation of the pane fail as a whole.
    return -1;
  }
  m_list.EnableWindow(TRUE);
  return 0;
}

void CFilePageView::Layout() {
  // A size message can arrive before OnCreate has made the list.
  if (!::IsWindow(m_list.GetSafeHwnd())) return;
  RECT client;
  GetClientRect(&client);
  // In a pane 200 wide and 300 high the list gets 200 by 270, and a button 80 wide lands at 120,
  // 275. A pane lower than 30 gives the list a height of 0 and not a negative one.
  m_list.MoveWindow(client.left, client.top, client.right - client.left,
                    std::max<LONG>(0, client.bottom - client.top - kButtonBand));
  RECT button;
  // These are screen coordinates, used for the width alone, so the button keeps the width that
  // OnLanguageChanged gave it.
  m_insert.GetWindowRect(&button);
  const int width = button.right - button.left;
  m_insert.MoveWindow(client.right - width, client.bottom - kButtonHeight, width, kButtonHeight);
}

void CFilePageView::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Layout();
}

void CFilePageView::OnPaint() {
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  ::FillRect(dc.GetSafeHdc(), &client, GetSysColorBrush(COLOR_BTNFACE));
}

void CFilePageView::SetDocument(IPagoraDocument* document) {
  m_document = document;
  // The controller comes from the concrete class and the model from the interface. A document of
  // another class therefore gets a list that can be shown but has no controller to change it, and
  // the methods that need one return early.
  auto* pagora = dynamic_cast<CPagoraDocument*>(document);
  m_list.SetModel(pagora ? pagora->GetAttachmentsController() : nullptr,
                  document ? document->GetAttachmentsModel() : nullptr);
  m_list.Clear();
}

bool CFilePageView::HasSelection() const {
  return ::IsWindow(m_list.GetSafeHwnd()) && m_list.GetSelectedCount() > 0;
}

bool CFilePageView::ListHasFocus() const {
  return ::IsWindow(m_list.GetSafeHwnd()) && ::GetFocus() == m_list.GetSafeHwnd();
}

// Asks before deleting when a page links to one of the selected kept files; without such a link
// the rows go at once. A key the model does not find is still passed to KeptFileNames, just
// without name and kind.
void CFilePageView::DeleteSelected() {
  std::vector<CSelectedAttachment> selection;
  for (const QString& key : m_list.SelectedKeys()) {
    CSelectedAttachment row;
    row.key = key;
    IPublicAttachmentInfo* info = nullptr;
    if (m_list.Model() && SUCCEEDED(m_list.Model()->GetAttachmentInfo(key, &info)) && info) {
      row.found = true;
      row.kind = info->GetKind();
      info->GetName(&row.name);
    }
    selection.push_back(row);
  }
  const std::vector<QString> kept = KeptFileNames(selection);
  IPageListModel* pages = m_document ? m_document->GetPageListModel() : nullptr;
  if (!kept.empty() && pages && pages->IsAttachmentLinked(kept)) {
    const QString text = Tr("There is a link to the selected attachments. Deleting the attachments will break the "
                            "link.\n\n  Would you like to delete the attachment?");
    const int answer = ShowCustomMessageBox(m_hWnd, platform::WStr(kViewerName), platform::WStr(text),
                                            MB_ICONEXCLAMATION, Tr("Yes"), Tr("No"), QString(), QString());
    if (answer != IDYES) return;
  }
  // Reads the selection again and records the undo step itself, so none is recorded here and a
  // refusal above leaves none behind.
  m_list.RemoveSelected();
}

void CFilePageView::Paste() {
  IDataObject* data = nullptr;
  if (FAILED(OleGetClipboard(&data)) || !data) return;
  m_list.AddFilesFrom(data);
  data->Release();
}

// Checks the offered formats without reading the files, which is enough to enable or grey the menu
// item.
bool CFilePageView::CanPaste() const {
  IDataObject* data = nullptr;
  if (FAILED(OleGetClipboard(&data)) || !data) return false;
  const bool offered = OffersFiles(data);
  data->Release();
  return offered;
}

// Starts from the row that is both selected and focused. With five rows, 1 and 3 selected and the
// focus on 3, Down leaves just row 4 selected. Another Down would lead to row 5, which does not
// exist, so the selection stays.
bool CFilePageView::OnArrowKey(UINT key) {
  if (key != VK_UP && key != VK_DOWN) return true;
  if (!::IsWindow(m_list.GetSafeHwnd())) return true;
  int row = -1;
  for (int i = m_list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_list.GetNextItem(i, LVNI_SELECTED)) {
    if (m_list.GetItemState(i, LVIS_FOCUSED) & LVIS_FOCUSED) row = i;
  }
  if (row < 0) return true;
  const int next = key == VK_UP ? row - 1 : row + 1;
  if (next < 0 || next >= m_list.GetItemCount()) return true;
  // Selection and focus are cleared on all rows first, so a multiple selection shrinks to the one
  // new row.
  for (int i = 0; i < m_list.GetItemCount(); ++i) m_list.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.EnsureVisible(next, FALSE);
  return true;
}

void CFilePageView::FocusList() {
  if (::IsWindow(m_list.GetSafeHwnd())) m_list.SetFocus();
}

// Works like a key press in the list, so VK_DELETE arrives in its OnKeyDown. A key message sent
// directly is not translated into a character, so Enter and the Ctrl letters handled in OnChar are
// not reached this way.
void CFilePageView::SendKeyToList(UINT key) {
  if (::IsWindow(m_list.GetSafeHwnd())) m_list.SendMessage(WM_KEYDOWN, key);
}

void CFilePageView::OnLanguageChanged() {
  const QString label = Tr("Insert...");
  m_insert.SetWindowText(label);
  SIZE size{};
  HDC screen = GetDC(nullptr);
  // The label is measured in the font the button was given in OnCreate; with another font the
  // width would not fit. The old font goes back before the DC is released.
  HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
  GetTextExtentPoint32W(screen, platform::WStr(label), static_cast<int>(label.size()), &size);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  // Sets the width, 20 more than the text: a label of 60 gives 80. The position 0, 0 is
  // provisional, as Layout keeps the width and moves the button to the lower right.
  m_insert.MoveWindow(0, 0, size.cx + 20, kButtonHeight);
  Layout();
  if (::IsWindow(m_list.GetSafeHwnd())) {
    m_list.SetColumnTitles();
    const DWORD rtl = IsGUILangRightToLeft() ? WS_EX_LAYOUTRTL : 0;
    // The first argument removes and the second adds. Right to left removes nothing and adds the
    // style; left to right removes it and adds nothing.
    m_list.ModifyStyleEx(WS_EX_LAYOUTRTL & ~rtl, rtl);
    m_list.Refresh();
    m_list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
}

void CFilePageView::OnContextMenu(CWnd*, CPoint screenPoint) {
  const bool selected = HasSelection();
  const bool any = m_list.Model() && m_list.Model()->GetCount() > 0;
  CWinMenu menu;
  menu.CreatePopup();
  menu.AppendItem(MF_STRING | (selected ? 0 : MF_GRAYED), kCut, Tr("Cut"));
  menu.AppendItem(MF_STRING | (selected ? 0 : MF_GRAYED), kCopy, Tr("Copy"));
  menu.AppendItem(MF_STRING | (CanPaste() ? 0 : MF_GRAYED), kPaste, Tr("Paste"));
  menu.AppendItem(MF_STRING | (selected ? 0 : MF_GRAYED), kDelete, Tr("Delete"));
  menu.AppendItem(MF_SEPARATOR, CWinMenu::kSeparatorId, QString());
  menu.AppendItem(MF_STRING | (any ? 0 : MF_GRAYED), kSelectAll, Tr("Select All"));
  const UINT chosen = static_cast<UINT>(menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD,
                                                            screenPoint.x, screenPoint.y, this));
  // TPM_RETURNCMD makes the menu return the chosen id in place of sending a command message, so
  // RunCommand is called by hand. A dismissed menu gives 0, which is logged as well.
  Log("si", "att context menu", static_cast<int>(chosen));
  RunCommand(chosen);
}

void CFilePageView::ShowInsertMenu() {
  RECT button;
  // Screen coordinates, as TrackPopupMenu expects; the menu opens one pixel below the button,
  // aligned with its left edge.
  m_insert.GetWindowRect(&button);
  CWinMenu menu;
  menu.CreatePopup();
  menu.AppendItem(MF_STRING, kInsertCopy, Tr("Insert Copy of File"));
  menu.AppendItem(MF_STRING, kInsertHyperlink, Tr("Insert Hyperlink"));
  menu.AppendItem(MF_STRING, kInsertShortcut, Tr("Insert Shortcut To File"));
  const UINT chosen =
      static_cast<UINT>(menu.TrackPopupMenu(TPM_NONOTIFY | TPM_RETURNCMD, button.left, button.bottom + 1, this));
  RunCommand(chosen);
  if (CWnd* main = AfxGetMainWnd()) main->DrawMenuBar();
}

// Ids that are not listed, among them the 0 of a dismissed menu, do nothing.
void CFilePageView::RunCommand(UINT id) {
  switch (id) {
    case kCut: m_list.CutSelected(); break;
    case kCopy: m_list.CopySelected(); break;
    case kPaste: Paste(); break;
    case kDelete: DeleteSelected(); break;
    case kSelectAll: m_list.SelectAll(); break;
    case kInsertCopy: InsertFiles(false); break;
    case kInsertShortcut: InsertFiles(true); break;
    case kInsertHyperlink: InsertHyperlink(); break;
    default: break;
  }
}

BOOL CFilePageView::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The low word is the control's id and the high word its notification, so other notifications of
  // the button go on to the base class.
  if (LOWORD(wParam) == kInsertButtonId && HIWORD(wParam) == BN_CLICKED) {
    ShowInsertMenu();
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

void CFilePageView::InsertFiles(bool shortcut) {
  IAttachmentsController* controller = m_list.Controller();
  if (!controller) return;
  // The dialog's filter is pairs of label and pattern split by "|", and "||" ends the list.
  const QString filter = Tr("All Files (*.*)|*.*") + QStringLiteral("||");
  CKAVRAFileDialog dialog(TRUE, nullptr, nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY,
                          platform::WStr(filter), this, CKAVRAFileDialog::OpenFileNameSize());
  const QString title = shortcut ? Tr("Insert File Shortcut") : Tr("Insert Copy of File");
  dialog.m_ofn.lpstrTitle = platform::WStr(title);
  const QString folder = AppSettings().lastUsedFolders.GetFolder(kLastFileImport);
  if (!folder.isEmpty()) dialog.m_ofn.lpstrInitialDir = platform::WStr(folder);
  if (dialog.DoModal() != IDOK) return;
  std::vector<CFilePath> paths;
  // GetNextPathName moves the position forward and sets it to 0 after the last path, which ends
  // the loop.
  for (INT_PTR position = dialog.GetStartPosition(); position;) paths.emplace_back(dialog.GetNextPathName(position));
  if (paths.empty()) return;
  Log("sb", "Attachment File", shortcut ? 1 : 0);
  controller->AddAttachments(paths, shortcut);
  // Remembered after an accepted dialog alone, so a cancel keeps the old folder. The first path is
  // enough, since one selection comes from one folder.
  AppSettings().lastUsedFolders.SetFolderFromPath(kLastFileImport, paths.front().ToString());
}

void CFilePageView::InsertHyperlink() {
  IAttachmentsController* controller = m_list.Controller();
  if (!controller) return;
  CGetURLDialog dialog(nullptr);
  if (dialog.DoModal() != IDOK) return;
  // Without a display name the address itself serves as the attachment's name, so the row is not
  // blank.
  const QString name = dialog.DisplayName().isEmpty() ? dialog.Address() : dialog.DisplayName();
  Log("s", "Attachment URL");
  QString added;
  controller->AddWebLink(&added, name, dialog.Address());
}
