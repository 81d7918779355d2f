// The properties dialog: the sample, its panels, the change record, the tool list and the preview.
#include "dialogs/properties_dialog.h"

#include <algorithm>

#include "annotations/annotation_collection.h"
#include "annotations/annotation_factory.h"
#include "annotations/font_info_prop.h"
#include "annotations/text/text_annotation.h"
#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "core/win/gdi_helpers.h"
#include "core/zd/zd_backing_store.h"
#include "core/zd/zd_graphics.h"
#include "dialogs/colour_panel.h"
#include "dialogs/help_launcher.h"
#include "dialogs/line_property_panel.h"
#include "dialogs/preview_images.h"
#include "dialogs/text_property_panel.h"
#include "dialogs/transparency_panel.h"

namespace {

// CreatePanels passes the length of this table as a literal 7 and that of the next one as 6, so a
// new entry needs its count changed too.
constexpr int kThicknesses[] = {1, 3, 6, 10, 15, 21, 28};
constexpr int kOpacitySteps[] = {255, 214, 170, 130, 89, 51};
constexpr int kStackTop = 10;
constexpr int kSlotHeight = 50;

// The template: a popup of its own caption and frame, no items; the controls are made at run time.
platform::ui::CDialogTemplate PropertiesTemplate() {
  platform::ui::CDialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;  // 0x90C80080
  t.x = 50;
  t.y = 50;
  // A temporary size: OnInitDialog sets the real one when the height of the panels is known.
  t.cx = 4000;
  t.cy = 400;
  return t;
}

// Drops one reference per object and empties the vector, so a second call does nothing. The tools
// constructor relies on this when it fails, since the destructor calls it again.
void ReleaseAll(std::vector<IAnnotation4Base*>& objects) {
  for (IAnnotation4Base* object : objects)
    if (object) object->Release();
  objects.clear();
}

int WidestText(HDC dc, HFONT font, std::initializer_list<const QString*> texts) {
  int widest = 0;
  for (const QString* text : texts) widest = std::max(widest, MeasureTextWidth(dc, *text, font));
  return widest;
}

// These kinds are previewed with a generated wave stroke; DrawPreview draws the others by a drag
// from corner to corner.
bool IsInkKind(LONG kind) { return kind == ANNKIND_PEN || kind == ANNKIND_HIGHLIGHTER || kind == ANNKIND_FANCY_PEN; }

}  // namespace

// Selection mode: the sample is a group of clones, so editing it leaves the caller's objects
// alone. The caller gets the edits as a list of changed properties instead. A failure is kept in
// m_status, which must be checked before DoModal.
CPropertiesDialog::CPropertiesDialog(const QString& title, const std::vector<IAnnotation4Base*>& selection,
                                     const CPropertyUiTexts& texts, DWORD helpId,
                                     const std::vector<ZDImage*>* stepImages, ITempFileManager* files,
                                     COLORREF* customColours, CWnd* owner)
    : CDialog(PropertiesTemplate(), owner),
      m_stepImages(stepImages),
      m_files(files),
      m_customColours(customColours),
      m_owner(owner) {
  Construct(title, texts, helpId);
  m_sample = CreateAnnotationOfKind(ANNKIND_GROUP, files);
  void* list = nullptr;
  if (!m_sample || FAILED(m_sample->QueryInterface(IID_IAnnotation4List, &list)) || !list) {
    m_status = E_OUTOFMEMORY;
    return;
  }
  auto* group = static_cast<IAnnotation4List*>(list);
  for (IAnnotation4Base* object : selection) {
    IAnnotation4Base* clone = object ? CloneAnnotation(object, files) : nullptr;
    // A null object, or one that can't be cloned, is left out of the sample without failing the
    // dialog.
    if (!clone) continue;
    group->InsertAt(clone, -1);
    // Gives up the reference from cloning; from here on the group has to keep the clone alive.
    clone->Release();
  }
  group->Release();
}

