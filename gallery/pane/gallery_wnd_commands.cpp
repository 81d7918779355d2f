// The gallery pane's commands: the context menu of the tree and the item view, the options menu,
// and what their entries do (clipboard, delete, export, adding to My Content, the Dava Vurevez and
// repository commands, the properties window and the administrator's dialog). The pane's windows
// and its drops live in gallery_wnd.cpp.
//
// Rules: the model changes only through the gallery's operations, which take the gallery lock
// themselves; what changes the model here directly (Disconnect) does it under the lock and tells
// the observers after releasing it. Record entries of the menus have id ranges of their own
// (gallery_pane_command_ids.h), so a chosen id names one command. UI thread only.
#include <QCursor>
#include <QGuiApplication>

#include "core/files/file_system.h"
#include "core/files/path.h"
#include "core/files/temp_files.h"
#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/message_box.h"
#include "document/document_services.h"
#include "document/page_list.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "exchange/co_fake_file_hdrop_data_object.h"
#include "exchange/data_object_formats.h"
#include "gallery/pane/dialogs/gallery_administration_content_locations_dlg.h"
#include "gallery/pane/dialogs/gallery_item_properties.h"
#include "gallery/pane/dialogs/gallery_metadata_editor.h"
#include "gallery/pane/dialogs/gallery_pane_command_rules.h"
#include "gallery/pane/dialogs/gallery_pane_menus.h"
#include "gallery/pane/dialogs/gallery_pane_prompts.h"
#include "gallery/pane/gallery_content_import.h"
#include "gallery/pane/gallery_tools.h"
#include "gallery/pane/gallery_wnd.h"
#include "gallery/store/gallery_content_location.h"
#include "gallery/store/gallery_content_location_list.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_manifest_list.h"
#include "gallery/store/gallery_repository_info.h"
#include "gallery/store/gallery_text.h"
#include "gallery/tasks/gallery_add_files.h"
#include "gallery/tasks/gallery_editing.h"
#include "gallery/tasks/gallery_events.h"
#include "gallery/tasks/gallery_interface.h"
#include "gallery/tasks/gallery_search_results.h"
#include "gallery/tasks/gallery_team_content.h"
#include "platform/ui/app.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/menu.h"
#include "platform/ui/ole.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/winuser.h"

namespace {

constexpr const char* kErrorCaption = "KAVRA Pagora Interactive Viewer";
constexpr const char16_t kManifestFileName[] = u"imsmanifest.xml";
constexpr const char16_t kOldFolderIndexName[] = u"galleryindex.xml";
constexpr const char* kGalleryFilePatterns =
    "*.pagora;*.gallery;*.galleryitem;*.vqk;*.pgr;*.vqc;*.vqi;*.vqt;*.zip;*.bmp;*.jpg;*.jpeg;*.png;*.tiff;*.tif;"
    "*.gif;*.wmf;*.swf";

const char16_t* Text16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

QString IdentifierText(const CGalleryObject* node) {
  const char16_t* identifier = CGalleryObject::GetIdentifier(node);
  return identifier ? QString::fromUtf16(identifier) : QString();
}

// The package paths of the list's items.
std::vector<QString> ItemFiles(const CGalleryNodeList& list) {
  std::vector<QString> files;
  // Nodes of other types are passed over, so the result can be shorter than the list, or empty:
  // two items and a folder give two paths.
  for (CGalleryObject* node : list)
    if (CGalleryObject::GetType(node) == kGalleryItemNode)
      files.push_back(static_cast<CGalleryItem*>(node)->GetFilePath().ToString());
  return files;
}

void ShowGalleryError(HWND owner, const char* english) {
  ShowErrorMessageBox(owner, GalleryPaneText(kErrorCaption), GalleryPaneText(english), GalleryPaneText("OK"));
}

// The wait cursor while a command runs.
class CWaitCursorScope {
 public:
  // Qt keeps override cursors on a stack, so this push needs exactly one pop. The destructor
  // supplies it on every way out of the command, early returns included, and copying is deleted
  // because a copy would pop a second time.
  CWaitCursorScope() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~CWaitCursorScope() { QGuiApplication::restoreOverrideCursor(); }
  CWaitCursorScope(const CWaitCursorScope&) = delete;
  CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;
};

// The records of a category as the menus read them.
std::vector<CGalleryRepositoryMenuRecord> MenuRecords(const CGalleryRepositoryArray& records) {
  // One row is made for each record, in the same order and with disabled records included, so a
  // row's position is also the record's position in its category. The commands depend on that when
  // they turn a chosen index back into a record.
  std::vector<CGalleryRepositoryMenuRecord> rows;
  for (const CGalleryRepositoryInfo& r : records)
    rows.push_back({r.imsManifestXml, r.metadataXml, r.appPath, r.enabled});
  return rows;
}

// The records are dropped on return and nothing ties the menu to them. A choice comes back only as
// an index within the range, and the command that handles it reads the category again.
HMENU RepositoryMenu(const char16_t* category, const CGalleryIdRange& range, bool requireManifest,
                     bool requireEnabled) {
  CGalleryRepositoryArray records;
  ReadGalleryRepositories(QString::fromUtf16(category), records);
  return BuildRepositoryCommandMenu(MenuRecords(records), range, requireManifest, requireEnabled);
}

// A clipboard that cannot be read counts as having nothing to import, so the caller gets false and
// not an error.
bool ClipboardHasImportableData() {
  IDataObject* data = nullptr;
  if (FAILED(OleGetClipboard(&data)) || !data) return false;
  const bool importable = FindFirstImportableFormat(data) != 0;
  data->Release();
  return importable;
}

}  // namespace

