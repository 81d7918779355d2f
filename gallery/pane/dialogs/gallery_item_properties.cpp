// The plain properties window of a gallery node.
#include "gallery/pane/dialogs/gallery_item_properties.h"

#include <vector>

#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/menu_text.h"
#include "dialogs/translated_text.h"
#include "gallery/pane/dialogs/gallery_node_preview.h"
#include "gallery/pane/dialogs/gallery_text_lines.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/tasks/gallery_interface.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/static.h"
#include "platform/win/window_constants.h"

using platform::ui::CDialogTemplate;

namespace {

// Fill shows this text in the keywords field and compares the field's text with it to decide on
// enabling, so both uses must get the same string.
QString NotApplicable() { return TranslatedText("Not Applicable"); }

}  // namespace

// No window is made here: the first Open with a node creates it, which is why the other methods
// test m_hWnd.
CGalleryItemProperties::CGalleryItemProperties(CGalleryDialogServices services, CWnd* owner)
    : CDialog(Template(), owner), m_services(std::move(services)), m_owner(owner) {}

// Edits not yet applied are dropped here, unlike in Close, which applies them before destroying
// the window.
CGalleryItemProperties::~CGalleryItemProperties() {
  if (m_hWnd) DestroyWindow();
}

// Positions and sizes are in dialog units, and the English captions are replaced with translated
// ones in OnInitDialog. The preview control has no WS_VISIBLE: it only reserves the rectangle in
// which OnPaint draws.
CDialogTemplate CGalleryItemProperties::Template() {
  CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;
  t.cx = 262;
  t.cy = 176;
  t.caption = u"Gallery Item Properties";
  t.fontFace = u"MS Shell Dlg";
  t.pointSize = 8;
  const DWORD child = WS_CHILD | WS_VISIBLE;
  const DWORD edit = child | WS_TABSTOP | WS_BORDER;
  const DWORD button = child | WS_TABSTOP;
  // The template's order is the tab order: the title, the keywords, then the buttons.
  t.items = {
      {.id = kTitleLabelId,
       .className = u"STATIC",
       .text = u"Title:",
       .style = child | SS_LEFT,
       .x = 7,
       .y = 7,
       .cx = 130,
       .cy = 8},
      {.id = kTitleId, .className = u"EDIT", .style = edit | ES_AUTOHSCROLL, .x = 7, .y = 17, .cx = 130, .cy = 14},
      {.id = kKeywordsLabelId,
       .className = u"STATIC",
       .text = u"Keywords:",
       .style = child | SS_LEFT,
       .x = 7,
       .y = 37,
       .cx = 130,
       .cy = 8},
      {.id = kKeywordsId,
       .className = u"EDIT",
       .style = edit | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL,
       .x = 7,
       .y = 47,
       .cx = 130,
       .cy = 100},
      {.id = kPreviewId,
       .className = u"STATIC",
       .text = u"Preview",
       .style = WS_CHILD | SS_LEFT,
       .x = 150,
       .y = 17,
       .cx = 104,
       .cy = 104},
      {.id = IDOK,
       .className = u"BUTTON",
       .text = u"OK",
       .style = button | BS_DEFPUSHBUTTON,
       .x = 97,
       .y = 155,
       .cx = 50,
       .cy = 14},
      {.id = IDCANCEL,
       .className = u"BUTTON",
       .text = u"Cancel",
       .style = button | BS_PUSHBUTTON,
       .x = 151,
       .y = 155,
       .cx = 50,
       .cy = 14},
      {.id = kApplyId,
       .className = u"BUTTON",
       .text = u"Apply",
       .style = button | BS_PUSHBUTTON,
       .x = 205,
       .y = 155,
       .cx = 50,
       .cy = 14},
  };
  return t;
}