// Tools mode: every tool is cloned and the clones themselves are edited, so they are the result.
// An index of -1 means that no tool is current.
CPropertiesDialog::CPropertiesDialog(const QString& title, const std::vector<IAnnotation4Base*>& tools, int index,
                                     const CPropertyUiTexts& texts, DWORD helpId, ZDImage* penImage,
                                     ZDImage* highlighterImage, const std::vector<ZDImage*>* stepImages,
                                     ITempFileManager* files, COLORREF* customColours, CWnd* owner)
    : CDialog(PropertiesTemplate(), owner),
      m_toolsMode(true),
      m_index(index),
      m_passedIndex(index),
      m_penImage(penImage),
      m_highlighterImage(highlighterImage),
      m_stepImages(stepImages),
      m_files(files),
      m_customColours(customColours),
      m_owner(owner) {
  Construct(title, texts, helpId);
  // With four tools the index may run from -1 to 3.
  if (tools.empty() || index < -1 || index >= static_cast<int>(tools.size())) {
    m_status = E_INVALIDARG;
    return;
  }
  for (IAnnotation4Base* tool : tools) {
    IAnnotation4Base* clone = tool ? CloneAnnotation(tool, files) : nullptr;
    // Unlike in the selection, one bad tool fails the whole dialog: list rows and the result index
    // address tools by position, so a gap would shift them.
    if (!clone) {
      m_status = E_INVALIDARG;
      ReleaseAll(m_tools);
      return;
    }
    m_tools.push_back(clone);
  }
  // The sample is one of the tool clones and not a further copy, so a property set on it is
  // already in the result. For -1 the first tool is taken. The extra reference balances the
  // separate releases of sample and list in the destructor.
  m_sample = m_tools[static_cast<size_t>(std::max(index, 0))];
  m_sample->AddRef();
}

void CPropertiesDialog::Construct(const QString& title, const CPropertyUiTexts& texts, DWORD helpId) {
  m_title = title;
  m_texts = texts;
  m_helpId = helpId;
  m_nIDHelp = helpId;
}

// The panels were given a pointer to this dialog, so they go first, while its members still exist.
CPropertiesDialog::~CPropertiesDialog() {
  m_colour.reset();
  m_line.reset();
  m_transparency.reset();
  m_font.reset();
  if (m_sample) m_sample->Release();
  ReleaseAll(m_tools);
}

// False when there is no sample or it doesn't supply the property. The answers decide which panels
// are made and which controls get a value.
template <class T>
bool CPropertiesDialog::Ask(T& value) const {
  return m_sample && SUCCEEDED(m_sample->GetProperty(value));
}

BOOL CPropertiesDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // Comes before any child window is made, so that the children can take over the layout
  // direction.
  if (IGUILang* language = GetGUILang(); language && language->IsRightToLeft())
    SetWindowRightToLeft(m_hWnd, true, false);
  SetWindowText(m_title);
  // The order matters: the panels give the stack height, the height gives the client size, and the
  // buttons are laid out only in the resized window. CreatePanels also sets the preview rectangle
  // that RefitSampleText needs.
  const int stack = CreatePanels();
  FillPanels(true);
  const int height = std::max(kMinimumClientHeight, stack);
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  // The difference between window and client size is the frame and caption; adding it to the
  // wanted client size gives the window size. A window of 416 with a client of 400 adds 16.
  SetWindowPos(nullptr, 0, 0, window.Width() - client.Width() + kClientWidth,
               window.Height() - client.Height() + height, SWP_NOMOVE | SWP_NOZORDER);
  if (m_toolsMode) RefitSampleText();

  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const auto make = [this, font](CButton& button, UINT id, const QString& text) {
    const std::u16string label = text.toStdU16String();
    button.Create(reinterpret_cast<LPCWSTR>(label.c_str()), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                  CRect(0, 0, 75, 23), this, id);
    button.SetFont(font);
  };
  make(m_cancel, IDCANCEL, m_texts[CPropertyUiTexts::kCancel]);
  make(m_ok, IDOK, m_texts[CPropertyUiTexts::kOK]);
  // Without a help topic no button is made, and the layout gets 0 in place of its id.
  const bool help = m_helpId >= 1;
  if (help) make(m_help, kHelpButtonId, m_texts[CPropertyUiTexts::kHelp]);
  LayoutDialogButtons(false, m_hWnd, IDOK, m_texts[CPropertyUiTexts::kOK], IDCANCEL, m_texts[CPropertyUiTexts::kCancel],
                      help ? static_cast<int>(kHelpButtonId) : 0, m_texts[CPropertyUiTexts::kHelp], 0, QString());
  return TRUE;
}

