#include "platform/shell/step_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace pm {
namespace {

using namespace std::chrono_literals;
using Time = StepClock::time_point;

// The window loop's use of the clock on simulated time: wait until the next step (rounded up to whole
// milliseconds, as the event wait is), take the steps due, then work for as long as `work` says for that
// turn. Returns the steps taken before `span` has passed.
int steps_over(std::chrono::milliseconds span, double speed, const std::function<StepClock::duration(int)>& work) {
    const Time start{};
    StepClock clock(start);
    Time now = start;
    int steps = 0;
    for (int turn = 0; now < start + span; ++turn) {
        now += std::chrono::ceil<std::chrono::milliseconds>(clock.until_next(now));
        if (now >= start + span) break;
        steps += clock.take_due(now, speed);
        now += work(turn);
    }
    return steps;
}

TEST(StepClock, HoldsThirtyStepsASecondWhateverTheWorkTakes) {
    const struct {
        const char* name;
        std::function<StepClock::duration(int)> work;
    } cases[] = {
        {"no work", [](int) { return 0ms; }},
        {"a third of a step each turn", [](int) { return 11ms; }},
        {"just under a step", [](int) { return 33ms; }},
        {"longer than a step", [](int) { return 45ms; }},
        {"uneven: 5 ms, then 60 ms", [](int turn) { return turn % 2 ? 60ms : 5ms; }},
        {"a stall within the catch-up limit", [](int turn) { return turn == 10 ? 200ms : 8ms; }},
    };
    for (const auto& c : cases) EXPECT_NEAR(steps_over(10s, 30, c.work), 300, 3) << c.name;
}

TEST(StepClock, WakesAtTheNextDeadlineNotAFullStepAfterTheWork) {
    const Time start{};
    StepClock clock(start);
    EXPECT_EQ(clock.take_due(start, 30), 1);
    EXPECT_EQ(clock.take_due(start + 20ms, 30), 0);
    EXPECT_EQ(std::chrono::round<std::chrono::microseconds>(clock.until_next(start + 20ms)), 13333us);
    EXPECT_EQ(clock.take_due(start + 34ms, 30), 1);
    EXPECT_EQ(clock.until_next(start + 101ms), StepClock::duration::zero());
    EXPECT_EQ(clock.take_due(start + 101ms, 30), 2);  // a step late: both are taken, none is lost
}

TEST(StepClock, DropsAStallBeyondTheCatchUpLimit) {
    const Time start{};
    StepClock clock(start);
    EXPECT_EQ(clock.take_due(start, 30), 1);
    // Two seconds frozen: only the last quarter second is replayed, then the clock runs on from there.
    EXPECT_EQ(clock.take_due(start + 2s, 30), 8);
    EXPECT_EQ(clock.take_due(start + 2s + 40ms, 30), 1);
    EXPECT_NEAR(steps_over(10s, 30, [](int turn) { return turn == 10 ? 2s : 0s; }), 300 - 1.75 * 30, 3);
}

TEST(StepClock, ANewSpeedTakesEffectFromTheNextStep) {
    const Time start{};
    StepClock clock(start);
    EXPECT_EQ(clock.take_due(start, 60), 1);
    EXPECT_EQ(clock.take_due(start + 17ms, 10), 1);  // due at 16.7 ms at the old speed
    EXPECT_EQ(clock.take_due(start + 100ms, 10), 0);
    EXPECT_EQ(clock.take_due(start + 117ms, 10), 1);
}

}  // namespace
}  // namespace pm
