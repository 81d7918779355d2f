// CAttachmentsCWnd: the Insert Link dialog's panel of the document's attachments: a list of the
// attachments (name and size) from which one is linked.
//
// Rules:
// - The list is filled once, in the attachments model's order; an attachment added meanwhile
//   does not appear. A key without an attachment gets an error box and no row.
// - The link is "file://attachments/" + the copy's file name for a copy, "file://" + the target
//   for a shortcut to a file, and the address itself for a web address.
// - Sizes show in kilobytes, (bytes + 500) / 1024 and at least 1; links show "shortcut" or "URL".
#pragma once

#include <vector>

#include "dialogs/hyperlink_panel.h"
#include "platform/ui/controls/list_view.h"

struct IAttachmentsModel;
struct IPublicAttachmentInfo;

class CAttachmentsCWnd : public CHyperlinkCWndAbstract {
 public:
  static constexpr UINT kListId = 1080;

  // The list of attachments, its keys by row and its columns.
  class CFileListCtrl : public CListCtrl {
   public:
    void Fill(IAttachmentsModel* model);
    // The column widths for a list width: the name gets all but 100 from 200 pixels on.
    static void ColumnWidths(int width, int* name, int* size);
    void FitColumns();
    const std::vector<QString>& Keys() const { return m_keys; }
    // The attachment of the selected row, null when none.
    IPublicAttachmentInfo* Selected(IAttachmentsModel* model) const;

   private:
    std::vector<QString> m_keys;
    HIMAGELIST m_images = nullptr;
    int m_fillState = -1;

    friend class CAttachmentsCWnd;
  };

  explicit CAttachmentsCWnd(IAttachmentsModel* model = nullptr) : m_model(model) {}
  ~CAttachmentsCWnd() override;
  void SetModel(IAttachmentsModel* model) { m_model = model; }

  QString GetLink() override;
  QString GetDisplayName() override;
  void SetLink(const QString& link) override;
  bool IsValid() override { return true; }
  void ShowInvalidMessage() override {}
  void SetFocusToInput() override { m_list.SetFocus(); }
  void Commit() override {}

  CFileListCtrl& List() { return m_list; }
  // The size column's text for an attachment kind and size in bytes.
  static QString SizeText(int kind, LONG bytes);

 protected:
  int OnCreate(LPCREATESTRUCTW cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  IAttachmentsModel* m_model = nullptr;
  CFileListCtrl m_list;
};
