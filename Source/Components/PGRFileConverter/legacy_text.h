// Legacy text, whose runs each sit at a measured position, turned into the current text element
// of paragraphs, lines and runs.
#pragma once

#include "core/xml/xml_writer.h"

class TiXmlElement;

// Writes the converted text element into the writer; S_OK or the first error (the caller drops a
// text that fails).
HRESULT ConvertLegacyText(TiXmlElement* text, IKAVRAXMLWriter* writer);
