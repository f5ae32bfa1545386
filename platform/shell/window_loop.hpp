#pragma once
// Window mode: an SDL window at the design size, resizable and letterboxed, running the game at its
// room speed until the window is closed.
#include <memory>
#include <ostream>
#include <string>

#include "platform/api.hpp"
#include "platform/data/game_data.hpp"

struct SDL_Window;
struct SDL_Renderer;

namespace pm {

// Returns the exit status: 0 when the window was closed, 3 when the runner's error report stopped the
// run (shown in a message box first), 2 when no window could be opened (also shown in a message box).
// Without a display it opens none: only an SDL video driver named in SDL_VIDEODRIVER may be one that
// shows nothing.
int run_window(const data::GameData& game, const Registry& registry, std::ostream& console);

// Writes an error that stops window mode before it runs to the console and shows it in a message box,
// since a user who started the window from a desktop menu sees no terminal.
void show_start_error(const std::string& message, std::ostream& console);

// The SDL renderer the window draws with: OpenGL where a graphics driver runs it, else SDL's software
// renderer. Null when neither can be made.
using WindowRenderer = std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)>;
WindowRenderer make_window_renderer(SDL_Window* window);

}  // namespace pm
