#pragma once
// The tests' one scratch directory: fresh per test, removed with everything in it
// afterwards; and raw file access that does not go through the code under test.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "core/run_record.h"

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
#ifdef _WIN32
    // Windows cannot remove a folder while a file in it is open, and the program's
    // start keeps its run record open until the program ends.
    quintrel::EndRunRecord();
#endif
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string Dir() const { return dir_.string(); }
  // Path of a file in the directory (ASCII names: the same in Windows-1252).
  // Joined as text, so a UTF-8 name stays UTF-8 on Windows as well.
  std::string File(const std::string& name) const {
    const bool backslash = std::filesystem::path::preferred_separator == '\\';
    return dir_.string() + (backslash ? '\\' : '/') + name;
  }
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

// A path from UTF-8 text: on Windows a plain string would mean the ANSI code page.
// Text that is no UTF-8 is taken as it is.
inline std::filesystem::path U8Path(const std::string& utf8) {
  try {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
  } catch (const std::exception&) {
    return std::filesystem::path(utf8);
  }
}

// Through the C library's own functions: the wide-character one on Windows, where
// the streams of the C++ library take narrow names only.
inline std::FILE* OpenRaw(const std::string& path, bool write) {
#ifdef _WIN32
  return _wfopen(U8Path(path).c_str(), write ? L"wb" : L"rb");
#else
  return std::fopen(path.c_str(), write ? "wb" : "rb");
#endif
}

inline void WriteRaw(const std::string& path, const std::string& bytes) {
  if (std::FILE* f = OpenRaw(path, true)) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

inline std::string ReadRaw(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = OpenRaw(path, false)) {
    char buf[8192];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(U8Path(path)); }

// Sets a file's modification time to now minus the given minutes.
inline void AgeFile(const std::string& path, std::chrono::minutes age) {
  std::filesystem::last_write_time(U8Path(path), std::filesystem::file_time_type::clock::now() - age);
}

} // namespace quintrel::test
