#pragma once
// The protocol book ("Protokollbuch"): the audit trail of a program directory as
// people read it, in the window, on the terminal and as CSV. Runs of earlier
// versions, which left a journal file but no audit event, are listed from what the
// journal knows (who, when, filter, export file, the charts; no values), and so is
// their undo.
#include <string>
#include <vector>

#include "app/audit_trail.h"
#include "app/qc_report.h"

namespace quintrel {

struct AuditBook {
  std::vector<AuditEvent> events;    // oldest first
  std::vector<std::string> damaged;  // files that could not be read
};

// The trail and the journal of runs of the program directory together.
AuditBook ReadAuditBook(const std::string& progDir);

// The day of an event ("DD.MM.YYYY HH:MM:SS"); false when it has none.
bool EventDate(const AuditEvent& event, ReportDate& date);
// The events from..to, both days included; a date with year 0 is open.
std::vector<AuditEvent> EventsBetween(const std::vector<AuditEvent>& events, const ReportDate& from,
                                      const ReportDate& to);

// An event for the list: "Übernahme", "Rückgängig gemacht", ... with its time; the
// run an undo took back ("Übernahme vom ...", looked up in events by its journal).
std::string EventTitle(const AuditEvent& event, const std::vector<AuditEvent>& events);
// One chart's counts: "nitrat.mwk: 7 übernommen, 1 ausgelassen"; an undo: "3 Werte entfernt".
std::string ChartCountText(const AuditEvent& event, const AuditChange& change);
// The event as lines (Windows-1252): title, user, filter, export with SHA-256,
// reason, each chart with its counts and the values left out and held by name;
// withTaken: also every value taken (removed, for an undo).
std::vector<std::string> EventLines(const AuditEvent& event, const std::vector<AuditEvent>& events, bool withTaken);
// The whole book as lines, damaged files named at the end.
std::vector<std::string> AuditBookLines(const AuditBook& book, bool withTaken);

// The CSV: one row per chart and event (an event without charts: one row).
std::string AuditBookCsv(const std::vector<AuditEvent>& events);

// One event as a row of the window's list.
struct AuditBookRow {
  std::string time, kind, user;
  std::string charts;  // "nitrat.mwk, sulfat.mwk"
  std::string values;  // "12 übernommen, 1 ausgelassen"; an undo: "12 entfernt"
  std::string note;    // undo: the run and the reason; run: its undo, else the export file
};
AuditBookRow BookRow(const AuditEvent& event, const std::vector<AuditEvent>& events);

// Prints the book's lines under the heading "Protokollbuch" and the period shown.
class TPrnManager;
void PrintAuditBook(TPrnManager& manager, const AuditBook& book, const std::string& period);

} // namespace quintrel
