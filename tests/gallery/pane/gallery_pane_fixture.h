// The pane tests' fixture: a sandboxed home (so My Content is made in the test's own folder), a
// gallery pane in a top-level window, started the way the viewer starts it (the collections load
// on a worker), and helpers that put folders and items into My Content as the model holds them.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "gallery/display/gallery_display_resources.h"
#include "gallery/pane/gallery_wnd.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/tasks/gallery_interface.h"
#include "support/ui_test.h"

class GalleryPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) m_saved.emplace_back(qgetenv(name));
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (m_home.path() + "/.local/share").toUtf8());
    qputenv("XDG_CACHE_HOME", (m_home.path() + "/.cache").toUtf8());
    ASSERT_TRUE(m_frame.CreateTopLevel(RECT{0, 0, 400, 700}));
  }
  void TearDown() override {
    m_pane.reset();
    while (GalleryUninitialize() > 0) {
    }
    m_frame.DestroyWindow();
    platform::ui::PumpWaitingMessages();
    for (size_t i = 0; i < std::size(kVariables); ++i) qputenv(kVariables[i], m_saved[i]);
    ResetGalleryModelForTests();
  }

  // The pane over the whole frame, with the gallery loaded.
  void MakePane(CGalleryPaneServices services = {}, RECT rect = RECT{0, 0, 300, 600}) {
    services.makeResources = [] { return std::make_unique<CGalleryDisplayResources>(); };
    if (!services.stats) services.stats = [] { return static_cast<IStatCollector*>(nullptr); };
    m_pane = std::make_unique<CGalleryWnd>(std::move(services));
    ASSERT_TRUE(m_pane->Create(&m_frame, rect));
    m_pane->ShowWindow(SW_SHOW);
    WaitForGalleryInitialize();
    platform::ui::PumpWaitingMessages();
  }

  CGalleryFolder* AddFolder(CGalleryFolder* parent, const char16_t* id, const char16_t* title) {
    const CGalleryLockHolder lock;
    CGalleryFolder* folder = nullptr;
    EXPECT_EQ(CreateGalleryFolder(&folder), S_OK);
    folder->metadata->SetIdentifier(id);
    if (!folder->metadata->title) CreateGalleryMultilingualString(&folder->metadata->title);
    folder->metadata->GetTitle()->Add(u"en", title);
    folder->SetParent(parent);
    folder->SetOrganization(parent->GetOrganization());
    EXPECT_EQ(parent->subfolders->Add(folder), S_OK);
    return folder;
  }
  CGalleryItem* AddItem(CGalleryFolder* folder, const char16_t* id, const char16_t* title) {
    const CGalleryLockHolder lock;
    CGalleryItem* item = nullptr;
    EXPECT_EQ(CreateGalleryItem(&item), S_OK);
    item->metadata->SetIdentifier(id);
    if (!item->metadata->title) CreateGalleryMultilingualString(&item->metadata->title);
    item->metadata->GetTitle()->Add(u"en", title);
    item->SetHref(u"item.galleryitem");
    item->SetFolder(folder);
    EXPECT_EQ(folder->items->Add(item), S_OK);
    return item;
  }
  // Waits, with events running, until the condition holds.
  template <class Condition>
  bool WaitFor(Condition condition) {
    return testing_support::WaitFor(condition, 10000);
  }

  static constexpr const char* kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
  QTemporaryDir m_home;
  std::vector<QByteArray> m_saved;
  testing_support::CRecordingWnd m_frame;
  std::unique_ptr<CGalleryWnd> m_pane;
};
