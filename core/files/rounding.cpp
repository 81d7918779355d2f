/*
 * Rounds coordinates and turns a typed page list into per-page flags, taking the list piece by
 * piece from its last comma back; the caller sizes the flag vector to the page count beforehand.
 */
#include "core/files/rounding.h"

#include <cmath>

#include "platform/win/numbers.h"
#include "platform/win/text.h"

float RoundToInt(float value) { return std::trunc(value + 0.5f); }

bool ParsePageRangeList(const QString& text, std::vector<bool>& selection) {
  if (text.isEmpty()) return false;
  // A false return past this point leaves changed flags: for "5-3,1" page 1 is set before the
  // backward range ends the parse.
  selection.assign(selection.size(), false);
  const auto pages = static_cast<long long>(selection.size());
  bool any = false;
  QString rest = text;
  for (bool more = true; more;) {
    qsizetype comma = rest.lastIndexOf(u',');
    more = comma >= 0;
    QString piece = more ? rest.mid(comma + 1) : rest;
    rest.truncate(more ? comma : 0);
    qsizetype dash = piece.indexOf(u'-');
    if (dash >= 0) {
      // "3-5" becomes the indexes 2 to 4.
      long long first = platform::AtoI(platform::U16(piece.left(dash))) - 1LL;
      long long last = platform::AtoI(platform::U16(piece.mid(dash + 1))) - 1LL;
      if (first < 0 || last < 0 || last < first) return false;
      if (last < pages) {
        for (long long page = first; page <= last; ++page) selection[static_cast<size_t>(page)] = true;
        any = true;
      }
    } else {
      long long page = platform::AtoI(platform::U16(piece)) - 1LL;
      if (page >= 0 && page < pages) {
        selection[static_cast<size_t>(page)] = true;
        any = true;
      }
    }
  }
  return any;
}
