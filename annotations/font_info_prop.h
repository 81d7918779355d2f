// CFontInfoProp: the font property (id 26) of text objects, a value property over the font
// description (annotations/font_info.h).
#pragma once

#include "annotations/annotation_props.h"
#include "annotations/font_info.h"

// The font property (id 26) of text objects. Two values are equal when the fonts look the same
// (CFontInfo::Equals). A font has no mixed marker: a group merges its children's fonts, so Reset
// leaves the value as it is.
class CFontInfoProp final : public CPlainProp<CFontInfoProp, CFontInfo> {
 public:
  explicit CFontInfoProp(CFontInfo value = CFontInfo()) : CPlainProp(ANNPROP_FONT_INFO, std::move(value)) {}
  bool Equals(const CAnnProp& other) const override {
    const auto* same = dynamic_cast<const CFontInfoProp*>(&other);
    return same && same->Value().Equals(Value());
  }
  void Reset() override {}
  // Not used (Reset changes nothing); the shared value template asks for one.
  CFontInfo Marker() const { return Value(); }
};
