// The gallery's own event-driven XML parser, for its manifests, translations, item formats and
// feeds. It works in place on one UTF-8 buffer (usually a read-only mapping of the whole file)
// and hands names, values and texts to the handler as slices.
//
// It is forgiving on purpose, and files in the field rely on that: it resolves no namespaces,
// reads no document type definition, does not compare an end tag's name with the open element,
// takes only double quotes as value delimiters (a single-quoted value runs to the next blank,
// quotes included), reports only the text before an element's first child, and treats comments
// and CDATA sections as opaque wherever it scans. It never reads outside [data, data + length).
//
// Results: 0 for a document that ends cleanly (endDocument's result); E_FAIL for an empty
// document (blanks or a declaration only), an unterminated declaration, unbalanced document-type
// brackets, a tag cut off by the end, a tag with 20 or more attributes, or open elements left at
// the end (also from end tags without start tags); a handler's nonzero status when it stopped.
#pragma once

#include <cstdint>

#include "core/files/path.h"
#include "gallery/store/gallery_sax_handler.h"

HRESULT SaxParseBuffer(const char* data, uint32_t length, KAVRASaxContentHandler& handler);
// Maps the file and parses it; a failure to map (a negative HRESULT) is returned unchanged.
HRESULT SaxParseFile(const CFilePath& path, KAVRASaxContentHandler& handler);
