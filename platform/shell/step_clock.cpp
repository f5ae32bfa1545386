#include "platform/shell/step_clock.hpp"

#include <algorithm>

namespace pm {

int StepClock::take_due(time_point now, double steps_per_second) {
    const auto period = std::chrono::duration_cast<duration>(std::chrono::duration<double>(1 / steps_per_second));
    if (now - next_ > max_catch_up) next_ = now - max_catch_up;  // a long stall: only its last part is replayed
    int due = 0;
    for (; next_ <= now; next_ += period) ++due;
    return due;
}

StepClock::duration StepClock::until_next(time_point now) const { return std::max(next_ - now, duration::zero()); }

}  // namespace pm
