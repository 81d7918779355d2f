/*
 * Collects a hyperlink and a display name, by typing or by dropping a link on the dialog. A drag
 * passes through DragEnter(), which remembers the data, and DragOver(), which reports whether its
 * format fits; Drop() then reads the text and hands it to SetUrlText(). Dropped text lands in the
 * same box as typed text and is checked only in OnOK(), which stores the results once the address
 * is accepted. The target needs the dialog's window handle, so it is registered in OnInitDialog()
 * and revoked in OnDestroy().
 */
#include "Source/Main Executable/get_url_dialog.h"

#include "Source/Main Executable/app_settings.h"
#include "core/files/links.h"
#include "core/lang/gui_lang.h"
#include "core/stats/stat_collector.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/menu_text.h"
#include "core/ui/message_box.h"
#include "dialogs/translated_text.h"
#include "platform/com/data_object.h"
#include "platform/win/global_memory.h"

// ---- the drop target ------------------------------------------------------------------------------

CURLDropTarget::CURLDropTarget() : m_format(RegisterClipboardFormatW(u"UniformResourceLocator")) {}

// Only the two interfaces this object has are answered; for any other the result is set to null,
// as COM requires on failure. No AddRef() is needed because the counts are constants.
HRESULT CURLDropTarget::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IUnknown::kIID || riid == IDropTarget::kIID) {
    *ppv = static_cast<IDropTarget*>(this);
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// Only S_OK counts as an offer, and null data offers nothing. Registered format numbers fit into
// 16 bits, so the cast to CLIPFORMAT loses nothing.
bool CURLDropTarget::Offers(IDataObject* data) const {
  FORMATETC format;
  format.cfFormat = static_cast<CLIPFORMAT>(m_format);
  return data && data->QueryGetData(&format) == S_OK;
}

QString CURLDropTarget::ReadUrl(IDataObject* data) const {
  FORMATETC format;
  format.cfFormat = static_cast<CLIPFORMAT>(m_format);
  STGMEDIUM medium{};
  if (!data || data->GetData(&format, &medium) != S_OK) return {};
  QString url;
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
    // The format is a narrow text; the block need not end in a zero.
    const auto* bytes = static_cast<const char*>(GlobalLock(medium.hGlobal));
    const size_t size = GlobalSize(medium.hGlobal);
    if (bytes) url = QString::fromLocal8Bit(bytes, static_cast<qsizetype>(qstrnlen(bytes, size)));
    GlobalUnlock(medium.hGlobal);
  }
  // Every successful GetData() has to be matched by this release, even when the medium was of
  // another kind and nothing was read. The text is already copied into url by then.
  ReleaseStgMedium(&medium);
  return url;
}

// Entering answers no effect; the movements over the dialog decide.
HRESULT CURLDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  m_dragged = data;
  if (effect) *effect = DROPEFFECT_NONE;
  return S_OK;
}

// Asked anew on each movement, using the data kept by DragEnter(), because this call does not
// receive the data itself.
HRESULT CURLDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
  if (effect) *effect = Offers(m_dragged) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return S_OK;
}

// Works from the data passed in and drops the remembered pointer first, since that one is only
// borrowed for the drag. An empty text counts as nothing dropped: the source is told no effect and
// the box keeps its content.
HRESULT CURLDropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  m_dragged = nullptr;
  const QString url = Offers(data) ? ReadUrl(data) : QString();
  if (url.isEmpty()) {
    if (effect) *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  if (m_dialog) m_dialog->SetUrlText(url);
  if (effect) *effect = DROPEFFECT_COPY;
  return S_OK;
}

// ---- the dialog -----------------------------------------------------------------------------------

CGetURLDialog::CGetURLDialog(CWnd* parent) : CDialog(Template(), parent) { m_dropTarget.SetDialog(this); }

CGetURLDialog::~CGetURLDialog() { m_dropTarget.SetDialog(nullptr); }

