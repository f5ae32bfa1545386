#include "Game/common/shared_screen.hpp"

#include <string>

#include "Game/common/language.hpp"

namespace game {

using namespace pm;

void shared_screen_button(Registry& r, std::string_view object, std::string_view origin, std::string_view screen) {
    language_button(r, object, Event::Create, [origin = std::string(origin), screen = std::string(screen)](Self&) {
        global_set("previous_room", asset_get_index(origin));
        goto_room(screen);
    });
}

void shared_screen_button_here(Registry& r, std::string_view object, std::string_view screen) {
    language_button(r, object, Event::Create, [screen = std::string(screen)](Self&) {
        global_set("previous_room", room());
        goto_room(screen);
    });
}

}  // namespace game
