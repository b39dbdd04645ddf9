#include "app/transfer_journal.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "chart/transfer_log.h"
#include "core/background_work.h"
#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/file_unit.h"
#include "core/run_record.h"
#include "core/text_util.h"
#include "platform/platform.h"

namespace quintrel {

namespace {

constexpr const char* kHeader = "QUINTREL-JOURNAL 1";
constexpr const char* kSumKey = "Pruefsumme=";

std::string StampNow() {
  const platform::LocalTime t = platform::Now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d-%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return buf;
}

bool IsJournalName(const std::string& n) {
  return n.size() > 4 && n.compare(n.size() - 4, 4, ".jnl") == 0 && n[0] >= '0' && n[0] <= '9';
}

} // namespace

std::string JournalDir(const std::string& progDir) { return JoinPath(progDir, "journal"); }

std::string JournalTimeNow() {
  const platform::LocalTime t = platform::Now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                t.second);
  return buf;
}

std::string JournalText(const JournalRun& run) {
  // Written again for every chart of a run, each time with all charts before: built
  // in place, without a string for each line.
  std::string t;
  std::size_t size = 256 + run.time.size() + run.user.size() + run.filter.size() + run.exportFile.size();
  for (const JournalChart& c : run.charts) size += 96 + 2 * c.chart.size() + 64 * c.written.size();
  t.reserve(size);
  t.append(kHeader).append("\r\n");
  auto put = [&](const char* key, const std::string& value) {
    t.append(key).append(1, '=');
    const std::size_t at = t.size();
    t.append(value);
    // A value must stay on its line.
    std::replace_if(t.begin() + static_cast<std::ptrdiff_t>(at), t.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    t.append("\r\n");
  };
  put("Zeit", run.time);
  put("Benutzer", run.user);
  put("Filter", run.filter);
  put("Export", run.exportFile);
  for (const JournalChart& c : run.charts) {
    put("Karte", c.chart);
    put("Vorher", c.generation);
    put("VorherPruefwert", c.generationPrint);
    for (const std::string& w : c.written) put("Geschrieben", w);
  }
  if (run.finished) put("Abgeschlossen", "ja");
  if (!run.undone.empty()) put("Rueckgaengig", run.undone);
  t += kSumKey + Fingerprint(t) + "\r\n";
  return t;
}

namespace {

// One record of a run, from its head to its check sum.
bool ParseRecord(const std::string& text, JournalRun& run) {
  const std::string file = run.file;
  run = JournalRun{};
  run.file = file;
  const std::size_t sum = text.rfind(kSumKey);
  if (sum == std::string::npos || (sum > 0 && text[sum - 1] != '\n')) return false;
  std::string tail = text.substr(sum + std::string(kSumKey).size());
  if (tail.size() < 2 || tail.compare(tail.size() - 2, 2, "\r\n") != 0) return false;
  tail.resize(tail.size() - 2);
  const std::string body = text.substr(0, sum);
  if (!MatchesFingerprint(body, tail)) return false;

  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < body.size();) {
    const std::size_t end = body.find("\r\n", pos);
    if (end == std::string::npos) return false;
    lines.push_back(body.substr(pos, end - pos));
    pos = end + 2;
  }
  if (lines.empty() || lines[0] != kHeader) return false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t eq = lines[i].find('=');
    if (eq == std::string::npos) return false;
    const std::string key = lines[i].substr(0, eq), value = lines[i].substr(eq + 1);
    if (key == "Zeit") run.time = value;
    else if (key == "Benutzer") run.user = value;
    else if (key == "Filter") run.filter = value;
    else if (key == "Export") run.exportFile = value;
    else if (key == "Karte") run.charts.push_back({value, "", "", {}});
    else if (key == "Abgeschlossen") run.finished = true;
    else if (key == "Rueckgaengig") run.undone = value;
    else if (run.charts.empty()) return false;
    else if (key == "Vorher") run.charts.back().generation = value;
    else if (key == "VorherPruefwert") run.charts.back().generationPrint = value;
    else if (key == "Geschrieben") run.charts.back().written.push_back(value);
    else return false;
  }
  for (const JournalChart& c : run.charts)
    if (c.chart.empty() || c.written.empty()) return false;
  return true;
}

} // namespace

bool ParseJournal(const std::string& text, JournalRun& run) {
  // A run appends its whole record anew before each chart it replaces; the last
  // complete one holds. A record cut off by a crash announced a write that never
  // came, since the chart is only replaced once its record is on the disk.
  const std::string head = std::string(kHeader) + "\r\n";
  const std::string sumLine = std::string("\r\n") + kSumKey;
  std::vector<std::size_t> starts;
  for (std::size_t p = 0; (p = text.find(head, p)) != std::string::npos; p += head.size())
    if (p == 0 || text[p - 1] == '\n') starts.push_back(p);
  if (starts.empty() || starts.front() != 0) return ParseRecord(std::string(), run);
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
    const std::size_t sum = text.find(sumLine, *it);
    const std::size_t end = sum == std::string::npos ? sum : text.find("\r\n", sum + 2);
    if (end != std::string::npos && ParseRecord(text.substr(*it, end + 2 - *it), run)) return true;
  }
  return false;
}

bool SaveJournalRun(const JournalRun& run) {
  const std::string dir = ExtractDir(run.file);
  if (!platform::DirExists(dir)) {
    if (!platform::DirCreate(dir)) return false;
    // Else a power cut may take the new folder, with every record in it, while
    // the charts it lists stay replaced.
    platform::DirSync(ExtractDir(dir));
  }
  return WriteFileSafely(run.file, JournalText(run));
}

