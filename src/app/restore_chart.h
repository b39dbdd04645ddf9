#pragma once
// A chart given the content of one of its history's generations back. The restore
// is a rewrite like a transfer's: under the chart's lock, the content it replaces
// kept as the newest generation, the journal record on the disk before the chart is
// replaced crash-safe (with its backup), so "Letzte Übernahme rückgängig machen"
// takes a restore back like a run. The journal records it without filter and
// export file.
#include <string>
#include <vector>

#include "app/chart_generations.h"

namespace quintrel {

enum class RestoreOutcome {
  Restored,
  AlreadyThere,       // the chart holds that content already: nothing written
  Locked,             // another user works on the chart
  NoChart,            // missing, unreadable, protected against writing, or no chart
  GenerationDamaged,  // the generation is missing, no chart, or not what the journal recorded
  WriteFailed,        // the chart holds its content from before
};

struct RestoreResult {
  RestoreOutcome outcome = RestoreOutcome::NoChart;
  int valuesBefore = 0, valuesAfter = 0;
  GenerationChange change;  // from the chart before to the chart after
  bool historyKept = true;  // the content replaced went into the history
  bool journalKept = true;  // the journal holds the restore (it can be undone)
  std::string journalFile;
};

// What a restore would change, told without taking the lock: false when it cannot
// be done (locked, no chart, generation damaged: the reason in outcome).
bool PlanRestore(const std::string& chart, const ChartGeneration& g, GenerationChange& change,
                 RestoreOutcome& outcome);

// Gives chart the content of g; user: who restores it, as the journal records it.
RestoreResult RestoreGeneration(const std::string& progDir, const std::string& chart, const ChartGeneration& g,
                                const std::string& user);

// The question asked before: "Kontrollkarte … auf den Stand vom … zurücksetzen? …".
std::string RestoreQuestion(const std::string& chart, const ChartGeneration& g, const GenerationChange& change);
// Why a restore is refused (outcome other than Restored and AlreadyThere).
std::string RestoreRefusal(RestoreOutcome outcome);
// What was done, as log lines: the head, the counts, each value removed and taken back.
std::vector<std::string> RestoreLines(const std::string& chart, const ChartGeneration& g, const RestoreResult& r);

} // namespace quintrel
