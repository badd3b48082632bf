#include "tolvane/DisplayTicks.h"

#include "tolvane/ViewerRules.h"

#include <algorithm>

namespace Tolvane {

int DisplayTicks::start(const Clock::time_point& now, const std::chrono::milliseconds& delay) {
    due = now + delay;
    return static_cast<int>(delay.count());
}

int DisplayTicks::next(const double& rate, const Clock::time_point& now) {
    due = ViewerRules::nextTickDue(due, rate, now);
    // Whole milliseconds counted down: a tick a little early finds the image it came for at the
    // next one, a late one may find it replaced.
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(
        1, std::chrono::floor<std::chrono::milliseconds>(due - now).count()));
}

} // namespace Tolvane
