// The content creator's metadata editor.
#include "gallery/pane/dialogs/gallery_metadata_editor.h"

#include "core/files/file_system.h"
#include "dialogs/translated_text.h"
#include "gallery/pane/dialogs/gallery_node_preview.h"
#include "gallery/store/gallery_href.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/tasks/gallery_interface.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/property_sheet.h"
#include "platform/win/window_constants.h"

namespace {

QString Caption() { return TranslatedText("Gallery Item Properties"); }

// The fields the pages edit, and only those: a whole copy would give the node the copy's origin
// and add its requirement lists to the node's own a second time.
void WriteBack(const CGalleryMetadata& copy, CGalleryMetadata& node) {
  // Clearing first lets removals through: a language deleted in the copy would otherwise survive
  // in the node.
  node.title->Clear();
  node.title->AddAll(copy.title);
  node.keywords->Clear();
  node.keywords->AddAll(copy.keywords);
  node.SetFormat(copy.GetFormat());
  node.SetVersion(copy.GetVersion());
  node.SetSortKey(copy.GetSortKey());
  node.SetIdentifier(copy.GetIdentifier());
}

}  // namespace

// The pages are members that refer back to this editor, and the sheet is given their addresses, so
// the editor must outlive its sheet.
CGalleryMetadataEditor::CGalleryMetadataEditor(CGalleryDialogServices services, CWnd* owner)
    : m_services(std::move(services)),
      m_owner(owner),
      m_propertiesPage(*this),
      m_titlePage(*this, EGalleryTextPage::kTitle),
      m_keywordsPage(*this, EGalleryTextPage::kKeywords) {}

// The sheet goes first, while the pages it points to still exist. Pending edits are not applied
// here; Close does that.
CGalleryMetadataEditor::~CGalleryMetadataEditor() {
  DestroySheet();
  ReleaseGalleryMetadataRecord(&m_copy);
}

// Null for a node that is not an item; callers use this to skip the href and the item's file.
CGalleryItem* CGalleryMetadataEditor::GetItem() const {
  return CGalleryObject::GetType(m_node) == kGalleryItemNode ? static_cast<CGalleryItem*>(m_node) : nullptr;
}

// The fields are edited against m_copy, and the node changes only when Apply writes the copy back.
// Edits for the node shown before are applied first, since Apply works on m_node and m_copy, which
// are both replaced below.
void CGalleryMetadataEditor::Open(CGalleryObject* node) {
  if (IsOpen()) Apply();
  if (!node) {
    if (m_sheet && m_sheet->m_hWnd) m_sheet->ShowWindow(SW_HIDE);
    return;
  }
  m_node = node;
  m_metadata = CGalleryObject::GetMetadata(node);
  ReleaseGalleryMetadataRecord(&m_copy);
  // A node without metadata leaves the new record blank, and ApplyToModel then has nothing to
  // write it back to.
  if (SUCCEEDED(CreateGalleryMetadataRecord(&m_copy)) && m_metadata) m_metadata->CopyTo(m_copy);
  m_thumbnail = CGalleryNodePreview::Choose(m_services.resources, node);
  m_modified = false;
  m_editable = CGalleryObject::HasAllowedOperations(node, kGalleryOpMetadataEditable);
  // An existing sheet is reused and only refilled for the new node.
  if ((!m_sheet || !m_sheet->m_hWnd) && !CreateSheet()) return;
  m_propertiesPage.Fill();
  m_titlePage.Fill();
  m_keywordsPage.Fill();
  m_sheet->ShowWindow(SW_SHOW);
}

// Activating a page is what creates its window. The loop counts down, 2, 1, 0 for the three pages,
// so the properties page ends up in front.
bool CGalleryMetadataEditor::CreateSheet() {
  m_sheet = std::make_unique<CPropertySheet>(Caption(), m_owner);
  m_sheet->AddPage(&m_propertiesPage);
  m_sheet->AddPage(&m_titlePage);
  m_sheet->AddPage(&m_keywordsPage);
  if (!m_sheet->Create(m_owner)) {
    // A sheet without a window is dropped, so that the next Open tries again from the start.
    m_sheet.reset();
    return false;
  }
  // Every page exists from the start, so that each can be filled and applied.
  for (int i = m_sheet->GetPageCount() - 1; i >= 0; --i) m_sheet->SetActivePage(i);
  return true;
}

void CGalleryMetadataEditor::DestroySheet() {
  if (!m_sheet) return;
  if (m_sheet->m_hWnd) m_sheet->DestroyWindow();
  m_sheet.reset();
}

void CGalleryMetadataEditor::Close() {
  if (!m_sheet || !m_sheet->m_hWnd) return;
  Apply();
  DestroySheet();
}

