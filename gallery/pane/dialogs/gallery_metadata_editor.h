// The content creator's metadata editor: a modeless property sheet of three pages (Properties,
// Title, Keywords) over an editable copy of a node's metadata, used in place of the plain item
// properties while the content-creator tools are on.
//
// Rules: the pages change the copy only; Apply (the sheet's button, OK, opening another node,
// Close) writes it back. Writing back happens under the gallery lock, never while a question is
// up: a changed href is asked about first, then the model, the item's package and the manifest
// are changed under the lock, and the observers hear of it (event 3) after the lock is released.
// A file that cannot be moved to the new href keeps its old href, and the user is told.
#pragma once

#include <memory>

#include "gallery/pane/dialogs/gallery_dialog_services.h"
#include "gallery/pane/dialogs/gallery_item_properties_interface.h"
#include "gallery/pane/dialogs/gallery_metadata_properties_page.h"
#include "gallery/pane/dialogs/gallery_metadata_text_page.h"

class CPropertySheet;
class ZDBitmap;
struct CGalleryItem;
struct CGalleryMetadata;

class CGalleryMetadataEditor : public IGalleryItemProperties {
 public:
  CGalleryMetadataEditor(CGalleryDialogServices services, CWnd* owner);
  ~CGalleryMetadataEditor() override;
  CGalleryMetadataEditor(const CGalleryMetadataEditor&) = delete;
  CGalleryMetadataEditor& operator=(const CGalleryMetadataEditor&) = delete;

  void Open(CGalleryObject* node) override;
  void Close() override;
  bool IsOpen() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void Apply();

  // For the pages.
  CGalleryMetadata* GetCopy() const { return m_copy; }
  CGalleryObject* GetNode() const { return m_node; }
  // The node when it is an item, else null.
  CGalleryItem* GetItem() const;
  bool IsEditable() const { return m_editable; }
  bool IsModified() const { return m_modified; }
  void MarkModified() { m_modified = true; }
  ZDBitmap* GetThumbnail() const { return m_thumbnail; }
  CPropertySheet* GetSheet() const { return m_sheet.get(); }
  CGalleryMetadataPropertiesPage& PropertiesPage() { return m_propertiesPage; }
  CGalleryMetadataTextPage& TitlePage() { return m_titlePage; }
  CGalleryMetadataTextPage& KeywordsPage() { return m_keywordsPage; }

 private:
  bool CreateSheet();
  void DestroySheet();
  // The href the user asked for, or none (unchanged, refused, or the file could not be moved).
  bool TakeNewHref(QString& href);
  void ApplyToModel(const QString* newHref);
  void Tell(const QString& text) const;

  CGalleryDialogServices m_services;
  CWnd* m_owner;
  CGalleryMetadata* m_metadata = nullptr;  // the node's; not owned
  CGalleryMetadata* m_copy = nullptr;      // owned
  CGalleryObject* m_node = nullptr;        // not owned
  bool m_modified = false;
  std::unique_ptr<CPropertySheet> m_sheet;
  bool m_editable = false;
  ZDBitmap* m_thumbnail = nullptr;  // not owned
  CGalleryMetadataPropertiesPage m_propertiesPage;
  CGalleryMetadataTextPage m_titlePage;
  CGalleryMetadataTextPage m_keywordsPage;
};