// Stacks the panels from top to bottom, making only those whose properties the sample supplies,
// and returns the client height they need. In tools mode they start at 160, to the right of the
// tool list, which takes 10 to 150.
int CPropertiesDialog::CreatePanels() {
  const int left = m_toolsMode ? 160 : 10;
  CColorProp fill(ANNPROP_FILL_COLOR), outline(ANNPROP_COLOR);
  DWORD colourFlags = 0;
  if (Ask(outline)) colourFlags |= CColourPanel::kHasOutline;
  if (Ask(fill)) colourFlags |= CColourPanel::kHasFill;
  m_twoColours = colourFlags == (CColourPanel::kHasOutline | CColourPanel::kHasFill);

  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HDC screen = ::GetDC(nullptr);
  const CPropertyUiTexts& t = m_texts;
  CFontInfoProp fontValue;
  const bool hasFont = Ask(fontValue);
  int fontWidth = 0, lineWidth = 0;
  if (hasFont) {
    const int u = WidestText(screen, font, {&t[t.kUnderline], &t[t.kBold], &t[t.kItalic]});
    const int f = WidestText(screen, font, {&t[t.kFontName], &t[t.kFontSize]});
    // The wider of two rows decides: style labels 50 wide and name labels 60 wide give max(270,
    // 200) = 270.
    fontWidth = std::max(3 * u + 120, 2 * f + 80);
  }
  CLineCapProp start(ANNPROP_START_CAP, LINECAP_MIXED), end(ANNPROP_END_CAP, LINECAP_MIXED);
  CDashStyleProp dash(ANNPROP_DASH_STYLE, DASH_MIXED);
  const bool hasStart = Ask(start), hasEnd = Ask(end), hasDash = Ask(dash);
  if (hasStart && hasEnd && hasDash)
    lineWidth = 3 * WidestText(screen, font, {&t[t.kStart], &t[t.kLineStyle], &t[t.kEnd]}) + 30;
  ::ReleaseDC(nullptr, screen);
  // All panels share the widest need, but at least 265, or 330 when there are both outline and
  // fill colours.
  m_panelWidth = std::max({lineWidth, fontWidth, m_twoColours ? 330 : 265});

  int top = kStackTop;
  // Reads top by reference, so each call gives the place below the panels made so far. The real
  // height comes from CreatePanel: a panel of 70 at top 10 puts the next one at 90.
  const auto slot = [&]() { return CRect(left, top, left + m_panelWidth, top + kSlotHeight); };
  if (colourFlags) {
    m_colour = std::make_unique<CColourPanel>(this, t[t.kOutlineColor], 18, 18, colourFlags);
    m_colour->SetColours(static_cast<COLORREF>(outline.Value()), t[t.kMore], t[t.kNoFill], t[t.kOutlineColor],
                         t[t.kFillColor], static_cast<COLORREF>(fill.Value()), m_customColours);
    top += m_colour->CreatePanel(m_hWnd, slot(), u"outline"_qs, 0, 0, 0, false) + 10;
  }
  CLongProp width(ANNPROP_LINE_WIDTH, 0);
  if (Ask(width)) {
    CLinePanelOptions options;
    options.startCap = start.Value();
    options.endCap = end.Value();
    options.thickness = width.Value();
    options.dashStyle = dash.Value();
    m_line = std::make_unique<CLinePropertyPanel>(options, this, t[t.kLineProperties], m_twoColours ? 43 : 36, 50, 7);
    m_line->SetLabelsAndWidths(t[t.kStart], t[t.kEnd], t[t.kLineStyle], t[t.kLineThickness], m_panelWidth, kThicknesses,
                               7);
    top += m_line->CreatePanel(m_hWnd, slot(), u"linewidth"_qs, 0, 0, 0, false) + 10;
  }
  const int cell = m_twoColours ? 50 : 42;
  // Made whatever the sample supplies; FillPanels hides it when there is no opacity to show.
  m_transparency =
      std::make_unique<CTransparencyPanel>(-1, this, t[t.kTransparency], cell, cell, kOpacitySteps, 6, m_stepImages);
  top += m_transparency->CreatePanel(m_hWnd, slot(), u"transparency"_qs, 0, 0, 0, false) + 10;
  if (hasFont) {
    m_font = std::make_unique<CTextPropertyPanel>(fontValue.Value(), 1.0f, this, t[t.kFont]);
    m_font->SetLabels(t[t.kFontName], t[t.kFontSize], t[t.kUnderline], t[t.kBold], t[t.kItalic], t[t.kFontStyle],
                      m_panelWidth);
    top += m_font->CreatePanel(m_hWnd, slot(), u"transparency"_qs, 0, 0, 0, false) + 10;
  }
  if (m_toolsMode) {
    // The list is made after the panels because it reaches down as far as their stack.
    const int bottom = std::max(kMinimumClientHeight, top) - 10;
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY,
                  CRect(10, 10, 150, bottom), this, kToolListId);
    // The rows are empty strings, since DrawToolItem paints them from m_tools; there must be one
    // row per tool, in the same order.
    for (size_t i = 0; i < m_tools.size(); ++i) m_list.AddString(QString());
    m_list.SetCurSel(m_index);
  }
  // Leaves 40 pixels below the stack for the buttons. Where the stack exceeds the minimum height,
  // a top of 300 gives a client height of 340 and a preview that ends at 287.
  m_stackHeight = top + 40;
  m_preview =
      CRect(left + m_panelWidth + 10, 10, kClientWidth - 10, std::max(kMinimumClientHeight, m_stackHeight) - 53);
  return m_stackHeight;
}

