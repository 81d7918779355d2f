// The fixture of the tests that drive the main window's tools: the frame with the real view and a
// tool manager over the built-in tool set (its file in a fresh temporary folder), the menu bar
// built and a new document shown.
//
// Rules: a test fixture derives from it and calls its SetUp and TearDown from its own. The frame
// deletes itself when its window is destroyed; the tool manager goes after it, so the leak check
// sees any tool a menu or button kept. The frame reads the fixture's tables; the view takes their
// drop calls as they are when SetUp runs (none unless a derived fixture sets them first).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/menu_bar.h"
#include "Source/Main Executable/view_adapter.h"
#include "core/zd/zd_image.h"
#include "exchange/interfaces/exchange_tables.h"
#include "page/tools/tool_manager.h"
#include "support/environment.h"

class FrameWithToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    exchange.exports = ClipboardDocumentExports();
    std::vector<std::unique_ptr<ZDImage>> erasers;
    for (int i = 0; i < 3; ++i) erasers.push_back(std::make_unique<ZDBitmap>(48, 48));
    const std::string folder = testing_support::MakeTempFolder("frame tools");
    tools = std::make_unique<CToolManager>(CFilePath(QString::fromStdString(folder + "/ToolsMenu.xml")),
                                           std::map<LONG, QString>{}, QStringLiteral("Customize..."), &penImage,
                                           &highlighterImage, std::move(erasers));
    frame = new CMainWindow(exchange, std::make_unique<CWhiteboardViewAdapter>(nullptr, tools.get(), exchange.drops));
    frame->SetToolManager(tools.get());
    ASSERT_TRUE(frame->CreateFrame());
    frame->BuildMenuBar();
    ASSERT_EQ(frame->SetDocument(frame->CreateDocumentFromFile(QString())), S_OK);
    frame->ShowWindow(SW_SHOWNORMAL);
  }
  void TearDown() override {
    if (frame && ::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
    tools.reset();
  }

  CWinApp app{QStringLiteral("frame tools test")};
  ZDBitmap penImage{24, 24}, highlighterImage{24, 24};
  std::unique_ptr<CToolManager> tools;
  CExchangeTables exchange;
  CMainWindow* frame = nullptr;
};
