// CSoundDialog ("Insert Sound"): chooses the sound file of a new sound object or of the selected
// objects, previews it with Play and Stop, chooses whether the corner icon or the whole object
// launches it, or removes the sound.
//
// Rules:
// - The sound comes in as the object's sound token and goes out unchanged (OK without editing),
//   as a file path, or empty (no sound: after Remove Sound or an emptied edit box).
// - OK and Play refuse a file that does not exist with a warning; at OK the dialog stays open.
// - The preview player lives from a successful Play until Stop, the end of the sound (seen by
//   timer 1 every 500 ms) or the dialog's end.
// - The sound patterns and the last sound folder come from the program's settings through
//   ISoundDialogSettings; without one the dialog offers wave and mp3 files and no folder.
#pragma once

#include <QString>
#include <memory>

#include "core/files/path.h"
#include "dialogs/interfaces/sound_player.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/dialog.h"

// What the dialog asks of the program's settings.
struct ISoundDialogSettings {
  // The sound file patterns the program may insert, "*.wav;*.mp3" and the like.
  virtual QString SoundFilePatterns() = 0;
  // The last folder stored under the key ("Last Sound"); empty when none.
  virtual QString LastFolder(const QString& key) = 0;
  virtual void StoreFolder(const QString& key, const QString& folder) = 0;

 protected:
  ~ISoundDialogSettings() = default;
};

class CSoundDialog : public CDialog {
 public:
  enum : UINT {
    kRemoveId = 1508,
    kEditId = 1509,
    kLaunchLabelId = 1510,
    kCornerId = 1511,
    kObjectId = 1512,
    kBrowseId = 1451,
    kPlayId = 1492,
    kSoundLabelId = 1549,
    kFrameId = 1569,
    kHelpId = 9,
  };
  static constexpr UINT_PTR kPollTimer = 1;
  static constexpr UINT kPollMilliseconds = 500;

  CSoundDialog(const QString& sound, bool corner, const CFilePath& currentSoundFile, bool objectChoiceDisabled,
               CWnd* parent, ISoundDialogSettings* settings = nullptr);
  ~CSoundDialog() override;

  static platform::ui::CDialogTemplate Template();

  const QString& GetSound() const { return m_sound; }
  bool IsCorner() const { return m_corner; }
  const QString& ShownText() const { return m_shown; }
  ISoundPlayer* Player() const { return m_player.get(); }

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnHelpInfo(HELPINFO* info) override;

 private:
  void LayOut();
  void OnPlay();
  void OnBrowse();
  void OnRemove();
  void StopPreview();
  void WarnMissingFile();
  void EnableChoice(bool enable);
  QString EditText() const;

  bool m_corner = true;
  QString m_sound;
  QString m_shown;
  CFilePath m_currentFile;
  std::unique_ptr<ISoundPlayer> m_player;
  bool m_objectChoiceDisabled = false;
  ISoundDialogSettings* m_settings = nullptr;
  CEdit m_edit;
  CButton m_browse, m_play, m_ok, m_corners, m_object, m_remove;
};