// --- The dialogs' services -------------------------------------------------------------------

CGalleryDialogServices CGalleryWnd::DialogServices() {
  CGalleryDialogServices services = m_services.dialogs;
  services.resources = m_resources.get();
  if (!services.exportCollection)
    services.exportCollection = [](const QString& folder, bool create, CGalleryObject* node, bool shared) {
      // Only a content location is handed on to the export. A folder or an item node ends up as a
      // null location, so the static cast is made on no other type.
      auto* location = CGalleryObject::GetType(node) == kGalleryContentLocationNode
                           ? static_cast<CGalleryContentLocation*>(node)
                           : nullptr;
      return ExportGalleryCollection(CFolderPath(folder), create, location, shared);
    };
  if (!services.forgetTeamContentRecord)
    services.forgetTeamContentRecord = [](const QString& normalizedManifestPath) {
      CGalleryRepositoryArray records;
      ReadGalleryRepositories(QString::fromUtf16(kTeamContentCategory), records);
      // A manifest path without a record gives a negative index, and forgetting it then does
      // nothing.
      const int index = FindGalleryRepository(records, CFilePath(normalizedManifestPath));
      if (index >= 0) records[static_cast<size_t>(index)].DeleteSettings();
    };
  if (!services.setMyContentLocation)
    services.setMyContentLocation = [](const QString& folder) { return SetMyContentLocation(CFolderPath(folder)); };
  if (!services.restartSearch)
    services.restartSearch = [] {
      // Without a search results object there is nothing to restart, and the call is a no-op.
      if (CGallerySearchResults* search = GetSearchResults()) search->Restart(std::u16string());
    };
  if (!services.selectFolder)
    services.selectFolder = [](HWND, const QString& title) {
      QString folder;
      // A cancelled dialog is reported as an empty string, which is what AddRepository tests for.
      return CGalleryTools::SelectFolderDialog(folder, title, QString()) ? folder : QString();
    };
  return services;
}

// --- The context menu ------------------------------------------------------------------------

HRESULT CGalleryWnd::ShowContextMenu(int context, CWnd* window, CPoint point, CGalleryObject* node,
                                     const CGalleryNodeList& list) {
  LogGalleryUsage(this, "Shortcut", GalleryCommandUsageLetters("Shortcut"), context,
                  node ? CGalleryObject::GetType(node) : 0, static_cast<int>(list.size()),
                  GalleryUsageText(IdentifierText(node)));
  if (!node) return E_INVALIDARG;
  CGalleryCommandStates states;
  // The clipboard is opened only when there is a real context, since && stops at
  // kGalleryContextNone.
  states.Compute(context, node, list, context != kGalleryContextNone && ClipboardHasImportableData());

  HMENU repositories = nullptr;
  // Repository entries belong to one node: its command category decides which records are listed.
  // With the creator tools off, with two or more nodes selected, or with a node that has no
  // category, the submenu stays null.
  if (IsContentCreatorToolsEnabled() && states.selection.size() == 1) {
    const QString category = GetCommandCategory(states.selection.front());
    if (!category.isEmpty()) {
      CGalleryRepositoryArray records;
      ReadGalleryRepositories(category, records);
      repositories = BuildRepositoryCommandMenu(MenuRecords(records), kGalleryRepositoryCommands, false, true);
    }
  }
  HMENU menu = BuildGalleryContextMenu(states.states, repositories);
  if (IsGUILangRightToLeft()) SetMenuRightToLeft(menu, true);
  // The point is in the client coordinates of the window that was clicked, so the same window must
  // do the conversion to screen coordinates. The pane stands in when no window is given.
  CWnd* owner = window ? window : this;
  POINT screen = point;
  owner->ClientToScreen(&screen);
  // TPM_RETURNCMD makes the call return the chosen id, with 0 for a dismissed menu, and
  // TPM_NONOTIFY keeps the owner from getting menu notifications. The command therefore runs from
  // here and not through a message handler.
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD, screen.x,
                                                       screen.y, 0, owner->GetSafeHwnd(), nullptr));
  DestroyMenu(menu);
  return chosen ? RunContextCommand(chosen, states, list) : S_FALSE;
}

