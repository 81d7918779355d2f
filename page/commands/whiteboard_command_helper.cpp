// The command-state rules of the page's commands, one row per internal code.
#include "page/commands/whiteboard_command_helper.h"

#include <array>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/font_info.h"
#include "annotations/font_info_prop.h"
#include "core/stats/stat_collector.h"
#include "document/page_list.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "document/ui_state.h"
#include "document/undo_manager.h"
#include "page/interfaces/whiteboard_page3.h"
#include "page/tools/tool_manager_interface.h"

namespace {

// Answers command-state queries through a table of rules. GetCommandState checks the code, takes
// row code - 1 of kRules and calls its function with a fresh CFacts and the row's argument, so one
// function can serve several commands. CFacts passes each read on to the helper's page, tools,
// document and UI state. The page is the host the rules use without a null test, which is why
// GetCommandState refuses before it builds a CFacts. The two property getters choose between the
// selection and the current tool, and serve both the rules and GetLineAndFillColor.
constexpr int kEnabled = kCommandEnabled, kChecked = kCommandChecked, kRadio = kCommandRadio,
              kDisabled = kCommandDisabled;
// Bit masks: 30 is 2 + 4 + 8 + 16, so it includes kLockBody. A selection whose only lock bit is 4
// passes the kLockBody rules but fails the kLockAny ones.
constexpr LONG kLockBody = 16, kLockAny = 30;
// Negative, so that they cannot coincide with the percentages in the table.
constexpr LONG kZoomEntirePage = -2, kZoomPageWidth = -1;

int EnabledIf(bool condition) { return condition ? kEnabled : kDisabled; }

// What one query reads, gathered once per query from the helper's hosts.
class CFacts {
 public:
  // The page must not be null here: Count, Locked and Editing call it without a test.
  explicit CFacts(CWhiteboardCommandHelper* helper) : m_helper(helper), m_page(helper->Whiteboard()) {}

  CWhiteboardCommandHelper* Helper() const { return m_helper; }
  IWhiteboardPage3* Page() const { return m_page; }
  IToolManager* Tools() const { return m_helper->Tools(); }
  IPagoraDocument* Document() const { return m_helper->Document(); }
  int Count() const { return m_page->GetSelectionCount(); }
  bool Selected() const { return Count() > 0; }
  bool Locked(LONG mask) const { return m_page->SelectionHasLockFlags(mask, 0); }
  // Missing tools read as kind 0, so a rule can compare kinds without a null test of its own.
  LONG CurrentToolKind() const { return Tools() ? Tools()->GetCurrentToolKind() : 0; }
  int Zoom() const { return m_helper->UIState() ? m_helper->UIState()->GetZoom() : 0; }
  bool Editing() const { return m_page->IsEditingText(); }
  QString CurrentPageName() const {
    QString name;
    if (m_helper->UIState()) m_helper->UIState()->GetCurrentPageName(&name);
    return name;
  }
  IPageListModel* Pages() const { return Document() ? Document()->GetPageListModel() : nullptr; }
  // Looks the page up by name on each call. The result is null when the document, its page list or
  // the name is missing, so each rule has to decide what a missing page means.
  INotePageModel* CurrentPage() const {
    const QString name = CurrentPageName();
    return Pages() && !name.isEmpty() ? Pages()->GetPageModel(name) : nullptr;
  }
  // The single selected object, or null.
  CComPtr<IAnnotation4Base> Single() const {
    // Tested first, so that an empty or multiple selection does not build the list.
    if (Count() != 1) return nullptr;
    std::vector<IAnnotation4Base*> objects;
    m_page->GetSelectedAnnotationList(&objects);
    // Takes its own reference before the loop releases those that came with the list; the other
    // way round the object could be gone before it is returned.
    CComPtr<IAnnotation4Base> single;
    if (!objects.empty()) single = objects.front();
    for (IAnnotation4Base* object : objects) object->Release();
    return single;
  }

