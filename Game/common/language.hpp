#pragma once
// The language frame rule and the patterns nearly every object follows: language images, language
// buttons and two-frame buttons, and the room change by name.
#include <initializer_list>
#include <string_view>

#include "platform/api.hpp"

namespace game {

double current_language();

// Language image: frame L, set when `first_frame_at` runs (Create or Room Start).
void language_image(pm::Registry& r, std::string_view object, pm::Event first_frame_at);

// Language button: frame 2L at rest, 2L + 1 while the pointer is over it; `action` on Left Released.
void language_button(pm::Registry& r, std::string_view object, pm::Event first_frame_at, pm::Handler action);

// The language button's events but its first frame, for buttons whose Create does more.
void language_button_highlight(pm::Registry& r, std::string_view object, pm::Handler action);
// A language button's frame at rest, 2L.
void button_at_rest(pm::Self& self);

// Two-frame button: frame 0 at rest, 1 highlighted, in every language; `action` on Left Released.
void two_frame_button(pm::Registry& r, std::string_view object, pm::Handler action);

// Language background: shows each layer's background at frame L, one frame per language. A layer the
// room lacks is passed over silently.
void show_language_backgrounds(std::initializer_list<std::string_view> layers);

// Looks the room up by name at the moment of use and asks the runner to go there.
void goto_room(std::string_view room_name);

}  // namespace game
