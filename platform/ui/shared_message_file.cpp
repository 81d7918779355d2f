// The lines of the shared file of registered message names, read and made.
#include "platform/ui/shared_message_file.h"

#include <QList>
#include <algorithm>

#include "platform/win/window_constants.h"

namespace platform::ui {

namespace {
constexpr UINT kLastRegisteredMessage = 0xFFFF;
}  // namespace

CSharedMessageLookup LookUpSharedMessage(const QByteArray& content, const QString& name) {
  CSharedMessageLookup found;
  UINT highest = kFirstRegisteredMessage - 1;
  for (const QByteArray& line : content.split('\n')) {
    const qsizetype tab = line.indexOf('\t');
    if (tab <= 0) continue;
    bool ok = false;
    const UINT lineId = line.left(tab).toUInt(&ok);
    if (!ok || lineId < kFirstRegisteredMessage || lineId > kLastRegisteredMessage) continue;
    highest = std::max(highest, lineId);
    if (QString::fromUtf8(line.mid(tab + 1)).compare(name, Qt::CaseInsensitive) == 0) found.id = lineId;
  }
  found.next = highest < kLastRegisteredMessage ? highest + 1 : 0;
  return found;
}

QByteArray SharedMessageEntry(const QByteArray& content, UINT id, const QString& name) {
  const QByteArray text = name.toUtf8();
  // A line break would make two lines; a name without a UTF-8 form of its own (a lone surrogate)
  // would read back as another name and be added again at every registration.
  if (name.isEmpty() || name.contains(u'\n') || QString::fromUtf8(text) != name) return {};
  // A file whose last line lacks its break would join the entry to that line.
  const QByteArray start = content.isEmpty() || content.endsWith('\n') ? QByteArray() : QByteArray("\n");
  return start + QByteArray::number(id) + '\t' + text + '\n';
}

}  // namespace platform::ui
