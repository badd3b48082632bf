#pragma once

#include <chrono>

namespace Tolvane {

// When the live view's display ticks are due: one period of the rate after the tick before was
// due, so that the ticks keep the rate whatever each one's delay in starting or its length
// (ViewerRules::nextTickDue). The toolkit's one-shot timer is armed with what it returns.
class DisplayTicks {
public:
    using Clock = std::chrono::steady_clock;

    // The first tick, `delay` after `now`: the milliseconds to wait for it.
    int start(const Clock::time_point& now, const std::chrono::milliseconds& delay);
    // After a tick, at `now`: the whole milliseconds to wait for the next one at `rate`, at least 1.
    int next(const double& rate, const Clock::time_point& now);

private:
    Clock::time_point due; // when the running (or next) tick was due
};

} // namespace Tolvane