// Sorts the id first: one from the repository range becomes an index into the records, and one
// that is not a context command is ignored with S_FALSE. The fixed commands then act on the list,
// or on its first node where they take a single one.
HRESULT CGalleryWnd::RunContextCommand(UINT id, const CGalleryCommandStates& states, const CGalleryNodeList& list) {
  const CGalleryChosenCommand command = ClassifyGalleryCommand(id);
  if (command.kind == EGalleryCommandKind::kRepository) return RunRepositoryMenuCommand(command.index, states);
  if (command.kind != EGalleryCommandKind::kContext) return S_FALSE;
  CGalleryObject* first = list.empty() ? nullptr : list.front();
  const bool tree = states.context == kGalleryContextTree;
  switch (id) {
    case kGalleryCmdInsert: return InsertItemFiles(ItemFiles(list));
    case kGalleryCmdOpen:
      LogGalleryUsage(this, "OpenFold", "s");
      m_tree.SelectNode(first, false);
      return S_OK;
    case kGalleryCmdOpenContainingFolder:
      LogGalleryUsage(this, "OpenCont", "s");
      m_tree.SelectNode(states.commonParent, false);
      m_view.SelectNodes(list);
      return S_OK;
    case kGalleryCmdNewFolder: LogGalleryUsage(this, "NewFolder", "s"); return m_tree.NewFolder(first);
    case kGalleryCmdCut: return E_NOTIMPL;
    case kGalleryCmdCopy: return CopyToClipboard(list);
    case kGalleryCmdPaste:
      if (tree) return PasteInto(first);
      // In the item view the paste goes into the folder that holds the clicked item, because
      // PasteInto accepts nothing but folders. Other node types there give S_FALSE.
      if (CGalleryObject::GetType(first) == kGalleryItemNode)
        return PasteInto(static_cast<CGalleryItem*>(first)->GetFolder());
      return S_FALSE;
    case kGalleryCmdDelete: return DeleteNodes(list);
    case kGalleryCmdRename:
      if (tree) return m_tree.BeginRename() ? S_OK : S_FALSE;
      m_view.BeginRenameSelection();
      return S_OK;
    case kGalleryCmdAddToMyContentChoosing:
      // On a folder in the tree the chosen files go into that folder. Everywhere else they go to
      // My Content, and only that path writes the usage entry.
      if (tree && CGalleryObject::GetType(first) == kGalleryFolderNode)
        return AddFilesToFolder(static_cast<CGalleryFolder*>(first));
      LogGalleryUsage(this, "AddMyContDot", "s");
      return AddFilesToFolder(GetMyContentFolder());
    case kGalleryCmdAddToMyContent:
      // For the search results node of the tree the node itself is not copied. The tiles collected
      // from the item view take its place.
      if (tree && CGalleryObject::GetType(first) == kGallerySearchResultsNode) {
        CGalleryNodeList tiles;
        m_view.CollectNodes(tiles, true);
        return CopyToMyContent(tiles);
      }
      return CopyToMyContent(list);
    case kGalleryCmdExport: return ExportAsCollection(list);
    case kGalleryCmdProperties:
      if (first)
        LogGalleryUsage(this, "Properties", "sis", static_cast<int>(list.size()),
                        GalleryUsageText(IdentifierText(first)));
      ShowProperties(first);
      return S_OK;
    case kGalleryCmdNewManifest: return NewManifest(first);
    case kGalleryCmdNewRepository: return NewRepository(first);
    case kGalleryCmdRemove: return RemoveLocation(first);
    case kGalleryCmdDisconnect:
      // The type must be checked before the cast, since only a folder is asked for its manifest. A
      // folder without one is handled by Disconnect, which returns S_FALSE for null.
      if (CGalleryObject::GetType(first) != kGalleryFolderNode) return S_FALSE;
      return Disconnect(static_cast<CGalleryFolder*>(first)->GetManifest());
    case kGalleryCmdRefresh: return RefreshSelected();
    default: return S_FALSE;
  }
}

// The category is read again here, because the records the menu was built from are gone. The range
// check covers a list that has become shorter since: index 2 from a menu of three records gives
// S_FALSE if only two are left.
HRESULT CGalleryWnd::RunRepositoryMenuCommand(int index, const CGalleryCommandStates& states) {
  if (states.selection.empty() || index < 0) return S_FALSE;
  CGalleryObject* node = states.selection.front();
  CGalleryRepositoryArray records;
  ReadGalleryRepositories(GetCommandCategory(node), records);
  if (static_cast<size_t>(index) >= records.size()) return S_FALSE;
  const CGalleryRepositoryInfo& record = records[static_cast<size_t>(index)];
  // A configured program starter is passed on when there is one. Otherwise the call without it
  // leaves RunRepositoryCommand to its default.
  return m_services.startRepositoryProgram ? RunRepositoryCommand(record, node, m_services.startRepositoryProgram)
                                           : RunRepositoryCommand(record, node);
}

