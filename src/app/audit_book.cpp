/*
 * Builds the protocol book from two sources: the audit trail's event files and the journal files
 * of runs. A journal file adds a run or undo event only where the trail has none of that kind for
 * its name. The merged events are stable-sorted by time and then formatted: EventLines and
 * AuditBookLines for the text view and printing, AuditBookCsv for export, BookRow for the window's
 * list. An undo is tied to its run only through the journal file name, which RunOf and UndoOf
 * match within the event list passed in, so that list must hold both events for the link to show.
 */
#include "app/audit_book.h"

#include <algorithm>
#include <set>

#include "app/csv_text.h"
#include "app/transfer_journal.h"
#include "app/undo_transfer.h"
#include "chart/transfer_log.h"
#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/file_objects.h"
#include "core/paths.h"
#include "core/text_util.h"
#include "platform/platform.h"
#include "print/print_manager.h"
#include "print/print_markup.h"

namespace quintrel {

namespace {

// A journal file name ends in ".jnl" and starts with a digit. ".jnl" alone fails the size check,
// and "x1.jnl" fails the digit check.
bool IsJournalName(const std::string& n) {
  return n.size() > 4 && n.compare(n.size() - 4, 4, ".jnl") == 0 && n[0] >= '0' && n[0] <= '9';
}

// "DD.MM.YYYY HH:MM:SS" as a key that sorts by time.
std::string TimeKey(const std::string& t) {
  // Strings shorter than a full "DD.MM.YYYY HH:MM:SS" come back unchanged. A full one becomes
  // "YYYYMMDDHH:MM:SS", so plain string comparison orders by year, month, day and then clock.
  if (t.size() < 19) return t;
  return t.substr(6, 4) + t.substr(3, 2) + t.substr(0, 2) + t.substr(11, 8);
}

// The journal's "Rueckgaengig=" value: "DD.MM.YYYY HH:MM:SS (user)".
void SplitUndone(const std::string& undone, std::string& time, std::string& user) {
  // Without " (" the whole value is the time and the user stays empty. The user is taken only when
  // the value ends in ')': "T (user)" gives time "T" and user "user".
  const std::size_t open = undone.find(" (");
  time = undone.substr(0, open);
  user.clear();
  if (open != std::string::npos && undone.size() > open + 2 && undone.back() == ')')
    user = undone.substr(open + 2, undone.size() - open - 3);
}

// The run (or restore) a journal file records, and its undo.
const AuditEvent* RunOf(const std::vector<AuditEvent>& events, const std::string& journal) {
  // Returns the first non-undo event with that journal name, so a restore counts as the run.
  // Returns nullptr when the list has none.
  for (const AuditEvent& e : events)
    if (e.kind != AuditKindUndo() && e.journal == journal) return &e;
  return nullptr;
}

// Returns the first undo event with that journal name, or nullptr.
const AuditEvent* UndoOf(const std::vector<AuditEvent>& events, const std::string& journal) {
  for (const AuditEvent& e : events)
    if (e.kind == AuditKindUndo() && e.journal == journal) return &e;
  return nullptr;
}

std::string Joined(const std::vector<std::string>& values) {
  std::string s;
  // Values are joined with " | ": {"a", "b"} gives "a | b", and an empty list gives "".
  for (const std::string& v : values) s += (s.empty() ? "" : " | ") + v;
  return s;
}

} // namespace

AuditBook ReadAuditBook(const std::string& progDir) {
  AuditTrail trail = ReadAuditTrail(progDir);
  AuditBook book;
  book.events = std::move(trail.events);
  book.damaged = std::move(trail.damaged);
  // The journal files the trail has a run (or restore) and an undo for.
  std::set<std::string> recordedRuns, recordedUndos;
  // Journal names the trail already covers, one set per kind. They keep the journal pass below
  // from adding a second event for the same run or undo.
  for (const AuditEvent& e : book.events) (e.kind == AuditKindUndo() ? recordedUndos : recordedRuns).insert(e.journal);

  const std::string dir = JournalDir(progDir);
  std::vector<platform::DirEntry> entries;
  if (platform::ListDir(dir, entries)) {
    std::vector<std::string> names;
    for (const auto& e : entries)
      if (!e.isDir && IsJournalName(e.name)) names.push_back(e.name);
    // Sorting the names gives the journal-derived events a fixed order, which the stable sort
    // later keeps for equal times.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
      JournalRun run;
      run.file = JoinPath(dir, n);
      std::string text;
      // An unreadable or unparsable journal is listed as damaged and adds no event.
      if (!ReadFileBytes(run.file, text, kShareShared) || !ParseJournal(text, run)) {
        book.damaged.push_back(run.file);
        continue;
      }
      // A run that changed no chart is in the trail only when it left out or held a value.
      if (!run.charts.empty() && recordedRuns.count(n) == 0) {
        AuditEvent e;
        e.kind = AuditKindRun();
        e.time = run.time;
        e.user = run.user;
        e.filter = run.filter;
        e.exportFile = run.exportFile;
        e.journal = n;
        // Only the chart names come from the journal. The taken, left-out and held lists stay
        // empty, so the counts for such a run read 0.
        for (const JournalChart& c : run.charts) e.charts.push_back({c.chart, {}, {}, {}});
        book.events.push_back(std::move(e));
      }
      // An undone mark in the journal yields an undo event with no charts and no reason; its time
      // and user come from SplitUndone.
      if (!run.undone.empty() && recordedUndos.count(n) == 0) {
        AuditEvent e;
        e.kind = AuditKindUndo();
        SplitUndone(run.undone, e.time, e.user);
        e.filter = run.filter;
        e.exportFile = run.exportFile;
        e.journal = n;
        book.events.push_back(std::move(e));
      }
    }
  }
  // The sort is stable, so events with equal TimeKey keep their order: trail events first, then
  // journal-derived ones in name order.
  std::stable_sort(book.events.begin(), book.events.end(),
                   [](const AuditEvent& a, const AuditEvent& b) { return TimeKey(a.time) < TimeKey(b.time); });
  return book;
}

