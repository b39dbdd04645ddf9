#pragma once
// How long a run waits for a file that another run holds (a lock file, or a file
// opened exclusively) before it gives up. 0, the default, gives up at once; the
// command-line tool sets it for scheduled runs that should not lose their turn.
#include <functional>

namespace quintrel {

void SetBusyWaitSeconds(int seconds);
int BusyWaitSeconds();

// Calls attempt once; while it answers false and the waiting time has not run
// out, sleeps a little and calls it again. The last answer.
bool RetryWhileBusy(const std::function<bool()>& attempt);

} // namespace quintrel
