// quintrel-batch unlock: an administrator lifts a lock on purpose, for example one
// left by a run on another machine that will not start again soon.
#include <cstdio>
#include <string>

#include "app/program_values.h"
#include "batch_commands.h"
#include "batch_console.h"
#include "core/cp1252.h"
#include "core/date_time.h"
#include "core/locks.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/run_record.h"
#include "filter/filter_def.h"
#include "platform/platform.h"

namespace quintrel::batch {

namespace {

constexpr const char* kBaseName = "quintrel";

std::string TwoDigits(int n) { return std::string(1, char('0' + n / 10 % 10)) + char('0' + n % 10); }

// "DD.MM.YY  HH:MM".
std::string DateTimeText(const platform::LocalTime& t) {
  return TwoDigits(t.day) + "." + TwoDigits(t.month) + "." + TwoDigits(t.year % 100) + "  " + TwoDigits(t.hour) +
         ":" + TwoDigits(t.minute);
}

long MinuteNumber(const platform::LocalTime& t) {
  return static_cast<long>(DayOrdinal(t.day, t.month, t.year).days) * 1440 + t.hour * 60 + t.minute;
}

// "2 Tage 3 Std. 5 Min." and the like; a lock dated in the future says so.
std::string AgeText(const platform::LocalTime& lock, const platform::LocalTime& now) {
  const long minutes = MinuteNumber(now) - MinuteNumber(lock);
  if (minutes < 0) return "in der Zukunft datiert";
  const long days = minutes / 1440, hours = minutes / 60 % 24, mins = minutes % 60;
  std::string text;
  if (days > 0) text += std::to_string(days) + (days == 1 ? " Tag " : " Tage ");
  if (days > 0 || hours > 0) text += std::to_string(hours) + " Std. ";
  return text + std::to_string(mins) + " Min.";
}

} // namespace

int UnlockCommand(const UnlockArgs& args) {
  ConsoleMessages messages(args.answerYes);
  const std::string file = JoinPath(platform::CurrentDir(), Ansi(args.file));
  StartOptions options;
  if (!args.homeDir.empty()) {
    const std::string home = JoinPath(platform::CurrentDir(), Ansi(args.homeDir));
    if (!DirExists(home)) {
      ErrorMsg(Ansi("Programmverzeichnis ") + home + Ansi(" ist nicht vorhanden!"));
      return kExitUsage;
    }
    options.programFile = JoinPath(home, kBaseName);
  }
  // The start clears the locks of dead runs of this installation on this machine.
  ProgramValues pv;
  struct End {
    ProgramValues& pv;
    ~End() { EndProgram(pv, FilterDef()); }
  } end{pv};
  if (!StartMainValues(pv, kBaseName, options)) return kExitRefused;

  // The lock file itself may be named as well.
  const std::string name = ExtractName(file);
  const std::size_t dot = name.find('.');
  const bool isLock = dot != std::string::npos && name.compare(dot + 1, 1, Ansi("§")) == 0;
  const std::string lockName = isLock ? file : LockFileName(file);
  platform::LocalTime modified;
  if (!platform::FileExists(lockName) || !platform::FileModified(lockName, modified)) {
    InfoMsg(Ansi("Keine Sperre für ") + file + Ansi(" vorhanden."));
    return kExitOK;
  }
  LockHolder holder;
  if (FindLiveHolder(pv.ProgDir, lockName, holder)) {
    ErrorMsg(Ansi("Die Sperre ") + lockName + "\r" + Ansi("gehört einem laufenden Programm (Rechner ") + holder.host +
             ", Prozess " + std::to_string(holder.pid) + ")." + "\r" + Ansi("Sie wird nicht aufgehoben."));
    return kExitRefused;
  }
  const std::string question = Ansi("Sperre ") + lockName + "\r" + "vom " + DateTimeText(modified) +
                               ", Alter: " + AgeText(modified, platform::Now()) + "\r" +
                               // Where running programs were looked for: another installation's are not seen.
                               Ansi("Kein laufendes Programm hält sie (gesucht in ") + JoinPath(pv.ProgDir, kRunRecordDir) +
                               (args.homeDir.empty() ? Ansi("; ein anderes Programmverzeichnis mit --home VERZEICHNIS")
                                                     : std::string()) +
                               ").\r\r" + Ansi("Sperre aufheben?");
  if (Confirm(question) != mrYes) return kExitRefused;
  if (!RemoveLockFileIf(lockName, [](const std::string&) { return true; }) || platform::FileExists(lockName)) {
    ErrorMsg(Ansi("Die Sperre ") + lockName + Ansi(" kann nicht aufgehoben werden!"));
    return kExitRefused;
  }
  InfoMsg(Ansi("Sperre ") + lockName + " aufgehoben.");
  return kExitOK;
}

} // namespace quintrel::batch
