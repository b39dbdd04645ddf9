#pragma once
// Checks of a disk a power cut left, shared by the power-cut sweeps.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "chart/chart_history.h"
#include "core/file_backup.h"
#include "support/power_cut_disk.h"

namespace quintrel::test {

// Each chart, its backup and its history generations hold a content the chart
// held in the undisturbed run (held, from ContentsHeld): never missing, torn or empty.
inline void ExpectCompleteCharts(const std::vector<std::string>& charts, const DiskImage& disk,
                                 const std::vector<std::set<std::string>>& held) {
  for (std::size_t i = 0; i < charts.size(); ++i) {
    SCOPED_TRACE(charts[i]);
    const std::string& chart = charts[i];
    EXPECT_TRUE(disk.Has(chart)) << "chart missing";
    EXPECT_TRUE(held[i].count(disk.Content(chart)) != 0)
        << "chart torn or empty: " << disk.Content(chart).size() << " bytes";
    const std::string backup = BackupName(chart);
    if (disk.Has(backup)) {
      EXPECT_TRUE(held[i].count(disk.Content(backup)) != 0) << "backup torn or empty";
    }
    const std::string history = HistoryDir(chart) + "/";
    for (const auto& [path, index] : disk.files)
      if (path.rfind(history, 0) == 0) {
        EXPECT_TRUE(held[i].count(disk.contents[index]) != 0) << "history generation torn or empty: " << path;
      }
  }
}

} // namespace quintrel::test
