#pragma once
// Stand-in for the transfer-log window: keeps every log it was asked to show.
#include <string>
#include <vector>

#include "chart/transfer_log.h"

namespace quintrel::test {

class FakeLogView : public TransferLogView {
public:
  void ShowLog(const TransferLog& log, int position) override {
    shown.push_back(log.Lines());
    positions.push_back(position);
    logs.push_back(log);
  }
  std::vector<std::vector<std::string>> shown;
  std::vector<TransferLog> logs;
  std::vector<int> positions;
};

} // namespace quintrel::test
