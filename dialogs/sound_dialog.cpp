// The Insert Sound dialog: its template, layout, preview and results.
#include "dialogs/sound_dialog.h"

#include <algorithm>

#include "core/files/file_system.h"
#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/menu_text.h"
#include "core/ui/message_box.h"
#include "core/win/gdi_helpers.h"
#include "dialogs/kavra_file_dialog.h"
#include "dialogs/measure_text.h"
#include "dialogs/sound_player.h"
#include "dialogs/translated_text.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls/static.h"

namespace {

// The dialog font set below makes Windows scale the template's positions and sizes in dialog
// units, not pixels.
constexpr DWORD kContextHelp = 0x2000;  // DS_CONTEXTHELP: the caption's help button
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
const QString kLastSoundKey = u"Last Sound"_qs;
const QString kCaption = u"KAVRA Pagora Interactive Viewer"_qs;

// A sound token shorter than this is shown as "Attached Sound"; a longer one without its folder
// prefix ("sounds/") and its extension.
constexpr int kShortToken = 12;
// "sounds/" is 7 characters and an extension such as ".wav" is 4, so 11 are cut off. A token of 12
// characters, the shortest that is cut, still leaves one to show.
constexpr int kTokenPrefix = 7;
constexpr int kTokenSuffix = 4;

}  // namespace

