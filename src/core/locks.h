#pragma once
// The lock protocol: a lock file beside the data file tells other processes
// that it is being worked on.
#include <functional>
#include <string>

#include "platform/platform.h"

namespace quintrel {

// Lock file beside the data file: at the first "." of the file-name part, "§"
// and the next two characters ("KARTE.MWK" -> "KARTE.§MW"; "FILTER" -> "FILTER.§").
std::string LockFileName(const std::string& name);
// "Auf Datei <name>" CR "kann momentan nicht zugegriffen werden, da sie" CR
// "gerade von einem anderen Benutzer bearbeitet wird!", cut to 255.
std::string LockMessage(const std::string& name);
// Locked when the lock file exists and is not stale (at most six hours old, or
// dated on a later day than today). A stale lock file is deleted.
bool IsLocked(const std::string& name);
// The staleness rule on its own: a lock from before yesterday, or more than 360
// minutes older than now (seconds ignored), is stale; one dated on a later day
// than today is not.
bool LockTimeStale(const platform::LocalTime& lock, const platform::LocalTime& now);
// Creates the lock file ("Locked" CR LF) only if none exists. False when another
// process created one since IsLocked: the caller treats that as a locked file.
// A lock this process holds already is renewed: its time is set to now (true). Other failures (e.g. a
// read-only directory) are silent and answer true, as the lock is advisory.
// Locks set and released are written into the run's record (run_record.h).
bool SetLock(const std::string& name);
// Deletes the lock file; an empty name or a missing lock file is no error.
void ReleaseLock(const std::string& name);
// Removes a lock file safely against other processes: it is first moved to a
// name of this process's own and removed only when stillToGo(that name) agrees;
// a lock that someone put in its place meanwhile is seen and put back. True when
// the lock file is gone.
bool RemoveLockFileIf(const std::string& lockName, const std::function<bool(const std::string&)>& stillToGo);

} // namespace quintrel
