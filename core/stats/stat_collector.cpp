#include "core/stats/stat_collector.h"

#include <cstring>
#include <string_view>

#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

// The process-wide collector. It is never deleted at exit, so a recording collector's log stays
// in the temporary root for the companion services (and the later clean-up of old files).
IStatCollector* g_collector = nullptr;

// A value as one field: as it is, or quoted when it would break the line into fields or lines.
std::string Field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    switch (c) {
      case '"': field += "\"\""; break;
      case '\\': field += "\\\\"; break;
      case '\r': field += "\\r"; break;
      case '\n': field += "\\n"; break;
      default: field += c;
    }
  }
  field += '"';
  return field;
}

// The field of the value for its letter; an empty one when the value is of another kind.
std::string ValueField(char letter, const CStatValue& value) {
  switch (letter) {
    case 'b':
    case 'c':
    case 'i':
      return value.GetKind() == CStatValue::kNumber ? std::to_string(value.GetNumber()) : std::string();
    case 's':
      return value.GetKind() == CStatValue::kNarrow && value.GetNarrow() ? Field(value.GetNarrow()) : std::string();
    default:
      return value.GetKind() == CStatValue::kWide && value.GetWide()
                 ? Field(platform::Utf16ToAnsi(std::u16string_view(value.GetWide())))
                 : std::string();
  }
}

}  // namespace

CPGStatCollector::CPGStatCollector(const QString& logName)
    : m_startTick(GetTickCount()), m_logPath(MakeUniqueTempPath(QStringLiteral(".log"), logName)) {
  m_log = OpenFilePath(m_logPath, "wb");
}

CPGStatCollector::~CPGStatCollector() {
  if (m_log) std::fclose(m_log);
  DeleteFileForced(m_logPath);
}

void CPGStatCollector::WriteLine(const std::string& line) {
  if (!m_log) return;
  std::fwrite(line.data(), 1, line.size(), m_log);
  std::fwrite("\r\n", 1, 2, m_log);
  std::fflush(m_log);
}

void CPGStatCollector::EndSession() {
  GetStatCollector()->Log(2, "i", GetTickCount());
  if (m_log) std::fclose(m_log);
  m_log = nullptr;
}

void CPGStatCollector::LogValues(int event, const char* letters, std::span<const CStatValue> values) {
  std::string line = std::to_string(event);
  size_t next = 0;
  for (const char* letter = letters; letter && *letter; ++letter) {
    if (!std::strchr("bcisu", *letter)) continue;
    line += ',';
    if (next < values.size()) line += ValueField(*letter, values[next]);
    ++next;
  }
  line += ',';
  line += std::to_string(GetTickCount());
  WriteLine(line);
}

IStatCollector* GetStatCollector() {
  if (!g_collector) g_collector = new CMockStatCollector();
  return g_collector;
}

void InstallStatCollector(bool enabled, const QString& logName) {
  if (g_collector) return;
  if (enabled)
    g_collector = new CPGStatCollector(logName);
  else
    g_collector = new CMockStatCollector();
}

void DeleteStatCollector() {
  delete g_collector;
  g_collector = nullptr;
}
