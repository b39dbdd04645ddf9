#include "app/audit_trail.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <cstdio>

#include "app/transfer_journal.h"
#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/file_objects.h"
#include "core/helper_thread.h"
#include "core/paths.h"
#include "core/run_record.h"
#include "core/sync_ahead.h"
#include "core/text_util.h"
#include "platform/platform.h"

namespace quintrel {

namespace {

constexpr const char* kHeader = "QUINTREL-AKTE 1";
constexpr const char* kSumKey = "Pruefsumme=";
constexpr const char* kSuffix = ".akte";

// "Wert <value> vom <date-time>" of a data line "value^date-time^...", appended to
// out; false for a line without a value. Without a list of fields: a run takes
// hundreds of thousands of values.
bool AppendValueOfLine(std::string& out, std::string_view line) {
  const std::size_t caret = line.find('^');
  const std::string_view value = TrimmedView(line.substr(0, caret));
  if (value.empty()) return false;
  std::string_view when;
  if (caret != std::string_view::npos) {
    when = line.substr(caret + 1);
    when = TrimmedView(when.substr(0, when.find('^')));
  }
  out.append("Wert ").append(value).append(" vom ");
  // The chart's date-time has two blanks between day and time; the log's notes one.
  for (std::size_t i = 0; i < when.size(); ++i)
    if (when[i] != ' ' || (i > 0 && when[i - 1] != ' ')) out += when[i];
  return true;
}

// The seal: size and FNV-1a of the text before it, made piece by piece as the
// event is written ("12345-0123456789abcdef"). It tells a cut-off or changed file.
class RunningSeal {
public:
  void Add(std::string_view bytes) {
    for (unsigned char c : bytes) {
      h_ ^= c;
      h_ *= 1099511628211ull;
    }
    size_ += bytes.size();
  }
  std::string Text() const {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h_));
    return std::to_string(size_) + "-" + hex;
  }

private:
  std::uint64_t h_ = 14695981039346656037ull;
  std::size_t size_ = 0;
};

std::string SealOf(std::string_view bytes) {
  RunningSeal seal;
  seal.Add(bytes);
  return seal.Text();
}

} // namespace

std::string AuditKindRun() { return Ansi("Übernahme"); }
std::string AuditKindUndo() { return Ansi("Rückgängig"); }
std::string AuditKindRestore() { return Ansi("Wiederherstellung"); }

std::string AuditHeadText(const AuditEvent& e) {
  std::string t = std::string(kHeader) + "\r\n";
  PutJournalLine(t, "Art", e.kind);
  PutJournalLine(t, "Zeit", e.time);
  PutJournalLine(t, "Benutzer", e.user);
  PutJournalLine(t, "Filter", e.filter);
  PutJournalLine(t, "Export", e.exportFile);
  PutJournalLine(t, "ExportSHA256", e.exportSha256);
  PutJournalLine(t, "Journal", ExtractName(e.journal));
  PutJournalLine(t, "Grund", e.reason);
  return t;
}

void AuditChartText(std::string& t, const AuditChange& c) {
  PutJournalLine(t, "Karte", c.chart);
  for (const std::string& v : c.taken) PutJournalLine(t, "Uebernommen", v);
  AuditLeftOutHeldText(t, c);
}

void AuditLeftOutHeldText(std::string& t, const AuditChange& c) {
  for (const std::string& v : c.leftOut) PutJournalLine(t, "Ausgelassen", v);
  for (const std::string& v : c.held) PutJournalLine(t, "Zurueckgehalten", v);
}

void AuditTakenText(std::string& t, const std::string& lineText) {
  const std::string_view all(lineText);
  for (std::size_t p = 0, end; (end = all.find('\n', p)) != std::string_view::npos; p = end + 1) {
    const std::size_t at = t.size();
    t.append("Uebernommen=");
    if (AppendValueOfLine(t, all.substr(p, end - p))) t.append("\r\n");
    else t.resize(at);
  }
}

std::string AuditEventText(const AuditEvent& e) {
  std::string t = AuditHeadText(e);
  for (const AuditChange& c : e.charts) AuditChartText(t, c);
  return t + kSumKey + SealOf(t) + "\r\n";
}

