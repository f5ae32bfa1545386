#pragma once
// The window's fixed-step clock: steps fall due at whole multiples of the step period from the start, so
// time spent drawing delays no later step. A stall longer than the catch-up limit is dropped, not
// replayed. Pure: the caller passes the time.
#include <chrono>

namespace pm {

class StepClock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    using duration = std::chrono::steady_clock::duration;

    explicit StepClock(time_point start) : next_(start) {}

    // The steps due at `now` at `steps_per_second`, at most as many as the catch-up limit holds; the next
    // step's deadline moves on by one period for each. A new speed takes effect from the next step on.
    int take_due(time_point now, double steps_per_second);
    // How long from `now` until the next step is due; zero when one is due already.
    duration until_next(time_point now) const;

    static constexpr std::chrono::milliseconds max_catch_up{250};

private:
    time_point next_;  // when the next step is due
};

}  // namespace pm
