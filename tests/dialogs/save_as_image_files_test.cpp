/*
 * Runs the image export dialog modally and plays the user through a script. The script's callback
 * runs inside DoModal, where it reads the lists, sets the folder and presses OK, and the getters
 * are checked after the dialog has closed. Each test starts from a temporary folder of its own.
 */
#include "dialogs/save_as_image_files.h"

#include <gtest/gtest.h>

#include <QDir>

#include "platform/ui/controls/combo_box.h"
#include "platform/ui/script.h"
#include "support/environment.h"
#include "support/ui_test.h"

namespace {

class SaveAsImageFilesTest : public testing_support::UiTest {
 protected:
  void SetUp() override { m_folder = QString::fromStdString(testing_support::MakeTempFolder("image-export")); }
  // Asks the list inside the dialog for its text, so it works only while the dialog window exists,
  // that is, from within the script's callback.
  static QString Selected(CSaveAsImageFiles& d, UINT id) {
    const int list = static_cast<int>(id);
    const auto entry = static_cast<WPARAM>(::SendDlgItemMessageW(d, list, CB_GETCURSEL, 0, 0));
    char16_t text[64] = {};
    ::SendDlgItemMessageW(d, list, CB_GETLBTEXT, entry, reinterpret_cast<LPARAM>(text));
    return QString::fromUtf16(text);
  }
  QString m_folder;
};

// An unknown type falls back to .png and case is ignored, while a size without a preset, such as
// 640, becomes 800.
TEST_F(SaveAsImageFilesTest, PresetsFollowTheInitialValues) {
  struct Case {
    QString type;
    int size;
    QString shownType, shownSize;
    int resultSize;
  } cases[] = {{u".jpeg"_qs, 400, u".jpeg"_qs, u"Small (400x300)"_qs, 400},
               {u".xyz"_qs, 640, u".png"_qs, u"Regular (800x600)"_qs, 800},
               {u".GIF"_qs, 1024, u".gif"_qs, u"Large (1024x768)"_qs, 1024},
               {u".bmp"_qs, 200, u".bmp"_qs, u"Tiny (200x150)"_qs, 200}};
  for (const Case& c : cases) {
    CSaveAsImageFiles dialog(c.type, c.size, CFilePath(m_folder));
    platform::ui::CUiScript script;
    script.Dialog([&](HWND) {
      EXPECT_EQ(Selected(dialog, CSaveAsImageFiles::kTypeListId), c.shownType) << c.type.toStdString();
      EXPECT_EQ(Selected(dialog, CSaveAsImageFiles::kSizeListId), c.shownSize) << c.size;
      EXPECT_EQ(dialog.GetDlgItemText(CSaveAsImageFiles::kFolderId), m_folder);
      dialog.OnOK();  // an existing folder: done at once
      return static_cast<INT_PTR>(IDCANCEL);
    });
    // IDOK comes from OnOK, which has already ended the dialog; the callback's IDCANCEL does not
    // replace it.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetImageType(), c.shownType);
    EXPECT_EQ(dialog.GetImageSize(), c.resultSize);
    EXPECT_EQ(script.Unanswered(), 0);
  }
}

TEST_F(SaveAsImageFilesTest, AMissingFolderIsCreatedOnlyWhenTheUserAgrees) {
  const QString missing = m_folder + u"/a/b"_qs;
  CSaveAsImageFiles dialog(u".png"_qs, 800, CFilePath(m_folder));
  platform::ui::CUiScript script;
  script
      .Dialog([&](HWND) {
        dialog.SetDlgItemText(CSaveAsImageFiles::kFolderId, missing);
        dialog.OnOK();  // No: still open, nothing made
        EXPECT_FALSE(QDir(missing).exists());
        dialog.OnOK();  // Yes: made with its parents
        return static_cast<INT_PTR>(IDCANCEL);
      })
      .Dialog(7)
      .Dialog(6);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(QDir(missing).exists());
  // Both sides are made canonical so that differing spellings of one path compare equal.
  EXPECT_EQ(QDir(dialog.GetFolder().ToString()).canonicalPath(), QDir(missing).canonicalPath());
  // Both queued answers were used: the first OnOK took the 7 (IDNO) and the second the 6 (IDYES).
  EXPECT_EQ(script.Unused(), 0u);
}

}  // namespace
