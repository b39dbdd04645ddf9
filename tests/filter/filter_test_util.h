#pragma once
// Small helpers shared by the filter tests: a fresh directory per test and whole-file
// reads and writes that bypass the program's file layer.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/cp1252.h"
#include "filter/editor_model.h"
#include "platform/platform.h"

namespace quintrel::test {

class TempDir {
public:
  TempDir() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("quintrel-filter-") + (info ? info->name() : "x") + "-" +
                       std::to_string(platform::ProcessId()) + "-" + std::to_string(counter++);
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string Dir() const { return path_.string(); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

// Paths are Windows-1252 like every name in the program; on disk they are UTF-8.
inline std::filesystem::path DiskPath(const std::string& ansi) {
  const std::string utf8 = Utf8(ansi);
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(DiskPath(path), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(DiskPath(path), std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(DiskPath(path)); }

// Puts one entry into row `row` of the transfer list.
inline void SetEntry(EditorModel& form, int row, const std::string& value, const std::string& condition,
                     const std::string& chart) {
  form.FSG.SetCell(fsgValue, row, value);
  form.FSG.SetCell(fsgCondition, row, condition);
  form.FSG.SetCell(fsgChart, row, chart);
}

} // namespace quintrel::test
