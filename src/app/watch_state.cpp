/*
 * Keeps the import's state store as a text file: a header line, then one tab-separated line of ten
 * fields per record. Load replaces the records with what the file holds, skipping comment and
 * malformed lines, and Save writes every record back in one go. The finders search the vector
 * linearly; Upsert and AddAlias change it in memory only, so callers must Save to keep a change.
 */
#include "app/watch_state.h"

#include <cstdlib>

#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/file_objects.h"
#include "core/paths.h"
#include "platform/platform.h"

namespace quintrel {

namespace {

// Written as the first line; Load skips it like any line starting with '#', so its text is never
// checked.
constexpr const char* kHeader = "# Quintrel Beobachtung 1";
constexpr int kFields = 10;

// Fields are tab-separated: tabs and line ends inside a text become blanks.
std::string Field(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return text;
}

// Maps a stored word back by comparing with OutcomeWord of each outcome, so reading and writing
// always agree; an unknown word makes Load drop the line.
bool OutcomeFromWord(const std::string& word, WatchOutcome& outcome) {
  for (WatchOutcome o : {WatchOutcome::Working, WatchOutcome::Taken, WatchOutcome::Retry, WatchOutcome::Parked})
    if (OutcomeWord(o) == word) return outcome = o, true;
  return false;
}

} // namespace

std::string OutcomeWord(WatchOutcome outcome) {
  switch (outcome) {
    case WatchOutcome::Working: return "in Arbeit";
    case WatchOutcome::Taken: return Ansi("übernommen");
    case WatchOutcome::Retry: return "wird wiederholt";
    case WatchOutcome::Parked: return Ansi("zurückgestellt");
  }
  return {};
}

std::string WatchState::FileOf(const std::string& progDir) {
  return JoinPath(JoinPath(progDir, "beobachtung"), "zustand.txt");
}

bool WatchState::Load(const std::string& progDir) {
  file_ = FileOf(progDir);
  records_.clear();
  if (!platform::FileExists(file_)) return true;
  std::string bytes;
  if (!ReadFileBytes(file_, bytes, kShareShared)) return false;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(pos, end - pos);
    pos = end + 1;
    // Both LF and CR LF line ends are read.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    for (std::size_t from = 0;;) {
      const std::size_t tab = line.find('\t', from);
      f.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    WatchRecord r;
    // A line cut short by a foreign editor is skipped, not guessed at.
    if (f.size() != kFields || f[0].size() != 64 || !OutcomeFromWord(f[3], r.outcome)) continue;
    r.hash = f[0];
    // atoll and atoi give 0 for text that is no number, so such a field reads as zero instead of
    // dropping the line.
    r.size = std::atoll(f[1].c_str());
    r.modified = f[2];
    r.tries = std::atoi(f[4].c_str());
    r.when = f[5];
    r.source = f[6];
    r.path = f[7];
    r.journal = f[8];
    r.message = f[9];
    records_.push_back(std::move(r));
  }
  return true;
}

bool WatchState::Save() const {
  const std::string dir = ExtractDir(file_);
  if (!platform::DirExists(dir) && !platform::DirCreate(dir)) return false;
  std::string text = std::string(kHeader) + "\r\n";
  for (const WatchRecord& r : records_) {
    text += r.hash + '\t' + std::to_string(r.size) + '\t' + Field(r.modified) + '\t' + OutcomeWord(r.outcome) + '\t' +
            std::to_string(r.tries) + '\t' + Field(r.when) + '\t' + Field(r.source) + '\t' + Field(r.path) + '\t' +
            Field(r.journal) + '\t' + Field(r.message) + "\r\n";
  }
  return WriteFileSafely(file_, text);
}

// Aliases copy the hash, so several records can share it; the first in file order is returned.
WatchRecord* WatchState::FindHash(const std::string& hash) {
  for (WatchRecord& r : records_)
    if (r.hash == hash) return &r;
  return nullptr;
}

const WatchRecord* WatchState::FindSeen(const std::string& path, std::int64_t size, const std::string& modified) const {
  for (const WatchRecord& r : records_)
    if (r.path == path && r.size == size && r.modified == modified) return &r;
  return nullptr;
}

// Only a record with tries 0 at the same path is replaced, so a record that counted transfers is
// not overwritten by an alias.
void WatchState::AddAlias(WatchRecord alias) {
  for (WatchRecord& r : records_)
    if (r.tries == 0 && r.path == alias.path) {
      r = std::move(alias);
      return;
    }
  records_.push_back(std::move(alias));
}

// Appending may move the vector's storage, so pointers or references taken from earlier lookups
// must not be used after a new record is added.
WatchRecord& WatchState::Upsert(const std::string& hash) {
  if (WatchRecord* r = FindHash(hash)) return *r;
  records_.emplace_back();
  records_.back().hash = hash;
  return records_.back();
}

} // namespace quintrel
