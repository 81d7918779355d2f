// A quicker parse of the plain XML our own writers make (page files, manifests), into the same
// TinyXML document that ParseXmlString builds.
//
// Rules: the result is always ParseXmlString's. The quick reader takes only the plainest form: an
// optional "<?xml ...?>" declaration, one root element, elements with double- or single-quoted
// attributes, text, the five named entities, ASCII names and ASCII bytes throughout, and the
// white space kept (the setting every parse here uses). At anything else (comments, CDATA,
// numeric entities, other bytes, any error, a nesting anywhere near the guard's limit) it leaves
// the whole text to ParseXmlString, so that errors, limits and every unusual form are judged
// there alone. TinyXML's parser copies attribute values one character at a time and keeps the
// row and column of every node; page files are mostly long attribute values, and reading them
// this way halves the time a page takes to parse.
#pragma once

#include <tinyxml.h>

#include <string_view>

#include "platform/com/hresult.h"

// ParseXmlString's document and result for the text, the plain form read without TinyXML's parser.
HRESULT ParsePlainXmlString(TiXmlDocument& document, std::string_view text);

// Whether the quick reader alone built the document for the text (else ParseXmlString was asked,
// or would be). For tests.
bool ReadsAsPlainXml(TiXmlDocument& document, std::string_view text);
