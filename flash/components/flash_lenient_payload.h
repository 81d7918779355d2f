// The lenient reading of a table row's payload, for families whose movies have always written
// numbers and flags loosely: a number is the leading decimal digits of its element's text (0 when
// the element or the digits are missing), a flag is true only for the text "true" in any case,
// child names are matched exactly; a text part whose element has no text drops the command.
//
// Rules: a family opts in by giving its event
//   template <class Values> static bool ReadTableValues(spec, root, values)
// that returns flash::ReadLenientTableValues(spec, root, values) (see flash_family.h).
#pragma once

#include <tinyxml.h>

#include <QString>
#include <cstddef>
#include <tuple>

#include "flash/components/flash_family.h"

namespace flash {

bool ReadLenientPart(const CFlashPayloadPart& part, const TiXmlElement& root, int& value);
bool ReadLenientPart(const CFlashPayloadPart& part, const TiXmlElement& root, bool& value);
bool ReadLenientPart(const CFlashPayloadPart& part, const TiXmlElement& root, QString& value);

template <class Values>
bool ReadLenientTableValues(const CFlashMessageSpec& spec, const TiXmlElement& root, Values& values) {
  size_t part = 0;
  return std::apply([&](auto&... value) { return (ReadLenientPart(spec.parts[part++], root, value) && ...); }, values);
}

}  // namespace flash
