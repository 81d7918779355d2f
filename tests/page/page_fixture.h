// The whiteboard page under test: a real document (page model, controller, undo manager, UI state
// and working folder), a real tool manager, a recording page parent with fake sound players, and
// recording platform services. Gestures are driven through IWhiteboardPage3 in window pixels.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/interfaces/sound_player.h"
#include "document/pagora_document.h"
#include "document/ui_state.h"
#include "document/undo_kinds.h"
#include "fakes/document_parent_fake.h"
#include "fakes/platform_services_fake.h"
#include "page/tools/tool_manager.h"
#include "page/whiteboard_page.h"
#include "tests/support/environment.h"
#include "view/interfaces/page_parent.h"
#include "view/interfaces/rich_edit_wrapper.h"

// A player that only records: "play a.wav", "pause a.wav"; it plays until paused.
class CFakeSoundPlayer final : public ISoundPlayer {
 public:
  CFakeSoundPlayer(CFilePath file, std::vector<std::string>* log) : m_file(std::move(file)), m_log(log) {}
  ~CFakeSoundPlayer() override { m_log->push_back("end " + Name()); }
  bool PollPlaying() override { return m_playing; }
  bool IsPaused() override { return m_paused; }
  void Play() override {
    m_playing = true;
    m_paused = false;
    m_log->push_back("play " + Name());
  }
  void Pause() override {
    m_playing = false;
    m_paused = true;
    m_log->push_back("pause " + Name());
  }
  bool IsFile(const CFilePath& path) override { return path.ToString() == m_file.ToString(); }

 private:
  std::string Name() const { return m_file.ToString().toStdString(); }
  CFilePath m_file;
  std::vector<std::string>* m_log;
  bool m_playing = false, m_paused = false;
};

// Records the page's requests; menus answer what the test sets.
class CRecordingPageParent final : public IPageParent {
 public:
  int ShowLockedObjectMenu(float, float) override { return 0; }
  int ShowClonerMenu(float, float) override { return 0; }
  int ShowPageMenu(float x, float y) override {
    log.push_back("page menu " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    return pageMenuAnswer;
  }
  int ShowAnnotationMenu(const AnnotationMenuState&, float, float) override { return 0; }
  void ShowSelectionProperties(const std::vector<IAnnotation4Base*>&) override {}
  void EditLinkOfSelection() override {}
  void AddSound() override {}
  bool StartDragOut(const std::vector<IAnnotation4Base*>&) override { return false; }
  void Reserved9() override {}
  void SetStoredIndex(LONG) override {}
  void Reserved11() override {}
  bool GetStoredIndex(LONG*) override { return false; }
  void InvalidatePageRect(const RECT& rect) override { invalidated.push_back(rect); }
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
  IRichEditWrapper* CreateTextEditor(IAnnotation4Base*) override { return nullptr; }
  void GetPageNavigationText(int, QString*) override {}
  ZDImage* GetCloseBoxImage() override { return nullptr; }
  float GetScrollFraction(int) override { return 0; }
  void SetScrollInfoFraction(float, float, const RECT&, int) override {}
  void OnPageDisplayed(const QString&) override {}
  void CheckSpelling(const std::vector<LONG>&) override {}

  std::vector<RECT> invalidated;
  std::vector<std::string> log;
  std::vector<std::string> sounds;
  int pageMenuAnswer = 0;
  LONG chosenColour = -1;
};

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    document = std::make_unique<CPagoraDocument>(QStringLiteral("Untitled"), &documentParent, QString(), QString());
    ASSERT_EQ(document->InitializeNew(), S_OK);
    document->GetNotePageListModel()->GetPageNameAt(0, &documentParent.currentPage);
    model = document->GetNotePageListModel()->GetNotePageModel(documentParent.currentPage);
    controller = document->GetNotePageListModel()->GetPageController(documentParent.currentPage);
    std::vector<std::unique_ptr<ZDImage>> erasers;
    for (int i = 0; i < 3; ++i) erasers.push_back(std::make_unique<ZDBitmap>(48, 48));
    const std::string folder = testing_support::MakeTempFolder("page");
    tools = std::make_unique<CToolManager>(CFilePath(QString::fromStdString(folder + "/ToolsMenu.xml")),
                                           std::map<LONG, QString>{}, QStringLiteral("Customize..."), &penImage,
                                           &hilighterImage, std::move(erasers));
    uiState()->SetZoom(100);
    MakePage();
  }
  void TearDown() override {
    if (page) page->Destroy();
    page = nullptr;
    tools.reset();
    document.reset();
  }

  void MakePage() {
    if (page) page->Destroy();
    page = static_cast<CWhiteboardPage*>(
        CreateWhiteboardPage(QStringLiteral("Out of memory"), QStringLiteral("Extend Page")));
    ASSERT_EQ(page->Initialize(nullptr, &platform, &parent, tools.get(), uiState(), model, controller,
                               document->GetTempFileManager()),
              S_OK);
  }
  IDocumentUIState* uiState() { return document->GetUIState(); }
  // Full screen keeps the scroll bars out of the figures.
  void Layout(int zoom, int width, int height, bool fullScreen = true) {
    uiState()->SetFullScreen(fullScreen);
    uiState()->SetZoom(zoom);
    page->SetClientSize(width, height);
  }
  void GivePen(USHORT contact, LONG colour = 0x0000FF, LONG width = 4) {
    tools->SetPenTool(contact, colour, width, 255, 0, 0, 0);
  }
  // A stroke by one contact through window points; mouse flags for contact 0, else board flags.
  void Stroke(USHORT contact, const std::vector<POINT>& points, ZDGraphicsContext* context = nullptr) {
    const UINT flags = contact == 0 ? 1 : 128;
    LONG capture = -1;
    page->OnPointerDown(contact, context, flags, points.front().x, points.front().y, &capture);
    for (size_t i = 1; i < points.size(); ++i)
      page->OnPointerMove(contact, context, flags, points[i].x, points[i].y, 0);
    page->OnPointerUp(contact, context, flags, points.back().x, points.back().y);
  }
  int UndoCount() { return document->UndoManager().GetUndoCount(); }
  std::string UndoName() { return std::string(GetUndoKindName(document->UndoManager().GetUndoKind())); }

  CDocumentParentFake documentParent;
  std::unique_ptr<CPagoraDocument> document;
  CNotePageModel* model = nullptr;
  CNotePageController* controller = nullptr;
  ZDBitmap penImage{24, 24}, hilighterImage{24, 24};
  std::unique_ptr<CToolManager> tools;
  CRecordingPageParent parent;
  CPlatformServicesFake platform;
  CWhiteboardPage* page = nullptr;
};
