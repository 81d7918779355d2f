// CGalleryWnd: the gallery's pane in the viewer's side bar. It holds a search row (back button,
// on-screen-keyboard button, search box, search/stop button, options button), the folder tree
// and, below a splitter the mouse moves, the item view. It starts the gallery when it is made,
// keeps the search history in the key store, passes the gallery's events to its windows on the UI
// thread, keeps the navigation history, routes the edit keys to whichever of its windows has the
// focus, and decides and carries out drops and drags of gallery content.
//
// Rules:
// - Until the gallery has loaded (event 4) the row's controls and the tree are disabled and the
//   item view shows the wait message.
// - Gallery events from any thread arrive as kGalleryEventMessage sent to the window.
// - What the pane needs of the viewer and of the desktop comes in CGalleryPaneServices, so tests
//   drive each of them. UI thread only.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "dialogs/search_combo_box_ex.h"
#include "dialogs/xp_toolbar_button_od.h"
#include "exchange/interfaces/drop_import.h"
#include "gallery/interfaces/gallery_side_pane.h"
#include "gallery/pane/dialogs/gallery_dialog_services.h"
#include "gallery/pane/dialogs/gallery_item_properties_interface.h"
#include "gallery/pane/dialogs/gallery_update_application.h"
#include "gallery/pane/gallery_display_wnd.h"
#include "gallery/pane/gallery_pane_host.h"
#include "gallery/pane/gallery_tree_ctrl.h"
#include "gallery/tasks/gallery_navigation_history.h"
#include "platform/ui/wnd.h"

class CFilePath;
struct CGalleryFolder;
struct CGalleryManifest;
struct INotePageModel;

struct CGalleryPaneServices {
  CGallerySidePaneHost host;
  // The content the user drops or pastes on a folder (files, pages, page objects) added to it;
  // empty: the gallery's own import (gallery_content_import.h).
  std::function<HRESULT(IDataObject* data, CGalleryFolder* folder)> importData;
  // A file (the pending one) added to a folder.
  std::function<HRESULT(const std::vector<QString>& files, CGalleryFolder* folder)> importFiles;
  // Opens a link with the desktop; empty: the desktop's opener.
  std::function<void(const QString& target, const QString& arguments)> openLink;
  // The display resources; empty: the program's own pictures and texts.
  std::function<std::unique_ptr<CGalleryDisplayResources>()> makeResources;
  // The usage-statistics collector; empty: the program's.
  std::function<IStatCollector*()> stats;
  // What the pane's dialogs need; operations left empty get the gallery's own (the resources are
  // always the pane's).
  CGalleryDialogServices dialogs;
  // Starts an update program of "Check for Updates..."; empty: the process is started.
  CGalleryProgramStarter startUpdateProgram;
  // Starts a repository command's program; empty: the gallery's launcher.
  std::function<bool(const std::vector<std::u16string>& arguments)> startRepositoryProgram;
  // Whether Create starts the gallery (tests start it themselves).
  bool startGallery = true;
};

class CGalleryWnd final : public CWnd, public IGalleryObserver, public IGalleryPaneHost, public IGallerySidePane {
 public:
  // Control ids of the row.
  static constexpr UINT kSearchBoxId = 1001;
  static constexpr UINT kKeyboardButtonId = 1002;
  static constexpr UINT kSearchButtonId = 1003;
  static constexpr UINT kOptionsButtonId = 1004;
  static constexpr UINT kBackButtonId = 1006;
  static constexpr int kHistoryEntries = 8;
  static constexpr int kMaxHistoryText = 255;
  // Layout measures, in pixels.
  static constexpr int kBottomMargin = 8;
  static constexpr int kGap = 2;
  static constexpr int kButtonSize = 24;
  static constexpr int kRowHeight = 24;
  static constexpr int kRowToTree = 8;
  static constexpr int kSplitterBand = 13;
  static constexpr int kMinViewHeight = 5;
  static constexpr int kInitialTreeHeight = 150;

