// CConvertBackgroundTransparentDlg ("Picture Transparency"): the user clicks areas of a picture to
// make them transparent; OK writes the result as a new PNG file in the program's temporary folder.
//
// Rules: OK always ends the dialog; the result path is empty when nothing could be written (no
// picture, or a failed write), and then no file is left behind. Cancel writes nothing.
#pragma once

#include "core/files/path.h"
#include "dialogs/transparent_background_bitmap_static.h"
#include "platform/ui/dialog.h"

class CConvertBackgroundTransparentDlg : public CDialog {
 public:
  enum : UINT { kPictureId = 1463, kHelpId = 9 };

  // The colour is accepted for the caller's sake; the picture control does not use it.
  CConvertBackgroundTransparentDlg(CWnd* parent, const CFilePath& picture, COLORREF colour);
  static platform::ui::CDialogTemplate Template();

  const CFilePath& GetResultPath() const { return m_result; }
  CTransparentBackgroundBitmapStatic& Picture() { return m_picture; }

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnHelpInfo(HELPINFO* info) override;

 private:
  CTransparentBackgroundBitmapStatic m_picture;
  CFilePath m_source;
  CFilePath m_result;
};
