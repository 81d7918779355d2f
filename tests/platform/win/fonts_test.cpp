/*
 * Checks that Windows font names lead to the Liberation faces, first by direct lookup, where lower
 * case is accepted and Verdana comes back unchanged, then through Qt's own font matching.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include "platform/win/fonts.h"

namespace {

TEST(Fonts, WindowsFacesResolveToTheLiberationFaces) {
  EXPECT_EQ(platform::SubstituteFontFamily("arial"), "Liberation Sans");
  EXPECT_EQ(platform::SubstituteFontFamily("Times New Roman"), "Liberation Serif");
  EXPECT_EQ(platform::SubstituteFontFamily("Courier New"), "Liberation Mono");
  EXPECT_EQ(platform::SubstituteFontFamily("Verdana"), "Verdana");

  // Without this face Qt would settle on another family.
  ASSERT_TRUE(QFontDatabase::families().contains("Liberation Sans")) << "the set-up installs the Liberation faces";
  QFont arial("Arial");
  EXPECT_EQ(QFontInfo(arial).family(), "Liberation Sans");
}

}  // namespace
