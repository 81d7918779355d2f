// A usage-statistics collector that keeps each event as one text: the event number, the value
// letters and the values, joined by commas ("15,isss,0,R,MessageListener,1.0").
#pragma once

#include <string>
#include <vector>

#include "core/stats/stat_collector.h"

class CRecordingStatCollector final : public IStatCollector {
 public:
  void ToggleFlag() override {}
  void SetSysCommand(int) override {}
  int GetSysCommand() override { return 0; }
  DWORD GetStartTick() override { return 0; }
  // Goes into the same list as the events, so both keep their order of arrival.
  void WriteLine(const std::string& line) override { events.push_back(line); }
  void NoOperation() override {}
  void EndSession() override {}
  void LogValues(int event, const char* letters, std::span<const CStatValue> values) override {
    std::string line = std::to_string(event) + ',' + letters;
    // The letters are copied as given and not checked against the values; the kind of each value
    // decides how it is written.
    for (const CStatValue& value : values) {
      line += ',';
      switch (value.GetKind()) {
        case CStatValue::kNumber: line += std::to_string(value.GetNumber()); break;
        // A null text adds nothing after its comma, so later values keep their position: event 3
        // with "is", 0 and a null gives "3,is,0,".
        case CStatValue::kNarrow: line += value.GetNarrow() ? value.GetNarrow() : ""; break;
        case CStatValue::kWide:
          line += value.GetWide() ? QString::fromUtf16(value.GetWide()).toStdString() : std::string();
          break;
      }
    }
    events.push_back(line);
  }

  std::vector<std::string> events;
};
