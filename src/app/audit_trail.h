#pragma once
// The audit trail: every transfer run, undo and restore as one sealed file of its
// own beside the journal of runs ("journal/<stamp>-<unique>.akte"): who, when,
// filter, export file and its SHA-256, and per chart the values taken, left out and
// held. A file is written once, crash-safe, under a name no other instance uses,
// and never rewritten or deleted by the program, so several instances may add to
// the trail of one shared folder at the same time. The journal reader of the runs
// reads only "*.jnl" and passes these files by.
#include <memory>
#include <string>
#include <vector>

namespace quintrel {

struct AuditChange {
  std::string chart;
  // Values as the log names them: "Wert <value> vom <DD.MM.YY HH:MM>".
  std::vector<std::string> taken, leftOut, held;
};

struct AuditEvent {
  std::string kind;        // "Übernahme", "Rückgängig", "Wiederherstellung" (CP1252 inside the program)
  std::string time;        // "DD.MM.YYYY HH:MM:SS"
  std::string user, filter, exportFile, exportSha256;
  std::string journal;     // the .jnl file the event belongs to (a run, or the run undone)
  std::string reason;      // undo: the reason given; restore: the generation restored
  std::vector<AuditChange> charts;
};

// The kinds, Windows-1252.
std::string AuditKindRun();
std::string AuditKindUndo();
std::string AuditKindRestore();

// Adds the event to the trail of the program directory (the journal folder is made
// when missing). The journal is kept by its file name only. Durable when it
// returns true.
bool AppendAuditEvent(const std::string& progDir, const AuditEvent& event);
// Every readable event, oldest first.
std::vector<AuditEvent> ReadAuditEvents(const std::string& progDir);

// The same with the files that could not be read as an event (cut off, damaged).
struct AuditTrail {
  std::vector<AuditEvent> events;
  std::vector<std::string> damaged;  // their paths
};
AuditTrail ReadAuditTrail(const std::string& progDir);

// A file's text and back (false: damaged).
std::string AuditEventText(const AuditEvent& event);
bool ParseAuditEvent(const std::string& text, AuditEvent& event);

// The same text made piece by piece, for a run of many values that should not be
// held as one string each: the head (kind to reason), a chart's lines, the seal.
std::string AuditHeadText(const AuditEvent& event);
void AuditChartText(std::string& text, const AuditChange& change);
// The values of data lines (each followed by "\n") as lines of "taken".
void AuditTakenText(std::string& text, const std::string& lineText);
// The change's values left out and held, as lines.
void AuditLeftOutHeldText(std::string& text, const AuditChange& change);

// Adds an event's text made so, piece by piece, as AppendAuditEvent adds an event:
// the pieces go through a small buffer into the file, which is sealed and put in
// place by Finish (durable when it returns true).
class AuditEventWriter {
public:
  explicit AuditEventWriter(const std::string& progDir);
  ~AuditEventWriter();
  AuditEventWriter(const AuditEventWriter&) = delete;
  AuditEventWriter& operator=(const AuditEventWriter&) = delete;
  void Add(const std::string& text);
  // The last piece, the seal: its sync starts on a helper, beside the caller's
  // own (the journal's closing record). Finish waits for it.
  void Seal();
  bool Finish();

private:
  void Flush();
  struct File;
  std::unique_ptr<File> file_;
  std::string buffer_;
  bool ok_ = false;
};

// A value in the form the trail keeps, from a chart's data line
// ("value^DD.MM.YY  HH:MM^..."); "" for a line without a value.
std::string AuditValueOfLine(const std::string& line);

} // namespace quintrel
