// The placeholder container and the start-up registration that installs it.
#include "flash/script/placeholder_flash_container.h"

#include <gtest/gtest.h>

#include <memory>

#include "flash/interfaces/component_model.h"

namespace {

// Checks that creating a container with no factory installed gives null and raises the no-player
// flag, and that after registration the same call gives a placeholder whose playback calls fail.
// The factory is shared by the whole process, so the first test puts the earlier one back at its
// end.
TEST(PlaceholderContainer, AnsweredWithTheNoPlayerFlagOnceRegistered) {
  const flash::FlashContainerFactory before = flash::InstallFlashContainerFactory(nullptr);
  bool noPlayer = false;
  EXPECT_EQ(CreateFlashContainer(nullptr, &noPlayer), nullptr);
  EXPECT_TRUE(noPlayer);

  RegisterFlashIntegration();
  EXPECT_NE(flash::InstalledServiceBroker(), nullptr);
  // Still true from the first call, so it is reset to show that the second call raises it again.
  noPlayer = false;
  std::unique_ptr<IFlashInterface> container(CreateFlashContainer(nullptr, &noPlayer));
  ASSERT_NE(dynamic_cast<CPlaceholderFlashContainer*>(container.get()), nullptr);
  EXPECT_TRUE(noPlayer);
  flash::InstallFlashContainerFactory(before);
}

TEST(PlaceholderContainer, PlayerOperationsFailAndMissingMoviesDoNotOpen) {
  CPlaceholderFlashContainer container(nullptr);
  EXPECT_EQ(container.Play(), E_FAIL);
  EXPECT_EQ(container.Stop(), E_FAIL);
  EXPECT_EQ(container.SetMenu(), S_OK);
  EXPECT_FALSE(container.IsPlaying());
  EXPECT_EQ(container.GetPreviewBitmap(), nullptr);
  EXPECT_FALSE(container.IsTransparentAt(1, 1));

  // A failed open must leave the size untouched, which -1 makes visible, but it still remembers
  // the path.
  SIZE size{-1, -1};
  EXPECT_FALSE(container.OpenMovie(QStringLiteral("/nonexistent/m.swf"), &size, 0, 0));
  EXPECT_EQ(container.MoviePath(), QStringLiteral("/nonexistent/m.swf"));
  EXPECT_EQ(size.cx, -1);

  container.Draw(nullptr, 0, 0, 10, 10, 255, false);  // nothing to draw on: no effect
}

}  // namespace
