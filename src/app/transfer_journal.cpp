#include "app/transfer_journal.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "app/audit_trail.h"
#include "chart/transfer_log.h"
#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/file_objects.h"
#include "core/paths.h"
#include "core/run_record.h"
#include "core/text_util.h"
#include "platform/platform.h"

namespace quintrel {

namespace {

constexpr const char* kHeader = "QUINTREL-JOURNAL 2";
constexpr const char* kSumKey = "Pruefsumme=";

} // namespace

std::string JournalDir(const std::string& progDir) { return JoinPath(progDir, "journal"); }

std::string JournalStamp() {
  const platform::LocalTime t = platform::Now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d-%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return buf;
}

bool IsJournalFolderName(const std::string& n, const std::string& suffix) {
  return n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0 && n[0] >= '0' &&
         n[0] <= '9';
}

bool MakeJournalDir(const std::string& dir) {
  if (platform::DirExists(dir)) return true;
  if (!platform::DirCreate(dir)) return false;
  // Else a power cut may take the new folder, with every record in it, while
  // the charts it lists stay replaced.
  platform::DirSync(ExtractDir(dir));
  return true;
}

void PutJournalLine(std::string& t, const char* key, const std::string& value) {
  t.append(key).append(1, '=');
  const std::size_t at = t.size();
  t.append(value);
  // A value must stay on its line.
  std::replace_if(t.begin() + static_cast<std::ptrdiff_t>(at), t.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  t.append("\r\n");
}

std::string JournalTimeNow() {
  const platform::LocalTime t = platform::Now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                t.second);
  return buf;
}

namespace {

// A journal of earlier versions: every record held the whole run so far.
constexpr const char* kHeaderWholeRuns = "QUINTREL-JOURNAL 1";

// A record ends in the check sum of its lines.
std::string Sealed(std::string body) {
  body += kSumKey + Fingerprint(body) + "\r\n";
  return body;
}

std::string HeadRecord(const JournalRun& run) {
  std::string t = std::string(kHeader) + "\r\n";
  PutJournalLine(t, "Zeit", run.time);
  PutJournalLine(t, "Benutzer", run.user);
  PutJournalLine(t, "Filter", run.filter);
  PutJournalLine(t, "Export", run.exportFile);
  return Sealed(std::move(t));
}

// A chart's first replacement in the run names its generation from before; a later
// one adds only what it writes.
std::string ChartRecord(const JournalChart& c, bool first, const std::vector<std::string>& written) {
  std::string t;
  PutJournalLine(t, "Karte", c.chart);
  if (first) {
    PutJournalLine(t, "Vorher", c.generation);
    PutJournalLine(t, "VorherPruefwert", c.generationPrint);
  }
  for (const std::string& w : written) PutJournalLine(t, "Geschrieben", w);
  return Sealed(std::move(t));
}

std::string OneLineRecord(const char* key, const std::string& value) {
  std::string t;
  PutJournalLine(t, key, value);
  return Sealed(std::move(t));
}

// The replacement recorded last for the chart did not happen.
std::string WithdrawRecord(const std::string& chart) { return OneLineRecord("Verworfen", chart); }
std::string ClosingRecord() { return OneLineRecord("Abgeschlossen", "ja"); }

} // namespace

std::string JournalText(const JournalRun& run) {
  std::string t = HeadRecord(run);
  for (const JournalChart& c : run.charts) t += ChartRecord(c, true, c.written);
  if (run.finished) t += ClosingRecord();
  if (!run.undone.empty()) t += OneLineRecord("Rueckgaengig", run.undone);
  return t;
}

namespace {

// The lines of a record's body, each without its CR LF.
bool BodyLines(const std::string& body, std::vector<std::string>& lines) {
  for (std::size_t pos = 0; pos < body.size();) {
    const std::size_t end = body.find("\r\n", pos);
    if (end == std::string::npos) return false;
    lines.push_back(body.substr(pos, end - pos));
    pos = end + 2;
  }
  return !lines.empty();
}

bool SplitLine(const std::string& line, std::string& key, std::string& value) {
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = line.substr(0, eq);
  value = line.substr(eq + 1);
  return true;
}

// One record of the earlier form, from its head to its check sum.
bool ParseWholeRunRecord(const std::string& text, JournalRun& run) {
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
  if (!BodyLines(body, lines) || lines[0] != kHeaderWholeRuns) return false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string key, value;
    if (!SplitLine(lines[i], key, value)) return false;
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

// A journal of the earlier form: the last complete record holds the run.
bool ParseWholeRuns(const std::string& text, JournalRun& run) {
  const std::string head = std::string(kHeaderWholeRuns) + "\r\n";
  const std::string sumLine = std::string("\r\n") + kSumKey;
  std::vector<std::size_t> starts;
  for (std::size_t p = 0; (p = text.find(head, p)) != std::string::npos; p += head.size())
    if (p == 0 || text[p - 1] == '\n') starts.push_back(p);
  if (starts.empty() || starts.front() != 0) return false;
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
    const std::size_t sum = text.find(sumLine, *it);
    const std::size_t end = sum == std::string::npos ? sum : text.find("\r\n", sum + 2);
    if (end != std::string::npos && ParseWholeRunRecord(text.substr(*it, end + 2 - *it), run)) return true;
  }
  return false;
}

// One sealed record: its body and whether its check sum holds.
struct SealedRecord {
  std::size_t start = 0;  // where it starts in the text
  std::string body;
  bool intact = false;
};

// The records of text in their order; what follows the last check-sum line is a
// record cut off before its end.
std::vector<SealedRecord> SealedRecords(const std::string& text) {
  std::vector<SealedRecord> records;
  const std::size_t keyLength = std::string(kSumKey).size();
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) break;
    if (text.compare(pos, keyLength, kSumKey) == 0) {
      SealedRecord& r = records.emplace_back();
      r.start = start;
      r.body = text.substr(start, pos - start);
      r.intact = MatchesFingerprint(r.body, text.substr(pos + keyLength, end - pos - keyLength));
      start = end + 2;
    }
    pos = end + 2;
  }
  return records;
}

