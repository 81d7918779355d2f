// CTimedSave ("Timed Save Wizard"): a two-page wizard in one dialog that sets how often the open
// document exports itself (never, on every page change, every 1, 5, 15 or 30 minutes) and to which
// file type and file.
//
// Rules:
// - An interval above 30 minutes shows, and is kept, as 30. "Do not save" ends at once with 1,
//   interval 0 and type 0.
// - A cancelled file or image dialog keeps the wizard open on the file-type page; the
//   presentation choice needs the presentation program.
// - Images go through the image export dialog; the destination is then its folder joined with
//   the base name "image". The image export dialog and the program check come through
//   ITimedSaveServices.
#pragma once

#include <QString>

#include "platform/ui/dialog.h"

class CAutoExportSettings;

// What the wizard asks of the rest of the program.
struct ITimedSaveServices {
  // Runs the image export dialog from the extension (".png" ...), width and folder; true after OK
  // with the chosen ones.
  virtual bool RunImageExport(const QString& extension, int width, const QString& folder, QString* chosenExtension,
                              int* chosenWidth, QString* chosenFolder) = 0;
  virtual bool IsPresentationProgramInstalled() = 0;

 protected:
  ~ITimedSaveServices() = default;
};

class CTimedSave : public CDialog {
 public:
  enum : UINT {
    kQuestionId = 1548,
    kFirstChoiceId = 1453,
    kLastChoiceId = 1458,
    kPreviousId = 1492,
    kNextId = 1493,
  };

  CTimedSave(const CAutoExportSettings& settings, ITimedSaveServices* services, CWnd* parent = nullptr);
  static platform::ui::CDialogTemplate Template();

  int GetExportType() const { return m_type; }
  const QString& GetDestination() const { return m_destination; }
  int GetInterval() const { return m_interval; }
  int GetImageWidth() const { return m_imageWidth; }
  int GetPage() const { return m_page; }

  BOOL OnInitDialog() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowPage(int page);
  void OnNext();
  void NextOnFileTypes(UINT checked);
  bool AskFile(int type, const char16_t* extension, const char* filter);
  UINT Checked() const;

  ITimedSaveServices* m_services = nullptr;
  int m_type = 0;
  QString m_destination;
  int m_interval = 0;
  int m_imageWidth = 0;
  int m_page = 0;
};
