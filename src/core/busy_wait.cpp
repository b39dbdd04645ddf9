#include "core/busy_wait.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/platform.h"

namespace quintrel {
namespace {

int waitSeconds = 0;
int momentaryMs = 0;
constexpr int kPollMs = 200;
// A hold for the moment of a read is over long before the next poll of a long wait.
constexpr int kMomentaryPollMs = 25;

} // namespace

void SetBusyWaitSeconds(int seconds) { waitSeconds = std::max(0, seconds); }

int BusyWaitSeconds() { return waitSeconds; }

MomentaryHoldWait::MomentaryHoldWait(int milliseconds) : outer_(momentaryMs) {
  momentaryMs = std::max(outer_, milliseconds);
}

MomentaryHoldWait::~MomentaryHoldWait() { momentaryMs = outer_; }

bool RetryWhileBusy(const std::function<bool()>& attempt) {
  if (attempt()) return true;
  const std::uint64_t limit =
      std::max(static_cast<std::uint64_t>(waitSeconds) * 1000u, static_cast<std::uint64_t>(momentaryMs));
  if (limit == 0) return false;
  const std::uint64_t poll = limit > static_cast<std::uint64_t>(momentaryMs) ? kPollMs : kMomentaryPollMs;
  const std::uint32_t start = platform::TickCount();
  for (;;) {
    // Unsigned difference: the tick counter may wrap while we wait.
    const std::uint32_t waited = platform::TickCount() - start;
    if (waited >= limit) return false;
    platform::SleepMs(static_cast<int>(std::min<std::uint64_t>(poll, limit - waited)));
    if (attempt()) return true;
  }
}

void DelayMs(int32_t ms) {
  uint32_t start = platform::TickCount();
  for (;;) {
    uint32_t now = platform::TickCount();
    if (now < start) start = 0;  // the counter wrapped
    if (static_cast<int64_t>(now - start) > ms) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

} // namespace quintrel
