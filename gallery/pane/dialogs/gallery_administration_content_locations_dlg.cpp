// The administrator's content-locations dialog.
#include "gallery/pane/dialogs/gallery_administration_content_locations_dlg.h"

#include "core/files/file_system.h"
#include "core/files/path.h"
#include "core/lang/gui_lang.h"
#include "core/settings/settings_store.h"
#include "core/ui/dialog_layout.h"
#include "dialogs/translated_text.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_manifest_list.h"
#include "gallery/store/gallery_organization.h"
#include "gallery/tasks/gallery_interface.h"
#include "platform/ui/app.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/common.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/resources.h"
#include "platform/win/display_facts.h"
#include "platform/win/window_constants.h"

using platform::ui::CDialogItem;
using platform::ui::CDialogTemplate;

namespace {

// Runs a modal dialog that changes where My Content lies, which collections are installed and the
// text stored for the online resources. OnInitDialog fills the controls from the settings and the
// installed manifest list. Browse, AddCollection and RemoveSelected act at once through
// m_services, while SaveSettings writes two settings when the window is destroyed. m_rows mirrors
// the list control row for row, so FillList rebuilds both after an addition or a removal. The
// installed list is shared with a background task and is touched here under the gallery lock.
constexpr char16_t kOnlineResourcesValue[] = u"OnlineResources";
constexpr int kMachineScope = 0;
constexpr int kUserScope = 1;

QString GalleryKey() { return QString::fromUtf16(kGallerySettingsKey); }
QString Caption() { return TranslatedText("Administration: Content Locations..."); }

// Pairs a control with its English text, which OnInitDialog translates and puts over the text from
// the template.
struct CControlText {
  int id;
  const char* text;
};
// The translated texts of the group boxes and buttons.
constexpr CControlText kTexts[] = {
    {CGalleryAdministrationContentLocationsDlg::kMyContentGroupId, "My Content"},
    {CGalleryAdministrationContentLocationsDlg::kBrowseId, "Browse..."},
    {CGalleryAdministrationContentLocationsDlg::kTeamContentGroupId, "Dava Vurevez"},
    {CGalleryAdministrationContentLocationsDlg::kRemoveId, "Remove"},
    {CGalleryAdministrationContentLocationsDlg::kCreateNewId, "Create New..."},
    {CGalleryAdministrationContentLocationsDlg::kAddExistingId, "Add Existing..."},
    {CGalleryAdministrationContentLocationsDlg::kOnlineResourcesGroupId, "Online Resources"},
    {IDOK, "Close"},
};

// When the organization list or its first organization is null the answer is false, so FillList
// shows such a collection as writable. Later organizations are not looked at.
bool FirstOrganizationReadOnly(const CGalleryManifest* manifest) {
  const CGalleryOrganizationList* organizations = manifest ? manifest->GetOrganizations() : nullptr;
  const CGalleryOrganization* first = organizations ? organizations->GetAt(0) : nullptr;
  return first && first->IsReadOnly();
}

}  // namespace

CGalleryAdministrationContentLocationsDlg::CGalleryAdministrationContentLocationsDlg(CWnd* pane,
                                                                                     CGalleryDialogServices services)
    : CDialog(Template(), pane), m_services(std::move(services)) {}

CGalleryAdministrationContentLocationsDlg::~CGalleryAdministrationContentLocationsDlg() {
  if (m_images) ImageList_Destroy(m_images);
}

