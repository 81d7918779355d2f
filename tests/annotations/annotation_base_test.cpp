// The base class through a minimal kind: defaults, reference counting, interfaces, the frame and
// rotation.
#include "annotations/annotation_base.h"

#include <gtest/gtest.h>

#include "annotations/test_kind.h"

namespace {

TEST(AnnotationBase, NewObjectHasTheDefaults) {
  auto* object = new CTestAnnotation();
  CLongProp id(ANNPROP_OBJECT_ID), opacity(ANNPROP_OPACITY), lock(ANNPROP_LOCK_FLAGS);
  CColorProp colour(ANNPROP_COLOR, 0);
  EXPECT_EQ(object->GetProperty(id), S_OK);
  EXPECT_EQ(object->GetProperty(colour), S_OK);
  EXPECT_EQ(object->GetProperty(opacity), S_OK);
  EXPECT_EQ(object->GetProperty(lock), S_OK);
  EXPECT_EQ(id.Value(), -1);
  EXPECT_EQ(colour.Value(), -2);
  EXPECT_EQ(opacity.Value(), 255);
  EXPECT_EQ(lock.Value(), 0);
  float l, t, r, b;
  object->GetRect(&l, &t, &r, &b);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(r, 640);
  EXPECT_EQ(b, 480);
  EXPECT_EQ(object->GetRotation(), 0);
  EXPECT_EQ(object->Release(), 0u);
}

}  // namespace
