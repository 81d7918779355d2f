// A page parent (the view's side of a whiteboard page) that records the page's requests, with
// sound players that only record what they are told; menus and the colour chooser answer what the
// test sets, and the handwriting recognizer is the one the test hands in.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/interfaces/sound_player.h"
#include "rich_edit_fake.h"
#include "view/interfaces/annotation_menu_state.h"
#include "view/interfaces/ink_recognizer.h"
#include "view/interfaces/page_parent.h"
#include "view/interfaces/rich_edit_wrapper.h"

// A player that only records: "play a.wav", "pause a.wav"; it plays until paused.
class CFakeSoundPlayer final : public ISoundPlayer {
 public:
  CFakeSoundPlayer(CFilePath file, std::vector<std::string>* log) : m_file(std::move(file)), m_log(log) {}
  ~CFakeSoundPlayer() override { m_log->push_back("end " + Name()); }
  bool PollPlaying() override { return m_playing; }
  bool IsPaused() override { return m_paused; }
  bool Play() override {
    m_playing = true;
    m_paused = false;
    m_log->push_back("play " + Name());
    return true;
  }
  bool Pause() override {
    m_playing = false;
    m_paused = true;
    m_log->push_back("pause " + Name());
    return true;
  }
  bool Stop() override {
    m_playing = m_paused = false;
    m_log->push_back("stop " + Name());
    return true;
  }
  bool IsFile(const CFilePath& path) override { return path.ToString() == m_file.ToString(); }

 private:
  std::string Name() const { return m_file.ToString().toStdString(); }
  CFilePath m_file;
  std::vector<std::string>* m_log;
  bool m_playing = false, m_paused = false;
};

// Records the page's requests; menus answer what the test sets.
class CRecordingPageParent final : public IPageParent, public IInkRecognizerAccess {
 public:
  int ShowLockedObjectMenu(float, float) override {
    log.push_back("locked menu");
    return lockedMenuAnswer;
  }
  int ShowClonerMenu(float, float) override {
    log.push_back("cloner menu");
    return clonerMenuAnswer;
  }
  int ShowPageMenu(float x, float y) override {
    log.push_back("page menu " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    return pageMenuAnswer;
  }
  int ShowAnnotationMenu(const AnnotationMenuState& state, float, float) override {
    log.push_back("object menu");
    lastMenu = state;
    return annotationMenuAnswer;
  }
  IKAVRAInkRecognizer* GetInkRecognizer() override { return recognizer; }
  void ShowSelectionProperties(const std::vector<IAnnotation4Base*>&) override {}
  void EditLinkOfSelection() override {}
  void AddSound() override {}
  // The drag runs the test's gestures, as the system's drag loop would; false: not moved elsewhere.
  bool StartDragOut(const std::vector<IAnnotation4Base*>& objects) override {
    draggedOut = objects.size();
    return dragOut ? dragOut() : false;
  }
  void Reserved9() override {}
  void SetStoredIndex(LONG) override {}
  void Reserved11() override {}
  bool GetStoredIndex(LONG*) override { return false; }
  void InvalidatePageRect(const RECT& rect) override { invalidated.push_back(rect); }
  void ShowVisiblePart() override { ++shownAgain; }
  void SetDisplayFlag(const RECT&, const RECT&, bool) override {}
  bool HasFocus() override { return true; }
  bool ChooseColorAtCursor(BYTE, LONG, LONG* chosen) override {
    if (chosenColour < 0) return false;
    *chosen = chosenColour;
    return true;
  }
  bool ChooseTransparentColor(const CFilePath&, CFilePath*) override { return false; }
  void Reserved18() override {}
  void FollowLink(const QString& target) override { log.push_back("follow " + target.toStdString()); }
  void DeferLinkClick(const QString& target) override { log.push_back("defer " + target.toStdString()); }
  ISoundPlayer* CreateSoundPlayer(const CFilePath& soundFile) override {
    return new CFakeSoundPlayer(soundFile, &sounds);
  }
  // A recording editor while the test asks for editors (the page owns it), else none.
  IRichEditWrapper* CreateTextEditor(IAnnotation4Base* object) override {
    if (!makeEditors) return nullptr;
    lastEditor = new CRecordingRichEdit(object, &editorLog);
    if (onEditorMade) onEditorMade(lastEditor);
    return lastEditor;
  }
  void GetPageNavigationText(int, QString*) override {}
  ZDImage* GetCloseBoxImage() override { return nullptr; }
  float GetScrollFraction(int) override { return scrollFraction; }
  // "bar 1 500 at 250 986,0,1000,700": the bar's axis, visible share and position in thousandths
  // (no locale's decimal sign), and its rectangle.
  void SetScrollInfoFraction(float visible, float position, const RECT& r, int index) override {
    bars.push_back("bar " + std::to_string(index) + " " + std::to_string(std::lround(visible * 1000)) + " at " +
                   std::to_string(std::lround(position * 1000)) + " " + std::to_string(r.left) + "," +
                   std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom));
  }
  void OnPageDisplayed(const QString& name) override { log.push_back("displayed " + name.toStdString()); }
  void CheckSpelling(const std::vector<LONG>&) override {}

  std::vector<RECT> invalidated;
  int shownAgain = 0;  // ShowVisiblePart calls
  std::vector<std::string> log;
  std::vector<std::string> sounds;
  int pageMenuAnswer = 0;
  int lockedMenuAnswer = 0, clonerMenuAnswer = 0, annotationMenuAnswer = 0;
  AnnotationMenuState lastMenu;
  IKAVRAInkRecognizer* recognizer = nullptr;
  std::function<bool()> dragOut;
  bool makeEditors = false;
  CRecordingRichEdit* lastEditor = nullptr;
  std::function<void(CRecordingRichEdit*)> onEditorMade;
  std::vector<std::string> editorLog;
  size_t draggedOut = 0;
  LONG chosenColour = -1;
  float scrollFraction = 0;
  std::vector<std::string> bars;
};
