/*
 * Restores a chart to one generation of its history. PlanRestore reads both sides without the
 * lock, so the question can tell what would change. RestoreGeneration takes the lock, reads the
 * chart again with exclusive access and compares. When the bytes differ, it hands over to Replace,
 * which writes through a journal sink the way a transfer does and keeps the replaced content as a
 * new generation. Only a completed restore is then recorded in the audit trail. RestoreQuestion,
 * RestoreRefusal and RestoreLines turn the plan and the result into German texts.
 */
#include "app/restore_chart.h"

#include <utility>

#include "app/audit_trail.h"
#include "app/transfer_journal.h"
#include "chart/chart_history.h"
#include "chart/transfer_log.h"
#include "core/cp1252.h"
#include "core/dir_sync_group.h"
#include "core/file_backup.h"
#include "core/file_bytes.h"
#include "core/file_objects.h"
#include "core/locks.h"
#include "core/paths.h"
#include "core/section_list.h"
#include "core/text_util.h"

namespace quintrel {

namespace {

// The restore's event in the audit trail: who brought which generation back, with
// the values it brought back.
void RecordRestore(const std::string& progDir, const std::string& user, const std::string& journal,
                   const std::string& chart, const std::string& generation, std::vector<std::string> taken) {
  // The audit's reason field carries the generation's file name. The chart's change lists the
  // restored lines as taken and nothing else.
  AuditEvent event;
  event.kind = AuditKindRestore();
  event.time = JournalTimeNow();
  event.user = user;
  event.journal = journal;
  event.reason = generation;
  event.charts.push_back({chart, std::move(taken), {}, {}});
  AppendAuditEvent(progDir, event);
}

const std::string& Indent() {
  // Built once from the transfer log's indent width, so restore lines line up with the transfer
  // log's own lines.
  static const std::string indent(TransferLog::kIndent, ' ');
  return indent;
}

// The generation's bytes and lines, as the list found them: a file changed or
// lost since, or not what the journal recorded, is not used.
bool ReadGenerationLines(const ChartGeneration& g, std::string& bytes, std::vector<std::string>& lines) {
  // The conditions short-circuit: a generation marked damaged is never read, and the fingerprint
  // is compared only when the journal recorded one.
  return !g.damaged && ReadFileBytes(g.path, bytes, kShareShared) && ChartDataLines(bytes, lines) &&
         (g.journalPrint.empty() || MatchesFingerprint(bytes, g.journalPrint));
}

// Example: 1 gives "1 Wert"; 0 and 3 give "0 Werte" and "3 Werte".
std::string Values(std::size_t n) { return std::to_string(n) + (n == 1 ? " Wert" : " Werte"); }

// The chart's content replaced by the generation's, the same way a transfer
// replaces it; the chart is locked by the caller, who lets the lock go.
void Replace(const std::string& progDir, const std::string& chart, const std::string& current,
             const std::string& restored, const std::string& user, RestoreResult& r) {
  // The sink is opened with empty filter and export fields. Its run's file is kept in the result
  // so the audit entry can name it.
  JournalSink sink(progDir, user, "", "");
  r.journalFile = sink.Run().file;
  DirSyncGroup dirs;
  TTxtWFile writer;
  writer.PrepareReplace(chart);
  // The current content goes into the history before anything is written. An empty generation name
  // means it could not be kept, which RestoreLines then reports.
  const std::string generation = KeepGenerationOfFile(chart, current, &dirs);
  r.historyKept = !generation.empty();
  sink.ChartReplacing(chart, current, restored, Fingerprint(current), Fingerprint(restored), generation);
  TSList image;
  bool written = image.WriteImage(chart, restored, 1, writer);
  // The record first, then the chart.
  sink.AwaitRecords();
  // Commit only runs after AwaitRecords has put the journal record on disk, so a restore cut short
  // can still be undone. A failed image write skips the commit.
  written = written && writer.Commit(true, &dirs);
  // The lock is let go once the commit is over, whether it succeeded or not, before the sink hears
  // the outcome.
  ReleaseLock(chart);
  sink.ChartReplaced(chart, written);
  dirs.Finish();
  TransferLog log;
  sink.RunDone(log);
  // An empty log means the sink finished the run without a complaint, so the journal holds the
  // restore.
  r.journalKept = log.Empty();
  r.outcome = written ? RestoreOutcome::Restored : RestoreOutcome::WriteFailed;
}

} // namespace

// The checks run in a fixed order, so outcome names the first failure: chart, then generation,
// then lock. The reads are shared and take no lock, so the answer can be outdated by the time
// RestoreGeneration runs.
bool PlanRestore(const std::string& chart, const ChartGeneration& g, GenerationChange& change,
                 RestoreOutcome& outcome) {
  std::string current, restored;
  std::vector<std::string> now, then;
  if (!FileExists(chart) || !ReadFileBytes(chart, current, kShareShared) || !ChartDataLines(current, now)) {
    outcome = RestoreOutcome::NoChart;
    return false;
  }
  if (!ReadGenerationLines(g, restored, then)) {
    outcome = RestoreOutcome::GenerationDamaged;
    return false;
  }
  // Not asked about a chart another user works on; the restore looks again under the lock.
  if (IsLocked(chart)) {
    outcome = RestoreOutcome::Locked;
    return false;
  }
  change = CompareLines(now, then);
  // Byte equality, not line equality, decides between AlreadyThere and Restored.
  outcome = current == restored ? RestoreOutcome::AlreadyThere : RestoreOutcome::Restored;
  return true;
}

RestoreResult RestoreGeneration(const std::string& progDir, const std::string& chart, const ChartGeneration& g,
                                const std::string& user) {
  RestoreResult r;
  // These returns leave outcome at its default of NoChart, and no lock is held yet.
  if (chart.empty() || !FileExists(chart) || !MayRewrite(chart)) return r;
  // A chart that is already locked, or whose lock cannot be set, reports Locked.
  if (IsLocked(chart) || !SetLock(chart)) {
    r.outcome = RestoreOutcome::Locked;
    return r;
  }
  std::string current, restored;
  std::vector<std::string> now, then;
  // The read is exclusive this time. Every return from here on releases the lock first, except
  // through Replace, which releases the lock itself.
  if (!ReadFileBytes(chart, current, kShareExclusive) || !ChartDataLines(current, now)) {
    ReleaseLock(chart);
    return r;
  }
  if (!ReadGenerationLines(g, restored, then)) {
    ReleaseLock(chart);
    r.outcome = RestoreOutcome::GenerationDamaged;
    return r;
  }
  // The counts and the change are filled before the equality check, so an AlreadyThere result
  // carries them too.
  r.valuesBefore = static_cast<int>(now.size());
  r.valuesAfter = static_cast<int>(then.size());
  r.change = CompareLines(now, then);
  if (current == restored) {
    ReleaseLock(chart);
    r.outcome = RestoreOutcome::AlreadyThere;
    return r;
  }
  // The user name is trimmed on both ends, the same way for the journal and for the audit.
  Replace(progDir, chart, current, restored, TrimText(user, kTrimBoth), r);
  if (r.outcome == RestoreOutcome::Restored)
    RecordRestore(progDir, TrimText(user, kTrimBoth), r.journalFile, chart, g.name, r.change.added);
  return r;
}

std::string RestoreQuestion(const std::string& chart, const ChartGeneration& g, const GenerationChange& change) {
  // Example: one value removed and two added give "1 Wert wird entfernt, 2 Werte kommen wieder
  // hinzu."; the parts are separated by CR.
  return Ansi("Kontrollkarte ") + chart + "\r" + Ansi("auf den Stand vom ") + g.time + Ansi(" zurücksetzen?") +
         "\r\r" + Values(change.removed.size()) + (change.removed.size() == 1 ? " wird" : " werden") + " entfernt, " +
         Values(change.added.size()) + (change.added.size() == 1 ? " kommt" : " kommen") + " wieder hinzu.\r" +
         Ansi("Die Wiederherstellung kann wie eine Übernahme rückgängig gemacht werden.");
}

std::string RestoreRefusal(RestoreOutcome outcome) {
  switch (outcome) {
    case RestoreOutcome::Locked:
      return Ansi("Die Kontrollkarte wird gerade von einem anderen Benutzer bearbeitet. Nicht zurückgesetzt!");
    case RestoreOutcome::NoChart:
      return Ansi("Die Kontrollkarte ist nicht vorhanden, nicht lesbar, schreibgeschützt oder keine Kontrollkarte. "
                  "Nicht zurückgesetzt!");
    case RestoreOutcome::GenerationDamaged:
      return Ansi("Dieser Stand fehlt im Verlauf oder ist beschädigt. Nicht zurückgesetzt!");
    case RestoreOutcome::WriteFailed:
      return Ansi("Die Kontrollkarte konnte nicht geschrieben werden; sie hat ihren bisherigen Stand. "
                  "Nicht zurückgesetzt!");
    case RestoreOutcome::Restored:
    case RestoreOutcome::AlreadyThere:
      break;
  }
  // Restored and AlreadyThere fall through to an empty text.
  return "";
}

std::vector<std::string> RestoreLines(const std::string& chart, const ChartGeneration& g, const RestoreResult& r) {
  std::vector<std::string> out = {"", Ansi(" Wiederherstellung der Kontrollkarte ") + chart,
                                  Ansi(" Stand vom ") + g.time + " (" + g.name + ")", LogRule(), ""};
  out.push_back(" " + chart);
  // Three cases: nothing changed; refused, with the shortened refusal text; or restored, with the
  // counts and one line per removed and re-added value.
  if (r.outcome == RestoreOutcome::AlreadyThere) {
    out.push_back(Indent() + Ansi("Karte hat diesen Stand schon; nichts geändert"));
  } else if (r.outcome != RestoreOutcome::Restored) {
    out.push_back(ShortText(Indent() + RestoreRefusal(r.outcome)));
  } else {
    if (!r.historyKept) out.push_back(Indent() + LogNoHistory());
    out.push_back(Indent() + Ansi("Stand vom ") + g.time + " wiederhergestellt: " + Values(r.valuesAfter) +
                  " (vorher " + std::to_string(r.valuesBefore) + ")");
    out.push_back(Indent() + Values(r.change.removed.size()) + Ansi(" entfernt, ") + Values(r.change.added.size()) +
                  Ansi(" wieder aufgenommen"));
    const std::string note(TransferLog::kNoteIndent, ' ');
    for (const std::string& l : r.change.removed) out.push_back(ShortText(note + ValueText(l) + ": entfernt"));
    for (const std::string& l : r.change.added) out.push_back(ShortText(note + ValueText(l) + ": wieder aufgenommen"));
    if (!r.journalKept) out.push_back(" " + LogNoJournal());
  }
  out.push_back(LogRule());
  return out;
}

} // namespace quintrel