JournalFind LastJournalRun(const std::string& progDir, JournalRun& run) {
  std::vector<platform::DirEntry> entries;
  const std::string dir = JournalDir(progDir);
  if (!platform::ListDir(dir, entries)) return JournalFind::None;
  std::vector<std::string> names;
  for (const auto& e : entries)
    if (!e.isDir && IsJournalName(e.name)) names.push_back(e.name);
  std::sort(names.rbegin(), names.rend());
  for (const std::string& n : names) {
    run = JournalRun{};
    run.file = JoinPath(dir, n);
    std::string text;
    if (!ReadFileBytes(run.file, text, kShareShared) || !ParseJournal(text, run)) {
      run.file = JoinPath(dir, n);
      return JournalFind::Damaged;
    }
    // A run that changed no chart has nothing to undo: the one before it counts.
    if (!run.charts.empty()) return JournalFind::Found;
  }
  run = JournalRun{};
  return JournalFind::None;
}

JournalSink::JournalSink(const std::string& progDir, const std::string& user, const std::string& filter,
                         const std::string& exportFile) {
  run_.file = JoinPath(JournalDir(progDir), StampNow() + "-" + UniqueName() + ".jnl");
  run_.time = JournalTimeNow();
  run_.user = TrimText(user, kTrimBoth);
  run_.filter = filter;
  run_.exportFile = exportFile;
}

JournalSink::~JournalSink() { CloseFile(); }

void JournalSink::CloseFile() {
  if (appended_.Wait() != 0) saveFailed_ = true;
  if (file_ != platform::kNoFile && platform::FileClose(file_) != 0) saveFailed_ = true;
  file_ = platform::kNoFile;
}

// The first record is written whole, by rename, so the file never exists without
// one; later ones are appended and synced: one sync per chart, where a rewrite by
// rename costs the file's and its folder's. The sync runs while the chart's new
// content is written; the chart is replaced only after it.
void JournalSink::Save() {
  if (appended_.Wait() != 0) saveFailed_ = true;
  if (saveFailed_) return;
  if (file_ == platform::kNoFile) {
    if (!SaveJournalRun(run_) || platform::FileOpen(run_.file, platform::kAccessAppend, file_) != 0) {
      file_ = platform::kNoFile;
      saveFailed_ = true;
    }
    appendedSize_ = platform::OpenFileSize(file_);
    return;
  }
  const std::string text = JournalText(run_);
  // Every record holds the whole run, so the file grows fast, a piece per chart: in
  // room reserved ahead, doubled as it fills, it is freed in a few stretches at the
  // run's end instead of one per chart (with discards, a millisecond and more).
  appendedSize_ += static_cast<std::int64_t>(text.size());
  if (appendedSize_ > reserved_) {
    reserved_ = std::max<std::int64_t>(2 * appendedSize_, 256 * 1024);
    platform::FileReserve(file_, reserved_);
  }
  std::size_t done = 0;
  if (platform::FileWrite(file_, text.data(), text.size(), done) != 0)
    saveFailed_ = true;
  else
    appended_.Start(file_);
}

void JournalSink::ChartReplacing(const std::string& chart, const std::string& oldBytes, const std::string& newBytes,
                                 const std::string& oldPrint, const std::string& newPrint,
                                 const std::string& generation) {
  auto it = std::find_if(run_.charts.begin(), run_.charts.end(), [&](const JournalChart& c) { return c.chart == chart; });
  Pending& pending = pending_.emplace_back();
  pending.chart = chart;
  pending.isNew = it == run_.charts.end();
  if (pending.isNew) {
    // A rewrite with the same bytes changes nothing to undo.
    if (oldBytes == newBytes) return;
    run_.charts.push_back({chart, generation, oldPrint, {newPrint}});
  } else {
    if (it->written.back() == newPrint) return;
    it->written.push_back(newPrint);
    pending.added = true;
  }
  // Recorded before the chart is written: a run killed right after the write can
  // still be undone.
  if (holding_)
    held_ = true;
  else
    Save();
}

void JournalSink::HoldRecords() { holding_ = true; }

void JournalSink::ReleaseRecords() {
  holding_ = false;
  if (std::exchange(held_, false)) Save();
}

void JournalSink::ChartReplaced(const std::string& chart, bool written) {
  // The latest replacement of the chart.
  const auto p = std::find_if(pending_.rbegin(), pending_.rend(), [&](const Pending& e) { return e.chart == chart; });
  if (p == pending_.rend()) return;
  const Pending pending = *p;
  pending_.erase(std::next(p).base());
  if (written) return;
  auto it = std::find_if(run_.charts.begin(), run_.charts.end(), [&](const JournalChart& c) { return c.chart == chart; });
  if (it == run_.charts.end()) return;
  if (pending.isNew) {
    run_.charts.erase(it);
  } else if (pending.added) {
    it->written.pop_back();
  } else {
    return;
  }
  Save();
}

void JournalSink::RunDone(TransferLog& log) {
  run_.finished = true;
  // The finished run is kept as one record: the file is replaced by it whole.
  CloseFile();
  // The appended file lies on the disk in many small pieces, which take it a while
  // to free: it keeps a second name through the replacement, and that name goes on
  // the helper while the run ends. Noted in the run's record, a killed run's is
  // removed at the next start.
  const std::string appended =
      saveFailed_ ? std::string() : LinkUniqueName(run_.file, "~" + ExtractName(run_.file) + ".", ".tmp");
  if (!saveFailed_ && !SaveJournalRun(run_)) saveFailed_ = true;
  if (!appended.empty()) {
    RunBeside([appended] {
      platform::FileDelete(appended);
      RecordTempGone(appended);
    });
  }
  if (saveFailed_) log.Add(" " + LogNoJournal());
}

std::string LogNoJournal() {
  return Ansi("Übernahme konnte nicht im Journal vermerkt werden und ist nicht rückgängig zu machen!");
}

} // namespace quintrel
