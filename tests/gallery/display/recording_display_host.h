// A display host that records what a display asks of its window, one line per call.
#pragma once

#include <string>
#include <vector>

#include "gallery/display/gallery_display_wnd.h"

// Carries out none of the requests, so a test sees only what the display asked for and the display
// gets no reaction from a window.
class CRecordingDisplayHost : public IGalleryDisplayWnd {
 public:
  std::vector<std::string> calls;
  // Repaints are kept apart from the calls, so a test can compare the exact list of calls without
  // them.
  std::vector<Gdiplus::RectF> invalidated;

  void InvalidateDisplayRect(float x, float y, float width, float height) override {
    invalidated.push_back({x, y, width, height});
  }
  void OpenNode(CGalleryObject*) override { calls.push_back("OpenNode"); }
  void InsertItem(CGalleryItem*) override { calls.push_back("InsertItem"); }
  // Without a node the menu is recorded as that of the page.
  void ShowContextMenu(const Gdiplus::PointF&, CGalleryObject* node) override {
    calls.push_back(node ? "ShowContextMenu(node)" : "ShowContextMenu(page)");
  }
  void OnSelectionChanged(CGalleryObject*) override { calls.push_back("OnSelectionChanged"); }
  void SetCursorShape(int kind) override { calls.push_back("SetCursorShape(" + std::to_string(kind) + ")"); }
  void SearchFor(const QString& text) override { calls.push_back("SearchFor(" + text.toStdString() + ")"); }
  // The second argument is not recorded, so a test cannot check it here.
  void ExecuteLink(const QString& target, const QString&) override {
    calls.push_back("ExecuteLink(" + target.toStdString() + ")");
  }
  void OpenControlPanel(const QString&) override { calls.push_back("OpenControlPanel"); }
  // A query with a fixed answer, which leaves no entry.
  bool GetHostFlag() override { return false; }
  void BeginRename(CGalleryObject*, const Gdiplus::RectF&) override { calls.push_back("BeginRename"); }
  void UpdateLayout() override { calls.push_back("UpdateLayout"); }
};
