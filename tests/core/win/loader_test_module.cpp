// A library that stands in for a system library, so loaders can be tested with functions bound:
// it exports a few of the optional functions and records what they were given.
#include <cstring>
#include <vector>

namespace {
std::vector<unsigned char> g_lastFilter;
const char* g_lastFunction = "";
}  // namespace

extern "C" {

int IsAppThemed() { return 1; }

unsigned long GetThemeAppProperties() { return 7; }

void* RegisterDeviceNotificationW(void*, void* filter, unsigned long) {
  g_lastFunction = "W";
  const auto* bytes = static_cast<const unsigned char*>(filter);
  g_lastFilter.assign(bytes, bytes + (filter ? *reinterpret_cast<const unsigned*>(filter) : 0));
  return reinterpret_cast<void*>(0x57);
}

void* RegisterDeviceNotificationA(void*, void* filter, unsigned long) {
  g_lastFunction = "A";
  const auto* bytes = static_cast<const unsigned char*>(filter);
  g_lastFilter.assign(bytes, bytes + *reinterpret_cast<const unsigned*>(filter));
  return reinterpret_cast<void*>(0x41);
}

// A token that belongs to no group; the SID asked about is recorded.
int CheckTokenMembership(void*, void* sid, int* isMember) {
  g_lastFunction = "CheckTokenMembership";
  const auto* bytes = static_cast<const unsigned char*>(sid);
  g_lastFilter.assign(bytes, bytes + 16);
  *isMember = 0;
  return 1;
}

const char* TestLastFunction() { return g_lastFunction; }

// Version 5.2, build 3790, as a DLLVERSIONINFO of five 32-bit fields; refuses other sizes.
long DllGetVersion(unsigned* info) {
  if (info[0] != 20) return static_cast<long>(0x80070057);  // E_INVALIDARG
  info[1] = 5;
  info[2] = 2;
  info[3] = 3790;
  return 0;
}

const unsigned char* TestLastData(unsigned* size) {
  *size = static_cast<unsigned>(g_lastFilter.size());
  return g_lastFilter.data();
}
}
