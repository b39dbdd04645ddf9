#pragma once
// The tests' one scratch directory: fresh per test, removed with everything in it
// afterwards; and raw file access that does not go through the code under test.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace quintrel::test {

class ScratchDir {
public:
  ScratchDir() {
    static std::atomic<int> serial{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    dir_ = std::filesystem::temp_directory_path() /
           ("quintrel-" + std::to_string(getpid()) + "-" + std::to_string(stamp) + "-" +
            std::to_string(serial++));
    std::filesystem::create_directories(dir_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string Dir() const { return dir_.string(); }
  // Path of a file in the directory (ASCII names: the same in Windows-1252).
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  std::string operator/(const std::string& name) const { return File(name); }
  // Creates (or overwrites) a file in the directory.
  void Touch(const std::string& name, const std::string& content = "x") const {
    std::ofstream(dir_ / name, std::ios::binary) << content;
  }
  // Number of entries in the directory.
  int Count() const {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(dir_),
                                          std::filesystem::directory_iterator()));
  }

private:
  std::filesystem::path dir_;
};

inline void WriteRaw(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Sets a file's modification time to now minus the given minutes.
inline void AgeFile(const std::string& path, std::chrono::minutes age) {
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
}

} // namespace quintrel::test
