// The table of run-time class records, searched by name.
#include "platform/ui/runtime_class.h"

#include <cstring>
#include <vector>

namespace {

// Filled while static objects are made, so a function-local table (made on first use).
std::vector<const CRuntimeClass*>& Records() {
  static std::vector<const CRuntimeClass*> records;
  return records;
}

}  // namespace

const CRuntimeClass* CRuntimeClass::FromName(const char* name) {
  if (!name) return nullptr;
  for (const CRuntimeClass* record : Records())
    if (std::strcmp(record->m_lpszClassName, name) == 0) return record;
  return nullptr;
}

bool CRuntimeClass::Register(const CRuntimeClass* record) {
  if (!record || FromName(record->m_lpszClassName)) return false;
  Records().push_back(record);
  return true;
}
