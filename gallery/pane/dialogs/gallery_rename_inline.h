// The in-place rename editor that the folder tree and the item view lay over a node's label: a
// borderless child dialog with a single-line edit (the tree) or a centred multi-line edit (the
// item view's tiles). Enter or leaving the edit commits the name; Escape drops it.
//
// Rules: no gallery lock is held while the user types (a task waiting for it would wait on the
// user, and a cancel from the UI thread could wait forever). The node is kept as a reference that
// survives reloads; the commit takes the lock briefly, finds the node again, checks that its
// collection still matches its file (My Content excepted) and still exists, and only then writes
// the title, the manifest and the item's package. A node that is gone or whose collection changed
// beeps and keeps its name.
#pragma once

#include <QRect>
#include <string>

#include "gallery/pane/dialogs/gallery_dialog_services.h"
#include "gallery/tasks/gallery_node_ref.h"
#include "platform/ui/dialog.h"

class IGalleryRenameHost;

enum class EGalleryRenameKind { kTree, kItemView };

class CGalleryRenameInline : public CDialog {
 public:
  static constexpr UINT kTemplateId = 1130;
  static constexpr int kMultiLineEditId = 1567;
  static constexpr int kSingleLineEditId = 1568;
  // The text an emptied tree name becomes (display text 22).
  static constexpr int kUntitledTextId = 22;

  CGalleryRenameInline(EGalleryRenameKind kind, IGalleryRenameHost* host, CGalleryDialogServices services = {});
  ~CGalleryRenameInline() override;

  // Made once, as a child of the tree or the item view.
  BOOL Create(UINT templateId, CWnd* parent);
  // Starts editing the node's display name over the rectangle (the parent's client coordinates).
  bool Start(CGalleryObject* node, const RECT& rect);
  void SelectAllText();
  bool IsEditing() const { return m_editing; }
  int EditId() const { return m_kind == EGalleryRenameKind::kTree ? kSingleLineEditId : kMultiLineEditId; }
  static platform::ui::CDialogTemplate Template();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  // Ends editing once: hidden, then committed when asked.
  void End(bool commit);
  // The commit's steps under the lock; the node renamed, or null.
  CGalleryObject* CommitUnderLock(const QString& text);

  EGalleryRenameKind m_kind;
  IGalleryRenameHost* m_host;  // not owned
  CGalleryDialogServices m_services;
  CGalleryNodeRef m_node;
  RECT m_rect{};
  std::u16string m_language;
  bool m_editing = false;
};