// Applies one record after the run's head; false when it cannot be one of ours.
bool ApplyRecord(const std::vector<std::string>& lines, JournalRun& run) {
  std::string key, value;
  if (!SplitLine(lines[0], key, value)) return false;
  auto chart = std::find_if(run.charts.begin(), run.charts.end(), [&](const JournalChart& c) { return c.chart == value; });
  if (key == "Abgeschlossen" || key == "Rueckgaengig") {
    if (lines.size() != 1) return false;
    if (key == "Abgeschlossen") run.finished = true;
    else run.undone = value;
    return true;
  }
  if (key == "Verworfen") {
    if (lines.size() != 1 || chart == run.charts.end()) return false;
    chart->written.pop_back();
    if (chart->written.empty()) run.charts.erase(chart);
    return true;
  }
  if (key != "Karte" || value.empty()) return false;
  std::size_t i = 1;
  const bool first = i < lines.size() && lines[i].compare(0, 7, "Vorher=") == 0;
  if (first != (chart == run.charts.end())) return false;
  JournalChart fresh{value, "", "", {}};
  JournalChart& c = first ? fresh : *chart;
  if (first) {
    if (lines.size() < 3) return false;
    SplitLine(lines[1], key, c.generation);
    if (!SplitLine(lines[2], key, c.generationPrint) || key != "VorherPruefwert") return false;
    i = 3;
  }
  if (i == lines.size()) return false;
  for (; i < lines.size(); ++i) {
    std::string written;
    if (!SplitLine(lines[i], key, written) || key != "Geschrieben") return false;
    c.written.push_back(written);
  }
  if (first) run.charts.push_back(std::move(fresh));
  return true;
}

} // namespace

bool ParseJournal(const std::string& text, JournalRun& run) {
  const std::string file = run.file;
  run = JournalRun{};
  run.file = file;
  if (text.compare(0, std::string(kHeaderWholeRuns).size() + 2, std::string(kHeaderWholeRuns) + "\r\n") == 0)
    return ParseWholeRuns(text, run);
  const std::vector<SealedRecord> records = SealedRecords(text);
  std::vector<std::string> lines;
  if (records.empty() || !records[0].intact || !BodyLines(records[0].body, lines) || lines[0] != kHeader) return false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string key, value;
    if (!SplitLine(lines[i], key, value)) return false;
    if (key == "Zeit") run.time = value;
    else if (key == "Benutzer") run.user = value;
    else if (key == "Filter") run.filter = value;
    else if (key == "Export") run.exportFile = value;
    else return false;
  }
  for (std::size_t k = 1; k < records.size(); ++k) {
    if (!records[k].intact) {
      // A record cut off by a crash announced a replacement that never happened:
      // the chart is replaced only once its record is on the disk. The closing
      // record is written only once all before it are: after one, this is damage.
      const bool closedLater = text.find("Abgeschlossen=", records[k].start + 1) != std::string::npos;
      return !closedLater;
    }
    lines.clear();
    if (!BodyLines(records[k].body, lines) || !ApplyRecord(lines, run)) return false;
  }
  return true;
}

bool SaveJournalRun(const JournalRun& run) {
  return MakeJournalDir(ExtractDir(run.file)) && WriteFileSafely(run.file, JournalText(run));
}

