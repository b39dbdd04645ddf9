#include "core/busy_wait.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"

namespace quintrel {
namespace {

int waitSeconds = 0;
constexpr int kPollMs = 200;

} // namespace

void SetBusyWaitSeconds(int seconds) { waitSeconds = std::max(0, seconds); }

int BusyWaitSeconds() { return waitSeconds; }

bool RetryWhileBusy(const std::function<bool()>& attempt) {
  if (attempt()) return true;
  if (waitSeconds <= 0) return false;
  const std::uint32_t start = platform::TickCount();
  const std::uint64_t limit = static_cast<std::uint64_t>(waitSeconds) * 1000u;
  for (;;) {
    // Unsigned difference: the tick counter may wrap while we wait.
    const std::uint32_t waited = platform::TickCount() - start;
    if (waited >= limit) return false;
    platform::SleepMs(static_cast<int>(std::min<std::uint64_t>(kPollMs, limit - waited)));
    if (attempt()) return true;
  }
}

} // namespace quintrel
