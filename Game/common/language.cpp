#include "Game/common/language.hpp"

namespace game {

using namespace pm;

double current_language() { return global_get("current_language").number(); }

// Frames of each pattern: one per language, two per language, or two in every language.
constexpr int language_image_frames = 2;
constexpr int language_button_frames = 4;
constexpr int two_frame_button_frames = 2;

void language_image(Registry& r, std::string_view object, Event first_frame_at) {
    r.require_frames(object, language_image_frames);
    r.on(object, first_frame_at, [](Self& self) { self.set("image_index", current_language()); });
}

void language_button(Registry& r, std::string_view object, Event first_frame_at, Handler action) {
    r.require_frames(object, language_button_frames);
    auto at_rest = [](Self& self) { self.set("image_index", 2 * current_language()); };
    r.on(object, first_frame_at, at_rest);
    r.on(object, Event::MouseEnter, [](Self& self) { self.set("image_index", 2 * current_language() + 1); });
    r.on(object, Event::MouseLeave, at_rest);
    r.on(object, Event::LeftReleased, std::move(action));
}

void two_frame_button(Registry& r, std::string_view object, Handler action) {
    r.require_frames(object, two_frame_button_frames);
    r.on(object, Event::MouseEnter, [](Self& self) { self.set("image_index", 1); });
    r.on(object, Event::MouseLeave, [](Self& self) { self.set("image_index", 0); });
    r.on(object, Event::LeftReleased, std::move(action));
}

void goto_room(std::string_view room_name) { room_goto(asset_get_index(room_name)); }

}  // namespace game
