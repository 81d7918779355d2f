// The print dialog: its template, the printer list and device mode, the layout icon, the page
// range and copies.
#include "exchange/pagora_print_dialog.h"

#include <cstring>

#include "core/files/rounding.h"
#include "core/lang/gui_lang.h"
#include "core/lang/resource_manager.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/menu_text.h"
#include "core/ui/message_box.h"
#include "core/win/error_messages.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/resources.h"
#include "platform/win/gdi.h"
#include "platform/win/resources.h"
#include "platform/win/text.h"

namespace {

// kAllPages and kPageRange are neighbouring numbers (1453, 1454) with no other control between
// them; CheckRadioButton in OnInitDialog takes them as a first-to-last range and relies on that.
constexpr int kPrinterList = 1452, kProperties = 1451, kTypeText = 1459, kCommentText = 1460, kAllPages = 1453,
              kPageRange = 1454, kRangeBox = 1457, kPrintWhat = 1455, kLayoutIcon = 1461, kCopiesBox = 1557,
              kColorBox = 1462;
constexpr int kMaxCopies = 100;
// A device mode no larger than this holds no driver settings worth keeping (the public part is
// 220 bytes).
constexpr LONG kSmallestDevMode = 219;
constexpr int kDevModeSlack = 100;
constexpr int kLayoutIconSize = 64;
// Counts the terminating null, so a default printer name of up to 99 characters fits; a longer one
// reads as no default, and FillPrinters then selects the first printer.
constexpr DWORD kDefaultPrinterChars = 100;

const QString kCaption = QStringLiteral("KAVRA Pagora Interactive Viewer");

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kLabel = kChild | SS_LEFT;
// One control of the template, in dialog units. RegisterPrintDialogTemplate builds the dialog item
// from it, and OnInitDialog goes through the same rows for mirroring and translation, so a new row
// takes part in both.
struct CItemRow {
  WORD id;
  const char16_t* className;
  DWORD style;
  short x, y, cx, cy;
  const char* text;  // English, translated at run time
};
// Template 738, in tab order.
constexpr CItemRow kItems[] = {
    {1548, u"BUTTON", kChild | BS_GROUPBOX, 7, 7, 297, 70, "Printer"},
    {1549, u"STATIC", kLabel, 15, 23, 57, 8, "Name:"},
    {kPrinterList, u"COMBOBOX", kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 75, 20, 165, 129, ""},
    {kProperties, u"BUTTON", kChild | BS_PUSHBUTTON | WS_TABSTOP, 247, 19, 50, 14, "Properties"},
    {1550, u"STATIC", kLabel, 15, 38, 58, 8, "Type:"},
    {kTypeText, u"STATIC", kLabel | SS_NOPREFIX, 75, 38, 162, 8, ""},
    {1551, u"STATIC", kLabel, 15, 52, 58, 19, "Comment:"},
    {kCommentText, u"STATIC", kLabel | SS_NOPREFIX, 75, 52, 162, 18, ""},
    {1552, u"BUTTON", kChild | BS_GROUPBOX, 7, 80, 297, 70, "Print Range"},
    {kAllPages, u"BUTTON", kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 15, 98, 55, 10, "All"},
    {kPageRange, u"BUTTON", kChild | BS_AUTORADIOBUTTON, 15, 115, 56, 24, "Pages"},
    {kRangeBox, u"EDIT", kChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 73, 113, 168, 13, ""},
    {1553, u"STATIC", kLabel, 73, 131, 224, 16, "Enter page number and/or ranges.  For example 1,2,4-8"},
    {1556, u"BUTTON", kChild | BS_GROUPBOX, 7, 154, 297, 83, "Options"},
    {1554, u"STATIC", kLabel, 15, 171, 54, 22, "Print what:"},
    {kPrintWhat, u"COMBOBOX", kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 73, 170, 166, 68, ""},
    {kLayoutIcon, u"STATIC", kChild | SS_ICON, 264, 164, 21, 20, ""},
    {1555, u"STATIC", kLabel, 15, 194, 55, 27, "Copies:"},
    {kCopiesBox, u"EDIT", kChild | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER | WS_TABSTOP, 73, 193, 50, 14, ""},
    {kColorBox, u"BUTTON", kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 73, 217, 178, 10, "Print in color"},
    {IDOK, u"BUTTON", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 197, 240, 50, 14, "Print"},
    {IDCANCEL, u"BUTTON", kChild | BS_PUSHBUTTON | WS_TABSTOP, 254, 240, 50, 14, "Cancel"},
};
// The labels and boxes whose texts are translated as they stand (the buttons are laid out).
constexpr int kTranslatedTexts[] = {1548,       1549, 1550, 1551, 1552, kAllPages,
                                    kPageRange, 1553, 1556, 1554, 1555, kColorBox};
// 1549, 1554 and 1555 are labels. Windows passes a label's mnemonic on to the next control in tab
// order that can take the focus, so each must stay directly before its box in kItems.
constexpr int kMnemonicControls[] = {IDOK, 1549, kProperties, kAllPages, kPageRange, 1554, 1555, kColorBox};

struct CLayout {
  int pagesPerSheet;
  const char* text;
  WORD portraitIcon;
  WORD landscapeIcon;
};
// The index here is also the row in the Print what box: OnInitDialog adds the rows in this order
// and OnPrintWhatChanged looks the selection up by it. Row 2 in landscape, for example, gives 4
// pages a sheet and icon 5913.
constexpr CLayout kLayouts[] = {{1, "Pages", 5909, 5915},
                                {2, "Handouts - 2 pages/sheet", 5910, 5914},
                                {4, "Handouts - 4 pages/sheet", 5911, 5913},
                                {6, "Handouts - 6 pages/sheet", 739, 5912}};
constexpr WORD kFallbackIcon = 5909;

QString Tr(const char* english) { return GetResourceManager()->Translate(english); }

// Returns at most 511 characters, as the buffer also holds the terminating null; longer text is
// cut there.
QString ControlText(HWND control) {
  WCHAR text[512] = {};
  GetWindowTextW(control, text, 512);
  return platform::QStr(text);
}

}  // namespace