  explicit CGalleryWnd(CGalleryPaneServices services = {});
  ~CGalleryWnd() override;

  bool Create(CWnd* parent, const RECT& rect);
  void SetDocumentPointer(IPagoraDocument* document) { m_document = document; }
  IPagoraDocument* GetDocument() const { return m_document; }

  // The edit routing of the host while the pane has the focus.
  bool CanCopy() const;
  bool CanPaste() const;
  bool Copy();
  bool Paste();
  bool SelectAll();
  bool Home();
  bool End();
  bool PageUp();
  bool PageDown();
  bool Enter();
  bool Refresh();
  bool IsSearchBoxFocused() const;
  void SetFocusToSearch();

  // The commands of the menus; HRESULTs as COM has them, S_FALSE when the user cancelled or
  // nothing was to be done.
  HRESULT ShowOptionsMenu();
  HRESULT RunContextCommand(UINT id, const CGalleryCommandStates& states, const CGalleryNodeList& list);
  HRESULT RunOptionsCommand(UINT id);
  HRESULT CopyToClipboard(const CGalleryNodeList& list);
  HRESULT PasteInto(CGalleryObject* node);
  HRESULT DeleteNodes(const CGalleryNodeList& list);
  HRESULT CopyToMyContent(const CGalleryNodeList& list);
  HRESULT ExportAsCollection(const CGalleryNodeList& list);
  HRESULT ImportFiles(const std::vector<QString>& files, CGalleryFolder* folder, bool notify);
  HRESULT AddFilesToFolder(CGalleryFolder* folder);
  HRESULT NewManifest(CGalleryObject* node);
  HRESULT NewRepository(CGalleryObject* location);
  HRESULT ConnectTeamContent();
  HRESULT AddRepository();
  HRESULT Disconnect(CGalleryManifest* manifest);
  HRESULT RemoveLocation(CGalleryObject* location);
  HRESULT RefreshSelected();
  HRESULT AddCurrentPageToMyContent() override;
  HRESULT AddCurrentFileToMyContent();
  HRESULT ShowAdministrationDialog();
  HRESULT RunUpdateApplication(int index);
  HRESULT RunRepositoryMenuCommand(int index, const CGalleryCommandStates& states);
  void ShowProperties(CGalleryObject* node);
  IGalleryItemProperties* Properties() const { return m_properties.get(); }
  // The dialogs' services with the gallery's operations filled in.
  CGalleryDialogServices DialogServices();
  // The content-locations entry: started with "/admin" and the user may write the machine store.
  bool IsAdministrationOffered() const;

  // The search button's action (also Enter in the search box).
  void OnSearchButton();
  void OnBackButton();

  CGalleryDisplayWnd& View() { return m_view; }
  CGalleryTreeCtrl& TreeCtrl() { return m_tree; }
  CSearchComboBoxEx& SearchBox() { return m_searchBox; }
  CXPToolbarButtonOD& SearchButton() { return m_searchButton; }
  CXPToolbarButtonOD& BackButton() { return m_backButton; }
  CXPToolbarButtonOD& KeyboardButton() { return m_keyboardButton; }
  CXPToolbarButtonOD& OptionsButton() { return m_optionsButton; }
  int GetTreeHeight() const { return m_treeHeight; }
  bool IsSplitterDragging() const { return m_splitterDragging; }
  bool IsSearching() const { return m_searching; }
  const QString& GetPendingFile() const { return m_pendingFile; }
  // The history as the search box lists it, newest first.
  std::vector<QString> SearchHistory() const;
  void SaveSearchHistory();
  void Layout();

