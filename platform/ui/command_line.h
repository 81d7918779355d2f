// The program's command line in the manner of MFC's CCommandLineInfo.
//
// Rules: each argument is a flag (a "/" or "-" followed by letters and digits only, compared
// without case) or a parameter; so an absolute path ("/home/a.pagora", "/a.pagora") is a
// parameter, as it must be where paths begin with "/". "/p" asks to print the file, "/pt" to print it to a printer: the
// parameters after the file name are then the printer, its driver and its port. "/dde" waits for a DDE command,
// "/Embedding" and "/Automation" start a server, "/Register", "/Regserver", "/Unregister" and
// "/Unregserver" (un)register the program. An unknown flag is ignored. A file name without a
// shell command opens the file. ParseLast ends the parse; the shell command is final only then.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/win/types.h"

class CCommandLineInfo {
 public:
  enum Command { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };

  virtual ~CCommandLineInfo() = default;
  // One argument: flag tells whether it began with "/" or "-" (param is then without it); last
  // whether it is the last one.
  virtual void ParseParam(const QString& param, BOOL flag, BOOL last);

  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  Command m_nShellCommand = FileNew;
  QString m_strFileName;
  QString m_strPrinterName;
  QString m_strDriverName;
  QString m_strPortName;

 protected:
  void ParseParamFlag(const QString& flag);
  void ParseParamNotFlag(const QString& param);
  void ParseLast(BOOL last);
};

namespace platform::ui {

// Splits a command line text as the system splits a program's command line: blanks separate
// arguments outside double quotes; 2n backslashes before a quote give n backslashes and the quote
// opens or closes a quoted part, 2n + 1 give n backslashes and a literal quote; "" inside a
// quoted part is a literal quote; other backslashes stay.
QStringList SplitCommandLine(const QString& text);
// Whether an argument is a flag (see above).
bool IsFlag(const QString& argument);
// Hands each argument to info.ParseParam in order.
void ParseCommandLine(CCommandLineInfo& info, const QStringList& arguments);

}  // namespace platform::ui
