// The attachments panel of the Insert Link dialog.
#include "dialogs/attachments_link_panel.h"

#include <algorithm>

#include "core/ui/message_box.h"
#include "dialogs/translated_text.h"
#include "document/attachment_files.h"
#include "document/attachments.h"
#include "platform/ui/resources.h"

namespace {

const QString kAttachmentsPrefix = u"file://attachments/"_qs;
const QString kFilePrefix = u"file://"_qs;

}  // namespace

CAttachmentsCWnd::~CAttachmentsCWnd() {
  if (m_list.m_images) ImageList_Destroy(m_list.m_images);
}

QString CAttachmentsCWnd::SizeText(int kind, LONG bytes) {
  if (kind == kAttachmentFileLink) return TranslatedText("shortcut");
  if (kind == kAttachmentWebLink) return TranslatedText("URL");
  // Adding 500 before the division rounds roughly to the nearest: 1547 bytes give 2047 / 1024 = 1,
  // 1548 bytes give 2048 / 1024 = 2. An empty file would give 0 and is raised to 1.
  const LONG kilobytes = std::max<LONG>(1, (bytes + 500) / 1024);
  return TranslatedNumbers("%i K", {static_cast<int>(kilobytes)});
}

// A width of 300 splits into 200 and 100. Below 200 the size column shrinks to 0 and so
// disappears: 199 gives 199 and 0. The two widths add up to the whole width in both cases.
void CAttachmentsCWnd::CFileListCtrl::ColumnWidths(int width, int* name, int* size) {
  *name = width >= 200 ? width - 100 : width;
  *size = width >= 200 ? 100 : 0;
}

void CAttachmentsCWnd::CFileListCtrl::FitColumns() {
  CRect client;
  GetClientRect(&client);
  int name = 0, size = 0;
  ColumnWidths(client.Width(), &name, &size);
  SetColumnWidth(0, name);
  SetColumnWidth(1, size);
}

void CAttachmentsCWnd::CFileListCtrl::Fill(IAttachmentsModel* model) {
  // The state leaves -1 on the first fill with a model, so later calls do nothing. A null model
  // returns before the state changes, and a later call can still fill the list.
  if (m_fillState != -1 || !model) return;
  m_fillState = 2;
  m_images = ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, 0, 16);
  // A report-style list takes its row icons from the small image list, so the 32 x 32 icons are
  // set there despite their size.
  SetImageList(m_images, LVSIL_SMALL);
  model->GetNames(&m_keys);
  for (size_t i = 0; i < m_keys.size(); ++i) {
    IPublicAttachmentInfo* info = nullptr;
    // A failed attachment keeps its place in m_keys but gets no row, so from then on row numbers
    // and key indexes differ.
    if (FAILED(model->GetAttachmentInfo(m_keys[i], &info)) || !info) {
      ShowErrorMessageBox(m_hWnd, u"KAVRA Pagora Interactive Viewer"_qs,
                          TranslatedText("KAVRA\tBoard software encountered an error\twith an\tattachment.\tWe "
                                         "recommend that you save your\tfile and restart Pagora software."),
                          TranslatedText("OK"));
      continue;
    }
    HICON icon = info->GetIcon();
    if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);
    const int image = ImageList_AddIcon(m_images, icon);
    QString name;
    info->GetName(&name);
    const int row = InsertItem(GetItemCount(), name, image);
    // The row remembers its key's index. Selected and SetLink go through this number and never use
    // the row as an index: if key 1 of three fails, row 1 carries index 2.
    SetItemData(row, static_cast<DWORD_PTR>(i));
    SetItemText(row, 1, SizeText(info->GetKind(), info->GetSize()));
  }
}

// Looks the selected row's key up in the model again at each call. The result is null without a
// list window, a selection or a model, and also when the model no longer answers for the key.
IPublicAttachmentInfo* CAttachmentsCWnd::CFileListCtrl::Selected(IAttachmentsModel* model) const {
  const int row = m_hWnd ? GetNextItem(-1, LVNI_SELECTED) : -1;
  if (row < 0 || !model) return nullptr;
  const auto index = static_cast<size_t>(GetItemData(row));
  if (index >= m_keys.size()) return nullptr;
  IPublicAttachmentInfo* info = nullptr;
  return SUCCEEDED(model->GetAttachmentInfo(m_keys[index], &info)) ? info : nullptr;
}

int CAttachmentsCWnd::OnCreate(LPCREATESTRUCTW cs) {
  if (CHyperlinkCWndAbstract::OnCreate(cs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  client.DeflateRect(2, 2);
  if (!m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                     client, this, kListId))
    return 0;  // the panel stays without a list
  // Both columns must exist before FitColumns sizes them and Fill writes the size text into column
  // 1. The width of 50 lasts only until FitColumns.
  m_list.InsertColumn(0, TranslatedText("File Name"), LVCFMT_LEFT, 50);
  m_list.InsertColumn(1, TranslatedText("Size"), LVCFMT_RIGHT, 50);
  m_list.FitColumns();
  m_list.Fill(m_model);
  return 0;
}

void CAttachmentsCWnd::OnSize(UINT type, int cx, int cy) {
  CHyperlinkCWndAbstract::OnSize(type, cx, cy);
  // The list may be absent, as OnCreate lets the panel live without it. The 2-pixel margin matches
  // the one in OnCreate: a panel 300 wide gets a list 296 wide, and tiny panels stop at 0.
  if (m_list.m_hWnd) {
    m_list.MoveWindow(2, 2, std::max(0, cx - 4), std::max(0, cy - 4));
    m_list.FitColumns();
  }
}

BOOL CAttachmentsCWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == kListId) {
    // This notification arrives for deselection as well as selection, so the selection is asked
    // for afresh instead of being taken from the message.
    if (header->code == LVN_ITEMCHANGED) {
      SetEmpty(m_list.GetNextItem(-1, LVNI_SELECTED) < 0);
      UpdateOwnerOk();
      return TRUE;
    }
    // A double click on the empty area below the rows has no selected row and must not accept the
    // dialog.
    if (header->code == NM_DBLCLK && m_list.GetNextItem(-1, LVNI_SELECTED) >= 0) {
      Accept();
      return TRUE;
    }
  }
  return CHyperlinkCWndAbstract::OnNotify(wParam, lParam, result);
}

QString CAttachmentsCWnd::GetLink() {
  IPublicAttachmentInfo* info = m_list.Selected(m_model);
  if (!info) return QString();
  QString target;
  info->GetTarget(&target);
  switch (info->GetKind()) {
    // A copy is linked by the file name of its stored path alone; its target is not used.
    case kAttachmentFileCopy: {
      CFilePath file;
      info->GetFilePath(&file);
      return kAttachmentsPrefix + file.GetName();
    }
    case kAttachmentFileLink: return kFilePrefix + target;
    default: return target;
  }
}

QString CAttachmentsCWnd::GetDisplayName() {
  IPublicAttachmentInfo* info = m_list.Selected(m_model);
  if (!info) return QString();
  QString name;
  info->GetName(&name);
  if (!name.isEmpty()) return name;
  const QString link = GetLink();
  return link.startsWith(kAttachmentsPrefix) ? link.mid(kAttachmentsPrefix.size()) : link;
}

void CAttachmentsCWnd::SetLink(const QString& link) {
  const QString key = link.mid(kFilePrefix.size());
  if (key.isEmpty() || !m_list.m_hWnd) return;
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    const auto index = static_cast<size_t>(m_list.GetItemData(row));
    if (index < m_list.Keys().size() && m_list.Keys()[index] == key) {
      m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_list.SetFocus();
      return;
    }
  }
}
