#include "dialogs/timed_save.h"

#include <gtest/gtest.h>

#include "document/auto_export.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/script.h"
#include "support/ui_test.h"

namespace {

using testing_support::UiTest;

class CFakeServices : public ITimedSaveServices {
 public:
  bool RunImageExport(const QString& extension, int width, const QString& folder, QString* chosenExtension,
                      int* chosenWidth, QString* chosenFolder) override {
    // Each call overwrites the record, so it shows the last request only. The width is kept as
    // text to fit in one vector with the strings.
    asked = {extension, QString::number(width), folder};
    // A refusal leaves the three output arguments untouched.
    if (!accept) return false;
    *chosenExtension = u".gif"_qs;
    *chosenWidth = 1024;
    *chosenFolder = u"/home/u/exports"_qs;
    return true;
  }
  bool IsPresentationProgramInstalled() override { return presentation; }
  std::vector<QString> asked;
  bool accept = true;
  bool presentation = false;
};

class TimedSaveTest : public UiTest {
 protected:
  // Runs the wizard with the action working it.
  INT_PTR Run(CTimedSave& wizard, std::function<void(CTimedSave&)> action) {
    // The lambda holds references to Run's arguments, which is sound because DoModal uses it
    // before Run returns.
    m_script.Dialog([&](HWND) {
      action(wizard);
      // This answer counts only if the action left the dialog open. When Next has already finished
      // the wizard, DoModal gives IDOK instead.
      return static_cast<INT_PTR>(IDCANCEL);
    });
    return wizard.DoModal();
  }
  // SendMessage returns after the click is handled, so the next statement already sees the new
  // page.
  static void Press(CTimedSave& w, UINT id) { w.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED)); }
  static void Choose(CTimedSave& w, UINT id) {
    w.CheckRadioButton(CTimedSave::kFirstChoiceId, CTimedSave::kLastChoiceId, id);
  }
  // Gives the lowest checked id in the range, or 0 when no choice is checked.
  static UINT Checked(CTimedSave& w) {
    for (UINT id = CTimedSave::kFirstChoiceId; id <= CTimedSave::kLastChoiceId; ++id)
      if (w.IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED) return id;
    return 0;
  }
  CAutoExportSettings m_settings;
  CFakeServices m_services;
  platform::ui::CUiScript m_script;
};

TEST_F(TimedSaveTest, FortyFiveMinutesShowAsThirtyAndStaySo) {
  // 45 has no button of its own: the last choice, 30 minutes, is checked in its place.
  m_settings.SetInterval(45);
  m_settings.SetType(kAutoExportPdf);
  CTimedSave wizard(m_settings, &m_services);
  // Answers the file box that the second Next opens.
  m_script.SaveFile(u"/home/u/notes.pdf"_qs);
  EXPECT_EQ(Run(wizard,
                [](CTimedSave& w) {
                  EXPECT_EQ(Checked(w), CTimedSave::kLastChoiceId);
                  EXPECT_FALSE(w.GetDlgItem(CTimedSave::kPreviousId)->IsWindowEnabled());
                  Press(w, CTimedSave::kNextId);
                  EXPECT_EQ(w.GetPage(), 1);
                  EXPECT_EQ(Checked(w), CTimedSave::kFirstChoiceId + 1u);  // PDF
                  Press(w, CTimedSave::kNextId);
                }),
            IDOK);
  // The result is the 30 of the checked button, not the 45 from the settings.
  EXPECT_EQ(wizard.GetInterval(), 30);
  EXPECT_EQ(wizard.GetExportType(), kAutoExportPdf);
  EXPECT_EQ(wizard.GetDestination(), u"/home/u/notes.pdf"_qs);
}

TEST_F(TimedSaveTest, DoNotSaveEndsAtOnce) {
  m_settings.SetInterval(5);
  m_settings.SetType(kAutoExportHtml);
  CTimedSave wizard(m_settings, &m_services);
  EXPECT_EQ(Run(wizard,
                [](CTimedSave& w) {
                  // The first interval choice means no timed saving, so Next ends the wizard from
                  // page 0 and the stored HTML type comes back as 0.
                  Choose(w, CTimedSave::kFirstChoiceId);
                  Press(w, CTimedSave::kNextId);
                }),
            IDOK);
  EXPECT_EQ(wizard.GetInterval(), 0);
  EXPECT_EQ(wizard.GetExportType(), 0);
  EXPECT_EQ(wizard.GetPage(), 0);
}

TEST_F(TimedSaveTest, ImagesGoThroughTheImageDialogToTheImageBaseName) {
  m_settings.SetInterval(15);
  m_settings.SetType(kAutoExportGif);
  // The last part is a base name, not a folder: the image dialog is offered /home/u/old, and
  // "image" is appended to the folder it returns.
  m_settings.SetFolder(u"/home/u/old/image"_qs);
  m_services.accept = false;
  CTimedSave wizard(m_settings, &m_services);
  EXPECT_EQ(Run(wizard,
                [this](CTimedSave& w) {
                  Press(w, CTimedSave::kNextId);
                  EXPECT_EQ(Checked(w), CTimedSave::kFirstChoiceId + 3u);  // Image Files
                  // Previous and Next again keep the file type.
                  Press(w, CTimedSave::kPreviousId);
                  EXPECT_EQ(Checked(w), CTimedSave::kFirstChoiceId + 4u);  // 15 minutes
                  Press(w, CTimedSave::kNextId);
                  EXPECT_EQ(Checked(w), CTimedSave::kFirstChoiceId + 3u);
                  Press(w, CTimedSave::kNextId);  // the image dialog cancelled: still open
                  EXPECT_EQ(w.GetPage(), 1);
                  m_services.accept = true;
                  Press(w, CTimedSave::kNextId);
                }),
            IDOK);
  // The request starts from .png and 800 although the stored type is GIF. The GIF type and the
  // width of 1024 below come from the fake's answer.
  EXPECT_EQ(m_services.asked, (std::vector<QString>{u".png"_qs, u"800"_qs, u"/home/u/old"_qs}));
  EXPECT_EQ(wizard.GetExportType(), kAutoExportGif);
  EXPECT_EQ(wizard.GetDestination(), u"/home/u/exports/image"_qs);
  EXPECT_EQ(wizard.GetImageWidth(), 1024);
}

TEST_F(TimedSaveTest, CancelledFilesAndAMissingPresentationProgramKeepThePage) {
  m_settings.SetInterval(1);
  CTimedSave wizard(m_settings, &m_services);
  // An empty optional stands for a cancelled file box.
  m_script.SaveFile(std::nullopt);
  EXPECT_EQ(Run(wizard,
                [](CTimedSave& w) {
                  Press(w, CTimedSave::kNextId);
                  Press(w, CTimedSave::kNextId);  // HTML, the save dialog cancelled
                  EXPECT_EQ(w.GetPage(), 1);
                  // The fake reports no presentation program by default, so Next must not leave
                  // the page.
                  Choose(w, CTimedSave::kFirstChoiceId + 4);  // PowerPoint: the warning
                  Press(w, CTimedSave::kNextId);
                  EXPECT_EQ(w.GetPage(), 1);
                  Press(w, IDCANCEL);
                }),
            IDCANCEL);
  EXPECT_EQ(wizard.GetInterval(), 1);
}

}  // namespace
