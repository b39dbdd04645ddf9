#pragma once
// The filter: its file's lines, the file name and the modified flag; the mapping
// between the lines and the editor (EditorModel); the file commands new, open,
// save and save-as; the check before saving and before a run.
#include <string>
#include <vector>

#include "filter/editor_model.h"

namespace quintrel {

// One transfer-list line.
struct TransferEntry {
  std::string valueColumn; // two-character designation, " D" or "AA"
  std::string condition;   // empty, or designation + ":" + content (" C:WASSER*")
  std::string chartFile;   // full path of the control chart file

  bool operator==(const TransferEntry&) const = default;
};

// Entry line of the filter file: value column, condition without trailing blanks,
// "^", chart file trimmed.
std::string EncodeEntryLine(const TransferEntry& entry);
// Everything after the first "^" is the chart file; without "^" the rest is the
// condition and the chart file is empty.
TransferEntry DecodeEntryLine(const std::string& line);

// Parameter line of a new filter.
inline constexpr const char* kNewParamLine = "0,  0  1  3  00 0 000000";

struct FilterDef {
  std::vector<std::string> Lines; // line 1 title, 2 parameters, 3 selection term, 4.. entries
  std::string FileName;           // empty for a new, unsaved filter
  bool Modified = false;
};

// Program-wide values the filter commands use and update.
struct FilterContext {
  std::string filterDir; // where the next filter dialog starts
};

// FileName empty, Lines of an empty filter, then FilterToForm.
void NewFilter(FilterDef& filter, EditorModel& form);
// Editor <- Lines. Converts an old-format parameter line in Lines at once.
// Modified = false.
void FilterToForm(FilterDef& filter, EditorModel& form);
// Lines <- editor; sets Modified when a line changes or surplus lines go.
void FormToFilter(FilterDef& filter, EditorModel& form);

// The old-format conversion of positions 20-24 of a parameter line: empty or "0"
// becomes "00000", "1" becomes "  1 1" (a shorter line is first filled with blanks
// to 19 characters); a line in the current format comes back unchanged.
std::string ConvertParamLine(const std::string& line);

// Empty text, or "i/j : chart" for the first two entries naming the same chart
// (i and j as the grid's column 0 shows them, trimmed). Selects row j.
std::string FindDuplicateChart(EditorModel& form);
// A trailing run of "*" collapsed to one ("PROBE**" -> "PROBE*"): the same match.
std::string CollapseStars(const std::string& text);
// Refuses a selection term or condition content that is "*" alone (error message).
void StarAloneError();
// The check before saving and running; shows its own messages. May shorten a
// trailing "**" of the selection term in the editor.
bool CheckFilterForRun(EditorModel& form);

// Reads a filter file into lines (CR LF, LF or CR end a line). False after the
// file layer has shown its message.
bool ReadFilterLines(const std::string& fileName, std::vector<std::string>& lines);
// Writes the lines whole with CR LF ends: backup of the previous file, then the
// complete new file takes its place. False after a message; the old file stays.
bool WriteFilterLines(const std::string& fileName, const std::vector<std::string>& lines);

// The file commands; all refuse with a beep while an entry is being edited.
// Each returns true when it did what it was asked (a new/opened/saved filter).
bool NewFilterCommand(FilterDef& filter, EditorModel& form);
bool OpenFilter(FilterDef& filter, EditorModel& form, FilterContext& ctx);
bool SaveFilter(FilterDef& filter, EditorModel& form, FilterContext& ctx);
bool SaveFilterAs(FilterDef& filter, EditorModel& form, FilterContext& ctx);

// "Filterdaten sind geändert worden!\rÄnderungen verwerfen?" after FormToFilter;
// true when the filter is unmodified or the user discards the changes. Used also
// by closing the window and changing the user.
bool ConfirmDiscardChanges(FilterDef& filter, EditorModel& form);

// Releases the lock of the open filter file, if any (closing, failed user change).
void ReleaseFilterLock(const FilterDef& filter);

} // namespace quintrel
