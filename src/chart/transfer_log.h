#pragma once
// The transfer log: the lines the transfer into control charts writes while it runs,
// shown afterwards in the log window and printed from there. Lines are Windows-1252
// short strings.
#include <string>
#include <vector>

namespace quintrel {

class TransferLog {
public:
  // Blanks in front of every line of an entry except its entry line.
  static constexpr int kIndent = 32;

  // Appends one line, cut to 255 characters.
  void Add(const std::string& line);
  // Appends kIndent blanks + text.
  void AddIndented(const std::string& text);
  // The head: an empty line, " Export-Datei: " + name, a rule, an empty line.
  void WriteHead(const std::string& exportFile);
  // The closing rule.
  void WriteClosing();

  const std::vector<std::string>& Lines() const { return lines_; }
  bool Empty() const { return lines_.empty(); }
  void Clear() {
    lines_.clear();
    refused_ = 0;
  }

  // Entries that wrote nothing into their chart (no access, no chart, preliminary
  // period, too large, changed on disk, write failure).
  void CountRefused() { ++refused_; }
  int RefusedEntries() const { return refused_; }

private:
  std::vector<std::string> lines_;
  int refused_ = 0;
};

// 60 underscores, above and below the entries.
std::string LogRule();

// The window that shows the finished log modally (the desktop window; the
// command-line tool prints the lines). position is the dialog position 0..4.
class TransferLogView {
public:
  virtual ~TransferLogView() = default;
  virtual void ShowLog(const TransferLog& log, int position) = 0;
};

} // namespace quintrel