// --- The options menu ------------------------------------------------------------------------

bool CGalleryWnd::IsAdministrationOffered() const {
  const bool administrator = m_services.host.administrator && m_services.host.administrator();
  return IsGalleryAdministrationOffered(administrator, administrator && m_services.dialogs.MachineStoreWritable());
}

// Needs both the document's sub-object services, for the name of the current page, and its page
// list, for the model. If either is absent the result is null and pageName is left untouched. Once
// the name has been asked for it is stored even when no model is found, so callers must go by the
// returned pointer and not by the name.
INotePageModel* CGalleryWnd::CurrentPageModel(QString* pageName) const {
  auto* services = dynamic_cast<IDocumentServicesForSubObjects*>(m_document);
  IPageListModel* pages = m_document ? m_document->GetPageListModel() : nullptr;
  if (!services || !pages) return nullptr;
  QString name;
  services->GetCurrentPageName(&name);
  if (pageName) *pageName = name;
  return name.isEmpty() ? nullptr : pages->GetPageModel(name);
}

HRESULT CGalleryWnd::ShowOptionsMenu() {
  CGalleryOptionsMenuFacts facts;
  INotePageModel* page = CurrentPageModel();
  // Having no current page counts as a blank page, so the menu sees the two cases alike.
  facts.currentPageBlank = !page || page->IsBlank(true);
  IPageListModel* pages = m_document ? m_document->GetPageListModel() : nullptr;
  facts.pageCount = pages ? pages->GetPageCount() : 0;
  facts.administrator = m_services.host.administrator && m_services.host.administrator();
  facts.machineStoreWritable = facts.administrator && m_services.dialogs.MachineStoreWritable();
  facts.contentCreatorTools = IsContentCreatorToolsEnabled();
  if (facts.contentCreatorTools)
    facts.toolsMenu = RepositoryMenu(kToolsMenuCategory, kGalleryToolsCommands, false, true);
  // Both filters are off here, unlike for the tools menu above, so the builder is not asked to
  // leave out disabled records or those without a manifest.
  facts.updatesMenu = RepositoryMenu(kTeamContentCategory, kGalleryUpdateCommands, false, false);
  HMENU menu = BuildGalleryOptionsMenu(facts);
  CRect button;
  m_optionsButton.GetWindowRect(&button);
  // The menu opens at the lower left corner of the options button. GetWindowRect already gives
  // screen coordinates, so no conversion is needed as in ShowContextMenu.
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_NONOTIFY | TPM_RETURNCMD, button.left, button.bottom, 0, m_hWnd, nullptr));
  DestroyMenu(menu);
  const HRESULT hr = chosen ? RunOptionsCommand(chosen) : S_FALSE;
  // Runs after the command whether or not something was chosen. The window test comes first
  // because the main window may be absent or have no handle, for instance while it is being torn
  // down.
  if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd()) ::DrawMenuBar(main->GetSafeHwnd());
  return hr;
}

// Update and tools entries carry a record index and are dealt with first; what remains are fixed
// ids. An id that matches none of them gives S_FALSE.
HRESULT CGalleryWnd::RunOptionsCommand(UINT id) {
  const CGalleryChosenCommand command = ClassifyGalleryCommand(id);
  if (command.kind == EGalleryCommandKind::kUpdate) {
    LogGalleryUsage(this, "ToolsChkUpd", "s");
    return RunUpdateApplication(command.index);
  }
  if (command.kind == EGalleryCommandKind::kTools) {
    // The tools entries run their record's command on the tree's current node.
    CGalleryObject* node = m_tree.GetCurrentNode();
    CGalleryRepositoryArray records;
    ReadGalleryRepositories(QString::fromUtf16(kToolsMenuCategory), records);
    // The cast also covers a negative index: -1 becomes the largest size_t, which is past the end
    // of every list.
    if (static_cast<size_t>(command.index) >= records.size()) return S_FALSE;
    const CGalleryRepositoryInfo& record = records[static_cast<size_t>(command.index)];
    return m_services.startRepositoryProgram ? RunRepositoryCommand(record, node, m_services.startRepositoryProgram)
                                             : RunRepositoryCommand(record, node);
  }
  switch (id) {
    case kGalleryOptAddCurrentPage: LogGalleryUsage(this, "ToolsAddPage", "s"); return AddCurrentPageToMyContent();
    case kGalleryOptAddCurrentFile: LogGalleryUsage(this, "ToolsAddPagora", "s"); return AddCurrentFileToMyContent();
    case kGalleryOptAddOtherFiles:
      LogGalleryUsage(this, "ToolsAddFile", "s");
      return AddFilesToFolder(GetMyContentFolder());
    case kGalleryOptAdministration: LogGalleryUsage(this, "ToolsAdmin", "s"); return ShowAdministrationDialog();
    case kGalleryOptAddRepository: LogGalleryUsage(this, "ToolsAddRep", "s"); return AddRepository();
    case kGalleryOptConnectTeamContent: LogGalleryUsage(this, "ConnectToTeamContent", "s"); return ConnectTeamContent();
    default: return S_FALSE;
  }
}