  // IGalleryPaneHost
  void NavigateTo(CGalleryObject* node) override;
  void ShowNode(CGalleryObject* node) override;
  void OnSelectionChanged(CGalleryObject* node) override;
  HRESULT InsertItemFiles(const std::vector<QString>& paths) override;
  void StartSearch(const QString& text) override;
  bool AddSearchHistory(const QString& text) override;
  bool HasFocus() const override;
  HRESULT ShowContextMenu(int context, CWnd* window, CPoint point, CGalleryObject* node,
                          const CGalleryNodeList& list) override;
  HRESULT EvaluateDrop(CGalleryObject* node, IDataObject* data, DWORD keys, DWORD* effect) override;
  HRESULT DropInto(CGalleryObject* node, IDataObject* data, DWORD keys, DWORD* effect) override;
  HRESULT DragItems(CGalleryObject* source, const CGalleryNodeList& selection) override;
  // Dropped or pasted data added to the folder (the tree's own folder copied there).
  HRESULT ImportDataObject(IDataObject* data, CGalleryFolder* folder);
  // The content importer's setup: whether a board is connected and the host's sound and video masks.
  CDropImportSetup DropImportSetup() const;
  void OpenLink(const QString& target, const QString& arguments) override;
  CGalleryDisplayResources* Resources() override { return m_resources.get(); }
  CGalleryTreeCtrl* Tree() override { return &m_tree; }
  IStatCollector* Stats() override;

  // IGallerySidePane
  bool Create(HWND parent, const RECT& rect) override;
  HWND GetWindow() const override { return m_hWnd; }
  void SetDocument(IPagoraDocument* document) override { m_document = document; }
  int SetPendingFile(const QString& path) override;
  bool FilterMessage(MSG* msg) override;
  bool KeyDown(UINT key) override;
  void ApplyLanguage() override;

  // IGalleryObserver
  HRESULT OnGalleryEvent(int event, const CGalleryNodeList& nodes) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnDestroy() override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnSize(UINT type, int cx, int cy) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;

 private:
  void HandleGalleryEvent(int event, const CGalleryNodeList& nodes);
  void CloseProperties();
  // The properties window (the dialog or the sheet), or null.
  HWND PropertiesWindow() const;
  // The document's current page model (and its name), or null.
  INotePageModel* CurrentPageModel(QString* pageName = nullptr) const;
  // A temporary file with the document's content added to My Content and deleted again.
  HRESULT AddTemporaryFileToMyContent(const CFilePath& file);
  bool CreateButtons();
  void LoadSearchHistory();
  void EnableRow(bool loaded);
  void SetSearchFace(bool searching);
  void AddPendingFile();
  // The nodes copied into the folder after the question for many; a failure beeps.
  HRESULT CopyNodesInto(const CGalleryNodeList& nodes, CGalleryFolder* folder);
  QString MyContentDepthText() const;
  // The band between the tree and the item view, client coordinates.
  bool InSplitter(int y) const;
  void DrawTrackingLine(int y);
  int LayoutRow(const CRect& client, bool withCaption, bool rowAtBottom);

  CGalleryPaneServices m_services;
  std::unique_ptr<CGalleryDisplayResources> m_resources;
  CSearchComboBoxEx m_searchBox;
  CXPToolbarButtonOD m_keyboardButton;
  CXPToolbarButtonOD m_searchButton{true};
  CXPToolbarButtonOD m_optionsButton;
  CXPToolbarButtonOD m_backButton;
  CGalleryTreeCtrl m_tree;
  CGalleryDisplayWnd m_view;
  IPagoraDocument* m_document = nullptr;
  bool m_initialized = false;
  bool m_galleryStarted = false;
  CGalleryNavigationHistory m_history;
  CGalleryObject* m_dragSource = nullptr;
  CGalleryNodeList m_draggedNodes;
  bool m_splitterDragging = false;
  int m_lastSplitterY = 0;
  int m_treeHeight = kInitialTreeHeight;
  int m_treeTop = 0;
  QString m_pendingFile;
  std::unique_ptr<IGalleryItemProperties> m_properties;  // from the first Properties command
  // The gallery has loaded: a file handed over from then on is added at once.
  bool m_galleryLoaded = false;
  bool m_navigating = false;
  bool m_searching = false;
};
