#include <algorithm>
#include <cstdio>
#include <string>

#include "app/logon.h"
#include "app/password_store.h"
#include "app/main_commands.h"
#include "app/program_values.h"
#include "app/transfer_journal.h"
#include "batch_commands.h"
#include "batch_console.h"
#include "chart/transfer.h"
#include "core/busy_wait.h"
#include "chart/transfer_preview.h"
#include "core/cp1252.h"
#include "core/file_objects.h"
#include "core/paths.h"
#include "core/locks.h"
#include "core/messages.h"
#include "core/section_list.h"
#include "core/text_util.h"
#include "export/export_reader.h"
#include "export/export_table.h"
#include "export/row_selection.h"
#include "filter/editor_model.h"
#include "filter/filter_def.h"
#include "platform/platform.h"

namespace quintrel::batch {

namespace {

// The base name of the files beside the program, whatever the tool is called.
constexpr const char* kBaseName = "quintrel";

// A path of the command line, made absolute against the current directory before
// the start-up moves into the program directory.
// Where the platform's separator is "\\", a "/" typed on the command line is one too.
std::string AbsolutePath(const std::string& utf8) {
  std::string path = Ansi(utf8);
  if constexpr (kPathSep == '\\') std::replace(path.begin(), path.end(), '/', kPathSep);
  return JoinPath(platform::CurrentDir(), path);
}

// Everything the run holds that must be given back on every way out.
struct RunResources {
  ProgramValues pv;
  FilterDef filter;
  ~RunResources() { EndProgram(pv, filter); }
};

// Without base data only the built-in user exists: a real user's name or password
// cannot be checked, which the user is told instead of a wrong password.
std::string NoBaseDataMessage(const ProgramValues& pv) {
  const std::string link = JoinPath(pv.ProgDir, pv.LinkFile);
  // The start-up forgets a link to a missing file; the file still names it.
  const std::string named = FileExists(link) ? TrimText(ReadFirstLine(link), kTrimBoth) : std::string();
  std::string text = Ansi("Keine Basisdaten gefunden!\r\r");
  if (named.empty())
    text += Ansi("Gesucht in ") + link + Ansi(" (Verbindung zu den Basisdaten): ") +
            Ansi(FileExists(link) ? "keine Basisdatei eingetragen." : "Datei nicht vorhanden.");
  else
    text += Ansi("Die in ") + link + Ansi(" eingetragene Basisdatei\r") + named + Ansi("\rist nicht vorhanden.");
  return text + Ansi("\r\rMit --home VERZEICHNIS das Verzeichnis angeben, in dem ") + pv.LinkFile +
         Ansi(" liegt.");
}

// The password of the run: from the caller, the password file, or one line typed
// at the terminal (without echo) or read from standard input.
bool TakePassword(const TransferArgs& args, TransferIo& io, const std::string& user, std::string& password) {
  if (io.password) return io.password(password);
  if (!args.passwordFile.empty()) {
    std::string error;
    if (!ReadPasswordFile(AbsolutePath(args.passwordFile), password, error)) {
      ErrorMsg(error);
      return false;
    }
    return true;
  }
  password = Ansi(ReadSecretLine("Passwort für " + TerminalText(user) + ": "));
  return true;
}

bool LogOnFromConsole(ProgramValues& pv, const TransferArgs& args, TransferIo& io) {
  LogOnModel model;
  model.Fill(pv.BaseDataFile);
  const bool baseData = !pv.BaseDataFile.empty() && FileExists(pv.BaseDataFile);
  const std::string& userName = args.userName;
  if (!userName.empty()) {
    const int i = model.FindName(Ansi(userName));
    if (i < 0) {
      ErrorMsg(baseData ? Ansi("Benutzer \"") + Ansi(userName) + Ansi("\" ist in den Basisdaten nicht vorhanden!")
                        : NoBaseDataMessage(pv));
      return false;
    }
    model.Select(i);
  }
  model.MaxTries = 1;  // one line from standard input: no second try
  const std::string user =
      model.Selected >= 0 && model.Selected < static_cast<int>(model.Names.size())
          ? TrimText(model.Names[static_cast<std::size_t>(model.Selected)], kTrimBoth)
          : std::string();
  std::string password;
  if (!TakePassword(args, io, user, password)) return false;
  const std::string typed = LogOnModel::PasswordFieldText(password);
  if (!baseData && !model.PasswordMatches(typed)) {
    ErrorMsg(NoBaseDataMessage(pv));
    return false;
  }
  const PasswordResult result = model.TryPassword(typed);
  pv.UserName = model.UserName;
  pv.UserRights = model.UserRights;
  if (result != PasswordResult::Accepted) {
    const std::string from = io.password ? Ansi("aus der Passwortdatei oder dem gespeicherten Passwort")
                             : !args.passwordFile.empty() ? Ansi("aus der Passwortdatei ") + Ansi(args.passwordFile)
                             : platform::StdinIsTerminal() ? Ansi("am Terminal eingegeben")
                                                            : Ansi("als erste Zeile von der Standardeingabe gelesen");
    ErrorMsg(Ansi("Geprüft wurde das Passwort von \"") + user + Ansi("\" (") +
             (userName.empty() ? Ansi("erster Benutzer der Liste") : Ansi("--user")) + Ansi("); das Passwort wurde ") +
             from + Ansi(".\rEinen anderen Benutzer mit --user NAME angeben."));
    return false;
  }
  return true;
}

// A filter's second line holds its parameters: the separator at position 2, then
// numbers and blanks up to position 24. A damaged line is still read leniently, as
// the editor does; an export file, a chart or an empty file has nothing like it.
bool IsFilterText(const std::vector<std::string>& lines) {
  if (lines.size() < 2) return false;
  const std::string p = ConvertParamLine(lines[1]);
  if (p.size() < 2 || p.size() > 40) return false;
  const std::string fields = p.substr(2, 22);
  const auto odd = std::count_if(fields.begin(), fields.end(), [](char c) { return c != ' ' && (c < '0' || c > '9'); });
  return odd <= 2;
}

// Opens the filter as the file command does: refused while another user holds it.
bool OpenFilterFile(FilterDef& filter, EditorModel& form, const std::string& name) {
  if (!FileExists(name)) {
    ErrorMsg(name + Ansi(" :\r\n\r\nDatei existiert nicht!"));
    return false;
  }
  if (!RetryWhileBusy([&] { return !IsLocked(name) && SetLock(name); })) {
    ErrorMsg(LockMessage(name));
    return false;
  }
  std::vector<std::string> lines;
  if (!ReadFilterLines(name, lines)) {
    ReleaseLock(name);
    return false;
  }
  if (!IsFilterText(lines)) {
    ReleaseLock(name);
    ErrorMsg(name + Ansi(" ist keine Filterdatei"));
    return false;
  }
  filter.FileName = name;
  filter.Lines = std::move(lines);
  FilterToForm(filter, form);
  return true;
}

} // namespace

int RunTransferCommand(const TransferArgs& args) {
  ConsoleMessages messages(args.answerYes);
  TransferIo io;
  return RunTransfer(args, io);
}

int RunTransfer(const TransferArgs& args, TransferIo& io) {
  ConsoleLogView consoleView;
  TransferLogView& logView = io.view ? static_cast<TransferLogView&>(*io.view) : consoleView;
  SetBusyWaitSeconds(args.waitSeconds);
  io.stage = TransferStage::Start;

  const std::string filterFile = PathCase(AbsolutePath(args.filterFile));
  const std::string exportFile = AbsolutePath(args.exportFile);
  StartOptions options;
  if (!args.homeDir.empty()) {
    const std::string home = AbsolutePath(args.homeDir);
    if (!DirExists(home)) {
      ErrorMsg(Ansi("Programmverzeichnis ") + home + Ansi(" ist nicht vorhanden!"));
      return kExitUsage;
    }
    options.programFile = JoinPath(home, kBaseName);
  }

  RunResources run;
  ProgramValues& pv = run.pv;
  if (!StartMainValues(pv, kBaseName, options)) return kExitRefused;
  if (io.view) io.view->SetQcSettings(&pv.QcChoices);
  SetUpFirstPaintValues(pv);
  io.stage = TransferStage::LogOn;
  if (!LogOnFromConsole(pv, args, io)) return kExitRefused;

  io.stage = TransferStage::Filter;
  EditorModel form;
  if (!OpenFilterFile(run.filter, form, filterFile)) return kExitRefused;

  // The export command of the main window, step by step.
  TransferTable table;
  EditorRunParams ep;
  if (!PrepareRun(form, table, ep)) return kExitRefused;
  const RunParams params = MakeRunParams(form, ep, EditorSeparator(form), exportFile, pv.TempFile);

  // The export file is read as the window would show it before the run, held
  // exclusively as the selection holds it, which then reads the same text.
  io.stage = TransferStage::Export;
  TExportRFile exportReader;
  if (!args.preview) exportReader.KeepSha256();
  exportReader.Open(exportFile, kShareExclusive);
  ExportTable grid;
  if (!ReadExportGrid(grid, exportReader, params.separator, params.dateFormat, params.dateColumn,
                      params.timeColumn))
    return kExitRefused;

  RunChoices choices;
  choices.holdOutOfControl = args.holdOutOfControl;
  if (args.preview) {
    PreviewSink preview;
    if (!SelectAndTransfer(form, table, params, pv.UserName, nullptr, &preview, &exportReader, &pv.QcChoices, choices))
      return kExitRefused;
    io.stage = TransferStage::Done;
    preview.Result().exportFile = exportFile;
    for (const std::string& line : PreviewLines(preview.Result())) Print(stdout, TerminalText(line) + "\n");
    // The exit code the real run would give.
    for (const PreviewEntry& e : preview.Result().entries)
      if (e.outcome != EntryOutcome::Written || !e.held.empty()) return kExitEntryRefused;
    return kExitOK;
  }
  JournalSink journal(pv.ProgDir, pv.UserName, filterFile, exportFile);
  const bool ran =
      SelectAndTransfer(form, table, params, pv.UserName, &logView, &journal, &exportReader, &pv.QcChoices, choices);
  io.journalFile = journal.Run().file;
  if (!ran) return kExitRefused;
  io.stage = TransferStage::Done;
  const int refused = io.view ? io.view->RefusedEntries() : consoleView.RefusedEntries();
  const int held = io.view ? io.view->HeldValues() : consoleView.HeldValues();
  return refused > 0 || held > 0 ? kExitEntryRefused : kExitOK;
}

} // namespace quintrel::batch
