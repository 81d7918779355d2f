/*
 * Runs the transparent-background dialog on a small red picture and checks both the result path it
 * reports and the files it leaves. The fixture points the temp root at a folder of its own, and
 * Run either accepts the dialog or cancels it.
 */
#include "dialogs/convert_background_transparent_dlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "core/files/temp_files.h"
#include "platform/ui/script.h"
#include "support/environment.h"
#include "support/ui_test.h"

namespace {

class TransparencyDialogTest : public testing_support::UiTest {
 protected:
  void SetUp() override {
    m_temp = QString::fromStdString(testing_support::MakeTempFolder("transparency-temp"));
    SetTempRootFolder(CFolderPath(m_temp));
    // The source picture lives in a separate folder, so TempFiles lists what the dialog wrote and
    // not the input.
    const QString pictures = QString::fromStdString(testing_support::MakeTempFolder("transparency-pictures"));
    m_picture = pictures + u"/red.png"_qs;
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(m_picture));
  }
  void TearDown() override {
    // Replaces the root set in SetUp, which would otherwise stay in force for later tests.
    SetTempRootFolder(CFolderPath());
    UiTest::TearDown();
  }
  INT_PTR Run(CConvertBackgroundTransparentDlg& dialog, bool ok) {
    platform::ui::CUiScript script;
    script.Dialog([&](HWND) {
      if (ok) dialog.OnOK();
      // After OnOK has ended the dialog this value no longer counts: Run then gives IDOK, as the
      // tests expect.
      return static_cast<INT_PTR>(IDCANCEL);
    });
    return dialog.DoModal();
  }
  QStringList TempFiles() const { return QDir(m_temp).entryList(QDir::Files); }

  QString m_temp, m_picture;
};

TEST_F(TransparencyDialogTest, EachOkWritesItsOwnPng) {
  CConvertBackgroundTransparentDlg first(nullptr, CFilePath(m_picture), RGB(255, 255, 255));
  // Same picture and colour as the first dialog, so differing paths can't come from differing
  // input.
  CConvertBackgroundTransparentDlg second(nullptr, CFilePath(m_picture), RGB(255, 255, 255));
  EXPECT_EQ(Run(first, true), IDOK);
  EXPECT_EQ(Run(second, true), IDOK);
  ASSERT_FALSE(first.GetResultPath().IsEmpty());
  EXPECT_NE(first.GetResultPath().ToString(), second.GetResultPath().ToString());
  for (const CFilePath* path : {&first.GetResultPath(), &second.GetResultPath()}) {
    EXPECT_TRUE(path->ToString().startsWith(m_temp));
    EXPECT_TRUE(path->GetName().startsWith(u"PGRTemp"_qs));
    const QImage written(path->ToString(), "PNG");
    EXPECT_EQ(written.size(), QSize(40, 30));
  }
}

TEST_F(TransparencyDialogTest, CancelAndAnUnreadablePictureLeaveNoFile) {
  CConvertBackgroundTransparentDlg cancelled(nullptr, CFilePath(m_picture), 0);
  EXPECT_EQ(Run(cancelled, false), IDCANCEL);
  EXPECT_TRUE(cancelled.GetResultPath().IsEmpty());
  CConvertBackgroundTransparentDlg missing(nullptr, CFilePath(m_picture + u".gone"_qs), 0);
  // OK on an unreadable picture still returns IDOK, so a caller has to look at the result path to
  // learn whether a file was written.
  EXPECT_EQ(Run(missing, true), IDOK);
  EXPECT_TRUE(missing.GetResultPath().IsEmpty());
  EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u',').toStdString();
}

}  // namespace