// Copies the sample's values into the panels that exist, at the start and after each change of
// tool. Nothing is recorded as a change here.
void CPropertiesDialog::FillPanels(bool firstTime) {
  CColorProp outline(ANNPROP_COLOR), fill(ANNPROP_FILL_COLOR);
  if (m_colour && Ask(outline)) m_colour->SetOutlineColor(static_cast<COLORREF>(outline.Value()));
  if (m_colour && Ask(fill)) m_colour->SetFillColor(static_cast<COLORREF>(fill.Value()));
  CLongProp width(ANNPROP_LINE_WIDTH, 0);
  if (m_line && Ask(width)) m_line->SetWidth(width.Value());
  CLineCapProp start(ANNPROP_START_CAP, LINECAP_MIXED), end(ANNPROP_END_CAP, LINECAP_MIXED);
  if (m_line) {
    // The two caps are treated as a pair: if either is not supplied, neither list gets a value.
    const bool ends = Ask(start) && Ask(end);
    m_line->ShowControl(CLinePropertyPanel::kStartList, !ends);
    m_line->ShowControl(CLinePropertyPanel::kEndList, !ends);
    if (ends) {
      m_line->SetStartCap(start.Value());
      m_line->SetEndCap(end.Value());
    }
    CDashStyleProp dash(ANNPROP_DASH_STYLE, DASH_MIXED);
    const bool hasDash = Ask(dash);
    m_line->ShowControl(CLinePropertyPanel::kStyleList, !hasDash);
    if (hasDash) m_line->SetDashStyle(dash.Value());
  }
  CLongProp opacity(ANNPROP_OPACITY, 0);
  if (Ask(opacity)) {
    m_transparency->SetValue(opacity.Value());
    m_transparency->ShowWindow(SW_SHOW);
  } else {
    m_transparency->ShowWindow(SW_HIDE);  // its slot stays reserved
  }
  CFontInfoProp font;
  // On the first call the font panel already holds this font from its construction, and
  // OnInitDialog refits the text itself later.
  if (!firstTime && m_font && Ask(font)) {
    m_font->SetFont(font.Value());
    RefitSampleText();
  }
}

// Fits a text sample to the preview less 10 pixels on each side, the same area DrawPreview uses.
// In selection mode the sample is a group, so this does nothing.
void CPropertiesDialog::RefitSampleText() {
  if (m_sample && m_sample->GetKind() == ANNKIND_TEXT)
    SetFontSampleText(m_sample, m_preview.Width() - 20, m_preview.Height() - 20);
}

// Finds the record for a property id; null makes OnChange ignore a property that this dialog
// doesn't edit.
CPropertiesDialog::CChange* CPropertiesDialog::ChangeOf(LONG id) {
  switch (id) {
    case ANNPROP_COLOR: return &m_outline;
    case ANNPROP_FILL_COLOR: return &m_fill;
    case ANNPROP_LINE_WIDTH: return &m_width;
    case ANNPROP_OPACITY: return &m_opacity;
    case ANNPROP_DASH_STYLE: return &m_dash;
    case ANNPROP_START_CAP: return &m_start;
    case ANNPROP_END_CAP: return &m_end;
    case ANNPROP_FONT_INFO: return &m_fontChange;
    default: return nullptr;
  }
}

