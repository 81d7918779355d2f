// Feeds command lines, as UTF-16 text, to the splitter and the parser of the application object.
// Checks that splitting never makes an argument longer than the text, that an argument without
// blanks, quotes or backslashes splits back to itself, and that the parsed names come from the
// arguments. (A later flag may change the shell command after printer names were read; the names
// then stay unused, as they do for the system's parser.)
#include <QString>
#include <QStringList>

#include "fuzz/fuzz_support.h"
#include "platform/ui/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string wide = fuzz::AsUtf16(data, size);
  const QString text = QString::fromStdU16String(wide);
  const QStringList arguments = platform::ui::SplitCommandLine(text);
  qsizetype total = 0;
  for (const QString& a : arguments) total += a.size();
  fuzz::Check(total <= text.size(), "the arguments hold more characters than the text");

  CCommandLineInfo info;
  platform::ui::ParseCommandLine(info, arguments);
  auto fromArguments = [&](const QString& name) { return name.isEmpty() || arguments.contains(name); };
  fuzz::Check(fromArguments(info.m_strFileName), "the file name is no argument");
  fuzz::Check(
      fromArguments(info.m_strPrinterName) && fromArguments(info.m_strDriverName) && fromArguments(info.m_strPortName),
      "a printer name is no argument");

  // A plain word splits to itself.
  QString word;
  for (QChar c : text)
    if (c.isLetterOrNumber()) word.append(c);
  if (!word.isEmpty())
    fuzz::Check(platform::ui::SplitCommandLine(word) == QStringList{word}, "a plain word splits differently");
  return 0;
}