CDialogTemplate CGalleryAdministrationContentLocationsDlg::Template() {
  CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS | DS_CENTER;
  t.cx = 412;
  t.cy = 287;
  t.caption = u"Administration: Content Locations...";
  t.fontFace = u"MS Shell Dlg";
  const DWORD child = WS_CHILD | WS_VISIBLE;
  const DWORD button = child | WS_TABSTOP | BS_PUSHBUTTON;
  const DWORD group = child | BS_GROUPBOX;
  // The controls in a group are siblings of its box and lie inside it by their coordinates alone.
  // The second box runs from y = 53 to 223, and its buttons end at 201 + 14 = 215; moving or
  // resizing a box means moving its controls too. Remove starts disabled because no row is
  // selected yet.
  t.items = {
      {.id = kMyContentGroupId,
       .className = u"BUTTON",
       .text = u"My Content",
       .style = group,
       .x = 7,
       .y = 7,
       .cx = 398,
       .cy = 40},
      {.id = kMyContentFolderId,
       .className = u"EDIT",
       .style = child | WS_TABSTOP | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL,
       .x = 15,
       .y = 22,
       .cx = 320,
       .cy = 14},
      {.id = kBrowseId,
       .className = u"BUTTON",
       .text = u"Browse...",
       .style = button,
       .x = 341,
       .y = 22,
       .cx = 56,
       .cy = 14},
      {.id = kTeamContentGroupId,
       .className = u"BUTTON",
       .text = u"Dava Vurevez",
       .style = group,
       .x = 7,
       .y = 53,
       .cx = 398,
       .cy = 170},
      {.id = kCollectionListId,
       .className = u"SysListView32",
       .style = child | WS_TABSTOP | WS_BORDER | LVS_LIST | LVS_ALIGNLEFT | LVS_SHOWSELALWAYS,
       .x = 15,
       .y = 67,
       .cx = 382,
       .cy = 128},
      {.id = kRemoveId,
       .className = u"BUTTON",
       .text = u"Remove",
       .style = button | WS_DISABLED,
       .x = 221,
       .y = 201,
       .cx = 56,
       .cy = 14},
      {.id = kCreateNewId,
       .className = u"BUTTON",
       .text = u"Create New...",
       .style = button,
       .x = 281,
       .y = 201,
       .cx = 56,
       .cy = 14},
      {.id = kAddExistingId,
       .className = u"BUTTON",
       .text = u"Add Existing...",
       .style = button,
       .x = 341,
       .y = 201,
       .cx = 56,
       .cy = 14},
      {.id = kOnlineResourcesGroupId,
       .className = u"BUTTON",
       .text = u"Online Resources",
       .style = group,
       .x = 7,
       .y = 229,
       .cx = 398,
       .cy = 32},
      {.id = kOnlineResourcesId,
       .className = u"EDIT",
       .style = child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
       .x = 15,
       .y = 242,
       .cx = 382,
       .cy = 14},
      {.id = IDOK,
       .className = u"BUTTON",
       .text = u"Close",
       .style = button | BS_DEFPUSHBUTTON,
       .x = 355,
       .y = 267,
       .cx = 50,
       .cy = 14},
  };
  return t;
}

INT_PTR CGalleryAdministrationContentLocationsDlg::DoModal() {
  // Without its services the dialog is not opened, and the caller gets -1, which is not the id of
  // a button here.
  if (!IsAvailable(m_services)) return -1;
  return CDialog::DoModal();
}

BOOL CGalleryAdministrationContentLocationsDlg::OnInitDialog() {
  SetWindowRightToLeft(m_hWnd, IsGUILangRightToLeft(), false);
  CDialog::OnInitDialog();
  SetWindowText(Caption());
  for (const CControlText& c : kTexts) SetDlgItemText(c.id, TranslatedText(c.text));
  // The path names the manifest file. The field shows its folder, and SaveSettings appends the
  // file name again.
  SetDlgItemText(kMyContentFolderId, CFilePath(GetMyContentManifestPath()).GetFolder().ToString());
  SetDlgItemText(kOnlineResourcesId,
                 GetSettingString(kMachineScope, GalleryKey(), QString::fromUtf16(kOnlineResourcesValue), QString()));
  // m_list has to be attached to the control before SetImageList and FillList use it.
  m_list.SubclassDlgItem(kCollectionListId, this);
  const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
  m_images = ImageList_Create(cx, cy, ILC_COLOR32, 0, 4);
  // The order gives the image index: read-only is 0 and writable is 1, the numbers FillList passes
  // to InsertItem. Change both places together.
  for (WORD icon : {kReadOnlyIconId, kWritableIconId})
    if (HICON h =
            reinterpret_cast<HICON>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(icon), IMAGE_ICON, cx, cy, 0)))
      ImageList_AddIcon(m_images, h);
  m_list.SetImageList(m_images, LVSIL_SMALL);
  FillList();
  return TRUE;
}

void CGalleryAdministrationContentLocationsDlg::FillList() {
  m_rows.clear();
  {
    // The lock covers just the copying into m_rows. It is released before the control is filled,
    // so the messages that filling sends are handled without it.
    const CGalleryLockHolder lock;
    const CGalleryManifestList* installed = GetInstalledManifestList();
    for (uint32_t i = 0; installed && i < installed->GetCount(); ++i) {
      const CGalleryManifest* manifest = installed->GetAt(i);
      m_rows.push_back({QString::fromUtf16(manifest->GetPath()), !FirstOrganizationReadOnly(manifest)});
    }
  }
  // Row i of the control has to show m_rows[i], because RemoveSelected finds a path by its row
  // number. The list has no sorting style, which keeps the order of insertion; adding one would
  // break the match. Emptying the control also drops the selection, hence the disabled Remove
  // button.
  m_list.DeleteAllItems();
  for (size_t i = 0; i < m_rows.size(); ++i)
    m_list.InsertItem(static_cast<int>(i), m_rows[i].path, m_rows[i].writable ? 1 : 0);
  ::EnableWindow(::GetDlgItem(m_hWnd, kRemoveId), FALSE);
}

BOOL CGalleryAdministrationContentLocationsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Close has the id IDOK, which is not in the switch, so it goes on to the base class.
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kBrowseId: Browse(); return TRUE;
      case kAddExistingId: AddCollection(false); return TRUE;
      case kCreateNewId: AddCollection(true); return TRUE;
      case kRemoveId: RemoveSelected(); return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CGalleryAdministrationContentLocationsDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // This arrives for single rows as their state changes, also when a selection moves from one row
  // to another, so the selected rows are counted anew instead of being tracked.
  if (header && header->idFrom == kCollectionListId && header->code == LVN_ITEMCHANGED) {
    ::EnableWindow(::GetDlgItem(m_hWnd, kRemoveId), m_list.GetSelectedCount() > 0);
    *result = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

void CGalleryAdministrationContentLocationsDlg::Browse() {
  const QString folder = m_services.SelectFolder(m_hWnd, TranslatedText("Browse..."));
  // An empty folder leaves the field and the location as they were.
  if (folder.isEmpty()) return;
  // The field is updated as well as the service, because SaveSettings reads the folder from the
  // field when the dialog goes.
  SetDlgItemText(kMyContentFolderId, folder.left(MAX_PATH));
  m_services.SetMyContentLocation(GetNormalizedFolder(folder));
}

void CGalleryAdministrationContentLocationsDlg::Refuse(const char* english, const QString& folder) {
  // Translated with its %s; the folder goes in afterwards.
  const QString text = TranslatedText(english).replace(QStringLiteral("%s"), folder);
  MessageBoxW(m_hWnd, reinterpret_cast<LPCWSTR>(text.utf16()), reinterpret_cast<LPCWSTR>(Caption().utf16()),
              MB_OK | MB_ICONHAND);
}

void CGalleryAdministrationContentLocationsDlg::AddCollection(bool create) {
  const QString folder = m_services.SelectFolder(m_hWnd, TranslatedText("Browse..."));
  if (folder.isEmpty()) return;
  // The manifest file in a folder decides whether it holds a collection. Create New needs it
  // absent and Add Existing needs it present; in the two other cases a message names the folder
  // and ExportCollection is not called.
  const bool exists = FileExists(CFolderPath(folder).Combine(QString::fromUtf16(kGalleryManifestFileName)));
  if (create && exists) {
    Refuse("There is already Gallery content in %s.", folder);
  } else if (!create && !exists) {
    Refuse("There is no Gallery content in %s.", folder);
  } else {
    m_services.ExportCollection(folder, create, nullptr, false);
  }
  FillList();
}

void CGalleryAdministrationContentLocationsDlg::RemoveSelected() {
  CGalleryNodeList removed;
  {
    // The polling task walks the installed list: it changes under the lock.
    const CGalleryLockHolder lock;
    CGalleryManifestList* installed = GetInstalledManifestList();
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED)) {
      if (row >= static_cast<int>(m_rows.size())) break;
      const CFilePath path(m_rows[static_cast<size_t>(row)].path);
      // Done before the lookup, so the record goes even when the collection is no longer in the
      // installed list.
      m_services.ForgetTeamContentRecord(NormalizeGalleryFilePath(path));
      // Looked up by path because the row number stops matching once something is removed. With
      // rows 1 and 2 selected, removing index 1 moves the next manifest from 2 to 1, while the
      // control's rows stay as they are until FillList.
      const int index = installed ? installed->FindByPath(path) : -1;
      if (index < 0) continue;
      removed.push_back(installed->GetAt(static_cast<uint32_t>(index)));
      installed->RemoveAt(static_cast<uint32_t>(index));
    }
  }
  if (!removed.empty()) {
    // The order matters: the manifests are out of the installed list, the lock is released, and
    // listeners are told while the manifests are still open. Notifying after the loop below would
    // hand them manifests already closed and released.
    m_services.Notify(kGalleryEventNodesRemoved, removed);
    for (CGalleryObject* node : removed) {
      // The cast holds because removed was filled from the manifest list alone.
      auto* manifest = static_cast<CGalleryManifest*>(node);
      manifest->Close();
      ReleaseGalleryManifest(&manifest);
    }
    m_services.RestartSearch();
  }
  FillList();
}

void CGalleryAdministrationContentLocationsDlg::SaveSettings() {
  // Both values are written whether or not they were edited. This one goes to the machine scope,
  // while the My Content path goes to the user scope.
  SetSettingString(kMachineScope, GalleryKey(), QString::fromUtf16(kOnlineResourcesValue),
                   GetDlgItemText(kOnlineResourcesId));
  const CFolderPath folder(GetNormalizedFolder(GetDlgItemText(kMyContentFolderId)));
  SetSettingString(kUserScope, GalleryKey(), QString::fromUtf16(kDefaultManifestValue),
                   folder.Combine(QString::fromUtf16(kGalleryManifestFileName)).ToString());
}

void CGalleryAdministrationContentLocationsDlg::OnDestroy() {
  // Saving here and not on Close means that leaving by the title bar stores the settings too. It
  // has to come while the child controls still exist, since SaveSettings reads their text; Windows
  // destroys them after the parent has handled WM_DESTROY.
  SaveSettings();
  CDialog::OnDestroy();
}
