#pragma once
// The window's events turned into the input of each step. A step takes the events that came since the
// last one, in order, but stops after the first left-button release: the events after it wait for the
// next step, so that a release acts where the button came up and two releases are two steps. The
// pointer is kept in window pixels and mapped to port pixels at every step, through the letterbox of
// the window's present size; outside the window it is over nothing.
#include <deque>
#include <optional>
#include <set>

#include <SDL_events.h>

#include "platform/render/letterbox.hpp"
#include "platform/runtime/runner.hpp"

namespace pm {

// Where a pointer outside the window is, in port pixels: far beyond every room, at every zoom.
inline constexpr double pointer_outside = -1e6;

class WindowInput {
public:
    // Keeps an event for the steps to come; events that are not input are ignored.
    void add(const SDL_Event& event);

    // The input of the next step, with the pointer mapped through `box`.
    FrameInput next_step(const Letterbox& box, int design_width, int design_height);

private:
    std::deque<SDL_Event> waiting_;
    std::optional<Point> pointer_;  // window pixels; none while the pointer is outside the window
    std::set<int> held_;

    // Applies one event to the step being built; true when it was a left-button release.
    bool apply(const SDL_Event& event, FrameInput& step);
};

}  // namespace pm
