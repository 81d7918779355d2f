// The Insert Link dialog: its template, layout, panels and results.
#include "dialogs/insert_hyperlink.h"

#include <algorithm>

#include "annotations/annotation_utils.h"
#include "core/files/file_system.h"
#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/message_box.h"
#include "core/win/gdi_helpers.h"
#include "core/zd/zd_image.h"
#include "dialogs/measure_text.h"
#include "dialogs/translated_text.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
const QString kCaption = u"KAVRA Pagora Interactive Viewer"_qs;
const QString kAttachmentsLink = u"file://attachments"_qs;

// The tabs in the order of m_tabs with their texts and the PNG resources of their icons.
struct TabRow {
  UINT id;
  const char* text;
  UINT icon;
};
// m_tabs and m_tabImages are arrays of four that are filled by index from these rows, so a further
// row needs both of them enlarged.
constexpr TabRow kTabs[] = {{CInsertHyperlink::kWebTabId, "Web Page", 1174},
                            {CInsertHyperlink::kPageTabId, "Page in this File", 1175},
                            {CInsertHyperlink::kAttachmentsTabId, "Current Attachments", 1177},
                            {CInsertHyperlink::kFileTabId, "File on this Computer", 1026}};

// The space kept between the panels and the dialog's right edge.
constexpr int kPanelMargin = 6;