BOOL CGalleryItemProperties::OnInitDialog() {
  static const int kMirrored[] = {kTitleLabelId, kTitleId, kKeywordsLabelId, kKeywordsId, kPreviewId, IDOK, IDCANCEL,
                                  kApplyId,      0};
  static const int kNone[] = {0};
  MirrorDialogLayout(m_hWnd, IsGUILangRightToLeft(), false, kMirrored, kNone);
  CDialog::OnInitDialog();
  SetWindowText(TranslatedText("Gallery Item Properties"));
  SetDlgItemText(kTitleLabelId, TranslatedText("Title:"));
  SetDlgItemText(kKeywordsLabelId, TranslatedText("Keywords (one per line):"));
  static const int kMnemonics[] = {IDOK, kTitleLabelId, kKeywordsLabelId};
  AssignDialogMnemonics(m_hWnd, kMnemonics, 3);
  LayoutDialogButtons(false, m_hWnd, IDOK, TranslatedText("OK"), IDCANCEL, TranslatedText("Cancel"), kApplyId,
                      TranslatedText("Apply"), 0, QString());
  // The template creates Apply enabled; it is switched off here until OnCommand sees an edit.
  EnableApply(false);
  CenterWindow(m_owner);
  return TRUE;
}

// Asking again for the node already on show returns at once, so text being typed is not
// overwritten by a refill. For another node, or for null, the pending edits go to the old node
// first, while m_node still names it.
void CGalleryItemProperties::Open(CGalleryObject* node) {
  if (node && node == m_node && IsOpen()) return;
  if (m_node) Apply();
  if (!node) {
    // Nothing to show: the window goes out of sight.
    m_node = nullptr;
    if (m_hWnd) ShowWindow(SW_HIDE);
    return;
  }
  // OK and Cancel only hide the window, so it is created once and reused until Close destroys it.
  // If creation fails, m_node is not set to the new node.
  if (!m_hWnd && !CreateIndirect(Template(), m_owner)) return;
  m_node = node;
  // The language is copied for as long as the node is shown, so that ApplyToModel writes to the
  // same language Fill read, even if the gallery language changes in between.
  m_language = std::u16string(GalleryTextView(GetGalleryLanguage()));
  Fill();
  ShowWindow(SW_SHOW);
}

void CGalleryItemProperties::Fill() {
  // Setting the field texts sends EN_CHANGE just as typing does; the flag makes OnCommand ignore
  // those notices, so filling does not count as an edit.
  m_filling = true;
  const bool item = m_node && CGalleryObject::GetType(m_node) == kGalleryItemNode;
  SetDlgItemText(kTitleId, QString::fromUtf16(CGalleryObject::GetTitleText(m_node)));
  QString keywords = NotApplicable();
  const CGalleryMetadata* metadata = CGalleryObject::GetMetadata(m_node);
  // A node that is not an item, or has no keyword record, keeps the placeholder text and gets a
  // disabled field. An item with an empty keyword record shows an empty field that can still be
  // edited.
  if (item && metadata && metadata->keywords) {
    keywords.clear();
    // Each keyword is followed by a line break, the last one too: "red" and "blue" give
    // "red\r\nblue\r\n". Empty texts are left out.
    for (auto it = metadata->keywords->GetIterator(m_language.c_str(), 2); it.Next();)
      if (!IsEmptyGalleryText(it.GetText())) keywords += QString::fromUtf16(it.GetText()) + QStringLiteral("\r\n");
  }
  SetDlgItemText(kKeywordsId, keywords);
  // Kept for ApplyToModel, which compares the field with it to find changes that came without a
  // notice.
  m_shownKeywords = keywords;
  m_preview = CGalleryNodePreview::Choose(m_services.resources, m_node);
  // The keywords field needs this right and real keywords as well. ApplyToModel reads the field's
  // enabled state again, and that keeps the placeholder text from being stored as a keyword.
  const bool editable = CGalleryObject::HasAllowedOperations(m_node, kGalleryOpMetadataEditable);
  ::EnableWindow(::GetDlgItem(m_hWnd, kTitleId), editable);
  ::EnableWindow(::GetDlgItem(m_hWnd, kKeywordsId), editable && keywords != NotApplicable());
  m_keywordsModified = false;
  m_filling = false;
  EnableApply(false);
  // The picture is drawn by OnPaint and not by a control, so a new preview appears only after a
  // repaint.
  Invalidate();
}

void CGalleryItemProperties::EnableApply(bool enable) { ::EnableWindow(::GetDlgItem(m_hWnd, kApplyId), enable); }