// Records an edit and applies it to the sample at once. A later edit of the same property replaces
// the earlier one, and setting a value back to its first state still counts as a change.
void CPropertiesDialog::OnChange(const CAnnProp& value, bool redraw) {
  CChange* change = ChangeOf(value.GetId());
  if (!change) return;
  change->changed = true;
  // Keeps a copy, because the value passed in belongs to the caller.
  change->value.reset(value.Clone());
  if (m_sample) m_sample->SetProperty(value);
  // Must follow SetProperty, so that the sample text is fitted with the new font before it is
  // redrawn.
  if (value.GetId() == ANNPROP_FONT_INFO && m_toolsMode) RefitSampleText();
  if (redraw) InvalidatePreview();
}

void CPropertiesDialog::InvalidatePreview() {
  if (!m_hWnd) return;
  InvalidateRect(&m_preview, FALSE);
  if (m_toolsMode && m_list.m_hWnd) {
    CRect item;
    // GetItemRect fails when no row is selected, as after opening with index -1; then only the
    // preview is redrawn.
    if (m_list.GetItemRect(m_list.GetCurSel(), &item) != LB_ERR) m_list.InvalidateRect(&item, TRUE);
  }
}

// Adds only what the user changed, so properties that differ within the selection stay as they
// are. The caller owns the clones that are added.
void CPropertiesDialog::AppendChanges(std::vector<CAnnProp*>& values) const {
  for (const CChange* change : {&m_width, &m_opacity, &m_start, &m_end, &m_fill, &m_outline, &m_dash, &m_fontChange})
    if (change->changed && change->value) values.push_back(change->value->Clone());
}

void CPropertiesDialog::AppendTools(std::vector<IAnnotation4Base*>& tools) const {
  for (IAnnotation4Base* tool : m_tools) {
    // Gives the caller a reference of its own, since the destructor releases the dialog's.
    tool->AddRef();
    tools.push_back(tool);
  }
}

int CPropertiesDialog::ResultIndex() const {
  // Opened without a current tool the dialog edited the first one; answering -1 would read as
  // Cancel to the caller and drop the edits.
  return m_index < 0 ? 0 : m_index;
}

void CPropertiesDialog::SelectTool(int index) {
  // Also turns away the -1 that GetCurSel returns when nothing is selected.
  if (index < 0 || index >= static_cast<int>(m_tools.size())) return;
  m_index = index;
  // Works even when the same tool is chosen again, because m_tools still holds a reference. Edits
  // to the previous tool stay in its clone.
  if (m_sample) m_sample->Release();
  m_sample = m_tools[static_cast<size_t>(index)];
  m_sample->AddRef();
  FillPanels(false);
  InvalidatePreview();
}

BOOL CPropertiesDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == IDOK || id == IDCANCEL) {
    EndDialog(static_cast<int>(id));
    return TRUE;
  }
  if (id == kHelpButtonId && HIWORD(wParam) == BN_CLICKED) {
    ShowHelp();
    return TRUE;
  }
  // The list box sends this only for a choice made by the user, so the SetCurSel in CreatePanels
  // doesn't lead here.
  if (id == kToolListId && HIWORD(wParam) == LBN_SELCHANGE && m_toolsMode) {
    SelectTool(m_list.GetCurSel());
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CPropertiesDialog::OnHelpInfo(HELPINFO*) {
  ShowHelp();
  return TRUE;
}

void CPropertiesDialog::ShowHelp() {
  if (IHelpLauncher* launcher = GetHelpLauncher()) launcher->ShowHelp(m_hWnd, m_helpId, kHelpContextCommand);
}

void CPropertiesDialog::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) {
  if (id != static_cast<int>(kToolListId)) {
    CDialog::OnMeasureItem(id, mis);
    return;
  }
  mis->itemWidth = 134;
  // A list with rows of fixed height asks for this once, while it is being created, so the value
  // can't depend on the tool.
  mis->itemHeight = 65;
}