// Makes the dialog's client area reach at least the column.
void WidenToHold(CWnd& dialog, int clientRight) {
  CRect client;
  dialog.GetClientRect(&client);
  if (clientRight <= client.right) return;
  CRect window;
  dialog.GetWindowRect(&window);
  // Adds the missing client width to the window's width, so the borders keep their size: a window
  // 453 wide with a client of 447 that must reach 460 becomes 466 wide.
  dialog.SetWindowPos(nullptr, 0, 0, window.Width() + clientRight - client.right, window.Height(),
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

platform::ui::CDialogTemplate CInsertHyperlink::Template() {
  platform::ui::CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.cx = 298;
  t.cy = 226;
  t.fontFace = u"MS Shell Dlg";
  t.pointSize = 8;
  using Item = platform::ui::CDialogItem;
  // The captions are empty because LayOut puts in the translated texts. The placeholder alone
  // lacks WS_VISIBLE, as it only lends its rectangle to the panels. WS_GROUP on the corner button
  // with the object button right after it makes the two one radio group.
  t.items = {
      Item{IDOK, u"BUTTON", u"", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 125, 207, 50, 14},
      Item{IDCANCEL, u"BUTTON", u"", kChild | WS_TABSTOP, 0, 184, 207, 50, 14},
      Item{kRemoveId, u"BUTTON", u"", kChild | WS_TABSTOP, 0, 5, 207, 69, 14},
      Item{kHelpId, u"BUTTON", u"", kChild | WS_TABSTOP, 0, 246, 207, 50, 14},
      Item{kPlaceholderId, u"BUTTON", u"", WS_CHILD | BS_GROUPBOX, 0, 67, 2, 229, 165},
      Item{kLaunchFrameId, u"BUTTON", u"", kChild | BS_GROUPBOX, 0, 6, 167, 290, 25},
      Item{kCornerId, u"BUTTON", u"", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 89, 179, 66, 8},
      Item{kObjectId, u"BUTTON", u"", kChild | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 163, 178, 85, 8},
      Item{kLaunchLabelId, u"STATIC", u"", kChild, 0, 10, 178, 77, 8},
      Item{kWebTabId, u"BUTTON", u"", kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 6, 5, 50, 40},
      Item{kPageTabId, u"BUTTON", u"", kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 6, 45, 50, 40},
      Item{kFileTabId, u"BUTTON", u"", kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 6, 85, 50, 40},
      Item{kAttachmentsTabId, u"BUTTON", u"", kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 6, 125, 50, 40},
      Item{kTabFrameId, u"BUTTON", u"", kChild | BS_GROUPBOX, 0, 4, 0, 54, 166},
  };
  return t;
}

// The page panel and the attachments model are kept as bare pointers and never deleted here, so
// they must outlive the dialog.
CInsertHyperlink::CInsertHyperlink(const QString& link, IAttachmentsModel* attachments, int launchArea,
                                   bool objectChoiceDisabled, CWnd* parent, CHyperlinkCWndAbstract* pagePanel)
    : CDialog(Template(), parent),
      m_link(link),
      m_objectChoiceDisabled(objectChoiceDisabled),
      m_initialLaunchArea(launchArea),
      m_model(attachments),
      m_page(pagePanel) {
  m_attachments.SetModel(attachments);
  // The page panel may be null, hence the check in the loop. Without an owner a panel's
  // UpdateOwnerOk and Accept would do nothing.
  for (CHyperlinkCWndAbstract* panel :
       {static_cast<CHyperlinkCWndAbstract*>(&m_web), m_page, static_cast<CHyperlinkCWndAbstract*>(&m_attachments),
        static_cast<CHyperlinkCWndAbstract*>(&m_file)})
    if (panel) panel->SetOwner(this);
}

BOOL CInsertHyperlink::OnInitDialog() {
  if (IGUILang* language = GetGUILang(); language && language->IsRightToLeft()) {
    // Both id lists end with a 0. The mirroring comes before LayOut, which reads the control
    // positions back and builds on them.
    const int mirrored[] = {kRemoveId,      kPlaceholderId, kWebTabId,      kPageTabId, kAttachmentsTabId,
                            kFileTabId,     kObjectId,      IDOK,           IDCANCEL,   kHelpId,
                            kLaunchLabelId, kTabFrameId,    kLaunchFrameId, kCornerId,  0};
    const int none[] = {0};
    MirrorDialogLayout(m_hWnd, true, false, mirrored, none);
  }
  CDialog::OnInitDialog();
  // The buttons are attached before the layout and the panels: LayOut moves m_remove through its
  // member, and EnableOkFor does nothing until m_ok has a window.
  m_remove.SubclassDlgItem(kRemoveId, this);
  m_ok.SubclassDlgItem(IDOK, this);
  for (size_t i = 0; i < std::size(kTabs); ++i) m_tabs[i].SubclassDlgItem(kTabs[i].id, this);
  LayOut();
  CreatePanels();
  // Needs the panels' windows, because a panel without one is passed over.
  ShowPanelForLink();
  m_remove.EnableWindow(!m_link.isEmpty());
  // FALSE leaves the focus where it is; ShowPanel has already sent it to the panel's input, and
  // TRUE would move it to the first control.
  return FALSE;
}

// Works from the texts outwards: the tabs are fitted to their texts, the tab frame to the tabs,
// the placeholder to the frame and the dialog to the placeholder. Each step reads rectangles that
// the one before has moved, so the order matters.
void CInsertHyperlink::LayOut() {
  const bool mirrored = GetGUILang() && GetGUILang()->IsRightToLeft();
  SetWindowText(TranslatedText("Insert Link"));
  int ids[std::size(kTabs)];
  for (size_t i = 0; i < std::size(kTabs); ++i) {
    SetDlgItemText(static_cast<int>(kTabs[i].id), TranslatedText(kTabs[i].text));
    ids[i] = static_cast<int>(kTabs[i].id);
  }
  FitControlsToText(m_hWnd, mirrored, ids, static_cast<int>(std::size(ids)));
  // GetWindowRect answers screen coordinates while MoveWindow takes the dialog's client
  // coordinates, so the rectangle is converted in between.
  const auto place = [this](UINT id) {
    CRect r;
    GetDlgItem(static_cast<int>(id))->GetWindowRect(&r);
    ScreenToClient(&r);
    return r;
  };
  const CRect web = place(kWebTabId), attachments = place(kAttachmentsTabId);
  CRect frame = place(kTabFrameId);
  // Tabs that reach from 6 to 96 give a frame from 8 to 100.
  frame = CRect(8, 1, 8 + attachments.right - web.left + 2, 1 + frame.Height() - 2);
  GetDlgItem(kTabFrameId)->MoveWindow(&frame);
  // The panels stand right of the tabs; tabs grown for longer texts push them on, and the dialog
  // grows with them so that no panel is cut at its right edge.
  CRect placeholder = place(kPlaceholderId);
  // With a frame ending at 100, a placeholder 343 wide runs from 108 to 453, and the client area
  // must then reach 459.
  placeholder =
      CRect(frame.right + 8, frame.top, frame.right + 8 + placeholder.Width() + 2, frame.top + placeholder.Height());
  GetDlgItem(kPlaceholderId)->MoveWindow(&placeholder);
  WidenToHold(*this, placeholder.right + kPanelMargin);

  SetDlgItemText(kLaunchLabelId, TranslatedText("Launch by clicking:"));
  SetDlgItemText(kCornerId, TranslatedText("Corner icon"));
  SetDlgItemText(kObjectId, TranslatedText("Object"));
  // Taken after WidenToHold, so the launch frame follows the final width: a window of 600 gives a
  // frame of 576.
  CRect window;
  GetWindowRect(&window);
  CRect launchFrame = place(kLaunchFrameId);
  launchFrame.right = launchFrame.left + window.Width() - 24;
  GetDlgItem(kLaunchFrameId)->MoveWindow(&launchFrame);
  CScreenDC screen;
  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // Reads the text back from the control, so the launch texts have to be set before this is
  // called.
  const auto width = [&](UINT id) { return MeasureTextWidth(screen, GetDlgItemText(static_cast<int>(id)), font); };
  CRect label = place(kLaunchLabelId);
  // A few pixels over the measured width: the label wraps a text that only just fits.
  constexpr int kLabelSlack = 4;
  label = CRect(label.left, label.top, label.left + width(kLaunchLabelId) + kLabelSlack, label.top + 15);
  GetDlgItem(kLaunchLabelId)->MoveWindow(&label);
  // Each launch control starts 10 pixels after the one before. A label at 15 with a text of 100
  // ends at 119, so the corner button starts at 129; with a text of 60 it ends at 209, and the
  // object button starts at 219.
  const CRect corner(label.right + 10, label.top, label.right + 10 + width(kCornerId) + 20, label.top + 15);
  GetDlgItem(kCornerId)->MoveWindow(&corner);
  const CRect object(corner.right + 10, corner.top, corner.right + 10 + width(kObjectId) + 20, corner.top + 15);
  GetDlgItem(kObjectId)->MoveWindow(&object);
  // Only greys the button; the object choice can still be the checked one.
  if (m_objectChoiceDisabled) GetDlgItem(kObjectId)->EnableWindow(FALSE);
  // Zero means the corner icon, and any other value the whole object.
  CheckDlgButton(kCornerId, m_initialLaunchArea != 0 ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(kObjectId, m_initialLaunchArea != 0 ? BST_CHECKED : BST_UNCHECKED);
  // Read back from the buttons, which reduces the caller's value to 0 or 1 and gives GetLaunchArea
  // an answer before OK is pressed.
  m_launchArea = ReadLaunchArea();

  const QString remove = TranslatedText("Remove Link");
  RECT measure{};
  MeasureControlText(measure, m_hWnd, remove, false, kRemoveId);
  const CRect removeRect = place(kRemoveId);
  // The button keeps its top left corner and takes only its size from the measured text.
  m_remove.MoveWindow(removeRect.left, removeRect.top, measure.right - measure.left, measure.bottom - measure.top);
  m_remove.SetWindowText(remove);
  LayoutDialogButtons(false, m_hWnd, IDOK, TranslatedText("OK"), IDCANCEL, TranslatedText("Cancel"), kHelpId,
                      TranslatedText("Help"), 0, QString());
}

// All panels get the same rectangle and start hidden, as kPanelStyle has no WS_VISIBLE; ShowPanel
// then brings one forward at a time.
void CInsertHyperlink::CreatePanels() {
  CRect rect;
  GetDlgItem(kPlaceholderId)->GetWindowRect(&rect);
  ScreenToClient(&rect);
  rect.top += 6;
  m_web.CreatePanel(this, rect, u"WebPanel"_qs);
  m_attachments.CreatePanel(this, rect, u"AttachmentPanel"_qs);
  m_file.CreatePanel(this, rect, u"BrowseToFilePanel"_qs);
  if (m_page)
    m_page->CreatePanel(this, rect, u"PageLinkPanel"_qs);
  else
    GetDlgItem(kPageTabId)->EnableWindow(FALSE);
  for (size_t i = 0; i < std::size(kTabs); ++i) {
    CTextIconButton& tab = m_tabs[i];
    // m_tabImages owns the bitmap, and the button gets only a bare pointer to it.
    m_tabImages[i].reset(LoadPngResource(kTabs[i].icon));
    tab.SetImage(m_tabImages[i].get());
    tab.SetImageSize(24, 24);
    tab.SetShowImageAndText(true, true);
    tab.SetLayoutImageAboveText();
  }
  // The web panel is the default, so m_current is set even when ShowPanelForLink finds no panel
  // for the link.
  ShowPanel(&m_web);
  MarkTab(kWebTabId);
}

void CInsertHyperlink::MarkTab(UINT id) {
  // Writes the state of every tab, so the earlier mark goes without having been remembered.
  for (size_t i = 0; i < std::size(kTabs); ++i) m_tabs[i].SetSelected(kTabs[i].id == id);
}

void CInsertHyperlink::EnableOkFor(CHyperlinkCWndAbstract* panel) {
  if (panel && m_ok.m_hWnd) m_ok.EnableWindow(!panel->IsEmpty());
}

void CInsertHyperlink::ShowPanel(CHyperlinkCWndAbstract* panel) {
  // A missing panel or one without a window leaves the current panel in place.
  if (!panel || !panel->m_hWnd) return;
  if (m_current) m_current->ShowWindow(SW_HIDE);
  m_current = panel;
  // Each panel keeps its own empty flag while hidden, so OK has to be set again at every switch.
  EnableOkFor(panel);
  panel->ShowWindow(SW_SHOW);
  panel->SetFocusToInput();
}

void CInsertHyperlink::ShowPanelForLink() {
  if (m_link.isEmpty()) return;
  BYTE kind = 0;
  // The classifier answers true for a text that is no link it knows.
  if (ClassifyLinkTarget(m_link, &kind)) return;
  CHyperlinkCWndAbstract* panel = nullptr;
  UINT tab = 0;
  if (kind == 0) {
    panel = &m_web, tab = kWebTabId;
  } else if (kind == 1) {
    const bool attachment = m_link.left(kAttachmentsLink.size()).compare(kAttachmentsLink, Qt::CaseInsensitive) == 0;
    panel = attachment ? static_cast<CHyperlinkCWndAbstract*>(&m_attachments) : &m_file;
    tab = attachment ? kAttachmentsTabId : kFileTabId;
  } else if (kind >= 2 && kind <= 6) {
    panel = m_page, tab = kPageTabId;
  }
  // A page link without a page panel ends here, leaving the web panel that CreatePanels showed.
  if (!panel || !panel->m_hWnd) return;
  ShowPanel(panel);
  MarkTab(tab);
  // Comes after ShowPanel, which set OK from the panel's state before the link was in it; enabling
  // OK now takes the panel's own UpdateOwnerOk.
  panel->SetLink(m_link);
}

int CInsertHyperlink::ReadLaunchArea() const { return IsDlgButtonChecked(kCornerId) == BST_CHECKED ? 0 : 1; }

// Names the file without its folders in the question. Only the answer 6 counts as consent; any
// other result is treated as Cancel.
bool CInsertHyperlink::ConfirmProgramFile(const QString& path) {
  const QString text =
      TranslatedText(
          "The file '%s' you are attaching is a program file. Programs often need to be installed. If you "
          "open this Pagora file on a different computer the attachment may not work.")
          .replace(u"%s"_qs, CFilePath(path).GetName());
  const std::u16string body = text.toStdU16String();
  return ShowCustomMessageBox(m_hWnd, reinterpret_cast<LPCWSTR>(kCaption.utf16()),
                              reinterpret_cast<LPCWSTR>(body.c_str()), kMessageBoxQuestionIcon,
                              TranslatedText("Copy &Anyway"), TranslatedText("Cancel"), QString(), QString()) == 6;
}

void CInsertHyperlink::OnOK() {
  if (!m_current) return;
  // Held in locals until every check has passed, so a refused input or a cancelled question leaves
  // m_link and m_displayName as they were.
  const QString link = m_current->GetLink();
  const QString name = m_current->GetDisplayName();
  if (!link.isEmpty() && !m_current->IsValid()) {
    m_current->ShowInvalidMessage();
    return;
  }
  // A link to a program asks what attaching one asks; the answer Cancel keeps the dialog open.
  if (m_current == &m_file && IsExecutableFile(CFilePath(m_file.Edit().GetWindowText())) &&
      !ConfirmProgramFile(m_file.Edit().GetWindowText()))
    return;
  m_link = link;
  m_displayName = name;
  m_current->Commit();
  // Read before EndDialog, while the radio buttons still exist.
  m_launchArea = ReadLaunchArea();
  EndDialog(IDOK);
}

// Closes with IDOK like an accepted link, so the caller recognises the removal by the empty link.
// No panel is checked or committed on this way out.
void CInsertHyperlink::OnRemove() {
  m_link.clear();
  m_displayName.clear();
  m_launchArea = 0;
  m_removed = true;
  EndDialog(IDOK);
}

bool CInsertHyperlink::GetFileToCopy(CFilePath* path) const {
  // m_removed is tested because the file panel can still be the current one when Remove Link is
  // pressed.
  if (m_removed || m_current != &m_file || !m_file.IsCopy()) return false;
  // The path may be null when only the answer is wanted, and it is left untouched when the answer
  // is false.
  if (path) *path = m_file.ChosenFile();
  return true;
}

BOOL CInsertHyperlink::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (id) {
      case kRemoveId: OnRemove(); return TRUE;
      case kHelpId: OnHelpInfo(nullptr); return TRUE;
      case kWebTabId: ShowPanel(&m_web), MarkTab(id); return TRUE;
      case kPageTabId: ShowPanel(m_page), MarkTab(id); return TRUE;
      case kAttachmentsTabId: ShowPanel(&m_attachments), MarkTab(id); return TRUE;
      case kFileTabId: ShowPanel(&m_file), MarkTab(id); return TRUE;
      // OK and Cancel are not handled here and go on to CDialog.
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CInsertHyperlink::OnHelpInfo(HELPINFO*) {
  ShowCustomMessageBox(nullptr, u"Help", u"Comming Soon", 0, u"OK"_qs, QString(), QString(), QString());
  return TRUE;
}
