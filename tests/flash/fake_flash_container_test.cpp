// The placeholder container and the start-up registration that installs it.
#include "flash/player/fake_flash_container.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "fakes/platform_services_fake.h"
#include "flash/interfaces/component_model.h"

namespace {

// The creation function reports two things apart: the container it returns and whether a player is
// missing. With no factory installed both say no; with the placeholder registered the flag stays
// true although a container comes back.
TEST(PlaceholderContainer, AnsweredWithTheNoPlayerFlagOnceRegistered) {
  // Installing hands back the previous factory, kept so that the last line can restore it for
  // other tests.
  const flash::FlashContainerFactory before = flash::InstallFlashContainerFactory(nullptr);
  bool noPlayer = false;
  EXPECT_EQ(CreateFlashContainer(nullptr, &noPlayer), nullptr);
  EXPECT_TRUE(noPlayer);

  RegisterFlashIntegration();
  EXPECT_NE(flash::InstalledServiceBroker(), nullptr);
  // Reset by hand, as the first call left it true and would otherwise satisfy the later check.
  noPlayer = false;
  std::unique_ptr<IFlashInterface> container(CreateFlashContainer(nullptr, &noPlayer));
  ASSERT_NE(dynamic_cast<CFakeFlashContainer*>(container.get()), nullptr);
  EXPECT_TRUE(noPlayer);
  flash::InstallFlashContainerFactory(before);
}

TEST(PlaceholderContainer, PlayerOperationsFailAndMissingMoviesDoNotOpen) {
  CFakeFlashContainer container(nullptr);
  EXPECT_EQ(container.Play(), E_FAIL);
  EXPECT_EQ(container.Stop(), E_FAIL);
  EXPECT_EQ(container.SetMenu(), S_OK);
  EXPECT_FALSE(container.IsPlaying());
  EXPECT_EQ(container.GetPreviewBitmap(), nullptr);
  EXPECT_FALSE(container.IsTransparentAt(1, 1));

  // The -1 values show that a failed open leaves the width untouched, while the path is still
  // remembered.
  SIZE size{-1, -1};
  EXPECT_FALSE(container.OpenMovie(QStringLiteral("/nonexistent/m.swf"), &size, 0, 0));
  EXPECT_EQ(container.MoviePath(), QStringLiteral("/nonexistent/m.swf"));
  EXPECT_EQ(size.cx, -1);

  container.Draw(nullptr, 0, 0, 10, 10, 255, false);  // nothing to draw on: no effect
}

// Platform services whose placeholder picture is plain red.
class RedPlaceholderServices final : public CPlatformServicesFake {
 public:
  RedPlaceholderServices() { m_picture.GetNativeImage()->image.fill(0xFFFF0000); }
  ZDImage* GetFlashPlaceholderImage() override { return &m_picture; }

 private:
  ZDBitmap m_picture{4, 4, Gdiplus::PixelFormat32bppARGB};
};

TEST(PlaceholderContainer, DrawsThePictureStretchedAndFadedByTheOpacity) {
  RedPlaceholderServices services;
  CFakeFlashContainer container(nullptr);
  // Red over white keeps red at 255, so green carries the fade: 255 × (1 − 128/255) = 127 at
  // opacity 128, and 0 at 255.
  for (const auto& [opacity, green] : {std::pair{255, 0}, std::pair{128, 127}}) {
    ZDBitmap target(20, 20, Gdiplus::PixelFormat32bppARGB);
    target.GetNativeImage()->image.fill(0xFFFFFFFF);
    {
      ZDGraphicsContext context(&target);
      container.Draw(&context, 0, 0, 20, 20, static_cast<BYTE>(opacity), false);
    }
    // The point lies outside the picture's own 4 × 4 pixels, so red here also proves the
    // stretching.
    const QRgb pixel = target.GetNativeImage()->image.pixel(15, 15);
    EXPECT_EQ(qRed(pixel), 255) << opacity;
    EXPECT_NEAR(qGreen(pixel), green, 3) << opacity;
  }
}

}  // namespace