void CPropertiesDialog::OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
  if (id != static_cast<int>(kToolListId)) {
    CDialog::OnDrawItem(id, dis);
    return;
  }
  DrawToolItem(dis);
}

void CPropertiesDialog::DrawToolItem(LPDRAWITEMSTRUCT dis) {
  const int index = static_cast<int>(dis->itemID);
  // The item id is -1 when an empty list draws its focus, and must not be used as an index.
  if (index < 0 || index >= static_cast<int>(m_tools.size())) return;
  CDCLayoutGuard guard(dis->hDC, false);
  // Draws a clone, so that painting a row can't alter the tool.
  IAnnotation4Base* clone = CloneAnnotation(m_tools[static_cast<size_t>(index)], m_files);
  if (!clone) return;
  const RECT& item = dis->rcItem;
  CSafeZDGraphicsAndHDCTranslator context(item, true, dis->hDC, nullptr);
  // The context moves the origin to the row: a row from 130 to 195 is drawn as 0 to 65.
  const RECT local{0, 0, item.right - item.left, item.bottom - item.top};
  const int state = (dis->itemState & ODS_SELECTED) ? 2 : 3;
  switch (clone->GetKind()) {
    case ANNKIND_TEXT: {
      CFontInfoProp font;
      CLongProp opacity(ANNPROP_OPACITY, 255);
      clone->GetProperty(opacity);
      if (SUCCEEDED(clone->GetProperty(font)))
        DrawTextToolPreview(&context, m_texts[CPropertyUiTexts::kSample], font.Value(), local, 0, state,
                            opacity.Value());
      break;
    }
    case ANNKIND_PEN: DrawPenPreview(&context, clone, m_penImage, local, 0, state); break;
    case ANNKIND_HIGHLIGHTER: DrawPenPreview(&context, clone, m_highlighterImage, local, 0, state); break;
    case ANNKIND_FANCY_PEN: DrawPenPreview(&context, clone, nullptr, local, 0, state); break;
    case ANNKIND_SHAPE:
    case ANNKIND_GROUP:
    case ANNKIND_METAFILE: DrawShapePreview(&context, clone, local, 0, state); break;
    case ANNKIND_LINE: DrawLinePreview(&context, clone, local, 0, state); break;
    // Other kinds leave the row undrawn. Cases end with break and not return, so that the clone is
    // released below.
    default: break;
  }
  clone->Release();
}

void CPropertiesDialog::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
  CDCLayoutGuard guard(dc.GetSafeHdc(), true);
  DrawPreview(dc.GetSafeHdc());
}

