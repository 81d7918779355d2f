// The whiteboard page under test: a real document (page model, controller, undo manager, UI state
// and working folder), a real tool manager, the recording page parent with its fake sound players,
// and recording platform services. Gestures are driven through IWhiteboardPage3 in window pixels.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/pagora_document.h"
#include "document/ui_state.h"
#include "document/undo_kinds.h"
#include "fakes/document_parent_fake.h"
#include "fakes/page_parent_fake.h"
#include "fakes/platform_services_fake.h"
#include "page/tools/tool_manager.h"
#include "page/whiteboard_page.h"
#include "tests/support/environment.h"

// Builds a complete page for each test and takes it down again. SetUp makes the document, finds
// the current page's model and controller, creates the tools and then calls MakePage, which hands
// all of these to the page as plain pointers. Tests set the zoom and size with Layout, choose a
// pen with GivePen, draw with Stroke and read the result from the model or the undo helpers.
// TearDown goes in the opposite order, because the page must end before the things it was given.
class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    document = std::make_unique<CPagoraDocument>(QStringLiteral("Untitled"), &documentParent, QString(), QString());
    ASSERT_EQ(document->InitializeNew(), S_OK);
    // Writes the page name into documentParent.currentPage. Both lookups below use it as their
    // key, so this has to come first.
    document->GetNotePageListModel()->GetPageNameAt(0, &documentParent.currentPage);
    model = document->GetNotePageListModel()->GetNotePageModel(documentParent.currentPage);
    controller = document->GetNotePageListModel()->GetPageController(documentParent.currentPage);
    std::vector<std::unique_ptr<ZDImage>> erasers;
    for (int i = 0; i < 3; ++i) erasers.push_back(std::make_unique<ZDBitmap>(48, 48));
    const std::string folder = testing_support::MakeTempFolder("page");
    tools = std::make_unique<CToolManager>(CFilePath(QString::fromStdString(folder + "/ToolsMenu.xml")),
                                           std::map<LONG, QString>{}, QStringLiteral("Customize..."), &penImage,
                                           &highlighterImage, std::move(erasers));
    uiState()->SetZoom(100);
    MakePage();
  }
  void TearDown() override {
    // A test may destroy the page itself, provided it also sets the pointer to null.
    if (page) page->Destroy();
    page = nullptr;
    tools.reset();
    document.reset();
  }

  // Can be called again within a test: the old page is destroyed first, while the document and
  // tools stay, so the new page opens on the same content. A failed assertion leaves only this
  // method, not its caller.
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
    tools->SetPenTool(contact, colour, width, 255, 0, LINECAP_NO_ANCHOR, LINECAP_NO_ANCHOR);
  }
  // A stroke by one contact through window points; mouse flags for contact 0, else board flags.
  void Stroke(USHORT contact, const std::vector<POINT>& points, ZDGraphicsContext* context = nullptr) {
    const UINT flags = contact == 0 ? 1 : 128;
    LONG capture = -1;
    page->OnPointerDown(contact, context, flags, points.front().x, points.front().y, &capture);
    for (size_t i = 1; i < points.size(); ++i)
      page->OnPointerMove(contact, context, flags, points[i].x, points[i].y, 0);
    // The release repeats the last point, so a single point gives a press and a release with no
    // move between them. The list must not be empty, since front() and back() need an element.
    page->OnPointerUp(contact, context, flags, points.back().x, points.back().y);
  }
  int UndoCount() { return document->UndoManager().GetUndoCount(); }
  std::string UndoName() { return std::string(GetUndoKindName(document->UndoManager().GetUndoKind())); }

  // Declared before the document, which is given its address, so it is destroyed after it.
  CDocumentParentFake documentParent;
  std::unique_ptr<CPagoraDocument> document;
  // Borrowed from the document, like the controller, and invalid once the document is reset.
  CNotePageModel* model = nullptr;
  CNotePageController* controller = nullptr;
  // The tool manager gets the addresses of both images, so they are declared ahead of it and
  // outlive it.
  ZDBitmap penImage{24, 24}, highlighterImage{24, 24};
  std::unique_ptr<CToolManager> tools;
  CRecordingPageParent parent;
  CPlatformServicesFake platform;
  // Ended through Destroy(), not delete, so no smart pointer holds it.
  CWhiteboardPage* page = nullptr;
};
