#include "dialogs/translated_text.h"

#include "core/lang/resource_manager.h"

QString TranslatedText(std::string_view english) {
  IKavraResourceManager* translator = GetResourceManager();
  return translator ? translator->Translate(english) : QString::fromUtf8(english.data(), english.size());
}

QString TranslatedNumbers(std::string_view english, std::initializer_list<int> numbers) {
  return FillNumbers(TranslatedText(english), numbers);
}

QString FillNumbers(const QString& format, std::initializer_list<int> numbers) {
  QString out;
  auto next = numbers.begin();
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == u'%' && i + 1 < format.size()) {
      const QChar kind = format[i + 1];
      if (kind == u'%') {
        out += u'%';
        ++i;
        continue;
      }
      if ((kind == u'i' || kind == u'd') && next != numbers.end()) {
        out += QString::number(*next++);
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}