bool QueryDefaultPrinter(WCHAR* buffer, DWORD size) {
  // The spooler's own answer, as on every system of the NT family from 5 on.
  DWORD chars = size;
  // The spooler writes the length back into chars, a local copy, so a caller whose buffer is too
  // small gets false but not the size needed.
  return buffer && GetDefaultPrinterW(buffer, &chars) != FALSE;
}

QString GetDefaultPrinterName() {
  WCHAR name[kDefaultPrinterChars] = {};
  return QueryDefaultPrinter(name, kDefaultPrinterChars) ? platform::QStr(name) : QString();
}

void RegisterPrintDialogTemplate() {
  HMODULE module = GetModuleHandleW(nullptr);
  // Looks for the same type and number that the last line registers, which is what makes repeated
  // calls, one for each dialog constructed, harmless.
  if (FindResourceW(module, MAKEINTRESOURCEW(kPrintDialogTemplateId), RT_DIALOG)) return;
  platform::ui::CDialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  dialog.cx = 311;
  dialog.cy = 261;
  dialog.caption = u"Print";
  dialog.fontFace = u"MS Shell Dlg";
  dialog.pointSize = 8;
  for (const CItemRow& row : kItems) {
    platform::ui::CDialogItem item;
    item.id = row.id;
    item.className = row.className;
    item.style = row.style;
    item.x = row.x, item.y = row.y, item.cx = row.cx, item.cy = row.cy;
    // The English text goes in untranslated; OnInitDialog replaces it in the current language, so
    // the template registered once does not depend on the language.
    item.text = platform::U16(QString::fromUtf8(row.text));
    dialog.items.push_back(item);
  }
  platform::RegisterResource(module, RT_DIALOG, MAKEINTRESOURCEW(kPrintDialogTemplateId), dialog.Serialize());
}

CPagoraPrintDialog::CPagoraPrintDialog(int copies, int pageCount, int pagesPerSheet, CWnd* parent)
    : CDialog(kPrintDialogTemplateId, parent),
      m_copies(copies),
      m_pageCount(pageCount),
      m_pagesPerSheet(pagesPerSheet) {
  // The base class has only been given the template number so far; the template itself must be
  // registered before the dialog window is created.
  RegisterPrintDialogTemplate();
}

CPagoraPrintDialog::~CPagoraPrintDialog() {
  // Only the last icon is left to destroy here: OnPrintWhatChanged destroys each earlier one as it
  // is replaced.
  if (m_icon) DestroyIcon(m_icon);
}

