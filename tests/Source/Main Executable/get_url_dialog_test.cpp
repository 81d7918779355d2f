// The Insert Hyperlink dialog: which typed addresses close it and how they come back, and the
// web addresses dropped onto it from another program.
#include "Source/Main Executable/get_url_dialog.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include "platform/com/mime_data_object.h"
#include "platform/ui/script.h"

namespace {

using platform::ui::CUiRequest;
using platform::ui::CUiScript;

// One row of the address table: what is typed, whether OK closes the dialog, and what the caller
// then reads. A refused row expects an empty address.
struct CTypedCase {
  const char* name;
  QString typed;
  QString displayName;
  bool accepted;
  QString address;  // what the caller reads after OK
};

// Types the texts, presses OK, and when the dialog stays open (a warning) cancels it.
INT_PTR RunTyped(const CTypedCase& c, CGetURLDialog& dialog, CUiScript& script) {
  // The script hands out its answers in order: this handler gets the hyperlink dialog, and the one
  // queued after it gets the warning. Both must be queued before DoModal, which blocks until the
  // dialog closes.
  script.Dialog([&](HWND window) -> INT_PTR {
    SetDlgItemTextW(window, CGetURLDialog::kHyperlinkId, reinterpret_cast<LPCWSTR>(c.typed.utf16()));
    SetDlgItemTextW(window, CGetURLDialog::kDisplayNameId, reinterpret_cast<LPCWSTR>(c.displayName.utf16()));
    // The message is sent, not posted, so validation and any warning box run to their end inside
    // this call. IDCANCEL below matters only if OK left the dialog open.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return IDCANCEL;
  });
  // The warning is a box of the program's own, a dialog to the script.
  script.Dialog(IDOK);
  return dialog.DoModal();
}

TEST(GetUrlDialog, AcceptsOnlyAddressesTheNormaliserTakes) {
  const CTypedCase cases[] = {
      {"empty", "", "", false, ""},
      {"blanks", "   ", "", false, ""},
      {"www without a scheme", "www.example.org", "", true, "http://www.example.org"},
      {"full address, name kept", "https://example.org/a", "Example", true, "https://example.org/a"},
      {"surrounding blanks trimmed", "  http://example.org  ", "", true, "http://example.org"},
  };
  // Script and dialog are made afresh for each row, so no leftover answer or text reaches the next
  // one.
  for (const CTypedCase& c : cases) {
    SCOPED_TRACE(c.name);
    CUiScript script;
    CGetURLDialog dialog;
    const INT_PTR result = RunTyped(c, dialog, script);
    EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
    EXPECT_EQ(dialog.Address(), c.address);
    EXPECT_EQ(dialog.DisplayName(), c.accepted ? c.displayName : QString());
    // The warning is shown exactly when the address is refused, with the program's caption.
    int warnings = 0;
    // The hyperlink dialog is itself a request of the script, so warnings are told apart by their
    // caption and not by the number of requests.
    for (const CUiRequest& request : script.Requests())
      warnings += request.caption == "KAVRA Pagora Interactive Viewer";
    EXPECT_EQ(warnings, c.accepted ? 0 : 1);
  }
}

TEST(GetUrlDialog, DisplayNameIsLimitedTo100Characters) {
  CUiScript script;
  CGetURLDialog dialog;
  const CTypedCase c{"long name", "www.example.org", QString(150, u'n'), true, "http://www.example.org"};
  script.Dialog([&](HWND window) -> INT_PTR {
    SetDlgItemTextW(window, CGetURLDialog::kHyperlinkId, reinterpret_cast<LPCWSTR>(c.typed.utf16()));
    // The limit is read back from the control because it restrains typing only; text set by a
    // program may be longer.
    EXPECT_EQ(SendDlgItemMessageW(window, CGetURLDialog::kDisplayNameId, EM_GETLIMITTEXT, 0, 0), 100);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return IDCANCEL;
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.Address(), c.address);
}

// Mime data as a browser drags it, or a file manager.
std::unique_ptr<QMimeData> Dragged(const QList<QUrl>& urls) {
  // The caller owns the mime data. The data object below gets just the raw pointer, so the
  // unique_ptr is kept until that object has been released.
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  return data;
}

// Plays a drag by hand in the order OLE uses, enter, over, drop, first with a file and then with a
// web address. It runs inside the open dialog because the target writes to its controls.
TEST(GetUrlDialog, DroppedWebAddressFillsTheHyperlinkBoxFilesAreRefused) {
  CUiScript script;
  CGetURLDialog dialog;
  script.Dialog([&](HWND window) -> INT_PTR {
    SetDlgItemTextW(window, CGetURLDialog::kDisplayNameId, u"kept");
    CURLDropTarget& target = dialog.DropTarget();
    const POINTL point{10, 10};

    const auto files = Dragged({QUrl::fromLocalFile("/tmp/a.txt")});
    CMimeDataObject* fileData = new CMimeDataObject(files.get());
    // The effect is both input and output. It is set to copy before the enter and over calls, so a
    // result of none must come from the target.
    DWORD effect = DROPEFFECT_COPY;
    target.DragEnter(fileData, 0, point, &effect);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    effect = DROPEFFECT_COPY;
    target.DragOver(0, point, &effect);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    target.Drop(fileData, 0, point, &effect);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    // Gives up the reference the object was created with.
    fileData->Release();

    const auto web = Dragged({QUrl("https://example.org/page")});
    CMimeDataObject* webData = new CMimeDataObject(web.get());
    effect = DROPEFFECT_COPY;
    target.DragEnter(webData, 0, point, &effect);
    // Entering reports none even for a web address; acceptance shows first in DragOver, so the
    // target must get both calls.
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    effect = DROPEFFECT_COPY;
    target.DragOver(0, point, &effect);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    target.Drop(webData, 0, point, &effect);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    webData->Release();

    // The box is read while the dialog still exists. The drop has to leave the display name alone
    // and move the focus to the hyperlink box.
    WCHAR text[200] = {};
    GetDlgItemTextW(window, CGetURLDialog::kHyperlinkId, text, 200);
    EXPECT_EQ(QString::fromUtf16(text), "https://example.org/page");
    EXPECT_EQ(GetFocus(), GetDlgItem(window, CGetURLDialog::kHyperlinkId));
    // The dropped address then passes the same OK check as a typed one.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return IDCANCEL;
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.Address(), "https://example.org/page");
  EXPECT_EQ(dialog.DisplayName(), "kept");
}

}  // namespace
