/*
 * Builds the lines shown above an undone run. It reads the run's journal file and takes the time
 * and user from its undone entry, then looks for the matching undo event among the audit files in
 * the same folder to add its reason. A journal that cannot be read or parsed gives no lines, while
 * a missing reason only drops the second line.
 */
#include "app/undone_mark.h"

#include <algorithm>

#include "app/audit_trail.h"
#include "app/transfer_journal.h"
#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/file_objects.h"
#include "core/paths.h"
#include "platform/platform.h"

namespace quintrel {

namespace {

// The reason of the undo of the run: its audit event was written after the run,
// so only files named from the run's stamp on are read.
std::string UndoReason(const std::string& journalFile) {
  const std::string dir = ExtractDir(journalFile);
  const std::string name = ExtractName(journalFile);
  // The first 19 characters of the journal's name are the lower bound, and audit file names that
  // sort below them are skipped.
  const std::string stamp = name.substr(0, std::min<std::size_t>(name.size(), 19));
  std::vector<platform::DirEntry> entries;
  if (!platform::ListDir(dir, entries)) return "";
  std::vector<std::string> names;
  for (const auto& e : entries)
    if (!e.isDir && e.name.size() > 5 && e.name.compare(e.name.size() - 5, 5, ".akte") == 0 && e.name >= stamp)
      names.push_back(e.name);
  // Names are tried from the highest down, and the first undo event that names this journal file
  // wins.
  std::sort(names.rbegin(), names.rend());
  for (const std::string& n : names) {
    std::string text;
    AuditEvent event;
    if (ReadFileBytes(JoinPath(dir, n), text, kShareShared) && ParseAuditEvent(text, event) &&
        event.kind == AuditKindUndo() && event.journal == name)
      return event.reason;
  }
  return "";
}

} // namespace

std::vector<std::string> UndoneMark(const std::string& journalFile) {
  if (journalFile.empty()) return {};
  JournalRun run;
  run.file = journalFile;
  std::string text;
  if (!ReadFileBytes(journalFile, text, kShareShared) || !ParseJournal(text, run) || run.undone.empty()) return {};
  // "DD.MM.YYYY HH:MM:SS (user)"
  const std::size_t open = run.undone.find(" (");
  // At most 16 characters, "DD.MM.YYYY HH:MM", so the seconds are dropped. Without " (" the user
  // stays empty.
  const std::string when = run.undone.substr(0, std::min<std::size_t>(16, open));
  std::string user = open == std::string::npos ? "" : run.undone.substr(open + 2);
  if (!user.empty() && user.back() == ')') user.pop_back();
  std::vector<std::string> mark{Ansi("Rückgängig gemacht am ") + when + " von " + user};
  const std::string reason = UndoReason(journalFile);
  if (!reason.empty()) mark.push_back("Grund: " + reason);
  return mark;
}

} // namespace quintrel
