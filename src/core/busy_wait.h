#pragma once
// How long a run waits for a file that another run holds (a lock file, or a file
// opened exclusively) before it gives up. 0, the default, gives up at once; the
// command-line tool sets it for scheduled runs that should not lose their turn.
#include <cstdint>
#include <functional>

namespace quintrel {

void SetBusyWaitSeconds(int seconds);
int BusyWaitSeconds();

// Calls attempt once; while it answers false and the waiting time has not run
// out, sleeps a little and calls it again. The last answer.
bool RetryWhileBusy(const std::function<bool()>& attempt);

// Busy-waits until more than ms milliseconds of the tick counter have passed.
void DelayMs(int32_t ms);

// While one lives, RetryWhileBusy waits at least this long, also in a run that
// may not wait: for a file other runs hold only for the moment of reading it, so
// that two runs reading it at once both get it.
class MomentaryHoldWait {
public:
  explicit MomentaryHoldWait(int milliseconds);
  ~MomentaryHoldWait();
  MomentaryHoldWait(const MomentaryHoldWait&) = delete;
  MomentaryHoldWait& operator=(const MomentaryHoldWait&) = delete;

private:
  int outer_;
};

} // namespace quintrel
