// Property values and the property table.
#include "annotations/annotation_props.h"

#include <gtest/gtest.h>

namespace {

TEST(AnnotationProps, ResetMarkers) {
  CLongProp lock(ANNPROP_LOCK_FLAGS, 4), width(ANNPROP_LINE_WIDTH, 4);
  CStringProp text(ANNPROP_COMMENT, QStringLiteral("x"));
  lock.Reset();
  width.Reset();
  text.Reset();
  EXPECT_EQ(lock.Value(), -1);
  EXPECT_EQ(width.Value(), 0);
  EXPECT_EQ(text.Value(), QStringLiteral("?"));
}

}  // namespace