bool EventDate(const AuditEvent& event, ReportDate& date) {
  // The first ten characters are the day; a shorter time gives false.
  return event.time.size() >= 10 && ParseReportDate(event.time.substr(0, 10), date);
}

std::vector<AuditEvent> EventsBetween(const std::vector<AuditEvent>& events, const ReportDate& from,
                                      const ReportDate& to) {
  std::vector<AuditEvent> out;
  for (const AuditEvent& e : events) {
    ReportDate d;
    if (!EventDate(e, d)) continue;
    // A bound whose year is 0 is skipped, and Key comparisons include both end days.
    if (from.year != 0 && d.Key() < from.Key()) continue;
    if (to.year != 0 && d.Key() > to.Key()) continue;
    out.push_back(e);
  }
  return out;
}

std::string EventTitle(const AuditEvent& event, const std::vector<AuditEvent>& events) {
  std::string title = event.time + "  " + event.kind;
  if (event.kind == AuditKindUndo()) {
    const AuditEvent* run = RunOf(events, event.journal);
    // An undo with no matching run in events shows its journal name instead. A run found as a
    // restore reads "der Wiederherstellung vom".
    if (run == nullptr) title += ": " + event.journal;
    else title += (run->kind == AuditKindRun() ? Ansi(" der Übernahme vom ") : " der Wiederherstellung vom ") + run->time;
  } else if (event.kind == AuditKindRestore() && !event.reason.empty()) {
    title += " des Standes " + event.reason;
  }
  return title;
}

std::string ChartCountText(const AuditEvent& event, const AuditChange& change) {
  const std::string name = ExtractName(change.chart);
  // For an undo, taken holds the removed values, so only their count is phrased by
  // RemovedValuesText.
  if (event.kind == AuditKindUndo()) return name + ": " + RemovedValuesText(change.taken.size());
  std::string s = name + ": " + std::to_string(change.taken.size()) + Ansi(" übernommen");
  if (!change.leftOut.empty()) s += ", " + std::to_string(change.leftOut.size()) + " ausgelassen";
  if (!change.held.empty()) s += ", " + std::to_string(change.held.size()) + Ansi(" zurückgehalten");
  return s;
}

std::vector<std::string> EventLines(const AuditEvent& event, const std::vector<AuditEvent>& events, bool withTaken) {
  // Details are indented by four blanks and single values by eight.
  const std::string in(4, ' '), in2(8, ' ');
  std::vector<std::string> out{" " + EventTitle(event, events)};
  out.push_back(in + "Benutzer: " + event.user);
  if (!event.filter.empty()) out.push_back(in + "Filter: " + event.filter);
  if (!event.exportFile.empty()) out.push_back(in + "Export-Datei: " + event.exportFile);
  if (!event.exportSha256.empty()) out.push_back(in + "SHA-256: " + event.exportSha256);
  if (event.kind == AuditKindUndo() && !event.reason.empty()) out.push_back(in + "Grund: " + event.reason);
  if (event.kind != AuditKindUndo()) {
    // A run or restore gets an extra line when the list holds an undo with the same journal name.
    if (const AuditEvent* undo = UndoOf(events, event.journal))
      out.push_back(in + Ansi("Rückgängig gemacht am ") + undo->time + " von " + undo->user +
                    (undo->reason.empty() ? "" : " (Grund: " + undo->reason + ")"));
  }
  for (const AuditChange& c : event.charts) {
    out.push_back(in + ChartCountText(event, c));
    // Taken values are listed only when asked for; left-out and held values are always listed.
    if (withTaken)
      for (const std::string& v : c.taken) out.push_back(in2 + v);
    for (const std::string& v : c.leftOut) out.push_back(in2 + v + ": ausgelassen");
    for (const std::string& v : c.held) out.push_back(in2 + v + Ansi(": zurückgehalten"));
  }
  return out;
}

