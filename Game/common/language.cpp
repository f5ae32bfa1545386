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

void button_at_rest(Self& self) { self.set("image_index", 2 * current_language()); }

void language_button(Registry& r, std::string_view object, Event first_frame_at, Handler action) {
    language_button_highlight(r, object, std::move(action));
    r.on(object, first_frame_at, button_at_rest);
}

void language_button_highlight(Registry& r, std::string_view object, Handler action) {
    r.require_frames(object, language_button_frames);
    r.on(object, Event::MouseEnter, [](Self& self) { self.set("image_index", 2 * current_language() + 1); });
    r.on(object, Event::MouseLeave, button_at_rest);
    r.on(object, Event::LeftReleased, std::move(action));
}

void two_frame_button(Registry& r, std::string_view object, Handler action) {
    r.require_frames(object, two_frame_button_frames);
    r.on(object, Event::MouseEnter, [](Self& self) { self.set("image_index", 1); });
    r.on(object, Event::MouseLeave, [](Self& self) { self.set("image_index", 0); });
    r.on(object, Event::LeftReleased, std::move(action));
}

void show_language_backgrounds(std::initializer_list<std::string_view> layers) {
    for (std::string_view layer : layers)
        layer_background_index(layer_background_get_id(layer_get_id(layer)), current_language());
}

void goto_room(std::string_view room_name) { room_goto(asset_get_index(room_name)); }

}  // namespace game
