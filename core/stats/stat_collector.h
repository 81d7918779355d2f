// The usage-statistics collector: the event sink for usage events (an event number, value
// letters and values). A recording collector writes one comma-separated line per event into a
// log file in the temporary root; the silent one, in use while usage logging is off, drops them.
//
// Event line: the event number, then for each value a comma and the value as its letter says,
// then a comma and the tick count at the time of writing; each line ends with "\r\n".
//   "b", "c", "i"  an integer, in signed decimal;
//   "s"            a narrow text, as it is (a null text: an empty value);
//   "u"            a wide text in the ANSI code page, unmappable characters as "?" (null: empty);
//   other letters  nothing, and no value is used.
// A value that holds a comma, a double quote, a carriage return or a line feed is written in
// double quotes, with a double quote doubled and "\", CR and LF written as "\\", "\r" and "\n", so
// every event stays one line of the same fields. Values beyond the letters are not written;
// letters beyond the values write empty values.
#pragma once

#include <QString>
#include <array>
#include <concepts>
#include <cstdio>
#include <span>
#include <string>

#include "core/files/path.h"
#include "platform/win/types.h"

// One value of an event: a number or a narrow or wide text (the texts are not copied).
class CStatValue {
 public:
  enum Kind { kNumber, kNarrow, kWide };

  template <std::integral T>
  CStatValue(T number) : m_kind(kNumber), m_number(static_cast<int>(number)) {}
  CStatValue(const char* text) : m_kind(kNarrow), m_narrow(text) {}
  CStatValue(const std::string& text) : m_kind(kNarrow), m_narrow(text.c_str()) {}
  CStatValue(const char16_t* text) : m_kind(kWide), m_wide(text) {}
  CStatValue(const QString& text) : m_kind(kWide), m_wide(reinterpret_cast<const char16_t*>(text.utf16())) {}

  Kind GetKind() const { return m_kind; }
  int GetNumber() const { return m_number; }
  const char* GetNarrow() const { return m_narrow; }
  const char16_t* GetWide() const { return m_wide; }

 private:
  Kind m_kind;
  int m_number = 0;
  const char* m_narrow = nullptr;
  const char16_t* m_wide = nullptr;
};

class IStatCollector {
 public:
  virtual ~IStatCollector() = default;
  // Inverts a flag of the collector.
  virtual void ToggleFlag() = 0;
  // The id of the system command the main window is handling, 0 outside one.
  virtual void SetSysCommand(int command) = 0;
  virtual int GetSysCommand() = 0;
  // The tick count at which the log was opened.
  virtual DWORD GetStartTick() = 0;
  // Writes one line (the line end is added).
  virtual void WriteLine(const std::string& line) = 0;
  virtual void NoOperation() = 0;
  // Writes the end-of-session event (2, the tick count) and closes the log.
  virtual void EndSession() = 0;
  // Writes one event line.
  virtual void LogValues(int event, const char* letters, std::span<const CStatValue> values) = 0;
  // True while usage statistics are being written (the recording collector).
  virtual bool IsRecording() { return false; }

  template <typename... Values>
  void Log(int event, const char* letters, const Values&... values) {
    const std::array<CStatValue, sizeof...(Values)> list{CStatValue(values)...};
    LogValues(event, letters, list);
  }
};

// The silent collector: every operation does nothing.
class CMockStatCollector final : public IStatCollector {
 public:
  void ToggleFlag() override {}
  void SetSysCommand(int) override {}
  int GetSysCommand() override { return 0; }
  DWORD GetStartTick() override { return 0; }
  void WriteLine(const std::string&) override {}
  void NoOperation() override {}
  void EndSession() override {}
  void LogValues(int, const char*, std::span<const CStatValue>) override {}
};

// The recording collector.
class CPGStatCollector final : public IStatCollector {
 public:
  // Creates the log "<log name>.log" in the temporary root ("<log name>(1).log" ... when that is
  // taken) and notes the tick count. When the file cannot be created, lines go nowhere.
  explicit CPGStatCollector(const QString& logName);
  // Closes the log and deletes its file.
  ~CPGStatCollector() override;
  CPGStatCollector(const CPGStatCollector&) = delete;
  CPGStatCollector& operator=(const CPGStatCollector&) = delete;

  void ToggleFlag() override { m_flag = !m_flag; }
  void SetSysCommand(int command) override { m_sysCommand = command; }
  int GetSysCommand() override { return m_sysCommand; }
  DWORD GetStartTick() override { return m_startTick; }
  void WriteLine(const std::string& line) override;
  void NoOperation() override {}
  void EndSession() override;
  void LogValues(int event, const char* letters, std::span<const CStatValue> values) override;
  bool IsRecording() override { return true; }

  const CFilePath& GetLogPath() const { return m_logPath; }

 private:
  bool m_flag = false;
  int m_sysCommand = 0;
  DWORD m_startTick = 0;
  FILE* m_log = nullptr;
  CFilePath m_logPath;
};

// The installed collector; a silent one is installed when there is none.
IStatCollector* GetStatCollector();
// Installs a recording collector (enabled) or a silent one, unless one is installed already.
void InstallStatCollector(bool enabled, const QString& logName);
// Deletes the installed collector (a recording one deletes its log file).
void DeleteStatCollector();