void CPagoraPrintDialog::DoDataExchange() {
  m_printerList = ::GetDlgItem(m_hWnd, kPrinterList);
  m_printWhat = ::GetDlgItem(m_hWnd, kPrintWhat);
  m_copiesBox = ::GetDlgItem(m_hWnd, kCopiesBox);
  m_layoutIcon = ::GetDlgItem(m_hWnd, kLayoutIcon);
  m_typeText = ::GetDlgItem(m_hWnd, kTypeText);
  m_commentText = ::GetDlgItem(m_hWnd, kCommentText);
  m_rangeBox = ::GetDlgItem(m_hWnd, kRangeBox);
  m_colorBox = ::GetDlgItem(m_hWnd, kColorBox);
}

BOOL CPagoraPrintDialog::OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  using Map = CCommandMap<CPagoraPrintDialog>;
  // Built on the first call and shared by all dialogs of this class, as it holds member pointers
  // and no instance. Commands it does not handle go on to CDialog.
  static const Map map{Map::Control(CBN_SELCHANGE, kPrinterList, &CPagoraPrintDialog::OnPrinterChanged),
                       Map::Control(CBN_SELCHANGE, kPrintWhat, &CPagoraPrintDialog::OnPrintWhatChanged),
                       Map::Control(BN_CLICKED, kAllPages, &CPagoraPrintDialog::OnAllPages),
                       Map::Control(BN_CLICKED, kPageRange, &CPagoraPrintDialog::OnPageRange),
                       Map::Control(BN_CLICKED, kProperties, &CPagoraPrintDialog::OnProperties),
                       Map::Control(BN_CLICKED, kColorBox, &CPagoraPrintDialog::OnColorClicked)};
  return map.Dispatch(this, id, code, extra, info) || CDialog::OnCommandMap(id, code, extra, info);
}

BOOL CPagoraPrintDialog::OnInitDialog() {
  // Must come first: filling the lists, the colour box and the layout icon all go through the
  // handles fetched here.
  DoDataExchange();
  if (IsGUILangRightToLeft()) {
    std::vector<int> ids;
    for (const CItemRow& row : kItems) ids.push_back(row.id);
    // The list is passed without a count, so a 0 ends it.
    ids.push_back(0);
    MirrorDialogLayout(m_hWnd, true, false, ids.data(), nullptr);
  }
  CDialog::OnInitDialog();
  SetWindowText(Tr("Print"));
  // Rows not listed in kTranslatedTexts are passed over: the push buttons get their texts from the
  // two layout calls below, and the empty rows are filled from the printer or by the user.
  for (const CItemRow& row : kItems) {
    for (int id : kTranslatedTexts)
      if (id == row.id) SetDlgItemText(id, Tr(row.text));
  }
  PlaceControlAfterText(m_hWnd, kPrinterList, kProperties, Tr("Properties"));
  LayoutDialogButtons(false, m_hWnd, IDOK, Tr("Print"), IDCANCEL, Tr("Cancel"), 0, QString(), 0, QString());
  // Comes after all captions are set, since a text set later would replace the caption together
  // with its mnemonic.
  AssignDialogMnemonics(m_hWnd, kMnemonicControls, static_cast<int>(std::size(kMnemonicControls)));

  FillPrinters();
  SetDlgItemText(kCopiesBox, QString::number(m_copies));

  // Starts at the last row, which serves both six pages and any number not in kLayouts: 2 gives
  // entry 1, while 3 matches nothing and stays at entry 3.
  int entry = 3;
  for (int i = 0; i < static_cast<int>(std::size(kLayouts)); ++i) {
    ::SendMessageW(m_printWhat, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::WStr(Tr(kLayouts[i].text))));
    if (kLayouts[i].pagesPerSheet == m_pagesPerSheet) entry = i;
  }
  // Any other number of pages a sheet becomes six.
  if (entry == 3) m_pagesPerSheet = 6;
  ::SendMessageW(m_printWhat, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);

  // CB_SETCURSEL sends no CBN_SELCHANGE, so both handlers are called by hand. The printer goes
  // first because it sets m_landscape, which the second uses to choose the icon.
  OnPrinterChanged();
  OnPrintWhatChanged();
  // CheckRadioButton sends no click, so OnAllPages does not run and the range box is disabled
  // directly.
  CheckRadioButton(kAllPages, kPageRange, kAllPages);
  ::EnableWindow(m_rangeBox, FALSE);
  return TRUE;
}