// Static, because the constructor passes the result to the CDialog base before this class's own
// members exist. Positions and sizes are dialog units, which scale with the font, not pixels. The
// captions given here are replaced by translated ones in OnInitDialog().
platform::ui::CDialogTemplate CGetURLDialog::Template() {
  platform::ui::CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;
  t.cx = 283;
  t.cy = 110;
  t.caption = u"MULTILANG:Insert Hyperlink";
  t.fontFace = u"MS Shell Dlg";
  t.pointSize = 8;
  const DWORD child = WS_CHILD | WS_VISIBLE;
  const DWORD edit = child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
  t.items = {
      {.id = IDOK,
       .className = u"BUTTON",
       .text = u"OK",
       .style = child | WS_TABSTOP | BS_DEFPUSHBUTTON,
       .x = 166,
       .y = 93,
       .cx = 50,
       .cy = 14},
      {.id = IDCANCEL,
       .className = u"BUTTON",
       .text = u"Cancel",
       .style = child | WS_TABSTOP | BS_PUSHBUTTON,
       .x = 224,
       .y = 93,
       .cx = 50,
       .cy = 14},
      {.id = kHyperlinkLabelId,
       .className = u"STATIC",
       .text = u"&Hyperlink:",
       .style = child | SS_LEFT,
       .x = 8,
       .y = 8,
       .cx = 255,
       .cy = 8},
      {.id = kDisplayNameLabelId,
       .className = u"STATIC",
       .text = u"&Display Name:",
       .style = child | SS_LEFT,
       .x = 8,
       .y = 45,
       .cx = 255,
       .cy = 10},
      {.id = kHyperlinkId, .className = u"EDIT", .style = edit, .x = 14, .y = 20, .cx = 260, .cy = 14},
      {.id = kDisplayNameId, .className = u"EDIT", .style = edit, .x = 14, .y = 57, .cx = 259, .cy = 14},
  };
  return t;
}

BOOL CGetURLDialog::OnInitDialog() {
  // These two lists are passed without a length and end in 0, so a new control's id goes before
  // that zero. kLabels further down is passed with its count instead, which must be kept in step.
  static const int kMirrored[] = {kHyperlinkLabelId, kDisplayNameLabelId, IDOK, IDCANCEL,
                                  kDisplayNameId,    kHyperlinkId,        0};
  static const int kNone[] = {0};
  MirrorDialogLayout(m_hWnd, IsGUILangRightToLeft(), false, kMirrored, kNone);
  CDialog::OnInitDialog();
  m_hyperlink.SubclassDlgItem(kHyperlinkId, this);
  m_displayNameBox.SubclassDlgItem(kDisplayNameId, this);

  SetWindowText(TranslatedText("Insert Hyperlink"));
  SetDlgItemText(kHyperlinkLabelId, TranslatedText("Hyperlink:"));
  SetDlgItemText(kDisplayNameLabelId, TranslatedText("Display name:"));
  // The zeros and empty strings fill the places of buttons this dialog does not have.
  LayoutDialogButtons(false, m_hWnd, IDOK, TranslatedText("OK"), IDCANCEL, TranslatedText("Cancel"), 0, QString(), 0,
                      QString());
  static const int kLabels[] = {kHyperlinkLabelId, kDisplayNameLabelId};
  // Comes after the translated texts are set, because the mnemonics have to suit the final
  // wording.
  AssignDialogMnemonics(m_hWnd, kLabels, 2);
  m_displayNameBox.SetLimitText(kDisplayNameLimit);
  // OLE must be initialised on this thread for the registration to succeed.
  RegisterDragDrop(m_hWnd, &m_dropTarget);
  // WM_NEXTDLGCTL, unlike a bare SetFocus(), also keeps the dialog's default button in order.
  // Returning FALSE afterwards stops the dialog manager from moving the focus to the first
  // control, which is OK.
  SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hyperlink.GetSafeHwnd()), TRUE);
  return FALSE;
}

// Works on local copies and writes the members only after the address passes, so a refused attempt
// followed by Cancel leaves both results empty. NormalizeUrl() may rewrite its argument; that text
// is stored, while the box still shows what was typed.
void CGetURLDialog::OnOK() {
  QString address = m_hyperlink.GetWindowText();
  const QString name = m_displayNameBox.GetWindowText();
  if (!NormalizeUrl(address)) {
    ShowWarningMessageBox(m_hWnd, kViewerName,
                          TranslatedText("Please enter a valid URL.  URLs should have the format http://address."),
                          TranslatedText("OK"));
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hyperlink.GetSafeHwnd()), TRUE);
    // Returning without EndDialog() is what keeps the dialog open.
    return;
  }
  m_address = address;
  m_displayName = name;
  // The collector can be absent; the dialog then closes without logging.
  if (IStatCollector* stats = GetStatCollector()) stats->Log(8, "s", "Added Url");
  EndDialog(IDOK);
}

// Replaces the whole content of the box and does no checking. It needs the box attached by
// OnInitDialog(), which a drop can count on because the target is registered after that.
void CGetURLDialog::SetUrlText(const QString& text) {
  m_hyperlink.SetWindowText(text);
  SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hyperlink.GetSafeHwnd()), TRUE);
}

void CGetURLDialog::OnDestroy() {
  // Done before the base class handles the message, while the handle is still valid, so OLE lets
  // go of m_dropTarget before the dialog object that contains it can be destroyed.
  RevokeDragDrop(m_hWnd);
  CDialog::OnDestroy();
}
