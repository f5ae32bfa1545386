#pragma once
// Window mode: an SDL window at the design size, resizable and letterboxed, running the game at its
// room speed until the window is closed.
#include <ostream>

#include "platform/api.hpp"
#include "platform/data/game_data.hpp"

namespace pm {

// Returns the exit status: 0 when the window was closed, 3 when the runner's error report stopped the
// run (shown in a message box first), 2 when no window could be opened.
int run_window(const data::GameData& game, const Registry& registry, std::ostream& console);

}  // namespace pm