bool ParseAuditEvent(const std::string& text, AuditEvent& event) {
  event = AuditEvent{};
  const std::string head = std::string(kHeader) + "\r\n";
  if (text.compare(0, head.size(), head) != 0) return false;
  // The check sum closes the file: anything cut off or changed fails here.
  const std::size_t sum = text.rfind(std::string("\r\n") + kSumKey);
  if (sum == std::string::npos || text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return false;
  const std::size_t bodyEnd = sum + 2;
  const std::size_t printAt = bodyEnd + std::string(kSumKey).size();
  const std::string print = text.substr(printAt, text.size() - 2 - printAt);
  if (SealOf(std::string_view(text).substr(0, bodyEnd)) != print) return false;

  std::size_t current = 0;
  for (std::size_t pos = head.size(); pos < bodyEnd;) {
    const std::size_t end = text.find("\r\n", pos);
    const std::string line = text.substr(pos, end - pos);
    pos = end + 2;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = line.substr(0, eq);
    std::string value = line.substr(eq + 1);
    if (key == "Art") event.kind = std::move(value);
    else if (key == "Zeit") event.time = std::move(value);
    else if (key == "Benutzer") event.user = std::move(value);
    else if (key == "Filter") event.filter = std::move(value);
    else if (key == "Export") event.exportFile = std::move(value);
    else if (key == "ExportSHA256") event.exportSha256 = std::move(value);
    else if (key == "Journal") event.journal = std::move(value);
    else if (key == "Grund") event.reason = std::move(value);
    else if (key == "Karte") {
      // A chart named again (a later entry of the run) goes on where it left off.
      auto it = std::find_if(event.charts.begin(), event.charts.end(), [&](const AuditChange& c) { return c.chart == value; });
      current = it != event.charts.end() ? static_cast<std::size_t>(it - event.charts.begin()) : event.charts.size();
      if (it == event.charts.end()) event.charts.push_back({std::move(value), {}, {}, {}});
    } else if (key == "Uebernommen" || key == "Ausgelassen" || key == "Zurueckgehalten") {
      if (event.charts.empty()) return false;
      AuditChange& c = event.charts[current];
      (key == "Uebernommen" ? c.taken : key == "Ausgelassen" ? c.leftOut : c.held).push_back(std::move(value));
    }
    // Keys of later versions are passed by: the check sum vouches for the file.
  }
  return !event.kind.empty() && !event.time.empty();
}

bool AppendAuditEvent(const std::string& progDir, const AuditEvent& event) {
  AuditEventWriter writer(progDir);
  std::string t = AuditHeadText(event);
  for (const AuditChange& c : event.charts) AuditChartText(t, c);
  writer.Add(t);
  return writer.Finish();
}

struct AuditEventWriter::File {
  std::string dir, temp;
  platform::FileHandle handle = platform::kNoFile;
  RunningSeal sum;
  bool sealed = false;
  HelperThread syncer;
  SyncAhead sync;
};

// Written into a temporary file of generated name (recorded, so that a crash leaves
// nothing behind), which takes the event's name only once it is complete and synced.
AuditEventWriter::AuditEventWriter(const std::string& progDir) : file_(std::make_unique<File>()) {
  file_->dir = JournalDir(progDir);
  if (!MakeJournalDir(file_->dir)) return;
  file_->temp = CreateUniqueFile(file_->dir, "~akte", ".tmp", &file_->handle);
  ok_ = !file_->temp.empty() && file_->handle != platform::kNoFile;
}

AuditEventWriter::~AuditEventWriter() {
  file_->sync.Wait();
  if (file_->handle != platform::kNoFile) platform::FileClose(file_->handle);
  if (!file_->temp.empty()) {
    platform::FileDelete(file_->temp);
    RecordTempGone(file_->temp);
  }
}

void AuditEventWriter::Add(const std::string& text) {
  if (!ok_) return;
  file_->sum.Add(text);
  buffer_ += text;
  if (buffer_.size() >= 256 * 1024) Flush();
}

void AuditEventWriter::Flush() {
  std::size_t done = 0;
  if (ok_ && !buffer_.empty() &&
      (platform::FileWrite(file_->handle, buffer_.data(), buffer_.size(), done) != 0 || done != buffer_.size()))
    ok_ = false;
  buffer_.clear();
}

// The stamp orders the files. The name is taken by a second name of the complete
// file, which fails where the name exists: an event is never written over. Where
// the file system has no links, a rename to a name found free takes it.
void AuditEventWriter::Seal() {
  if (!ok_ || file_->sealed) return;
  file_->sealed = true;
  buffer_ += kSumKey + file_->sum.Text() + "\r\n";
  Flush();
  if (ok_) file_->sync.Start(file_->handle, file_->syncer);
}

bool AuditEventWriter::Finish() {
  Seal();
  if (file_->sync.Wait() != 0) ok_ = false;
  if (!ok_) return false;
  const int closed = platform::FileClose(file_->handle);
  file_->handle = platform::kNoFile;
  if (closed != 0) return false;
  for (int attempt = 0; attempt < 50; ++attempt) {
    const std::string name = JoinPath(file_->dir, JournalStamp() + "-" + UniqueName() + kSuffix);
    bool placed = platform::FileLink(file_->temp, name);
    if (!placed && platform::FileExists(name)) continue;
    if (!placed) {
      placed = platform::FileRename(file_->temp, name);
      if (!placed) return false;
      RecordTempGone(file_->temp);
      file_->temp.clear();
    }
    platform::DirSync(file_->dir);
    return true;
  }
  return false;
}

AuditTrail ReadAuditTrail(const std::string& progDir) {
  AuditTrail trail;
  const std::string dir = JournalDir(progDir);
  std::vector<platform::DirEntry> entries;
  if (!platform::ListDir(dir, entries)) return trail;
  std::vector<std::string> names;
  for (const auto& e : entries)
    if (!e.isDir && IsJournalFolderName(e.name, kSuffix)) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    const std::string path = JoinPath(dir, n);
    std::string text;
    AuditEvent event;
    if (ReadFileBytes(path, text, kShareShared) && ParseAuditEvent(text, event))
      trail.events.push_back(std::move(event));
    else
      trail.damaged.push_back(path);
  }
  return trail;
}

std::vector<AuditEvent> ReadAuditEvents(const std::string& progDir) { return ReadAuditTrail(progDir).events; }

std::string AuditValueOfLine(const std::string& line) {
  std::string out;
  return AppendValueOfLine(out, line) ? out : std::string();
}

} // namespace quintrel