JournalFind LastJournalRun(const std::string& progDir, JournalRun& run) {
  std::vector<platform::DirEntry> entries;
  const std::string dir = JournalDir(progDir);
  if (!platform::ListDir(dir, entries)) return JournalFind::None;
  std::vector<std::string> names;
  for (const auto& e : entries)
    if (!e.isDir && IsJournalFolderName(e.name, ".jnl")) names.push_back(e.name);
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
                         const std::string& exportFile)
    : progDir_(progDir) {
  run_.file = JoinPath(JournalDir(progDir), JournalStamp() + "-" + UniqueName() + ".jnl");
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

void JournalSink::Append(const std::string& record) {
  queued_ += record;
  if (!holding_) Flush();
}

// The file is made whole, by rename, with the run's head and the first records, so
// it never exists without its head; later records are appended and synced. The
// sync runs while the chart's new content is written; the transfer waits for it
// (AwaitRecords) before it replaces the chart.
void JournalSink::Flush() {
  if (appended_.Wait() != 0) saveFailed_ = true;
  const std::string records = std::exchange(queued_, {});
  if (saveFailed_ || records.empty()) return;
  if (file_ == platform::kNoFile) {
    const std::string dir = ExtractDir(run_.file);
    if (!MakeJournalDir(dir) ||
        !WriteFileSafely(run_.file, HeadRecord(run_) + records) ||
        platform::FileOpen(run_.file, platform::kAccessAppend, file_) != 0) {
      file_ = platform::kNoFile;
      saveFailed_ = true;
    }
    return;
  }
  std::size_t done = 0;
  if (platform::FileWrite(file_, records.data(), records.size(), done) != 0 || done != records.size())
    saveFailed_ = true;
  else {
    if (!syncer_) syncer_ = std::make_unique<HelperThread>();
    appended_.Start(file_, *syncer_);
  }
}

void JournalSink::AwaitRecords() {
  if (appended_.Wait() != 0) saveFailed_ = true;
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
    pending.recorded = true;
    Append(ChartRecord(run_.charts.back(), true, {newPrint}));
  } else {
    if (it->written.back() == newPrint) return;
    it->written.push_back(newPrint);
    pending.recorded = true;
    Append(ChartRecord(*it, false, {newPrint}));
  }
}

void JournalSink::HoldRecords() { holding_ = true; }

// Records saved together, before any of their charts is replaced: one sync for all.
void JournalSink::ReleaseRecords() {
  holding_ = false;
  Flush();
}

void JournalSink::ChartReplaced(const std::string& chart, bool written) {
  // The latest replacement of the chart.
  const auto p = std::find_if(pending_.rbegin(), pending_.rend(), [&](const Pending& e) { return e.chart == chart; });
  if (p == pending_.rend()) return;
  const Pending pending = *p;
  pending_.erase(std::next(p).base());
  if (written || !pending.recorded) return;
  auto it = std::find_if(run_.charts.begin(), run_.charts.end(), [&](const JournalChart& c) { return c.chart == chart; });
  if (it == run_.charts.end()) return;
  it->written.pop_back();
  if (it->written.empty()) run_.charts.erase(it);
  Append(WithdrawRecord(chart));
}

void JournalSink::RunDone(TransferLog& log) {
  run_.finished = true;
  holding_ = false;
  // A run that changed no chart and left out or held nothing needs no event. The
  // event is sealed first: its sync runs beside that of the closing record.
  bool audit = audit_ != nullptr || !run_.charts.empty();
  for (const LogEntryInfo& e : log.Entries()) audit = audit || !e.leftOut.empty() || !e.held.empty();
  if (audit) {
    BeginAudit();
    // The values left out and held, and the charts changed without a value taken.
    for (const LogEntryInfo& e : log.Entries()) {
      if (e.leftOut.empty() && e.held.empty()) continue;
      std::string text;
      AuditChartText(text, {e.chart, {}, e.leftOut, e.held});
      audit_->Add(text);
    }
    for (const JournalChart& c : run_.charts) {
      std::string text;
      AuditChartText(text, {c.chart, {}, {}, {}});
      audit_->Add(text);
    }
    audit_->Seal();
  }
  if (file_ == platform::kNoFile && !saveFailed_) {
    // No chart was changed: the run is kept whole, as one file.
    queued_.clear();
    if (!SaveJournalRun(run_)) saveFailed_ = true;
  } else {
    Append(ClosingRecord());
  }
  CloseFile();
  if (saveFailed_) log.Add(" " + LogNoJournal());
  else log.SetJournalFile(run_.file);
  if (audit && !audit_->Finish()) log.Add(" " + LogNoAudit());
  audit_.reset();
}

void JournalSink::BeginAudit() {
  if (audit_) return;
  audit_ = std::make_unique<AuditEventWriter>(progDir_);
  AuditEvent head;
  head.kind = AuditKindRun();
  head.time = run_.time;
  head.user = run_.user;
  head.filter = run_.filter;
  head.exportFile = run_.exportFile;
  head.exportSha256 = exportSha256_;
  head.journal = run_.file;
  audit_->Add(AuditHeadText(head));
}

void JournalSink::ValuesWritten(const std::string& chart, const std::string& lineText) {
  BeginAudit();
  std::string text;
  AuditChartText(text, {chart, {}, {}, {}});
  AuditTakenText(text, lineText);
  audit_->Add(text);
}

std::string LogNoJournal() {
  return Ansi("Übernahme konnte nicht im Journal vermerkt werden und ist nicht rückgängig zu machen!");
}

std::string LogNoAudit() { return Ansi("Übernahme konnte nicht im Protokollbuch vermerkt werden!"); }

} // namespace quintrel