// --- Clipboard, delete, copy and export ------------------------------------------------------

HRESULT CGalleryWnd::CopyToClipboard(const CGalleryNodeList& list) {
  const std::vector<QString> files = ItemFiles(list);
  if (!list.empty())
    LogGalleryUsage(this, "Copy", "sis", static_cast<int>(list.size()), GalleryUsageText(IdentifierText(list.front())));
  IDataObject* data = nullptr;
  HRESULT hr = CreateFakeFileHDropDataObject(&data, files);
  if (FAILED(hr)) return hr;
  hr = OleSetClipboard(data);
  // OleSetClipboard takes a reference of its own, so this one is given up whether or not the call
  // succeeded.
  data->Release();
  return hr;
}

// S_FALSE means that the target is no folder and nothing was tried, while E_FAIL means that the
// clipboard gave no data object. Everything after that is the import's own result. The data object
// is owned here and must be released once the import is done with it.
HRESULT CGalleryWnd::PasteInto(CGalleryObject* node) {
  if (CGalleryObject::GetType(node) != kGalleryFolderNode) return S_FALSE;
  auto* folder = static_cast<CGalleryFolder*>(node);
  IDataObject* data = nullptr;
  if (FAILED(OleGetClipboard(&data)) || !data) return E_FAIL;
  LogGalleryUsage(this, "Paste", "ss", GalleryUsageText(IdentifierText(node)));
  // Pasted content is imported as a drop of it is: pictures and pages become item packages, and
  // the import reports (or beeps over) what it could not add.
  const HRESULT hr = ImportDataObject(data, folder);
  data->Release();
  return hr;
}