bool CGalleryMetadataEditor::IsOpen() { return m_sheet && m_sheet->m_hWnd && m_sheet->IsWindowVisible(); }

BOOL CGalleryMetadataEditor::PreTranslateMessage(MSG* msg) {
  if (!m_sheet || !m_sheet->m_hWnd) return FALSE;
  // The answer is kept in a local because the sheet may be destroyed before it is returned. The
  // next Open with a node then builds a new sheet.
  const BOOL taken = m_sheet->PreTranslateMessage(msg);
  // OK and Cancel hide the sheet: it is done with then.
  if (m_sheet->m_hWnd && !m_sheet->IsWindowVisible()) DestroySheet();
  return taken;
}

void CGalleryMetadataEditor::Tell(const QString& text) const {
  MessageBoxW(m_sheet && m_sheet->m_hWnd ? m_sheet->m_hWnd : nullptr, reinterpret_cast<LPCWSTR>(text.utf16()),
              reinterpret_cast<LPCWSTR>(Caption().utf16()), MB_OK | MB_ICONHAND);
}

// True means that the caller is to store href. On false the string may already hold the typed
// text, so it must not be used.
bool CGalleryMetadataEditor::TakeNewHref(QString& href) {
  CGalleryItem* item = GetItem();
  if (!item || !m_propertiesPage.m_hWnd) return false;
  href = m_propertiesPage.FieldText(CGalleryMetadataPropertiesPage::kHrefId);
  if (href == QString::fromUtf16(item->GetHref())) return false;
  const QString question =
      TranslatedText("You have changed this item's HREF property. Do you want to rename the file on disk?");
  // Answering No still changes the href; only the file on disk is left where it is.
  const bool rename = MessageBoxW(m_sheet->m_hWnd, reinterpret_cast<LPCWSTR>(question.utf16()),
                                  reinterpret_cast<LPCWSTR>(Caption().utf16()), MB_YESNO | MB_ICONQUESTION) == IDYES;
  // An item without a manifest has no folder to resolve against, so its target stays empty and the
  // new href is refused.
  CGalleryManifest* manifest = item->GetManifest();
  // The href names the item's file inside its collection's folder, whether or not it is moved.
  const CFilePath target = manifest ? ResolveGalleryHref(manifest->GetFolder(), href.toStdU16String()) : CFilePath();
  if (target.IsEmpty()) {
    Tell(TranslatedText("This HREF cannot be used: it must name a file inside the collection's folder."));
    return false;
  }
  // The move comes before the href is stored, so a failed move leaves the item naming the file it
  // had.
  if (rename && !MoveFilePath(item->GetFilePath(), target)) {
    Tell(TranslatedText("The file could not be renamed on disk, so the item keeps its HREF."));
    return false;
  }
  return true;
}

void CGalleryMetadataEditor::Apply() {
  if (!m_modified || !m_node || !m_copy) return;
  QString href;
  // The questions and the move are done here, before ApplyToModel takes the lock, so no message
  // box waits while the polling task is shut out. A refused href does not stop the other fields
  // from being applied.
  const bool hrefChanged = TakeNewHref(href);
  ApplyToModel(hrefChanged ? &href : nullptr);
  m_modified = false;
  // Sent after ApplyToModel has returned and so released the lock.
  m_services.Notify(kGalleryEventNodeChanged, {m_node});
}

// A null newHref leaves the item's href alone. Only the four plain fields are read from the page
// here; titles and keywords are taken from m_copy as they stand.
void CGalleryMetadataEditor::ApplyToModel(const QString* newHref) {
  // The polling task reads and replaces these records: every change is made under the lock.
  const CGalleryLockHolder lock;
  if (m_propertiesPage.m_hWnd) {
    using Page = CGalleryMetadataPropertiesPage;
    const auto text = [this](int id) { return m_propertiesPage.FieldText(id).toStdU16String(); };
    m_copy->SetFormat(text(Page::kFormatId).c_str());
    m_copy->SetVersion(text(Page::kVersionId).c_str());
    m_copy->SetSortKey(text(Page::kSortKeyId).c_str());
    m_copy->SetIdentifier(text(Page::kIdentifierId).c_str());
  }
  // The copy is written back only after the fields have been read into it, or the node would get
  // the old values.
  if (m_metadata) WriteBack(*m_copy, *m_metadata);
  if (CGalleryItem* item = GetItem()) {
    if (newHref) item->SetHref(reinterpret_cast<const char16_t*>(newHref->utf16()));
    if (m_metadata) m_metadata->WriteMetadataFile(item->GetFilePath(), false);
  }
  // Saved last, when the href and the fields are set, and still under the lock.
  if (CGalleryManifest* manifest = CGalleryObject::GetManifest(m_node)) manifest->Save();
}
