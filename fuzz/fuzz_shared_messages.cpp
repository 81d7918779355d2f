// Feeds the file of registered message names that the user's running programs share
// (platform/ui/shared_message_file.h) to its reader, as a program registering a name finds it:
// the input up to its last zero byte is the file, the UTF-8 text after it one more name to
// register beside the program's own.
//
// Checks that every number handed out lies in the registered range; that a name registered by
// appending its entry reads back with the number it was given (so the next program gives it the
// same one) and without changing the number of any name registered before; and that the next free
// number stays above every number in use.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/ui/shared_message_file.h"
#include "platform/win/window_constants.h"

namespace {

bool InRange(UINT id) { return id >= kFirstRegisteredMessage && id <= 0xFFFF; }

// Registers the name as the program does: its number in the file, else the next one appended.
UINT Register(QByteArray* file, const QString& name) {
  const platform::ui::CSharedMessageLookup found = platform::ui::LookUpSharedMessage(*file, name);
  fuzz::Check(found.id == 0 || InRange(found.id), "a registered number outside the registered range");
  fuzz::Check(found.next == 0 || InRange(found.next), "a next number outside the registered range");
  if (found.id) return found.id;
  if (!found.next) return 0;
  const QByteArray entry = platform::ui::SharedMessageEntry(*file, found.next, name);
  if (entry.isEmpty()) return 0;
  file->append(entry);
  return found.next;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype zero = input.lastIndexOf('\0');
  QByteArray file = zero < 0 ? input : input.left(zero);
  QStringList names = {QStringLiteral("Kvr3000NewBM"), QStringLiteral("ACTIVATEOTHERLANGUAGE"),
                       QStringLiteral("PagoraOpenHandedFile"), QStringLiteral("PagoraOpenLinkedDocument")};
  if (zero >= 0) names.append(QString::fromUtf8(input.mid(zero + 1)));

  std::vector<UINT> ids;
  for (const QString& name : names) {
    const UINT id = Register(&file, name);
    ids.push_back(id);
    if (!id) continue;
    // Every name registered so far reads back with its own number from the file as it is now.
    for (qsizetype i = 0; i < static_cast<qsizetype>(ids.size()); ++i) {
      if (!ids[i]) continue;
      const UINT again = platform::ui::LookUpSharedMessage(file, names[i]).id;
      fuzz::Check(again == ids[i], "a registered name reads back with another number");
    }
    const UINT next = platform::ui::LookUpSharedMessage(file, QString()).next;
    fuzz::Check(next == 0 || next > id, "the next free number is one in use");
  }
  return 0;
}