// The English captions and positions are a starting point: OnInitDialog puts translated texts over
// them and LayOut then moves and sizes controls to fit. The tab order follows the order of the
// items.
platform::ui::CDialogTemplate CSoundDialog::Template() {
  platform::ui::CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | kContextHelp;
  t.cx = 237;
  t.cy = 110;
  t.caption = u"Insert Sound";
  t.fontFace = u"MS Shell Dlg";
  t.pointSize = 8;
  using Item = platform::ui::CDialogItem;
  t.items = {
      Item{IDOK, u"BUTTON", u"OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 81, 90, 50, 14},
      Item{IDCANCEL, u"BUTTON", u"Cancel", kChild | WS_TABSTOP, 0, 136, 90, 47, 14},
      Item{kBrowseId, u"BUTTON", u"Browse...", kChild | WS_TABSTOP, 0, 183, 16, 48, 14},
      Item{kPlayId, u"BUTTON", u"Play", kChild | WS_TABSTOP, 0, 7, 34, 60, 14},
      Item{kLaunchLabelId, u"STATIC", u"Launch", kChild, 0, 14, 64, 74, 8},
      Item{kCornerId, u"BUTTON", u"Corner", kChild | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 99, 64, 56, 10},
      Item{kObjectId, u"BUTTON", u"Object", kChild | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 159, 64, 49, 10},
      Item{kRemoveId, u"BUTTON", u"Remove", kChild | WS_TABSTOP, 0, 7, 90, 50, 14},
      Item{kEditId, u"EDIT", u"", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 7, 16, 171, 14},
      Item{kSoundLabelId, u"STATIC", u"Sound", kChild, 0, 7, 4, 224, 8},
      Item{kFrameId, u"BUTTON", u"", kChild | BS_GROUPBOX, 0, 7, 55, 224, 22},
      Item{kHelpId, u"BUTTON", u"Help", kChild | WS_TABSTOP, 0, 190, 89, 41, 15},
  };
  return t;
}

// The settings object is borrowed, not owned, and may be null; OnBrowse tests it at each use.
CSoundDialog::CSoundDialog(const QString& sound, bool corner, const CFilePath& currentSoundFile,
                           bool objectChoiceDisabled, CWnd* parent, ISoundDialogSettings* settings)
    : CDialog(Template(), parent),
      m_corner(corner),
      m_sound(sound),
      m_currentFile(currentSoundFile),
      m_objectChoiceDisabled(objectChoiceDisabled),
      m_settings(settings) {}

// Cancel does not pass through StopPreview, so a preview still playing at that moment ends here,
// when the player is destroyed.
CSoundDialog::~CSoundDialog() { m_player.reset(); }

// Until OnInitDialog has attached m_edit the text counts as empty.
QString CSoundDialog::EditText() const { return m_edit.m_hWnd ? m_edit.GetWindowText() : QString(); }

BOOL CSoundDialog::OnInitDialog() {
  if (IGUILang* language = GetGUILang(); language && language->IsRightToLeft()) {
    // Both lists end in 0, because no count is passed along with them.
    const int mirrored[] = {kSoundLabelId, kBrowseId, kRemoveId,      kObjectId, kCornerId,
                            kEditId,       kPlayId,   kLaunchLabelId, 0};
    const int none[] = {0};
    MirrorDialogLayout(m_hWnd, true, false, mirrored, none);
  }
  CDialog::OnInitDialog();
  // The member controls have no window before this point, so the enabling, text and focus calls
  // below depend on these lines coming first.
  m_edit.SubclassDlgItem(kEditId, this);
  m_browse.SubclassDlgItem(kBrowseId, this);
  m_play.SubclassDlgItem(kPlayId, this);
  m_ok.SubclassDlgItem(IDOK, this);
  m_corners.SubclassDlgItem(kCornerId, this);
  m_object.SubclassDlgItem(kObjectId, this);
  m_remove.SubclassDlgItem(kRemoveId, this);

  SetWindowText(TranslatedText("Insert Sound"));
  SetDlgItemText(kLaunchLabelId, TranslatedText("Launch by clicking:"));
  SetDlgItemText(kSoundLabelId, TranslatedText("Sound to play:"));
  SetDlgItemText(kCornerId, TranslatedText("Corner icon"));
  SetDlgItemText(kObjectId, TranslatedText("Object"));
  SetDlgItemText(kPlayId, TranslatedText("Play"));
  SetDlgItemText(kRemoveId, TranslatedText("Remove Sound"));
  // LayOut measures the captions it reads back from the controls, so the translated texts must be
  // set before it runs.
  LayOut();
  const int mnemonics[] = {kSoundLabelId, kBrowseId, kRemoveId, kObjectId, kCornerId, IDOK, IDCANCEL, kHelpId};
  AssignDialogMnemonics(m_hWnd, mnemonics, static_cast<int>(std::size(mnemonics)));

  if (!m_sound.isEmpty()) {
    // "sounds/bell.wav" has 15 characters: 15 - 7 - 4 = 4 are taken from position 7, which gives
    // "bell". m_shown keeps the text so that OnPlay and OnOK can tell an untouched box from a
    // typed path.
    m_shown = m_sound.size() < kShortToken ? TranslatedText("Attached Sound")
                                           : m_sound.mid(kTokenPrefix, m_sound.size() - kTokenPrefix - kTokenSuffix);
    m_edit.SetWindowText(m_shown);
  } else {
    // With no sound the box gets no text and so sends no EN_CHANGE, hence the explicit disabling.
    // Typing or browsing enables Play and OK again; Remove stays disabled as long as the dialog is
    // open.
    m_play.EnableWindow(FALSE);
    m_ok.EnableWindow(FALSE);
    m_remove.EnableWindow(FALSE);
  }
  if (m_objectChoiceDisabled) {
    m_object.ModifyStyle(0, WS_DISABLED);
    m_object.EnableWindow(FALSE);
    // This overrides the constructor's choice, so the disabled Object button can never be the
    // checked one.
    m_corner = true;
  }
  CheckDlgButton(kCornerId, m_corner ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kObjectId, m_corner ? BST_UNCHECKED : BST_CHECKED);
  m_edit.SetFocus();
  // FALSE keeps the focus just set; TRUE would let Windows move it to the default control.
  return FALSE;
}

// Works from left to right, as each control is placed from the right edge of the one before: with
// the label ending at 100 and a corner text 60 wide, the corner button spans 110 to 190 and the
// object button starts at 200. The order of the steps must stay.
void CSoundDialog::LayOut() {
  // MoveWindow takes a child's position in the parent's client coordinates, while GetWindowRect
  // answers in screen coordinates, hence the conversion.
  const auto place = [this](UINT id) {
    CRect r;
    GetDlgItem(static_cast<int>(id))->GetWindowRect(&r);
    ScreenToClient(&r);
    return r;
  };
  for (UINT id : {static_cast<UINT>(kRemoveId), static_cast<UINT>(kPlayId)}) {
    RECT measure{};
    MeasureControlText(measure, m_hWnd, GetDlgItemText(static_cast<int>(id)), false, static_cast<int>(id));
    const CRect r = place(id);
    GetDlgItem(static_cast<int>(id))
        ->MoveWindow(r.left, r.top, measure.right - measure.left, measure.bottom - measure.top);
  }
  CScreenDC screen;
  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const auto width = [&](UINT id) { return MeasureTextWidth(screen, GetDlgItemText(static_cast<int>(id)), font); };
  CRect label = place(kLaunchLabelId);
  const int labelText = width(kLaunchLabelId);
  // The label only grows; a text that fits keeps the template's width.
  if (label.Width() < labelText) {
    label.right = label.left + labelText;
    label.bottom = label.top + 15;
    GetDlgItem(kLaunchLabelId)->MoveWindow(&label);
  }
  const int cornerWidth = width(kCornerId) + 20;
  const CRect corner(label.right + 10, label.top, label.right + 10 + cornerWidth, label.top + 15);
  GetDlgItem(kCornerId)->MoveWindow(&corner);
  const int objectWidth = width(kObjectId) + 20;
  const CRect object(corner.right + 10, corner.top, corner.right + 10 + objectWidth, corner.top + 15);
  GetDlgItem(kObjectId)->MoveWindow(&object);
  CRect frame = place(kFrameId);
  frame.right = frame.left + (frame.right - 15);
  GetDlgItem(kFrameId)->MoveWindow(&frame);
  CRect window;
  GetWindowRect(&window);
  // The window is widened only when the object button ends beyond its width: an end at 400 in a
  // window 380 wide makes it 430. The height and the position stay.
  if (window.Width() < object.right)
    SetWindowPos(nullptr, 0, 0, object.right + 30, window.Height(), SWP_NOMOVE | SWP_NOZORDER);

  PlaceControlAfterText(m_hWnd, kEditId, kBrowseId, TranslatedText("Browse..."));
  LayoutDialogButtons(false, m_hWnd, IDOK, TranslatedText("OK"), IDCANCEL, TranslatedText("Cancel"), kHelpId,
                      TranslatedText("Help"), 0, QString());
}

BOOL CSoundDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  // EN_CHANGE also follows the SetWindowText calls in OnInitDialog and OnBrowse, so a browsed path
  // enables Play and OK without a call of its own.
  if (id == kEditId && code == EN_CHANGE) {
    EnableChoice(!EditText().isEmpty());
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case kPlayId: OnPlay(); return TRUE;
      case kBrowseId: OnBrowse(); return TRUE;
      case kRemoveId: OnRemove(); return TRUE;
      case kHelpId: OnHelpInfo(nullptr); return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Remove is left out on purpose of its meaning: it depends on the sound the dialog was opened
// with, not on the text in the box.
void CSoundDialog::EnableChoice(bool enable) {
  m_play.EnableWindow(enable);
  m_ok.EnableWindow(enable);
}

// Destroying the player stops the sound and closes its device. The call does no harm without a
// preview, so OnOK and OnRemove make it unconditionally, but it needs the dialog's window and
// therefore comes before EndDialog.
void CSoundDialog::StopPreview() {
  m_player.reset();
  KillTimer(kPollTimer);
  SetDlgItemText(kPlayId, TranslatedText("Play"));
}

void CSoundDialog::WarnMissingFile() {
  ShowWarningMessageBox(m_hWnd, kCaption, TranslatedText("The specified sound file does not exist."),
                        TranslatedText("OK"));
}

void CSoundDialog::OnPlay() {
  // A living player means that the button currently reads "Stop", so the same click handler ends
  // the preview.
  if (m_player) {
    StopPreview();
    return;
  }
  const QString text = EditText();
  // This must precede the comparison below: without a sound m_shown is empty too, and an empty box
  // would match it.
  if (text.isEmpty()) return;
  // The shown text is a shortened token or a general label, not a path, so while it stands in the
  // box the current file is played instead. Any other text is taken as a path.
  const CFilePath file = text.compare(m_shown, Qt::CaseInsensitive) == 0 ? m_currentFile : CFilePath(text);
  if (!FileExists(file)) {
    WarnMissingFile();
    return;
  }
  m_player.reset(CreateSoundPlayer(file));
  if (!m_player) return;
  SetDlgItemText(kPlayId, TranslatedText("Stop"));
  // The result is not needed: a player that failed to start is not in its playing state, so the
  // first timer tick finds PollPlaying false and StopPreview restores the button.
  m_player->Play();
  SetTimer(kPollTimer, kPollMilliseconds);
}

void CSoundDialog::OnTimer(UINT_PTR id) {
  if (id != kPollTimer) {
    CDialog::OnTimer(id);
    return;
  }
  if (m_player && !m_player->PollPlaying()) StopPreview();
}

void CSoundDialog::OnBrowse() {
  const QString patterns = m_settings ? m_settings->SoundFilePatterns() : u"*.wav;*.mp3"_qs;
  // With "*.wav;*.mp3" the placeholder turns into "(*.wav;*.mp3)|*.wav;*.mp3||": the rest of the
  // visible label, a bar, the patterns to match and the closing double bar.
  const QString filter =
      TranslatedText("Sound Files %s").replace(u"%s"_qs, u"("_qs + patterns + u")|"_qs + patterns + u"||"_qs);
  const std::u16string filterText = filter.toStdU16String();
  CKAVRAFileDialog dialog(TRUE, nullptr, nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                          reinterpret_cast<LPCWSTR>(filterText.c_str()), this, CKAVRAFileDialog::OpenFileNameSize());
  // The dialog's structure holds bare pointers to the title and the folder, so these strings are
  // named locals that live until DoModal has returned.
  const std::u16string title = TranslatedText("Insert File").toStdU16String();
  dialog.GetOFN().lpstrTitle = reinterpret_cast<LPCWSTR>(title.c_str());
  const std::u16string folder = (m_settings ? m_settings->LastFolder(kLastSoundKey) : QString()).toStdU16String();
  if (!folder.empty()) dialog.GetOFN().lpstrInitialDir = reinterpret_cast<LPCWSTR>(folder.c_str());
  if (dialog.DoModal() != IDOK) return;
  const CFilePath chosen(dialog.GetPathName());
  // The folder is stored as soon as a file is chosen, even if the sound dialog is cancelled
  // afterwards.
  if (m_settings) m_settings->StoreFolder(kLastSoundKey, chosen.GetFolder().ToString());
  m_edit.SetWindowText(chosen.ToString());
}

void CSoundDialog::OnOK() {
  const QString text = EditText();
  // An unedited text leaves m_sound as it came in, since the shown text is not the token itself.
  if (text != m_shown) {
    if (text.isEmpty()) {
      m_sound.clear();
    } else if (!FileExists(CFilePath(text))) {
      WarnMissingFile();
      // Leaving before anything is stored keeps the sound, the launch choice and a running preview
      // as they were.
      return;
    } else {
      m_sound = text;
    }
  }
  // The two launch buttons are automatic radio buttons that exclude each other, so reading one of
  // them is enough.
  m_corner = IsDlgButtonChecked(kCornerId) == BST_CHECKED;
  StopPreview();
  EndDialog(IDOK);
}

// Ends with IDOK like OnOK, so that the caller can tell a removal, with its empty sound, from
// Cancel. The launch choice goes back to the corner icon.
void CSoundDialog::OnRemove() {
  m_edit.SetWindowText(QString());
  m_sound.clear();
  m_corner = true;
  StopPreview();
  EndDialog(IDOK);
}

// The argument is not read, which is why OnCommand can pass null for the Help button.
BOOL CSoundDialog::OnHelpInfo(HELPINFO*) {
  ShowCustomMessageBox(nullptr, u"Help", u"Comming Soon", 0, u"OK"_qs, QString(), QString(), QString());
  return TRUE;
}
