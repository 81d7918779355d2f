/*
 * Runs the layer's dialogs, message boxes and common dialogs with no person at the screen. Two
 * template builders supply the dialogs, which the tests serialise, create directly as modeless
 * windows, or run modally. For a modal run a CUiScript is filled first: a box that opens takes the
 * next queued answer, which is a plain value or a function that works the open window, and the
 * script records the request for later checks. An answer must therefore be queued before the call
 * that opens its box.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <string>

#include "platform/ui/app.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/pump.h"
#include "platform/ui/script.h"
#include "platform/win/display_facts.h"
#include "platform/win/resources.h"
#include "support/ui_test.h"

namespace {

using platform::ui::CDialogItem;
using platform::ui::CDialogTemplate;
using platform::ui::CUiScript;
using testing_support::CRecordingWnd;
using testing_support::SendKey;
using testing_support::WidgetOf;

constexpr WORD kStatic = 1440;
constexpr WORD kProgress = 1441;
constexpr WORD kEdit = 1000;

// A progress dialog: a caption line over a bar, in an 8-point "MS Shell Dlg".
CDialogTemplate ProgressTemplate() {
  CDialogTemplate t;
  // DS_SETFONT tells a reader of the serialised template that a point size and a face name are
  // present; without it the format has no place for them.
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.cx = 229;
  t.cy = 58;
  t.caption = u"Progress";
  t.fontFace = u"MS Shell Dlg";
  t.pointSize = 8;
  // The round-trip test reads the items by position, so the caption line must stay items[0] and
  // the bar items[1].
  t.items.push_back(CDialogItem{kStatic, u"STATIC", u"Working...", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 10, 7, 200, 13});
  t.items.push_back(CDialogItem{kProgress, u"msctls_progress32", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 9, 22, 211, 14});
  return t;
}

// A dialog with an edit box, OK and Cancel.
CDialogTemplate EditTemplate() {
  // x and y are left unset, and the centring test depends on that to have a template without a
  // place of its own.
  CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
  t.cx = 150;
  t.cy = 60;
  t.caption = u"Name";
  t.fontFace = u"MS Shell Dlg";
  // The order of the items is the tab order: edit, OK, Cancel. The modeless test relies on it for
  // the first focus and for stepping both ways.
  t.items.push_back(CDialogItem{kEdit, u"EDIT", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 7, 7, 136, 14});
  t.items.push_back(CDialogItem{IDOK, u"BUTTON", u"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 39, 39, 50, 14});
  t.items.push_back(CDialogItem{IDCANCEL, u"BUTTON", u"Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 93, 39, 50, 14});
  return t;
}

class Dialogs : public testing_support::UiTest {};

TEST_F(Dialogs, TemplatesSurviveTheirBytes) {
  CDialogTemplate t = ProgressTemplate();
  QByteArray bytes = t.Serialize();
  auto back = CDialogTemplate::Parse(bytes.constData(), static_cast<size_t>(bytes.size()));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->caption, u"Progress");
  EXPECT_EQ(back->fontFace, u"MS Shell Dlg");
  EXPECT_EQ(back->pointSize, 8);
  ASSERT_EQ(back->items.size(), 2u);
  EXPECT_EQ(back->items[1].className, u"msctls_progress32");
  EXPECT_EQ(back->items[1].id, kProgress);
  EXPECT_EQ(back->items[1].cx, 211);
  EXPECT_EQ(back->items[0].text, u"Working...");
  // Ten bytes end inside the fixed header, which takes 18 bytes even in its plain form, so Parse
  // must give an empty optional and not a half-filled template.
  EXPECT_FALSE(CDialogTemplate::Parse(bytes.constData(), 10).has_value()) << "cut short";
}

TEST_F(Dialogs, DialogUnitsBecomePixelsWithTheDialogsFont) {
  CDialog dialog(ProgressTemplate());
  ASSERT_TRUE(dialog.CreateIndirect(ProgressTemplate()));
  // The rule: a horizontal unit is a quarter of the average character width, a vertical unit an
  // eighth of the character height, of the dialog's font (8 points at 96 dots per inch).
  HFONT font = reinterpret_cast<HFONT>(dialog.SendMessage(WM_GETFONT));
  ASSERT_NE(font, nullptr);
  LOGFONTW lf;
  ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
  // 8 points at 96 dots per inch are 8 * 96 / 72 = 10.67, rounded to 11. The minus sign means
  // character height without internal leading.
  EXPECT_EQ(lf.lfHeight, -11);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE letters;
  GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The width of 52 letters over 26 is twice the average, so adding 1 before halving rounds it:
  // 338 pixels give 13, then 14 / 2 = 7 for an average of 6.5.
  const int baseX = (letters.cx / 26 + 1) / 2, baseY = tm.tmHeight;
  SIZE base = platform::ui::DialogBaseUnits(font);
  EXPECT_EQ(base.cx, baseX);
  EXPECT_EQ(base.cy, baseY);

  auto placeOf = [&](WORD id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  RECT bar = placeOf(kProgress);
  EXPECT_EQ(bar.left, MulDiv(9, baseX, 4));
  EXPECT_EQ(bar.top, MulDiv(22, baseY, 8));
  // The edge is scaled as a whole, not as left plus a scaled width. With baseX 6 it is 220 * 6 / 4
  // = 330, while rounding 9 and 211 apart would give 14 + 317 = 331.
  EXPECT_EQ(bar.right, MulDiv(9 + 211, baseX, 4));
  EXPECT_EQ(bar.bottom, MulDiv(22 + 14, baseY, 8));
  RECT text = placeOf(kStatic);
  EXPECT_EQ(text.left, MulDiv(10, baseX, 4));
  EXPECT_EQ(text.bottom, MulDiv(7 + 13, baseY, 8));
  RECT client;
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, MulDiv(229, baseX, 4));
  EXPECT_EQ(client.bottom, MulDiv(58, baseY, 8));
  RECT units{9, 22, 220, 36};
  ASSERT_TRUE(MapDialogRect(dialog, &units));
  EXPECT_EQ(units.right, bar.right);
  EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dialog, kProgress)), kProgress) << "control ids are kept";
  WCHAR cls[32];
  GetClassNameW(GetDlgItem(dialog, kProgress), cls, 32);
  EXPECT_EQ(std::u16string(cls), u"msctls_progress32");
  dialog.DestroyWindow();
}

// The edit dialog; OnOK keeps the text.
class CNameDialog : public CDialog {
 public:
  CNameDialog() : CDialog(EditTemplate()) {}
  QString name;
  bool initialised = false;

 protected:
  // Puts "first" in the edit box. OnOK finds that text if nobody types, and the modeless test uses
  // it to tell that OnOK ran.
  BOOL OnInitDialog() override {
    initialised = true;
    SetDlgItemText(kEdit, QStringLiteral("first"));
    return CDialog::OnInitDialog();
  }
  void OnOK() override {
    // The text is read before the base class is called, because that call ends the dialog.
    name = GetDlgItemText(kEdit);
    CDialog::OnOK();
  }
};

TEST_F(Dialogs, ModalDialogsTakeTheirAnswersFromTheScript) {
  CUiScript script;
  script.Dialog([](HWND dialog) {
    // The script works the dialog as a person would: types and presses OK.
    SetDlgItemTextW(dialog, kEdit, u"typed");
    // The message a clicked button sends its parent: id in the low word, BN_CLICKED in the high
    // word, the button's handle in lParam. It leads to CNameDialog::OnOK.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    // Differs from IDOK so that DoModal's result shows which one counted, the dialog's own end or
    // the script's answer.
    return static_cast<INT_PTR>(IDCANCEL);
  });
  script.Dialog(IDCANCEL);
  CNameDialog first;
  EXPECT_EQ(first.DoModal(), IDOK) << "the dialog ended itself before the answer";
  EXPECT_TRUE(first.initialised);
  EXPECT_EQ(first.name, QStringLiteral("typed"));
  EXPECT_EQ(first.m_hWnd, nullptr) << "gone after the run";
  CNameDialog second;
  EXPECT_EQ(second.DoModal(), IDCANCEL);
  EXPECT_TRUE(second.name.isEmpty());
  // Both answers are used up by now. This run falls back to IDCANCEL and is counted by Unanswered,
  // yet it still appears in Requests.
  CNameDialog third;
  EXPECT_EQ(third.DoModal(), IDCANCEL) << "no answer left: cancelled";
  EXPECT_EQ(script.Unanswered(), 1);
  ASSERT_EQ(script.Requests().size(), 3u);
  EXPECT_EQ(script.Requests()[0].caption, QStringLiteral("Name"));
}

// A dialog that places itself while it initialises.
class CPlacedDialog : public CDialog {
 public:
  CPlacedDialog(const CDialogTemplate& t, CWnd* owner) : CDialog(t, owner) {}

 protected:
  BOOL OnInitDialog() override {
    SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
  }
};

TEST_F(Dialogs, AModalDialogOpensCentredOnItsOwnerUnlessPlaced) {
  CRecordingWnd owner;
  ASSERT_TRUE(owner.CreateTopLevel(RECT{200, 100, 800, 500}, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  RECT ownerRect{};
  GetWindowRect(owner, &ownerRect);
  CUiScript script;
  RECT seen{};
  // Measures while the dialog is open, since its window is gone after DoModal. Each run overwrites
  // seen, so checks must follow their own run.
  const auto look = [&seen](HWND dialog) {
    GetWindowRect(dialog, &seen);
    return static_cast<INT_PTR>(IDCANCEL);
  };
  script.Dialog(look);
  CDialog centred(EditTemplate(), CWnd::FromHandle(owner));
  centred.DoModal();
  const LONG width = seen.right - seen.left, height = seen.bottom - seen.top;
  // Half the spare space goes on each side: an owner from 200 to 800 and a dialog 240 wide give
  // 200 + (600 - 240) / 2 = 380.
  EXPECT_EQ(seen.left, ownerRect.left + (ownerRect.right - ownerRect.left - width) / 2);
  EXPECT_EQ(seen.top, ownerRect.top + (ownerRect.bottom - ownerRect.top - height) / 2);

  // A template with a place of its own, and a dialog that moved itself, stay where they were put.
  CDialogTemplate placed = EditTemplate();
  placed.x = 10;
  placed.y = 10;
  script.Dialog(look);
  CDialog atItsPlace(placed, CWnd::FromHandle(owner));
  atItsPlace.DoModal();
  EXPECT_NE(seen.left, ownerRect.left + (ownerRect.right - ownerRect.left - width) / 2);
  script.Dialog(look);
  CPlacedDialog moved(EditTemplate(), CWnd::FromHandle(owner));
  moved.DoModal();
  EXPECT_EQ(seen.left, 40);
  EXPECT_EQ(seen.top, 30);
  owner.DestroyWindow();
}

// TRUE for WM_INITDIALOG lets the system set the first focus; 0 leaves other messages to the
// default handling. Nothing here ends the box, so its result comes from the script.
INT_PTR QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// While a modal box runs, clicks and keys on the window behind it reach nothing; afterwards they
// do again. A box with no owner holds back the main window (the recovery question at start-up).
TEST_F(Dialogs, AModalBoxKeepsInputFromTheWindowBehindIt) {
  CWinApp app("Modal Test Viewer");
  CRecordingWnd frame;
  ASSERT_TRUE(frame.CreateTopLevel());
  CRecordingWnd page;
  ASSERT_TRUE(page.CreateChild(&frame, RECT{10, 10, 300, 200}, 1));
  frame.ShowWindow(SW_SHOW);
  // In the first pass below the owner is null, and this is the window the box then disables.
  app.m_pMainWnd = &frame;
  const std::vector<UINT> input{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_CHAR, WM_MOUSEWHEEL};
  auto poke = [&] {
    QWidget* widget = WidgetOf(page.m_hWnd);
    testing_support::Click(widget, QPoint(40, 40));
    SendKey(widget, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    testing_support::SendWheel(widget, QPoint(40, 40), 120);
  };
  const QByteArray box = EditTemplate().Serialize();
  for (HWND owner : {static_cast<HWND>(nullptr), page.m_hWnd}) {
    SCOPED_TRACE(owner ? "owned by the page" : "without an owner");
    // The log has to be empty again here: the first pass leaves a click and a character in it, and
    // the second expects none while its box is open.
    page.Watch(input);
    bool enabledDuring = true;
    CUiScript script;
    script.Dialog([&](HWND) {
      enabledDuring = frame.IsWindowEnabled() != FALSE;
      poke();
      // Delivers whatever input was queued while the box is still open, so that a late message
      // cannot slip past the check.
      platform::ui::PumpWaitingMessages();
      return static_cast<INT_PTR>(IDOK);
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(box.constData()), owner,
                                      &QuietDialogProc, 0),
              IDOK);
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(page.log.empty()) << page.log.size() << " input messages reached the page behind the box";
    EXPECT_TRUE(frame.IsWindowEnabled());
    poke();
    EXPECT_EQ(page.Count(WM_LBUTTONDOWN), 1u) << "the page takes clicks again once the box is gone";
    EXPECT_EQ(page.Count(WM_CHAR), 1u);
  }
  // frame was declared after app and so is destroyed before it; the pointer must not outlast the
  // window.
  app.m_pMainWnd = nullptr;
}

TEST_F(Dialogs, EnterPressesTheDefaultButtonAndEscCancelsInModelessDialogs) {
  CNameDialog dialog;
  ASSERT_TRUE(dialog.CreateIndirect(EditTemplate()));
  EXPECT_TRUE(dialog.initialised);
  // GetDefID packs two answers: the default button's id in the low word and DC_HASDEFID in the
  // high word.
  EXPECT_EQ(LOWORD(dialog.GetDefID()), IDOK);
  EXPECT_EQ(HIWORD(dialog.GetDefID()), DC_HASDEFID);
  HWND edit = GetDlgItem(dialog, kEdit);
  EXPECT_EQ(GetFocus(), edit) << "the first tab stop has the focus";
  EXPECT_EQ(GetNextDlgTabItem(dialog, edit, FALSE), GetDlgItem(dialog, IDOK));
  EXPECT_EQ(GetNextDlgTabItem(dialog, edit, TRUE), GetDlgItem(dialog, IDCANCEL)) << "backwards wraps";
  MSG enter{edit, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessageW(dialog, &enter));
  EXPECT_EQ(dialog.name, QStringLiteral("first")) << "OnOK ran";
  MSG letter{edit, WM_KEYDOWN, 'A', 0, 0, {}};
  EXPECT_FALSE(IsDialogMessageW(dialog, &letter)) << "other keys are the control's";
  // OnOK may have ended the dialog already, so the window is destroyed only if a handle is left.
  if (dialog.m_hWnd) dialog.DestroyWindow();
}

TEST_F(Dialogs, DialogResourcesAreFoundByNumber) {
  platform::RegisterResource(GetModuleHandleW(nullptr), RT_DIALOG, MAKEINTRESOURCEW(623), ProgressTemplate().Serialize());
  CUiScript script;
  script.Dialog([](HWND dialog) {
    EXPECT_NE(GetDlgItem(dialog, kProgress), nullptr);
    return static_cast<INT_PTR>(7);
  });
  CDialog dialog(623);
  EXPECT_EQ(dialog.DoModal(), 7);
  // A dialog that opened with no answer queued would give IDCANCEL, so -1 shows that this one
  // never opened.
  CDialog missing(624);
  EXPECT_EQ(missing.DoModal(), -1) << "no such template";
}

// A name saved without an extension takes the extension of the type chosen in the dialog, as
// the system's dialog gives it; a type of every file, or none, takes the default extension.
TEST_F(Dialogs, ABareSavedNameTakesTheChosenTypesExtension) {
  // Labels and patterns alternate between bars, a double bar ends the list, and types count from
  // 1. Type 2 has two patterns, of which the first, *.vqk, supplies the extension.
  const LPCWSTR kTypes = u"Lessons (*.pagora)|*.pagora|Old lessons (*.vqk)|*.vqk;*.vqt|All files (*.*)|*.*||";
  const struct {
    // Null turns the completion off: the last case keeps /tmp/lesson although type 2 has an
    // extension of its own.
    LPCWSTR defaultExtension;
    DWORD type;
    const char* chosen;
    const char* saved;
  } cases[] = {
      {u"pagora", 1, "/tmp/lesson", "/tmp/lesson.pagora"}, {u"pagora", 2, "/tmp/lesson", "/tmp/lesson.vqk"},
      {u"pagora", 3, "/tmp/lesson", "/tmp/lesson.pagora"}, {u"pagora", 2, "/tmp/lesson.txt", "/tmp/lesson.txt"},
      {nullptr, 2, "/tmp/lesson", "/tmp/lesson"},
  };
  for (const auto& c : cases) {
    CUiScript script;
    script.SaveFile(QString::fromLatin1(c.chosen));
    CFileDialog save(FALSE, c.defaultExtension, nullptr, OFN_OVERWRITEPROMPT, kTypes, nullptr);
    save.m_ofn.nFilterIndex = c.type;
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName().toStdString(), c.saved) << c.type;
  }
}

TEST_F(Dialogs, MessageBoxesAndCommonDialogsAreScripted) {
  CRecordingWnd owner;
  ASSERT_TRUE(owner.CreateTopLevel());
  CUiScript script;
  // The answers are queued in the order in which the boxes open below. std::nullopt is a cancelled
  // save and goes to the second save dialog.
  script.MessageBox(IDNO)
      .OpenFile({QStringLiteral("/tmp/a.ppt"), QStringLiteral("/tmp/b.ppt")})
      .SaveFile(QStringLiteral("/tmp/out.pdf"))
      .SaveFile(std::nullopt)
      .Color(RGB(1, 2, 3))
      .Folder(QStringLiteral("/tmp/pictures"));
  EXPECT_EQ(MessageBoxW(owner, u"Save changes?", u"Board", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(script.Requests()[0].text, QStringLiteral("Save changes?"));
  EXPECT_EQ(script.Requests()[0].type, MB_YESNO | MB_ICONQUESTION);

  WCHAR files[256] = {};
  OPENFILENAMEW ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = u"Presentations\0*.ppt\0\0";
  ofn.lpstrFile = files;
  ofn.nMaxFile = 256;
  ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST;
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  // The folder, then each name, each ending in a null, then a null.
  std::u16string folder(files);
  EXPECT_EQ(folder, u"/tmp");
  std::u16string firstName(files + folder.size() + 1);
  EXPECT_EQ(firstName, u"a.ppt");
  // The buffer holds /tmp, a.ppt and b.ppt, starting at 0, at 4 + 1 = 5 and at 5 + 5 + 1 = 11.
  EXPECT_EQ(std::u16string(files + folder.size() + 1 + firstName.size() + 1), u"b.ppt");

  CFileDialog save(FALSE, u"pdf", nullptr, OFN_OVERWRITEPROMPT, u"PDF files (*.pdf)|*.pdf||", nullptr);
  ASSERT_EQ(save.DoModal(), IDOK);
  EXPECT_EQ(save.GetPathName(), QStringLiteral("/tmp/out.pdf"));
  EXPECT_EQ(save.GetFileName(), QStringLiteral("out.pdf"));
  EXPECT_EQ(save.GetFileExt(), QStringLiteral("pdf"));
  CFileDialog cancelled(FALSE);
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);

  COLORREF custom[16] = {};
  CHOOSECOLORW cc;
  cc.hwndOwner = owner;
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  ASSERT_TRUE(ChooseColorW(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));

  WCHAR name[MAX_PATH] = {};
  BROWSEINFOW bi;
  bi.hwndOwner = owner;
  bi.pszDisplayName = name;
  bi.lpszTitle = u"Pick a folder";
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  // The returned item list belongs to the caller, who frees it with ILFree after reading the path
  // from it.
  PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&bi);
  ASSERT_NE(list, nullptr);
  WCHAR path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListW(list, path));
  EXPECT_EQ(std::u16string(path), u"/tmp/pictures");
  EXPECT_EQ(std::u16string(name), u"pictures");
  ILFree(list);
  // Together these say that no queued answer was left over and that no box opened without one.
  EXPECT_EQ(script.Unused(), 0u);
  EXPECT_EQ(script.Unanswered(), 0);
  owner.DestroyWindow();
}

}  // namespace
