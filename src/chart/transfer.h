#pragma once
// The transfer of selected export values into control charts: for each entry of the
// transfer list the chart is loaded under its lock, checked, the entry's new values
// from the hand-over file are merged into the data section in time order (values the
// chart already holds are dropped), the limits are recomputed where the chart asks
// for it, and the chart is rewritten whole. Every outcome goes into the TransferLog.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_file.h"
#include "chart/transfer_log.h"
#include "chart/transfer_sink.h"

namespace quintrel {

class HandOverValues;
class LeftOutValues;
class QcSettings;
class TSList;
struct StringGrid;

// What one run needs; set by the main window (or the command-line tool).
struct TransferInput {
  const StringGrid* grid = nullptr; // transfer list FSG: col 1 value, 2 condition, 3 chart
  std::string exportFile;           // as opened, for the log head
  std::string sourceFile;           // source-file name of the values (row selection)
  std::string handOverFile;         // the hand-over file written by the row selection
  std::string userName;             // logged-on user
  std::string filterFile;           // the filter of the run, for the log's print-out
  int fromNumber = 1;               // "ab lfd. Nr." 1..99
  int valuesPerDay = 0;             // "Werte pro Tag", 0 = all
  TransferSink* sink = nullptr;     // preview, journal; none: a plain run
  // The hand-over file read once for the whole run (RunTransfer sets it up when
  // not given); without it each entry reads the file itself. Holding the file's
  // bytes already (TakeText), it is not read back.
  HandOverValues* handOverValues = nullptr;
  // Which rule set judges each chart for the log's notes; none: the defaults.
  const QcSettings* qcSettings = nullptr;
  // Values the user left out in the preview: not taken, each named in a note.
  const LeftOutValues* leftOut = nullptr;
  // No new value is taken whose finding under the chart's rule set would be "außer
  // Kontrolle", judged with the values before it as the chart would hold them; the
  // values after one held back are judged without it.
  bool holdOutOfControl = false;
};

// One chart's settings carried through the transfer of an entry.
struct TransferState {
  int16_t ChartType = 0;
  int16_t AutoLimits = 1;
  int16_t PeriodLen = 15;
  int16_t SubgroupSize = 0;
  int16_t FirstNew = 0;   // entry number of the first value inserted; 0 while none
  double Percent = 0.0;
};

// Outcome of one entry, besides its log lines.
enum class EntryOutcome {
  NoAccess,       // chart missing, unnamed or locked
  NotAChart,      // fewer than two sections
  Preliminary,    // preliminary period not completed
  TooLarge,       // more than 3300 entries
  ChangedOnDisk,  // changed by someone else since it was loaded: not overwritten
  WriteFailed,    // could not be written: the chart keeps its old content
  Written,        // written back (values taken or not)
};

struct EntryResult {
  EntryOutcome outcome = EntryOutcome::NoAccess;
  int taken = 0;       // values inserted (only counts when written)
  int candidates = 0;  // values of the entry that passed the per-day selection
  std::string chart;   // the chart file name as the entry names it
};

// How the pipeline runs: how many entries it reads ahead while one is written, and
// how many neighbouring entries it replaces together (the figures behind the
// defaults are in docs/performance.md).
struct TransferPipeline {
  std::size_t ahead = 7;
  std::size_t group = 4;
};

// Transfers every entry of the list (rows 1.. up to the first empty value column),
// then shows the log through view (if given) at DlgPos, and resets DlgPos to 0.
TransferLog RunTransfer(const TransferInput& input, TransferLogView* view, const TransferPipeline& pipeline = {});

// Transfers the entry of grid row r into its chart and writes its log lines.
EntryResult TransferToChart(TransferLog& log, int r, const TransferInput& input,
                            TransferState& state);

// Recomputes the limits after values were inserted from entry FirstNew on: drops
// the limits lines computed from periods containing it and appends a line for every
// full period of entries after the last remaining one. data: the chart's data lines.
void RecalcLimits(TSList& chart, const std::vector<std::string_view>& data, const TransferState& state);

// Control factor (D4) and warning factor of a range chart for subgroup size n
// (limited to 2..10).
double RangeControlFactor(int n);
double RangeWarningFactor(int n);

// Texts of the log lines.
std::string LogNoAccess();
std::string LogNotAChart();
std::string LogPreliminary();
std::string LogOver3300();
std::string LogSuccessorRequired();
std::string LogOver3000();
std::string LogNoneTaken();
std::string LogTaken(int taken, int candidates);
std::string LogWriteFailed();
std::string LogChangedOnDisk();

} // namespace quintrel
