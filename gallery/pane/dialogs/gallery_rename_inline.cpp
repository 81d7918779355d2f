// The in-place rename editor.
#include "gallery/pane/dialogs/gallery_rename_inline.h"

#include "core/files/file_system.h"
#include "dialogs/translated_text.h"
#include "gallery/display/gallery_display_resources.h"
#include "gallery/pane/dialogs/gallery_rename_host.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_node_operations.h"
#include "gallery/tasks/gallery_interface.h"
#include "platform/ui/controls/edit.h"
#include "platform/win/window_constants.h"

using platform::ui::CDialogTemplate;

// Runs one rename at a time inside a child dialog that is created once and then shown and hidden.
// Start stores the node reference and the language, fills the edit that suits the kind and gives
// it the focus. Enter, Escape and loss of focus all lead to End, which hides the editor and, when
// committing, lets CommitUnderLock find the node again and write the title. m_editing ties these
// together: it makes sure an edit ends once, however many of those events arrive. Create must have
// succeeded before Start can work.
CGalleryRenameInline::CGalleryRenameInline(EGalleryRenameKind kind, IGalleryRenameHost* host,
                                           CGalleryDialogServices services)
    : m_kind(kind), m_host(host), m_services(std::move(services)) {}

CGalleryRenameInline::~CGalleryRenameInline() {
  // Cleared before the window goes, so that a focus loss during destruction finds no edit to end
  // and commits nothing.
  m_editing = false;
  if (m_hWnd) DestroyWindow();
}

CDialogTemplate CGalleryRenameInline::Template() {
  CDialogTemplate t;
  t.style = WS_CHILD | DS_CONTROL | DS_SETFONT | DS_FIXEDSYS;
  t.cx = 98;
  t.cy = 21;
  t.fontFace = u"MS Shell Dlg";
  // Neither edit has WS_VISIBLE; Start shows the one that fits the kind.
  const DWORD edit = WS_CHILD | WS_TABSTOP | WS_BORDER;
  t.items = {
      {.id = kMultiLineEditId,
       .className = u"EDIT",
       .style = edit | ES_MULTILINE | ES_CENTER | ES_AUTOVSCROLL,
       .cx = 98,
       .cy = 21},
      {.id = kSingleLineEditId, .className = u"EDIT", .style = edit | ES_AUTOHSCROLL, .cx = 98, .cy = 21},
  };
  return t;
}

BOOL CGalleryRenameInline::Create(UINT, CWnd* parent) { return CreateIndirect(Template(), parent); }

bool CGalleryRenameInline::Start(CGalleryObject* node, const RECT& rect) {
  if (!m_hWnd || !node) return false;
  // An edit still open is committed first, while m_node and m_language still belong to it.
  if (m_editing) End(true);
  m_node.Set(node);
  m_rect = rect;
  // Kept from the start of the edit, so the title is written in the language the name was shown
  // in, even if the gallery language changes while the user types.
  m_language = std::u16string(GalleryTextView(GetGalleryLanguage()));
  const QString name = QString::fromStdU16String(GetNodeDisplayName(node));
  m_editing = true;
  SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_SHOWWINDOW);
  const int used = EditId(), unused = used == kSingleLineEditId ? kMultiLineEditId : kSingleLineEditId;
  HWND edit = ::GetDlgItem(m_hWnd, used);
  ::ShowWindow(::GetDlgItem(m_hWnd, unused), SW_HIDE);
  ::MoveWindow(edit, 0, 0, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  ::SetWindowTextW(edit, reinterpret_cast<LPCWSTR>(name.utf16()));
  ::ShowWindow(edit, SW_SHOW);
  ::SetFocus(edit);
  return true;
}

void CGalleryRenameInline::SelectAllText() { ::SendMessageW(::GetDlgItem(m_hWnd, EditId()), EM_SETSEL, 0, -1); }

BOOL CGalleryRenameInline::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only the edit in use is handled here; commands from other controls, OK and Cancel among them,
  // go on to the base class.
  if (LOWORD(wParam) == EditId()) {
    if (HIWORD(wParam) == EN_SETFOCUS && m_editing) ShowWindow(SW_SHOW);
    // This also arrives when End itself moves the focus away; m_editing is false by then, so the
    // second call returns at once.
    if (HIWORD(wParam) == EN_KILLFOCUS) End(true);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CGalleryRenameInline::OnOK() { End(true); }

void CGalleryRenameInline::OnCancel() { End(false); }

void CGalleryRenameInline::End(bool commit) {
  if (!m_editing) return;
  // Cleared first: hiding moves the focus, and the edit's losing it would end the edit again.
  m_editing = false;
  const QString text = GetDlgItemText(EditId());
  // The keyboard goes back to the tree or the item view: a hidden edit keeping it would take the
  // window's keys (Alt+F4 among them) where nothing answers them.
  if (CWnd* parent = GetParent(); parent && ::IsChild(m_hWnd, ::GetFocus())) parent->SetFocus();
  ShowWindow(SW_HIDE);
  if (!commit) return;
  // The lock is held only inside CommitUnderLock, so it has been let go before the host is called.
  // Null means nothing was renamed, and the host is not told.
  if (CGalleryObject* renamed = CommitUnderLock(text); renamed && m_host) m_host->OnNodeRenamed(renamed);
}

CGalleryObject* CGalleryRenameInline::CommitUnderLock(const QString& text) {
  const CGalleryLockHolder lock;
  // The collection may have been reloaded or changed while the user typed.
  CGalleryObject* node = m_node.Resolve();
  CGalleryManifest* manifest = node ? CGalleryObject::GetManifest(node) : nullptr;
  // My Content passes without the file checks; for other nodes the manifest must be present, up to
  // date and still on disk.
  const bool intact = node && (manifest == GetMyContentManifest() ||
                               (manifest && manifest->IsUpToDate() && FileExists(CFilePath(manifest->GetPath()))));
  if (!intact) {
    MessageBeep(MB_ICONHAND);
    return nullptr;
  }
  CGalleryMetadata* metadata = CGalleryObject::GetMetadata(node);
  if (!metadata || !metadata->title) return nullptr;
  QString name = text;
  // Only the tree replaces an empty name; for the item view it stays empty and goes on to the
  // comparison below.
  if (name.isEmpty() && m_kind == EGalleryRenameKind::kTree)
    name = m_services.resources ? m_services.resources->GetText(kUntitledTextId) : TranslatedText("Untitled");
  const QString old = QString::fromStdU16String(GetNodeDisplayName(node));
  // An unchanged name ends here, so neither the manifest nor the item's file is rewritten for
  // nothing.
  if (old.isEmpty() || old == name) return nullptr;
  metadata->title->SetText(m_language.c_str(), reinterpret_cast<const char16_t*>(name.utf16()));
  if (manifest) manifest->Save();
  // The cast is valid only for item nodes, hence the type test; other nodes have their title saved
  // through the manifest alone.
  if (CGalleryObject::GetType(node) == kGalleryItemNode)
    metadata->WriteMetadataFile(static_cast<CGalleryItem*>(node)->GetFilePath(), false);
  return node;
}
