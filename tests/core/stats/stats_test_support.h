// The collector tests' surroundings: a clock that moves only when told, a temporary root of the
// test's own, and no collector before or after the test.
#pragma once

#include <QString>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/temp_files.h"
#include "core/stats/stat_collector.h"
#include "platform/win/clock.h"
#include "support/environment.h"

class CCollectorTest {
 public:
  CCollectorTest() : m_root(testing_support::MakeTempFolder("stats")), m_scope(m_clock) {
    DeleteStatCollector();
    SetTempRootFolder(CFolderPath(QString::fromStdString(m_root)));
  }
  ~CCollectorTest() {
    DeleteStatCollector();
    SetTempRootFolder(CFolderPath());
  }

  const std::string& Root() const { return m_root; }
  platform::CManualClock& Clock() { return m_clock; }

  // The lines of a log, without their "\r\n" (each line must have one).
  static std::vector<std::string> LogLines(const std::string& path) {
    std::vector<std::string> lines;
    const std::string text = testing_support::ReadFile(path);
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    if (start != text.size()) lines.push_back("<unterminated>" + text.substr(start));
    return lines;
  }

 private:
  std::string m_root;
  platform::CManualClock m_clock{123456};
  platform::CClockScope m_scope;
};
