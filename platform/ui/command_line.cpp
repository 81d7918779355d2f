// The command-line parser of the application object.
#include "platform/ui/command_line.h"

namespace {

bool Is(const QString& flag, const char* name) { return flag.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

}  // namespace

namespace platform::ui {

// An argument counts as a flag only if something follows the sign and all of it is letters or
// digits. A lone "-" or "/" is therefore a parameter, and so is "--p", because its second dash
// fails the loop.
bool IsFlag(const QString& argument) {
  if (argument.size() < 2 || (argument[0] != QLatin1Char('/') && argument[0] != QLatin1Char('-'))) return false;
  for (qsizetype i = 1; i < argument.size(); ++i)
    if (!argument[i].isLetterOrNumber()) return false;
  return true;
}

}  // namespace platform::ui

void CCommandLineInfo::ParseParam(const QString& param, BOOL flag, BOOL last) {
  if (flag)
    ParseParamFlag(param);
  else
    ParseParamNotFlag(param);
  ParseLast(last);
}

// Whole names are compared, so the order of "pt" and "p" does not matter. A later command flag
// replaces an earlier one: "/p /dde" ends as FileDDE.
void CCommandLineInfo::ParseParamFlag(const QString& flag) {
  if (Is(flag, "pt")) {
    m_nShellCommand = FilePrintTo;
  } else if (Is(flag, "p")) {
    m_nShellCommand = FilePrint;
  } else if (Is(flag, "dde")) {
    m_nShellCommand = FileDDE;
  } else if (Is(flag, "Register") || Is(flag, "Regserver")) {
    m_nShellCommand = AppRegister;
  } else if (Is(flag, "Unregister") || Is(flag, "Unregserver")) {
    m_nShellCommand = AppUnregister;
  } else if (Is(flag, "Embedding")) {
    m_bRunEmbedded = TRUE;
    m_bShowSplash = FALSE;
  } else if (Is(flag, "Automation")) {
    m_bRunAutomated = TRUE;
    m_bShowSplash = FALSE;
  }
}

// Fields fill in order, the first empty one taking the parameter. Printer fields fill only once
// "/pt" has been seen: "a.x /pt prn" sets the printer, while "a.x prn /pt" drops "prn". An empty
// parameter leaves its field open for the next one.
void CCommandLineInfo::ParseParamNotFlag(const QString& param) {
  if (m_strFileName.isEmpty())
    m_strFileName = param;
  else if (m_nShellCommand == FilePrintTo && m_strPrinterName.isEmpty())
    m_strPrinterName = param;
  else if (m_nShellCommand == FilePrintTo && m_strDriverName.isEmpty())
    m_strDriverName = param;
  else if (m_nShellCommand == FilePrintTo && m_strPortName.isEmpty())
    m_strPortName = param;
}

void CCommandLineInfo::ParseLast(BOOL last) {
  if (!last) return;
  // FileNew doubles as "no command given", so a file name turns it into FileOpen only here, once
  // every flag has been read; "/p a.x" stays FilePrint.
  if (m_nShellCommand == FileNew && !m_strFileName.isEmpty()) m_nShellCommand = FileOpen;
  m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

namespace platform::ui {

QStringList SplitCommandLine(const QString& text) {
  QStringList result;
  QString current;
  bool inArgument = false;
  bool quoted = false;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n;) {
    QChar c = text[i];
    if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
      // The exchange also empties current for the next argument.
      if (inArgument) result.append(std::exchange(current, QString()));
      inArgument = false;
      ++i;
      continue;
    }
    // Set before quotes are looked at, so that "" on its own still yields an empty argument.
    inArgument = true;
    if (c == QLatin1Char('\\')) {
      qsizetype slashes = 0;
      while (i < n && text[i] == QLatin1Char('\\')) ++slashes, ++i;
      // Three backslashes and a quote give one backslash and a literal quote. Two give one
      // backslash and leave the quote at i, where the next round toggles quoted.
      if (i < n && text[i] == QLatin1Char('"')) {
        current.append(QString(slashes / 2, QLatin1Char('\\')));
        if (slashes % 2) {  // an escaped quote
          current.append(QLatin1Char('"'));
          ++i;
        }
      } else {
        current.append(QString(slashes, QLatin1Char('\\')));
      }
      continue;
    }
    if (c == QLatin1Char('"')) {
      if (quoted && i + 1 < n && text[i + 1] == QLatin1Char('"')) {
        current.append(QLatin1Char('"'));
        i += 2;
        continue;
      }
      quoted = !quoted;
      ++i;
      continue;
    }
    current.append(c);
    ++i;
  }
  // The last argument has no blank after it to close it; an unclosed quote also ends here.
  if (inArgument) result.append(current);
  return result;
}

// Every entry is parsed, the first included, so a program path left in the list would be taken as
// the file name. An empty list never reaches ParseLast and keeps the defaults.
void ParseCommandLine(CCommandLineInfo& info, const QStringList& arguments) {
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    const bool flag = IsFlag(a);
    info.ParseParam(flag ? a.mid(1) : a, flag, i + 1 == arguments.size());
  }
}

}  // namespace platform::ui
