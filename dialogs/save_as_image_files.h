// CSaveAsImageFiles ("Export Image Files"): asks for the destination folder, the image type and
// the size preset of an export of the pages as image files.
//
// Rules: the type is one of ".png", ".jpeg", ".gif", ".bmp" (".png" when the initial one matches
// none); the size one of 200, 400, 800, 1024 (800 for any other initial value). OK needs an
// existing folder: a missing one is created with its parents after the user agrees, else the
// dialog stays open. The dialog writes no images.
#pragma once

#include <QString>

#include "core/files/path.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/dialog.h"

class CSaveAsImageFiles : public CDialog {
 public:
  enum : UINT {
    kFolderLabelId = 1447,
    kFolderId = 1231,
    kBrowseId = 1380,
    kTypeLabelId = 1445,
    kTypeListId = 1417,
    kSizeLabelId = 1446,
    kSizeListId = 1418,
    kHelpId = 9,
  };

  CSaveAsImageFiles(const QString& imageType, int imageSize, const CFilePath& folder, CWnd* parent = nullptr);
  static platform::ui::CDialogTemplate Template();
  // The size of a preset entry and the entry of a size.
  static int SizeOfEntry(int entry);
  static int EntryOfSize(int size);

  const QString& GetImageType() const { return m_type; }
  int GetImageSize() const { return m_size; }
  const CFilePath& GetFolder() const { return m_folder; }

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnBrowse();

  QString m_type;
  int m_size = 800;
  CFilePath m_folder;
  CComboBox m_types, m_sizes;
};