std::vector<std::string> AuditBookLines(const AuditBook& book, bool withTaken) {
  std::vector<std::string> out;
  for (const AuditEvent& e : book.events) {
    for (std::string& l : EventLines(e, book.events, withTaken)) out.push_back(std::move(l));
    // A blank line follows each event.
    out.push_back("");
  }
  // The empty-book message appears only when there are no events. Damaged files are appended after
  // it, so a book with only damaged files shows both.
  if (out.empty()) out.push_back(Ansi(" Keine Einträge im Protokollbuch."));
  for (const std::string& d : book.damaged) out.push_back(Ansi(" Beschädigt, nicht gelesen: ") + d);
  return out;
}

std::string AuditBookCsv(const std::vector<AuditEvent>& events) {
  // A UTF-8 BOM starts the text, followed by a 17-column header. Each CsvRow below fills the same
  // 17 columns.
  std::string out = kUtf8Bom;
  out += CsvRow({"Art", "Datum", "Uhrzeit", "Benutzer", "Filter", "Export-Datei", "SHA-256", "Journal", "Grund",
                 Ansi("Rückgängig gemacht"), "Karte", Ansi("Werte übernommen"), "Werte entfernt",
                 "Werte ausgelassen", Ansi("Werte zurückgehalten"), "Ausgelassene Werte",
                 Ansi("Zurückgehaltene Werte")});
  for (const AuditEvent& e : events) {
    ReportDate d;
    // Date and clock are empty when the event's time is too short to parse.
    const std::string date = EventDate(e, d) ? IsoDate(d) : "";
    const std::string clock = e.time.size() >= 19 ? e.time.substr(11, 8) : "";
    std::string undone;
    if (e.kind != AuditKindUndo())
      if (const AuditEvent* undo = UndoOf(events, e.journal)) undone = undo->time + " " + undo->user;
    const bool isUndo = e.kind == AuditKindUndo();
    auto row = [&](const AuditChange* c) {
      // The taken count goes into "Werte übernommen" for a run and into "Werte entfernt" for an
      // undo; the other column stays empty.
      const std::string n = c == nullptr ? "" : std::to_string(c->taken.size());
      out += CsvRow({e.kind, date, clock, e.user, e.filter, e.exportFile, e.exportSha256, e.journal, e.reason, undone,
                     c == nullptr ? "" : c->chart, isUndo ? "" : n, isUndo ? n : "",
                     c == nullptr ? "" : std::to_string(c->leftOut.size()),
                     c == nullptr ? "" : std::to_string(c->held.size()), c == nullptr ? "" : Joined(c->leftOut),
                     c == nullptr ? "" : Joined(c->held)});
    };
    // An event without charts still gets one row, with its chart columns empty.
    if (e.charts.empty()) row(nullptr);
    for (const AuditChange& c : e.charts) row(&c);
  }
  return out;
}

AuditBookRow BookRow(const AuditEvent& event, const std::vector<AuditEvent>& events) {
  AuditBookRow row;
  row.time = event.time;
  row.kind = event.kind;
  row.user = event.user;
  std::size_t taken = 0, leftOut = 0, held = 0;
  // Counts are summed over all charts: taken counts of 7 and 5 with one value left out give "12
  // übernommen, 1 ausgelassen".
  for (const AuditChange& c : event.charts) {
    row.charts += (row.charts.empty() ? "" : ", ") + ExtractName(c.chart);
    taken += c.taken.size();
    leftOut += c.leftOut.size();
    held += c.held.size();
  }
  const bool isUndo = event.kind == AuditKindUndo();
  if (!event.charts.empty()) row.values = std::to_string(taken) + (isUndo ? " entfernt" : Ansi(" übernommen"));
  if (leftOut > 0) row.values += ", " + std::to_string(leftOut) + " ausgelassen";
  if (held > 0) row.values += ", " + std::to_string(held) + Ansi(" zurückgehalten");
  // For the note, an undo names its run, or its journal when no run is found. A run with an undo
  // names that undo. Otherwise a restore shows its state and a run shows its export file name.
  if (isUndo) {
    const AuditEvent* run = RunOf(events, event.journal);
    row.note = run != nullptr ? (run->kind == AuditKindRun() ? Ansi("Übernahme vom ") : "Wiederherstellung vom ") + run->time
                              : event.journal;
    if (!event.reason.empty()) row.note += "; Grund: " + event.reason;
  } else if (const AuditEvent* undo = UndoOf(events, event.journal)) {
    row.note = Ansi("rückgängig gemacht am ") + undo->time + " von " + undo->user;
  } else {
    row.note = event.kind == AuditKindRestore() ? "Stand " + event.reason : ExtractName(event.exportFile);
  }
  return row;
}

void PrintAuditBook(TPrnManager& manager, const AuditBook& book, const std::string& period) {
  PrnDoc doc;
  doc.HeadCount = 2;
  doc.HeadLeft[0] = "Protokollbuch";
  doc.HeadLeft[1] = "Zeitraum: " + period;
  std::vector<std::string> lines;
  // The print-out leaves out the taken values, and each line goes through PrintableText first.
  for (const std::string& l : AuditBookLines(book, false)) lines.push_back(PrintableText(l));
  manager.AddDoc(doc, lines);
  manager.PrintIfAny();
}

} // namespace quintrel