// Draws the frame and a white ground, then the sample through a buffered context. A tool is given
// a new shape that suits the preview; a selection is scaled to fit and then put back.
void CPropertiesDialog::DrawPreview(HDC hdc) {
  if (m_preview.IsRectEmpty()) return;
  CDC dc(hdc);
  CRect edge = m_preview;
  dc.DrawEdge(&edge, EDGE_SUNKEN, BF_RECT);
  CRect inside = m_preview;
  inside.DeflateRect(1, 1);
  dc.FillSolidRect(&inside, RGB(255, 255, 255));
  if (!m_sample) return;
  CRect area = m_preview;
  area.DeflateRect(10, 10);
  const COLORREF white = RGB(255, 255, 255);
  CSafeZDGraphicsAndHDCTranslator context(area, true, hdc, &white);
  context.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  // In the buffer's own coordinates from here on.
  CRect local(0, 0, area.Width(), area.Height());
  if (m_toolsMode) {
    // A preview taller than wide is cut to a centred square: 200 by 300 gives a top of 50 and a
    // bottom of 250.
    if (local.Height() > local.Width()) {
      const int top = (local.Height() - local.Width()) / 2;
      local = CRect(0, top, local.Width(), top + local.Width());
    }
    const LONG kind = m_sample->GetKind();
    CLongProp width(ANNPROP_LINE_WIDTH, 0);
    m_sample->GetProperty(width);
    const int w = static_cast<int>(width.Value());
    if (IsInkKind(kind)) {
      // The margins grow with the stroke width: for a width of 6 they are 16 at the sides and 31
      // above and below.
      local.DeflateRect(w + 10, w + 25);
      RECT repaint{};
      (void)repaint;
      AddSineWaveStroke(static_cast<float>(local.left), static_cast<float>(local.top), static_cast<float>(local.right),
                        static_cast<float>(local.bottom), m_sample);
    } else {
      // A line of width 6 is moved in by 12 and a shape of width 6 by 6; a shape without a line
      // width gets 10.
      const int shrink = kind == ANNKIND_LINE ? (w > 0 && w < 30 ? 2 * w : 0) : (w > 0 && w < 30 ? w : 10);
      local.DeflateRect(shrink, shrink);
      RECT repaint{};
      // Plays the drag with which a user would draw the object, from the top-left to the
      // bottom-right corner.
      m_sample->BeginCreate(&context, static_cast<float>(local.left), static_cast<float>(local.top), 0, 0);
      m_sample->ContinueCreate(&context, static_cast<float>(local.right), static_cast<float>(local.bottom), 0, 0,
                               &repaint);
      m_sample->EndCreate(&context, static_cast<float>(local.right), static_cast<float>(local.bottom), 0);
    }
    const RECT clip{0, 0, area.Width(), area.Height()};
    m_sample->DrawClipped(&context, &clip, true, 1.0f);
    return;
  }
  RECT bounds{};
  m_sample->GetBounds(&bounds, false, 1.0f);
  const float boundsWidth = static_cast<float>(bounds.right - bounds.left);
  const float boundsHeight = static_cast<float>(bounds.bottom - bounds.top);
  // An empty group has no extent, and the division below needs both sizes above zero.
  if (boundsWidth <= 0 || boundsHeight <= 0) return;
  // The limit of 1 means that small objects are never enlarged. Bounds of 560 by 180 in an area of
  // 280 by 180 give 0.5; a rectangle of 540 by 160 then becomes 270 by 80, placed at x 5 and y 50.
  const float scale = std::min(
      {static_cast<float>(local.Height()) / boundsHeight, static_cast<float>(local.Width()) / boundsWidth, 1.0f});
  float left = 0, top = 0, right = 0, bottom = 0;
  m_sample->GetRect(&left, &top, &right, &bottom);
  const float width = (right - left) * scale, height = (bottom - top) * scale;
  const float x = (static_cast<float>(local.Width()) - width) / 2,
              y = (static_cast<float>(local.Height()) - height) / 2;
  m_sample->SetRect(x, y, x + width, y + height);
  const RECT clip{0, 0, area.Width(), area.Height()};
  m_sample->DrawClipped(&context, &clip, true, 1.0f);
  // Puts back the original rectangle, so that the next paint scales from the true size and not
  // from the reduced one.
  m_sample->SetRect(left, top, right, bottom);
}

// False means cancelled or not set up, and values is then untouched. On OK the caller applies the
// added properties to its own objects and deletes them.
bool ShowPropertiesDialog(HWND owner, const RECT*, const QString& title,
                          const std::vector<IAnnotation4Base*>& selection, const CPropertyUiTexts& texts, DWORD helpId,
                          std::vector<CAnnProp*>& values, const std::vector<ZDImage*>* stepImages,
                          ITempFileManager* files, COLORREF* customColours) {
  CPropertiesDialog dialog(title, selection, texts, helpId, stepImages, files, customColours, CWnd::FromHandle(owner));
  if (FAILED(dialog.Status())) return false;
  if (dialog.DoModal() != IDOK) return false;
  dialog.AppendChanges(values);
  return true;
}

// Returns -1 on cancel or failure and leaves outTools alone. On OK outTools gains the edited
// clones in the order of tools, and the result is the index of the chosen one among them.
int ShowToolPropertiesDialog(HWND owner, const RECT*, const QString& title, const std::vector<IAnnotation4Base*>& tools,
                             int index, const CPropertyUiTexts& texts, DWORD helpId, ZDImage* penImage,
                             ZDImage* highlighterImage, std::vector<IAnnotation4Base*>& outTools,
                             const std::vector<ZDImage*>* stepImages, ITempFileManager* files,
                             COLORREF* customColours) {
  CPropertiesDialog dialog(title, tools, index, texts, helpId, penImage, highlighterImage, stepImages, files,
                           customColours, CWnd::FromHandle(owner));
  if (FAILED(dialog.Status())) return -1;
  if (dialog.DoModal() != IDOK) return -1;
  dialog.AppendTools(outTools);
  return dialog.ResultIndex();
}