 private:
  CWhiteboardCommandHelper* m_helper;
  IWhiteboardPage3* m_page;
};

// True only on exactly S_OK with a true value; a null annotation, a failure or another success
// code such as S_FALSE gives false.
bool ReadsBool(IAnnotation4Base* annotation, LONG id) {
  CBoolProp value(id, false);
  return annotation && annotation->GetProperty(value) == S_OK && value.Value();
}

// --- the rules; the argument is the row's own value (a lock mask, a zoom, a lock value) ---

int SelectedAndUnlocked(const CFacts& f, LONG mask) { return EnabledIf(f.Selected() && !f.Locked(mask)); }

// Disabled only when the current page is known to hold no objects. When no page can be found the
// command stays enabled, the opposite of ClearPage.
int SelectAll(const CFacts& f, LONG) {
  INotePageModel* page = f.CurrentPage();
  return page && page->GetAnnotationCount() == 0 ? kDisabled : kEnabled;
}

int Recognition(const CFacts& f, LONG) { return EnabledIf(f.Selected() && f.Page()->CanRecognizeSelection()); }

// Disabled only on a blank last page. With three pages the last index is 2: at 0 and 1 the command
// is enabled whatever the page holds, at 2 only if the page is not blank.
int NextPage(const CFacts& f, LONG) {
  INotePageModel* page = f.CurrentPage();
  IPageListModel* pages = f.Pages();
  const bool last = pages && pages->IndexOfPage(f.CurrentPageName()) == pages->GetPageCount() - 1;
  return page && last && page->IsBlank(true) ? kDisabled : kEnabled;
}

// Disabled only at index 0; without a page list it stays enabled.
int PreviousPage(const CFacts& f, LONG) {
  IPageListModel* pages = f.Pages();
  return pages && pages->IndexOfPage(f.CurrentPageName()) == 0 ? kDisabled : kEnabled;
}

// A missing page counts as nothing to clear.
int ClearPage(const CFacts& f, LONG) {
  INotePageModel* page = f.CurrentPage();
  return EnabledIf(page && !page->IsBlank(true));
}

int Always(const CFacts&, LONG) { return kEnabled; }

// The classifier is asked on each query, so a changed clipboard shows the next time the state is
// read.
int Paste(const CFacts& f, LONG) { return EnabledIf(f.Helper()->ClassifyClipboard() != 0); }

// Needs exactly one selected picture. One for which ANNPROP_IMAGE_IS_FORMAT_4 reads true is
// refused; one that cannot supply that property counts as false and is accepted.
int PictureTransparency(const CFacts& f, LONG) {
  if (f.Locked(kLockBody)) return kDisabled;
  CComPtr<IAnnotation4Base> single = f.Single();
  return EnabledIf(single && single->GetKind() == ANNKIND_PICTURE && !ReadsBool(single, ANNPROP_IMAGE_IS_FORMAT_4));
}

// Marks an exact match only: zoom 100 marks row 18, while zoom 110 marks none of the percentage
// rows.
int ZoomRadio(const CFacts& f, LONG zoom) { return f.Zoom() == zoom ? kRadio : kEnabled; }

// An equality test, not a range test: zoom in is disabled at exactly 300 and zoom out at exactly
// 50. At other values, the negative fit modes included, both are enabled.
int ZoomLimit(const CFacts& f, LONG zoom) { return f.Zoom() == zoom ? kDisabled : kEnabled; }

int ShowAllLinks(const CFacts& f, LONG) { return EnabledIf(f.Page()->PageHasLinks()); }

int ItemProperties(const CFacts& f, LONG) {
  return EnabledIf(f.Selected() && !f.Page()->SelectionHasNoEditableProperties() && !f.Locked(kLockBody));
}

// Rows 24 to 27: the argument picks the order test (0 front, 1 back, 2 forward, 3 backward).
int Order(const CFacts& f, LONG which) {
  if (!f.Selected() || f.Locked(kLockAny)) return kDisabled;
  IWhiteboardPage3* page = f.Page();
  // All four tests run before the argument picks one. The array's order is the meaning of the
  // argument, which must stay within 0 to 3 because the index is not checked.
  const bool can[] = {page->CanMoveSelectionToFront(), page->CanMoveSelectionToBack(), page->CanMoveSelectionForward(),
                      page->CanMoveSelectionBackward()};
  return EnabledIf(can[which]);
}

// Single gives null both for no object and for several, so either case disables the command.
int EditText(const CFacts& f, LONG) {
  if (f.Locked(kLockBody)) return kDisabled;
  CComPtr<IAnnotation4Base> single = f.Single();
  return EnabledIf(single && single->GetKind() == ANNKIND_TEXT);
}

// With nothing selected the kind of the current tool decides; with a selection the tool is not
// looked at.
int LineProperties(const CFacts& f, LONG) {
  if (!f.Selected()) {
    const LONG kind = f.CurrentToolKind();
    return EnabledIf(kind == TOOLKIND_PEN || kind == TOOLKIND_HIGHLIGHTER || kind == TOOLKIND_FANCY_PEN ||
                     kind == TOOLKIND_CONNECTOR || kind == TOOLKIND_SHAPE);
  }
  if (f.Locked(kLockBody)) return kDisabled;
  CDashStyleProp dash(ANNPROP_DASH_STYLE);
  CLineCapProp start(ANNPROP_START_CAP), end(ANNPROP_END_CAP);
  CLongProp width(ANNPROP_LINE_WIDTH);
  // One line property that the selection can supply is enough; the values read are not used.
  for (CAnnProp* property : std::array<CAnnProp*, 4>{&dash, &start, &end, &width}) {
    if (SUCCEEDED(f.Page()->GetSelectionProperty(*property))) return kEnabled;
  }
  return kDisabled;
}

// Rows 30 to 32: the argument picks the style (0 bold, 1 underline, 2 italic).
int FontStyle(const CFacts& f, LONG which) {
  CFontInfoProp font;
  // Starts as a failure, so that the command is disabled when there is neither an unlocked
  // selection nor a tool manager to ask. When the selection is locked, the tool's font answers
  // instead.
  HRESULT hr = E_NOTIMPL;
  if (f.Selected() && !f.Locked(kLockBody))
    hr = f.Page()->GetSelectionProperty(font);
  else if (f.Tools())
    hr = f.Tools()->GetToolProperty(0, font);
  if (FAILED(hr)) return kDisabled;
  const BYTE styles[] = {font.Value().bold, font.Value().underline, font.Value().italic};
  return styles[which] ? kChecked : kEnabled;
}

int Group(const CFacts& f, LONG) { return EnabledIf(f.Selected() && f.Page()->CanGroupSelection()); }

int Ungroup(const CFacts& f, LONG) { return EnabledIf(f.Selected() && f.Page()->CanUngroupSelection()); }

int Transparency(const CFacts& f, LONG) {
  // The value is not used; the read only finds out whether an unlocked selection or the tool has
  // an opacity at all.
  CLongProp opacity(ANNPROP_OPACITY, 0);
  if (FAILED(f.Helper()->GetUnlockedSelectionOrToolProperty(opacity, kLockBody))) return kDisabled;
  // The tool kind counts even when the opacity came from a selection.
  return EnabledIf(f.CurrentToolKind() != TOOLKIND_FANCY_PEN);
}

// A count below 2 admits an empty selection as well as a single object.
int Link(const CFacts& f, LONG) { return EnabledIf(f.Count() < 2 && !f.Locked(kLockBody) && !f.Editing()); }

// Link's rule with Flash objects refused first; the 0 only fills Link's unused argument.
int Sound(const CFacts& f, LONG) { return f.Page()->SelectionContainsFlashObject() ? kDisabled : Link(f, 0); }

int ScreenShade(const CFacts& f, LONG) {
  IPageListModel* pages = f.Pages();
  INotePageModel* page = f.CurrentPage();
  // The order of the tests keeps GetScreenShade from being called on a null page. Its four outputs
  // are passed as null because only the return value matters here.
  const bool shaded =
      pages && pages->GetPageCount() > 0 && page && page->GetScreenShade(nullptr, nullptr, nullptr, nullptr) != 0;
  return shaded ? kChecked : kEnabled;
}

// Rows 41 to 44 and 48: radio-checked when the lock value is the row's.
int LockRadio(const CFacts& f, LONG value) {
  if (f.Page()->SelectionIsInfiniteCloner()) return kDisabled;
  CLongProp lock(ANNPROP_LOCK_FLAGS, 0);
  // With nothing selected this reads the current tool, so the lock rows can be live without a
  // selection.
  if (FAILED(f.Helper()->GetSelectionOrToolProperty(lock))) return kDisabled;
  // Compares the whole value, not single bits: lock value 28 marks row 43 and leaves row 44
  // unmarked, although 28 contains both bits of 20.
  return lock.Value() == value ? kRadio : kEnabled;
}

int Flip(const CFacts& f, LONG) {
  return EnabledIf(f.Selected() && !f.Locked(kLockBody) && !f.Page()->SelectionContainsFlashObject());
}

int SelectAllLocked(const CFacts& f, LONG) {
  INotePageModel* page = f.CurrentPage();
  // The page is part of the loop condition, so a missing page ends the loop before its count is
  // read and the answer is disabled.
  for (int index = 0; page && index < page->GetAnnotationCount(); ++index) {
    CComPtr<IAnnotation4Base> annotation;
    // Attach takes over the reference that came with the call; a plain assignment would add
    // another one that nobody releases.
    annotation.Attach(page->GetAnnotationAt(index));
    CLongProp lock(ANNPROP_LOCK_FLAGS, 0);
    // The first object with a non-zero lock value settles the answer, so the rest are not read.
    if (annotation && annotation->GetProperty(lock) == S_OK && lock.Value() != 0) return kEnabled;
  }
  return kDisabled;
}

// Rows 49 and 50: the argument is 0 for undo, 1 for redo.
int UndoRedo(const CFacts& f, LONG redo) {
  IPagoraDocument* document = f.Document();
  if (!document) return kDisabled;
  // The page is asked first, and only when a current page is known. The document's manager is the
  // fallback, so a step in either one is enough.
  if (!f.CurrentPageName().isEmpty() && (redo ? f.Page()->CanRedo() : f.Page()->CanUndo())) return kEnabled;
  IUndoRedoManager* undo = document->GetUndoRedoManager();
  return EnabledIf(undo && (redo ? undo->CanRedo() : undo->CanUndo()));
}

int WhileEditing(const CFacts& f, LONG) { return EnabledIf(f.Editing()); }

int TextToolbarFlag(const CFacts& f, LONG) {
  if (!f.Editing()) return kDisabled;
  CBoolProp flag(ANNPROP_TEXT_TOOLBAR_29, false);
  // The result code is not looked at: the flag starts as false, which shows as unchecked unless
  // the read changes it.
  f.Helper()->GetSelectionOrToolProperty(flag);
  return flag.Value() ? kChecked : kEnabled;
}

int Selected(const CFacts& f, LONG) { return EnabledIf(f.Selected()); }

int InfiniteCloner(const CFacts& f, LONG) {
  IWhiteboardPage3* page = f.Page();
  // A cloner may itself carry lock bits. Without the exception such an object would be disabled
  // here and never show its check mark.
  if (f.Locked(kLockAny) && !page->SelectionIsInfiniteCloner()) return kDisabled;
  if (!f.Selected() || page->SelectionContainsFlashObject()) return kDisabled;
  CBoolProp cloner(ANNPROP_INFINITE_CLONER, false);
  if (FAILED(page->GetSelectionProperty(cloner))) return kDisabled;
  return cloner.Value() ? kChecked : kEnabled;
}

// A missing collector counts as not recording, so switching tracking on is offered and switching
// it off is not.
bool WritingStatistics() {
  IStatCollector* collector = GetStatCollector();
  return collector && collector->IsRecording();
}

int TrackingOn(const CFacts&, LONG) { return WritingStatistics() ? kDisabled : kEnabled; }

int TrackingOff(const CFacts&, LONG) { return EnabledIf(WritingStatistics()); }

// The argument lets one function serve several rows, such as the seven percentage zooms. The code
// is read only by the compile-time order check; the lookup itself goes by position.
struct CRule {
  int code;
  int (*rule)(const CFacts& facts, LONG argument);
  LONG argument;
};

// Codes 1 to 57 in order; the menu ids that use a code are the view's and the main window's.
constexpr std::array<CRule, 57> kRules{{
    {1, &SelectedAndUnlocked, 30},  // Cut
    {2, &SelectedAndUnlocked, 62},  // Copy
    {3, &SelectedAndUnlocked, 62},  // Clone
    {4, &SelectedAndUnlocked, 30},  // Delete
    {5, &SelectAll, 0},
    {6, &Recognition, 0},
    {7, &NextPage, 0},
    {8, &PreviousPage, 0},
    {9, &ClearPage, 0},
    {10, &Always, 0},
    {11, &Paste, 0},
    {12, &PictureTransparency, 0},
    {13, &ZoomRadio, kZoomEntirePage},
    {14, &ZoomRadio, kZoomPageWidth},
    {15, &ShowAllLinks, 0},
    {16, &ZoomRadio, 50},
    {17, &ZoomRadio, 75},
    {18, &ZoomRadio, 100},
    {19, &ZoomRadio, 125},
    {20, &ZoomRadio, 150},
    {21, &ZoomRadio, 200},
    {22, &ZoomRadio, 300},
    {23, &ItemProperties, 0},
    {24, &Order, 0},  // Bring to Front
    {25, &Order, 1},  // Send to Back
    {26, &Order, 2},  // Bring Forward
    {27, &Order, 3},  // Send Backward
    {28, &EditText, 0},
    {29, &LineProperties, 0},
    {30, &FontStyle, 0},  // Bold
    {31, &FontStyle, 1},  // Underline
    {32, &FontStyle, 2},  // Italic
    {33, &Group, 0},
    {34, &Ungroup, 0},
    {35, &Transparency, 0},
    {36, &Link, 0},
    {37, &Sound, 0},
    {38, &ZoomLimit, 300},  // zoom in
    {39, &ZoomLimit, 50},   // zoom out
    {40, &ScreenShade, 0},
    {41, &LockRadio, 30},  // Lock In Place
    {42, &LockRadio, 0},   // Unlock
    {43, &LockRadio, 28},  // Allow Move
    {44, &LockRadio, 20},  // Allow Move and Rotate
    {45, &Flip, 0},
    {46, &Flip, 0},
    {47, &SelectAllLocked, 0},
    {48, &LockRadio, 62},  // the object context menu's "fixed" state
    {49, &UndoRedo, 0},
    {50, &UndoRedo, 1},
    {51, &WhileEditing, 0},
    {52, &WhileEditing, 0},
    {53, &TextToolbarFlag, 0},
    {54, &Selected, 0},
    {55, &InfiniteCloner, 0},
    {56, &TrackingOn, 0},
    {57, &TrackingOff, 0},
}};

// A row out of place would answer for another command, because the lookup never compares codes. A
// forgotten row is caught as well: it leaves a zero-filled row at the end, whose code 0 is not 57.
constexpr bool RulesInCodeOrder() {
  for (size_t i = 0; i < kRules.size(); ++i)
    if (kRules[i].code != static_cast<int>(i) + 1) return false;
  return true;
}
static_assert(RulesInCodeOrder(), "the rule of code n is row n - 1");

}  // namespace

