#pragma once
// "Letzte Übernahme rückgängig machen": the newest run of the journal that changed a
// chart gives every chart still holding exactly what the run wrote its content from
// before the run back, chart by chart under the chart's lock, crash-safe, after the
// content it replaces went into the chart's history. A chart changed since is left
// alone, and the undo log says so. A run is undone once.
#include <string>
#include <vector>

#include "app/transfer_journal.h"

namespace quintrel {

// What the undo would do with one chart, as far as can be told without its lock.
enum class UndoAction {
  Restore,          // holds what the run wrote: gets its content from before back
  AlreadyBefore,    // holds its content from before the run already
  ChangedSince,     // changed since the run: left alone
  NoGeneration,     // its content from before was not kept (history not writable)
  GenerationBad,    // its content from before is missing from the history or damaged
  NoAccess,         // cannot be read, or locked by another user
};

struct UndoItem {
  std::string chart;
  UndoAction action = UndoAction::Restore;
};

enum class UndoState {
  Ready,         // a run to undo
  NoRun,         // the journal holds no run that changed a chart
  AlreadyUndone, // the last run was undone already
  Damaged,       // the journal file of the last run is damaged
};

struct UndoPlan {
  UndoState state = UndoState::NoRun;
  JournalRun run;
  std::vector<UndoItem> items;
};

// Reads the journal of the program directory and looks at every chart of its last run.
UndoPlan PlanUndo(const std::string& progDir);

// The message for a plan that cannot be carried out (state other than Ready).
std::string UndoRefusal(const UndoPlan& plan);
// What the undo will restore, as lines; and the question asked before it.
std::vector<std::string> UndoPlanLines(const UndoPlan& plan);
std::string UndoQuestion(const UndoPlan& plan);

// Carries the plan out (state Ready only): every chart again under its lock. Marks
// the run undone in the journal and adds the undo to the audit trail with the
// reason given and each chart restored with the values that went out of it.
// Returns the undo log, which names the reason and what was restored.
std::vector<std::string> RunUndo(const UndoPlan& plan, const std::string& user, const std::string& reason = "");

// The values (as the audit trail names them) whose data lines the chart content
// written holds and before does not: what a restore of before takes out.
std::vector<std::string> ValuesRemoved(const std::string& written, const std::string& before);

// The line that counts them: "1 Wert entfernt", "12 Werte entfernt".
std::string RemovedValuesText(std::size_t count);

// The text of an action, for the plan (future) and the log (done).
std::string UndoPlanText(UndoAction action);
std::string UndoDoneText(UndoAction action);

} // namespace quintrel