// Fills the list box and m_printers in step. The box is not sorted, so its row i is m_printers[i],
// and OnPrinterChanged relies on that.
void CPagoraPrintDialog::FillPrinters() {
  DWORD needed = 0, count = 0;
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  // The first call has no buffer and only reports the bytes needed; the second fills a buffer of
  // that size.
  EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  // If the second call fails, for instance because the list grew in between, the count becomes 0
  // and the list stays empty.
  if (needed == 0 || !EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &count)) count = 0;
  // The strings in these records point into the same buffer, so it has to stay alive and unchanged
  // through the loop.
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  const QString defaultName = GetDefaultPrinterName();
  int selected = -1;
  for (DWORD i = 0; i < count; ++i) {
    PrinterEntry entry{platform::QStr(printers[i].pPrinterName), platform::QStr(printers[i].pPortName),
                       platform::QStr(printers[i].pComment)};
    ::SendMessageW(m_printerList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::WStr(entry.name)));
    if (selected < 0 && !defaultName.isEmpty() && entry.name.compare(defaultName, Qt::CaseInsensitive) == 0)
      selected = static_cast<int>(i);
    m_printers.push_back(entry);
  }
  // With no default printer, or one not in the list, selected is still -1 and the first printer is
  // chosen.
  if (!m_printers.empty()) ::SendMessageW(m_printerList, CB_SETCURSEL, static_cast<WPARAM>(std::max(selected, 0)), 0);
}

