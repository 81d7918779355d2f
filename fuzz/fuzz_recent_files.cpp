// Feeds desktop recently-used lists (the bookmark file other programs write) to the reader that
// adds the viewer's file to them.
//
// Checks that a list taken once takes the same file again (what was written reads back), that
// the file is then in it once, and that a list refused is refused again.
#include <QByteArray>
#include <QDateTime>

#include "fuzz/fuzz_support.h"
#include "platform/shell/desktop_recent_files.h"

namespace {

int CountOf(const QByteArray& text, const QByteArray& part) {
  int count = 0;
  for (qsizetype at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + 1)) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray list(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const CRecentFileUse use{QStringLiteral("/home/ann/lessons/fractions.pagora"),
                           QStringLiteral("application/x-kavratech-pagora"), QStringLiteral("Pagora"),
                           QStringLiteral("'/usr/bin/Pagora' %u"),
                           QDateTime(QDate(2026, 12, 17), QTime(9, 30), Qt::UTC)};
  const std::optional<QByteArray> first = AddRecentFileUse(list, use);
  fuzz::Check(AddRecentFileUse(list, use).has_value() == first.has_value(), "the same list judged two ways");
  if (!first) return 0;
  const std::optional<QByteArray> second = AddRecentFileUse(*first, use);
  fuzz::Check(second.has_value(), "a list written here does not read back");
  if (second && CountOf(list, "fractions") == 0)
    fuzz::Check(CountOf(*second, "fractions.pagora") == 1, "the file is not in the list once");
  return 0;
}
