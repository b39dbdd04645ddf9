#pragma once
// A fresh directory per test, removed with everything in it afterwards.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace quintrel::test {

class TempDir {
public:
  TempDir() {
    // A name no other test (or test process) uses at the same time.
    static std::atomic<int> serial{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; path.empty() && attempt < 100; ++attempt) {
      const std::filesystem::path p =
          base / ("quintrel-dlg-" + std::to_string(stamp) + "-" + std::to_string(serial++));
      std::error_code ec;
      if (std::filesystem::create_directory(p, ec)) path = p.string();
    }
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Path of a name inside the directory (ASCII names, so no conversion is needed).
  std::string operator/(const std::string& name) const { return path + "/" + name; }

  void Touch(const std::string& name, const std::string& content = "x") const {
    std::ofstream(path + "/" + name, std::ios::binary) << content;
  }

  std::string path;
};

// Names in UTF-8 (on Windows a plain string would mean the ANSI code page).
inline bool Exists(const std::string& p) {
  try {
    return std::filesystem::exists(std::filesystem::path(std::u8string(p.begin(), p.end())));
  } catch (const std::exception&) {
    return std::filesystem::exists(p);
  }
}

} // namespace quintrel::test
