/*
 * Turns RTF into runs of plain text with a font size, in one pass over the characters. Braces save
 * and restore the skip flag and the size, control words change them or add characters, and other
 * characters are text unless skipped. The collector splits the text into runs by itself, so the
 * parser only sets sizes and adds characters. Control words it does not handle leave no trace in
 * the result.
 */
#include "platform/office/rtf_runs.h"

#include <QStringDecoder>
#include <array>

namespace platform::office {

namespace {

constexpr int kMaxDepth = 64;

// The destinations whose text is not the document's.
bool IsSkippedDestination(const QString& word) {
  static const std::array<const char*, 9> kSkipped = {"fonttbl", "colortbl", "stylesheet", "info",     "pict",
                                                      "header",  "footer",   "listtable",  "generator"};
  for (const char* skipped : kSkipped) {
    if (word == QLatin1String(skipped)) return true;
  }
  return false;
}

class CRunCollector {
 public:
  void Add(QChar c) {
    // A run starts when a character arrives, not when the size changes, so sizes set without text
    // leave no empty runs and a return to the last run's size extends that run.
    if (m_runs.empty() || m_runs.back().fontSize != m_size) m_runs.push_back(TextRun{QString(), m_size});
    m_runs.back().text += c;
  }
  void SetSize(float size) { m_size = size; }
  float Size() const { return m_size; }
  std::vector<TextRun> Take() { return std::move(m_runs); }

 private:
  std::vector<TextRun> m_runs;
  float m_size = 12;
};

QChar Windows1252(int byte) {
  const char raw = static_cast<char>(byte);
  auto decoder = QStringDecoder("Windows-1252");
  const QString decoded = decoder.isValid() ? decoder(QByteArrayView(&raw, 1)) : QString(QChar(byte));
  return decoded.isEmpty() ? QChar(byte) : decoded.at(0);
}

}  // namespace

std::vector<TextRun> RtfToRuns(const QString& rtf) {
  CRunCollector runs;
  // Per open group: whether its text is skipped, and the font size to restore when it closes.
  struct Group {
    bool skip;
    float size;
  };
  std::vector<Group> groups;
  bool skip = false;
  bool destinationNext = false;
  const qsizetype n = rtf.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = rtf.at(i);
    if (c == u'{') {
      if (groups.size() < kMaxDepth) groups.push_back({skip, runs.Size()});
      // Only the first control word after the brace may name a destination; skip is inherited, so
      // groups nested in a skipped one stay silent.
      destinationNext = true;
      continue;
    }
    if (c == u'}') {
      if (!groups.empty()) {
        skip = groups.back().skip;
        runs.SetSize(groups.back().size);
        groups.pop_back();
      }
      destinationNext = false;
      continue;
    }
    if (c == u'\\' && i + 1 < n) {
      const QChar next = rtf.at(i + 1);
      if (next == u'\\' || next == u'{' || next == u'}') {
        if (!skip) runs.Add(next);
        ++i;
        continue;
      }
      if (next == u'*') {
        skip = true;
        ++i;
        continue;
      }
      if (next == u'\'') {
        bool ok = false;
        const int byte = i + 3 < n ? rtf.mid(i + 2, 2).toInt(&ok, 16) : 0;
        if (ok && !skip) runs.Add(Windows1252(byte));
        // The loop adds one more step, so 3 clears all four characters of \'e9; on bad hex only
        // the backslash and quote go.
        i += ok ? 3 : 1;
        continue;
      }
      qsizetype j = i + 1;
      while (j < n && rtf.at(j).isLetter() && rtf.at(j).unicode() < 128) ++j;
      const QString word = rtf.mid(i + 1, j - i - 1);
      qsizetype k = j;
      if (k < n && (rtf.at(k) == u'-' || rtf.at(k).isDigit())) ++k;
      while (k < n && rtf.at(k).isDigit() && k - j < 10) ++k;
      const QString number = rtf.mid(j, k - j);
      if (k < n && rtf.at(k) == u' ') ++k;
      i = k - 1;
      if (word.isEmpty()) continue;  // a control symbol we do not keep
      if (destinationNext && IsSkippedDestination(word)) skip = true;
      destinationNext = false;
      if (skip) continue;
      if (word == u"par" || word == u"line") {
        runs.Add(u'\r');
      } else if (word == u"tab") {
        runs.Add(u'\t');
      } else if (word == u"fs" && number.toInt() > 0) {
        // The number counts half points: \fs36 sets 18.
        runs.SetSize(static_cast<float>(number.toInt()) / 2);
      } else if (word == u"u" && !number.isEmpty()) {
        // Values above 32767 are written negative, and the cast wraps them back: -3913 becomes
        // 61623 (U+F0B7).
        runs.Add(QChar(static_cast<char16_t>(number.toInt())));
        // One plain character after the number is the fallback for readers without Unicode, so it
        // is passed over.
        if (i + 1 < n && rtf.at(i + 1) != u'\\' && rtf.at(i + 1) != u'{' && rtf.at(i + 1) != u'}') ++i;
      }
      continue;
    }
    destinationNext = false;
    if (skip || c == u'\r' || c == u'\n') continue;
    runs.Add(c);
  }
  // The last paragraph's end closes the text; it starts no empty paragraph.
  std::vector<TextRun> result = runs.Take();
  // One trailing break goes: "Hi\par" gives "Hi", and a run that held only the break disappears
  // with it.
  if (!result.empty() && result.back().text.endsWith(u'\r')) {
    result.back().text.chop(1);
    if (result.back().text.isEmpty()) result.pop_back();
  }
  return result;
}

}  // namespace platform::office
