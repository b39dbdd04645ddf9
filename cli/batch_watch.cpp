// quintrel-batch watch: the unattended import of watched folders, each export run
// through the same transfer as "quintrel-batch transfer".
#include <cstdio>
#include <string>

#include "app/password_store.h"
#include "app/watch_config.h"
#include "app/watch_notify.h"
#include "app/watch_pass.h"
#include "batch_commands.h"
#include "batch_console.h"
#include "core/cp1252.h"
#include "core/messages.h"
#include "core/paths.h"
#include "platform/platform.h"

namespace quintrel::batch {

namespace {

// Converts a command-line path from UTF-8 with Ansi and resolves it against the current directory.
std::string Absolute(const std::string& utf8) { return JoinPath(platform::CurrentDir(), Ansi(utf8)); }

// --home wins over the configured directory, which wins over the program's own directory.
std::string ProgramDir(const std::string& homeUtf8, const std::string& configured) {
  if (!homeUtf8.empty()) return Absolute(homeUtf8);
  if (!configured.empty()) return configured;
  return ExtractDir(platform::ProgramPath());
}

// The mail program beside this one, built where libcurl is at hand.
std::string MailProgram() {
  // The name carries ".exe" only when this program's path does; whether the file exists is not
  // checked here.
  const std::string self = platform::ProgramPath();
  return JoinPath(ExtractDir(self), std::string("quintrel-batch-mail") + (self.ends_with(".exe") ? ".exe" : ""));
}

// A lock is recognised only by this fragment of the message text, so the check depends on that
// wording.
bool IsLockMessage(const std::string& text) {
  return text.find(Ansi("kann momentan nicht zugegriffen werden")) != std::string::npos;
}

// Runs each export of a watched source through RunTransfer, captures its messages and log lines
// instead of printing them, and sorts the outcome into a verdict for the watcher.
class BatchTransferPort : public WatchTransferPort {
public:
  BatchTransferPort(std::string progDir, std::string passwordFile)
      : progDir_(std::move(progDir)), passwordFile_(std::move(passwordFile)) {}

