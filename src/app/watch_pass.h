#pragma once
// The unattended import: passes over the watched folders. Each pass lists every
// source folder (a folder that cannot be reached is told once and tried again
// next pass), waits until new files stop changing, and hands each settled export
// whose content was not dealt with before to the transfer the command-line tool
// runs. What came of it goes into the state store, the daily log in "protokolle"
// and, for out-of-control values and refused files, a notice.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/watch_config.h"
#include "app/watch_state.h"

namespace quintrel {

// How one transfer of an export came out, as the watcher acts on it.
enum class WatchVerdict {
  Taken,        // every entry written
  Park,         // the export itself was refused (dates, columns, no data ...)
  Retry,        // something another run held (a chart, the filter): next pass
  SourceError,  // log-on, base data or filter unusable: no file's fault
};

struct WatchTransferResult {
  WatchVerdict verdict = WatchVerdict::Park;
  int exitCode = 0;
  std::string message;                 // the run's messages, one line
  std::vector<std::string> logLines;   // the transfer log with its notes
  std::string journal;                 // the journal file of the run
  std::vector<std::string> outOfControl;
};

// The transfer of one export with the source's filter and user.
class WatchTransferPort {
public:
  virtual ~WatchTransferPort() = default;
  virtual WatchTransferResult Transfer(const WatchSource& source, const std::string& exportFile) = 0;
};

struct WatchNotice {
  bool outOfControl = false;  // false: a file was parked
  std::string source;
  std::string file;
  std::vector<std::string> lines;  // what happened, Windows-1252
};

class WatchNotifyPort {
public:
  virtual ~WatchNotifyPort() = default;
  virtual void Notify(const WatchNotice& notice) = 0;
};

// The daily log file of the program directory for today ("protokolle/JJJJ-MM-TT.txt").
std::string DailyLogFile(const std::string& progDir);
// Appends lines (Windows-1252) to today's log; false when it cannot be written.
bool AppendDailyLog(const std::string& progDir, const std::vector<std::string>& lines);

class Watcher {
public:
  // say: every line the watcher logs, also shown to whoever runs it.
  Watcher(const WatchConfig& config, const std::string& progDir, WatchTransferPort& transfer,
          WatchNotifyPort* notify, std::function<void(const std::string&)> say);

  // One pass over every source; false when the state store cannot be kept.
  bool Pass();
  // Passes every source's interval apart until stop() says so or the stop file
  // appears (checked at least every quarter second; the file is then removed).
  void Run(const std::function<bool()>& stop);

private:
  struct Candidate {
    const WatchSource* source;
    std::string path;
    std::int64_t size;
    std::string modified;
  };
  struct Seen {
    std::int64_t size;
    std::string modified;
    std::uint32_t since;  // tick count when first seen so
  };

  void Log(const std::string& line);
  void Flush();
  void ListSource(const WatchSource& source, std::vector<Candidate>& out);
  bool Process(const Candidate& c);
  void Archive(const WatchSource& source, const std::string& path);

  const WatchConfig& config_;
  std::string progDir_;
  WatchTransferPort& transfer_;
  WatchNotifyPort* notify_;
  std::function<void(const std::string&)> say_;
  WatchState state_;
  std::vector<std::string> pending_;               // lines for the daily log
  std::map<std::string, Seen> seen_;               // files waiting to settle
  std::set<std::string> unreachable_;              // sources told as unreachable
  std::set<std::string> sourceFailed_;             // sources whose set-up failed this pass
  std::map<std::string, std::uint32_t> lastListed_;  // tick count of each source's last listing
};

// The file that ends a running watcher after its pass: "beobachtung/beenden".
std::string StopFile(const std::string& progDir);

// The status list: every file of the sources and every record, by outcome.
std::vector<std::string> WatchStatusLines(const WatchConfig& config, const std::string& progDir);

// The state, log and journal folders of the program directory and the archives:
// never read as exports.
bool IsOwnFolder(const WatchConfig& config, const std::string& progDir, const std::string& folder);

} // namespace quintrel
