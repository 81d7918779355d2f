// The attribute list of one start tag.
#include "gallery/store/gallery_sax_attributes.h"

// Keeps a tag's attributes in parallel arrays that share one index, where a name that is not found
// yields m_count, an index that GetValueAt answers with the shared empty text.
int CSaxAttributes::GetIndex(const char* name) const {
  for (int i = 0; i < m_count; ++i)
    if (m_names[i].Equals(name)) return i;
  return m_count;
}

const CSaxText& CSaxAttributes::GetValue(const char* name) const { return GetValueAt(GetIndex(name)); }

const CSaxText& CSaxAttributes::GetNameAt(int index) const {
  return index >= 0 && index < m_count ? m_names[index] : kEmptySaxText;
}

const CSaxText& CSaxAttributes::GetValueAt(int index) const {
  return index >= 0 && index < m_count ? m_values[index] : kEmptySaxText;
}

// A full list stays unchanged and refuses the attribute. Names are not compared, so after a
// duplicate GetIndex still finds the earlier one.
bool CSaxAttributes::Add(const CSaxText& name, const CSaxText& value) {
  if (m_count >= kMaxSaxAttributes) return false;
  m_names[m_count] = name;
  m_values[m_count] = value;
  m_uris[m_count] = kEmptySaxText;
  m_localNames[m_count] = kEmptySaxText;
  ++m_count;
  return true;
}
