// The main window's tooltips and the property labels.
#include "Source/Main Executable/frame_texts.h"

#include "core/lang/resource_manager.h"

namespace {

QString Tr(const char* english) {
  IKavraResourceManager* manager = GetResourceManager();
  return manager ? manager->Translate(english) : QString::fromUtf8(english);
}

struct CToolTipRow {
  unsigned id;
  const char* text;
};

constexpr CToolTipRow kToolTips[] = {
    {132, "Line and Fill Color"},
    {715, "Show/Hide Screen Shade"},
    {1271, "Eraser"},
    {30030, "Delete"},
    {30039, "Blank Page"},
    {30042, "Select"},
    {30055, "Next Page"},
    {30056, "Previous Page"},
    {30121, "More Options"},
    {30134, "Screen Capture Toolbar"},
    {30290, "Line Properties"},
    {30291, "Pens and Highlighters"},
    {30292, "Creative Pen"},
    {30293, "Shapes"},
    {30352, "Lines"},
    {30355, "Text"},
    {30379, "Transparency"},
    {57601, "Open"},
    {57603, "Save"},
    {57637, "Paste"},
    {57643, "Undo"},
    {57644, "Redo"},
};

constexpr const char* kPropertyLabels[24] = {
    "Outline Color",   "Fill Color",  "More...",      "No Fill", "Line Thickness",
    "Line Ends",       "Line Style:", "Transparency", "Start:",  "End:",
    "Line Properties", "Font Name:",  "Font Size:",   "Bold",    "Italic",
    "Underline",       "Font",        "Font Style",   "OK",      "Cancel",
    "Add Tool",        "Remove",      "Help",         "Sample",
};

}  // namespace

QString ToolTipText(unsigned id, bool fullScreen, bool toolbarOnBottom) {
  const char* text = nullptr;
  if (id == 30120) text = fullScreen ? "Exit Full Screen" : "Full Screen";
  if (id == 30294) text = toolbarOnBottom ? "Move Toolbar to the Top" : "Move toolbar to the Bottom";
  for (const CToolTipRow& row : kToolTips) {
    if (row.id == id) text = row.text;
  }
  return text ? Tr(text).left(kToolTipMaximumLength) : QString();
}

void CPropertyUiTexts::LoadTranslated() {
  for (size_t i = 0; i < std::size(kPropertyLabels); ++i) texts[i + 1] = Tr(kPropertyLabels[i]);
}
