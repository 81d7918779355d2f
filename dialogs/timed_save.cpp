// The timed save wizard: its two pages and where each choice leads.
#include "dialogs/timed_save.h"

#include "core/files/path.h"
#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/menu_text.h"
#include "core/ui/message_box.h"
#include "dialogs/kavra_file_dialog.h"
#include "dialogs/translated_text.h"
#include "document/auto_export.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls/button.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The texts of the six choices on each page.
constexpr const char* kIntervalTexts[] = {"Do not save the document automatically",
                                          "Every time I move to a different page",
                                          "1 minute",
                                          "5 minutes",
                                          "15 minutes",
                                          "30 minutes"};
// The position in this table is the choice's meaning: ChoiceOfType and the switch in
// NextOnFileTypes use the same order and must change with it.
constexpr const char* kTypeTexts[] = {"Web Page ( HTML )", "PDF",        "Time stamped PDFs",
                                      "Image Files",       "PowerPoint", "Pagora Document"};
// The intervals of the choices 1454 to 1458.
constexpr int kIntervals[] = {0, kAutoExportOnPageChange, 1, 5, 15, 30};

// Writes the limit of 30 back to the caller, so 45 becomes 30 and checks the last choice. A
// shorter interval missing from the table, such as 10, checks the first choice and is itself left
// unchanged. kAutoExportOnPageChange must stay below 30 to be found here.
UINT ChoiceOfInterval(int& interval) {
  if (interval >= 30) {
    interval = 30;
    return CTimedSave::kLastChoiceId;
  }
  for (UINT i = 0; i < std::size(kIntervals); ++i)
    if (kIntervals[i] == interval) return CTimedSave::kFirstChoiceId + i;
  return CTimedSave::kFirstChoiceId;
}

// The reverse of NextOnFileTypes. The four image formats share one choice, since the exact format
// is picked later in the image export dialog; HTML and unknown types fall to the first.
UINT ChoiceOfType(int type) {
  switch (type) {
    case kAutoExportPdf: return CTimedSave::kFirstChoiceId + 1;
    case 5: return CTimedSave::kFirstChoiceId + 2;
    case kAutoExportBmp:
    case kAutoExportJpeg:
    case kAutoExportPng:
    case kAutoExportGif: return CTimedSave::kFirstChoiceId + 3;
    case kAutoExportPpt: return CTimedSave::kFirstChoiceId + 4;
    case kAutoExportVqk: return CTimedSave::kFirstChoiceId + 5;
    default: return CTimedSave::kFirstChoiceId;
  }
}

// Expects the leading dot and lower case; anything unrecognised counts as JPEG.
int TypeOfImageExtension(const QString& extension) {
  if (extension == u".png"_qs) return kAutoExportPng;
  if (extension == u".bmp"_qs) return kAutoExportBmp;
  if (extension == u".gif"_qs) return kAutoExportGif;
  return kAutoExportJpeg;
}

}  // namespace

// The controls get no text here, because both pages use the same ones and ShowPage fills them in.
platform::ui::CDialogTemplate CTimedSave::Template() {
  platform::ui::CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.cx = 240;
  t.cy = 130;
  t.fontFace = u"MS Shell Dlg";
  using Item = platform::ui::CDialogItem;
  t.items = {Item{kQuestionId, u"STATIC", u"", kChild, 0, 7, 7, 226, 10}};
  // WS_GROUP on the first radio button opens the group and the one on Previous closes it, so
  // checking one choice clears only the other five. The rows run from 22 to 22 + 13 * 5 = 87,
  // above the buttons at 110.
  for (short i = 0; i < 6; ++i)
    t.items.push_back(Item{static_cast<WORD>(kFirstChoiceId + i), u"BUTTON", u"",
                           kChild | WS_TABSTOP | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0u), 0, 14,
                           static_cast<short>(22 + 13 * i), 210, 10});
  t.items.push_back(Item{kPreviousId, u"BUTTON", u"", kChild | WS_TABSTOP | WS_GROUP, 0, 75, 110, 50, 14});
  t.items.push_back(Item{kNextId, u"BUTTON", u"", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 130, 110, 50, 14});
  t.items.push_back(Item{IDCANCEL, u"BUTTON", u"", kChild | WS_TABSTOP, 0, 185, 110, 50, 14});
  return t;
}

// The settings are copied and not referred to again; the result is read through the getters after
// IDOK. The services pointer is kept without ownership and may be null.
CTimedSave::CTimedSave(const CAutoExportSettings& settings, ITimedSaveServices* services, CWnd* parent)
    : CDialog(Template(), parent),
      m_services(services),
      m_type(settings.GetType()),
      m_destination(settings.GetFolder()),
      m_interval(settings.GetInterval()),
      m_imageWidth(settings.GetImageWidth()) {}

BOOL CTimedSave::OnInitDialog() {
  CDialog::OnInitDialog();
  if (IGUILang* language = GetGUILang(); language && language->IsRightToLeft()) {
    const int mirrored[] = {kQuestionId, 1453, 1454, 1455, 1456, 1457, 1458, 0};
    const int none[] = {0};
    MirrorDialogLayout(m_hWnd, true, false, mirrored, none);
  }
  SetWindowText(TranslatedText("Timed Save Wizard"));
  ShowPage(0);
  GetDlgItem(kFirstChoiceId)->SetFocus();
  // FALSE tells the dialog manager to leave the focus where the line above put it.
  return FALSE;
}

