#pragma once
// Shared screen buttons: language buttons that store the room to come back to in `previous_room`, then
// open a shared screen (quiz, glossary, fact box, further information).
#include <string_view>

#include "platform/api.hpp"

namespace game {

// Stores the room named `origin`, looked up by its name at the click.
void shared_screen_button(pm::Registry& r, std::string_view object, std::string_view origin, std::string_view screen);
// Stores the current room.
void shared_screen_button_here(pm::Registry& r, std::string_view object, std::string_view screen);

}  // namespace game
