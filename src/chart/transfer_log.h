#pragma once
// The transfer log: the lines the transfer into control charts writes while it runs,
// shown afterwards in the log window and printed from there. Lines are Windows-1252
// short strings.
#include <string>
#include <vector>

namespace quintrel {

// Which log lines belong to one transfer-list entry, its chart and the values the
// run put into it, so a window can open the chart with those values marked.
struct LogEntryInfo {
  int firstLine = 0;                  // index of the entry line in Lines()
  std::string chart;                  // chart file name as the entry line shows it
  std::vector<int> newEntries;        // entry numbers of the values taken, ascending
  // Those data lines as the chart holds them, each ended by a line feed: one text
  // for all, as a large run takes hundreds of thousands of values.
  std::string newLineText;
  std::vector<std::string> NewLines() const;
  std::vector<std::string> leftOut;  // values left out in the preview, as the note names them: "Wert <value> vom <DD.MM.YY HH:MM>"
  std::vector<std::string> held;     // values held back as out of control, same form
};

class TransferLog {
public:
  // Blanks in front of every line of an entry except its entry line.
  static constexpr int kIndent = 32;
  // Blanks in front of a QC note, so notes stand apart from the entry's own lines.
  static constexpr int kNoteIndent = kIndent + 4;

  // Appends one line, cut to 255 characters.
  void Add(const std::string& line);
  // Appends kIndent blanks + text.
  void AddIndented(const std::string& text);
  // Appends kNoteIndent blanks + text.
  void AddNote(const std::string& text);
  // The line AddNote appends, made beforehand (as a helper thread does), and the
  // lines so made appended.
  static std::string NoteLine(const std::string& text);
  void AddNoteLines(std::vector<std::string> lines);

  // The line just added is the entry line of an entry transferring into chart.
  void BeginEntry(const std::string& chart);
  // The values the last begun entry put into its chart (their lines only while
  // KeepNewLines holds).
  void SetNewValues(std::vector<int> entries, std::vector<std::string> lines);
  // The same with the lines joined already, each followed by "\n".
  void SetNewValueText(std::vector<int> entries, std::string lineText);
  // The values the last begun entry left out and held back (LogEntryInfo).
  void SetSkippedValues(std::vector<std::string> leftOut, std::vector<std::string> held);
  // A log that no window will open charts from need not hold the lines of every
  // value taken; a run of several hundred thousand values would.
  void KeepNewLines(bool keep) { keepNewLines_ = keep; }
  bool KeepsNewLines() const { return keepNewLines_; }
  const std::vector<LogEntryInfo>& Entries() const { return entries_; }
  // Index into Entries() of the entry line index belongs to (its entry line up to
  // the line before the next entry or the closing rule); -1 for the head and the end.
  int EntryAtLine(int index) const;

  // Who ran the transfer with which filter, for the print-out's heading.
  void SetRunInfo(const std::string& user, const std::string& filterFile) {
    user_ = user;
    filterFile_ = filterFile;
  }
  const std::string& User() const { return user_; }
  const std::string& FilterFile() const { return filterFile_; }
  // The journal file that records the run ("" when none), so that its log can say
  // later that the run was undone.
  void SetJournalFile(const std::string& file) { journalFile_ = file; }
  const std::string& JournalFile() const { return journalFile_; }
  // The head: an empty line, " Export-Datei: " + name, a rule, an empty line.
  void WriteHead(const std::string& exportFile);
  // The closing rule.
  void WriteClosing();

  const std::vector<std::string>& Lines() const { return lines_; }
  bool Empty() const { return lines_.empty(); }
  void Clear() {
    lines_.clear();
    entries_.clear();
    refused_ = 0;
  }

  // Entries that wrote nothing into their chart (no access, no chart, preliminary
  // period, too large, changed on disk, write failure).
  void CountRefused() { ++refused_; }
  int RefusedEntries() const { return refused_; }

private:
  std::vector<std::string> lines_;
  std::vector<LogEntryInfo> entries_;
  std::string user_;
  std::string filterFile_;
  std::string journalFile_;
  int refused_ = 0;
  bool keepNewLines_ = true;
};

// 60 underscores, above and below the entries.
std::string LogRule();

// The window that shows the finished log modally (the desktop window; the
// command-line tool prints the lines). position is the dialog position 0..4.
class TransferLogView {
public:
  virtual ~TransferLogView() = default;
  virtual void ShowLog(const TransferLog& log, int position) = 0;
  // The view opens charts with the run's values marked (the window does, a print
  // of the lines does not).
  virtual bool MarksNewValues() const { return true; }
};

} // namespace quintrel
