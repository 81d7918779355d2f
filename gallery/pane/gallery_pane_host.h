// What the folder tree and the item view ask of the pane that holds them (CGalleryWnd implements
// it; the pane's tests may record it): navigation, insertion into the open document, searching,
// drag and drop decisions, the shared display resources and the usage events.
//
// Rules: UI thread only. Nodes are the gallery model's and stay owned by it.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "core/stats/stat_collector.h"
#include "gallery/store/gallery_model.h"
#include "gallery/tasks/gallery_command_states.h"
#include "platform/ui/ole.h"
#include "platform/ui/wnd.h"

class CGalleryDisplayResources;
class CGalleryTreeCtrl;

// The private message by which gallery observers hand an event to their window's thread:
// wParam the event code, lParam the node list (CGalleryNodeList*), valid while the sender waits.
inline constexpr UINT kGalleryEventMessage = WM_USER + 502;

// Command contexts of menus and command states (the command states' own), with the names the
// item view uses for its two pages.
inline constexpr int32_t kGalleryContextBrowse = kGalleryContextFolderView;
inline constexpr int32_t kGalleryContextSearch = kGalleryContextSearchView;

class IGalleryPaneHost {
 public:
  virtual ~IGalleryPaneHost() = default;
  virtual void NavigateTo(CGalleryObject* node) = 0;
  virtual void ShowNode(CGalleryObject* node) = 0;
  virtual void OnSelectionChanged(CGalleryObject* node) = 0;
  // The item files go into the open document; the main window's result.
  virtual HRESULT InsertItemFiles(const std::vector<QString>& paths) = 0;
  virtual void StartSearch(const QString& text) = 0;
  virtual bool AddSearchHistory(const QString& text) = 0;
  virtual bool HasFocus() const = 0;
  virtual HRESULT ShowContextMenu(int context, CWnd* window, CPoint point, CGalleryObject* node,
                                  const CGalleryNodeList& list) = 0;
  // Drops on a node: the effect a drag may have, and the drop itself.
  virtual HRESULT EvaluateDrop(CGalleryObject* node, IDataObject* data, DWORD keys, DWORD* effect) = 0;
  virtual HRESULT DropInto(CGalleryObject* node, IDataObject* data, DWORD keys, DWORD* effect) = 0;
  // Drags the selected items of the shown node out of the view.
  virtual HRESULT DragItems(CGalleryObject* source, const CGalleryNodeList& selection) = 0;
  // Opens a link target with the desktop (a web page, a file).
  virtual void OpenLink(const QString& target, const QString& arguments) = 0;
  virtual CGalleryDisplayResources* Resources() = 0;
  virtual CGalleryTreeCtrl* Tree() = 0;
  // Null while usage statistics are not collected.
  virtual IStatCollector* Stats() = 0;
};

// The usage event of the pane's windows: event 14 with the name first; texts go as UTF-8.
inline constexpr int kGalleryUsageEvent = 14;
template <typename... Values>
void LogGalleryUsage(IGalleryPaneHost* host, const char* name, const char* letters, const Values&... values) {
  if (IStatCollector* stats = host ? host->Stats() : nullptr) stats->Log(kGalleryUsageEvent, letters, name, values...);
}
inline std::string GalleryUsageText(const QString& text) { return text.toStdString(); }

// A text of the pane in the UI language.
QString GalleryPaneText(const char* english);
