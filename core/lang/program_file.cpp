/*
 * Answers questions about the running program's file. The folder, names and version are all worked
 * out from GetModuleFilePath at each call, so a path given to SetModuleFilePath affects them at
 * once.
 */
#include "core/lang/program_file.h"

#include <vector>

#include "core/win/file_queries.h"
#include "platform/win/modules.h"
#include "platform/win/numbers.h"

namespace {
QString g_modulePath;
}  // namespace

QString GetModuleFilePath() {
  if (!g_modulePath.isEmpty()) return g_modulePath;
  // Linux paths may be longer than MAX_PATH.
  std::vector<WCHAR> buffer(4096);
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  // A length equal to the buffer size means that the path was cut off; it gives an empty text, as
  // a failed call does, rather than a partial path.
  return length < buffer.size() ? QString::fromUtf16(buffer.data(), length) : QString();
}

void SetModuleFilePath(const QString& path) { g_modulePath = path; }

QString GetModuleFolder() {
  const QString path = GetModuleFilePath();
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? path : path.left(slash);
}

QString GetModuleFileName() {
  const QString path = GetModuleFilePath();
  return path.mid(path.lastIndexOf(u'/') + 1);
}

QString GetModuleBaseName() {
  const QString name = GetModuleFileName();
  // Only the last dot counts: "a.b.exe" gives "a.b".
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? name : name.left(dot);
}

void GetModuleFileVersion(DWORD& mostSignificant, DWORD& leastSignificant) {
  GetFileVersionNumbers(GetModuleFilePath(), mostSignificant, leastSignificant);
}

QString GetModuleVersionString() {
  DWORD ms = 0, ls = 0;
  GetModuleFileVersion(ms, ls);
  // Each half packs two numbers: 0x00010002 in ms prints as "1.2".
  return QString::fromStdString(platform::CFormat("%d.%d.%d.%d", HIWORD(ms), LOWORD(ms), HIWORD(ls), LOWORD(ls)));
}
