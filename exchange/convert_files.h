// CConvertFiles: the progress of one sound or video conversion, polled every 500 ms by its
// modal dialog ("Converting Added Sound" or "Converting Added Video").
//
// Rules: the converter starts with the dialog, from an argument vector (platform/media). A tick
// ends the dialog once the process has ended, whatever exit code it chose (a converter that
// exits with 259 is not mistaken for one still running): IDOK when the output exists and is not
// empty, else IDNO. Cancel ends the process, deletes the partial output and answers IDCANCEL.
#pragma once

#include <QString>
#include <memory>

namespace platform::media {
class CConversion;
}

class CConvertFiles {
 public:
  CConvertFiles(const QString& program, const QString& input, const QString& output, bool video);
  ~CConvertFiles();
  CConvertFiles(const CConvertFiles&) = delete;
  CConvertFiles& operator=(const CConvertFiles&) = delete;

  // The dialog's title and its line ("Converting %s" with the input's file name), untranslated.
  QString Title() const;
  QString Text() const;
  // Starts the converter; a program that does not start leaves the dialog to fail at its first tick.
  void Start();
  // 0 while the converter runs, else the dialog's result.
  int OnTimer();
  int Cancel();
  bool Failed() const { return m_bFailed; }

 private:
  QString m_program;
  QString m_input;
  QString m_output;
  bool m_bVideo;
  bool m_bFailed = false;
  std::unique_ptr<platform::media::CConversion> m_conversion;
};