BOOL CGalleryItemProperties::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == EN_CHANGE && (id == kTitleId || id == kKeywordsId)) {
    // The notice is still reported as handled, but neither the modified flag nor the Apply button
    // changes.
    if (m_filling) return TRUE;
    if (id == kKeywordsId) m_keywordsModified = true;
    EnableApply(true);
    return TRUE;
  }
  if (id == kApplyId && code == BN_CLICKED) {
    Apply();
    EnableApply(false);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CGalleryItemProperties::PreTranslateMessage(MSG* msg) {
  // Ctrl+A in the keywords selects them all.
  if (msg && msg->message == WM_CHAR && msg->wParam == 1 && msg->hwnd == ::GetDlgItem(m_hWnd, kKeywordsId)) {
    ::SendMessageW(msg->hwnd, EM_SETSEL, 0, -1);
    // Taking the message keeps the control character itself from reaching the edit.
    return TRUE;
  }
  return m_hWnd ? CDialog::PreTranslateMessage(msg) : FALSE;
}

// The node is forgotten after applying, so a later Open neither applies the same fields again nor
// takes the node for one still on show.
void CGalleryItemProperties::OnOK() {
  Apply();
  m_node = nullptr;
  ShowWindow(SW_HIDE);
}

// Forgetting the node is what discards the edits: the typed text stays in the hidden fields, but
// Apply does nothing without a node, and the next Open refills them.
void CGalleryItemProperties::OnCancel() {
  m_node = nullptr;
  ShowWindow(SW_HIDE);
}

void CGalleryItemProperties::Close() {
  Apply();
  m_node = nullptr;
  if (m_hWnd) DestroyWindow();
}

bool CGalleryItemProperties::IsOpen() { return m_hWnd && ::IsWindowVisible(m_hWnd); }

// ApplyToModel has released its lock by the time it returns, so the observers are called without
// it. They hear nothing when no text differed.
void CGalleryItemProperties::Apply() {
  if (!m_node || !m_hWnd) return;
  if (ApplyToModel()) m_services.Notify(kGalleryEventNodeChanged, {m_node});
}

// Answers whether anything was changed; only then are files written. The caller must have checked
// m_node and m_hWnd.
bool CGalleryItemProperties::ApplyToModel() {
  // The polling task reads and replaces these records: every change is made under the lock.
  const CGalleryLockHolder lock;
  CGalleryMetadata* metadata = CGalleryObject::GetMetadata(m_node);
  if (!metadata) return false;
  bool changed = false;
  // Text put in without typing sends no change notice: what the field holds decides too.
  const QString keywords = GetDlgItemText(kKeywordsId);
  if ((m_keywordsModified || keywords != m_shownKeywords) && metadata->keywords &&
      ::IsWindowEnabled(::GetDlgItem(m_hWnd, kKeywordsId))) {
    // SetTexts gets the field's lines for the one language shown, each held to kKeywordLimit. The
    // shown text is then brought up to date, so a second Apply without edits finds no change.
    metadata->keywords->SetTexts(m_language.c_str(), GalleryTextLines(keywords, kKeywordLimit));
    m_keywordsModified = false;
    m_shownKeywords = keywords;
    changed = true;
  }
  const QString title = GetDlgItemText(kTitleId);
  // The title has no modified flag; comparing the field with the node's current title decides.
  if (metadata->title && title != QString::fromUtf16(CGalleryObject::GetTitleText(m_node))) {
    metadata->title->SetText(m_language.c_str(), reinterpret_cast<const char16_t*>(title.utf16()));
    changed = true;
  }
  if (!changed) return false;
  // Only an item has a file of its own to write to, and the type test also makes the cast valid.
  // For other nodes the change is saved through the manifest alone.
  if (CGalleryObject::GetType(m_node) == kGalleryItemNode)
    metadata->WriteMetadataFile(static_cast<CGalleryItem*>(m_node)->GetFilePath(), false);
  if (CGalleryManifest* manifest = CGalleryObject::GetManifest(m_node)) manifest->Save();
  return true;
}

void CGalleryItemProperties::OnPaint() {
  // Constructed before the early return on purpose: it marks the window as painted, and without
  // that WM_PAINT would keep coming for a node with no preview.
  CPaintDC dc(this);
  if (!m_preview) return;
  CRect rect;
  ::GetWindowRect(::GetDlgItem(m_hWnd, kPreviewId), &rect);
  // GetWindowRect answers in screen coordinates, while the drawing needs the dialog's client
  // coordinates.
  ScreenToClient(&rect);
  CGalleryNodePreview::Draw(dc.GetSafeHdc(), rect, m_preview);
}
