// The display tests' fixture: the store's small tree, the display resources with the program's
// own pictures and fonts, a preview reader that answers a picture of a chosen size (thumbnails
// made at once on the test's thread), a recording host and a recording graphics context.
#pragma once

#include <QFontDatabase>
#include <memory>

#include "../../fakes/recording_graphics_context.h"
#include "../store/gallery_store_fixture.h"
#include "gallery/display/gallery_display_resources_win32.h"
#include "recording_display_host.h"

class GalleryDisplayTest : public GalleryStoreTest {
 protected:
  void SetUp() override {
    CGalleryDisplayServices services;
    services.loadPreview = [this](const CFilePath&) -> ZDImage* {
      ++m_previewLoads;
      if (m_previewWidth == 0) return nullptr;
      auto* preview = new ZDBitmap(m_previewWidth, m_previewHeight, Gdiplus::PixelFormat32bppARGB);
      ZDGraphicsContext graphics(preview);
      ZDSolidBrush red(0xFFFF0000u);
      graphics.FillRectangle(&red, 0, 0, static_cast<float>(m_previewWidth), static_cast<float>(m_previewHeight));
      return preview;
    };
    // Thumbnails are made at once, so that a display draws them on its first paint.
    services.runThumbnailJob = [](std::function<void()> job) { job(); };
    services.tickCount = [this] { return m_ticks; };
    services.formatAttributes = [](const char16_t* format) {
      CGalleryDisplayAttributes attributes;
      if (format && std::u16string_view(format) == u"page") attributes = {1, 1, 0, 2, 0, 0};
      if (format && std::u16string_view(format) == u"flash") attributes = {1, 0, 2, 3, 1, 1};
      return attributes;
    };
    m_resources = std::make_unique<CGalleryDisplayResources_Win32>(std::move(services));
  }

  CGalleryItem* TitledItem(CGalleryFolder* folder, const char16_t* id, const char16_t* title,
                           const char16_t* format = nullptr) {
    CGalleryItem* item = AddItem(folder, id);
    if (title) item->metadata->GetTitle()->Add(u"en", title);
    if (format) item->metadata->SetFormat(format);
    return item;
  }

  std::unique_ptr<CGalleryDisplayResources_Win32> m_resources;
  CRecordingDisplayHost m_host;
  int m_previewWidth = 200;
  int m_previewHeight = 100;
  int m_previewLoads = 0;
  DWORD m_ticks = 0;
};
