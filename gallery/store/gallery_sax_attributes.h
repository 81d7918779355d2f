// The attributes of one start tag, as the gallery's XML parser hands them to its handler: the
// name as written (prefix included) and the value of each, as slices. One list is made per parse
// and reused for every tag; it holds at most kMaxSaxAttributes - 1 entries, since a tag that
// reaches the limit fails the parse. The namespace-URI and local-name slices are never filled.
#pragma once

#include "gallery/store/gallery_sax_text.h"

inline constexpr int kMaxSaxAttributes = 20;

class CSaxAttributes {
 public:
  int GetCount() const { return m_count; }
  // The first entry whose name is exactly the text, or the count when there is none.
  int GetIndex(const char* name) const;
  // Its value, or kEmptySaxText when missing; an attribute without "=" has the empty value.
  const CSaxText& GetValue(const char* name) const;
  const CSaxText& GetNameAt(int index) const;
  const CSaxText& GetValueAt(int index) const;

  // The parser's side.
  void Clear() { m_count = 0; }
  // False once the list is full.
  bool Add(const CSaxText& name, const CSaxText& value);

 private:
  CSaxText m_names[kMaxSaxAttributes];
  CSaxText m_values[kMaxSaxAttributes];
  CSaxText m_uris[kMaxSaxAttributes];
  CSaxText m_localNames[kMaxSaxAttributes];
  int m_count = 0;
};