HRESULT CGalleryWnd::DeleteNodes(const CGalleryNodeList& list) {
  if (list.empty()) return S_FALSE;
  // The wording depends on the number of selected nodes, not on what they hold: a single folder is
  // asked about as "this item".
  const QString question =
      GalleryPaneText(list.size() == 1 ? "Are you sure you want to permanently delete this item?"
                                       : "Are you sure you want to permanently delete these items?");
  const QString caption = GalleryPaneText(kErrorCaption);
  if (MessageBoxW(m_hWnd, reinterpret_cast<LPCWSTR>(question.utf16()), reinterpret_cast<LPCWSTR>(caption.utf16()),
                  MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return S_FALSE;
  // Logged only after the user said yes, so a refused delete leaves no usage entry.
  LogGalleryUsage(this, "Del", "sis", static_cast<int>(list.size()), GalleryUsageText(IdentifierText(list.front())));
  const HRESULT hr = DeleteGalleryObjects(list);
  if (FAILED(hr)) {
    // A failed delete is signalled with a beep alone; the caller still gets the error code.
    MessageBeep(MB_ICONHAND);
    return hr;
  }
  return S_OK;
}

HRESULT CGalleryWnd::CopyToMyContent(const CGalleryNodeList& list) {
  if (!list.empty())
    LogGalleryUsage(this, "AddObjMyC", "sis", static_cast<int>(list.size()),
                    GalleryUsageText(IdentifierText(list.front())));
  // The copy starts only after ConfirmGalleryCopy has agreed to the number of nodes. A refusal is
  // S_FALSE, not an error, and makes no sound.
  if (!ConfirmGalleryCopy(static_cast<int>(list.size()), m_hWnd)) return S_FALSE;
  const HRESULT hr = CopyGalleryObjectsAndNotify(list, GetMyContentFolder());
  if (FAILED(hr)) MessageBeep(MB_ICONHAND);
  return hr;
}

HRESULT CGalleryWnd::ExportAsCollection(const CGalleryNodeList& list) {
  if (list.empty()) return S_FALSE;
  LogGalleryUsage(this, "Export", "sis", static_cast<int>(list.size()), GalleryUsageText(IdentifierText(list.front())));
  // The filter is a chain of label and pattern pairs parted by a bar and closed by two bars. Each
  // GalleryPaneText call here supplies one whole pair, and the bar between them has to be added by
  // hand.
  const QString filter = GalleryPaneText("Gallery File (*.gallery)|*.gallery") + u'|' +
                         GalleryPaneText("All Files (*.*)|*.*") + QStringLiteral("||");
  QString path;
  if (!CGalleryTools::SaveFileDialog(path, GalleryPaneText("Export as Collection File..."), filter, QString()))
    return S_FALSE;
  if (!path.contains(u'.')) path += QStringLiteral(".gallery");
  const HRESULT hr = ExportGalleryNodes(list, CFilePath(path));
  if (FAILED(hr)) ShowGalleryError(m_hWnd, "Cannot export this folder as a collection.");
  return hr;
}

// --- Adding files ----------------------------------------------------------------------------

HRESULT CGalleryWnd::ImportFiles(const std::vector<QString>& files, CGalleryFolder* folder, bool notify) {
  if (!folder || files.empty()) return S_FALSE;
  // The files go through the content importer as dropped files do (a picture becomes an item
  // package); it asks before a large copy and reports what it could not add.
  return ImportFilesIntoGalleryFolder(files, folder, DropImportSetup(), m_hWnd, notify);
}

// Splits the chosen files in two: old folder index files go straight to AddFilesToGalleryFolder,
// and the rest go through the content importer. With three files chosen, one of them an index,
// there is one direct add and one import of two files.
HRESULT CGalleryWnd::AddFilesToFolder(CGalleryFolder* folder) {
  if (!folder) return E_FAIL;
  // The label and its patterns are separate strings here, so a bar is needed between them as well
  // as after them. The patterns themselves are parted by semicolons.
  const QString filter = GalleryPaneText("All Gallery Files") + u'|' + QString::fromLatin1(kGalleryFilePatterns) +
                         u'|' + GalleryPaneText("All Files (*.*)|*.*") + QStringLiteral("||");
  std::vector<QString> chosen;
  if (CGalleryTools::OpenFileDialog(chosen, GalleryPaneText("Add to My Content..."), filter, true) == 0) return S_FALSE;
  // The ordinary files are gathered and imported in a single call, so the importer sees the whole
  // choice at once and not one file at a time.
  std::vector<QString> others;
  HRESULT hr = S_OK;
  for (const QString& path : chosen) {
    // Only the file name is compared, without regard to case, so GalleryIndex.XML in whatever
    // folder is recognised too.
    if (CFilePath(path).GetName().compare(QString::fromUtf16(kOldFolderIndexName), Qt::CaseInsensitive) == 0) {
      std::vector<CFilePath> notAdded;
      hr = AddFilesToGalleryFolder(folder, {CFilePath(path)}, &notAdded, true);
    } else {
      others.push_back(path);
    }
  }
  if (!others.empty()) hr = ImportFiles(others, folder, true);
  return hr;
}

// Takes over the temporary file: it is deleted whether or not it could be added, so the caller
// must not touch it afterwards. The add can succeed as a call and still list the file as not
// added, and that is turned into E_FAIL so that the caller shows its message.
HRESULT CGalleryWnd::AddTemporaryFileToMyContent(const CFilePath& file) {
  std::vector<CFilePath> notAdded;
  const HRESULT hr = AddFilesToGalleryFolder(GetMyContentFolder(), {file}, &notAdded, true);
  DeleteFileForced(file);
  return FAILED(hr) || !notAdded.empty() ? E_FAIL : hr;
}

HRESULT CGalleryWnd::AddCurrentPageToMyContent() {
  const CWaitCursorScope wait;
  QString name;
  INotePageModel* page = CurrentPageModel(&name);
  // Starting from E_FAIL sends every early obstacle to the single message at the end: no current
  // page, no My Content folder, or no temporary path. The export and the add then replace the
  // value with their own results.
  HRESULT hr = E_FAIL;
  if (page && GetMyContentFolder()) {
    const CFilePath file = MakeUniqueTempPath(QStringLiteral(".galleryitem"), GalleryPageItemTitle(name));
    hr = file.IsEmpty() ? E_FAIL : page->ExportAsGalleryItem(file);
    if (SUCCEEDED(hr)) hr = AddTemporaryFileToMyContent(file);
  }
  if (FAILED(hr)) ShowGalleryError(m_hWnd, "Could not add the current page to the Gallery.");
  return hr;
}

// The same steps as for the current page, but SaveCopy writes the whole document to a temporary
// .pagora file, which AddTemporaryFileToMyContent adds and then deletes.
HRESULT CGalleryWnd::AddCurrentFileToMyContent() {
  const CWaitCursorScope wait;
  HRESULT hr = E_FAIL;
  if (m_document && GetMyContentFolder()) {
    QString name;
    m_document->GetDisplayName(&name);
    const CFilePath file = MakeUniqueTempPath(QStringLiteral(".pagora"), GalleryPageItemTitle(name));
    hr = file.IsEmpty() ? E_FAIL : m_document->SaveCopy(file.ToString());
    if (SUCCEEDED(hr)) hr = AddTemporaryFileToMyContent(file);
  }
  if (FAILED(hr)) ShowGalleryError(m_hWnd, "Could not add the current file to the Gallery.");
  return hr;
}

// --- Dava Vurevez, repositories and locations ------------------------------------------------

HRESULT CGalleryWnd::NewManifest(CGalleryObject* node) {
  QString folder;
  if (!CGalleryTools::SelectFolderDialog(folder, GalleryPaneText("Specify New Manifest Location..."), QString()))
    return S_FALSE;
  // A manifest that is already in the folder is kept in use: create is true only when the folder
  // has no imsmanifest.xml yet.
  const bool create = !FileExists(CFolderPath(folder).Combine(QString::fromUtf16(kManifestFileName)));
  DialogServices().ExportCollection(folder, create, node, true);
  return S_OK;
}

HRESULT CGalleryWnd::NewRepository(CGalleryObject* location) {
  // The cast below is valid only for a content location, and only such a node can be given child
  // locations.
  if (CGalleryObject::GetType(location) != kGalleryContentLocationNode) return S_FALSE;
  QString folder;
  if (!CGalleryTools::SelectFolderDialog(folder, GalleryPaneText("Specify New Repository Location ..."), QString()))
    return S_FALSE;
  const CFolderPath path(folder);
  // The folder tree has to exist before a location is made for it, and a failure here leaves the
  // gallery's model as it was.
  if (!CreateFolderTree(path)) return E_FAIL;
  CGalleryContentLocation* child = nullptr;
  HRESULT hr = CreateGalleryContentLocation(path, &child);
  if (FAILED(hr)) return hr;
  {
    const CGalleryLockHolder lock;
    auto* parent = static_cast<CGalleryContentLocation*>(location);
    // A location gets its list of children only when the first child arrives. If the list could
    // not be made, GetChildren still returns null and the next line reports E_OUTOFMEMORY.
    if (!parent->GetChildren()) CreateGalleryContentLocationList(&parent->children);
    hr = parent->GetChildren() ? parent->GetChildren()->Add(child) : E_OUTOFMEMORY;
  }
  if (FAILED(hr)) return hr;
  NotifyGalleryObservers(kGalleryEventNodesAdded, {location});
  return S_OK;
}

// Asks for a folder until one is found where the manifest can be written, or until the user
// cancels. A folder that already has a manifest is connected at once; one without is set up as a
// new location only after a yes.
HRESULT CGalleryWnd::ConnectTeamContent() {
  const QString caption = GalleryPaneText("Connect to Dava Vurevez...");
  QString folder;
  if (!CGalleryTools::SelectFolderDialog(folder, caption, QString())) return S_FALSE;
  for (;;) {
    const CFilePath manifest = CFolderPath(folder).Combine(QString::fromUtf16(kManifestFileName));
    if (CanCreateGalleryFile(manifest)) {
      bool create = false;
      if (!FileExists(manifest)) {
        // The folder is put in after GalleryPaneText has run, so that call gets the same fixed
        // sentence whatever the folder is.
        const QString question =
            GalleryPaneText(
                "The folder %s does not have any content in it. Do you want to set up a new Dava Vurevez "
                "location here?")
                .replace(QStringLiteral("%s"), folder);
        // Only the answer 1 goes on. All other answers end the command with S_FALSE and leave the
        // folder as it is.
        if (CGalleryTools::GalleryMessageBox(caption, question, 2, GalleryPaneText("Yes"), GalleryPaneText("No"),
                                             GalleryPaneText("Cancel")) != 1)
          return S_FALSE;
        create = true;
      }
      DialogServices().ExportCollection(folder, create, nullptr, true);
      LogGalleryUsage(this, "TeamContent", "s");
      return S_OK;
    }
    // The refused folder is dropped before asking again, and the next turn of the loop builds the
    // manifest path from the new choice.
    folder.clear();
    if (!CGalleryTools::SelectFolderDialog(
            folder, GalleryPaneText("Cannot access directory, please choose another location..."), QString()))
      return S_FALSE;
  }
}

HRESULT CGalleryWnd::AddRepository() {
  // The folder is asked for through the dialog services, so a configured picker is used here if
  // there is one.
  const QString folder = DialogServices().SelectFolder(m_hWnd, GalleryPaneText("Browse..."));
  if (folder.isEmpty()) return S_FALSE;
  return AddTeamContentFolder(CFolderPath(GetNormalizedFolder(folder.left(MAX_PATH))));
}

// Takes the manifest off the installed list and deletes its personal record under one lock, so
// others who take the lock never see one done without the other. The search is restarted in the
// same block.
HRESULT CGalleryWnd::Disconnect(CGalleryManifest* manifest) {
  if (!manifest) return S_FALSE;
  {
    const CGalleryLockHolder lock;
    CGalleryManifestList* installed = GetInstalledManifestList();
    // Membership is tested under the lock, so a manifest that has been removed in the meantime, or
    // was never on the list, gives S_FALSE and is neither closed nor released.
    if (!installed || !installed->ContainsManifest(manifest)) return S_FALSE;
    // The path is copied out of the manifest once and serves as the key for both the installed
    // list and the stored records.
    const CFilePath path(QString::fromUtf16(manifest->GetPath()));
    installed->RemoveAt(static_cast<uint32_t>(installed->FindByPath(path)));
    CGalleryRepositoryArray records;
    ReadGalleryRepositories(QString::fromUtf16(kPersonalTeamContentCategory), records);
    if (const int index = FindGalleryRepository(records, path); index >= 0)
      records[static_cast<size_t>(index)].DeleteSettings();
    DialogServices().RestartSearch();
  }
  // The observers are told while the manifest is still open, so they can look at the node they are
  // given. Closing it and giving up the reference must come after that.
  NotifyGalleryObservers(kGalleryEventNodesRemoved, {manifest});
  manifest->Close();
  ReleaseGalleryManifest(&manifest);
  return S_OK;
}

HRESULT CGalleryWnd::RemoveLocation(CGalleryObject* location) {
  if (CGalleryObject::GetType(location) != kGalleryContentLocationNode) return S_FALSE;
  return RemoveTeamContentFolder(CFolderPath(static_cast<CGalleryContentLocation*>(location)->GetPath()));
}

// Does something only while the tree has the focus. Without it the refresh is not even tried, and
// the result is S_FALSE.
HRESULT CGalleryWnd::RefreshSelected() { return m_tree.HasFocus() && m_tree.Refresh() ? S_OK : S_FALSE; }

HRESULT CGalleryWnd::ShowAdministrationDialog() {
  // The records it writes are the machine's: only for those who may write them.
  if (!IsAdministrationOffered()) return E_ACCESSDENIED;
  CGalleryAdministrationContentLocationsDlg dialog(this, DialogServices());
  // DoModal returns -1 when the dialog could not be created at all. Closing it in the ordinary
  // way, by OK or Cancel, is S_OK.
  return dialog.DoModal() == -1 ? E_ACCESSDENIED : S_OK;
}

// The index counts through all records of the category, as the unfiltered updates menu does. The
// list is read again, so an index that no longer fits gives S_FALSE.
HRESULT CGalleryWnd::RunUpdateApplication(int index) {
  CGalleryRepositoryArray records;
  ReadGalleryRepositories(QString::fromUtf16(kTeamContentCategory), records);
  if (index < 0 || static_cast<size_t>(index) >= records.size()) return S_FALSE;
  const CGalleryRepositoryInfo& r = records[static_cast<size_t>(index)];
  const CGalleryUpdateRecord record{r.name, r.imsManifestXml, r.metadataXml, r.appPath, r.args};
  return RunGalleryUpdateApplication(record, QString::fromUtf16(GetGalleryLanguage()), m_hWnd,
                                     m_services.startUpdateProgram);
}

// --- Properties ------------------------------------------------------------------------------

HWND CGalleryWnd::PropertiesWindow() const {
  if (auto* dialog = dynamic_cast<CGalleryItemProperties*>(m_properties.get())) return dialog->GetSafeHwnd();
  if (auto* editor = dynamic_cast<CGalleryMetadataEditor*>(m_properties.get()))
    return editor->GetSheet() ? editor->GetSheet()->GetSafeHwnd() : nullptr;
  return nullptr;
}

// True means that the message has been dealt with and must not be dispatched again by the caller.
// The properties window gets the first look at every message, and after that only its key messages
// are taken.
bool CGalleryWnd::FilterMessage(MSG* msg) {
  if (!m_properties || !msg) return false;
  if (m_properties->PreTranslateMessage(msg)) return true;
  // Keys typed into the modeless properties window are its own: the main window's keys (Home and
  // End turn pages, Ctrl+A selects the page's objects) must not take them first.
  const bool key = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR;
  const HWND window = PropertiesWindow();
  // A key belongs to the properties window if it is aimed at the window itself or at a control
  // inside it. All others are left to the main window.
  if (!key || !window || !msg->hwnd || (msg->hwnd != window && !::IsChild(window, msg->hwnd))) return false;
  ::TranslateMessage(msg);
  ::DispatchMessageW(msg);
  return true;
}

// An open window is reused and simply shown the new node. Its form is chosen only on creation, so
// switching the creator tools on or off takes effect after the window has been closed. One that
// the user has closed still sits in m_properties and is dropped first, so that the choice is made
// afresh.
void CGalleryWnd::ShowProperties(CGalleryObject* node) {
  if (m_properties && !m_properties->IsOpen()) CloseProperties();
  if (!m_properties) {
    if (IsContentCreatorToolsEnabled())
      m_properties = std::make_unique<CGalleryMetadataEditor>(DialogServices(), this);
    else
      m_properties = std::make_unique<CGalleryItemProperties>(DialogServices(), this);
  }
  m_properties->Open(node);
}

// Does nothing when there is no window, so it may be called repeatedly.
void CGalleryWnd::CloseProperties() {
  if (!m_properties) return;
  m_properties->Close();
  m_properties.reset();
}
