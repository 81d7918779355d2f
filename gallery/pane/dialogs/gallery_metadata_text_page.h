// The metadata editor's pages of multilingual texts: "Title" and "Keywords", one pattern with a
// row each in the table of page kinds. A list of (text, language) rows, "+" to add a language
// (its text then edited in place), "-" to remove the selected rows.
//
// Rules: everything changes the editor's copy only; the editor applies it. Nothing is added,
// removed or edited unless the node's metadata may be edited.
#pragma once

#include "gallery/pane/dialogs/gallery_label_edit.h"
#include "gallery/pane/dialogs/gallery_metadata_page.h"
#include "platform/ui/controls/list_view.h"

class CGalleryMetadataEditor;
struct CGalleryMetadata;
struct CGalleryMultilingualString;

enum class EGalleryTextPage { kTitle, kKeywords };

struct CGalleryTextPageRow {
  UINT templateId;
  const char* title;   // the page's tab
  const char* column;  // the text column's heading
  int listId;
  int addId;
  int removeId;
  CGalleryMultilingualString* CGalleryMetadata::*texts;
};

class CGalleryMetadataTextPage : public CGalleryMetadataPage {
 public:
  static constexpr int kTextColumnWidth = 220;
  static constexpr int kLanguageColumnWidth = 80;
  static constexpr int kLabelEditId = 15030;
  static constexpr int kLabelEditHeight = 20;

  CGalleryMetadataTextPage(CGalleryMetadataEditor& editor, EGalleryTextPage kind);
  static const CGalleryTextPageRow& Row(EGalleryTextPage kind);

  // The rows again from the editor's copy, the buttons as the node allows.
  void Fill();
  // Starts editing the row's text; false when the node may not be edited (or no such row).
  bool BeginLabelEdit(int row);
  void CancelLabelEdit() { m_labelEdit.End(false); }
  bool IsEditingLabel() const { return m_labelEdit.IsEditing(); }
  CListCtrl& List() { return m_list; }

  // Apply and OK (through OnApply too) end a label edit keeping its text, then apply.
  void OnOK() override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  static platform::ui::CDialogTemplate Template(const CGalleryTextPageRow& row);
  CGalleryMultilingualString* Texts() const;
  void AddLanguage();
  void RemoveSelected();
  void EndLabelEdit(int row, bool keep, const QString& text);
  void UpdateRemoveButton();

  const CGalleryTextPageRow& m_row;
  CListCtrl m_list;
  CGalleryLabelEdit m_labelEdit;
};