CWhiteboardCommandHelper::CWhiteboardCommandHelper(IPagoraDocument* document, IToolManager* tools, DWORD soundMask,
                                                   IDocumentUIState* uiState, ClipboardClassifier clipboard)
    : m_document(document),
      m_tools(tools),
      m_soundMask(soundMask),
      m_uiState(uiState),
      m_clipboard(std::move(clipboard)) {}

int CWhiteboardCommandHelper::GetCommandState(int code) {
  // Codes count from 1, so code 57 reads index 56. The test must come before the array access,
  // which does no range check.
  if (!m_page || code < 1 || code > static_cast<int>(kRules.size())) return kDisabled;
  const CRule& row = kRules[static_cast<size_t>(code - 1)];
  // The CFacts is a temporary that lives until the rule returns, so a rule must not keep a
  // reference to it.
  return row.rule(CFacts(this), row.argument);
}

int CWhiteboardCommandHelper::GetLineAndFillColor(LONG* lineColour, LONG* fillColour) {
  // Both outputs are set before the first refusal, so a caller that gets 3 still has defined
  // values. Either pointer may be null.
  if (lineColour) *lineColour = kColorUnset;
  if (fillColour) *fillColour = kColorUnset;
  if (m_tools && m_tools->GetCurrentToolKind() == TOOLKIND_FANCY_PEN) return kDisabled;
  CColorProp colour(ANNPROP_COLOR, kColorUnset);
  if (FAILED(GetUnlockedSelectionOrToolProperty(colour, kLockBody))) return kDisabled;
  if (lineColour) *lineColour = colour.Value();
  CColorProp fill(ANNPROP_FILL_COLOR, kColorUnset);
  // The fill is optional: a failed read leaves the answer at 0. The lock needs no second test,
  // since the line colour has just passed it.
  if (SUCCEEDED(GetSelectionOrToolProperty(fill)) && fillColour) *fillColour = fill.Value();
  return kEnabled;
}

HRESULT CWhiteboardCommandHelper::GetSelectionOrToolProperty(CAnnProp& value) {
  // A failure from the selection is returned as it is; the tool is not tried as a second source.
  if (m_page && m_page->GetSelectionCount() > 0) return m_page->GetSelectionProperty(value);
  return m_tools ? m_tools->GetCurrentToolProperty(value) : E_NOTIMPL;
}

HRESULT CWhiteboardCommandHelper::GetUnlockedSelectionOrToolProperty(CAnnProp& value, LONG lockMask, int) {
  // Reports a lock as a failed read, so callers need just one FAILED test for locked, missing and
  // unsupported values.
  if (!m_page || m_page->SelectionHasLockFlags(lockMask, 0)) return E_NOTIMPL;
  return GetSelectionOrToolProperty(value);
}
