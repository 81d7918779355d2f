// The gallery's command-text splitting.
#include "gallery/store/gallery_command_line.h"

namespace {

bool IsQuote(QChar c) { return c == u'"' || c == u'\''; }

}  // namespace

void SplitCommandLine(const QString& text, QStringList& arguments) {
  QString current;
  bool started = false;  // a character or a quote belongs to the current argument
  QChar openQuote;       // null outside a quoted section
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\\' && i + 1 < text.size()) {
      const QChar next = text[++i];
      if (next != u'\\' && !(IsQuote(next) && next == openQuote)) current += c;
      current += next;
      started = true;
    } else if (IsQuote(c)) {
      openQuote = c == openQuote ? QChar() : c;
      started = true;
    } else if (c.isSpace() && openQuote.isNull()) {
      if (started) arguments.append(current);
      current.clear();
      started = false;
    } else {
      current += c;
      started = true;
    }
  }
  if (started) arguments.append(current);
}
