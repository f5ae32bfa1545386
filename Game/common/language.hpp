#pragma once
// The language frame rule and the patterns nearly every object follows: language images, language
// buttons and two-frame buttons, and the room change by name.
#include <string_view>

#include "platform/api.hpp"

namespace game {

double current_language();

// Language image: frame L, set when `first_frame_at` runs (Create or Room Start).
void language_image(pm::Registry& r, std::string_view object, pm::Event first_frame_at);

// Language button: frame 2L at rest, 2L + 1 while the pointer is over it; `action` on Left Released.
void language_button(pm::Registry& r, std::string_view object, pm::Event first_frame_at, pm::Handler action);

// Two-frame button: frame 0 at rest, 1 highlighted, in every language; `action` on Left Released.
void two_frame_button(pm::Registry& r, std::string_view object, pm::Handler action);

// Looks the room up by name at the moment of use and asks the runner to go there.
void goto_room(std::string_view room_name);

}  // namespace game
