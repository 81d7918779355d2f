// Legacy page patterns (lined and squared paper): the tile group padded to the tile's height and
// the lines of the main pattern repeated across the page width (within kMaxRepeatedPatternLines),
// then written out verbatim.
#pragma once

#include "core/xml/xml_writer.h"

class TiXmlElement;

constexpr int kLegacyPageWidth = 800;
// The most line copies that repeating a main pattern's lines across the page may add; lined and
// squared paper needs a few hundred.
constexpr long long kMaxRepeatedPatternLines = 20000;

void PadPatternTile(TiXmlElement* pattern);
void RepeatPatternLines(TiXmlElement* pattern);
void ConvertPattern(TiXmlElement* pattern, IKAVRAXMLWriter* writer);