// BM_SETCHECK raises no click, so setting the box here does not run OnColorClicked and leaves the
// device mode as it is.
void CPagoraPrintDialog::SetColorBox(bool ticked, bool enabled) {
  ::SendMessageW(m_colorBox, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
  ::EnableWindow(m_colorBox, enabled);
}

void CPagoraPrintDialog::OnPrinterChanged() {
  // Dropped before anything can fail, so the settings of the previous printer are never paired
  // with the new one; GetDevMode gives null until the new mode has been read.
  m_devMode.clear();
  const int selected = static_cast<int>(::SendMessageW(m_printerList, CB_GETCURSEL, 0, 0));
  if (selected < 0 || selected >= static_cast<int>(m_printers.size())) return;
  m_current = m_printers[static_cast<size_t>(selected)];
  HANDLE printer = nullptr;
  if (OpenPrinterW(platform::WStr(m_current.name), &printer, nullptr)) {
    const std::u16string name = platform::U16(m_current.name);
    // With mode 0 the call returns the bytes the driver needs. An error is negative and fails the
    // comparison below, so it never reaches the cast to size_t.
    const LONG size = DocumentPropertiesW(m_hWnd, printer, platform::WStr(m_current.name), nullptr, nullptr, 0);
    if (size > kSmallestDevMode) {
      // The driver's private data follows the public DEVMODEW, so the size comes from the driver
      // and not from sizeof: 1000 bytes reported make a buffer of 1100.
      std::vector<BYTE> mode(static_cast<size_t>(size) + kDevModeSlack, 0);
      if (DocumentPropertiesW(m_hWnd, printer, platform::WStr(m_current.name), reinterpret_cast<DEVMODEW*>(mode.data()),
                              nullptr, DM_OUT_BUFFER) < 0) {
        ::SendMessageW(m_printerList, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        // The driver gave no settings, so the printer counts as not chosen: the list shows no
        // selection and CurrentPrinter has an empty name.
        m_current = PrinterEntry();
      } else {
        m_devMode = std::move(mode);
      }
    }
    if (DEVMODEW* mode = GetDevMode()) {
      HDC dc = CreateDCW(nullptr, platform::WStr(m_current.name), nullptr, mode);
      // Without a device context the printer counts as one bit deep, that is, black and white.
      const int bits = dc ? GetDeviceCaps(dc, BITSPIXEL) : 1;
      if (dc) DeleteDC(dc);
      // The user may choose only when the driver supports the colour field and the device has more
      // than one bit a pixel. Otherwise the box is greyed and shows what the device does: 24 bits
      // without DM_COLOR gives a ticked, disabled box.
      if ((mode->dmFields & DM_COLOR) && bits > 1) {
        SetColorBox(mode->dmColor == DMCOLOR_COLOR, true);
      } else {
        SetColorBox(bits > 1, false);
      }
    }
    if (!GetDevMode()) ::SendMessageW(m_colorBox, BM_SETCHECK, BST_CHECKED, 0);
    ClosePrinter(printer);
  }
  UpdatePrinterInfo();
}

// Shows the current printer and works out the orientation. It runs after a change of printer and
// after the property sheet, the two places where the device mode can get another orientation.
void CPagoraPrintDialog::UpdatePrinterInfo() {
  ::SetWindowTextW(m_typeText, platform::WStr(m_current.name));
  ::SetWindowTextW(m_commentText, platform::WStr(m_current.comment));
  if (DEVMODEW* mode = GetDevMode()) {
    HDC dc = CreateDCW(nullptr, platform::WStr(m_current.name), nullptr, mode);
    if (dc) {
      // Measured on a context made with the device mode, so the orientation set there counts: 6600
      // by 5100 is landscape, equal sides are not. If no context can be made, the earlier value
      // stays.
      m_landscape = GetDeviceCaps(dc, HORZRES) > GetDeviceCaps(dc, VERTRES);
      DeleteDC(dc);
    }
  }
}

void CPagoraPrintDialog::OnPrintWhatChanged() {
  const int selected = static_cast<int>(::SendMessageW(m_printWhat, CB_GETCURSEL, 0, 0));
  WORD icon = kFallbackIcon;
  if (selected >= 0 && selected < static_cast<int>(std::size(kLayouts))) {
    const CLayout& layout = kLayouts[selected];
    m_pagesPerSheet = layout.pagesPerSheet;
    icon = m_landscape ? layout.landscapeIcon : layout.portraitIcon;
  }
  m_layoutIconId = icon;
  // Loaded without LR_SHARED, so the icon belongs to the dialog and has to be destroyed by it.
  auto image = static_cast<HICON>(
      LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(icon), IMAGE_ICON, kLayoutIconSize, kLayoutIconSize, 0));
  // The control hands back the icon it showed before, which is destroyed only now that the control
  // no longer uses it.
  auto previous =
      reinterpret_cast<HICON>(::SendMessageW(m_layoutIcon, STM_SETICON, reinterpret_cast<WPARAM>(image), 0));
  if (previous && previous != image) DestroyIcon(previous);
  m_icon = image;
}

// Writes only dmColor and not dmFields: the box is enabled for a device mode only when its
// DM_COLOR bit is already set. Without a device mode the click changes nothing there.
void CPagoraPrintDialog::OnColorClicked() {
  if (DEVMODEW* mode = GetDevMode())
    mode->dmColor = ::SendMessageW(m_colorBox, BM_GETCHECK, 0, 0) == BST_CHECKED ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
}

// Disabling keeps the typed text, so it is there again when Pages is chosen; OnOK ignores it while
// All is chosen.
void CPagoraPrintDialog::OnAllPages() { ::EnableWindow(m_rangeBox, FALSE); }
void CPagoraPrintDialog::OnPageRange() { ::EnableWindow(m_rangeBox, TRUE); }

void CPagoraPrintDialog::OnProperties() {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(platform::WStr(m_current.name), &printer, nullptr)) {
    ShowWarningMessageBox(m_hWnd, kCaption, Tr("Unable to open the printer."), Tr("OK"), HResultFromLastError());
    return;
  }
  DEVMODEW* mode = GetDevMode();
  DocumentPropertiesW(m_hWnd, printer, platform::WStr(m_current.name), mode, mode,
                      DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
  ClosePrinter(printer);
  // Reads the new orientation first, so that OnPrintWhatChanged below picks the icon that matches
  // it.
  UpdatePrinterInfo();
  if (mode) SetDlgItemText(kCopiesBox, QString::number(mode->dmCopies));
  OnPrintWhatChanged();
}

// Turns the controls into the values the caller reads. Returning before EndDialog is what keeps
// the dialog open after an invalid range.
void CPagoraPrintDialog::OnOK() {
  if (IsDlgButtonChecked(kPageRange) == BST_CHECKED) {
    m_pageRange = ControlText(m_rangeBox);
    // Used only to check the text against the page count; the flags are dropped, and the caller
    // gets the range as text.
    std::vector<bool> selection(static_cast<size_t>(std::max(m_pageCount, 0)), false);
    if (!ParsePageRangeList(m_pageRange, selection)) {
      ShowErrorMessageBox(m_hWnd, kCaption, Tr("The page range you specified is invalid."), Tr("OK"), 0);
      return;
    }
  } else {
    // All pages are given in the same form as a typed range: 12 pages become "1-12".
    m_pageRange = QStringLiteral("1-%1").arg(m_pageCount);
  }
  bool number = false;
  int copies = ControlText(m_copiesBox).trimmed().toInt(&number, 10);
  // Out of range does not mean the nearest limit: 250 becomes 1, not 100, as do 0 and an empty
  // box.
  if (!number || copies < 1 || copies > kMaxCopies) copies = 1;
  m_copies = copies;
  if (DEVMODEW* mode = GetDevMode()) mode->dmCopies = static_cast<short>(copies);
  EndDialog(IDOK);
}
