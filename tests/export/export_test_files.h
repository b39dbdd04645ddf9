#pragma once
// Small files for the export tests: a fresh directory per test, written and read
// byte for byte (no newline translation).
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"
#include "export/row_selection.h"

namespace quintrel::test {

class TempDir {
public:
  TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    for (;;) {
      path_ = std::filesystem::temp_directory_path() /
              ("quintrel_export_" + std::to_string(rd()) + "_" + std::to_string(counter++));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string File(std::string_view name) const { return (path_ / std::string(name)).string(); }

private:
  std::filesystem::path path_;
};

// The run the export tests make: ";" between fields, the term in column A, date
// and time in B and C as "TT.MM.JJJJ" and "HH:MM".
inline RunParams SemicolonRun(const std::string& exportFile, const std::string& handOverFile,
                              const std::string& term, int remarkColumn) {
  RunParams params;
  params.exportFile = exportFile;
  params.handOverFile = handOverFile;
  params.separator = ';';
  params.termColumn = 0;
  params.selectionTerm = term;
  params.dateColumn = 1;
  params.timeColumn = 2;
  params.remarkColumn = remarkColumn;
  params.dateFormat = dfDotDMY;
  return params;
}

inline void WriteBytes(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lines joined with CR LF, the last one ended too.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

inline std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines of a file written with CR LF; a missing final line end shows as "<no CR LF>".
inline std::vector<std::string> ReadCrLfLines(const std::string& name) {
  const std::string s = ReadBytes(name);
  std::vector<std::string> lines;
  std::size_t p = 0;
  while (p < s.size()) {
    const std::size_t e = s.find("\r\n", p);
    if (e == std::string::npos) {
      lines.push_back(s.substr(p) + "<no CR LF>");
      break;
    }
    lines.push_back(s.substr(p, e - p));
    p = e + 2;
  }
  return lines;
}

} // namespace quintrel::test