// Changes page by relabelling the same six radio buttons and checking the one that matches the
// stored value. A file type checked but not confirmed with Next is therefore forgotten on going
// back, while the interval is kept.
void CTimedSave::ShowPage(int page) {
  m_page = page;
  const bool intervals = page == 0;
  SetDlgItemText(kQuestionId, TranslatedText(intervals ? "How often do you want to save the document automatically?"
                                                       : "Save to what file type?"));
  for (UINT i = 0; i < 6; ++i)
    SetDlgItemText(static_cast<int>(kFirstChoiceId + i), TranslatedText(intervals ? kIntervalTexts[i] : kTypeTexts[i]));
  GetDlgItem(kPreviousId)->EnableWindow(!intervals);
  // This can also lower m_interval to 30.
  const UINT checked = intervals ? ChoiceOfInterval(m_interval) : ChoiceOfType(m_type);
  CheckRadioButton(kFirstChoiceId, kLastChoiceId, static_cast<int>(checked));
  GetDlgItem(kLastChoiceId)->ShowWindow(SW_SHOW);
  LayoutDialogButtons(false, m_hWnd, kPreviousId, TranslatedText("Previous"), kNextId, TranslatedText("Next"), IDCANCEL,
                      TranslatedText("Cancel"), 0, QString());
  const int mnemonics[] = {1453, 1454, 1455, 1456, 1457, kPreviousId, kNextId};
  // Mnemonics are part of a control's text, so they are assigned after every text has been set; a
  // later SetDlgItemText would wipe them out.
  AssignDialogMnemonics(m_hWnd, mnemonics, static_cast<int>(std::size(mnemonics)));
}

UINT CTimedSave::Checked() const {
  for (UINT id = kFirstChoiceId; id <= kLastChoiceId; ++id)
    if (IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED) return id;
  // With nothing checked, the first choice applies.
  return kFirstChoiceId;
}

BOOL CTimedSave::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kNextId: OnNext(); return TRUE;
    case kPreviousId: ShowPage(0); return TRUE;
    // Next on the first page may already have changed m_interval, so the getters describe a
    // confirmed choice only after IDOK.
    case IDCANCEL: EndDialog(IDCANCEL); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

void CTimedSave::OnNext() {
  const UINT checked = Checked();
  if (m_page == 1) {
    NextOnFileTypes(checked);
    return;
  }
  if (checked == kFirstChoiceId) {
    m_interval = 0;
    m_type = 0;
    EndDialog(IDOK);
    return;
  }
  // Checked stays between the first and last choice, which keeps the index within the table: 1456
  // - 1453 = 3 gives 5 minutes.
  m_interval = kIntervals[checked - kFirstChoiceId];
  ShowPage(1);
}

// FALSE makes this a save dialog, which suggests the title of the current destination as its name.
// Type and destination change together and only after OK, so cancelling leaves the earlier pair
// intact. The local strings must outlive DoModal because the dialog is given bare pointers into
// them.
bool CTimedSave::AskFile(int type, const char16_t* extension, const char* filter) {
  const std::u16string filterText = TranslatedText(filter).toStdU16String();
  const std::u16string name = CFilePath(m_destination).GetTitle().toStdU16String();
  CKAVRAFileDialog dialog(FALSE, reinterpret_cast<LPCWSTR>(extension), reinterpret_cast<LPCWSTR>(name.c_str()),
                          OFN_OVERWRITEPROMPT, reinterpret_cast<LPCWSTR>(filterText.c_str()), this,
                          CKAVRAFileDialog::OpenFileNameSize());
  if (dialog.DoModal() != IDOK) return false;
  m_type = type;
  m_destination = CFilePath(dialog.GetPathName()).ToString();
  return true;
}

// Each case sets done only once a type and destination are settled; otherwise the function returns
// to the open page.
void CTimedSave::NextOnFileTypes(UINT checked) {
  bool done = false;
  switch (checked - kFirstChoiceId) {
    case 0: done = AskFile(kAutoExportHtml, u"html", "HTML File (*.html)|*.html||"); break;
    case 1: done = AskFile(kAutoExportPdf, u"pdf", "PDF File (*.pdf)|*.pdf||"); break;
    case 2: done = AskFile(5, u"pdf", "PDF File (*.pdf)|*.pdf||"); break;
    case 4:
      // Without services the program counts as not installed.
      if (!m_services || !m_services->IsPresentationProgramInstalled()) {
        ShowWarningMessageBox(m_hWnd, u"KAVRA Pagora Interactive Viewer"_qs,
                              TranslatedText("You must install PowerPoint software before you can export to this "
                                             "format."),
                              TranslatedText("OK"));
        return;
      }
      done = AskFile(kAutoExportPpt, u"ppt", "Microsoft PowerPoint (*.ppt)|*.ppt||");
      break;
    case 5: done = AskFile(kAutoExportVqk, u"pagora", "KAVRA Pagora (*.pagora)|*.pagora||"); break;
    case 3: {
      QString extension, folder;
      int width = 0;
      // Only JPEG is offered again as the starting format; every other current type starts from
      // PNG.
      const QString start = m_type == kAutoExportJpeg ? u".jpeg"_qs : u".png"_qs;
      if (!m_services ||
          !m_services->RunImageExport(start, m_imageWidth, CFilePath(m_destination).GetFolder().ToString(), &extension,
                                      &width, &folder))
        return;
      m_type = TypeOfImageExtension(extension);
      // For the folder C:/out this gives C:/out/image, with no extension; the format is held in
      // m_type alone.
      m_destination = folder + u"/image"_qs;
      m_imageWidth = width;
      done = true;
      break;
    }
    default: break;
  }
  if (done) EndDialog(IDOK);
}
