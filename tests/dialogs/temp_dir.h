#pragma once
// A fresh directory per test, removed with everything in it afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quintrel::test {

class TempDir {
public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quintrel-dlg-XXXXXX").string();
    if (char* p = mkdtemp(tmpl.data())) path = p;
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

inline bool Exists(const std::string& p) { return std::filesystem::exists(p); }

} // namespace quintrel::test
