// The path a WM_COPYDATA from another viewer holds, checked before the running viewer opens it.
#include "Source/Main Executable/handed_path.h"

#include <QFile>
#include <QFileInfo>

QString HandedPath(const COPYDATASTRUCT* data) {
  if (!data || data->dwData != kHandedPathTag || data->cbData == 0 || data->cbData % 2 != 0 ||
      data->cbData > kMaxHandedPathCharacters * 2 || !data->lpData) {
    return {};
  }
  const QString path = QString::fromUtf16(static_cast<const char16_t*>(data->lpData), data->cbData / 2);
  // Only an absolute path means the same file here as in the program that sent it; a path with a
  // lone surrogate would open a file of another name.
  if (path.contains(QChar(0)) || !QFileInfo(path).isAbsolute() || QFile::decodeName(QFile::encodeName(path)) != path)
    return {};
  return path;
}
