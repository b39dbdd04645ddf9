#pragma once
// The commands of quintrel-batch. Each returns the process's exit status:
// 0 every entry written, 1 refused by a check, the selection or the log-on,
// 2 usage error, 3 the run went through but at least one entry was refused (or,
// with --hold-out-of-control, a value held back);
// show --check: 4 a value shown is out of control.
#include <functional>
#include <string>
#include <vector>

#include "chart/qc_rules.h"

namespace quintrel::batch {

class RecordingLogView;

inline constexpr int kExitOK = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitEntryRefused = 3;
inline constexpr int kExitOutOfControl = 4;  // show --check: a value shown is out of control

// Paths are as given on the command line (UTF-8).
struct TransferArgs {
  std::string filterFile;
  std::string exportFile;
  std::string userName;   // empty: the first user of the list
  std::string homeDir;    // empty: the directory of quintrel-batch
  bool answerYes = false;
  bool preview = false;   // --preview: print what the run would do, change nothing
  bool holdOutOfControl = false;  // --hold-out-of-control: no value out of control taken
  int waitSeconds = 0;    // how long a file another run holds is waited for
  std::string passwordFile;  // --password-file: read there, not from standard input
};

// How far a run came before it stopped.
enum class TransferStage { Start, LogOn, Filter, Export, Done };

// A run for another caller than the terminal: the password from it, the log
// recorded, and what came of it.
struct TransferIo {
  std::function<bool(std::string& password)> password;  // empty: --password-file, terminal or stdin
  RecordingLogView* view = nullptr;                      // empty: the log on standard output
  TransferStage stage = TransferStage::Start;
  std::string journalFile;                               // the run's journal file, if it wrote one
};
int RunTransfer(const TransferArgs& args, TransferIo& io);

// The main window's export command without a window: log-on, filter, export file,
// row selection, transfer; the log goes to standard output.
int RunTransferCommand(const TransferArgs& args);

// "show": a chart's title, kind, number of values, the limits in force and the QC
// findings of its last entries; its picture into PDF and PNG files when named.
inline constexpr int kShowRecentEntries = 60;
struct ShowArgs {
  std::string chartFile;
  std::string pdfFile;
  std::string pngFile;
  std::string rules;      // "nordtest" or "westgard" for this call; empty: the chart's setting
  std::string homeDir;    // where the rule-set settings lie; empty: the directory of quintrel-batch
  bool check = false;     // exit kExitOutOfControl when a value shown is out of control
};
int ShowCommand(const ShowArgs& args);

// The last transfer recorded in the journal of homeDir (empty: the directory of
// quintrel-batch) undone; asks unless answerYes. reason (UTF-8) goes into the
// audit trail.
int UndoCommand(const std::string& homeDir, bool answerYes, const std::string& reason = "");

// "journal": the protocol book, the events from..to (both days included).
struct JournalArgs {
  std::string from, to;   // "TT.MM.JJJJ" or "JJJJ-MM-TT"; empty: open
  std::string csvFile;    // the events as CSV there instead of the listing
  std::string homeDir;    // empty: the directory of quintrel-batch
  bool withValues = false;  // --werte: every value taken, by name
};
int JournalCommand(const JournalArgs& args);

// "history": the generations a chart's history keeps, numbered (1 = newest);
// "restore": one of them (its number or file name) given back to the chart,
// after asking unless answerYes. Restore: 0 restored, 1 refused.
struct HistoryArgs {
  std::string chartFile;   // UTF-8, as given
  std::string generation;  // restore only
  std::string homeDir;     // where the journal lies; empty: the directory of quintrel-batch
  bool answerYes = false;
};
int HistoryCommand(const HistoryArgs& args);
int RestoreCommand(const HistoryArgs& args);

// Lifts the lock of a chart or filter on purpose, after showing its age and
// asking; refused while a live run of this installation holds it.
struct UnlockArgs {
  std::string file;       // the chart or filter (UTF-8)
  std::string homeDir;    // empty: the directory of quintrel-batch
  bool answerYes = false;
};
int UnlockCommand(const UnlockArgs& args);

// "watch": the unattended import of watched folders (--once: one pass; --status:
// the list of files by outcome).
struct WatchArgs {
  std::string configFile;
  std::string homeDir;
  std::string passwordFile;
  bool once = false;
  bool status = false;
};
int WatchCommand(const WatchArgs& args);
// "passwort-speichern": keeps the password of a user for the current Windows user.
int StorePasswordCommand(const std::string& homeDir, const std::string& userName);

// Prints the decoded lines of an encoded section file.
int DecodeCommand(const std::string& file);
// Encodes a plain UTF-8 text file line by line into out.
int EncodeCommand(const std::string& plainFile, const std::string& outFile);

// The program beside this one that draws pictures and PDF files (with Qt).
std::string PicturesProgram();

struct ReportArgs;
// "report": the QC report of a period as PDF and CSV.
int ReportCommand(const ReportArgs& args);

// Writes the picture of entries first..last of the chart of args into its files;
// false after a message.
bool WriteChartPictures(int first, int last, const ShowArgs& args, const QcOptions& qc);

} // namespace quintrel::batch
