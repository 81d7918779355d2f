/*
 * Drives the scanner classes from end to end against SANE's test backend, so no hardware is
 * needed. Messages move an acquisition up through the numbered TWAIN states to the transfer and
 * down again; a recording subclass notes each state and can stop in mid-transfer. The later tests
 * follow a scan into a bitmap file, then onto a document page and through the insert dialog. The
 * selected source is shared between the scanner objects, so tests choose one before scanning.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "annotations/annotation.h"
#include "document/interfaces/temp_file_manager.h"
#include "document/page_controller.h"
#include "document/pagora_document.h"
#include "exchange/insert_data_dialog.h"
#include "exchange/my_twain.h"
#include "fakes/document_parent_fake.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/script.h"
#include "platform/win/global_memory.h"

namespace {

// SANE's own test backend, and only it, configured in a folder of the test's own.
class SaneTestDevices : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static, so that the folder lasts beyond this function: the tests run after it returns and
    // SANE still has to find its files there.
    static QTemporaryDir config;
    QFile dll(config.filePath(QStringLiteral("dll.conf")));
    ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
    dll.write("test\n");
    dll.close();
    QFile test(config.filePath(QStringLiteral("test.conf")));
    ASSERT_TRUE(test.open(QIODevice::WriteOnly));
    test.write("number_of_devices 2\n");
    test.close();
    qputenv("SANE_CONFIG_DIR", config.path().toLocal8Bit());
  }
};

// Records the states it passes and the images it gets.
class CRecordingTwain final : public CTwain {
 public:
  void OnStateChange(int state) override { states.push_back(state); }
  void OnImage(HGLOBAL dib) override {
    if (dib) ++images;
    // The base is still called, so counting does not change what happens to the image.
    CTwain::OnImage(dib);
  }
  void OnTransferReady() override {
    if (holdTransfer) {
      TW_HANDLE dib = nullptr;
      // Fetches the image but leaves out the rest of the base's handling, so the transfer is never
      // ended and the session stays in state 7.
      CallSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
      held = dib;
    } else {
      CTwain::OnTransferReady();
    }
  }
  std::vector<int> states;
  int images = 0;
  bool holdTransfer = false;
  HGLOBAL held = nullptr;
};

TEST_F(SaneTestDevices, TheSourcesAreListedAndAnOutOfRangeIndexSelectsNothing) {
  CMyTwain twain;
  ASSERT_TRUE(twain.IsTwainAvailable());
  EXPECT_FALSE(twain.HasError());
  ASSERT_EQ(twain.GetSourceCount(), 2);
  EXPECT_EQ(twain.GetSourceName(0), u"test:0");
  EXPECT_EQ(twain.GetSourceName(1), u"test:1");
  EXPECT_EQ(twain.GetDefaultSourceIndex(), 0);
  EXPECT_EQ(twain.GetState(), 2);  // the manager stays loaded, closed

  twain.SelectSourceByIndex(1);
  EXPECT_TRUE(twain.GetSourceName(2).isEmpty());
  EXPECT_TRUE(twain.GetSourceName(-1).isEmpty());
  // Index 2 is one past the end of two sources, so the earlier choice of "test:1" must stand.
  twain.SelectSourceByIndex(2);
  EXPECT_STREQ(CTwain::CurrentSource().ProductName, "test:1");
}

TEST_F(SaneTestDevices, AnAcquisitionWalksUpToTransferringAndBackAndTheSourceClosesItself) {
  CRecordingTwain twain;
  CMyTwain sources;
  // Selected on a different object: the current source is static in CTwain, so the choice also
  // holds for the recording one.
  sources.SelectSourceByIndex(0);
  ASSERT_TRUE(twain.Acquire(nullptr));
  EXPECT_EQ(twain.images, 1);
  // After the one image no transfer is pending, so the way down goes from 7 straight to 5 and
  // passes over 6.
  EXPECT_EQ(twain.states, (std::vector<int>{2, 3, 4, 5, 6, 7, 5, 4, 3, 2, 1}));
}

TEST_F(SaneTestDevices, DroppingFromTransferringEndsTheTransferAndStepsDownToNothing) {
  CRecordingTwain twain;
  twain.holdTransfer = true;
  ASSERT_TRUE(twain.BeginAcquire(nullptr));
  MSG message;
  while (twain.GetState() < 7 && GetMessageW(&message, nullptr, 0, 0)) twain.ProcessEvent(&message);
  ASSERT_EQ(twain.GetState(), 7);
  // Forgets the way up, so that only the steps made by DropToState are compared.
  twain.states.clear();
  EXPECT_TRUE(twain.DropToState(1));
  EXPECT_EQ(twain.states, (std::vector<int>{5, 4, 3, 2, 1}));
  // An image from a native transfer belongs to the application, and here the test holds it in
  // place of CTwain.
  GlobalFree(twain.held);
  // The source's request to be closed is still queued; it must find the source gone.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) EXPECT_FALSE(twain.ProcessEvent(&message));
}

// The test device starts at a resolution that gives one pixel; 50 dpi gives its 80 x 100 mm.
class CFiftyDpiTwain final : public CMyTwain {
 public:
  bool Negotiate() override { return SetResolution(50); }
};

TEST_F(SaneTestDevices, AScanFromTheTestDeviceIsInsertedAsAPicture) {
  CFiftyDpiTwain twain;
  twain.SelectSourceByIndex(0);
  twain.Acquire();
  EXPECT_FALSE(twain.HasError());
  EXPECT_FALSE(twain.IsBusy());
  ASSERT_EQ(twain.GetAcquiredFiles().size(), 1u);
  const QString file = twain.GetAcquiredFiles()[0];
  EXPECT_TRUE(file.endsWith(u".bmp"));
  const QImage scan(file);
  ASSERT_FALSE(scan.isNull());
  // 80 mm at 50 dpi is 157.48 pixels and 100 mm is 196.85; both are cut off, not rounded, giving
  // 157 by 196.
  EXPECT_EQ(scan.width(), 157);
  EXPECT_EQ(scan.height(), 196);
  EXPECT_EQ(scan.pixel(scan.width() / 2, scan.height() / 2), qRgb(0, 0, 0)) << "the test device scans solid black";

  CDocumentParentFake parent;
  CPagoraDocument document(QStringLiteral("Scan"), &parent, QString(), QString());
  ASSERT_EQ(document.InitializeNew(), S_OK);
  std::vector<IAnnotation4Base*> made;
  ASSERT_EQ(document.GetTempFileManager()->InsertFileCopies({CFilePath(file)}, &made), S_OK);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->GetKind(), ANNKIND_PICTURE);
  QString page;
  document.GetPageListModel()->GetPageNameAt(0, &page);
  CNotePageController* controller = document.GetNotePageListModel()->GetPageController(page);
  controller->AddAnnotation(controller->RegisterAnnotation(made[0]), -1);
  float left = 0, top = 0, right = 0, bottom = 0;
  made[0]->GetRect(&left, &top, &right, &bottom);
  // The picture is placed at one unit per pixel, so its width on the page equals the scan's.
  EXPECT_FLOAT_EQ(right - left, static_cast<float>(scan.width()));
  // Gives back the reference received from InsertFileCopies; the page still counts its annotation
  // afterwards.
  made[0]->Release();
  EXPECT_EQ(document.GetPageListModel()->GetPageModel(page)->GetAnnotationCount(), 1);
}

}  // namespace

namespace {

TEST_F(SaneTestDevices, TheInsertScannedPictureDialogListsTheSourcesAndScans) {
  platform::ui::CUiScript script;
  int listed = -1, chosen = -1;
  QString caption;
  script.Dialog([&](HWND dialog) -> INT_PTR {
    WCHAR text[128] = {};
    GetWindowTextW(dialog, text, 128);
    caption = QString::fromUtf16(text);
    // Copied out while the dialog is open, since its window is gone once DoModal returns and the
    // checks run.
    listed = static_cast<int>(SendDlgItemMessageW(dialog, CInsertDataDialog::kSourceList, CB_GETCOUNT, 0, 0));
    chosen = static_cast<int>(SendDlgItemMessageW(dialog, CInsertDataDialog::kSourceList, CB_GETCURSEL, 0, 0));
    SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    return -1;
  });
  CInsertDataDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(caption, u"Insert Scanned Picture");
  EXPECT_EQ(listed, 2);
  EXPECT_EQ(chosen, 0);
  ASSERT_EQ(dialog.GetAcquiredFiles().size(), 1u);
  EXPECT_FALSE(QImage(dialog.GetAcquiredFiles()[0]).isNull());
}

}  // namespace
