#pragma once
// Shared set-up of the transfer tests: a temp directory with charts, the
// transfer-list grid, the hand-over file and the shared section-file object.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "chart/transfer.h"
#include "core/cp1252.h"
#include "core/section_list.h"
#include "filter/editor_model.h"
#include "support/chart_fixture.h"
#include "support/fake_messages.h"

namespace quintrel::test {

class TransferHarness : public ::testing::Test {
protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("qtransfer_" + std::to_string(std::random_device{}()) + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    in.grid = &grid;
    in.handOverFile = Path("uebergabe.tfl");
    in.exportFile = "/daten/labor/messung.csv";
    in.sourceFile = "/daten/labor/messung.csv";
    in.userName = "  Meier ";
    in.fromNumber = 1;
    in.valuesPerDay = 0;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // Transfer-list row r: value column, condition, chart.
  void Entry(int r, const std::string& value, const std::string& condition, const std::string& chart) {
    grid.SetCell(fsgNumber, r, std::to_string(r) + ".");
    grid.SetCell(fsgValue, r, value);
    grid.SetCell(fsgCondition, r, condition);
    grid.SetCell(fsgChart, r, chart);
  }

  // Hand-over file lines: date-time ^ entry ^ value ^ remark.
  static std::string Ho(const std::string& dateTime, int entry, const std::string& value,
                        const std::string& remark = "") {
    return dateTime + "^" + std::to_string(entry) + "^" + value + "^" + remark;
  }
  void HandOver(const std::vector<std::string>& lines) {
    std::ofstream f(in.handOverFile, std::ios::binary | std::ios::trunc);
    for (const auto& l : lines) f << l << "\r\n";
  }

  std::vector<std::string> Data(const std::string& chart) const {
    return SectionLines(ReadEncodedLines(chart), "[DATA]");
  }
  std::vector<std::string> Limits(const std::string& chart) const {
    return SectionLines(ReadEncodedLines(chart), "[LIMITS]");
  }
  static std::string Indented(const std::string& text) { return std::string(32, ' ') + text; }
  // The log without its QC notes (the lines indented by 36 blanks).
  static std::vector<std::string> OwnLines(const std::vector<std::string>& log) {
    std::vector<std::string> own;
    for (const std::string& l : log)
      if (l.compare(0, 36, std::string(36, ' ')) != 0) own.push_back(l);
    return own;
  }

  // Transfers row r alone; the log lines of that entry.
  std::vector<std::string> Transfer(int r = 1) {
    TransferLog log;
    last = TransferToChart(log, r, in, state);
    return log.Lines();
  }

  std::filesystem::path dir;
  StringGrid grid{kFsgCols, kFsgRows};
  TransferInput in;
  TransferState state;
  EntryResult last;
  FakeMessages messages;
};

} // namespace quintrel::test
