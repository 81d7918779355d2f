// The handler base of the gallery's XML parser. Every operation returns a status: 0 lets the
// parse go on, anything else stops it at once and becomes its result (1 to stop early after
// finding what was wanted, a failure HRESULT to stop with an error). The base does nothing and
// returns 0. An element's leading text comes with startElement; the parser never calls
// characters. Handlers keep their own state between calls.
#pragma once

#include <cstdint>

#include "gallery/store/gallery_sax_attributes.h"
#include "gallery/store/gallery_sax_text.h"
#include "platform/com/hresult.h"

class KAVRASaxContentHandler {
 public:
  virtual ~KAVRASaxContentHandler() = default;
  virtual HRESULT startDocument() { return 0; }
  virtual HRESULT endDocument() { return 0; }
  // uri is always empty; localName and qName are both the name as written; position is the
  // parser's byte offset and length the buffer's, for progress only.
  virtual HRESULT startElement(const CSaxText& /*uri*/, const CSaxText& /*localName*/, const CSaxText& /*qName*/,
                               const CSaxAttributes& /*attributes*/, const CSaxText& /*text*/, uint32_t /*position*/,
                               uint32_t /*length*/) {
    return 0;
  }
  virtual HRESULT endElement(const CSaxText& /*uri*/, const CSaxText& /*localName*/, const CSaxText& /*qName*/,
                             uint32_t /*position*/, uint32_t /*length*/) {
    return 0;
  }
  virtual HRESULT characters(const char* /*data*/, uint32_t /*start*/, uint32_t /*length*/, uint32_t /*total*/) {
    return 0;
  }
};
