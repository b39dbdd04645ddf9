/*
 * Plans and carries out the undo of the newest journalled run that changed a chart. PlanUndo finds
 * that run with LastJournalRun and judges each chart from a shared read, without a lock, so its
 * verdicts are only a preview. RunUndo takes such a plan, judges each chart again under its lock
 * and writes the kept generation back. It then rewrites the journal with the undo's time and user,
 * and appends an audit event to the program directory's trail. Both build log lines for the
 * caller; the text helpers turn a plan's state and each chart's UndoAction into German messages.
 */
#include "app/undo_transfer.h"

#include <algorithm>

#include "app/audit_trail.h"
#include "chart/chart_file.h"
#include "chart/chart_history.h"
#include "chart/transfer_log.h"
#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/file_objects.h"
#include "core/locks.h"
#include "core/paths.h"
#include "core/section_image.h"
#include "core/section_list.h"
#include "core/text_util.h"

namespace quintrel {

namespace {

const std::string& Indent() {
  static const std::string indent(TransferLog::kIndent, ' ');
  return indent;
}

// What the chart holds now, against what the run wrote and what it held before.
// current: the chart's bytes (read by the caller); before: the generation's bytes.
UndoAction Judge(const JournalChart& c, bool readable, const std::string& current, bool generationOk,
                 const std::string& before) {
  if (c.generation.empty()) return UndoAction::NoGeneration;
  if (!readable) return UndoAction::NoAccess;
  // A chart the run never got to replace needs nothing from the history, which a
  // power cut may have left without its newest generation.
  if (!c.generationPrint.empty() && MatchesFingerprint(current, c.generationPrint)) return UndoAction::AlreadyBefore;
  if (!generationOk) return UndoAction::GenerationBad;
  // Also the only way to reach AlreadyBefore when the journal has no fingerprint from before,
  // because then the check above is skipped.
  if (current == before) return UndoAction::AlreadyBefore;
  // Any content the run wrote counts: a run killed between two writes of one chart
  // left the earlier one.
  if (std::none_of(c.written.begin(), c.written.end(),
                   [&](const std::string& print) { return MatchesFingerprint(current, print); }))
    return UndoAction::ChangedSince;
  return UndoAction::Restore;
}

// False for a missing generation, an unreadable file, or bytes that no longer match the journalled
// fingerprint, so a damaged history file counts as GenerationBad rather than being restored.
bool ReadGeneration(const JournalChart& c, std::string& bytes) {
  return !c.generation.empty() && ReadFileBytes(c.generation, bytes, kShareShared) &&
         MatchesFingerprint(bytes, c.generationPrint);
}

// A restore of a chart's generation is journalled as a run without filter and export.
bool IsRestore(const JournalRun& run) { return run.filter.empty() && run.exportFile.empty(); }

// "Übernahme" or "Wiederherstellung", for the texts that name what is undone.
std::string RunKind(const JournalRun& run) { return Ansi(IsRestore(run) ? "Wiederherstellung" : "Übernahme"); }

std::vector<std::string> Head(const std::string& title, const JournalRun& run) {
  // A restore's head has four lines and a transfer's has six. Both end in the rule and an empty
  // line, which RunUndo relies on when it inserts the reason two lines from the end.
  if (IsRestore(run)) return {"", " " + title, LogRule(), ""};
  return {"",
          " " + title,
          Ansi(" Export-Datei: ") + run.exportFile,
          Ansi(" Filter: ") + run.filter,
          LogRule(),
          ""};
}

// Restores one chart under its lock; the action that was taken. removed: the values
// that went out of the chart.
UndoAction UndoChart(const JournalChart& c, bool& historyKept, std::vector<std::string>& removed) {
  historyKept = true;
  // Checked before the lock is taken. Every later return after SetLock releases the lock again.
  if (c.generation.empty()) return UndoAction::NoGeneration;
  if (c.chart.empty() || !FileExists(c.chart) || IsLocked(c.chart) || !SetLock(c.chart)) return UndoAction::NoAccess;
  std::string current, before;
  // The chart is read again and judged again under the lock, because it may have changed since
  // PlanUndo looked at it.
  const bool readable = ReadFileBytes(c.chart, current, kShareExclusive);
  const bool generationOk = ReadGeneration(c, before);
  const UndoAction action = Judge(c, readable, current, generationOk, before);
  if (action != UndoAction::Restore) {
    ReleaseLock(c.chart);
    return action;
  }
  // What the run wrote goes into the history first, so the undo can be undone by hand.
  historyKept = !KeepGeneration(c.chart, current).empty();
  TTxtWFile w;
  w.OpenReplace(c.chart, kShareExclusive);
  // An empty generation leaves the chart replaced by an empty file.
  if (!before.empty()) w.WriteBlock(before.data(), static_cast<int32_t>(before.size()));
  // A failed write or commit is reported as NoAccess. Close is called only on that path.
  const bool ok = !w.Failed && w.Commit(true);
  if (!ok) w.Close();
  ReleaseLock(c.chart);
  // Only a successful restore reports removed values, so RunUndo's counts cover restored charts
  // only.
  if (ok) removed = ValuesRemoved(current, before);
  return ok ? UndoAction::Restore : UndoAction::NoAccess;
}

std::vector<std::string> DataLines(const std::string& bytes) {
  TSList list;
  LoadSectionImage(list, bytes, 1);
  std::vector<std::string> lines;
  // The data section's lines are trimmed and sorted, because ValuesRemoved compares them with
  // std::set_difference, which needs sorted ranges.
  for (const std::string& l : list.SectionLines(kDataSection)) lines.push_back(TrimText(l, kTrimBoth));
  std::sort(lines.begin(), lines.end());
  return lines;
}

} // namespace

UndoPlan PlanUndo(const std::string& progDir) {
  UndoPlan plan;
  switch (LastJournalRun(progDir, plan.run)) {
    case JournalFind::None:
      plan.state = UndoState::NoRun;
      return plan;
    case JournalFind::Damaged:
      plan.state = UndoState::Damaged;
      return plan;
    case JournalFind::Found:
      break;
  }
  // LastJournalRun stops at the newest run that changed a chart. Once that run is undone, no older
  // run can be reached through this plan.
  if (!plan.run.undone.empty()) {
    plan.state = UndoState::AlreadyUndone;
    return plan;
  }
  // The state is Ready even when no chart will be restored. UndoQuestion then shows 0 restores.
  plan.state = UndoState::Ready;
  for (const JournalChart& c : plan.run.charts) {
    std::string current, before;
    const bool readable = ReadFileBytes(c.chart, current, kShareShared);
    const bool generationOk = ReadGeneration(c, before);
    plan.items.push_back({c.chart, Judge(c, readable, current, generationOk, before)});
  }
  return plan;
}

std::string UndoRefusal(const UndoPlan& plan) {
  switch (plan.state) {
    case UndoState::NoRun:
      return Ansi("Es ist keine Übernahme verzeichnet, die rückgängig gemacht werden kann.");
    case UndoState::AlreadyUndone:
      return Ansi("Die letzte ") + RunKind(plan.run) + " vom " + plan.run.time + Ansi(" wurde bereits am ") + plan.run.undone +
             Ansi(" rückgängig gemacht.");
    case UndoState::Damaged:
      return Ansi("Das Journal der letzten Übernahme ist beschädigt und wird nicht verwendet:") + "\r" + plan.run.file;
    case UndoState::Ready:
      break;
  }
  return "";
}

std::string UndoPlanText(UndoAction action) {
  switch (action) {
    case UndoAction::Restore: return Ansi("wird auf den Stand vor der Übernahme zurückgesetzt");
    case UndoAction::AlreadyBefore: return Ansi("hat schon den Stand vor der Übernahme");
    case UndoAction::ChangedSince: return Ansi("wurde seit der Übernahme geändert und bleibt, wie sie ist");
    case UndoAction::NoGeneration: return Ansi("Stand vor der Übernahme wurde nicht aufbewahrt; bleibt, wie sie ist");
    case UndoAction::GenerationBad: return Ansi("Stand vor der Übernahme fehlt im Verlauf oder ist beschädigt; bleibt, wie sie ist");
    case UndoAction::NoAccess: return Ansi("Kein Zugriff auf Kontrollkarte; bleibt, wie sie ist");
  }
  return "";
}

std::string UndoDoneText(UndoAction action) {
  switch (action) {
    case UndoAction::Restore: return Ansi("Stand vor der Übernahme wiederhergestellt");
    case UndoAction::AlreadyBefore: return Ansi("Karte hat schon den Stand vor der Übernahme");
    case UndoAction::ChangedSince:
      return Ansi("Karte wurde seit der Übernahme geändert. Nicht zurückgesetzt!");
    case UndoAction::NoGeneration:
      return Ansi("Stand vor der Übernahme wurde nicht aufbewahrt. Nicht zurückgesetzt!");
    case UndoAction::GenerationBad:
      return Ansi("Stand vor der Übernahme fehlt im Verlauf oder ist beschädigt. Nicht zurückgesetzt!");
    case UndoAction::NoAccess:
      return Ansi("Kein Zugriff auf Kontrollkarte. Nicht zurückgesetzt!");
  }
  return "";
}

std::vector<std::string> UndoPlanLines(const UndoPlan& plan) {
  std::vector<std::string> out =
      Head(Ansi("Rückgängig machen der ") + RunKind(plan.run) + " vom " + plan.run.time + " (" + plan.run.user + ")", plan.run);
  for (const UndoItem& i : plan.items) {
    out.push_back(" " + i.chart);
    out.push_back(Indent() + UndoPlanText(i.action));
  }
  out.push_back(LogRule());
  return out;
}

std::string UndoQuestion(const UndoPlan& plan) {
  int restore = 0;
  // Each Restore adds one. For example, 3 charts of which 2 are Restore give "2 von 3
  // Kontrollkarten werden zurückgesetzt."
  for (const UndoItem& i : plan.items) restore += i.action == UndoAction::Restore;
  return RunKind(plan.run) + " vom " + plan.run.time + Ansi(" rückgängig machen?") + "\r\n\r\n" + std::to_string(restore) +
         " von " + std::to_string(plan.items.size()) + Ansi(" Kontrollkarten werden zurückgesetzt.");
}

std::vector<std::string> ValuesRemoved(const std::string& written, const std::string& before) {
  const std::vector<std::string> now = DataLines(written), then = DataLines(before);
  std::vector<std::string> gone;
  // Counts by multiplicity. A line that appears twice in what was written and once before gives
  // one removed line. Lines for which AuditValueOfLine returns "" are dropped below.
  std::set_difference(now.begin(), now.end(), then.begin(), then.end(), std::back_inserter(gone));
  std::vector<std::string> values;
  for (const std::string& l : gone) {
    std::string v = AuditValueOfLine(l);
    if (!v.empty()) values.push_back(std::move(v));
  }
  return values;
}

std::string RemovedValuesText(std::size_t count) {
  // For example, 1 gives "1 Wert entfernt" and 0 gives "0 Werte entfernt".
  return std::to_string(count) + (count == 1 ? " Wert entfernt" : " Werte entfernt");
}

std::vector<std::string> RunUndo(const UndoPlan& plan, const std::string& user, const std::string& reason) {
  std::vector<std::string> out =
      Head(RunKind(plan.run) + " vom " + plan.run.time + " (" + plan.run.user + Ansi(") rückgängig gemacht"), plan.run);
  // A plan that is not Ready still yields its head, the refusal text and the rule, and changes
  // nothing.
  if (plan.state != UndoState::Ready) {
    out.push_back(" " + UndoRefusal(plan));
    out.push_back(LogRule());
    return out;
  }
  const std::string why = TrimText(reason, kTrimBoth);
  // Inserted before the head's rule and empty line, so the reason sits among the run's details.
  if (!why.empty()) out.insert(out.end() - 2, ShortText(" Grund: " + why));
  AuditEvent event;
  event.kind = AuditKindUndo();
  event.user = TrimText(user, kTrimBoth);
  event.filter = plan.run.filter;
  event.exportFile = plan.run.exportFile;
  event.journal = plan.run.file;
  event.reason = why;
  std::size_t restored = 0, removedCount = 0;
  for (const JournalChart& c : plan.run.charts) {
    out.push_back(" " + c.chart);
    bool historyKept = true;
    std::vector<std::string> removed;
    const UndoAction action = UndoChart(c, historyKept, removed);
    if (!historyKept) out.push_back(Indent() + LogNoHistory());
    out.push_back(ShortText(Indent() + UndoDoneText(action)));
    // Charts that were not restored stay out of the audit event and the totals.
    if (action != UndoAction::Restore) continue;
    out.push_back(Indent() + RemovedValuesText(removed.size()));
    ++restored;
    removedCount += removed.size();
    event.charts.push_back({c.chart, std::move(removed), {}, {}});
  }
  out.push_back("");
  out.push_back(" " + std::to_string(restored) + " von " + std::to_string(plan.run.charts.size()) +
                Ansi(" Kontrollkarten zurückgesetzt, ") + RemovedValuesText(removedCount));
  // SaveJournalRun rewrites the whole file from the copy through JournalText, which adds a
  // "Rueckgaengig" record. The next PlanUndo for this run then reports AlreadyUndone, and
  // UndoRefusal quotes this "time (user)" text.
  JournalRun done = plan.run;
  event.time = JournalTimeNow();
  done.undone = event.time + " (" + event.user + ")";
  if (!SaveJournalRun(done))
    out.push_back(Ansi(" Journal konnte nicht fortgeschrieben werden; die Übernahme gilt dort nicht als rückgängig gemacht!"));
  // The journal file's folder is the journal folder, and its parent is the program directory that
  // holds the audit trail.
  if (!AppendAuditEvent(ExtractDir(ExtractDir(plan.run.file)), event))
    out.push_back(Ansi(" Rückgängig machen konnte nicht im Protokollbuch vermerkt werden!"));
  out.push_back(LogRule());
  return out;
}

} // namespace quintrel