  WatchTransferResult Transfer(const WatchSource& source, const std::string& exportFile) override {
    TransferArgs t;
    t.filterFile = Utf8(source.filter);
    t.exportFile = Utf8(exportFile);
    t.userName = Utf8(source.user);
    t.homeDir = Utf8(progDir_);
    t.holdOutOfControl = source.holdOutOfControl;
    // Messages raised during the transfer are gathered here and come back in r.message.
    RecordingMessages messages;
    RecordingLogView view;
    TransferIo io;
    io.view = &view;
    // A password file from the call or the configuration wins; otherwise the source user's stored
    // password under progDir is loaded, and a failure is recorded like any other message.
    io.password = [&](std::string& password) {
      std::string error;
      const bool ok = passwordFile_.empty() ? LoadProtectedPassword(progDir_, source.user, password, error)
                                            : ReadPasswordFile(passwordFile_, password, error);
      if (!ok) ErrorMsg(error);
      return ok;
    };
    WatchTransferResult r;
    r.exitCode = RunTransfer(t, io);
    r.message = messages.Text();
    r.logLines = view.Lines();
    r.outOfControl = view.OutOfControl();
    // The journal is named only when the transfer got as far as its end.
    if (io.stage == TransferStage::Done) r.journal = ExtractName(io.journalFile);
    const bool locked = IsLockMessage(r.message);
    // The cases are tried in order: Done with 0 refused and 2 held gives Taken, Done with 1
    // refused gives Retry, a lock message before the end gives Retry, a failure while reading the
    // export gives Park, and anything else gives SourceError.
    if (r.exitCode == kExitOK) {
      r.verdict = WatchVerdict::Taken;
    } else if (io.stage == TransferStage::Done && view.RefusedEntries() == 0 && view.HeldValues() > 0) {
      // Values held back stay in the file, and a run again would hold them again: the
      // file is done; the notice names them.
      r.verdict = WatchVerdict::Taken;
    } else if (io.stage == TransferStage::Done) {
      // Entries refused: mostly a chart another user has open. The transfer takes
      // no value twice, so running the whole file again is safe.
      r.verdict = WatchVerdict::Retry;
      if (r.message.empty())
        r.message = std::to_string(view.RefusedEntries()) +
                    Ansi(view.RefusedEntries() == 1 ? " Eintrag abgelehnt (siehe Protokoll)"
                                                    : " Einträge abgelehnt (siehe Protokoll)");
    } else if (locked) {
      r.verdict = WatchVerdict::Retry;
    } else if (io.stage == TransferStage::Export) {
      r.verdict = WatchVerdict::Park;
    } else {
      r.verdict = WatchVerdict::SourceError;
    }
    // Every result carries a message, at worst the bare exit code.
    if (r.message.empty()) r.message = Ansi("Rückgabewert ") + std::to_string(r.exitCode);
    return r;
  }

private:
  std::string progDir_;
  std::string passwordFile_;
};

void Say(const std::string& ansi) { Print(stdout, TerminalText(ansi) + "\n"); }

} // namespace

// Reads the configuration, settles the program directory and checks the passwords once, then
// builds the transfer port, the notifier and the watcher, and runs one pass or keeps watching.
int WatchCommand(const WatchArgs& args) {
  ConsoleMessages console(false);
  WatchConfig config;
  std::string error;
  if (!ReadWatchConfig(Absolute(args.configFile), config, error)) {
    ErrorMsg(error);
    return kExitUsage;
  }
  const std::string progDir = ProgramDir(args.homeDir, config.progDir);
  if (!platform::DirExists(progDir)) {
    ErrorMsg(Ansi("Programmverzeichnis ") + progDir + Ansi(" ist nicht vorhanden!"));
    return kExitUsage;
  }
  // --status only prints and needs no password.
  if (args.status) {
    for (const std::string& line : WatchStatusLines(config, progDir)) Say(line);
    return kExitOK;
  }

  // The password is checked before the first pass: a file others can read is
  // refused outright, not once per export.
  const std::string passwordFile = !args.passwordFile.empty() ? Absolute(args.passwordFile) : config.passwordFile;
  std::string password;
  if (!passwordFile.empty()) {
    if (!ReadPasswordFile(passwordFile, password, error)) {
      ErrorMsg(error);
      return kExitRefused;
    }
  } else {
    // Without a password file, every source's user must have a stored password; the first missing
    // one stops the start.
    for (const WatchSource& s : config.sources)
      if (!LoadProtectedPassword(progDir, s.user, password, error)) {
        ErrorMsg(Ansi("Kein Passwort für die Beobachtung: --password-file DATEI oder Passwortdatei= in "
                      "[Allgemein] angeben.\r") + error);
        return kExitRefused;
      }
  }
  // The password was only checked here and is overwritten; each transfer reads it again through
  // the port.
  password.assign(password.size(), '\0');
  if (!config.mail.user.empty()) {
    std::string mailPassword;
    // The mail password is read only to refuse a bad file now; its value is not kept.
    if (!ReadPasswordFile(config.mail.passwordFile, mailPassword, error)) {
      ErrorMsg(Ansi("[E-Mail] Passwortdatei: ") + error);
      return kExitRefused;
    }
  }

  BatchTransferPort transfer(progDir, passwordFile);
  auto log = [&](const std::string& line) {
    Say(line);
    // Notifier lines go to the terminal and to the daily log of progDir.
    AppendDailyLog(progDir, {line});
  };
  WatchNotifier notifier(config, MailProgram(), log);
  Watcher watcher(config, progDir, transfer, &notifier, Say);
  Say(Ansi("Beobachtung mit ") + config.file + Ansi(", Programmverzeichnis ") + progDir + Ansi(", Protokoll ") +
      DailyLogFile(progDir));
  // --once gives kExitRefused when the single pass reports failure.
  if (args.once) return watcher.Pass() ? kExitOK : kExitRefused;
  // The stop predicate never asks to stop.
  watcher.Run([] { return false; });
  return kExitOK;
}

int StorePasswordCommand(const std::string& homeDir, const std::string& userName) {
  ConsoleMessages console(false);
  // Only --home or the program's directory count here; no configuration is read.
  const std::string progDir = ProgramDir(homeDir, std::string());
  if (!platform::DirExists(progDir)) {
    ErrorMsg(Ansi("Programmverzeichnis ") + progDir + Ansi(" ist nicht vorhanden!"));
    return kExitUsage;
  }
  const std::string shown = userName.empty() ? "den ersten Benutzer der Liste" : userName;
  const std::string password = ReadSecretLine("Passwort für " + shown + ": ");
  std::string error;
  // An empty line is refused before anything is saved.
  if (password.empty()) {
    ErrorMsg(Ansi("Kein Passwort eingegeben."));
    return kExitRefused;
  }
  if (!SaveProtectedPassword(progDir, Ansi(userName), Ansi(password), error)) {
    ErrorMsg(error);
    return kExitRefused;
  }
  Say(Ansi("Passwort gespeichert für den Windows-Benutzer ") + Ansi(platform::CurrentUserName()) + ": " +
      ProtectedPasswordFile(progDir, Ansi(userName)));
  return kExitOK;
}

} // namespace quintrel::batch
