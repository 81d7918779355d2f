// Legacy page patterns (lined and squared paper): the tile group padded to the tile's height and
// the lines of the main pattern repeated across the page width, then written out verbatim.
#pragma once

#include "core/xml/xml_writer.h"

class TiXmlElement;

constexpr int kLegacyPageWidth = 800;

void PadPatternTile(TiXmlElement* pattern);
void RepeatPatternLines(TiXmlElement* pattern);
void ConvertPattern(TiXmlElement* pattern, IKAVRAXMLWriter* writer);
