#include "Game/common/language.hpp"

namespace game {

using namespace pm;

double current_language() { return global_get("current_language").number(); }

void language_image(Registry& r, std::string_view object, Event first_frame_at) {
    r.on(object, first_frame_at, [](Self& self) { self.set("image_index", current_language()); });
}

void language_button(Registry& r, std::string_view object, Event first_frame_at, Handler action) {
    auto at_rest = [](Self& self) { self.set("image_index", 2 * current_language()); };
    r.on(object, first_frame_at, at_rest);
    r.on(object, Event::MouseEnter, [](Self& self) { self.set("image_index", 2 * current_language() + 1); });
    r.on(object, Event::MouseLeave, at_rest);
    r.on(object, Event::LeftReleased, std::move(action));
}

void two_frame_button(Registry& r, std::string_view object, Handler action) {
    r.on(object, Event::MouseEnter, [](Self& self) { self.set("image_index", 1); });
    r.on(object, Event::MouseLeave, [](Self& self) { self.set("image_index", 0); });
    r.on(object, Event::LeftReleased, std::move(action));
}

void goto_room(std::string_view room_name) { room_goto(asset_get_index(room_name)); }

}  // namespace game
