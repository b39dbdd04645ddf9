// "journal": the protocol book of the program directory, every run, undo and
// restore with who, when, filter, export file and the values of each chart; as
// text on the terminal, as CSV into a file.
#include <cstdio>
#include <string>

#include "app/audit_book.h"
#include "app/transfer_journal.h"
#include "batch_commands.h"
#include "batch_console.h"
#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/messages.h"
#include "core/paths.h"
#include "platform/platform.h"

namespace quintrel::batch {

namespace {

int UsageError(const std::string& utf8) {
  // Prints the usage error to stderr with a pointer to --help and returns status 2.
  Print(stderr, "quintrel-batch: " + utf8 + "\nHilfe: quintrel-batch --help\n");
  return kExitUsage;
}

} // namespace

int JournalCommand(const JournalArgs& args) {
  ConsoleMessages messages(false);
  // A date left unparsed keeps year 0, which the checks below treat as an open end.
  ReportDate from, to;
  if (!args.from.empty() && !ParseReportDate(args.from, from))
    return UsageError("--from: kein Datum (TT.MM.JJJJ): \"" + args.from + "\"");
  if (!args.to.empty() && !ParseReportDate(args.to, to))
    return UsageError("--to: kein Datum (TT.MM.JJJJ): \"" + args.to + "\"");
  // The order check applies only when both ends are given.
  if (from.year != 0 && to.year != 0 && to.Key() < from.Key()) return UsageError("--to liegt vor --from");

  std::string progDir = ExtractDir(platform::ProgramPath());
  if (!args.homeDir.empty()) {
    // --home is taken relative to the current directory and must already exist; otherwise the
    // usage status is returned.
    progDir = PathCase(JoinPath(platform::CurrentDir(), Ansi(args.homeDir)));
    if (!DirExists(progDir)) {
      ErrorMsg(Ansi("Programmverzeichnis ") + progDir + Ansi(" ist nicht vorhanden!"));
      return kExitUsage;
    }
  }
  AuditBook book = ReadAuditBook(progDir);
  // The events are filtered before either output, so the CSV and the listing cover the same days.
  book.events = EventsBetween(book.events, from, to);
  if (!args.csvFile.empty()) {
    if (!WriteFileSafely(Ansi(args.csvFile), AuditBookCsv(book.events))) {
      ErrorMsg(Ansi("CSV-Datei kann nicht geschrieben werden:\r") + Ansi(args.csvFile));
      return kExitRefused;
    }
    // Damaged journal files go to stderr so that the count on stdout stays readable. They are
    // reported in CSV mode only; in the listing, AuditBookLines receives the whole book.
    for (const std::string& d : book.damaged)
      Print(stderr, TerminalText(Ansi("Beschädigt, nicht gelesen: ") + d) + "\n");
    Print(stdout, TerminalText(Ansi("Protokollbuch: ") + std::to_string(book.events.size()) +
                               (book.events.size() == 1 ? " Eintrag" : Ansi(" Einträge")) + "\r  CSV: " +
                               Ansi(args.csvFile)) +
                      "\n");
    return kExitOK;
  }
  // Without a CSV file, the whole listing goes to stdout in one write.
  std::string out = TerminalText(Ansi("Protokollbuch ") + JournalDir(progDir)) + "\n\n";
  for (const std::string& line : AuditBookLines(book, args.withValues)) out += TerminalText(line) + "\n";
  Print(stdout, out);
  return kExitOK;
}

} // namespace quintrel::batch
