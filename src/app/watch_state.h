#pragma once
// What the unattended import did with each export it saw, kept in the program
// directory ("beobachtung/zustand.txt") rather than by moving the instruments'
// files: one record per content (SHA-256), so a file renamed or touched is known
// and a changed one is new. Written whole and synced after every change, so a
// watcher killed at any moment finds each file either done or still to do.
#include <cstdint>
#include <string>
#include <vector>

namespace quintrel {

enum class WatchOutcome {
  Working,  // a transfer was started and has not come back (a killed watcher)
  Taken,    // transferred
  Retry,    // a chart or the filter was held by another run: tried again next pass
  Parked,   // refused, with its reason; tried again only when the file changes
};

struct WatchRecord {
  std::string hash;       // SHA-256 of the content
  std::int64_t size = 0;
  std::string modified;   // "DD.MM.YYYY HH:MM:SS" as last seen
  WatchOutcome outcome = WatchOutcome::Working;
  int tries = 0;          // transfers started for this content
  std::string when;       // time of the last change of the record
  std::string source;     // the source's name
  std::string path;       // where the content was last seen
  std::string journal;    // the journal file of the run that took it
  std::string message;    // why it was parked or is retried (one line)
};

class WatchState {
public:
  // The store of the program directory.
  static std::string FileOf(const std::string& progDir);

  // Reads the store; a missing store is empty. False when it cannot be read.
  bool Load(const std::string& progDir);
  // Writes the store crash-safe (the folder is created when missing).
  bool Save() const;

  // The first record of the content: the one its transfers are counted in.
  WatchRecord* FindHash(const std::string& hash);
  // The record whose content was last seen at path with this size and time.
  const WatchRecord* FindSeen(const std::string& path, std::int64_t size, const std::string& modified) const;
  // The record for hash, created when new.
  WatchRecord& Upsert(const std::string& hash);
  // Another name the same content was seen under (tries 0, the message names the
  // first); a record of the same path is replaced.
  void AddAlias(WatchRecord alias);
  const std::vector<WatchRecord>& Records() const { return records_; }

private:
  std::string file_;
  std::vector<WatchRecord> records_;
};

// German word of an outcome as the store and the status list write it.
std::string OutcomeWord(WatchOutcome outcome);

} // namespace quintrel
