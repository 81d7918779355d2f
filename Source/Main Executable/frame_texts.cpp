// The main window's tooltips and the property labels.
#include "Source/Main Executable/frame_texts.h"

#include "Source/Main Executable/interfaces/command_ids.h"
#include "core/lang/resource_manager.h"

namespace {

// Turns English literals into the window's translated texts. ToolTipText picks a literal by
// command id and window state, while LoadTranslated fills the shared label record from a second
// table. Both go through Tr, which falls back to the English text when there is no resource
// manager. Tooltips are translated at each request, but labels keep the wording of their last
// load.
QString Tr(const char* english) {
  IKavraResourceManager* manager = GetResourceManager();
  return manager ? manager->Translate(english) : QString::fromUtf8(english);
}

struct CToolTipRow {
  unsigned id;
  const char* text;
};

constexpr CToolTipRow kToolTips[] = {
    {cmd::kColorButton, "Line and Fill Color"},
    {cmd::kScreenShade, "Show/Hide Screen Shade"},
    {cmd::kErasersTool, "Eraser"},
    {cmd::kDelete, "Delete"},
    {cmd::kInsertBlankPage, "Blank Page"},
    {cmd::kSelectTool, "Select"},
    {cmd::kNextPage, "Next Page"},
    {cmd::kPreviousPage, "Previous Page"},
    {cmd::kMoreOptions, "More Options"},
    {cmd::kScreenCaptureToolbar, "Screen Capture Toolbar"},
    {cmd::kLineProperties, "Line Properties"},
    {cmd::kPensTool, "Pens and Highlighters"},
    {cmd::kCreativePensTool, "Creative Pen"},
    {cmd::kShapesTool, "Shapes"},
    {cmd::kLinesTool, "Lines"},
    {cmd::kTextToolButton, "Text"},
    {cmd::kTransparency, "Transparency"},
    {cmd::kFileOpen, "Open"},
    {cmd::kFileSave, "Save"},
    {cmd::kPaste, "Paste"},
    {cmd::kUndo, "Undo"},
    {cmd::kRedo, "Redo"},
};

// Position decides the entry a label lands in: "Help" at index 22 becomes texts[23]. Inserting or
// reordering labels moves the entries after them.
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
  if (id == cmd::kFullScreen) text = fullScreen ? "Exit Full Screen" : "Full Screen";
  if (id == cmd::kMoveToolbar) text = toolbarOnBottom ? "Move Toolbar to the Top" : "Move toolbar to the Bottom";
  // The loop runs to the end, so a row here would override the state-dependent texts chosen above.
  for (const CToolTipRow& row : kToolTips) {
    if (row.id == id) text = row.text;
  }
  // The cut follows the translation, whose length can differ from the English.
  return text ? Tr(text).left(kToolTipMaximumLength) : QString();
}

void CPropertyUiTexts::LoadTranslated() {
  // The shift by one leaves entry 0 alone, so a title already set survives a reload.
  for (size_t i = 0; i < std::size(kPropertyLabels); ++i) texts[i + 1] = Tr(kPropertyLabels[i]);
}
